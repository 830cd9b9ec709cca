#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/views/UserAgentHeader.h"

namespace vorn {
namespace {

const std::string PHONE =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 11_0 like Mac OS X) AppleWebKit/604.1.38 (KHTML, like Gecko) "
    "Version/11.0 Mobile/15A356 Safari/604.1";

TEST(UserAgentHeaderTest, TheMarkAndTheVersionBecomeOneCommentAfterTheBrowsersProducts) {
    struct Row {
        std::string agent;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {PHONE + " KELMAR;2.4.1", PHONE + " (KELMAR;2.4.1)"},
        // No version from the native side.
        {PHONE + " KELMAR;", PHONE + " (KELMAR;)"},
        // What would end the comment early or escape in it goes; the blank stays.
        {PHONE + " KELMAR;2.4 (beta)\\x", PHONE + " (KELMAR;2.4 betax)"},
        // Line ends and other control characters, never part of a header.
        {PHONE + " KELMAR;2\r\n.4\t", PHONE + " (KELMAR;2.4)"},
        {"KELMAR;7", "(KELMAR;7)"},
        // Already a comment: left as it is.
        {"Agent/9 (KELMAR;9)", "Agent/9 (KELMAR;9)"},
        // Without the mark only what no header may carry goes.
        {PHONE, PHONE},
        {"Agent/1\n", "Agent/1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.agent);
        EXPECT_EQ(UserAgentHeader::engineValue(row.agent), row.expected);
    }
}

}  // namespace
}  // namespace vorn
