#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/interfaces/NativeLookup.h"

namespace vorn {

// A manager's hold on its native side: looked up in `NativeLookup` under one
// name until a lookup finds something, then kept for the process. A lookup
// that found nothing is tried again on the next call; two threads asking at
// once make one lookup. `isSupported` is asked on every call.
template <class T, class Mutex = std::mutex>
class NativeSide {
public:
    explicit NativeSide(std::string name) : name_(std::move(name)) {}

    // The side when it is there and supported; none otherwise.
    std::shared_ptr<T> check() {
        std::shared_ptr<T> side;
        {
            std::lock_guard lock(mutex_);
            if (!side_) {
                side_ = NativeLookup::create<T>(name_);
            }
            side = side_;
        }
        return side && side->isSupported() ? side : nullptr;
    }

    // Drops the kept side, so the next call looks up again (tests, and a
    // process that registers its natives late).
    void forget() {
        std::lock_guard lock(mutex_);
        side_.reset();
    }

    const std::string& name() const { return name_; }
    Mutex& mutex() { return mutex_; }

private:
    const std::string name_;
    Mutex mutex_;
    std::shared_ptr<T> side_;
};

}  // namespace vorn
