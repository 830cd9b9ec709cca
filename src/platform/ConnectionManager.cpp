#include "platform/ConnectionManager.h"

#include "platform/HeadlessConnectionManager.h"

namespace vorn {

Installed<ConnectionManager> ConnectionManager::ref;

std::shared_ptr<ConnectionManager> ConnectionManager::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    static const std::shared_ptr<ConnectionManager> none = std::make_shared<HeadlessConnectionManager>(false);
    return none;
}

}  // namespace vorn
