/*
 * Resolves the key store manager on each call in a fixed order: installed, looked-up device side,
 * shared headless one.
 */
#include "platform/devices/RSAManager.h"

#include "platform/devices/HeadlessRSAManager.h"
#include "platform/interfaces/NativeSide.h"

namespace vorn {
namespace {

NativeSide<RSAManager>& side() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static NativeSide<RSAManager> held(RSAManager::NAME);
    return held;
}

}  // namespace

Installed<RSAManager> RSAManager::ref;

std::shared_ptr<RSAManager> RSAManager::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    if (auto found = side().check()) {
        return found;
    }
    static const std::shared_ptr<RSAManager> headless = std::make_shared<HeadlessRSAManager>();
    return headless;
}

void RSAManager::forgetNative() { side().forget(); }

}  // namespace vorn
