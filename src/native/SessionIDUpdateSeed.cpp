/*
 * Hands the session identifier's bytes to the entropy collector, asked afresh on each update.
 */
#include "native/SessionIDUpdateSeed.h"

#include "platform/devices/DeviceManager.h"

namespace vorn {

Bytes SessionIDUpdateSeed::onUpdate() {
    const std::string id = DeviceManager::get()->getSessionID();
    return Bytes(id.begin(), id.end());
}

}  // namespace vorn
