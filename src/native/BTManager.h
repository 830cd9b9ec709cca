#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/BTDeviceRecord.h"
#include "native/BluetoothStack.h"

namespace vorn {

// The discovery engine: lists the LE peripherals (offering Generic Access)
// and the Bluetooth audio outputs connected right now, each time the stack
// reports it is on or an accessory connects. It scans for nothing. The found
// list only grows (a device is listed again on every check); it is read and
// appended under its own lock and handed out as copies.
class BTManager {
public:
    static constexpr const char* GENERIC_ACCESS = "1800";
    static constexpr const char* PORT_A2DP = "BluetoothA2DPOutput";
    static constexpr const char* PORT_HFP = "BluetoothHFP";
    static constexpr const char* PORT_LE = "BluetoothLE";
    static constexpr std::size_t ADDRESS_LENGTH = 17;

    explicit BTManager(std::shared_ptr<BluetoothStack> stack);
    ~BTManager();
    BTManager(const BTManager&) = delete;
    BTManager& operator=(const BTManager&) = delete;

    void start();
    void stop();
    std::int32_t state() const { return state_.load(); }
    std::size_t deviceCount() const;
    std::optional<BTDeviceRecord> device(std::size_t index) const;
    std::vector<BTDeviceRecord> devices() const;

    // A state report of the stack.
    void centralManagerDidUpdateState(std::int32_t reported);
    void handleConnectedDevices();
    void checkConnectedAccessories();
    void checkConnectedCB();
    void checkConnectedAudio();

    // The discovery status for a reported state; `current` for a value the
    // stack does not define.
    static std::int32_t statusForState(std::int32_t reported, std::int32_t current);
    // 17 characters: six pairs of hexadecimal digits joined by ":".
    static bool isValidMacAddress(std::string_view text);
    // The 12 hexadecimal digits joined pairwise by ":"; none otherwise.
    static std::optional<std::string> getCorrectMacAddress(std::string_view text);
    static bool isHexadecimalNumber(std::string_view character);
    // The record of an audio output: the address is the port identifier cut
    // to 17 characters, and its UTF-8 bytes are the identity.
    static BTDeviceRecord audioRecord(const BluetoothStack::AudioPort& port);

private:
    void addData(BTDeviceRecord record);

    std::shared_ptr<BluetoothStack> stack_;
    std::atomic<std::int32_t> state_{0};
    std::mutex control_;  // start and stop
    bool started_ = false;
    mutable std::mutex mutex_;  // the found list
    std::vector<BTDeviceRecord> data_;
};

}  // namespace vorn
