#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/protocol/VornCoreMessageCode.h"

namespace vorn {
namespace {

TEST(VornCoreMessageCodeTest, ListShape) {
    const auto all = VornCoreMessageCode::values();
    // The six after OBSOLETE_OTHER_VORN tell what a failed run knows more.
    ASSERT_EQ(all.size(), 55u);
    EXPECT_EQ(all.front(), VornCoreMessageCode::UNKNOWN);
    EXPECT_EQ(all[48], VornCoreMessageCode::OBSOLETE_OTHER_VORN);
    EXPECT_EQ(all[51], VornCoreMessageCode::INVALID_TEXT);
    EXPECT_EQ(all.back(), VornCoreMessageCode::OTHER_DEVICE_FAILED);
    EXPECT_FALSE(VornCoreMessageCode(VornCoreMessageCode::UNKNOWN).getValue().has_value());
}

TEST(VornCoreMessageCodeTest, TagsAreShortCapitalsAndOnlyMiRepeats) {
    std::map<std::string, int> seen;
    for (const VornCoreMessageCode code : VornCoreMessageCode::values()) {
        if (code == VornCoreMessageCode::UNKNOWN) {
            continue;
        }
        SCOPED_TRACE(std::string(code.name()));
        const auto value = code.getValue();
        ASSERT_TRUE(value.has_value());
        EXPECT_GE(value->size(), 2u);
        EXPECT_LE(value->size(), 4u);
        for (const char c : *value) {
            EXPECT_TRUE(c >= 'A' && c <= 'Z');
        }
        seen[std::string(*value)]++;
    }
    EXPECT_EQ(seen.size(), 53u);
    EXPECT_EQ(seen["MI"], 2);
}

TEST(VornCoreMessageCodeTest, PositionsAndTags) {
    // The tags go into the stored login history, so they are a stored form.
    struct Row {
        VornCoreMessageCode constant;
        int ordinal;
        std::string_view value;
    } rows[] = {
        {VornCoreMessageCode::OK, 1, "OK"},
        {VornCoreMessageCode::KO, 2, "KO"},
        {VornCoreMessageCode::NOT_ACCPTED_BY_USER, 3, "NAU"},
        {VornCoreMessageCode::ATTACK_WARNING, 4, "AW"},
        {VornCoreMessageCode::UCOMPATIBLE_VORN_STORE_VERSION, 5, "UMV"},
        {VornCoreMessageCode::VORN_STORE_INITIALIZATION, 9, "MI"},
        {VornCoreMessageCode::POSSIBLY_FAKED_SERVICE_PROVIDER, 11, "PFSP"},
        {VornCoreMessageCode::RECALL_LOCAL_LINK, 20, "RLL"},
        {VornCoreMessageCode::SECONDARY_VORN_ERROR, 24, "SVE"},
        {VornCoreMessageCode::REPLICA_VERIFICATION, 30, "REV"},
        {VornCoreMessageCode::UNVALID_ID, 34, "UI"},
        {VornCoreMessageCode::DUPLICIT_IDENTITY_GLOBAL_REPLICA_REQUIRED, 36, "DGR"},
        {VornCoreMessageCode::UNKNOWN_SECONDARY_SERVICE_PROVIDER, 38, "USSP"},
        {VornCoreMessageCode::UNFINISHED_OPERATION, 39, "UFO"},
        {VornCoreMessageCode::COMMUNICATION_TIME_OUT, 43, "CTO"},
        {VornCoreMessageCode::MISSING_IDENTITY, 46, "MI"},
        {VornCoreMessageCode::OBSOLETE_THIS_VORN, 47, "OTV"},
        {VornCoreMessageCode::OBSOLETE_OTHER_VORN, 48, "OOV"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.constant.name()));
        EXPECT_EQ(row.constant.ordinal(), row.ordinal);
        EXPECT_EQ(row.constant.getValue(), row.value);
    }
}

TEST(VornCoreMessageCodeTest, SharedTagDoesNotMakeCodesEqual) {
    const VornCoreMessageCode init = VornCoreMessageCode::VORN_STORE_INITIALIZATION;
    const VornCoreMessageCode missing = VornCoreMessageCode::MISSING_IDENTITY;
    EXPECT_EQ(init.getValue(), missing.getValue());
    EXPECT_NE(init, missing);
}

TEST(VornCoreMessageCodeTest, TextFormIsTheName) {
    EXPECT_EQ(VornCoreMessageCode(VornCoreMessageCode::SECONDARY_VORN_ERROR).toString(), "SECONDARY_VORN_ERROR");
    EXPECT_EQ(VornCoreMessageCode(VornCoreMessageCode::NOT_ACCPTED_BY_USER).toString(), "NOT_ACCPTED_BY_USER");
}

TEST(VornCoreMessageCodeTest, ValuesIsAFreshList) {
    auto first = VornCoreMessageCode::values();
    first[0] = VornCoreMessageCode::KO;
    EXPECT_EQ(VornCoreMessageCode::values()[0], VornCoreMessageCode::UNKNOWN);
}

}  // namespace
}  // namespace vorn
