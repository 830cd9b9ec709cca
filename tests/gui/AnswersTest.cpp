/*
 * Checks how a dialog opened on one thread gets its answer from a tap handled on another, and what
 * ends a dialog without one. openDialog() takes a builder that registers buttons and returns the
 * markup, and gives back a ticket; tap() feeds a control address to the gui, which closes the
 * ticket or starts a button's action; await() then gives the result. Opening a second dialog ends
 * the first as cancelled. Where a test waits for a refresh, it reads the count before the step
 * that raises it.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../localfactor/PictureBoardFixture.h"
#include "TestGui.h"
#include "platform/run/Sleeper.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

using test::TestGui;
using Result = DialogTicket::Result;
using Text = std::optional<std::string>;

// Never reached in a passing run: no test waits on time.
constexpr auto WATCHDOG = std::chrono::seconds(20);

// A run's thread that asks one question: opens a dialog with a "No" (0)
// and a "Yes" (1) button, has the page shown and waits for its answer.
class Asker {
public:
    Asker(TestGui& gui, std::string question) : gui_(gui) {
        std::promise<void> opened;
        openedFuture_ = opened.get_future();
        // Started in the body, not in the initializer list: thread_ is declared before result_, so
        // a thread started there could use the promise before it exists.
        thread_ = std::thread([this, question = std::move(question), opened = std::move(opened)]() mutable {
            // The builder may hold the question by reference, because the string belongs to this
            // thread's closure and lives until await() has returned.
            const auto ticket = gui_.dialogs().openDialog([this, &question] {
                const auto no = gui_.context().addButton("No", 0, nullptr, std::nullopt);
                const auto yes = gui_.context().addButton("Yes", 1, nullptr, std::nullopt);
                return "<p>" + question + "</p>" + no->html() + yes->html();
            });
            // Signalled before the refresh and the wait, so the test can tap while this thread is
            // still on its way to await().
            opened.set_value();
            gui_.refreshResources();
            result_.set_value(ticket->await());
        });
        resultFuture_ = result_.get_future();
    }
    ~Asker() {
        // Still joinable when a test leaves before result(). The cancel lets await() return;
        // without it the join would block, and without the join the destructor of std::thread
        // would end the program.
        if (thread_.joinable()) {
            gui_.cancelDialogs();
            thread_.join();
        }
    }

    // Returns once the dialog is open.
    void waitOpened() {
        // A failed ASSERT leaves only this method, so the calling test goes on and fails again at
        // its later checks.
        ASSERT_EQ(openedFuture_.wait_for(WATCHDOG), std::future_status::ready) << "dialog never opened";
    }
    Result result() {
        if (resultFuture_.wait_for(WATCHDOG) != std::future_status::ready) {
            gui_.cancelDialogs();  // the watchdog: end the wait, then fail
            ADD_FAILURE() << "no answer";
        }
        // A future can be read once, so result() may be called once for an asker. The join after
        // it leaves nothing for the destructor to cancel, which matters when the next dialog is
        // already open.
        Result result = resultFuture_.get();
        thread_.join();
        return result;
    }

private:
    TestGui& gui_;
    std::thread thread_;
    std::promise<Result> result_;
    std::future<void> openedFuture_;
    std::future<Result> resultFuture_;
};

void tap(TestGui& gui, const std::string& query) { gui.processControlUrl("http://vorndirective?" + query); }

TEST(AnswersTest, ATapReachesTheWaitingThread) {
    TestGui gui;
    Asker asker(gui, "Pay?");
    asker.waitOpened();
    EXPECT_NE(gui.dialogs().getDialog()->find("Pay?"), std::string::npos);
    tap(gui, "button=1");
    const Result result = asker.result();
    EXPECT_EQ(result.answer, 1);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(gui.dialogs().getDialog(), std::nullopt);
}

// A dialog's poll that only lets the other threads run.
class YieldingSleeper : public Sleeper {
public:
    // Ignores the asked time, so a polling dialog sees its answer as soon as the threads take
    // turns.
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The icon question redraws while the screen is still the question's, so a
// run that goes on after the answer shows its working page, not the screen
// the question opened on; the custom-button question redraws after it.
TEST(AnswersTest, TheIconQuestionRedrawsBeforeItGivesTheScreenBack) {
    struct Row {
        const char* name;
        std::function<std::int32_t(TestGui&)> ask;
        // The screen noted with the last refresh of the whole question, compared after the answer
        // has come back.
        VornCommand lastRedraw;
    };
    const std::vector<Row> rows = {
        {"verifyIcon", [](TestGui& g) { return g.verifyIcon(Text("sure?"), std::nullopt); }, VornCommand::AUTH},
        {"verifyDialog with custom buttons",
         [](TestGui& g) { return g.verifyDialog(Text("sure?"), Text("h"), Text("Delete"), Text("Keep")); },
         VornCommand::SETTINGS},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestGui gui;
        gui.dialogs().setDialogSleeper(std::make_shared<YieldingSleeper>());
        gui.setScreen(VornCommand::SETTINGS);
        // Read before the question starts: its refresh may come before the wait below begins, and
        // a count read later would miss it.
        const int before = gui.refreshes();
        std::future<std::int32_t> answer = std::async(std::launch::async, [&] { return row.ask(gui); });
        gui.waitForRefreshAfter(before);
        // The tap has to meet an open dialog, so this thread gives way until the markup is there.
        while (!gui.dialogs().getDialog()) {
            std::this_thread::yield();
        }
        tap(gui, "button=1");
        ASSERT_EQ(answer.wait_for(WATCHDOG), std::future_status::ready);
        EXPECT_EQ(answer.get(), 1);
        ASSERT_FALSE(gui.refreshScreens().empty());
        EXPECT_EQ(gui.refreshScreens().back(), row.lastRedraw);
        // Both questions end on the screen they began on; the rows differ only in what was drawn
        // last.
        EXPECT_EQ(gui.context().getScreenType(), VornCommand::SETTINGS);
    }
}

TEST(AnswersTest, ACloseFromOutsideAnswersCancelAfterAnEarlierYes) {
    struct Close {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing and get the
        // gui as their argument.
        void (*close)(TestGui&);
    };
    const std::vector<Close> closes = {
        {"cleanup", [](TestGui& gui) { gui.cleanup(); }},
        {"no dialog", [](TestGui& gui) { gui.dialogs().setDialog(std::nullopt); }},
        {"main screen", [](TestGui& gui) { gui.setScreen(VornCommand::MAIN); }},
        {"settings screen", [](TestGui& gui) { gui.setScreen(VornCommand::SETTINGS); }},
        {"tabs screen", [](TestGui& gui) { gui.setScreen(VornCommand::TABS_MOBILE); }},
        {"main command", [](TestGui& gui) { tap(gui, "command=MAIN"); }},
        {"typing in the address bar", [](TestGui& gui) { tap(gui, "websearch=x"); }},
        {"another dialog's markup", [](TestGui& gui) { gui.dialogs().setDialog(std::string("<p>note</p>")); }},
    };
    for (const auto& close : closes) {
        SCOPED_TRACE(close.name);
        TestGui gui;
        {
            // The first dialog is answered with 1 on purpose: were that answer kept, the closed
            // second dialog would report 1 instead of 0.
            Asker first(gui, "First?");
            first.waitOpened();
            tap(gui, "button=1");
            EXPECT_EQ(first.result().answer, 1);
        }
        Asker second(gui, "Second?");
        second.waitOpened();
        EXPECT_EQ(gui.dialogs().getAnswer(), 0);  // reset when the dialog opened
        close.close(gui);
        const Result result = second.result();
        // The flag is what tells a close from a tap on "No", since both give the answer 0.
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.answer, 0);
        EXPECT_EQ(result.answerStr, std::nullopt);
        EXPECT_EQ(result.byteResponse, std::nullopt);
    }
}

TEST(AnswersTest, AnAuthenticationScreenKeepsTheDialog) {
    TestGui gui;
    Asker asker(gui, "Keep?");
    asker.waitOpened();
    // Unlike the main, settings and tabs screens of the test above, AUTH leaves the dialog open,
    // so the tap on 0 counts as a real answer.
    gui.setScreen(VornCommand::AUTH);
    EXPECT_TRUE(gui.dialogs().getDialog().has_value());
    tap(gui, "button=0");
    const Result result = asker.result();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.answer, 0);
}

TEST(AnswersTest, TwoDialogThreadsNeverSwapAnswers) {
    for (const char* order : {"yes to the second", "no to the second"}) {
        SCOPED_TRACE(order);
        // Compared as a std::string, because == on two const char* would compare the pointers and
        // not the text.
        const bool yes = std::string(order) == "yes to the second";
        TestGui gui;
        Asker certificate(gui, "Certificate error");
        // Waiting here fixes the order of the two threads: the certificate question is open before
        // the consent question replaces it.
        certificate.waitOpened();
        Asker consent(gui, "Allow the payment?");
        consent.waitOpened();
        // The second dialog took the screen: the first ended as cancelled and
        // can never be answered by a tap meant for the second.
        const Result first = certificate.result();
        EXPECT_TRUE(first.cancelled);
        EXPECT_EQ(first.answer, 0);
        EXPECT_NE(gui.dialogs().getDialog()->find("Allow the payment?"), std::string::npos);
        tap(gui, yes ? "button=1" : "button=0");
        const Result second = consent.result();
        EXPECT_FALSE(second.cancelled);
        EXPECT_EQ(second.answer, yes ? 1 : 0);
    }
}

TEST(AnswersTest, ManyDialogsInTurnEachGetTheirOwnAnswer) {
    TestGui gui;
    for (int i = 0; i < 20; ++i) {
        Asker asker(gui, "Question " + std::to_string(i));
        asker.waitOpened();
        // The answers alternate, 1 for even and 0 for odd numbers, so an answer left over from the
        // dialog before would be wrong each time.
        tap(gui, i % 2 == 0 ? "button=1" : "button=0");
        const Result result = asker.result();
        EXPECT_EQ(result.answer, i % 2 == 0 ? 1 : 0) << i;
        EXPECT_FALSE(result.cancelled);
    }
}

TEST(AnswersTest, AButtonWithAnActionRunsItOnItsOwnNamedThread) {
    TestGui gui;
    std::promise<std::string> ran;
    auto ranFuture = ran.get_future();
    const auto ticket = gui.dialogs().openDialog([&] {
        gui.context().addButton("Scan", 1, [&ran] {
            // Sixteen bytes hold the longest thread name Linux allows, with its closing zero.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            ran.set_value(name);
        }, std::nullopt);
        gui.context().addButton("Cancel", 0, nullptr, std::nullopt);
        return std::string("<p>code</p>");
    });
    // The button has an action, so the tap starts that action and leaves the ticket open.
    tap(gui, "button=1");
    ASSERT_EQ(ranFuture.wait_for(WATCHDOG), std::future_status::ready);
    EXPECT_EQ(ranFuture.get(), "Thread 0");
    EXPECT_FALSE(ticket->isClosed());  // the action decides what follows
    // This button was registered with a null action, so the tap itself closes the ticket. Only
    // then can await() be called on this same thread without blocking it.
    tap(gui, "button=0");
    EXPECT_TRUE(ticket->isClosed());
    EXPECT_EQ(ticket->await().answer, 0);
}

TEST(AnswersTest, TheFirstButtonOfANumberDecides) {
    TestGui gui;
    bool ran = false;
    const auto ticket = gui.dialogs().openDialog([&] {
        // Both buttons carry the number 0. The lookup takes the one added first, which has no
        // action, so the tap closes the dialog and the second button's action stays unused.
        gui.context().addButton("plain", 0, nullptr, std::nullopt);
        gui.context().addButton("with action", 0, [&ran] { ran = true; }, std::nullopt);
        return std::string("<p>x</p>");
    });
    tap(gui, "button=0");
    // An action would run on a thread of its own, so the tasks are ended before the flag is read;
    // otherwise a late start could go unseen.
    gui.context().shutdown();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ticket->isClosed());
}

TEST(AnswersTest, AnUnknownNumberEndsTheDialogWithThatAnswer) {
    TestGui gui;
    // No button is registered, so 7 matches none; the number is still taken as the answer and does
    // not count as a cancel.
    const auto ticket = gui.dialogs().openDialog([] { return std::string("<p>x</p>"); });
    tap(gui, "button=7");
    const Result result = ticket->await();
    EXPECT_EQ(result.answer, 7);
    EXPECT_FALSE(result.cancelled);
}

TEST(AnswersTest, TextAnswersAsButtonOne) {
    TestGui gui;
    std::promise<std::optional<std::string>> typed;
    auto typedFuture = typed.get_future();
    gui.dialogs().openDialog([&] {
        // The text is stored before the action starts, so the action can read it through
        // getAnswerStr().
        auto ok = gui.context().addButton("OK", 1, [&gui, &typed] { typed.set_value(gui.dialogs().getAnswerStr()); }, std::nullopt);
        ok->setType(ButtonType::TEXT);
        return ok->html();
    });
    // The value is percent-decoded: %20 gives a space and %2B a plus sign, so the action reads
    // "Desk + 1".
    tap(gui, "textresult=Desk%20%2B%201");
    ASSERT_EQ(typedFuture.wait_for(WATCHDOG), std::future_status::ready);
    EXPECT_EQ(typedFuture.get(), std::optional<std::string>("Desk + 1"));

    // Without a button 1 there is no action to run, so the text closes the dialog itself, with the
    // answer 1 and the text in the result.
    const auto plain = gui.dialogs().openDialog([] { return std::string("<input id='vorn-text-input'>"); });
    tap(gui, "textresult=name");
    const Result result = plain->await();
    EXPECT_EQ(result.answer, 1);
    EXPECT_EQ(result.answerStr, std::optional<std::string>("name"));
}

TEST(AnswersTest, KeysBuildAByteAnswer) {
    TestGui gui;
    const auto ticket = gui.dialogs().openDialog([&] {
        for (int i = 0; i < 3; ++i) {
            // The keys 0, 1 and 2 stand for the bytes 'a', 'b' and 'c', so the taps 2, 0, 2 build
            // c, a, c.
            gui.context().addPinButton(i, "pin-" + std::to_string(i), Bytes{static_cast<std::uint8_t>('a' + i)},
                             ButtonType::REPLICA);
        }
        return std::string("<div class='code-layout'></div>");
    });
    tap(gui, "pin=2");
    tap(gui, "pin=0");
    tap(gui, "pin=2");
    tap(gui, "pin=9");  // no such key: nothing
    const Bytes& divider = CodeScreens::pictureDivider();
    EXPECT_EQ(std::string(divider.begin(), divider.end()), "PICTURE_DIVIDER");
    // Each key's bytes are followed by the divider, the last one too: three times 1 + 15 bytes
    // make 48.
    Bytes expected;
    for (const char key : {'c', 'a', 'c'}) {
        expected.push_back(static_cast<std::uint8_t>(key));
        expected.insert(expected.end(), divider.begin(), divider.end());
    }
    EXPECT_EQ(gui.dialogs().getByteResponse(), std::optional<Bytes>(expected));
    EXPECT_EQ(gui.dialogs().getByteResponseCount(), 3);
    EXPECT_FALSE(ticket->isClosed());
    // Keys only add to the answer. It takes a button number to close the dialog, and the collected
    // bytes then travel in the result.
    tap(gui, "button=1");
    const Result result = ticket->await();
    EXPECT_EQ(result.byteResponse, std::optional<Bytes>(expected));
    EXPECT_EQ(result.byteResponseCount, 3);
}

// Keyboard cells go to the open picture keyboard, not to the byte answer.
TEST(AnswersTest, KeyboardCellsAreRecordedByTheKeyboard) {
    TestGui gui;
    test::BoardPlace place;
    auto board = place.stored();
    // A second board, loaded under the same id, works out the expected bytes by pressing the same
    // cells, so the test needs no knowledge of what a cell holds.
    auto expectedBoard = place.board();
    ASSERT_TRUE(expectedBoard->load(test::BOARD_ID));
    const Bytes expected = test::press(*expectedBoard, {5, 5});
    ASSERT_TRUE(board->load(test::BOARD_ID));
    board->setEntryProfile();
    // Read before the question starts on its own thread, for the same reason as in the icon test.
    const int seen = gui.refreshes();
    auto code = std::async(std::launch::async, [&] {
        return gui.getPictureBoardStory(*board, std::string("Code"), std::string("Tap"), std::string("pc"), 0);
    });
    gui.waitForRefreshAfter(seen);
    ASSERT_NE(gui.updateDialog().find("pin-box"), std::string::npos);  // the keys are registered
    tap(gui, "pin=5");
    tap(gui, "pin=5");
    // The dialog's byte answer stays empty although two cells were tapped: the taps went to the
    // board.
    EXPECT_EQ(gui.dialogs().getByteResponse(), std::nullopt);
    tap(gui, "button=1");
    ASSERT_EQ(code.wait_for(WATCHDOG), std::future_status::ready);
    EXPECT_EQ(code.get(), std::optional<Bytes>(expected));
}

TEST(AnswersTest, ASelectionGivesItsValue) {
    TestGui gui;
    const auto ticket = gui.dialogs().openDialog([&] {
        gui.context().addPinButton(0, std::string("device-0"), Bytes{0xAA}, ButtonType::SELECTION);
        gui.context().addPinButton(1, std::string("device-1"), Bytes{0xBB, 0xCC}, ButtonType::SELECTION);
        return std::string("<p>devices</p>");
    });
    // The number picks the entry registered under it, and the tap both stores that entry's bytes
    // and closes the dialog.
    tap(gui, "selection=1");
    const Result result = ticket->await();
    EXPECT_EQ(result.byteResponse, std::optional<Bytes>(Bytes{0xBB, 0xCC}));

    const auto none = gui.dialogs().openDialog([] { return std::string("<p>empty list</p>"); });
    // No entry 4 exists: the dialog ends all the same, but without a value.
    tap(gui, "selection=4");
    EXPECT_TRUE(none->await().byteResponse == std::nullopt);
}

TEST(AnswersTest, ARenderNeverClearsTheButtonsOfAnOpenDialog) {
    TestGui gui;
    // Has the same number as the dialog's OK button and comes first. If opening the dialog did not
    // clear it, the tap would run its action instead of answering.
    gui.context().addButton("stale", 1, [] {}, std::nullopt);
    const auto ticket = gui.dialogs().openDialog([&] {
        gui.context().addButton("OK", 1, nullptr, std::nullopt);
        return std::string("<p>q</p>");
    });
    // The stale page's button with an action is gone: the tap answers.
    ASSERT_NE(gui.context().getButton(1), nullptr);
    EXPECT_FALSE(gui.context().getButton(1)->getAction());
    gui.cleanButtons();  // what a page builder may do while rendering
    ASSERT_NE(gui.context().getButton(1), nullptr);
    gui.renderScreen();
    EXPECT_NE(gui.context().getButton(1), nullptr);
    // Closes the dialog as cancelled and clears its buttons as well, which cleanButtons() and a
    // render did not do while it was open.
    gui.cleanup();
    EXPECT_EQ(gui.context().getButton(1), nullptr);
    EXPECT_TRUE(ticket->await().cancelled);
    gui.context().addPinButton(1, std::nullopt, std::nullopt, ButtonType::KEYBOARD);
    gui.cleanButtons();  // no dialog: cleared
    EXPECT_EQ(gui.context().getPinButton(1), nullptr);
}

TEST(AnswersTest, OnlyTheOpenDialogTakesNewMarkupOrACancel) {
    TestGui gui;
    const auto first = gui.dialogs().openDialog([] { return std::string("<p>1</p>"); });
    const auto second = gui.dialogs().openDialog([] { return std::string("<p>2</p>"); });
    EXPECT_TRUE(first->isClosed());
    // A ticket that has been replaced is turned away with false, so a late update from the first
    // dialog's thread can't overwrite the second's markup.
    EXPECT_FALSE(gui.dialogs().updateDialogMarkup(first, "<p>old</p>"));
    EXPECT_TRUE(gui.dialogs().updateDialogMarkup(second, "<p>2 again</p>"));
    EXPECT_EQ(gui.dialogs().getDialog(), std::optional<std::string>("<p>2 again</p>"));
    // Cancelling with the old ticket is ignored for the same reason.
    gui.dialogs().cancelDialog(first);
    EXPECT_FALSE(second->isClosed());
    gui.dialogs().cancelDialog(second);
    EXPECT_TRUE(second->await().cancelled);
    EXPECT_EQ(gui.dialogs().getDialog(), std::nullopt);
}

TEST(BackgroundTasksTest, NamedThreadsJoinedAtShutdown) {
    BackgroundTasks tasks;
    // Sized once and never grown, because the tasks hold references to its elements.
    std::vector<std::promise<std::string>> names(3);
    std::vector<std::future<std::string>> futures;
    for (auto& promise : names) {
        futures.push_back(promise.get_future());
        ASSERT_TRUE(tasks.start([&promise] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            promise.set_value(name);
        }));
    }
    std::vector<std::string> got;
    // Read in the order of starting, so the names match the start numbers whichever thread
    // finishes first.
    for (auto& future : futures) {
        ASSERT_EQ(future.wait_for(WATCHDOG), std::future_status::ready);
        got.push_back(future.get());
    }
    EXPECT_EQ(got, (std::vector<std::string>{"Thread 0", "Thread 1", "Thread 2"}));
    EXPECT_EQ(tasks.started(), 3);
    // An exception that leaves a thread's function ends the program, so reaching the next checks
    // shows that the task's failure is caught.
    tasks.start([] { throw RuntimeException(std::string("a task that fails")); });
    tasks.shutdown();
    // After the shutdown no thread is started any more, and start() says so with false.
    EXPECT_FALSE(tasks.start([] {}));
}

}  // namespace
}  // namespace vorn
