#pragma once

#include <functional>

#include "vocabulary/Installed.h"

namespace vorn {

// The platform's event-dispatch thread: the test whether the caller runs on
// it, and handing a task to it. The installed display sits in `ref`.
class Display {
public:
    virtual ~Display() = default;

    virtual bool isEdt() const = 0;
    // Runs the task on the dispatch thread and returns when it has run; on the
    // dispatch thread itself the task runs at once. An error of the task
    // reaches the caller.
    virtual void callSeriallyAndWait(std::function<void()> task) = 0;
    // Queues the task for the dispatch thread and returns at once.
    virtual void callSerially(std::function<void()> task) = 0;

    static Installed<Display> ref;
};

}  // namespace vorn
