/*
 * Resolves the in-app browser view on each call in a fixed order: installed, looked-up device
 * side, shared fallback.
 */
#include "platform/devices/SafariViewManager.h"

#include "platform/interfaces/NativeSide.h"

namespace vorn {
namespace {

NativeSide<SafariViewInterface>& side() {
    static NativeSide<SafariViewInterface> held(SafariViewInterface::NAME);
    return held;
}

// No in-app browser.
class NoSafariView : public SafariViewManager {
public:
    // The one difference from the base class; the inherited calls show nothing, run a given
    // callback at once and yield no URL.
    bool isSupported() override { return false; }
};

}  // namespace

Installed<SafariViewInterface> SafariViewManager::ref;

std::shared_ptr<SafariViewInterface> SafariViewManager::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    if (auto found = side().check()) {
        return found;
    }
    static const std::shared_ptr<SafariViewInterface> none = std::make_shared<NoSafariView>();
    return none;
}

void SafariViewManager::forgetNative() { side().forget(); }

}  // namespace vorn
