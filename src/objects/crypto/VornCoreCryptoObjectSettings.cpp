/*
 * Gives callers the installed settings or, when none are installed, one constant default set that
 * is built on first use and then shared.
 */
#include "objects/crypto/VornCoreCryptoObjectSettings.h"

namespace vorn {

Installed<const VornCoreCryptoObjectSettings> VornCoreCryptoObjectSettings::ref;

std::shared_ptr<const VornCoreCryptoObjectSettings> VornCoreCryptoObjectSettings::get() {
    auto installed = ref.get();
    if (installed) {
        return installed;
    }
    static const auto defaults = std::make_shared<const VornCoreCryptoObjectSettings>();
    return defaults;
}

}  // namespace vorn
