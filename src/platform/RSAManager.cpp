#include "platform/RSAManager.h"

#include "platform/HeadlessRSAManager.h"

namespace vorn {

Installed<RSAManager> RSAManager::ref;

std::shared_ptr<RSAManager> RSAManager::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    static const std::shared_ptr<RSAManager> headless = std::make_shared<HeadlessRSAManager>();
    return headless;
}

}  // namespace vorn
