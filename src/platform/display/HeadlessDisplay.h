#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/display/Display.h"

namespace vorn {

// A dispatch thread without a screen: one loop thread that runs the queued
// tasks in order. Errors of tasks go to the EDT's error handlers and never
// stop the loop. Stopping joins the worker threads, runs what is queued, then
// joins the loop thread, so the last owner must not be a task of that thread.
class HeadlessDisplay : public Display {
public:
    HeadlessDisplay();
    ~HeadlessDisplay() override;

    bool isEdt() const override;
    void callSeriallyAndWait(std::function<void()> task) override;
    void callSerially(std::function<void()> task) override;
    void invokeAndBlock(std::function<void()> task) override;

    std::thread::id edtId() const { return thread_.get_id(); }

private:
    void loop();
    // Runs the first queued task; the lock is released meanwhile.
    void runNext(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vorn
