/*
 * Checks that StreamLogSink adds neither level nor newline to printed texts, so "bare" runs
 * straight into the following error, which does end its line.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/log/StreamLogSink.h"

namespace vorn {
namespace {

TEST(StreamLogSinkTest, WritesTextsUnchangedAndErrorsAsLines) {
    std::ostringstream out;
    StreamLogSink sink(out);
    sink.print("[T]: M\n", LogSink::DEBUG);
    sink.print("bare", LogSink::WARNING);
    sink.reportError(std::runtime_error("disc full"));
    EXPECT_EQ(out.str(), "[T]: M\nbareerror: disc full\n");
}

}  // namespace
}  // namespace vorn
