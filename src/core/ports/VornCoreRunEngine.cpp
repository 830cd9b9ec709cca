/*
 * Gives each run its engine from the installed factory; with none installed, create calls
 * unsupported() before the factory is used.
 */
#include "core/ports/VornCoreRunEngine.h"

#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

Installed<const VornCoreRunEngine::Factory> VornCoreRunEngine::ref;

std::unique_ptr<VornCoreRunEngine> VornCoreRunEngine::create(VornCoreRunPort& core, std::int32_t index) {
    const auto factory = ref.get();
    if (!factory) {
        unsupported();
    }
    return factory->create(core, index);
}

}  // namespace vorn
