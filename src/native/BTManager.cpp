#include "native/BTManager.h"

#include "foundation/log/Log.h"

namespace vorn {
namespace {

constexpr const char* TAG = "BTManager";

}  // namespace

BTManager::BTManager(std::shared_ptr<BluetoothStack> stack) : stack_(std::move(stack)) {}

BTManager::~BTManager() { stop(); }

void BTManager::start() {
    std::lock_guard lock(control_);
    if (started_ || !stack_) {
        return;
    }
    started_ = true;
    state_ = 0;
    stack_->open(BluetoothStack::Listener{
        [this](std::int32_t reported) { centralManagerDidUpdateState(reported); },
        [this] { handleConnectedDevices(); },
    });
    Log::d(TAG, "Scan started");
}

void BTManager::stop() {
    std::lock_guard lock(control_);
    if (!started_) {
        return;
    }
    stack_->close();  // no report arrives after this
    started_ = false;
    Log::d(TAG, "Scan stopped");
}

std::size_t BTManager::deviceCount() const {
    std::lock_guard lock(mutex_);
    return data_.size();
}

std::optional<BTDeviceRecord> BTManager::device(std::size_t index) const {
    std::lock_guard lock(mutex_);
    if (index >= data_.size()) {
        return std::nullopt;
    }
    return data_[index];
}

std::vector<BTDeviceRecord> BTManager::devices() const {
    std::lock_guard lock(mutex_);
    return data_;
}

std::int32_t BTManager::statusForState(std::int32_t reported, std::int32_t current) {
    switch (reported) {
        case BluetoothStack::STATE_UNKNOWN:
            return 5;
        case BluetoothStack::STATE_RESETTING:
            return 4;
        case BluetoothStack::STATE_UNSUPPORTED:
            return 3;
        case BluetoothStack::STATE_UNAUTHORIZED:
            return 2;
        case BluetoothStack::STATE_POWERED_OFF:
            return -1;
        case BluetoothStack::STATE_POWERED_ON:
            return 1;
        default:
            return current;
    }
}

void BTManager::centralManagerDidUpdateState(std::int32_t reported) {
    Log::d(TAG, "update state");
    switch (reported) {
        case BluetoothStack::STATE_UNKNOWN:
            Log::d(TAG, "Unknown");
            break;
        case BluetoothStack::STATE_RESETTING:
            Log::d(TAG, "RESET");
            break;
        case BluetoothStack::STATE_UNSUPPORTED:
            Log::d(TAG, "UNSUPPORTED");
            checkConnectedAccessories();
            checkConnectedAudio();
            break;
        case BluetoothStack::STATE_UNAUTHORIZED:
            Log::d(TAG, "Unauthorized");
            break;
        case BluetoothStack::STATE_POWERED_OFF:
            Log::d(TAG, "OFF");
            break;
        case BluetoothStack::STATE_POWERED_ON:
            Log::d(TAG, "ON");
            handleConnectedDevices();
            break;
        default:
            break;
    }
    state_ = statusForState(reported, state_.load());
}

void BTManager::handleConnectedDevices() {
    checkConnectedAccessories();
    checkConnectedCB();
    checkConnectedAudio();
}

void BTManager::checkConnectedAccessories() {
    Log::d(TAG, " # Check Connected Accessories");
    const auto accessories = stack_->connectedAccessories();
    Log::d(TAG, "Handling connected devices: " + std::to_string(accessories.size()));
    for (const std::string& serial : accessories) {
        Log::d(TAG, "Connected " + serial);
    }
}

void BTManager::checkConnectedCB() {
    Log::d(TAG, " # Check Connected CB");
    const auto peripherals = stack_->connectedPeripherals(GENERIC_ACCESS);
    Log::d(TAG, "Handling connected peripherals: " + std::to_string(peripherals.size()));
    for (const auto& peripheral : peripherals) {
        Log::d(TAG, "Connected " + peripheral.name.value_or("(null)"));
        BTDeviceRecord record;
        record.name = peripheral.name;
        record.uuid = peripheral.identifier;
        record.uuidString = peripheral.identifierText;
        record.type = 0;
        Log::d(TAG, "## Add Peripheral " + peripheral.identifierText);
        addData(std::move(record));
    }
}

BTDeviceRecord BTManager::audioRecord(const BluetoothStack::AudioPort& port) {
    BTDeviceRecord record;
    record.name = port.name;
    const std::string address = port.uid.size() > ADDRESS_LENGTH ? port.uid.substr(0, ADDRESS_LENGTH) : port.uid;
    record.address = address;
    record.uuid = Bytes(address.begin(), address.end());
    record.type = 1;
    record.uuidString = port.uid;
    return record;
}

void BTManager::checkConnectedAudio() {
    Log::d(TAG, " # Check Connected Audio");
    for (const auto& port : stack_->audioOutputs()) {
        if (port.type != PORT_A2DP && port.type != PORT_HFP && port.type != PORT_LE) {
            Log::d(TAG, "Ignored: " + port.type);
            continue;
        }
        Log::d(TAG, port.type);
        Log::d(TAG, port.name.value_or("") + port.uid);
        addData(audioRecord(port));
    }
}

void BTManager::addData(BTDeviceRecord record) {
    std::lock_guard lock(mutex_);
    data_.push_back(std::move(record));
}

bool BTManager::isHexadecimalNumber(std::string_view character) {
    if (character.size() != 1) {
        return false;
    }
    const char c = character[0];
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool BTManager::isValidMacAddress(std::string_view text) {
    if (text.size() != ADDRESS_LENGTH) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = i % 3 == 2;
        if (separator ? text[i] != ':' : !isHexadecimalNumber(text.substr(i, 1))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> BTManager::getCorrectMacAddress(std::string_view text) {
    if (text.size() != 12) {
        return std::nullopt;
    }
    std::string address;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isHexadecimalNumber(text.substr(i, 1))) {
            return std::nullopt;
        }
        if (i > 0 && i % 2 == 0) {
            address.push_back(':');
        }
        address.push_back(text[i]);
    }
    return address;
}

}  // namespace vorn
