#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log/PlatformLog.h"
#include "foundation/log/Log.h"
#include "platform/log/LogSink.h"
#include "platform/log/RecordingLogSink.h"

namespace vorn::test {

// Debug logging into a recording sink for as long as it lives.
class LogCapture {
public:
    LogCapture() {
        LogSink::ref.set(sink_);
        Log::setImpl(std::make_shared<PlatformLog>());
        Log::setDebug(true);
    }
    ~LogCapture() {
        Log::setDebug(false);
        Log::setImpl(nullptr);
        LogSink::ref.set(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& line : sink_->lines()) {
            out.push_back(line.text);
        }
        return out;
    }
    // Lines that hold the text.
    std::vector<std::string> linesWith(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& line : lines()) {
            if (line.find(text) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }
    std::size_t count(const std::string& line) const {
        const auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
    bool mentions(const std::string& text) const { return !linesWith(text).empty(); }
    void clear() { sink_->clear(); }

private:
    std::shared_ptr<RecordingLogSink> sink_ = std::make_shared<RecordingLogSink>();
};

}  // namespace vorn::test
