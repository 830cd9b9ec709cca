#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/messages/soap/Base64.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(SOAPBase64Test, EncodesStandardPaddedTextWithoutLineBreaks) {
    EXPECT_EQ(soap::Base64::encode(Bytes{}), "");
    EXPECT_EQ(soap::Base64::encode(Bytes{0xFF}), "/w==");
    EXPECT_EQ(soap::Base64::encode(Bytes{0xFB, 0xFF}), "+/8=");
    EXPECT_EQ(soap::Base64::encode(bytesOf("foobar")), "Zm9vYmFy");
    const std::string long_ = soap::Base64::encode(Bytes(3000, 0xAB));
    EXPECT_EQ(long_.size(), 4000u);
    EXPECT_EQ(long_.find_first_of("\r\n"), std::string::npos);
}

TEST(SOAPBase64Test, DecodingSkipsWhiteSpaceAnywhere) {
    struct Row {
        const char* name;
        std::string text;
        Bytes value;
    } rows[] = {
        {"plain", "Zm9vYmFy", bytesOf("foobar")},
        {"one padding", "Zm9vYmE=", bytesOf("fooba")},
        {"two padding", "Zm9vYg==", bytesOf("foob")},
        {"lines and a final line break", "Zm9v\nYmFy\r\n", bytesOf("foobar")},
        {"blanks inside the last group", "Zm9vY m\tE =", bytesOf("fooba")},
        {"leading blanks", "  \tZm9v", bytesOf("foo")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(soap::Base64::decode(row.text), row.value);
        EXPECT_EQ(soap::Base64::decode(bytesOf(row.text)), row.value);
    }
}

// The readers' choice: anything outside the alphabet is refused, as is a text
// of fewer than four significant characters or with a byte above 127. From
// bytes the failure carries the layer's own text and the cause; from a text
// the decoder's error passes unchanged.
TEST(SOAPBase64Test, RefusalsCarryTheDecodingTextFromBytesAndTheCauseFromText) {
    struct Row {
        const char* name;
        std::string text;
        const char* cause;
    } rows[] = {
        {"empty", "", "fewer than four characters"},
        {"blanks only", " \r\n\t", "fewer than four characters"},
        {"three characters", "Zm9", "fewer than four characters"},
        {"byte above 127", "Zm9v\xC3\xA9Zm9", "byte outside ASCII"},
        {"character outside the alphabet", "Zm-v", "character outside the alphabet"},
        {"url-safe alphabet", "_w==", "character outside the alphabet"},
        {"length not a multiple of four", "Zm9vY", "length is not a multiple of four"},
        {"padding before the last group", "Zg==Zm9v", "character outside the alphabet"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            (void)soap::Base64::decode(bytesOf(row.text));
            ADD_FAILURE() << "decoded from bytes";
        } catch (const RuntimeException& error) {
            const std::string message = error.getMessage().value_or("");
            EXPECT_EQ(message.rfind("exception decoding base64 string: ", 0), 0u) << message;
            EXPECT_NE(message.find(row.cause), std::string::npos) << message;
        }
        try {
            (void)soap::Base64::decode(row.text);
            ADD_FAILURE() << "decoded from text";
        } catch (const IllegalArgumentException& error) {
            const std::string message = error.getMessage().value_or("");
            EXPECT_EQ(message.find("exception decoding"), std::string::npos) << message;
            EXPECT_NE(message.find(row.cause), std::string::npos) << message;
        }
    }
}

TEST(SOAPBase64Test, RoundTripsEveryByteValue) {
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t n = 1; n <= all.size(); n += 37) {
        const Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(soap::Base64::decode(soap::Base64::encode(part)), part) << n;
    }
}

}  // namespace
}  // namespace vorn
