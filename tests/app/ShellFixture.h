#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/forms/MainController.h"
#include "app/launch/VornApplication.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/log/Log.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/interfaces/NativeLookup.h"
#include "platform/log/RecordingLogSink.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn {

// A trace that several threads append to.
class Trace {
public:
    void add(std::string step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(steps_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> steps_;
};

// The headless display installed, a recording sleeper, debug logging into a
// recording sink; everything installed is put back afterwards.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_shared<HeadlessDisplay>();
        Display::ref.set(display);
        CoreUtils::sleeper.set(sleeper);
        LogSink::ref.set(sink);
        Log::setImpl(std::make_shared<PlatformLog>());
        Log::setDebug(true);
    }

    void TearDown() override {
        flush();
        MainController::clearInstance();
        VornApplication::launchUrl().setListener(nullptr);
        VornApplication::launchUrl().clear();
        NativeLookup::clear();
        Log::setDebug(false);
        Log::setImpl(nullptr);
        LogSink::ref.set(nullptr);
        CoreUtils::sleeper.set(nullptr);
        Display::ref.set(nullptr);
    }

    // Runs the step on the dispatch thread and waits for it.
    void onEdt(const std::function<void()>& step) { display->callSeriallyAndWait(step); }
    // Lets what is queued (and what that queues in turn) run.
    void flush() {
        for (int pass = 0; pass < 4; ++pass) {
            display->callSeriallyAndWait([] {});
        }
    }
    // The logged texts with the tag, without the "[tag]: " and line feed.
    std::vector<std::string> logged(const std::string& tag) const {
        std::vector<std::string> texts;
        const std::string prefix = "[" + tag + "]: ";
        for (const auto& line : sink->lines()) {
            if (line.text.rfind(prefix, 0) == 0) {
                texts.push_back(line.text.substr(prefix.size(), line.text.size() - prefix.size() - 1));
            }
        }
        return texts;
    }

    std::shared_ptr<HeadlessDisplay> display;
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RecordingLogSink> sink = std::make_shared<RecordingLogSink>();
};

}  // namespace vorn
