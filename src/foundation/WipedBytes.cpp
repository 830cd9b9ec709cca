#include "foundation/WipedBytes.h"

#include "foundation/SecureBytes.h"

namespace vorn {

WipedBytes::~WipedBytes() {
    if (value) {
        SecureBytes::wipe(*value);
    }
}

}  // namespace vorn
