#pragma once

#include <memory>
#include <mutex>

namespace vorn {

// The holder of an installed service instance behind a static facade (the
// `ref` of an abstract service). Installing replaces the instance for later
// calls; a caller that already holds the old one keeps it alive.
template <class T>
class Installed {
public:
    void set(std::shared_ptr<T> instance) {
        std::lock_guard lock(mutex_);
        instance_ = std::move(instance);
    }
    std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        return instance_;
    }
    explicit operator bool() const { return get() != nullptr; }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> instance_;
};

}  // namespace vorn
