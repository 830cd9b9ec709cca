/*
 * Checks the conversions between UTF-8 bytes, code points and UTF-16 units, first one code point
 * at a time and then over whole texts. The step functions move a position that the caller holds,
 * so the tests loop until it reaches the end of the input. Much of the data concerns lone
 * surrogates, which can be rejected, accepted as three-byte forms or replaced, depending on what
 * the caller passes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/text/Utf8.h"

namespace vorn {
namespace {

using Surrogates = Utf8::Surrogates;

struct DecodeRow {
    const char* name;
    std::string text;
    Surrogates surrogates;
    std::vector<std::optional<char32_t>> expected;  // one entry per step
};

// Each step either gives a code point or nothing and one byte consumed.
TEST(Utf8Test, DecodesEachCodePointOrStepsOverOneByte) {
    // In the row "bad continuation" the byte C3 asks for a continuation byte and finds "A". That
    // step gives nothing and moves one byte, and the next step reads "A" as a character of its
    // own.
    const DecodeRow rows[] = {
        {"ascii", "A\x7F", Surrogates::Reject, {U'A', 0x7F}},
        {"two-byte", "\xC3\xA9", Surrogates::Reject, {0xE9}},
        {"three-byte", "\xE2\x82\xAC", Surrogates::Reject, {0x20AC}},
        {"four-byte", "\xF0\x9F\x98\x80", Surrogates::Reject, {0x1F600}},
        {"highest", "\xF4\x8F\xBF\xBF", Surrogates::Reject, {0x10FFFF}},
        {"above highest", "\xF4\x90\x80\x80", Surrogates::Reject, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"overlong two-byte lead", "\xC0\x80", Surrogates::Reject, {std::nullopt, std::nullopt}},
        {"overlong three-byte", "\xE0\x9F\xBF", Surrogates::Reject, {std::nullopt, std::nullopt, std::nullopt}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", Surrogates::Reject,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"cut off", "\xE2\x82", Surrogates::Reject, {std::nullopt, std::nullopt}},
        {"bad continuation", "\xC3" "A", Surrogates::Reject, {std::nullopt, U'A'}},
        {"lead F5", "\xF5\x80", Surrogates::Reject, {std::nullopt, std::nullopt}},
        {"surrogate rejected", "\xED\xA0\x80", Surrogates::Reject, {std::nullopt, std::nullopt, std::nullopt}},
        {"surrogate accepted", "\xED\xA0\x80", Surrogates::Accept, {0xD800}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::optional<char32_t>> got;
        std::size_t pos = 0;
        while (pos < row.text.size()) {
            const std::size_t before = pos;
            got.push_back(Utf8::decodeCodePoint(row.text, pos, row.surrogates));
            if (!got.back()) {
                // A failed step must move by exactly one byte: with none the loop would not end,
                // and with more a valid character right behind the bad byte would be lost.
                EXPECT_EQ(pos, before + 1);
            }
        }
        EXPECT_EQ(got, row.expected);
    }
}

TEST(Utf8Test, EncodesTheShortestFormSurrogatesIncluded) {
    struct Row {
        const char* name;
        char32_t cp;
        std::string expected;
    };
    // The rows sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
    // two and 0x800 three, 0xFFFF three and 0x10000 four. The text for NUL is built with a count
    // because a plain literal would end at the NUL and give an empty string.
    const Row rows[] = {
        {"nul", 0, std::string(1, '\0')}, {"last one-byte", 0x7F, "\x7F"},   {"first two-byte", 0x80, "\xC2\x80"},
        {"last two-byte", 0x7FF, "\xDF\xBF"}, {"first three-byte", 0x800, "\xE0\xA0\x80"},
        {"surrogate", 0xDC00, "\xED\xB0\x80"}, {"last three-byte", 0xFFFF, "\xEF\xBF\xBF"},
        {"first four-byte", 0x10000, "\xF0\x90\x80\x80"}, {"highest", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text;
        Utf8::appendCodePoint(text, row.cp);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(Utf8Test, JoinsOnlyAHighSurrogateFollowedByALowOne) {
    // Only the first two units pair up: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. After them come
    // a low surrogate alone, a high one before "A" and a high one at the end, each of which comes
    // out unchanged.
    const CharArray units{0xD83D, 0xDE00, 0xDE00, 0xD83D, u'A', 0xD83D};
    std::vector<char32_t> got;
    std::size_t pos = 0;
    while (pos < units.size()) {
        got.push_back(Utf8::nextCodePoint(units, pos));
    }
    EXPECT_EQ(got, (std::vector<char32_t>{0x1F600, 0xDE00, 0xD83D, U'A', 0xD83D}));

    CharArray back;
    for (const char32_t cp : got) {
        Utf8::appendUtf16(back, cp);
    }
    EXPECT_EQ(back, units);
}

TEST(Utf8Test, WholeTextsLeaveLoneSurrogatesToTheCaller) {
    const CharArray units{u'a', 0xD83D, 0xDE00, 0xDC00, u'b', 0xD800};
    // The literals are split before "b" because "b" is a hexadecimal digit and would otherwise be
    // read as part of the escape before it.
    EXPECT_EQ(Utf8::fromUtf16(units, std::nullopt), "a\xF0\x9F\x98\x80\xED\xB0\x80" "b\xED\xA0\x80");
    EXPECT_EQ(Utf8::fromUtf16(units, U'?'), "a\xF0\x9F\x98\x80?b?");
    EXPECT_EQ(Utf8::fromUtf16(units, 0xFFFD), "a\xF0\x9F\x98\x80\xEF\xBF\xBD" "b\xEF\xBF\xBD");

    // ED B0 80 is the three-byte form of 0xDC00. Accept turns it into that one unit, while Reject
    // steps over it byte by byte and leaves three replacement characters. The cut-off C3 at the
    // end becomes 0xFFFD either way.
    const std::string text = "a\xED\xB0\x80\xF0\x9F\x98\x80\xC3";
    EXPECT_EQ(Utf8::toUtf16(text, Surrogates::Accept), (CharArray{u'a', 0xDC00, 0xD83D, 0xDE00, 0xFFFD}));
    EXPECT_EQ(Utf8::toUtf16(text, Surrogates::Reject), (CharArray{u'a', 0xFFFD, 0xFFFD, 0xFFFD, 0xD83D, 0xDE00, 0xFFFD}));
}

}  // namespace
}  // namespace vorn
