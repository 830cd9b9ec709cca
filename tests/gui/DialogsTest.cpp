/*
 * Checks the gui's dialogs and entry screens from the user's side, on the pages they draw. Most
 * tests open a dialog on a background thread, wait for its page, tap or type, and then take the
 * result from the future. That order matters: the dialog returns only after an answer, a cancel or
 * a cleanup, so taking the result first would block. Screens that return at once are opened on the
 * test's own thread, and their callbacks are read after the interface thread and the context's
 * tasks have finished. A few tests need no user and check markup, searching or time formatting
 * directly.
 */
#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FoundDevices.h"
#include "../localfactor/PictureBoardFixture.h"
#include "Golden.h"
#include "PageDom.h"
#include "ScreensFixture.h"
#include "TestGui.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "env/VornUserWorkflowHtml.h"
#include "gui/views/BluetoothDiscovery.h"
#include "foundation/text/Base64.h"
#include "foundation/text/HtmlText.h"
#include "gui/pages/DialogMarkup.h"
#include "gui/pages/UnlockTime.h"
#include "platform/pictures/PngReader.h"
#include "platform/interfaces/ScriptedTouchId.h"

namespace vorn {
namespace {

using test::PageDom;
using Text = std::optional<std::string>;

class DialogsTest : public test::ScreensFixture {
protected:
    // The anchors of the page that answer a dialog button, in page order: "N css".
    static std::vector<std::string> buttons(const PageDom& page) {
        std::vector<std::string> out;
        for (const auto* a : page.byTag("a")) {
            const auto href = a->attributes.find("href");
            // Anchors with another directive, such as the keys of a picture board, are passed
            // over.
            if (href != a->attributes.end() && href->second.rfind("http://vorndirective?button=", 0) == 0) {
                // A button without a class makes at() throw, which fails the test instead of
                // hiding the gap.
                std::string css = a->attributes.at("class");
                css.erase(0, css.find_first_not_of(' '));  // the markup puts a blank before the class list
                // The address before the answer is 28 characters long, so the rest is the answer
                // itself: an address ending in button=1 gives "1". Inner and trailing blanks of
                // the class stay and are part of the expected strings.
                out.push_back(href->second.substr(28) + " " + css);
            }
        }
        return out;
    }
    // Waits for a page with a dialog button and gives its buttons.
    std::vector<std::string> shownButtons() {
        // A page that never comes is recorded as a failure here, and the test goes on with
        // whatever the last page holds.
        EXPECT_TRUE(user.waitFor([](const PageDom& page) { return !buttons(page).empty(); }));
        return buttons(user.dom());
    }
};

// Covers each kind of blocking dialog in one table. The order of the buttons is part of the check,
// since it differs between kinds: the question with an icon puts 1 before 0, the one without puts
// 0 first.
TEST_F(DialogsTest, EachBlockingDialogShowsItsButtonsInOrderAndAnswersTheTappedOne) {
    struct Row {
        const char* name;
        std::function<std::int32_t(Screens&)> open;
        std::vector<std::string> buttons;  // answer and class, in page order
        std::string tap;                   // the answer tapped
        std::int32_t result;
    };
    const Bytes icon = {0x89, 'P', 'N', 'G'};
    const std::vector<Row> rows = {
        {"verifyDialog(text, title)", [](Screens& g) { return g.verifyDialog(Text("t"), Text("h")); },
         {"0 btn btn-outline-gradient  btn-1  me-2 ", "1 btn btn-gradient  btn-1  me-2 "}, "1", 1},
        {"verifyDialog(text, title) no", [](Screens& g) { return g.verifyDialog(Text("t"), Text("h")); },
         {"0 btn btn-outline-gradient  btn-1  me-2 ", "1 btn btn-gradient  btn-1  me-2 "}, "0", 0},
        {"verifyDialog with an icon",
         [&](Screens& g) { return g.verifyDialog(Text("t"), Text("h"), OptBytes(icon)); },
         {"1 btn btn-gradient  btn-1  me-2 ", "0 btn btn-outline-gradient  btn-1  me-2 "}, "1", 1},
        {"verifyDialog with custom buttons",
         [](Screens& g) { return g.verifyDialog(Text("t"), Text("h"), Text("Delete"), Text("Keep")); },
         {"0 btn btn-gradient  btn-small modal-close ", "1 btn btn-danger  "}, "1", 1},
        {"verifyIcon", [&](Screens& g) { return g.verifyIcon(Text("t"), OptBytes(icon)); },
         {"0 btn btn-outline-gradient  btn-1  me-2 ", "1 btn btn-gradient  btn-1  "}, "0", 0},
        {"verifyHtmlDialog", [](Screens& g) { return g.verifyHtmlDialog(Text("<b>sure?</b>")); },
         {"0 btn btn-outline-gradient  btn-1  me-2 ", "1 btn btn-gradient  btn-1  me-2 "}, "1", 1},
        {"displayIconBlockingDialog",
         [](Screens& g) {
             // This call returns nothing, so the row gives 7, a number that no button has. It
             // shows that the dialog came to its end, not which button ended it. The other rows
             // with 7 work the same way.
             g.displayIconBlockingDialog(Text("t"), Text("h"));
             return 7;
         },
         {"1 btn btn-gradient  btn-2  "}, "1", 7},
        {"displayBlockingHtmlDialog",
         [](Screens& g) {
             g.displayBlockingHtmlDialog(Text("<p>done</p>"));
             return 7;
         },
         {"0 btn btn-gradient  btn-2  "}, "0", 7},
        {"displayWarning",
         [](Screens& g) {
             g.displayWarning(Text("Warning"), Text("m"), std::nullopt);
             return 7;
         },
         {"1 btn btn-gradient  btn-2  "}, "1", 7},
        {"errorBlockingDialog",
         [](Screens& g) {
             g.errorBlockingDialog(Text("m"));
             return 7;
         },
         {"0 btn btn-gradient  btn-2  "}, "0", 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from a known screen, so that the change to AUTH while the dialog is open and the
        // way back afterwards can both be seen.
        gui->screens().setScreen(VornCommand::MAIN);
        user.mark();
        // Capturing by reference holds because the result is taken before this pass of the loop
        // ends.
        auto answer = background([&] { return row.open(gui->screens()); });
        EXPECT_EQ(shownButtons(), row.buttons);
        // An open dialog counts as an authentication, the state in which the command tests see a
        // tab switch refused.
        EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH);
        user.tapUrl("http://vorndirective?button=" + row.tap);
        EXPECT_EQ(answer.get(), row.result);
        EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
    }
}

// A run's question, once answered, leaves the page at once: while the run
// goes on to its server the user sees its working page, never the question
// with buttons that no longer count.
TEST_F(DialogsTest, AnAnsweredDialogLeavesThePageAtOnce) {
    // No result is kept here: the rows differ in how the question is opened, and what counts is
    // the page after the answer.
    struct Row {
        const char* name;
        std::function<void(Screens&)> open;
        std::string tap;
    };
    const Bytes icon = {0x89, 'P', 'N', 'G'};
    const std::vector<Row> rows = {
        {"verifyDialog(text, title)", [](Screens& g) { (void)g.verifyDialog(Text("Remove it?"), Text("h")); },
         "1"},
        {"verifyDialog(text, title) no", [](Screens& g) { (void)g.verifyDialog(Text("Remove it?"), Text("h")); },
         "0"},
        {"verifyDialog with an icon",
         [&](Screens& g) { (void)g.verifyDialog(Text("Remove it?"), Text("h"), OptBytes(icon)); }, "1"},
        {"verifyDialog with custom buttons",
         [](Screens& g) { (void)g.verifyDialog(Text("Remove it?"), Text("h"), Text("Delete"), Text("Keep")); },
         "1"},
        {"verifyIcon", [&](Screens& g) { (void)g.verifyIcon(Text("Remove it?"), OptBytes(icon)); }, "1"},
        {"verifyHtmlDialog", [](Screens& g) { (void)g.verifyHtmlDialog(Text("<b>Remove it?</b>")); }, "1"},
        {"displayIconBlockingDialog", [](Screens& g) { g.displayIconBlockingDialog(Text("Remove it?"), Text("h")); },
         "1"},
        {"displayBlockingHtmlDialog", [](Screens& g) { g.displayBlockingHtmlDialog(Text("<p>Remove it?</p>")); },
         "0"},
        {"displayWarning", [](Screens& g) { g.displayWarning(Text("Warning"), Text("Remove it?"), std::nullopt); },
         "1"},
        {"errorBlockingDialog", [](Screens& g) { g.errorBlockingDialog(Text("Remove it?")); }, "0"},
    };
    // Looks for the words of the question, which all rows share, and not for its buttons. A page
    // that kept the text but lost the buttons would still count as asking.
    const auto asked = [](const PageDom& page) { return page.bodyText().find("Remove it?") != std::string::npos; };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The type is AUTH before the dialog opens, so a redraw tied only to a change of the
        // screen type would leave the question standing.
        gui->screens().setScreen(VornCommand::AUTH);  // the run's working page
        user.mark();
        auto shown = background([&] { row.open(gui->screens()); });
        ASSERT_TRUE(user.waitFor(asked));
        user.tapUrl("http://vorndirective?button=" + row.tap);
        // From here on the run has its answer and goes its way. No later call of the test may be
        // needed to clear the page.
        shown.get();
        // Nothing else draws the page here: the dialog's own end does.
        ASSERT_TRUE(user.waitFor([&](const PageDom& page) { return !asked(page); })) << user.dom().bodyText();
        EXPECT_TRUE(buttons(user.dom()).empty()) << user.dom().bodyText();
    }
}

// Joins three frames into one text and compares it with a stored one, so a change in any of them
// shows up in a single file.
TEST_F(DialogsTest, TheFramesAreAsDrawnBefore) {
    HtmlButton first("OK", 1, ButtonType::NUMBER, "btn btn-gradient  btn-2 ");
    HtmlButton second("No", 0, ButtonType::NUMBER, "btn btn-outline-gradient  btn-1  me-2");
    std::string frames = DialogMarkup::dialog(std::string("top"), std::string("title"), std::string("text"), &first,
                                              &second, std::string("<img/>"));
    // Every part is absent here, so the frame must cope with null buttons and missing texts.
    frames += "\n" + DialogMarkup::dialog(std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr, std::nullopt);
    frames += "\n" + DialogMarkup::tiny(std::string("top"), std::string("title"), std::string("text"), &first,
                                        &second, std::nullopt);
    test::expectGolden("dialog-frames.html", frames);
    // Built once more without the text on top, so that the order of the remaining parts can be
    // read from the parsed page.
    const PageDom tiny(DialogMarkup::tiny(std::nullopt, std::string("title"), std::string("text"), &first, &second,
                                          std::nullopt));
    // The close button comes before the header; the text before the title.
    const auto anchors = tiny.byTag("a");
    ASSERT_EQ(anchors.size(), 2u);
    // The button passed second comes out first, because the tiny frame places its closing button
    // ahead of the rest.
    EXPECT_EQ(anchors[0]->text, "No");
    EXPECT_LT(tiny.bodyText().find("text"), tiny.bodyText().find("title"));
}

// A launch handed over while a run's card or question is open starts
// nothing: the screen says so above the card, which keeps its words and
// buttons, and the answer still reaches the run. Each kind of card in turn.
TEST_F(DialogsTest, ALaunchRefusedWhileACardIsOpenIsToldAboveTheCard) {
    const std::string notice = res(&VornRes::get_login_running);
    // An empty text would make the comparison with the notice on the page say nothing.
    ASSERT_FALSE(notice.empty());
    struct Row {
        const char* name;
        std::function<std::int32_t()> open;
        std::string shown;  // a text of the card
        std::string tap;    // the button that answers it
        std::int32_t answer;
    };
    const std::vector<Row> rows = {
        {"a warning", [this] { gui->screens().displayWarning(Text("Warning"), Text("The provider may not be genuine."), std::nullopt); return 1; },
         "The provider may not be genuine.", res(&VornRes::get_ok), 1},
        {"a question", [this] { return gui->screens().verifyDialog(Text("Removal of identity"), Text("Sure?")); },
         "Removal of identity", res(&VornRes::get_ok), 1},
        {"a question declined", [this] { return gui->screens().verifyDialog(Text("Removal of identity"), Text("Sure?")); },
         "Removal of identity", res(&VornRes::get_no), 0},
    };
    // The time is under the test's control, so a notice ends when the clock is advanced and not
    // while a slow row is still running.
    test::FakeClockScope clock;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clock.advance(Screens::NOTICE_MILLIS);  // the notice of the row before is over
        // Held until the end of this pass, then given back, so that the next row can claim the
        // login again.
        const auto slot = gui->screens().claimLogin();  // the run that shows the card
        ASSERT_TRUE(slot);
        user.mark();
        auto open = background(row.open);
        ASSERT_TRUE(user.waitForText(row.shown));
        // There must be no notice yet, or the wait further down could be met by an old one.
        ASSERT_EQ(user.dom().byId("vorn-notice"), nullptr);
        user.mark();
        // The claim fails because slot still holds the login.
        EXPECT_FALSE(gui->screens().claimLogin()) << "a second login while one runs";
        gui->screens().refuseLaunchWhileRunning("handed over");
        ASSERT_TRUE(user.waitForId("vorn-notice"));
        const PageDom page = user.dom();
        EXPECT_EQ(page.byId("vorn-notice")->text, notice);
        // The notice is added to the card and does not replace it: the words are still there, and
        // the tap below proves the same of the button.
        EXPECT_NE(page.bodyText().find(row.shown), std::string::npos) << page.bodyText();
        ASSERT_TRUE(user.tapText(row.tap));
        EXPECT_EQ(open.get(), row.answer);
    }
}

