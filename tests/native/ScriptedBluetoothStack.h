/*
 * Stands in for the Bluetooth stack: the code under test opens it with a listener, and the test
 * then calls that listener by hand. The lock covers the listener and the counters in open and
 * close; the public lists are plain fields, so set them before other threads use the stack.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "native/BluetoothStack.h"

namespace vorn::test {

// A Bluetooth stack the test drives: `report` delivers a state, `connect`
// an accessory notification, while open.
class ScriptedBluetoothStack : public BluetoothStack {
public:
    std::vector<Peripheral> peripherals;
    std::vector<std::string> accessories;
    std::vector<AudioPort> outputs;
    std::vector<std::string> servicesAsked;
    int opens = 0;
    int closes = 0;

    void open(Listener listener) override {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
        ++opens;
    }
    void close() override {
        std::lock_guard lock(mutex_);
        // An empty listener marks the stack as closed, so report and connect return false from
        // here on.
        listener_ = {};
        ++closes;
    }
    std::vector<Peripheral> connectedPeripherals(const std::string& service) override {
        servicesAsked.push_back(service);
        return peripherals;
    }
    std::vector<std::string> connectedAccessories() override { return accessories; }
    std::vector<AudioPort> audioOutputs() override { return outputs; }

    bool report(std::int32_t state) {
        // Works on a copy, so the lock is free during the call and the listener may itself close
        // the stack.
        Listener listener = current();
        if (!listener.stateChanged) {
            return false;
        }
        listener.stateChanged(state);
        return true;
    }
    bool connect() {
        Listener listener = current();
        if (!listener.accessoryConnected) {
            return false;
        }
        listener.accessoryConnected();
        return true;
    }

private:
    Listener current() {
        std::lock_guard lock(mutex_);
        return listener_;
    }
    std::mutex mutex_;
    Listener listener_;
};

}  // namespace vorn::test
