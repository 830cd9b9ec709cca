#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/Base64.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64Test, EncodesStandardAlphabetWithPadding) {
    struct Row {
        const char* name;
        Bytes data;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"empty array gives empty text", {}, ""},
        {"one byte, two pads", bytesOf("f"), "Zg=="},
        {"two bytes, one pad", bytesOf("fo"), "Zm8="},
        {"three bytes, no pad", bytesOf("foo"), "Zm9v"},
        {"six bytes", bytesOf("foobar"), "Zm9vYmFy"},
        {"plus and slash", {0xFB, 0xFF, 0xBF}, "+/+/"},
        {"zeros", {0, 0, 0, 0}, "AAAAAA=="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Base64::encode(row.data), row.text);
        EXPECT_EQ(Base64::decode(row.text), row.data);
    }
}

TEST(Base64Test, LongInputHasNoLineBreaksAndRoundTrips) {
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::string text = Base64::encode(data);
    EXPECT_EQ(text.size(), 1336u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64::decode(text), data);
}

TEST(Base64Test, SkipsWhitespaceBetweenGroupsAndAtTheEnd) {
    const Bytes expected = Base64::decode("Zm9vYmFy");
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"line feed between groups, CR LF at the end", "Zm9v\nYmFy\r\n"},
        {"spaces and tabs between groups", "Zm9v \t YmFy"},
        {"trailing blanks", "Zm9vYmFy  \t"},
        {"leading line feed", "\nZm9vYmFy"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Base64::decode(row.text), expected);
    }
    EXPECT_EQ(Base64::decode("Zm9v\nZg==\n"), bytesOf("foof"));
    EXPECT_TRUE(Base64::decode(" \r\n").empty());
}

TEST(Base64Test, RejectsMalformedText) {
    const char* rows[] = {
        "Zm9",        // not a multiple of four
        "Zm9v!A==",   // outside the alphabet
        "Zm9-",       // URL-safe alphabet is not this one
        "Zg=A",       // data after padding
        "Z===",       // padding too early
        "Zg==Zm9v",   // padding inside the text
        "Zm9vYm\nFy", // whitespace inside the last group
        "=",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Base64::decode(text), IllegalArgumentException);
    }
}

}  // namespace
}  // namespace vorn
