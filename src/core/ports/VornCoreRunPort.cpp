/*
 * Makes a run through the installed factory if there is one, and otherwise builds a VornCore
 * directly, so creation does not depend on an installation.
 */
#include "core/ports/VornCoreRunPort.h"

#include "core/run/VornCore.h"


namespace vorn {

Installed<const VornCoreRunPort::Factory> VornCoreRunPort::ref;

std::unique_ptr<VornCoreRunPort> VornCoreRunPort::create(std::int32_t index, const VornCoreEnv& env,
                                                         const std::shared_ptr<VornSender>& sender) {
    if (const auto factory = ref.get()) {
        return factory->create(index, env, sender);
    }
    return std::make_unique<VornCore>(index, env, sender);
}

}  // namespace vorn
