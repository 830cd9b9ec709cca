/*
 * Checks the two stages a log call passes: the Log facade, which lets a call through only if a
 * logger is installed and the switch for its level is on, and PlatformLog, which formats the text
 * and hands it to the sink with a level number. Tables of calls are run against both, the first
 * with the switches in different states, the second directly on the logger. A recording sink keeps
 * text lines and errors apart so that each call's exact output can be compared. The last tests tie
 * the debug switch to the release flag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/log/PlatformLog.h"
#include "foundation/log/Log.h"
#include "platform/log/FixedReleaseFlag.h"
#include "platform/log/RecordingLogSink.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

using Line = RecordingLogSink::Line;

class LogTest : public ::testing::Test {
protected:
    // Only the sink is installed here. The logger is left to each test, because some need to see
    // the facade without one.
    void SetUp() override { LogSink::ref.set(sink); }
    // Logger, switch, sink and flag are shared by the whole process, so they are reset even for
    // tests that did not set them.
    void TearDown() override {
        Log::setImpl(nullptr);
        Log::setDebug(false);
        LogSink::ref.set(nullptr);
        ReleaseFlag::ref.set(nullptr);
    }
    void installLogger() { Log::setImpl(std::make_shared<PlatformLog>()); }

    std::shared_ptr<RecordingLogSink> sink = std::make_shared<RecordingLogSink>();
    const Exception error{std::string("boom")};
};

// A facade call with the lines it must write while debug is on; an empty list means that the call
// stays silent even then.
struct FacadeRow {
    const char* name;
    std::function<void(const std::exception&)> call;
    std::vector<Line> debugOn;  // with the debug switch on
};

const std::vector<FacadeRow>& facadeRows() {
    // A tagged call is written as "[tag]: message" with a line end, and an absent part appears as
    // "null". A call with one text and an error takes that text as the message and not as a tag,
    // so Log::d("T", e) writes a bare "T" without brackets or line end.
    static const std::vector<FacadeRow> rows = {
        // the debug forms: tagged lines, untagged text unchanged, errors dropped
        {"d tag message", [](const std::exception&) { Log::d("Prefs", "M"); }, {{"[Prefs]: M\n", 1}}},
        {"d tag absent message", [](const std::exception&) { Log::d("T", std::nullopt); }, {{"[T]: null\n", 1}}},
        {"d absent tag", [](const std::exception&) { Log::d(std::optional<std::string>(), "M"); },
         {{"[null]: M\n", 1}}},
        {"d text", [](const std::exception&) { Log::d("M"); }, {{"M", 1}}},
        {"d text and error", [](const std::exception& e) { Log::d("T", e); }, {{"T", 1}}},
        {"d empty tag and message", [](const std::exception&) { Log::d("", ""); }, {{"[]: \n", 1}}},
        // verbose, info and error switches stay off
        {"v tag message", [](const std::exception&) { Log::v("T", "M"); }, {}},
        {"v text", [](const std::exception&) { Log::v("M"); }, {}},
        {"i tag message", [](const std::exception&) { Log::i("T", "M"); }, {}},
        {"e tag message", [](const std::exception&) { Log::e("T", "M"); }, {}},
        {"e tag message error", [](const std::exception& e) { Log::e("T", "M", e); }, {}},
        {"e text error", [](const std::exception& e) { Log::e("T", e); }, {}},
    };
    return rows;
}

TEST_F(LogTest, NothingIsWrittenBeforeALoggerIsInstalled) {
    Log::setDebug(true);
    // The switch alone is not enough: debug counts as on only while a logger is installed too, so
    // callers that ask first also skip building their text.
    EXPECT_FALSE(Log::isDebugable());
    for (const auto& row : facadeRows()) {
        row.call(error);
    }
    EXPECT_TRUE(sink->lines().empty());
    EXPECT_TRUE(sink->errors().empty());
}

TEST_F(LogTest, DebugSwitchOnWritesOnlyTheDebugForms) {
    installLogger();
    Log::setDebug(true);
    EXPECT_TRUE(Log::isDebugable());
    EXPECT_FALSE(Log::isVerboseable() || Log::isInfoable() || Log::isErrorable());
    for (const auto& row : facadeRows()) {
        SCOPED_TRACE(row.name);
        // Lines are compared as a whole list, so what the previous row wrote has to be removed
        // first.
        sink->clear();
        row.call(error);
        EXPECT_EQ(sink->lines(), row.debugOn);
        EXPECT_TRUE(sink->errors().empty());
    }
}

TEST_F(LogTest, DebugSwitchOffWritesNothing) {
    installLogger();
    // Debug is turned on first so that the silence below comes from turning it off and not from
    // the initial state.
    Log::setDebug(true);
    Log::setDebug(false);
    for (const auto& row : facadeRows()) {
        row.call(error);
    }
    EXPECT_TRUE(sink->lines().empty());
}

TEST_F(LogTest, SilencedByInstallingNoLogger) {
    installLogger();
    Log::setDebug(true);
    // The debug switch is still on at this point; taking the logger away is enough to silence the
    // facade.
    Log::setImpl(nullptr);
    Log::d("T", "M");
    EXPECT_TRUE(sink->lines().empty());
}

// A direct logger call with what must arrive in each of the sink's two lists. Both are compared
// for each row, so output in the wrong list fails as well.
struct DirectRow {
    const char* name;
    std::function<void(PlatformLog&, const std::exception&)> call;
    std::vector<Line> lines;
    std::vector<std::string> errors;
};

TEST_F(LogTest, LoggerMapsEveryFormToItsLevel) {
    // The numbers are the levels given to the sink: 1 for verbose and debug, 2 for info, 3 for
    // warnings. For the error forms it is the chosen overload that decides: without an error
    // parameter the text is written at level 1, with one only the error's own message is reported
    // and "M" is dropped. Passing a null error still picks the second form, so nothing is written
    // at all.
    const std::vector<DirectRow> rows = {
        {"v tag", [](PlatformLog& l, const std::exception&) { l.v("T", "M"); }, {{"[T]: M\n", 1}}, {}},
        {"v tag error", [](PlatformLog& l, const std::exception& e) { l.v("T", "M", &e); }, {{"[T]: M\n", 1}}, {}},
        {"d tag error", [](PlatformLog& l, const std::exception& e) { l.d("T", "M", &e); }, {{"[T]: M\n", 1}}, {}},
        {"i tag", [](PlatformLog& l, const std::exception&) { l.i("T", "M"); }, {{"[T]: M\n", 2}}, {}},
        {"i tag error", [](PlatformLog& l, const std::exception& e) { l.i("T", "M", &e); }, {{"[T]: M\n", 2}}, {}},
        {"w tag", [](PlatformLog& l, const std::exception&) { l.w("T", "M"); }, {{"[T]: M\n", 3}}, {}},
        {"w tag error", [](PlatformLog& l, const std::exception& e) { l.w("T", "M", &e); }, {{"[T]: M\n", 3}}, {}},
        // error texts without an error object are debug lines
        {"e tag", [](PlatformLog& l, const std::exception&) { l.e("T", "M"); }, {{"[T]: M\n", 1}}, {}},
        // with an error object only the error is reported
        {"e tag error", [](PlatformLog& l, const std::exception& e) { l.e("T", "M", &e); }, {}, {"boom"}},
        {"e tag absent error", [](PlatformLog& l, const std::exception&) { l.e("T", "M", nullptr); }, {}, {}},
        {"v text", [](PlatformLog& l, const std::exception&) { l.v("M"); }, {{"M", 1}}, {}},
        {"v text error", [](PlatformLog& l, const std::exception& e) { l.v("M", &e); }, {{"M", 1}}, {}},
        {"d text error", [](PlatformLog& l, const std::exception& e) { l.d("M", &e); }, {{"M", 1}}, {}},
        {"i text", [](PlatformLog& l, const std::exception&) { l.i("M"); }, {{"M", 2}}, {}},
        {"i text error", [](PlatformLog& l, const std::exception& e) { l.i("M", &e); }, {{"M", 2}}, {}},
        {"w text", [](PlatformLog& l, const std::exception&) { l.w("M"); }, {{"M", 3}}, {}},
        {"w text error", [](PlatformLog& l, const std::exception& e) { l.w("M", &e); }, {{"M", 3}}, {}},
        {"e text", [](PlatformLog& l, const std::exception&) { l.e("M"); }, {{"M", 1}}, {}},
        {"e text error", [](PlatformLog& l, const std::exception& e) { l.e("M", &e); }, {}, {"boom"}},
        {"d absent text", [](PlatformLog& l, const std::exception&) { l.d(std::nullopt); }, {{"null", 1}}, {}},
    };
    // The logger is called without the facade and no switch is set, so verbose and info lines
    // appear here although the facade would hold them back.
    PlatformLog logger;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sink->clear();
        row.call(logger, error);
        EXPECT_EQ(sink->lines(), row.lines);
        EXPECT_EQ(sink->errors(), row.errors);
    }
}

TEST_F(LogTest, LoggerWithoutPlatformLogWritesNothing) {
    LogSink::ref.set(nullptr);
    PlatformLog logger;
    logger.d("T", "M");
    // The error form reaches the sink by its own route, so it is tried without a sink as well as
    // the line form.
    logger.e("T", "M", &error);
    EXPECT_TRUE(sink->lines().empty());
}

// The start-up order: logger installed, then debug set from the release flag.
TEST_F(LogTest, ReleaseBuildPrintsNothing) {
    // Release runs first and development second, so the same two calls go from no lines to two.
    // This shows that the flag makes the difference and that setDebug can turn the output on
    // again.
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release ? "release" : "development");
        sink->clear();
        ReleaseFlag::ref.set(std::make_shared<FixedReleaseFlag>(release));
        installLogger();
        Log::setDebug(!ReleaseFlag::current());
        Log::d("VornApplication", "Application inits, onEdt? false");
        Log::d("text");
        EXPECT_EQ(sink->lines().size(), release ? 0u : 2u);
    }
}

TEST_F(LogTest, NoFlagInstalledCountsAsRelease) {
    // With the start-up rule of setting debug to the opposite of this flag, a program that forgot
    // to install one stays silent instead of printing debug lines.
    ReleaseFlag::ref.set(nullptr);
    EXPECT_TRUE(ReleaseFlag::current());
}

}  // namespace
}  // namespace vorn