// First means the first kind of placeholder, not the first place. Both replica marks are gone from
// the result, while the BTLIST mark between them stays as it was.
TEST_F(DialogsTest, OnlyTheFirstPlaceholderIsFilled) {
    gui->screens().dialogs().setDialog(std::string("[/*DIALOG_REPLICA*/][/*BTLIST*/][/*DIALOG_REPLICA*/]"));
    const std::string shown = gui->screens().updateDialog();
    EXPECT_EQ(shown.find("/*DIALOG_REPLICA*/"), std::string::npos);
    EXPECT_NE(shown.find("[/*BTLIST*/]"), std::string::npos);
    EXPECT_NE(shown.find("id='pin-box'"), std::string::npos);
    // The stored dialog keeps its placeholders, so each update can fill them again with the
    // current state.
    EXPECT_EQ(gui->screens().dialogs().getDialog(), "[/*DIALOG_REPLICA*/][/*BTLIST*/][/*DIALOG_REPLICA*/]");
    gui->screens().dialogs().setDialog(std::nullopt);
    // Without a dialog the update gives an empty text and does not fail.
    EXPECT_EQ(gui->screens().updateDialog(), "");
}

// Two dialogs compete for the one page. They are answered differently, 1 and 0, so an answer that
// reached the wrong one would show.
TEST_F(DialogsTest, ASecondDialogWaitsForTheFirstAndEachGetsItsOwnAnswer) {
    user.mark();
    auto first = background([&] { return gui->screens().verifyDialog(Text("first?"), Text("h")); });
    // The first has to be on the page before the second starts, or it would be open which of the
    // two is queued.
    ASSERT_TRUE(user.waitForText("first?"));
    user.mark();
    auto second = background([&] { return gui->screens().verifyIcon(Text("second?"), std::nullopt); });
    // The second stays queued: the first is still what the user sees (a queue
    // that let it through would draw it, or answer it, instead).
    while (gui->screens().dialogs().queuedDialogs() == 0 && user.dom().bodyText().find("second?") == std::string::npos &&
           second.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        std::this_thread::yield();
    }
    // The count holds the waiting dialogs only; the one on the page is not part of it.
    EXPECT_EQ(gui->screens().dialogs().queuedDialogs(), 1);
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(user.dom().bodyText().find("second?"), std::string::npos);
    ASSERT_TRUE(user.tapText(res(&VornRes::get_ok)));
    EXPECT_EQ(first.get(), 1);
    // The second is drawn only once the first has its answer, without being opened again.
    ASSERT_TRUE(user.waitForText("second?"));
    ASSERT_TRUE(user.tapText(res(&VornRes::get_no)));
    EXPECT_EQ(second.get(), 0);
}

