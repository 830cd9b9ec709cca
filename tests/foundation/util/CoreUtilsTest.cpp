/*
 * Checks the helper functions of CoreUtils, mostly through tables whose row names appear in the
 * trace when a check fails. The functions read URL parameters, replace and shuffle, build file
 * names and messages, poll a condition and decide whether a URL lies within an allowed domain.
 * Polling is checked through a recording sleeper, which shows how often and for how long a wait
 * was requested. The tests that install a log sink or a sleeper change state shared by the whole
 * process, so they reset it at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/log/PlatformLog.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/log/Log.h"
#include "foundation/text/URLEncoder.h"
#include "platform/log/RecordingLogSink.h"
#include "platform/run/RecordingSleeper.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

using Params = CoreUtils::Params;

TEST(CoreUtilsTest, RetrieveURLParams) {
    // This address holds ":" and "/" and is put into the launch URL in encoded form, so the row
    // shows that a nested URL comes back decoded and whole.
    const std::string server = "https://vux.example:8443/VUX/services/R3";
    struct Row {
        const char* name;
        std::optional<std::string> url;
        Params params;
    };
    // A pair is split at its first "=", so "a=1=2" gives the value "1=2" and the Base64 value
    // keeps its "==" at the end. A plus sign stays a plus and a decoded space becomes one as well:
    // "a%20b" turns into "a b" and then "a+b". Base64 text that contains a plus therefore survives
    // whether or not it was encoded. Only values are decoded, which is why the name "a%20b" stays
    // as it is.
    const std::vector<Row> rows = {
        {"launch URL", "kelmar://callback?authId=abc&r3Url=" + URLEncoder::encode(server),
         {{"authId", "abc"}, {"r3Url", server}}},
        {"pair without =", "u?flag", {{"flag", ""}}},
        {"pair beginning with =", "u?=v", {{"", "v"}}},
        {"further = belong to the value", "u?a=1=2", {{"a", "1=2"}}},
        {"plain plus stays", "u?a=a+b", {{"a", "a+b"}}},
        {"encoded space becomes plus", "u?a=a%20b", {{"a", "a+b"}}},
        {"encoded plus", "u?a=a%2Bb", {{"a", "a+b"}}},
        {"names are not decoded", "u?a%20b=1", {{"a%20b", "1"}}},
        {"empty pairs dropped", "u?a=1&&b=2", {{"a", "1"}, {"b", "2"}}},
        {"later name wins", "u?a=1&a=2", {{"a", "2"}}},
        {"second ? gives nothing", "x?a=1?b=2", {}},
        {"no query", "kelmar://callback", {}},
        {"leading ?", "?a=1", {}},
        {"doubled ? counts once", "u??a=1", {{"a", "1"}}},
        {"Base64 value", "u?k=ab+/cd==", {{"k", "ab+/cd=="}}},
        // a query that does not decode is refused whole
        {"invalid UTF-8 escape", "u?a=1&b=%FF&c=3", {}},
        {"escape cut short", "u?a=1&b=%C3x", {}},
        {"raw bytes that are no UTF-8", "u?a=1&b=\xFF\xFE&c=3", {}},
        {"raw UTF-8 is kept", "u?a=caf\xC3\xA9", {{"a", "caf\xC3\xA9"}}},
        {"absent URL", std::nullopt, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CoreUtils::retrieveURLParams(row.url), row.params);
    }
}

// The names given more than once, each once in the order they repeated; none
// for a query refused whole.
TEST(CoreUtilsTest, RetrieveURLParamsNamesWhatIsGivenTwice) {
    struct Row {
        const char* url;
        Params params;
        std::vector<std::string> repeated;
    };
    // In the second row "a" repeats at "a=3" and "b" at "b=4", so "a" is named first although "b"
    // opens the query. The third "a" adds no further entry. In the last row "a" has already
    // repeated when "%FF" refuses the query, and still no name is reported.
    const Row rows[] = {
        {"u?a=1&b=2", {{"a", "1"}, {"b", "2"}}, {}},
        {"u?b=1&a=2&a=3&b=4&a=5", {{"a", "5"}, {"b", "4"}}, {"a", "b"}},
        {"u?flag&flag", {{"flag", ""}}, {"flag"}},
        {"u?a=1&a=2&b=%FF", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        std::vector<std::string> repeated{"left from before"};
        repeated.clear();
        EXPECT_EQ(CoreUtils::retrieveURLParams(row.url, &repeated), row.params);
        EXPECT_EQ(repeated, row.repeated);
    }
}

TEST(CoreUtilsTest, RefusedQueryIsLoggedWithoutItsContent) {
    auto sink = std::make_shared<RecordingLogSink>();
    LogSink::ref.set(sink);
    Log::setImpl(std::make_shared<PlatformLog>());
    // Debug output is turned on so that lines written only in that mode are searched as well.
    Log::setDebug(true);
    // The "%FF" at the end makes the whole query fail to decode, and the readable part of the
    // value before it is what must not turn up in a log line.
    EXPECT_TRUE(CoreUtils::retrieveURLParams("u?LocalLinkSecret=c2VjcmV0%FF").empty());
    for (const auto& line : sink->lines()) {
        EXPECT_EQ(line.text.find("c2VjcmV0"), std::string::npos);
    }
    // The log implementation, the debug flag and the sink are global, so they are reset here to
    // keep this test's sink from receiving the lines of later tests.
    Log::setImpl(nullptr);
    Log::setDebug(false);
    LogSink::ref.set(nullptr);
}

TEST(CoreUtilsTest, ReplaceStringAndReplaceAll) {
    // replaceString changes the first occurrence only, so the second "-" stays; replaceAll goes on
    // until no occurrence is left.
    EXPECT_EQ(CoreUtils::replaceString("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(CoreUtils::replaceString("abc", "x", "+"), "abc");
    struct Row {
        const char* name;
        std::string source, pattern, replacement, result;
    };
    // replaceAll searches its own result again. "%2525" becomes "%25" and then "%", and "aaa"
    // becomes "aa" and then "a". In "%252525252541" five replacements lead to "%41", where the
    // pattern no longer occurs. A single pass from left to right would stop too early in these
    // rows.
    const std::vector<Row> rows = {
        {"nested escapes collapse", "%2525", "%25", "%", "%"},
        {"rescans from the start", "aaa", "aa", "a", "a"},
        {"spaces to plus", "a b c", " ", "+", "a+b+c"},
        {"new occurrence before the replaced one", "%%2525", "%25", "%", "%%"},
        {"absent pattern", "abc", "x", "y", "abc"},
        {"deep nesting", "%252525252541", "%25", "%", "%41"},
        {"empty pattern changes nothing", "abc", "", "x", "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CoreUtils::replaceAll(row.source, row.pattern, row.replacement), row.result);
    }
    // The replacement contains the pattern, so every replacement would create a new occurrence and
    // the repeated search would never end. The call has to refuse such arguments instead.
    EXPECT_THROW(CoreUtils::replaceAll("a", "a", "aa"), IllegalArgumentException);
}

TEST(CoreUtilsTest, ShuffleKeepsTheValuesAndLeavesTheInput) {
    EXPECT_TRUE(CoreUtils::shuffleArray(std::vector<std::int32_t>{}).empty());
    EXPECT_EQ(CoreUtils::shuffleArray(std::vector<std::int32_t>{7}), (std::vector<std::int32_t>{7}));
    const std::vector<std::int32_t> input{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::set<std::vector<std::int32_t>> orders;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::int32_t> shuffled = CoreUtils::shuffleArray(input);
        // The draw is stored before it is sorted, because sorting removes the order that the last
        // check counts. The sorted copy then shows that no value was lost or doubled.
        orders.insert(shuffled);
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(shuffled, input);
    }
    EXPECT_EQ(input, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_GT(orders.size(), 1u);  // 20 equal draws of 10! orders do not happen
}

TEST(CoreUtilsTest, ShuffleReachesEveryPosition) {
    // Each value of a three-element array lands in every position at some draw.
    std::set<std::pair<std::int32_t, std::size_t>> seen;
    // Three values in three positions make nine pairs, and the loop ends as soon as all have been
    // seen. With an even shuffle a given pair turns up in one draw out of three, so 200 draws
    // leave practically no chance of missing one. A shuffle that can never leave a value in its
    // own place, or never moves one, fails here.
    for (int i = 0; i < 200 && seen.size() < 9; ++i) {
        const auto shuffled = CoreUtils::shuffleArray(std::vector<std::int32_t>{1, 2, 3});
        for (std::size_t p = 0; p < 3; ++p) seen.insert({shuffled[p], p});
    }
    EXPECT_EQ(seen.size(), 9u);
}

TEST(CoreUtilsTest, ToFileName) {
    struct Row {
        const char* name;
        std::string input;
        std::string file;
    };
    // An escaped UTF-16 unit becomes "_" and its value in lower-case hexadecimal, with at least
    // two digits and no further padding: tab gives "_09", the euro sign "_20ac". The underscore is
    // escaped too, since it introduces the escapes. As the length varies, U+0010 followed by "0"
    // gives "_10" and "0", the same name as U+0100, so a file name cannot be turned back into its
    // input. That input is written as two literals so that the "0" does not join the escape.
    const std::vector<Row> rows = {
        {"dot", "a.b", "a_2eb"},
        {"slash", "a/b", "a_2fb"},
        {"underscore", "a_b", "a_5fb"},
        {"backslash", "a\\b", "a_5cb"},
        {"tab", "\t", "_09"},
        {"unit 127", "\x7f", "_7f"},
        {"e acute", "\xC3\xA9", "_e9"},
        {"euro sign", "\xE2\x82\xAC", "_20ac"},
        {"blank stays", "a b", "a b"},
        {"colon stays", "a:b", "a:b"},
        {"star and question mark stay", "*?", "*?"},
        {"empty", "", ""},
        {"NUL", std::string(1, '\0'), "_00"},
        {"outside the BMP: two units", "\xF0\x9F\x98\x80", "_d83d_de00"},
        {"U+0100", "\xC4\x80", "_100"},
        {"U+0010 then 0 collides", "\x10" "0", "_100"},
        {"path traversal", "../x", "_2e_2e_2fx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CoreUtils::toFileName(row.input), row.file);
    }
}

TEST(CoreUtilsTest, MessageFormatString) {
    struct Row {
        const char* name;
        std::string templateText, values, result;
    };
    // The values are the non-empty pieces between braces, numbered from 0. In "x{a}" the text "x"
    // is number 0 and "a" number 1. In "{}{Alice}" the empty piece takes no number, so "Alice"
    // fills {0} and {1} stays in the text because nothing is left for it.
    const std::vector<Row> rows = {
        {"two arguments", "Pay {0} to {1}", "{10 EUR}{Alice}", "Pay 10 EUR to Alice"},
        {"empty braces take no number", "Pay {0} to {1}", "{}{Alice}", "Pay Alice to {1}"},
        {"text outside braces counts", "{0}-{1}", "x{a}", "x-a"},
        {"every occurrence is filled", "{0} and {0} pay {1}", "{Bob}{5}", "Bob and Bob pay 5"},
        {"no values", "{0}", "", "{0}"},
        {"closing braces only are skipped", "{0}", "{}}{v}", "v"},
        {"leading closing braces skipped", "{0}", "{}}x}", "x"},
        {"placeholder absent", "none", "{a}", "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CoreUtils::messageFormatString(row.templateText, row.values), row.result);
    }
}

TEST(CoreUtilsTest, WaitForPollsWithTheInjectedSleeper) {
    struct Row {
        const char* name;
        std::int64_t interval, timeout;
        int trueAfterAsks;  // the guard answers true from this ask on (0: never)
        bool result;
        std::size_t sleeps;
        int asks;
    };
    // The guard is asked once before the first sleep and once after each, so without success there
    // is one more ask than sleeps: 60000 / 200 = 300 sleeps and 301 asks. A wait also ends after
    // 1000 sleeps, which is why 300000 / 200 = 1500 is cut to 1000. An interval of 0 or less uses
    // up no time, so there only that limit ends the wait. An interval longer than the time-out
    // leaves no room for a sleep, but the guard is still asked once.
    const Row rows[] = {
        {"true at once", 200, 60000, 1, true, 0, 1},
        {"interval above the time-out", 500, 100, 0, false, 0, 1},
        {"QR scan time-out", 200, 60000, 0, false, 300, 301},
        {"poll limit ends the gallery wait", 200, 300000, 0, false, 1000, 1001},
        {"interval 0", 0, 5000, 0, false, 1000, 1001},
        {"true after three sleeps", 10, 5000, 4, true, 3, 4},
        {"exact fit", 100, 300, 0, false, 3, 4},
        {"negative interval counts as none", -5, 100, 0, false, 1000, 1001},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingSleeper sleeper;
        int asks = 0;
        const bool result = CoreUtils::waitFor(
            row.interval, row.timeout,
            [&] {
                // Counting inside the guard also reveals a superfluous ask that would leave the
                // result and the number of sleeps unchanged.
                ++asks;
                return row.trueAfterAsks != 0 && asks >= row.trueAfterAsks;
            },
            sleeper);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(sleeper.requests().size(), row.sleeps);
        EXPECT_EQ(asks, row.asks);
    }
}

TEST(CoreUtilsTest, GuardAndSleepUseTheInstalledSleeper) {
    auto sleeper = std::make_shared<RecordingSleeper>();
    CoreUtils::sleeper.set(sleeper);
    struct Countdown : CoreUtils::Guard {
        int left = 2;
        // The old value is compared before it is lowered: 2 and 1 answer false and 0 answers true.
        // The guard therefore finishes at the third ask, after two sleeps of 100.
        bool isFinished() override { return left-- <= 0; }
    } guard;
    EXPECT_TRUE(CoreUtils::waitFor(100, 1000, guard));
    CoreUtils::ThreadSleep(250);
    // The wait and the direct sleep must both go to the installed sleeper, so its list holds the
    // two polls first and then the 250.
    EXPECT_EQ(sleeper->requests(), (std::vector<std::int64_t>{100, 100, 250}));
    CoreUtils::sleeper.set(nullptr);
}

TEST(CoreUtilsTest, CheckBrowserControlDomain) {
    struct Row {
        const char* name;
        std::optional<std::string> url;
        std::optional<std::string> domain;
        bool admitted;
    };
    const std::vector<Row> rows = {
        // the cases of the plain test that stay
        {"empty URL", "", "http", false},
        {"absent URL", std::nullopt, "http", false},
        {"star matches nothing", "*://x", "*", false},
        {"star for a web URL", "https://bank.example/", "*", false},
        {"http admits https", "https://bank.example/pay", "http", true},
        {"http admits http", "http://bank.example", "http", true},
        {"scheme in capitals", "https://bank.example/pay", "HTTP", false},
        // a bare scheme needs a URL with a host, of that scheme
        {"http does not admit httpx", "httpx://bank.example", "http", false},
        {"https does not admit http", "http://bank.example", "https", false},
        {"https admits https", "https://bank.example", "https", true},
        {"no host", "https:///path", "http", false},
        {"no authority", "https:bank.example", "http", false},
        {"not a URL", "httpbank", "http", false},
        {"scheme with colon", "https://bank.example", "https:", true},
        // a URL prefix: scheme, host, port and path are compared
        {"same host", "https://bank.example/pay?x=1", "https://bank.example", true},
        {"host ignores case", "https://BANK.example/", "https://bank.example", true},
        {"longer host is another host", "https://bank.example.evil.net/", "https://bank.example", false},
        {"user information is refused", "https://bank.example@evil.net/", "https://bank.example", false},
        {"user information refused for a bare scheme", "https://user:pw@bank.example/", "http", false},
        {"other scheme", "http://bank.example/", "https://bank.example", false},
        {"backslash in the host", "https://evil.net\\.bank.example/", "https://bank.example", false},
        {"any port when the domain names none", "https://bank.example:8443/x", "https://bank.example", true},
        {"port must match", "https://bank.example:8443/x", "https://bank.example:443", false},
        {"same port", "https://bank.example:8443/x", "https://bank.example:8443", true},
        {"path prefix", "https://bank.example/app/pay", "https://bank.example/app", true},
        {"path outside", "https://bank.example/other", "https://bank.example/app", false},
        {"IPv6 host", "https://[::1]:8443/x", "https://[::1]", true},
        {"host only is no domain", "https://bank.example/", "bank.example", false},
        {"empty domain", "https://bank.example/", "", false},
        {"absent domain", "https://bank.example/", std::nullopt, false},
        {"bad port", "https://bank.example:99999/", "http", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CoreUtils::checkBrowserControlDomain(row.url, row.domain), row.admitted);
    }
}

// An allowed path ends at a segment boundary of the URL's path.
TEST(CoreUtilsTest, BrowserControlPathEndsAtASegmentBoundary) {
    // After the allowed path the URL must end or go on with "/", "?" or "#". So "/app/x" and
    // "/app?q" lie within "/app", while "/app-other" merely starts with the same letters, and
    // "%2f" does not count as a slash. Segments that mean ".." are refused in plain and in escaped
    // form, such as "%2e%2e" or ".%2E". A name like "..x" is an ordinary segment, and dots behind
    // the "?" belong to the query and not to the path.
    struct Row {
        const char* url;
        const char* domain;
        bool admitted;
    } rows[] = {
        {"https://h/app", "https://h/app", true},
        {"https://h/app/", "https://h/app", true},
        {"https://h/app/x", "https://h/app", true},
        {"https://h/app/x/y?z=1#f", "https://h/app", true},
        {"https://h/app?q", "https://h/app", true},
        {"https://h/app#f", "https://h/app", true},
        {"https://h/app-other", "https://h/app", false},
        {"https://h/apps", "https://h/app", false},
        {"https://h/app.evil", "https://h/app", false},
        {"https://h/app%2fx", "https://h/app", false},
        {"https://h/ap", "https://h/app", false},
        {"https://h/", "https://h/app", false},
        {"https://h", "https://h/app", false},
        // A domain ending in "/" is a boundary of its own.
        {"https://h/app/x", "https://h/app/", true},
        {"https://h/app/", "https://h/app/", true},
        {"https://h/app", "https://h/app/", false},
        // No path in the domain: any path of that host.
        {"https://h/anything", "https://h", true},
        {"https://h?q", "https://h", true},
        {"https://h:8443/app/x", "https://h:8443/app", true},
        {"https://h:8443/app-x", "https://h:8443/app", false},
        // A ".." segment would lead out of the allowed path again.
        {"https://h/app/../admin", "https://h/app", false},
        {"https://h/app/%2e%2e/admin", "https://h/app", false},
        {"https://h/app/.%2E/admin", "https://h/app", false},
        {"https://h/app/..", "https://h/app", false},
        {"https://h/app/..x/y", "https://h/app", true},
        {"https://h/app/./x", "https://h/app", true},
        {"https://h/app/x?next=../admin", "https://h/app", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.url) + " in " + row.domain);
        // The arguments are string views here and optional strings in the test above, so both ways
        // of calling have to keep compiling.
        EXPECT_EQ(CoreUtils::checkBrowserControlDomain(std::string_view(row.url), std::string_view(row.domain)),
                  row.admitted);
    }
}

}  // namespace
}  // namespace vorn
