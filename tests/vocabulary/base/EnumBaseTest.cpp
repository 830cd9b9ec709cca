/*
 * Checks that case folding touches ASCII letters alone, and that the AOType constants keep their
 * order, their ordinals and a list that one caller cannot change for another.
 */
#include <gtest/gtest.h>

#include "vocabulary/protocol/AOType.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

TEST(AsciiCaseTest, FoldsOnlyAsciiLetters) {
    struct Row {
        const char* name;
        std::string_view a;
        std::string_view b;
        bool equal;
    } rows[] = {
        {"same", "Init", "Init", true},
        {"upper", "Init", "INIT", true},
        {"lower", "Init", "init", true},
        {"digits and marks", "2##LL", "2##ll", true},
        {"length differs", "Init", "Init ", false},
        {"no trimming", " Init", "Init", false},
        {"non-ascii letters stay exact", "\xC3\x84rger", "\xC3\xA4rger", false},
        {"empty", "", "", true},
        {"at-sign is not a letter", "@", "`", false},
        {"brackets are not letters", "[", "{", false},
    };
    // In ASCII a capital and its small letter differ by 0x20, but so do '@' (0x40) and '`' (0x60),
    // or '[' (0x5B) and '{' (0x7B). Folding by that bit without a letter check would make those
    // pairs equal.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AsciiCase::equalsIgnoreCase(row.a, row.b), row.equal);
    }
    EXPECT_EQ(AsciiCase::upper("abc-\xC3\xA4z"), "ABC-\xC3\xA4Z");
    EXPECT_EQ(AsciiCase::lower("ABC-Z"), "abc-z");
}

TEST(AOTypeTest, OrderAndIdentity) {
    const auto all = AOType::values();
    // Fatal on purpose, because front() and back() need a list that is not empty.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front(), AOType::AO_UNKNOWN);
    EXPECT_EQ(all.back(), AOType::AIO_SECONDARY_XUSE);
    EXPECT_EQ(AOType(AOType::AO_XUSE).ordinal(), 7);
    EXPECT_EQ(AOType(AOType::AIO_NONE).name(), "AIO_NONE");
    EXPECT_NE(AOType(AOType::AO_UNKNOWN), AOType(AOType::AIO_NONE));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].ordinal(), static_cast<int>(i));
    }
}

TEST(AOTypeTest, ValuesIsAFreshList) {
    auto first = AOType::values();
    first[0] = AOType::AO_INIT;
    // The write went to the caller's own list, so slot 0 of the next one is unchanged.
    EXPECT_EQ(AOType::values()[0], AOType::AO_UNKNOWN);
}

}  // namespace
}  // namespace vorn
