#include "foundation/CN1Log.h"

#include "platform/LogSink.h"

namespace vorn {
namespace {

void print(std::string_view text, std::int32_t level) {
    if (auto sink = LogSink::ref.get()) {
        sink->print(text, level);
    }
}

void report(const std::exception* error) {
    auto sink = LogSink::ref.get();
    if (sink && error != nullptr) {
        sink->reportError(*error);
    }
}

}  // namespace

std::string CN1Log::merge(LogText tag, LogText message) {
    std::string line = "[";
    line += tag.orNull();
    line += "]: ";
    line += message.orNull();
    line += '\n';
    return line;
}

void CN1Log::v(LogText tag, LogText message) { d(tag, message); }
void CN1Log::v(LogText tag, LogText message, const std::exception*) { d(tag, message); }
void CN1Log::d(LogText tag, LogText message) { print(merge(tag, message), LogSink::DEBUG); }
void CN1Log::d(LogText tag, LogText message, const std::exception*) { print(merge(tag, message), LogSink::DEBUG); }
void CN1Log::i(LogText tag, LogText message) { print(merge(tag, message), LogSink::INFO); }
void CN1Log::i(LogText tag, LogText message, const std::exception*) { print(merge(tag, message), LogSink::INFO); }
void CN1Log::w(LogText tag, LogText message) { print(merge(tag, message), LogSink::WARNING); }
void CN1Log::w(LogText tag, LogText message, const std::exception*) { print(merge(tag, message), LogSink::WARNING); }
void CN1Log::e(LogText tag, LogText message) { d(tag, message); }
void CN1Log::e(LogText, LogText, const std::exception* error) { report(error); }

void CN1Log::v(LogText message) { d(message); }
void CN1Log::v(LogText message, const std::exception*) { d(message); }
void CN1Log::d(LogText message) { print(message.orNull(), LogSink::DEBUG); }
void CN1Log::d(LogText message, const std::exception*) { print(message.orNull(), LogSink::DEBUG); }
void CN1Log::i(LogText message) { print(message.orNull(), LogSink::INFO); }
void CN1Log::i(LogText message, const std::exception*) { print(message.orNull(), LogSink::INFO); }
void CN1Log::w(LogText message) { print(message.orNull(), LogSink::WARNING); }
void CN1Log::w(LogText message, const std::exception*) { print(message.orNull(), LogSink::WARNING); }
void CN1Log::e(LogText message) { d(message); }
void CN1Log::e(LogText, const std::exception* error) { report(error); }

}  // namespace vorn
