#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log/DialogExceptionListener.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/log/Log.h"
#include "platform/log/FixedReleaseFlag.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/log/RecordingLogSink.h"
#include "platform/display/RecordingModalDialog.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

class ExceptionListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Display::ref.set(display);
        ModalDialog::ref.set(dialogs);
        // The listener shows nothing in a release build, so the tests run as a development build
        // unless they install another flag.
        ReleaseFlag::ref.set(std::make_shared<FixedReleaseFlag>(false));
        LogSink::ref.set(sink);
        Log::setImpl(std::make_shared<PlatformLog>());
        // With a logger installed and debug on, a debug line would reach the sink. The checks for
        // an empty sink would otherwise prove nothing.
        Log::setDebug(true);
    }
    // These settings outlive the fixture, so each one is cleared; a listener or dialog left behind
    // would take part in later tests.
    void TearDown() override {
        ExceptionListener::setImpl(nullptr);
        Log::setImpl(nullptr);
        Log::setDebug(false);
        LogSink::ref.set(nullptr);
        ReleaseFlag::ref.set(nullptr);
        ModalDialog::ref.set(nullptr);
        Display::ref.set(nullptr);
    }
    void installDeviceListener() { ExceptionListener::setImpl(std::make_shared<DialogExceptionListener>()); }

    std::shared_ptr<HeadlessDisplay> display = std::make_shared<HeadlessDisplay>();
    std::shared_ptr<RecordingModalDialog> dialogs = std::make_shared<RecordingModalDialog>();
    std::shared_ptr<RecordingLogSink> sink = std::make_shared<RecordingLogSink>();
};

TEST_F(ExceptionListenerTest, BaseListenerOnlyLogsAtTheSilentErrorLevel) {
    const Exception error(std::string("boom"));
    // No listener has been installed yet, so this goes through the facade's default state. Errors
    // logged there stay unwritten because turning debug on does not turn on the error level.
    ExceptionListener::catchProcessException(error);
    ExceptionListener::catchGeneralException(nullptr);
    IExceptionListener base;
    base.catchProcessException("Tag", &error);
    base.catchGeneralException("Tag", &error);
    EXPECT_TRUE(sink->lines().empty());
    EXPECT_TRUE(sink->errors().empty());
    EXPECT_TRUE(dialogs->shown().empty());
}

// One way of reporting an error together with the dialog it must lead to. The call takes the
// listener as an argument, so a row can run on whichever thread the test chooses.
struct ReportRow {
    const char* name;
    std::function<void(DialogExceptionListener&)> report;
    std::string title;
    std::string body;
};

const std::vector<ReportRow>& reportRows() {
    // Being static, these errors can be used by the lambdas without a capture, and they live as
    // long as the rows that point to them.
    static const Exception withMessage(std::string("disc full"));
    static const Exception withoutMessage;
    static const Exception emptyMessage(std::string(""));
    static const std::runtime_error libraryError("library failed");
    // An absent error and one without a message both show "UnsupportedOperationException" as the
    // body, while an empty message is kept as an empty body. The extra text argument becomes the
    // title for a general error but is ignored for a process error, which keeps "Process error".
    static const std::vector<ReportRow> rows = {
        {"process", [](DialogExceptionListener& l) { l.catchProcessException(&withMessage); }, "Process error",
         "disc full"},
        {"process absent error", [](DialogExceptionListener& l) { l.catchProcessException(nullptr); }, "Process error",
         "UnsupportedOperationException"},
        {"general without message", [](DialogExceptionListener& l) { l.catchGeneralException(&withoutMessage); },
         "General error", "UnsupportedOperationException"},
        {"general empty message", [](DialogExceptionListener& l) { l.catchGeneralException(&emptyMessage); },
         "General error", ""},
        {"general other error", [](DialogExceptionListener& l) { l.catchGeneralException(&libraryError); },
         "General error", "library failed"},
        {"process with message argument",
         [](DialogExceptionListener& l) { l.catchProcessException("Custom title", &withMessage); }, "Process error",
         "disc full"},
        {"general with message argument",
         [](DialogExceptionListener& l) { l.catchGeneralException("Custom title", &withMessage); }, "Custom title",
         "disc full"},
    };
    return rows;
}

