#include <gtest/gtest.h>

#include <cstdint>

#include "protocol/messages/parts/OutputVersionRules.h"

namespace vorn {
namespace {

using VerRule = OutputVersionRule;

// Each threshold at the versions on both sides of its edge.
TEST(OutputVersionRulesTest, ThresholdTable) {
    struct Row {
        VerRule rule;
        std::int32_t version;
        bool applies;
    } rows[] = {
        {VerRule::SPAR_LEGACY_FIELDS, 1, true},
        {VerRule::SPAR_LEGACY_FIELDS, 9, true},
        {VerRule::SPAR_LEGACY_FIELDS, 10, false},
        {VerRule::SPAR_EXTENDED_FIELDS, 1, false},
        {VerRule::SPAR_EXTENDED_FIELDS, 2, true},
        {VerRule::FIRST_REPLY_INPUT_TYPE, 6, false},
        {VerRule::FIRST_REPLY_INPUT_TYPE, 7, true},
        {VerRule::RI1R_OLD_UID, 6, false},
        {VerRule::RI1R_OLD_UID, 7, true},
        {VerRule::SECOND_REPLY_MGMT_AND_INPUT_TYPE, 2, false},
        {VerRule::SECOND_REPLY_MGMT_AND_INPUT_TYPE, 3, true},
        {VerRule::REPLY_AUTHENTICATION_VECTOR, 2, false},
        {VerRule::REPLY_AUTHENTICATION_VECTOR, 3, true},
        {VerRule::REPLY_EXT_OBJECT, 5, false},
        {VerRule::REPLY_EXT_OBJECT, 6, true},
        {VerRule::CHANGE_NEW_KEY_PROOF, 9, false},
        {VerRule::CHANGE_NEW_KEY_PROOF, 10, true},
        {VerRule::SERVER_CLOSE_STATUS_AND_EXT_OBJECT, 5, false},
        {VerRule::SERVER_CLOSE_STATUS_AND_EXT_OBJECT, 6, true},
        {VerRule::USE_EXT_OBJECT_INPUT, 7, false},
        {VerRule::USE_EXT_OBJECT_INPUT, 8, true},
        {VerRule::INIT_EXT_OBJECT_INPUT, 9, false},
        {VerRule::INIT_EXT_OBJECT_INPUT, 10, true},
        {VerRule::UNUSABLE_UID_STATUS, 5, true},
        {VerRule::UNUSABLE_UID_STATUS, 6, false},
        {VerRule::WAIT_DELAY_IN_MILLISECONDS, 6, false},
        {VerRule::WAIT_DELAY_IN_MILLISECONDS, 7, true},
        {VerRule::SECONDARY_WAIT_AUTHENTICATION_VECTOR, 2, false},
        {VerRule::SECONDARY_WAIT_AUTHENTICATION_VECTOR, 3, true},
        {VerRule::SECONDARY_PROOF_AUTHENTICATION_VECTOR, 4, false},
        {VerRule::SECONDARY_PROOF_AUTHENTICATION_VECTOR, 5, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(OutputVersionRules::table()[static_cast<std::size_t>(row.rule)].name) + " at " +
                     std::to_string(row.version));
        EXPECT_EQ(OutputVersionRules::applies(row.rule, row.version), row.applies);
    }
}

TEST(OutputVersionRulesTest, WaitDelay) {
    struct Row {
        std::int64_t delay;
        std::int32_t version;
        std::int64_t millis;
    } rows[] = {
        {5, 6, 5000}, {5, 7, 5}, {0, 6, 0}, {-3, 7, 0}, {-3, 1, 0}, {INT64_MAX / 10, 3, INT64_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.delay) + " at " + std::to_string(row.version));
        EXPECT_EQ(OutputVersionRules::waitDelayMillis(row.delay, row.version), row.millis);
    }
}

// "UI" alone in sx2, unless the output version is 6 or more and the secondary
// output version below 6.
TEST(OutputVersionRulesTest, SecondaryUnusableUidStatus) {
    struct Row {
        std::int32_t version;
        std::int32_t secondary;
        bool status;
    } rows[] = {
        {5, 5, true}, {5, 6, true}, {5, 10, true}, {6, 6, true}, {10, 7, true}, {0, 0, true},
        {6, 5, false}, {6, 0, false}, {10, 5, false}, {7, -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.version) + "/" + std::to_string(row.secondary));
        EXPECT_EQ(OutputVersionRules::secondaryUnusableUidStatus(row.version, row.secondary), row.status);
    }
}

}  // namespace
}  // namespace vorn
