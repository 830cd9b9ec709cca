#include "core/ports/VornCoreRunEngine.h"

#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {

Installed<const VornCoreRunEngine::Factory> VornCoreRunEngine::ref;

std::unique_ptr<VornCoreRunEngine> VornCoreRunEngine::create(VornCoreRunPort& core, std::int32_t index) {
    const auto factory = ref.get();
    if (!factory) {
        throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
    }
    return factory->create(core, index);
}

}  // namespace vorn