TEST_F(ExceptionListenerTest, OffTheDispatchThreadShowsOk2OnTheDispatchThread) {
    DialogExceptionListener listener;
    for (std::size_t i = 0; i < reportRows().size(); ++i) {
        const auto& row = reportRows()[i];
        SCOPED_TRACE(row.name);
        row.report(listener);
        const auto shown = dialogs->shown();
        // The recorder is not cleared between rows, so after row i it must hold i + 1 dialogs. The
        // exact count also shows that a report has returned only after its dialog was shown, and
        // that none is shown twice.
        ASSERT_EQ(shown.size(), i + 1);
        EXPECT_EQ(shown.back().title, row.title);
        EXPECT_EQ(shown.back().body, row.body);
        EXPECT_EQ(shown.back().okLabel, "ok2");
        EXPECT_EQ(shown.back().cancelLabel, std::nullopt);
        // The report came from the test's thread, yet the dialog must run on the dispatch thread.
        // The label "ok2" marks this route, against "ok" for a report made on the dispatch thread
        // itself.
        EXPECT_EQ(shown.back().thread, display->edtId());
    }
    EXPECT_TRUE(sink->lines().empty());
}

TEST_F(ExceptionListenerTest, OnTheDispatchThreadShowsOkAtOnce) {
    DialogExceptionListener listener;
    for (const auto& row : reportRows()) {
        SCOPED_TRACE(row.name);
        // The whole report runs on the dispatch thread and this call waits for it to end, so the
        // dialog is already recorded when the list is read.
        display->callSeriallyAndWait([&] { row.report(listener); });
        const auto shown = dialogs->shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().title, row.title);
        EXPECT_EQ(shown.back().body, row.body);
        EXPECT_EQ(shown.back().okLabel, "ok");
        EXPECT_EQ(shown.back().cancelLabel, std::nullopt);
        EXPECT_EQ(shown.back().thread, display->edtId());
    }
}

TEST_F(ExceptionListenerTest, FacadeReachesTheInstalledListener) {
    installDeviceListener();
    ExceptionListener::catchProcessException(Exception(std::string("run failed")));
    // A null error passes through the facade too and still gives a dialog, with the substitute
    // body.
    ExceptionListener::catchGeneralException(nullptr);
    const auto shown = dialogs->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Process error");
    EXPECT_EQ(shown[0].body, "run failed");
    EXPECT_EQ(shown[1].title, "General error");
    EXPECT_EQ(shown[1].body, "UnsupportedOperationException");
}

TEST_F(ExceptionListenerTest, ReportingThreadWaitsUntilTheDialogIsClosed) {
    installDeviceListener();
    // From here on a shown dialog stays open until release is called, which makes the time in
    // which the reporter has to wait observable.
    dialogs->hold();
    std::atomic<bool> returned{false};
    std::thread reporter([&] {
        ExceptionListener::catchProcessException(Exception(std::string("late")));
        returned = true;
    });
    // Without this wait the next check could pass merely because the reporter had not started yet.
    dialogs->waitUntilShown(1);
    EXPECT_FALSE(returned);  // the dialog is open: the reporter is still held
    // This must come before the join: the reporter returns only when its dialog closes, so joining
    // first would hang the test.
    dialogs->release();
    reporter.join();
    EXPECT_TRUE(returned);
}

TEST_F(ExceptionListenerTest, ReleaseBuildShowsNothing) {
    ReleaseFlag::ref.set(std::make_shared<FixedReleaseFlag>(true));
    installDeviceListener();
    dialogs->hold();  // a dialog shown now would never close
    DialogExceptionListener listener;
    const Exception error(std::string("boom"));
    for (const auto& row : reportRows()) {
        row.report(listener);
    }
    // The rows above call a listener directly from the test's thread. This call and the next add
    // the facade on and off the dispatch thread, so both routes are shown to be silent.
    display->callSeriallyAndWait([&] { ExceptionListener::catchProcessException(error); });
    ExceptionListener::catchGeneralException(error);
    dialogs->release();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_TRUE(sink->lines().empty());
}

TEST_F(ExceptionListenerTest, WithoutADisplayNothingIsShownAndNothingRaised) {
    // This removes the dispatch thread a report would be sent to. The report is then dropped
    // quietly, even with a null error, instead of failing inside error handling.
    Display::ref.set(nullptr);
    DialogExceptionListener listener;
    EXPECT_NO_THROW(listener.catchProcessException(nullptr));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ExceptionListenerTest, DialogTaskShowsTitleMessageAndOk2) {
    const DialogExceptionListener::DialogTask task("General error", Exception(std::string("M")));
    // The task is run by hand on the test's thread, so no dispatching is involved. It gives the
    // same "ok2" label as a report made off the dispatch thread.
    task.run();
    const auto shown = dialogs->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "General error");
    EXPECT_EQ(shown[0].body, "M");
    EXPECT_EQ(shown[0].okLabel, "ok2");
    EXPECT_EQ(shown[0].cancelLabel, std::nullopt);
}

}  // namespace
}  // namespace vorn
