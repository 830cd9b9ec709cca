/*
 * Returns the installed settings, or else one shared default object, built on the first call that
 * needs it.
 */
#include "transport/TransportSettings.h"

namespace vorn {

Installed<const TransportSettings> TransportSettings::ref;

std::shared_ptr<const TransportSettings> TransportSettings::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    static const auto defaults = std::make_shared<const TransportSettings>();
    return defaults;
}

}  // namespace vorn
