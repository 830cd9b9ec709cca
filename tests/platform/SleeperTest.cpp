#include <gtest/gtest.h>

#include "platform/RecordingSleeper.h"

namespace vorn {
namespace {

TEST(RecordingSleeperTest, RecordsEveryRequestWithoutWaiting) {
    RecordingSleeper sleeper;
    sleeper.sleepMillis(100);
    sleeper.sleepMillis(0);
    sleeper.sleepMillis(1000);
    EXPECT_EQ(sleeper.requests(), (std::vector<std::int64_t>{100, 0, 1000}));
    EXPECT_EQ(sleeper.total(), 1100);
}

}  // namespace
}  // namespace vorn
