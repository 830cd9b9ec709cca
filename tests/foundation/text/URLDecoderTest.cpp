/*
 * Checks percent-decoding into UTF-8 text with tables of inputs and results, first in UTF-8 and
 * then in other named character sets. A malformed escape is expected to stay in the text as
 * written, while well-formed escapes whose bytes do not decode in the chosen set are expected to
 * throw. The last test sends the encoder's output back through the decoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/URLDecoder.h"
#include "foundation/text/URLEncoder.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

TEST(URLDecoderTest, DecodesTheTable) {
    struct Row {
        const char* input;
        const char* result;
    };
    // In "%4g%41" the first escape has a digit that is not hexadecimal, so "%4g" stays and only
    // "%41" becomes "A".
    const Row rows[] = {
        {"a+b%20c", "a b c"},
        {"a+%2B", "a +"},
        {"", ""},
        {"100%", "100%"},
        {"%", "%"},
        {"ab%4", "ab%4"},
        {"%zz", "%zz"},
        {"%4g%41", "%4gA"},
        {"%%41", "%A"},
        {"%41%4", "A%4"},
        {"%-1", "%-1"},
        {"%C3%A9", "\xC3\xA9"},
        {"%c3%a9", "\xC3\xA9"},
        // further rules
        {"plain text", "plain text"},
        {"\xC3\xA9+%41", "\xC3\xA9 A"},  // characters outside escapes stay
        {"%%%41", "%%A"},
        {"%41%42%4", "AB%4"},
        {"%E2%82%AC%41", "\xE2\x82\xAC" "A"},
        {"%4", "%4"},
        {"%41%", "A%"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(URLDecoder::decode(row.input), row.result);
        EXPECT_EQ(URLDecoder::decode(row.input, "utf-8"), row.result);
    }
}

TEST(URLDecoderTest, RunsThatAreNoUtf8Fail) {
    const char* rows[] = {
        "%C3x%A9",   // each run alone is cut short
        "%FF",       // a byte UTF-8 never uses
        "%80",       // a stray continuation byte
        "ok%C3",     // cut short at the end
        "%C0%AF",    // overlong form
        "%ED%A0%80", // surrogate
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        EXPECT_THROW(URLDecoder::decode(text), IllegalArgumentException);
    }
}

TEST(URLDecoderTest, ALongRunThenAShortOneDecodeBoth) {
    std::string text;
    // Fifty escapes form one run and "%42" a second, much shorter one, so bytes left over from the
    // first run would show up after the "B".
    for (int i = 0; i < 50; ++i) text += "%41";
    text += "-%42";
    EXPECT_EQ(URLDecoder::decode(text), std::string(50, 'A') + "-B");
}

TEST(URLDecoderTest, OtherCharacterSets) {
    EXPECT_EQ(URLDecoder::decode("%E9t%E9", "ISO-8859-1"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(URLDecoder::decode("%41", "US-ASCII"), "A");
    EXPECT_THROW(URLDecoder::decode("%E9", "US-ASCII"), IllegalArgumentException);
    // The character set's name is checked even though "a" holds no escape to decode.
    EXPECT_THROW(URLDecoder::decode("a", "EBCDIC"), IllegalArgumentException);
}

TEST(URLDecoderTest, UndoesTheEncoder) {
    // "%25 100%" already looks like an escape, so it comes back unchanged only if its percent
    // signs are encoded too.
    const std::string texts[] = {"a b+c/d?e=f&g", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "%25 100%", ""};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(URLDecoder::decode(URLEncoder::encode(text)), text);
    }
}

}  // namespace
}  // namespace vorn
