/*
 * Passes log calls on to the installed logger while the level's switch is on. Switches and logger
 * are static, so they are shared by the whole process. Every call and query goes through `when`,
 * whose null result stands for both a level that is off and a missing logger. The forms that take
 * an error by reference pass its address to the pointer forms.
 */
#include "foundation/log/Log.h"

namespace vorn {

std::atomic<bool> Log::error_{false};
std::atomic<bool> Log::info_{false};
std::atomic<bool> Log::debug_{false};
std::atomic<bool> Log::verbose_{false};
Installed<ILog> Log::logger_;

void Log::setImpl(std::shared_ptr<ILog> logger) { logger_.set(std::move(logger)); }

void Log::setDebug(bool on) { debug_.store(on); }

std::shared_ptr<ILog> Log::when(const std::atomic<bool>& enabled) {
    // The switch comes first, so a level that is off costs one atomic load and leaves the logger
    // slot alone.
    if (!enabled.load()) {
        return nullptr;
    }
    // The caller keeps this shared pointer during the forwarded call, so replacing the logger
    // meanwhile does not destroy it under that call.
    return logger_.get();
}

// The answer holds only for the moment: the switch or the logger may change before the next log
// call, which tests both again.
bool Log::isDebugable() { return when(debug_) != nullptr; }
bool Log::isVerboseable() { return when(verbose_) != nullptr; }
bool Log::isInfoable() { return when(info_) != nullptr; }
bool Log::isErrorable() { return when(error_) != nullptr; }

void Log::v(LogText tag, LogText message) {
    if (auto logger = when(verbose_)) logger->v(tag, message);
}

void Log::d(LogText tag, LogText message) {
    if (auto logger = when(debug_)) logger->d(tag, message);
}

void Log::i(LogText tag, LogText message) {
    if (auto logger = when(info_)) logger->i(tag, message);
}

void Log::e(LogText tag, LogText message) {
    if (auto logger = when(error_)) logger->e(tag, message);
}

void Log::e(LogText tag, LogText message, const std::exception& error) { e(tag, message, &error); }

void Log::e(LogText tag, LogText message, const std::exception* error) {
    if (auto logger = when(error_)) logger->e(tag, message, error);
}

void Log::v(LogText message) {
    if (auto logger = when(verbose_)) logger->v(message);
}

void Log::d(LogText message) {
    if (auto logger = when(debug_)) logger->d(message);
}

void Log::d(LogText message, const std::exception& error) { d(message, &error); }

void Log::d(LogText message, const std::exception* error) {
    if (auto logger = when(debug_)) logger->d(message, error);
}

void Log::e(LogText message, const std::exception& error) { e(message, &error); }

void Log::e(LogText message, const std::exception* error) {
    if (auto logger = when(error_)) logger->e(message, error);
}

}  // namespace vorn
