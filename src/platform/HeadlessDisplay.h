#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Display.h"

namespace vorn {

// A dispatch thread without a screen: one worker thread that runs the queued
// tasks in order. Stopping runs what is queued, then joins the thread.
class HeadlessDisplay : public Display {
public:
    HeadlessDisplay();
    ~HeadlessDisplay() override;
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    bool isEdt() const override;
    void callSeriallyAndWait(std::function<void()> task) override;
    void callSerially(std::function<void()> task) override;

    std::thread::id edtId() const { return thread_.get_id(); }

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vorn
