#include "platform/IBluetooth.h"

#include "platform/HeadlessBluetooth.h"

namespace vorn {

Installed<IBluetooth> IBluetooth::ref;

std::shared_ptr<IBluetooth> IBluetooth::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    static const std::shared_ptr<IBluetooth> headless = std::make_shared<HeadlessBluetooth>();
    return headless;
}

}  // namespace vorn
