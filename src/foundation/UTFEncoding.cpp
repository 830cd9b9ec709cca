#include "foundation/UTFEncoding.h"

#include "foundation/MapingUtils.h"

namespace vorn {

std::optional<std::string> UTFEncoding::decodeChars(const std::optional<CharArray>& chars) {
    return MapingUtils::asString(chars);
}

}  // namespace vorn
