#include "core/VornCoreRunPort.h"

#include "vocabulary/CoreErrors.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

Installed<const VornCoreRunPort::Factory> VornCoreRunPort::ref;

std::unique_ptr<VornCoreRunPort> VornCoreRunPort::create(std::int32_t index, const VornCoreEnv& env,
                                                         const std::shared_ptr<VornSender>& sender) {
    const auto factory = ref.get();
    if (!factory) {
        throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
    }
    return factory->create(index, env, sender);
}

}  // namespace vorn
