/*
 * Zeroes the held secret through SecureBytes when the holder is destroyed.
 */
#include "foundation/bytes/WipedBytes.h"

#include "foundation/bytes/SecureBytes.h"

namespace vorn {

WipedBytes::~WipedBytes() {
    if (value) {
        SecureBytes::wipe(*value);
    }
}

}  // namespace vorn
