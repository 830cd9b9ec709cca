#include "platform/interfaces/IBluetooth.h"

#include "platform/interfaces/HeadlessBluetooth.h"
#include "platform/interfaces/NativeLookup.h"

namespace vorn {

Installed<IBluetooth> IBluetooth::ref;

bool IBluetooth::isRunningStatus(std::int32_t status) {
    switch (status) {
        case STATUS_STARTED:
        case STATUS_ON:
        case STATUS_OFF:
        case STATUS_RESETTING:
        case STATUS_LE_UNSUPPORTED:
            return true;
        default:
            return false;
    }
}

std::shared_ptr<IBluetooth> IBluetooth::create() {
    if (auto installed = ref.get()) {
        return installed;
    }
    return NativeLookup::create<IBluetooth>(NAME);
}

std::shared_ptr<IBluetooth> IBluetooth::get() {
    if (auto found = create()) {
        return found;
    }
    static const std::shared_ptr<IBluetooth> headless = std::make_shared<HeadlessBluetooth>();
    return headless;
}

}  // namespace vorn
