#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/text/MessageFormat.h"
#include "foundation/text/URLEncoder.h"
#include "foundation/text/UTFEncoding.h"

namespace vorn {
namespace {

TEST(URLEncoderTest, EncodesEverythingButTheUnreservedCharacters) {
    struct Row {
        const char* name;
        std::optional<std::string> text;
        std::string encoded;
    };
    const std::vector<Row> rows = {
        {"unreserved stay", "a-b.c_d~e", "a-b.c_d~e"},
        {"plus and slash", "x+y/z", "x%2By%2Fz"},
        {"space is %20", "a b", "a%20b"},
        {"two-byte character", "\xC3\xA9", "%C3%A9"},
        {"character outside the BMP", "\xF0\x9F\x98\x80", "%F0%9F%98%80"},
        {"upper-case hex digits", "\n?=&", "%0A%3F%3D%26"},
        {"digits and letters", "AZaz09", "AZaz09"},
        {"empty", "", ""},
        {"absent gives empty", std::nullopt, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(URLEncoder::encode(row.text), row.encoded);
    }
}

TEST(MessageFormatTest, FillsNumberedPlaceholders) {
    using Arg = MessageFormat::Arg;
    struct Row {
        const char* name;
        std::string pattern;
        std::vector<Arg> args;
        std::string result;
    };
    std::vector<Arg> eleven;
    for (int i = 0; i < 11; ++i) {
        eleven.emplace_back("a" + std::to_string(i));
    }
    const std::vector<Row> rows = {
        {"two numbers", "{0} of {1}", {3, 5}, "3 of 5"},
        {"repeated placeholder", "{1}{0}{1}", {"x", "y"}, "yxy"},
        {"several digits form one index", "{10}", eleven, "a10"},
        {"index too large writes nothing", "[{5}]", {"a", "b"}, "[]"},
        {"empty braces write nothing", "a{}b", {"x"}, "ab"},
        {"brace then non-digit drops the brace", "{x}", {"a"}, "x}"},
        {"lone closing brace stays", "a}b", {"a"}, "a}b"},
        {"unfinished placeholder disappears", "a{1", {"x", "y"}, "a"},
        {"opening brace inside keeps the digits", "{1{2}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                                           "11", "twelve"}, "twelve"},
        {"absent argument is null", "<{0}>", {std::nullopt}, "<null>"},
        {"character array", "{0}", {CharArray{u'h', u'i'}}, "hi"},
        {"negative 64-bit number", "{0}", {std::int64_t{-9000000000}}, "-9000000000"},
        {"no arguments", "{0}", {}, ""},
        {"huge index writes nothing", "{99999999999999999999999}", {"a"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MessageFormat::format(row.pattern, row.args), row.result);
    }
}

TEST(UTFEncodingTest, DecodesCharacterArrays) {
    EXPECT_EQ(UTFEncoding::decodeChars(std::nullopt), std::nullopt);
    EXPECT_EQ(UTFEncoding::decodeChars(CharArray{}), std::string());
    EXPECT_EQ(UTFEncoding::decodeChars(CharArray{u'S', u'P', u'1'}), std::string("SP1"));
    EXPECT_EQ(UTFEncoding::decodeChars(CharArray{u'\u00E9', u'\u20AC'}), std::string("\xC3\xA9\xE2\x82\xAC"));
}

}  // namespace
}  // namespace vorn
