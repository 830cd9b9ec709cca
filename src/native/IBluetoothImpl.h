#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "native/BTManager.h"
#include "platform/interfaces/IBluetooth.h"

namespace vorn {

// Bluetooth discovery over the engine, made on first use and kept for this
// object's life: every lookup has its own engine and found list. Not
// registered on this desktop.
class IBluetoothImpl : public IBluetooth {
public:
    explicit IBluetoothImpl(std::function<std::shared_ptr<BluetoothStack>()> stack);

    bool isSupported() override { return true; }
    void start() override;
    void stop() override;
    std::int32_t getFoundCount() override;
    std::optional<std::string> getFoundDeviceName(std::int32_t index) override;
    Bytes getFoundDeviceUUID(std::int32_t index) override;
    std::optional<std::string> getFoundDeviceUUIDString(std::int32_t index) override;
    std::int32_t getFoundDeviceType(std::int32_t index) override;
    std::int32_t getStatus() override;

private:
    BTManager& engine();
    std::optional<BTDeviceRecord> record(std::int32_t index);

    std::function<std::shared_ptr<BluetoothStack>()> stack_;
    std::once_flag made_;
    std::unique_ptr<BTManager> engine_;
};

}  // namespace vorn
