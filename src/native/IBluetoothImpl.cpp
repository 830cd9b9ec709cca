/*
 * Answers discovery queries from one BTManager, built by the first call that needs it. Lookups by
 * index pass through record, and each getter turns a missing record into a neutral value of its
 * own type.
 */
#include "native/IBluetoothImpl.h"

namespace vorn {

IBluetoothImpl::IBluetoothImpl(std::function<std::shared_ptr<BluetoothStack>()> stack) : stack_(std::move(stack)) {}

BTManager& IBluetoothImpl::engine() {
    // Concurrent first calls build a single engine, and the others wait for it. If the factory
    // throws, the flag stays unset and the next call tries again.
    std::call_once(made_, [this] { engine_ = std::make_unique<BTManager>(stack_ ? stack_() : nullptr); });
    return *engine_;
}

std::optional<BTDeviceRecord> IBluetoothImpl::record(std::int32_t index) {
    // Converted to size_t, -1 would become the largest possible index, so negatives stop here.
    if (index < 0) {
        return std::nullopt;
    }
    return engine().device(static_cast<std::size_t>(index));
}

void IBluetoothImpl::start() { engine().start(); }

void IBluetoothImpl::stop() { engine().stop(); }

std::int32_t IBluetoothImpl::getFoundCount() { return static_cast<std::int32_t>(engine().deviceCount()); }

std::optional<std::string> IBluetoothImpl::getFoundDeviceName(std::int32_t index) {
    const auto found = record(index);
    return found ? found->name : std::nullopt;
}

Bytes IBluetoothImpl::getFoundDeviceUUID(std::int32_t index) {
    const auto found = record(index);
    return found ? found->uuid : Bytes{};
}

std::optional<std::string> IBluetoothImpl::getFoundDeviceUUIDString(std::int32_t index) {
    const auto found = record(index);
    return found ? found->uuidString : std::nullopt;
}

// A missing record also reads as TYPE_LE_PERIPHERAL, so the type alone does not show that the
// index exists.
std::int32_t IBluetoothImpl::getFoundDeviceType(std::int32_t index) {
    const auto found = record(index);
    return found ? found->type : TYPE_LE_PERIPHERAL;
}

std::int32_t IBluetoothImpl::getStatus() { return engine().state(); }

}  // namespace vorn
