#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/LogSink.h"

namespace vorn {

// Headless log: keeps every printed text with its level, and the text of every
// error report, for tests to read back.
class RecordingLogSink : public LogSink {
public:
    struct Line {
        std::string text;
        std::int32_t level;
        bool operator==(const Line&) const = default;
    };

    void print(std::string_view text, std::int32_t level) override;
    void reportError(const std::exception& error) override;

    std::vector<Line> lines() const;
    std::vector<std::string> errors() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::vector<std::string> errors_;
};

}  // namespace vorn