// Each event of the user alert, in order.
class RecordingAlert : public UserAlert {
public:
    void playSound() override { add("play"); }
    void stopSound() override { add("stop"); }
    void vibrateStart() override { add("vibrate"); }
    void vibrateStop() override { add("still"); }
    std::vector<std::string> events() const {
        // Gives a copy made under the lock, so the list the test looks at cannot change while the
        // gui adds further events.
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void add(const char* event) {
        std::lock_guard lock(mutex_);
        events_.emplace_back(event);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Looks only at the last two events each time, since drawing pages may have added others before.
TEST_F(DialogsTest, AnOpenQuestionStartsTheAlertAndItsAnswerStopsIt) {
    const auto alert = std::make_shared<RecordingAlert>();
    gui->setUserAlert(alert);
    user.mark();
    auto answer = background([&] { return gui->screens().verifyDialog(Text("sure?"), Text("h")); });
    ASSERT_TRUE(user.waitForText("sure?"));
    const auto open = alert->events();
    ASSERT_GE(open.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(open.end() - 2, open.end()), (std::vector<std::string>{"play", "vibrate"}));
    ASSERT_TRUE(user.tapText(res(&VornRes::get_ok)));
    EXPECT_EQ(answer.get(), 1);
    // Read after the dialog has returned, so both stops must be done before the caller gets the
    // answer. At least four events means the starting pair and the stopping pair.
    const auto closed = alert->events();
    ASSERT_GE(closed.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(closed.end() - 2, closed.end()), (std::vector<std::string>{"stop", "still"}));
    gui->setUserAlert(nullptr);
}

TEST_F(DialogsTest, ACleanupEndsTheWaitAsCancelled) {
    user.mark();
    auto answer = background([&] { return gui->screens().verifyDialog(Text("sure?"), Text("h")); });
    ASSERT_TRUE(user.waitForText("sure?"));
    user.tapUrl("http://vorndirective?button=1");
    EXPECT_EQ(answer.get(), 1);
    // The next dialog does not inherit that 1.
    user.mark();
    auto next = background([&] { return gui->screens().verifyDialog(Text("again?"), Text("h")); });
    ASSERT_TRUE(user.waitForText("again?"));
    // Comes while the dialog is still waiting and nothing was tapped, so the 0 can only stem from
    // the cleanup. To the caller it is the same as a declined question.
    gui->screens().cleanup();
    EXPECT_EQ(next.get(), 0);
}

TEST_F(DialogsTest, ClosedForGoodTheOpenDialogAndEveryLaterOneAnswerCancelAtOnce) {
    user.mark();
    auto open = background([&] { return gui->screens().verifyDialog(Text("still there?"), Text("h")); });
    ASSERT_TRUE(user.waitForText("still there?"));
    // There is no wait for this one to be queued. Whether it arrives before or after the closing,
    // it has to answer 0, so either order is a valid run.
    auto queued = background([&] { return gui->screens().verifyIcon(Text("queued?"), std::nullopt); });
    gui->screens().dialogs().closeDialogsForGood();
    EXPECT_EQ(open.get(), 0);
    EXPECT_EQ(queued.get(), 0);
    // A later one never waits for a user.
    EXPECT_EQ(background([&] { return gui->screens().verifyDialog(Text("later?"), Text("h")); }).get(), 0);
}

// Follows one typed line and one cancelled secret through the same dialog.
TEST_F(DialogsTest, TheTextDialogTakesATypedLineAndASecretGoesInAPasswordField) {
    // The letter case does not matter, but the whole name must match: one letter more and it is no
    // secret.
    EXPECT_TRUE(DialogDesk::isSecretName("PassWord"));
    EXPECT_FALSE(DialogDesk::isSecretName("passwords"));
    user.mark();
    auto typed = background([&] { return gui->screens().getText(Text("<h3>Name</h3>"), Text("Your name"), Text("Jo")); });
    ASSERT_TRUE(user.waitForId("vorn-text-input"));
    EXPECT_EQ(user.attribute("vorn-text-input", "type"), "url");
    EXPECT_EQ(user.attribute("vorn-text-input", "value"), "Jo");
    EXPECT_EQ(user.dom().byTag("h3").size(), 0u);  // (count only)  // the header is text
    // The ampersand separates values in a query, so this line shows that typed text arrives whole
    // and is not cut at "Jo ".
    user.sendText("Jo & Ann");
    EXPECT_EQ(typed.get(), "Jo & Ann");

    user.mark();
    // The last argument marks the text as secret; the name plays no part here.
    auto secret = background([&] { return gui->screens().dialogs().getText(Text("h"), Text("t"), Text(""), true); });
    ASSERT_TRUE(user.waitForId("vorn-text-input"));
    EXPECT_EQ(user.attribute("vorn-text-input", "type"), "password");
    EXPECT_EQ(user.attribute("vorn-text-input", "autocomplete"), "off");
    ASSERT_TRUE(user.tapId("back"));
    // Going back gives no value at all, which the caller can tell from a line that was left empty.
    EXPECT_EQ(secret.get(), std::nullopt);
}

// ---- the picture keyboard

class KeyboardTest : public DialogsTest {
protected:
    test::BoardPlace place;
};

// Enters a code by tapping and compares it with the code the board model gives for the same
// presses.
TEST_F(KeyboardTest, TheKeysArePicturesWithIdsAndTheTappedOnesAreTheCode) {
    auto board = place.stored();
    // A second model loads the same board and is pressed directly with 5, 5 and 12. It supplies
    // the expected code without any page in between.
    auto expectedBoard = place.board();
    ASSERT_TRUE(expectedBoard->load(test::BOARD_ID));
    const Bytes expected = test::press(*expectedBoard, {5, 5, 12});
    ASSERT_TRUE(board->load(test::BOARD_ID));
    // Set before the board is shown; with it the board appears for entering an existing code.
    board->setEntryProfile();
    user.mark();
    auto code = background([&] {
        // The 0 at the end asks for an existing code. The tests that pass 1 ask for a new one and
        // get the switch between keyboards.
        return gui->screens().getPictureBoardStory(*board, Text("Personal code"), Text("Tap your pictures"), Text("pc"), 0);
    });
    ASSERT_TRUE(user.waitForId("pin-box"));
    PageDom page = user.dom();
    // The sixteen keys are numbered from 0 to 15, and the number in the id is the one the tap
    // sends back.
    for (int j = 0; j < 16; ++j) {
        const auto* key = page.byId("pin-" + std::to_string(j));
        ASSERT_NE(key, nullptr) << j;
        EXPECT_EQ(key->tag, "a");
        EXPECT_EQ(key->text, "");  // a picture, never a label
        EXPECT_EQ(key->attributes.at("href"), "http://vorndirective?pin=" + std::to_string(j));
    }
    const auto images = page.byTag("img");
    ASSERT_EQ(images.size(), 16u);
    for (const auto* image : images) {
        EXPECT_EQ(image->attributes.at("class"), "code-item");
        const std::string src = image->attributes.at("src");
        ASSERT_EQ(src.rfind("data:image/png;base64,", 0), 0u);
        // The prefix checked above is 22 characters long; what follows is the picture, which must
        // be readable as a PNG.
        const auto png = Base64::decode(src.substr(22));
        EXPECT_TRUE(PngReader::read(png).has_value());
    }
    EXPECT_NE(page.byId("reset"), nullptr);
    // The button to confirm stays hidden as long as nothing has been entered.
    EXPECT_NE(page.byId("ok")->attributes.at("class").find("hidden"), std::string::npos);
    EXPECT_EQ(page.byId("select"), nullptr);  // no switch when a code is entered
    // Key 5 is tapped twice on purpose: a repeated picture counts as a press of its own.
    for (const int j : {5, 5, 12}) {
        ASSERT_TRUE(user.tapId("pin-" + std::to_string(j)));
    }
    ASSERT_TRUE(user.tapId("ok"));
    const auto entered = code.get();
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(*entered, expected);
}

TEST_F(KeyboardTest, AtMostTenDotsTheSwitchForANewCodeAndACancelGivesNothing) {
    auto board = place.board();
    board->create(test::BOARD_ID);
    user.mark();
    auto code = background([&] { return gui->screens().getPictureBoardStory(*board, Text("New"), Text("t"), Text("pc"), 1); });
    ASSERT_TRUE(user.waitForId("select"));
    // The switch is labelled with the keyboard it leads to, not with the one that is showing.
    EXPECT_EQ(user.textOf("select").value_or(""), res(&VornRes::get_lf_pin_kb));
    // One press more than the limit; the last of the eleven must not add a dot.
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(user.tapId("pin-" + std::to_string(i % 16)));
    }
    gui->refreshResources();
    // The switch disappears once something is entered. Waiting for a page with the box but without
    // the switch therefore gives one drawn after the presses.
    ASSERT_TRUE(user.waitFor([](const PageDom& page) {
        const auto* box = page.byId("pin-box");
        return box && page.byId("select") == nullptr;
    }));
    std::size_t dots = 0;
    const PageDom dotted = user.dom();
    for (const auto* span : dotted.byTag("span")) {
        // A dot is a bare span (the top bar's buttons are spans too).
        dots += span->parent == "div" && span->text.empty() && span->attributes.empty() ? 1 : 0;
    }
    EXPECT_EQ(dots, 10u);
    // After the presses the button to confirm is no longer hidden, the opposite of the empty entry
    // above.
    EXPECT_EQ(user.attribute("ok", "class").value_or("").find("hidden"), std::string::npos);
    ASSERT_TRUE(user.tapId("cancel"));
    EXPECT_EQ(code.get(), std::nullopt);
    EXPECT_EQ(board->getChosenCount(), 0);  // a partly entered code is forgotten
}

// A cleanup must end the entry like a cancel. If it counted as a confirmation, a code of two
// pictures would go out that the user never finished.
TEST_F(KeyboardTest, ACleanupDuringAnEntryNeverSubmitsThePartlyEnteredCode) {
    auto board = place.stored();
    ASSERT_TRUE(board->load(test::BOARD_ID));
    board->setEntryProfile();
    user.mark();
    auto code = background([&] { return gui->screens().getPictureBoardStory(*board, Text("c"), Text("t"), Text("pc"), 0); });
    ASSERT_TRUE(user.waitForId("pin-3"));
    ASSERT_TRUE(user.tapId("pin-3"));
    ASSERT_TRUE(user.tapId("pin-4"));
    // An empty task on the interface thread: when it has run, the taps sent before it have been
    // handled, so the cleanup really meets an entry with presses in it.
    host->runOnUiThreadAndWait([] {});
    gui->screens().cleanup();
    EXPECT_EQ(code.get(), std::nullopt);
    EXPECT_EQ(board->getChosenCount(), 0);
}

// Uses a board for a new code, since only there the page offers the switch.
TEST_F(KeyboardTest, TheSwitchMakesThePinBoardAndResetForgetsThePresses) {
    auto board = place.board();
    board->create(test::BOARD_ID);
    user.mark();
    auto code = background([&] { return gui->screens().getPictureBoardStory(*board, Text("New"), Text("t"), Text("pc"), 1); });
    ASSERT_TRUE(user.waitForId("select"));
    ASSERT_TRUE(user.tapId("select"));
    // The label changes to the picture keyboard, which shows that the page was redrawn for the new
    // mode before the model is asked.
    ASSERT_TRUE(user.waitFor([&](const PageDom& page) {
        const auto* select = page.byId("select");
        return select && select->text == res(&VornRes::get_lf_picture_kb);
    }));
    EXPECT_EQ(board->getMode(), PictureBoardModel::PIN_MODE);
    ASSERT_TRUE(user.tapId("pin-1"));
    // One press is made first, so that the reset has something to forget.
    ASSERT_TRUE(user.tapId("reset"));
    ASSERT_TRUE(user.waitFor([&](const PageDom& page) { return page.byId("select") != nullptr; }));
    // The page awaited above may still be one from before the press, so the interface thread has
    // to finish before the count is read.
    host->runOnUiThreadAndWait([] {});
    EXPECT_EQ(board->getChosenCount(), 0);
    ASSERT_TRUE(user.tapId("cancel"));
    EXPECT_EQ(code.get(), std::nullopt);
}

// ---- replica stories

TEST_F(DialogsTest, AMadeStoryIsFourPicturesWithDividersAndEnteringItGivesItBack) {
    // Nine pictures for a board of three by three, six bytes each. The fifth and sixth byte hold
    // the number of the picture, which is how the test recognises it later.
    std::vector<OptBytes> pictures;
    for (std::uint8_t i = 0; i < 9; ++i) {
        pictures.push_back(Bytes{0x89, 'P', 'N', 'G', i, i});
    }
    const auto story = gui->screens().createReplicaStory(3, 3, pictures);
    ASSERT_TRUE(story.has_value());
    // Four pictures of 6 bytes and four dividers of 15 make 24 + 60 = 84 bytes, so a divider
    // follows the last picture too.
    EXPECT_EQ(story->size(), 4u * 6u + 60u);
    EXPECT_EQ(gui->screens().createReplicaStory(4, 3, pictures), std::nullopt);  // larger than its pictures
    // Which pictures it holds, in order.
    std::vector<std::int32_t> drawn;
    Bytes rest = *story;
    while (!rest.empty()) {
        const auto at = CodeScreens::findArrayDivider(rest, CodeScreens::pictureDivider());
        // Every picture must end right where its divider starts. The test stops otherwise, because
        // the erase below counts on 21 bytes being there.
        ASSERT_EQ(at, 6);
        // The byte at position 4 is the number of the picture, which is also the number of its
        // key.
        drawn.push_back(rest[4]);
        rest.erase(rest.begin(), rest.begin() + 6 + 15);
    }
    ASSERT_EQ(drawn.size(), 4u);

    user.mark();
    auto entered = background([&] { return gui->screens().getReplicaStory(3, 3, pictures); });
    ASSERT_TRUE(user.waitForId("pin-8"));
    for (const auto j : drawn) {
        ASSERT_TRUE(user.tapId("pin-" + std::to_string(j)));
    }
    ASSERT_TRUE(user.tapId("ok"));
    // The tapped pictures must give the same bytes, dividers included, since the two stories are
    // compared as a whole.
    EXPECT_EQ(entered.get(), story);

    user.mark();
    auto cancelled = background([&] { return gui->screens().getReplicaStory(3, 3, pictures); });
    ASSERT_TRUE(user.waitForId("pin-8"));
    ASSERT_TRUE(user.tapId("pin-1"));
    ASSERT_TRUE(user.tapId("cancel"));
    // One picture was tapped before the cancel; no part of a story is handed out.
    EXPECT_EQ(cancelled.get(), std::nullopt);
}

TEST(ReplicaDividerTest, FindsTheFirstDividerOnly) {
    const Bytes d = {7, 7};
    struct Row {
        Bytes data;
        std::int32_t at;
    };
    // The divider occurs at 1 and at 4 in the second row, and 1 is the answer. Data shorter than
    // the divider and data with only half of it both give -1.
    for (const Row& row : std::vector<Row>{{{7, 7, 1}, 0}, {{1, 7, 7, 2, 7, 7}, 1}, {{7}, -1}, {{1, 7, 1}, -1}}) {
        EXPECT_EQ(CodeScreens::findArrayDivider(row.data, d), row.at);
    }
}

TEST_F(DialogsTest, TheShownStoryHasItsPicturesAndNothingOfTheDividers) {
    // The pictures differ in length, so the story can only be split at its dividers and not at
    // fixed steps. Four pictures drawn from two also means that some repeat.
    std::vector<OptBytes> pictures = {Bytes{1, 1}, Bytes{2, 2, 2}};
    const auto story = gui->screens().createReplicaStory(1, 2, pictures);
    // A minimal workflow for the screen: only the recall flag has an effect, the other answers are
    // empty. It is handed over by reference and so must live until the context is shut down.
    class Flow : public VornScreenPort {
    public:
        std::optional<VornTechnology> getVornTechnology() override { return std::nullopt; }
        void setRecallConfirmReplica(bool recall) override { recalled = recall; }
        bool getRecallConfirmReplica() override { return recalled; }
        std::shared_ptr<VornCoreEnv> getVornCoreEnv() override { return nullptr; }
        // Atomic because the flag may be set on another thread than the one that reads it.
        std::atomic<bool> recalled{false};
    } flow;
    user.mark();
    // Returns without waiting for an answer, so it is called on the test's own thread and the tap
    // is reported through the flow.
    gui->screens().htmlWaitingReplicaDialog(Text("x"), story, flow);
    ASSERT_TRUE(user.waitForId("cancel"));
    const PageDom shown = user.dom();
    const auto images = shown.byTag("img");
    ASSERT_EQ(images.size(), 4u);
    for (const auto* image : images) {
        const auto bytes = Base64::decode(image->attributes.at("src").substr(22));
        // Compared for equality, so even one byte of a divider left at a picture would fail.
        EXPECT_TRUE(bytes == Bytes({1, 1}) || bytes == Bytes({2, 2, 2}));
    }
    ASSERT_TRUE(user.tapId("cancel"));
    host->runOnUiThreadAndWait([] {});  // the tap has reached the interface
    // Ends the tasks that the tap may have started; only then is the flag final.
    gui->screens().context().shutdown();
    EXPECT_TRUE(flow.recalled.load());
}

// ---- locked factor, biometric check

TEST(UnlockTimeTest, TheRemainingTimeIsWrittenInDaysAndClockTime) {
    struct Row {
        std::int64_t seconds;
        const char* shown;
    };
    // Minutes and seconds in two digits, as a clock shows them: 593 s is "0:09:53".
    for (const Row& row : std::vector<Row>{{59, "0:00:59"}, {593, "0:09:53"}, {3600, "1:00:00"}, {86400, "1 d 0:00:00"},
                                           {90061, "1 d 1:01:01"}, {0, "0:00:00"}, {-5, "0:00:00"},
                                           {2 * 86400 + 59 * 60, "2 d 0:59:00"}, {23 * 3600 + 3599, "23:59:59"}}) {
        // 90061 seconds are 86400 + 3600 + 60 + 1 and give "1 d 1:01:01". One second short of a
        // day there is no day part, the hours carry no leading zero, and a negative rest is shown
        // as zero.
        EXPECT_EQ(UnlockTime::format(row.seconds, "d"), row.shown) << row.seconds;
    }
}

TEST_F(DialogsTest, TheLockedScreenCountsDownUntilTheUserLeavesIt) {
    // A new lock without any time set, so the remaining time shown below is zero.
    auto lock = std::make_shared<VornLocalFactorTimeLock>();
    user.mark();
    auto done = background([&] { gui->screens().displayLockedLf(lock); });
    ASSERT_TRUE(user.waitForText(res(&VornRes::get_lf_time_to_unlock)));
    EXPECT_NE(user.dom().bodyText().find("0:00:00"), std::string::npos);
    // The screen does not close by itself at zero; the call returns only when the user goes back.
    ASSERT_TRUE(user.tapText(res(&VornRes::get_back)));
    done.get();
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
}

// Checks the number returned for each outcome of the prompt. Only 1 is a pass; a failed check, a
// cancel and a missing service have negative numbers of their own.
TEST_F(DialogsTest, TouchIdIsOfferedOnlyWithABiometricServiceAndACancelIsNoPass) {
    // No lookup is set yet, so the answer is -7 at once and no dialog is left behind.
    EXPECT_EQ(gui->screens().htmlFingerprintTouchId(Text("t"), Text("x"), Text("cf")), -7);
    EXPECT_EQ(gui->screens().dialogs().getDialog(), std::nullopt);

    struct Row {
        ScriptedTouchId::Script script;
        std::int32_t result;
    };
    // Cancelling and choosing the fallback both give -2. The last row carries an authenticated
    // status but has no service available, and the missing service decides: -7, not 1.
    const std::vector<Row> rows = {
        {{true, ITouchId::TOUCH_ID, ITouchId::STATUS_AUTHENTICATED, 2}, 1},
        {{true, ITouchId::TOUCH_ID, ITouchId::STATUS_FAILED, 0}, -1},
        {{true, ITouchId::TOUCH_ID, ITouchId::STATUS_CANCELLED, 1}, -2},
        {{true, ITouchId::TOUCH_ID, ITouchId::STATUS_FALLBACK, 0}, -2},
        {{false, ITouchId::TOUCH_ID, ITouchId::STATUS_AUTHENTICATED, 0}, -7},
    };
    for (const auto& row : rows) {
        ITouchId::ref.set(std::make_shared<ScriptedTouchIdLookup>(row.script));
        EXPECT_EQ(gui->screens().htmlFingerprintTouchId(Text("t"), Text("x"), Text("cf")), row.result);
    }
    // The user leaves the screen while the prompt is still open.
    ITouchId::ref.set(std::make_shared<ScriptedTouchIdLookup>(
        ScriptedTouchId::Script{true, ITouchId::TOUCH_ID, ITouchId::STATUS_AUTHENTICATED, 1 << 30}));
    user.mark();
    auto left = background([&] { return gui->screens().htmlFingerprintTouchId(Text("t"), Text("x"), Text("cf")); });
    ASSERT_TRUE(user.waitFor([](const PageDom& page) { return !buttons(page).empty(); }));
    user.tapUrl("http://vorndirective?button=0");
    // The script would end as authenticated, so -2 shows that leaving the screen counts and the
    // open prompt is not waited for.
    EXPECT_EQ(left.get(), -2);
    // The lookup is shared by the whole program, so it is taken out again for the tests that
    // expect none.
    ITouchId::ref.set(nullptr);
}

// ---- the QR code screen

std::string decodeQr(const std::string& src) {
    // Cuts off the 22 characters of the data address before decoding. Failures come back as a
    // marker text and not as an exception, so the comparison in the test shows which step failed.
    const auto png = Base64::decode(src.substr(22));
    const auto picture = PngReader::read(png);
    if (!picture) {
        return "<no png>";
    }
    std::vector<std::uint8_t> lum(picture->argb.size());
    for (std::size_t i = 0; i < lum.size(); ++i) {
        // The lowest byte of a pixel is a single colour channel. In a black and white picture it
        // is enough to serve as brightness.
        lum[i] = static_cast<std::uint8_t>(picture->argb[i] & 0xFF);
    }
    const auto result = ZXing::ReadBarcode({lum.data(), picture->width, picture->height, ZXing::ImageFormat::Lum},
                                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? result.text() : std::string("<no code>");
}

// The screen is opened without blocking: the code stays up until the workflow hides it, and a
// cancel is reported through the callback.
TEST_F(DialogsTest, TheQrScreenShowsCancelAndKeepsScanRegisteredOnly) {
    std::atomic<int> cancelled{0};
    const std::string text = "kelmar://callback?req=abc&type=qr";
    user.mark();
    gui->screens().displayQRCode(Text(text), [&] { ++cancelled; });
    ASSERT_TRUE(user.waitFor([](const PageDom& page) { return !page.byTag("img").empty(); }));
    const PageDom page = user.dom();
    const auto images = page.byTag("img");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->attributes.at("class"), "qr");
    // The picture is read back by a real decoder, so the check does not depend on how the code is
    // drawn.
    EXPECT_EQ(decodeQr(images[0]->attributes.at("src")), text);
    // The code's text too, whole, for a copy read by the other installation.
    const auto* shownText = page.byId("qr-text");
    ASSERT_NE(shownText, nullptr);
    EXPECT_EQ(shownText->text, text);
    EXPECT_EQ(buttons(page), std::vector<std::string>{"0 btn btn-outline-gradient  btn-2  "});
    // Button 1 is missing from the page but known to the context, so an answer with that number
    // would still lead to the scanner.
    const auto scan = gui->screens().context().getButton(1);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->getCommand(), VornCommand::SCAN);
    ASSERT_TRUE(user.tapText(res(&VornRes::get_cancel)));
    host->runOnUiThreadAndWait([] {});
    // The interface thread was emptied first, so the tap has arrived; the shutdown then ends its
    // tasks, and the counter can be read.
    gui->screens().context().shutdown();
    EXPECT_EQ(cancelled.load(), 1);
    EXPECT_TRUE(gui->screens().dialogs().getDialog().has_value());  // the workflow hides it
    gui->screens().hideQRCode();
    EXPECT_FALSE(gui->screens().dialogs().getDialog().has_value());
}

// ---- outside text

TEST_F(DialogsTest, HostileValuesStayText) {
    // Values that would change the page if they were taken as markup. The last one is escaped
    // already and must still appear letter for letter, not turned back into brackets.
    const std::vector<std::string> hostile = {
        "<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>", "' onmouseover='alert(1)",
        "<a href='javascript:alert(1)'>x</a>", "</div><iframe src='https://evil.example/'>", "&lt;b&gt;",
    };
    for (const std::string& value : hostile) {
        SCOPED_TRACE(value);
        // A title, a text dialog's header and value, and the workflow's dialog markup.
        user.mark();
        auto title = background([&] { return gui->screens().verifyDialog(Text(value), Text(value)); });
        ASSERT_TRUE(user.waitFor([](const PageDom& page) { return !buttons(page).empty(); }));
        PageDom page = user.dom();
        // Finding the value unchanged in the text of the page shows that it was written as text
        // and neither run nor dropped.
        EXPECT_NE(page.bodyText().find(value), std::string::npos);
        EXPECT_TRUE(page.byTag("script").size() <= 1u);  // only the page's own script
        EXPECT_TRUE(page.byTag("iframe").empty());
        // Ends the dialog without a tap. Its result is taken right after, so that the thread is
        // done before the next dialog opens.
        gui->screens().cleanup();
        title.get();

        user.mark();
        auto text = background([&] { return gui->screens().getText(Text(value), Text(value), Text(value)); });
        ASSERT_TRUE(user.waitForId("vorn-text-input"));
        page = user.dom();
        // Here the value sits inside an attribute, where a quote could end it early; the parsed
        // attribute has to be equal to the whole value.
        EXPECT_EQ(page.byId("vorn-text-input")->attributes.at("value"), value);
        EXPECT_TRUE(page.byTag("iframe").empty());
        gui->screens().cleanup();
        text.get();

        user.mark();
        // This dialog takes markup, so the value goes through the filter first. The checks
        // therefore ask only for what must be gone, not for the exact text.
        auto html = background([&] { return gui->screens().verifyHtmlDialog(HtmlText::filterDialog(value)); });
        ASSERT_TRUE(user.waitFor([](const PageDom& page) { return !buttons(page).empty(); }));
        page = user.dom();
        EXPECT_TRUE(page.byTag("iframe").empty());
        EXPECT_TRUE(page.byTag("img").empty());
        gui->screens().cleanup();
        html.get();
        // Handlers belonging to the page itself are allowed; none of them may carry the code from
        // a value.
        for (const auto& handler : page.handlers()) {
            EXPECT_EQ(handler.find("alert"), std::string::npos) << handler;
        }
    }
}


// ---- comfort factors

TEST_F(DialogsTest, TheTechnologySelectorGivesTheTappedComfortFactor) {
    using LfTech = LocalFactorTechnology;
    // The order of this list is also the order on the page, as the titles below show.
    const std::vector<LocalFactorTechnology> offered = {LfTech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID,
                                                        LfTech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE};
    user.mark();
    auto chosen = background([&] { return gui->screens().invokeLocalFactorTechnologySelector(Text("a"), Text("b"), Text("c"), offered); });
    ASSERT_TRUE(user.waitForText("BlueTooth Device"));
    const PageDom page = user.dom();
    EXPECT_NE(page.bodyText().find("TouchID"), std::string::npos);
    std::vector<std::string> titles;
    for (const auto* title : page.byTag("title")) {
        titles.push_back(title->text);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"touch id", "bluetooth"}));
    ASSERT_TRUE(user.tapText("BlueTooth Device"));
    // The tap comes back as an exchange object that names the chosen technology and is already
    // marked as a comfort factor.
    const auto exchange = chosen.get();
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->getLocalFactorTechnologyIndex(), LfTech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    EXPECT_EQ(exchange->getLfType(), LocalFactorIndex::COMFORT_FACTOR);

    user.mark();
    auto closed = background([&] { return gui->screens().invokeLocalFactorTechnologySelector(Text("a"), Text("b"), Text("c"), offered); });
    ASSERT_TRUE(user.waitForText("TouchID"));
    gui->screens().cleanup();
    // Without a choice there is no exchange, so a caller has to expect null here.
    EXPECT_EQ(closed.get(), nullptr);
}

