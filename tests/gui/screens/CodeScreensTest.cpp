/*
 * Tests the code screens in two settings: CodeGui puts them in the full set of screens,
 * AloneScreens builds them over a fake binding and flow. Typing a code blocks its caller until the
 * dialog closes, so that test runs it on a second thread and plays the user on its own. The code
 * card does not block: displayQRCode() returns with the dialog open, and the tests then press its
 * buttons through a control address or call a button's action directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/run/Sleeper.h"
#include "screens/ValuesGui.h"
#include "AloneScreens.h"

namespace vorn {
namespace {

// Never reached in a passing run: no test waits on time.
constexpr auto WATCHDOG = std::chrono::seconds(20);

class YieldingSleeper : public Sleeper {
public:
    // The wait takes no time, so a blocking dialog looks for its answer again at once, while the
    // other thread still gets its turn.
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The code screens with the typed code's form recorded.
class CodeGui : public test::ValuesGui {
public:
    CodeGui() { dialogs().setDialogSleeper(std::make_shared<YieldingSleeper>()); }
    // Closed here, while takeCode() and taken still exist; in the base destructor a virtual call
    // would no longer reach this class.
    ~CodeGui() override { close(); }
    void takeCode(const std::string& text) override { taken.push_back(text); }
    std::vector<std::string> taken;
};

TEST(CodeScreensTest, ATypedCodeLosesTheBlanksAroundItAndABlankOneLeadsToMain) {
    struct Row {
        std::optional<std::string> typed;
        std::vector<std::string> taken;
        bool main;
    };
    // Only the blanks at the ends go: "  AB-12 34\r\n" is taken as "AB-12 34", its inner space
    // kept. Blank and empty texts take nothing and lead to MAIN.
    const std::vector<Row> rows = {
        {std::string("  AB-12 34\r\n"), {"AB-12 34"}, false},
        {std::string("\t \n"), {}, true},
        {std::string(), {}, true},
        {std::nullopt, {}, false},  // closed from outside: nothing changes
    };
    for (const auto& row : rows) {
        CodeGui gui;
        // Starts away from MAIN, so that a move there can be told from no move at all.
        gui.setScreen(VornCommand::SETTINGS);
        auto entry = std::async(std::launch::async, [&] { gui.codes().enterCode(); });
        // The user types into the desk's text dialog and taps OK (or it is closed).
        const auto until = std::chrono::steady_clock::now() + WATCHDOG;
        // The dialog opens on the other thread at a moment this one cannot know. If it never does,
        // the loop ends at the watchdog and the check below fails on the empty text.
        while (!gui.dialogs().getDialog() && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        ASSERT_NE(gui.dialogs().getDialog().value_or("").find("vorn-text-input"), std::string::npos);
        if (row.typed) {
            // Text and answer are set before the dialog is closed, because closing it lets the
            // waiting thread go on and read them.
            gui.dialogs().setAnswerStr(row.typed);
            gui.dialogs().setAnswer(1);
        }
        gui.dialogs().closeOpenDialog(row.typed.has_value());
        // Once the future is ready, enterCode() has returned, so taken and the screen type can be
        // read without a race.
        ASSERT_EQ(entry.wait_for(WATCHDOG), std::future_status::ready);
        EXPECT_EQ(gui.taken, row.taken) << row.typed.value_or("<none>");
        EXPECT_EQ(gui.context().getScreenType() == VornCommand::MAIN, row.main) << row.typed.value_or("<none>");
    }
}

TEST(CodeScreensTest, TheCodeCardShowsItsTextEscapedAndItsCancelRunsTheCallersAction) {
    CodeGui gui;
    int cancelled = 0;
    gui.codes().displayQRCode(std::string("kelmar://x?<b>"), [&] { ++cancelled; });
    const auto dialog = gui.dialogs().getDialog();
    ASSERT_TRUE(dialog);
    EXPECT_NE(dialog->find("<p class='qr-text' id='qr-text'>kelmar://x?&lt;b&gt;</p>"), std::string::npos);
    EXPECT_EQ(dialog->find("<b>"), std::string::npos);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::AUTH);
    ASSERT_NE(gui.context().getButton(1), nullptr);  // Scan
    EXPECT_EQ(gui.context().getButton(1)->getCommand(), std::optional<VornCommand>(VornCommand::SCAN));

    // Button 0 is the card's Cancel; pressing it must run the caller's action exactly once.
    gui.processControlUrl("http://vorndirective?button=0");
    EXPECT_EQ(cancelled, 1);
}

TEST(CodeScreensTest, OnTheLinkScreenTheCodeIsTheReplicasAndItsCancelOpensTheLinkPageAgain) {
    CodeGui gui;
    // The last screen decides which card is shown: with MYVORN there is no Scan button, and Cancel
    // leads back to the link page besides running the caller's action.
    gui.context().setLastScreen(VornCommand::MYVORN);
    int cancelled = 0;
    gui.codes().displayQRCode(std::string("replica-code"), [&] { ++cancelled; });
    ASSERT_TRUE(gui.dialogs().getDialog());
    EXPECT_NE(gui.dialogs().getDialog()->find("replica-code"), std::string::npos);
    EXPECT_EQ(gui.context().getButton(1), nullptr);  // no Scan here
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::AUTH);

    gui.processControlUrl("http://vorndirective?button=0");
    EXPECT_EQ(cancelled, 1);
    // The link screen again: the home server's page in the content view.
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::BROWSER);
    EXPECT_EQ(gui.context().getLastScreen(), VornCommand::MAIN);
}

TEST(CodeScreensTest, TheStoryAndTheKeyboardAreTheGroupsOwn) {
    CodeGui gui;
    gui.codes().setStoryTitle(std::string("<i>Code</i>"));
    gui.codes().setNewFactor(1);
    EXPECT_EQ(gui.codes().getStoryTitle(), std::optional<std::string>("<i>Code</i>"));
    EXPECT_EQ(gui.codes().getNewFactor(), 1);
    // No keyboard is open: a tapped cell and the dialog's markup find none.
    gui.codes().addRealChosen(3);
    EXPECT_EQ(gui.codes().htmlPersonalCodeDialog(), "");
}

// The code screens alone, over the dialog desk built alone: the scan and
// the typed code go to the binding.
TEST(CodeScreensAlone, TheCodeCardShowsTheTextAndItsScanStartsTheBindingsScan) {
    test::AloneScreens screens;
    int cancelled = 0;
    screens.codes().displayQRCode(std::string("code <1>"), [&] { ++cancelled; });
    ASSERT_FALSE(screens.flow.screens.empty());
    EXPECT_EQ(screens.flow.screens.back(), VornCommand::AUTH);
    const auto card = screens.dialogs().getDialog();
    ASSERT_TRUE(card.has_value());
    EXPECT_NE(card->find("code &lt;1&gt;"), std::string::npos) << *card;
    EXPECT_EQ(card->find("code <1>"), std::string::npos);
    const auto scan = screens.context.getButton(1);
    ASSERT_NE(scan, nullptr);
    std::vector<VornCommand> shownAtScan;
    // The hook copies the shown screens at the moment the binding's scan starts, which is what
    // proves the order of the two.
    screens.binding.scanning = [&] { shownAtScan = screens.flow.screens; };
    scan->getAction()();
    // Scan leaves the card too, so it also runs the action given for Cancel.
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(screens.binding.scans, 1);
    // The scan screen is the group's own, shown before the binding's scan.
    EXPECT_EQ(shownAtScan, (std::vector<VornCommand>{VornCommand::AUTH, VornCommand::SCAN}));

    screens.codes().displayQRCode(std::string("again"), [] {});
    ASSERT_TRUE(screens.dialogs().getDialog().has_value());
    ASSERT_NE(screens.context.getButton(1), nullptr);
    // Showing the card may refresh as well, so the count is taken just before hiding and only the
    // difference is checked.
    const int refreshes = screens.binding.refreshes;
    screens.codes().hideQRCode();
    EXPECT_EQ(screens.dialogs().getDialog(), std::nullopt);
    EXPECT_EQ(screens.context.getButton(1), nullptr);
    EXPECT_EQ(screens.binding.refreshes, refreshes + 1);
}

TEST(CodeScreensAlone, TheScanScreenShowsInTheDefaultMode) {
    test::AloneScreens screens;
    screens.codes().startScan();
    ASSERT_FALSE(screens.binding.modes.empty());
    EXPECT_EQ(screens.binding.modes.back(), DisplayMode::DEFAULT);
    EXPECT_EQ(screens.flow.screens, std::vector<VornCommand>{VornCommand::SCAN});
    EXPECT_EQ(screens.binding.scans, 1);
}

}  // namespace
}  // namespace vorn
