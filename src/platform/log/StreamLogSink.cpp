/*
 * Writes to a stream held by reference, which must outlive the sink. The mutex keeps texts from
 * different threads apart, and each write is flushed at once.
 */
#include "platform/log/StreamLogSink.h"

#include <iostream>

namespace vorn {

StreamLogSink::StreamLogSink() : StreamLogSink(std::cerr) {}

StreamLogSink::StreamLogSink(std::ostream& out) : out_(out) {}

void StreamLogSink::print(std::string_view text, std::int32_t /*level*/) {
    std::lock_guard lock(mutex_);
    out_ << text;
    out_.flush();
}

void StreamLogSink::reportError(const std::exception& error) {
    std::lock_guard lock(mutex_);
    out_ << "error: " << error.what() << '\n';
    out_.flush();
}

}  // namespace vorn