TEST_F(DialogsTest, TheBluetoothSelectorListsDevicesByPlaceAndGivesTheTappedOne) {
    const std::string hostile = "<img src=x onerror=alert(1)>";
    // The first name looks like markup, the second is plain. Each device has its own bytes, by
    // which the result is told apart.
    auto devices = std::vector<std::shared_ptr<DeviceInfo>>{
        std::make_shared<DeviceInfo>(hostile, Bytes{1, 1}, std::nullopt, 1),
        std::make_shared<DeviceInfo>(std::string("Watch"), Bytes{2, 2}, std::nullopt, 0)};
    // Replaces the search with a list that is known beforehand. The function holds devices by
    // reference, so the list has to outlive every search.
    gui->setBluetoothDiscovery([&] { return std::make_shared<test::FoundDevices>(devices); });
    user.mark();
    auto chosen = background([&] { return gui->screens().htmlBluetoothSelector(); });
    ASSERT_TRUE(user.waitForText("Watch"));
    const PageDom page = user.dom();
    EXPECT_NE(page.bodyText().find(hostile), std::string::npos);  // a name is text
    EXPECT_TRUE(page.byTag("img").empty());
    // The ids count the places in the list, so two devices with the same name would still be told
    // apart.
    EXPECT_NE(page.byId("device-0"), nullptr);
    EXPECT_NE(page.byId("device-1"), nullptr);
    ASSERT_TRUE(user.tapText("Watch"));
    // The result is the bytes of the tapped device, not its name or its place.
    EXPECT_EQ(chosen.get(), (Bytes{2, 2}));
    EXPECT_TRUE(gui->getBtList().empty());  // listening stopped
}

