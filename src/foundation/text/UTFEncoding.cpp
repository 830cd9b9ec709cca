/*
 * Hands the characters to MappingUtils::asString, so that conversion alone decides the resulting
 * text.
 */
#include "foundation/text/UTFEncoding.h"

#include "foundation/records/MappingUtils.h"

namespace vorn {

std::optional<std::string> UTFEncoding::decodeChars(const std::optional<CharArray>& chars) {
    return MappingUtils::asString(chars);
}

}  // namespace vorn
