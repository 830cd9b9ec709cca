/*
 * Reads the two integers of an RSA public key out of DER bytes by walking a shared index forward.
 * The getters enter the outer SEQUENCE, then take INTEGERs in order, modulus first and exponent
 * second. Each step leaves the index just after what it read, and a failed step ends the walk with
 * none.
 */
#include "native/KeyHelper.h"

namespace vorn {
namespace {

// The contents of the INTEGER at `index` (tag included), `index` after it.
OptBytes integerAt(std::span<const std::uint8_t> data, std::size_t& index) {
    if (index >= data.size() || data[index] != 0x02) {
        return std::nullopt;
    }
    ++index;
    const auto length = KeyHelper::derEncodingGetSizeFrom(data, index);
    // The length reader leaves index at most data.size(), so this subtraction can't wrap, whereas
    // index + *length could overflow.
    if (!length || *length > data.size() - index) {
        return std::nullopt;
    }
    Bytes contents(data.begin() + static_cast<std::ptrdiff_t>(index),
                   data.begin() + static_cast<std::ptrdiff_t>(index + *length));
    index += *length;
    return contents;
}

// Index of the first INTEGER inside the outer SEQUENCE.
std::optional<std::size_t> sequenceContents(std::span<const std::uint8_t> data) {
    if (data.empty() || data[0] != 0x30) {
        return std::nullopt;
    }
    std::size_t index = 1;
    const auto length = KeyHelper::derEncodingGetSizeFrom(data, index);
    if (!length || *length > data.size() - index) {
        return std::nullopt;
    }
    return index;
}

}  // namespace

std::optional<std::size_t> KeyHelper::derEncodingGetSizeFrom(std::span<const std::uint8_t> data,
                                                             std::size_t& index) {
    if (index >= data.size()) {
        return std::nullopt;
    }
    const std::uint8_t first = data[index];
    if (first < 0x80) {
        ++index;
        return first;
    }
    const std::size_t count = first - 0x80u;
    // Testing count first keeps the loop below inside data and the length within 32 bits.
    if (count == 0 || count > 4 || count > data.size() - index - 1) {
        return std::nullopt;  // indefinite, too long, or past the end
    }
    std::size_t length = 0;
    // Octets are big-endian: 82 01 01 gives count 2, then 1, then 0x101, so 257, and index moves
    // by 3.
    for (std::size_t i = 1; i <= count; ++i) {
        length = (length << 8) | data[index + i];
    }
    index += 1 + count;
    return length;
}

OptBytes KeyHelper::getPublicKeyModFromKeyData(std::span<const std::uint8_t> data) {
    auto index = sequenceContents(data);
    if (!index) {
        return std::nullopt;
    }
    return integerAt(data, *index);
}

OptBytes KeyHelper::getPublicKeyExpFromKeyData(std::span<const std::uint8_t> data) {
    auto index = sequenceContents(data);
    // This call reads the modulus only to move the index past it to the exponent.
    if (!index || !integerAt(data, *index)) {
        return std::nullopt;
    }
    return integerAt(data, *index);
}

}  // namespace vorn
