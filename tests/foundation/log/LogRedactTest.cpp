/*
 * Checks that secret parameter values are replaced by *** before a URL is written to the log,
 * while the rest of the URL stays readable. A table pairs URLs with the exact expected line, and a
 * second test searches the result for a known secret in less regular places, such as after a
 * fragment sign or inside an encoded URL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/log/LogRedact.h"

namespace vorn {
namespace {

TEST(LogRedactTest, MasksTheValuesOfSecretParameters) {
    struct Row {
        const char* name;
        std::string url;
        std::string logged;
    };
    // Where a value ends depends on how its name was written. In textresult=pa%26ss%3Dw%20rd the
    // name is followed by a plain equals sign, so the encoded ampersand belongs to the value and
    // all of it is masked up to &button. In authKey%3Dk%2B1%26a%3D1 the name belongs to an encoded
    // URL, so %26 ends the value and a%3D1 survives. Short names must match whole: "id" and "pin"
    // are masked, "sid", "bindingId" and "pinned" are not.
    const std::vector<Row> rows = {
        {"launch URL",
         "kelmar://callback?authId=A1&r3Url=https://s.example/x&bindingId=7&bindingKey=K9&LocalLinkSecret=S3",
         "kelmar://callback?authId=***&r3Url=https://s.example/x&bindingId=7&bindingKey=***&LocalLinkSecret=***"},
        {"short form of authId", "kelmar://callback?id=A1&url=https://s.example", "kelmar://callback?id=***&url=https://s.example"},
        {"return URL with fragment", "https://shop.example/r?authId=x&authKey=y#top",
         "https://shop.example/r?authId=***&authKey=***#top"},
        {"typed text with an encoded ampersand", "http://vorndirective?textresult=pa%26ss%3Dw%20rd&button=1",
         "http://vorndirective?textresult=***&button=1"},
        {"personal-code tap", "http://vorndirective?pin=3", "http://vorndirective?pin=***"},
        {"dispatcher values that are no secret", "http://vorndirective?command=POSITION&VALUE=2&selection=1",
         "http://vorndirective?command=POSITION&VALUE=2&selection=1"},
        {"nested launch URL", "https://x.example/?INNER_URI=kelmar://callback?id=5&bindingKey=b",
         "https://x.example/?INNER_URI=kelmar://callback?id=***&bindingKey=***"},
        {"percent-encoded nested URL",
         "http://vorndirective?xopen=1&xurl=https%3A%2F%2Fs.example%2Fr%3FauthKey%3Dk%2B1%26a%3D1",
         "http://vorndirective?xopen=1&xurl=https%3A%2F%2Fs.example%2Fr%3FauthKey%3D***%26a%3D1"},
        {"names ignore case, any key, secret or password",
         "https://x.example/?AUTHKEY=1&apiKey=2&client_secret=3&Password=4&keep=5",
         "https://x.example/?AUTHKEY=***&apiKey=***&client_secret=***&Password=***&keep=5"},
        {"a bare query", "authKey=abc&x=1", "authKey=***&x=1"},
        {"an empty value stays empty", "https://x.example/?authKey=&x=1", "https://x.example/?authKey=&x=1"},
        {"a value with a raw question mark", "https://x.example/?authKey=a?b&x=1", "https://x.example/?authKey=***&x=1"},
        {"no query", "https://x.example/keys/authKey", "https://x.example/keys/authKey"},
        {"similar names stay", "https://x.example/?sid=1&pinned=2&identity=3", "https://x.example/?sid=1&pinned=2&identity=3"},
        {"empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LogRedact::url(row.url), row.logged);
    }
}

TEST(LogRedactTest, AnAbsentUrlIsLoggedAsNull) {
    EXPECT_EQ(LogRedact::url(std::optional<std::string>()), "null");
    // The cast gives the null its pointer type, so this call covers the C string form as the line
    // above covers the optional one.
    EXPECT_EQ(LogRedact::url(static_cast<const char*>(nullptr)), "null");
}

TEST(LogRedactTest, NoSecretValueSurvives) {
    // Whatever surrounds it, the secret's characters never reach the line.
    const std::string secret = "S3cr3tVa1ue";
    // The last entry holds the secret twice with an encoded blank between; masking that stopped at
    // the blank would leave the second copy in the line.
    const std::vector<std::string> urls = {
        "kelmar://callback?bindingKey=" + secret,
        "https://x.example/#authKey=" + secret,
        "https://x.example/?a=1&&authKey=" + secret + "&b=2",
        "https://x.example/?q=kelmar%3A%2F%2Fcallback%3FLocalLinkSecret%3D" + secret,
        "http://vorndirective?textresult=" + secret + "%20" + secret,
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(LogRedact::url(url).find(secret), std::string::npos) << LogRedact::url(url);
    }
}

}  // namespace
}  // namespace vorn
