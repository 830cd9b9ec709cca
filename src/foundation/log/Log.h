#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include "foundation/log/ILog.h"
#include "foundation/log/LogText.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// The logging facade every layer writes through. Each call tests its level's
// switch and the installed logger, then forwards once with the same arguments.
// Only the debug switch can be turned on; verbose, info and error
// calls write nothing for the life of the process.
class Log {
public:
    Log() = delete;

    static void setImpl(std::shared_ptr<ILog> logger);  // none silences the facade
    static void setDebug(bool on);

    static bool isDebugable();
    static bool isVerboseable();
    static bool isInfoable();
    static bool isErrorable();

    static void v(LogText tag, LogText message);
    static void d(LogText tag, LogText message);
    static void i(LogText tag, LogText message);
    static void e(LogText tag, LogText message);
    static void e(LogText tag, LogText message, const std::exception& error);
    static void e(LogText tag, LogText message, const std::exception* error);

    static void v(LogText message);
    static void d(LogText message);
    static void d(LogText message, const std::exception& error);
    static void d(LogText message, const std::exception* error);
    static void e(LogText message, const std::exception& error);
    static void e(LogText message, const std::exception* error);

private:
    static std::shared_ptr<ILog> when(const std::atomic<bool>& enabled);

    static std::atomic<bool> error_;
    static std::atomic<bool> info_;
    static std::atomic<bool> debug_;
    static std::atomic<bool> verbose_;
    static Installed<ILog> logger_;
};

}  // namespace vorn
