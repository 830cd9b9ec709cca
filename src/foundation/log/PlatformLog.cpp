/*
 * Formats log calls and prints them to the platform's sink, which is looked up anew for each call.
 * The text forms end in `print` with a level, while the error forms that take an error object end
 * in `report`. Without a sink both do nothing.
 */
#include "foundation/log/PlatformLog.h"

#include "platform/log/LogSink.h"

namespace vorn {
namespace {

void print(std::string_view text, std::int32_t level) {
    if (auto sink = LogSink::ref.get()) {
        sink->print(text, level);
    }
}

void report(const std::exception* error) {
    auto sink = LogSink::ref.get();
    // `reportError` is given a reference, so a null error must stop here.
    if (sink && error != nullptr) {
        sink->reportError(*error);
    }
}

}  // namespace

// Tag "net" and message "up" give "[net]: up" plus a line feed; an absent tag gives "[null]: up".
std::string PlatformLog::merge(LogText tag, LogText message) {
    std::string line = "[";
    line += tag.orNull();
    line += "]: ";
    line += message.orNull();
    line += '\n';
    return line;
}

// Calls the virtual `d`, so a subclass that overrides `d` also changes the verbose forms and the
// error forms without an error object.
void PlatformLog::v(LogText tag, LogText message) { d(tag, message); }
void PlatformLog::v(LogText tag, LogText message, const std::exception*) { d(tag, message); }
void PlatformLog::d(LogText tag, LogText message) { print(merge(tag, message), LogSink::DEBUG); }
// The error parameter is unnamed because the verbose, debug, info and warning forms print the text
// alone.
void PlatformLog::d(LogText tag, LogText message, const std::exception*) { print(merge(tag, message), LogSink::DEBUG); }
void PlatformLog::i(LogText tag, LogText message) { print(merge(tag, message), LogSink::INFO); }
void PlatformLog::i(LogText tag, LogText message, const std::exception*) { print(merge(tag, message), LogSink::INFO); }
void PlatformLog::w(LogText tag, LogText message) { print(merge(tag, message), LogSink::WARNING); }
void PlatformLog::w(LogText tag, LogText message, const std::exception*) { print(merge(tag, message), LogSink::WARNING); }
void PlatformLog::e(LogText tag, LogText message) { d(tag, message); }
void PlatformLog::e(LogText, LogText, const std::exception* error) { report(error); }

void PlatformLog::v(LogText message) { d(message); }
void PlatformLog::v(LogText message, const std::exception*) { d(message); }
// Without a tag the message goes out as it is: no brackets and no added line feed.
void PlatformLog::d(LogText message) { print(message.orNull(), LogSink::DEBUG); }
void PlatformLog::d(LogText message, const std::exception*) { print(message.orNull(), LogSink::DEBUG); }
void PlatformLog::i(LogText message) { print(message.orNull(), LogSink::INFO); }
void PlatformLog::i(LogText message, const std::exception*) { print(message.orNull(), LogSink::INFO); }
void PlatformLog::w(LogText message) { print(message.orNull(), LogSink::WARNING); }
void PlatformLog::w(LogText message, const std::exception*) { print(message.orNull(), LogSink::WARNING); }
void PlatformLog::e(LogText message) { d(message); }
void PlatformLog::e(LogText, const std::exception* error) { report(error); }

}  // namespace vorn
