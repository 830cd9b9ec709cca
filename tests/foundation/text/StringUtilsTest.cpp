#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/text/StringUtils.h"
#include "foundation/text/UriHelper.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {
namespace {

using Parts = std::vector<std::string>;

TEST(StringUtilsTest, SplitTreatsSeparatorsAsASetAndDropsEmptyParts) {
    struct Row {
        const char* name;
        std::string text;
        std::string separators;
        Parts parts;
    };
    const std::vector<Row> rows = {
        {"two parts", "AES/CBC", "/", {"AES", "CBC"}},
        {"leading, trailing and doubled separators", "/a//b/", "/", {"a", "b"}},
        {"empty text", "", "/", {}},
        {"separators only", "///", "/", {}},
        {"every @ separates", "key@@@12", "@@@", {"key", "12"}},
        {"one @ splits as three do", "a@b@@@c", "@@@", {"a", "b", "c"}},
        {"set of several characters", "a?b&c=d", "?&", {"a", "b", "c=d"}},
        {"no separator in text", "abc", "/", {"abc"}},
        {"no separators at all", "abc", "", {"abc"}},
        {"non-ASCII separator", "x\xE2\x82\xAC" "y", "\xE2\x82\xAC", {"x", "y"}},
        {"non-ASCII separator leaves other characters whole", "\xE2\x82\xAC\xE2\x82\xAD", "\xE2\x82\xAD",
         {"\xE2\x82\xAC"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringUtils::split(row.text, row.separators), row.parts);
    }
}

TEST(StringUtilsTest, HexForms) {
    EXPECT_EQ(StringUtils::toHexString(0), "0");
    EXPECT_EQ(StringUtils::toHexString(255), "ff");
    EXPECT_EQ(StringUtils::toHexString(-1), std::string(16, 'f'));
    EXPECT_EQ(StringUtils::toHexString(INT64_MIN), "8" + std::string(15, '0'));
    EXPECT_EQ(StringUtils::toUnsignedString(5, 1), "101");
    EXPECT_EQ(StringUtils::toUnsignedString(35, 5), "13");
    EXPECT_EQ(StringUtils::toUnsignedString(31, 5), "v");
    EXPECT_EQ(StringUtils::bytesToHex(Bytes{0x0F, 0xA0}), std::optional<std::string>("0FA0"));
    EXPECT_EQ(StringUtils::bytesToHex(Bytes{0xFF}), std::optional<std::string>("FF"));
    EXPECT_EQ(StringUtils::bytesToHex(Bytes{}), std::optional<std::string>(""));
    EXPECT_EQ(StringUtils::bytesToHex(OptBytes{}), std::nullopt);
}

TEST(StringUtilsTest, ReplaceIsOnePassWithoutRescan) {
    struct Row {
        const char* name;
        std::string source, pattern, replacement, result;
    };
    const std::vector<Row> rows = {
        {"no rescan of what was produced", "aaa", "aa", "a", "aa"},
        {"pattern absent", "abc", "x", "y", "abc"},
        {"every occurrence", "https://a/https://b", "https://", "", "a/b"},
        {"double slash", "a//b//c", "//", "/", "a/b/c"},
        {"placeholder", "var x = {name};{name}", "{name}", "42", "var x = 42;42"},
        {"replacement holds the pattern", "ab", "a", "aa", "aab"},
        {"empty pattern changes nothing", "abc", "", "x", "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringUtils::replace(row.source, row.pattern, row.replacement), row.result);
    }
}

TEST(StringUtilsTest, ParseServerAddress) {
    struct Row {
        const char* name;
        std::optional<std::string> url;
        std::optional<std::string> address;
    };
    const std::vector<Row> rows = {
        {"scheme, host, port and path", "https://vux.example:8443/VUX/services/R3?x=1", "vux.example:8443"},
        {"http", "http://host/p", "host"},
        {"no scheme, no slash, query kept", "host:80?q=1", "host:80?q=1"},
        {"scheme in capitals stays", "HTTPS://host/p", "HTTPS:"},
        {"scheme alone", "http://", ""},
        {"slashes only", "///", "///"},
        {"scheme removed anywhere", "xhttps://host/p", "xhost"},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringUtils::parseServerAddress(row.url), row.address);
    }
}

TEST(UriHelperTest, CallbackPrefixAndStoreLinks) {
    EXPECT_TRUE(UriHelper::isUriValid("kelmar://callback?authId=1"));
    EXPECT_TRUE(UriHelper::isUriValid("scan me: https://x/?u=kelmar://callback?x"));
    EXPECT_FALSE(UriHelper::isUriValid("KELMAR://callback"));
    EXPECT_FALSE(UriHelper::isUriValid(""));
    // Within the launch text's bound only.
    std::string longest = "kelmar://callback?authId=1&pad=";
    longest.append(UriHelper::LAUNCH_TEXT_BOUND - longest.size(), 'p');
    EXPECT_TRUE(UriHelper::isUriValid(longest));
    EXPECT_FALSE(UriHelper::isUriValid(longest + "p"));
    EXPECT_FALSE(UriHelper::containsUriWebsite(""));
    for (const auto link : UriHelper::STORE_LINKS) {
        EXPECT_TRUE(UriHelper::containsUriWebsite("https://" + std::string(link) + "&x"));
    }
    EXPECT_FALSE(UriHelper::containsUriWebsite("https://example.org/"));
}

TEST(UriHelperTest, ConstructVuxR3Url) {
    struct Row {
        const char* name;
        const char* url;
        const char* result;
    };
    const Row rows[] = {
        {"scheme and host", "https://vux.example", "https://vux.example/VUX/services/R3"},
        {"path already there", "https://vux.example/VUX/services/R3", "https://vux.example/VUX/services/R3"},
        {"path then query", "https://h/VUX/services/R3?a=1", "https://h/VUX/services/R3?a=1"},
        {"trailing slash keeps both slashes", "https://h/", "https://h//VUX/services/R3"},
        {"path at the very start", "/VUX/services/R3", "/VUX/services/R3/VUX/services/R3"},
        {"empty", "", "/VUX/services/R3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UriHelper::constructVuxR3Url(row.url), row.result);
    }
}

}  // namespace
}  // namespace vorn
