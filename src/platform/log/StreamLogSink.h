#pragma once

#include <iosfwd>
#include <mutex>

#include "platform/log/LogSink.h"

namespace vorn {

// A log that writes each text as it is given (tagged lines carry their own
// line feed) to a stream, standard error by default; an error report is
// written as one line with the error's text.
class StreamLogSink : public LogSink {
public:
    StreamLogSink();
    explicit StreamLogSink(std::ostream& out);

    void print(std::string_view text, std::int32_t level) override;
    void reportError(const std::exception& error) override;

private:
    std::mutex mutex_;
    std::ostream& out_;
};

}  // namespace vorn
