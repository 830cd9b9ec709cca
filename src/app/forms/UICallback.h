#pragma once

#include <exception>
#include <functional>

namespace vorn {

// Runs tasks on the dispatch thread; an exception a task raises is logged
// under "UICallback" and goes no further, so the next task runs. What is no
// std::exception passes on to the dispatch thread's error handlers.
class UICallback {
public:
    virtual ~UICallback() = default;

    // An empty hook; `exceptionCaught` and `display` call it first.
    virtual void active();
    virtual void exceptionCaught(const std::exception& error);
    void display(std::function<void()> task);
    // Queues the task and returns at once, before it runs.
    void callSerially(std::function<void()> task);
};

}  // namespace vorn
