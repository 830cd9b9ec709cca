/*
 * Fills a range of a buffer from an InputStream whose reads may each deliver only part of what is
 * asked.
 */
#include "foundation/bytes/Streams.h"

#include <string>

#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

std::int32_t Streams::readFully(InputStream& in, std::span<std::uint8_t> dst, std::int32_t offset,
                                std::int32_t byteCount) {
    if (byteCount <= 0) {
        return 0;
    }
    // The sum is taken in 64 bits, so offset 2147483647 with byteCount 1 gives 2147483648 instead
    // of wrapping.
    if (offset < 0 || static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(byteCount) > dst.size()) {
        throw IndexOutOfBoundsException("range " + std::to_string(offset) + "+" + std::to_string(byteCount));
    }
    std::int32_t total = 0;
    while (total < byteCount) {
        const std::int32_t wanted = byteCount - total;
        // Asks only for the rest: of 10 bytes with 4 arrived, the next read gets 6 at offset + 4.
        const std::int32_t got =
            in.read(dst.subspan(static_cast<std::size_t>(offset + total), static_cast<std::size_t>(wanted)));
        if (got < 0) {
            break;
        }
        if (got > wanted) {
            throw IndexOutOfBoundsException("stream delivered " + std::to_string(got) + " of " +
                                            std::to_string(wanted));
        }
        total += got;
    }
    return total;
}

}  // namespace vorn
