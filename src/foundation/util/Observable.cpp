#include "foundation/util/Observable.h"

#include <algorithm>

#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

void Observable::addObserver(std::shared_ptr<Observer> observer) {
    if (!observer) {
        throw NullPointerException();
    }
    std::lock_guard guard(mutex_);
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(std::move(observer));
    }
}

void Observable::deleteObserver(const std::shared_ptr<Observer>& observer) {
    std::lock_guard guard(mutex_);
    const auto found = std::find(observers_.begin(), observers_.end(), observer);
    if (found != observers_.end()) {
        observers_.erase(found);
    }
}

void Observable::notifyObservers() { notifyObservers(std::any()); }

void Observable::notifyObservers(const std::any& argument) {
    std::vector<std::shared_ptr<Observer>> snapshot;
    {
        std::lock_guard guard(mutex_);
        if (!changed_) {
            return;
        }
        snapshot = observers_;
        clearChanged();
    }
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        (*it)->update(*this, argument);
    }
}

void Observable::deleteObservers() {
    std::lock_guard guard(mutex_);
    observers_.clear();
}

void Observable::setChanged() {
    std::lock_guard guard(mutex_);
    changed_ = true;
}

void Observable::clearChanged() {
    std::lock_guard guard(mutex_);
    changed_ = false;
}

bool Observable::hasChanged() {
    std::lock_guard guard(mutex_);
    return changed_;
}

std::int32_t Observable::countObservers() {
    std::lock_guard guard(mutex_);
    return static_cast<std::int32_t>(observers_.size());
}

}  // namespace vorn
