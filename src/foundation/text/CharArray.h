#pragma once

#include <vector>

namespace vorn {

// An array of characters as records keep identifiers: UTF-16 code units, the
// unit that stored texts count in. Converted to and from UTF-8 texts by
// MappingUtils.
using CharArray = std::vector<char16_t>;

}  // namespace vorn
