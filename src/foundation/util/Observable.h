#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/util/Observer.h"

namespace vorn {

// The subject side of the observer pattern: a list of observers (in order of
// addition, no duplicates) and a changed flag. Observers are called outside
// the lock, newest first, on a snapshot of the list.
class Observable {
public:
    Observable() = default;
    virtual ~Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // An absent observer raises NullPointerException.
    virtual void addObserver(std::shared_ptr<Observer> observer);
    virtual void deleteObserver(const std::shared_ptr<Observer>& observer);
    virtual void notifyObservers();
    virtual void notifyObservers(const std::any& argument);
    virtual void deleteObservers();
    virtual void setChanged();
    virtual void clearChanged();
    virtual bool hasChanged();
    virtual std::int32_t countObservers();

protected:
    std::recursive_mutex& lock() { return mutex_; }

private:
    std::recursive_mutex mutex_;
    bool changed_ = false;
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace vorn
