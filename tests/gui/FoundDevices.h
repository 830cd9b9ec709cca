#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/views/BluetoothDiscovery.h"

namespace vorn::test {

// A discovery that reports its devices at once as one batch, then runs until stopped.
class FoundDevices : public BluetoothDiscovery {
public:
    explicit FoundDevices(std::vector<std::shared_ptr<DeviceInfo>> devices) : devices_(std::move(devices)) {}
    void run(Report report) override {
        report(devices_);
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopped_; });
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        wake_.notify_all();
    }

private:
    std::vector<std::shared_ptr<DeviceInfo>> devices_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
};

}  // namespace vorn::test
