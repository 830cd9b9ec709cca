#include "transport/HttpReply.h"

#include "vocabulary/base/AsciiCase.h"

namespace vorn {

std::optional<std::string> HttpReply::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (AsciiCase::equalsIgnoreCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace vorn
