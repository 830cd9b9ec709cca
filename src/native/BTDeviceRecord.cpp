#include "native/BTDeviceRecord.h"

namespace vorn {

std::string BTDeviceRecord::toString() const {
    return name.value_or("(null)") + " : (" + uuidString.value_or("(null)") + ")";
}

}  // namespace vorn
