/*
 * Checks how the process start time is taken from the text of a /proc stat line, first on made-up
 * lines with a known answer, then on the running process's own line. The second test reads the
 * real file, so it needs a system with Linux's /proc.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "native/ProcessStartTime.h"

namespace vorn {
namespace {

// The start time is the 22nd field; the command name in parentheses may
// hold blanks and parentheses of its own.
TEST(ProcessStartTimeTest, TheStartTimeIsTheTwentySecondField) {
    // S is field 3 and the numbers 1 to 18 are fields 4 to 21, so 4242 is field 22. A count that
    // is off by one would give 18 or 99 instead.
    const std::string tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 99 100 101\n";
    struct Row {
        const char* name;
        std::string line;
        std::optional<std::uint64_t> ticks;
    } rows[] = {
        {"plain name", "123 (vorn)" + tail, 4242},
        {"blanks and parentheses in the name", "123 (a b) (c))" + tail, 4242},
        {"no name", "123 vorn S 1 2", std::nullopt},
        {"cut short", "123 (vorn) S 1 2 3", std::nullopt},
        {"not a number", "123 (vorn) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 x", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProcessStartTime::startTicks(row.line), row.ticks);
    }
}

TEST(ProcessStartTimeTest, ThisProcessHasAStartInThePast) {
    std::ifstream in("/proc/self/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ProcessStartTime::startTicks(line).has_value()) << line;
    const std::optional<std::int64_t> since = ProcessStartTime::millisSinceStart();
    ASSERT_TRUE(since.has_value());
    EXPECT_GE(*since, 0);
}

}  // namespace
}  // namespace vorn
