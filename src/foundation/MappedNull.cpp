#include "foundation/MappedNull.h"

namespace vorn {

std::string MappedNull::toString() const { return "null"; }

}  // namespace vorn