TEST_F(DialogsTest, TheBluetoothConfirmationTakesTheDeviceOfTheDigest) {
    auto devices = std::vector<std::shared_ptr<DeviceInfo>>{
        std::make_shared<DeviceInfo>(std::string("Other"), Bytes{9}, std::nullopt, 0),
        std::make_shared<DeviceInfo>(std::string("Mine"), Bytes{4, 2}, std::nullopt, 0)};
    gui->setBluetoothDiscovery([&] { return std::make_shared<test::FoundDevices>(devices); });
    // Called on the test's own thread, since a device whose digest fits is accepted without a tap.
    // It is the second of the list, so the digest decides and not the order.
    EXPECT_EQ(gui->screens().htmlBluetoothConfirm(VornUserWorkflowHtml::doHexDigest(Bytes{4, 2}), Text("t"), Text("x"), Text("f")),
              (Bytes{4, 2}));
    user.mark();
    auto none = background([&] {
        // No device in the list has these bytes, so the screen stays open until the user cancels,
        // and the result is empty.
        return gui->screens().htmlBluetoothConfirm(VornUserWorkflowHtml::doHexDigest(Bytes{7}), Text("t"), Text("x"), Text("f"));
    });
    ASSERT_TRUE(user.waitForText(res(&VornRes::get_cancel)));
    ASSERT_TRUE(user.tapText(res(&VornRes::get_cancel)));
    EXPECT_EQ(none.get(), std::nullopt);
}

}  // namespace
}  // namespace vorn
