/*
 * Counts a request's header lines by name, ignoring ASCII case, so a repeated header counts each
 * time.
 */
#include "RefRequestRecord.h"

#include "vocabulary/base/AsciiCase.h"

namespace vorn {

std::size_t RefRequestRecord::headerCount(std::string_view name) const {
    std::size_t count = 0;
    for (const auto& header : headers) {
        if (AsciiCase::equalsIgnoreCase(header.first, name)) {
            ++count;
        }
    }
    return count;
}

}  // namespace vorn
