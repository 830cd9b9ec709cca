#include "foundation/text/UTFEncoding.h"

#include "foundation/records/MapingUtils.h"

namespace vorn {

std::optional<std::string> UTFEncoding::decodeChars(const std::optional<CharArray>& chars) {
    return MapingUtils::asString(chars);
}

}  // namespace vorn
