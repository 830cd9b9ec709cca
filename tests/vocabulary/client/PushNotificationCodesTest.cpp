/*
 * Compares two constant sets of PushNotificationCodes with expected tables of names, strings and
 * numbers. The tables are first registered with the shared test support, and the outcome of that
 * registration is passed into both set comparisons. For the sent codes a second table, parallel to
 * the first, holds the return code that each constant reports. The remaining tests search by
 * number and by name and pin what comes back when nothing is found.
 */
#include <gtest/gtest.h>

#include "ConstantSetTestSupport.h"
#include "vocabulary/client/PushNotificationCodes.h"

namespace vorn {
namespace {

using namespace constanttest;  // NOLINT: the table vocabulary of these tests

using SRC = PushNotificationCodes::SentReturnCode;
using NST = PushNotificationCodes::NotificationServiceType;

// No constant has the numbers 3 to 9, 21 to 28, 30 to 49 or 63 to 98.
constexpr Row<SRC> kSent[] = {
    {SRC::UNKNOWN, fixed("UNKNOWN"), absent, -1},
    {SRC::SRC_0, chosen, absent, 0},
    {SRC::SRC_1, chosen, absent, 1},
    {SRC::SRC_2, chosen, absent, 2},
    {SRC::SRC_10, chosen, absent, 10},
    {SRC::SRC_11, chosen, absent, 11},
    {SRC::SRC_12, chosen, absent, 12},
    {SRC::SRC_13, chosen, absent, 13},
    {SRC::SRC_14, chosen, absent, 14},
    {SRC::SRC_15, chosen, absent, 15},
    {SRC::SRC_16, chosen, absent, 16},
    {SRC::SRC_17, chosen, absent, 17},
    {SRC::SRC_18, chosen, absent, 18},
    {SRC::SRC_19, chosen, absent, 19},
    {SRC::SRC_20, chosen, absent, 20},
    {SRC::SRC_29, chosen, absent, 29},
    {SRC::SRC_50, chosen, absent, 50},
    {SRC::SRC_51, chosen, absent, 51},
    {SRC::SRC_52, chosen, absent, 52},
    {SRC::SRC_53, chosen, absent, 53},
    {SRC::SRC_54, chosen, absent, 54},
    {SRC::SRC_55, chosen, absent, 55},
    {SRC::SRC_56, chosen, absent, 56},
    {SRC::SRC_57, chosen, absent, 57},
    {SRC::SRC_58, chosen, absent, 58},
    {SRC::SRC_59, chosen, absent, 59},
    {SRC::SRC_60, chosen, absent, 60},
    {SRC::SRC_61, chosen, absent, 61},
    {SRC::SRC_62, chosen, absent, 62},
    {SRC::SRC_99, chosen, absent, 99},
};
// The return code that reports each of them, in the same order.
const VornReturnCode kReportedAs[] = {
    VornReturnCode::VORN_RC_UNKNOWN,
    VornReturnCode::VORN_RC_UNKNOWN,
    VornReturnCode::VORN_RC_OK,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
    VornReturnCode::VUX_RC_PNE,
};
// The numbers of the two services are 1 and 2, and the undefined one has a string.
constexpr Row<NST> kServices[] = {
    {NST::UNKNOWN, fixed("UNKNOWN"), fixed("none"), -1},
    {NST::NST_1, chosen, chosen, 1},
    {NST::NST_2, chosen, chosen, 2},
};

// Runs during the initialisation of namespace-scope objects, normally before main, when the
// constexpr tables are already in place. Since && stops early, the second set is registered only
// if the first call yields true, and one flag stands for both.
const bool kRegistered = constanttest::registerSet<SRC>("SentReturnCode", kSent) &&
                         constanttest::registerSet<NST>("NotificationServiceType", kServices);

TEST(PushNotificationCodesTest, SentReturnCode) {
    constanttest::expectConstantSet<SRC>(kRegistered, kSent, Text::Name);
    const auto table = SRC::table();
    // The loop reads kReportedAs with an index of the library's table, so a difference in length
    // has to end the test before an index can run past the end.
    ASSERT_EQ(table.size(), std::size(kReportedAs));
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Rows are paired by position: index 2 is number 1 and must report VORN_RC_OK. The
        // constant's name is printed because most rows expect the same return code.
        EXPECT_EQ(table[i].returnCode.name(), kReportedAs[i].name()) << table[i].name;
    }
}

TEST(PushNotificationCodesTest, OnlyNumberOneReportsSuccess) {
    // Scans the table and yields the first row with the number. An empty result means that no row
    // has it, which is different from number 0, whose row exists and reports VORN_RC_UNKNOWN.
    const auto reportedFor = [](std::int32_t number) -> std::optional<VornReturnCode> {
        for (const auto& row : SRC::table()) {
            if (row.number == number) {
                return row.returnCode;
            }
        }
        return std::nullopt;
    };
    // 3 opens the gap from 3 to 9 and 49 closes the gap from 30 to 49.
    struct Case {
        std::int32_t number;
        std::optional<VornReturnCode> expected;
    } cases[] = {
        {0, VornReturnCode::VORN_RC_UNKNOWN},
        {1, VornReturnCode::VORN_RC_OK},
        {2, VornReturnCode::VUX_RC_PNE},
        {29, VornReturnCode::VUX_RC_PNE},
        {99, VornReturnCode::VUX_RC_PNE},
        {3, std::nullopt},
        {49, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto found = reportedFor(c.number);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        // Both optionals agree at this point, so a found code implies an expected one and
        // c.expected may be dereferenced.
        if (found) {
            EXPECT_EQ(found->name(), c.expected->name());
        }
    }
}

TEST(PushNotificationCodesTest, NotificationServiceType) {
    constanttest::expectConstantSet<NST>(kRegistered, kServices, Text::Name);
    // toString() gives the constant's name, not the string "none" that its table row lists.
    EXPECT_EQ(NST(NST::UNKNOWN).toString(), "UNKNOWN");
}

TEST(PushNotificationCodesTest, UnknownByExactNameInBothSets) {
    EXPECT_EQ(nameOf(SRC::byName("UNKNOWN")), "UNKNOWN");
    EXPECT_EQ(nameOf(NST::byName("UNKNOWN")), "UNKNOWN");
    // Name lookup respects case, and a miss is an empty result, not the UNKNOWN constant.
    EXPECT_EQ(nameOf(SRC::byName("unknown")), std::nullopt);
    EXPECT_EQ(nameOf(NST::byName("unknown")), std::nullopt);
    EXPECT_EQ(nameOf(NST::byName(std::nullopt)), std::nullopt);
}

}  // namespace
}  // namespace vorn
