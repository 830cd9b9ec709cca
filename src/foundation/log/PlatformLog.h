#pragma once

#include <string>

#include "foundation/log/ILog.h"

namespace vorn {

// The system's logger: writes to the platform's log (`LogSink::ref`).
// Verbose and error texts come out as debug lines; an error form with an error
// object hands only that object to the platform's error report.
class PlatformLog : public ILog {
public:
    void v(LogText tag, LogText message) override;
    void v(LogText tag, LogText message, const std::exception* error) override;
    void d(LogText tag, LogText message) override;
    void d(LogText tag, LogText message, const std::exception* error) override;
    void i(LogText tag, LogText message) override;
    void i(LogText tag, LogText message, const std::exception* error) override;
    void w(LogText tag, LogText message) override;
    void w(LogText tag, LogText message, const std::exception* error) override;
    void e(LogText tag, LogText message) override;
    void e(LogText tag, LogText message, const std::exception* error) override;

    void v(LogText message) override;
    void v(LogText message, const std::exception* error) override;
    void d(LogText message) override;
    void d(LogText message, const std::exception* error) override;
    void i(LogText message) override;
    void i(LogText message, const std::exception* error) override;
    void w(LogText message) override;
    void w(LogText message, const std::exception* error) override;
    void e(LogText message) override;
    void e(LogText message, const std::exception* error) override;

    // "[" tag "]: " message and a line feed; absent parts as "null".
    static std::string merge(LogText tag, LogText message);
};

}  // namespace vorn
