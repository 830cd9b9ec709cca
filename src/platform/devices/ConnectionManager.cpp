/*
 * Chooses the connection manager on each call: the installed one first, then the looked-up device
 * side, then a shared headless one.
 */
#include "platform/devices/ConnectionManager.h"

#include "platform/devices/HeadlessConnectionManager.h"
#include "platform/interfaces/NativeSide.h"

namespace vorn {
namespace {

NativeSide<ConnectionManager>& side() {
    static NativeSide<ConnectionManager> held(ConnectionManager::NAME);
    return held;
}

}  // namespace

Installed<ConnectionManager> ConnectionManager::ref;

std::shared_ptr<ConnectionManager> ConnectionManager::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    if (auto found = side().check()) {
        return found;
    }
    // False is passed because the headless default would report a route to the internet.
    static const std::shared_ptr<ConnectionManager> none = std::make_shared<HeadlessConnectionManager>(false);
    return none;
}

void ConnectionManager::forgetNative() { side().forget(); }

}  // namespace vorn
