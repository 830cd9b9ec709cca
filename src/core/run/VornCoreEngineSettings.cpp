#include "core/run/VornCoreEngineSettings.h"

namespace vorn {

Installed<const VornCoreEngineSettings> VornCoreEngineSettings::ref;

std::shared_ptr<const VornCoreEngineSettings> VornCoreEngineSettings::get() {
    static const auto defaults = std::make_shared<const VornCoreEngineSettings>();
    auto installed = ref.get();
    return installed ? installed : defaults;
}

}  // namespace vorn
