/*
 * Drives the screens of a test GUI through runs and settings tasks and checks the pages that come
 * out, either by rendering a page directly and reading it with PageDom or through a scripted user
 * who taps and waits. A typical run sets the screen it starts from, calls beginRun, shows the
 * working page with setupDisplay, which moves to AUTH, and closes with endRun, whose result says
 * whether the run failed. The order matters, because the way back depends on the screen that is
 * current when the run begins. The later tests cover the provider dialog, outside texts placed in
 * pages, deleting a provider and storing a favourite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FoundDevices.h"
#include "Golden.h"
#include "PageDom.h"
#include "ScreensFixture.h"
#include "foundation/text/HtmlText.h"
#include "gui/views/BluetoothDiscovery.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

using test::PageDom;

// The pages around a run (working, result), the provider dialog, deleting
// a provider and bookmarking the shown page.
class RunPagesTest : public test::ScreensFixture {
protected:
    // Renders the result page directly, without setScreen or a user. Both values are set first
    // because htmlFinish takes no arguments and works from what the screens hold. The status stays
    // set afterwards, so a later render in the same test starts from it.
    std::string finishFor(std::optional<VornProcessStatus> status, std::optional<std::string> text) {
        gui->screens().runPages().setProcessStatus(status);
        gui->screens().setMainStatus(std::move(text));
        return gui->screens().htmlFinish();
    }
    // The sprite icon the page draws (the SVG parser may rename the link's attribute).
    static std::string iconOf(const std::string& html) {
        const PageDom page(html);
        for (const auto* use : page.byTag("use")) {
            for (const auto& [name, value] : use->attributes) {
                // The attribute is matched by "href" anywhere in its name, which accepts both href
                // and xlink:href. Requiring "circle" in the value passes over other sprite icons
                // on the page, as both result marks have it in their names.
                if (name.find("href") != std::string::npos && value.find("circle") != std::string::npos) {
                    return value;
                }
            }
        }
        // A marker instead of an empty string makes a missing icon fail the comparison with a
        // readable message.
        return "<none>";
    }
    // Ignores case because an HTML5 parser restores the mixed case of SVG attributes: a test may
    // ask for "viewbox" and find viewBox.
    static std::string attribute(const PageDom::Element& element, const std::string& name) {
        for (const auto& [key, value] : element.attributes) {
            if (AsciiCase::equalsIgnoreCase(key, name)) {
                return value;
            }
        }
        return "<none>";
    }
    // Where the top bar's five buttons lead as the user sees them: back,
    // forward, reload, tabs, menu; empty for one that is disabled.
    std::vector<std::string> barLinks() {
        std::vector<std::string> links;
        const PageDom page = user.dom();
        for (const auto& element : page.elements()) {
            const auto found = element.attributes.find("class");
            // The class is searched as a substring, as a button may carry further classes.
            // Elements come in document order, so the first five matches are taken and later ones
            // on the page are ignored.
            if (found != element.attributes.end() && found->second.find("app-button") != std::string::npos &&
                links.size() < 5) {
                const bool disabled = element.attributes.count("disabled") > 0 ||
                                      found->second.find("disabled") != std::string::npos;
                // A button that is enabled but has no link also gives an empty string, so an empty
                // entry alone does not prove that the button is disabled.
                links.push_back(disabled ? std::string() : test::ScriptedUser::linkOf(element).value_or(""));
            }
        }
        return links;
    }
    // The card's heading, above the status text.
    static std::string headingOf(const std::string& html) {
        const PageDom page(html);
        for (const auto& element : page.elements()) {
            const auto found = element.attributes.find("class");
            // Compares the whole class attribute, so an element with a second class beside this
            // one would not be found and the result would be the marker below.
            if (found != element.attributes.end() && found->second == "home-intro__top") {
                return element.text;
            }
        }
        return "<none>";
    }
};

// Green and Orange are the two statuses that count as done. The others, including Working and no
// status at all, must give the warning mark and the error heading, so a run that never reported
// its end is not shown as a success. The text is the same in each row, which shows that mark and
// heading come from the status and not from the text.
TEST_F(RunPagesTest, TheResultMarkAndHeadingFollowTheStatus) {
    const std::string check = "sprite.svg#icon-checkmark-circle";
    const std::string warn = "sprite.svg#icon-exclamation-circle";
    const std::string done = res(&VornRes::get_done);
    const std::string error = res(&VornRes::get_error);
    const struct {
        std::optional<VornProcessStatus> status;
        std::string icon;
        std::string heading;
    } rows[] = {
        {VornProcessStatus::Green, check, done},   {VornProcessStatus::Orange, check, done},
        {VornProcessStatus::Red, warn, error},     {VornProcessStatus::NA, warn, error},
        {VornProcessStatus::KO, warn, error},      {VornProcessStatus::Working, warn, error},
        {std::nullopt, warn, error},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status ? row.status->toString() : std::string("none"));
        const std::string page = finishFor(row.status, std::string("Signed in"));
        EXPECT_EQ(iconOf(page), row.icon);
        // A failure is never headed as done.
        EXPECT_EQ(headingOf(page), row.heading);
    }
}

TEST_F(RunPagesTest, TheResultPageShowsTheStatusAndDoneLeadsHome) {
    const std::string html = finishFor(VornProcessStatus::Green, std::string("You are signed in at the bank"));
    const PageDom page(html);
    EXPECT_NE(page.bodyText().find("You are signed in at the bank"), std::string::npos);
    EXPECT_NE(page.bodyText().find(res(&VornRes::get_done)), std::string::npos);
    // Rendering the page is expected to leave the Done button in the context under number 0. The
    // pointer is asserted first because the next lines dereference it.
    ASSERT_NE(gui->screens().context().getButton(0), nullptr);
    EXPECT_EQ(gui->screens().context().getButton(0)->getType(), ButtonType::NUMBER);
    // The class string is compared exactly, including its double and trailing blanks.
    EXPECT_EQ(gui->screens().context().getButton(0)->getCss(), "btn btn-gradient  btn-2 ");

    // Through the views: the result page, then Done.
    user.mark();
    // The status and text set by finishFor are still in place, so switching to the result screen
    // shows the same page to the user.
    gui->screens().setScreen(VornCommand::FINISH);
    gui->refreshResources();
    ASSERT_TRUE(user.waitForText("You are signed in at the bank"));
    user.mark();
    ASSERT_TRUE(user.tapText(res(&VornRes::get_done)));
    ASSERT_TRUE(user.waitForId("main-normal"));
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
}

// A run that ends without a success leaves its screens for the result page
// with the failure's text, whether or not its own end reached the screens,
// and that page leads back to where the run started.
TEST_F(RunPagesTest, ARunEndsOnTheScreensUnlessItSucceeded) {
    using End = Screens::RunEnd;
    // Three kinds of end are tried besides none: an error, one with nothing to do, and one that
    // opens the internal browser. The rows combine them with the status the run left, to show
    // which of the two decides.
    const End noResult{};
    const End errorEnd{true, VornFinalActionType::ERROR_PROCESSOR_CONTROL, false};
    const End nothingToDo{true, VornFinalActionType::NOTHING_TO_DO, true};
    const End browserReturn{true, VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER, true};
    const std::string general = res(&VornRes::get_reason_failure_general_error);
    const std::string duplicate = "This identity exists already.";
    struct Row {
        const char* name;
        VornCommand origin;
        std::optional<VornProcessStatus> status;  // what the run's own end left
        std::optional<std::string> mainStatus;
        End end;
        bool failed;
        std::string text;
    };
    // A status of Green or Orange wins over the end: Orange with errorEnd is still a success. Red
    // wins as well: Red with browserReturn is a failure. Only when the status says neither, as
    // with Working or none, does the end decide, and then browserReturn succeeds while errorEnd,
    // nothingToDo and noResult fail.
    const std::vector<Row> rows = {
        {"its own end said success", VornCommand::MAIN, VornProcessStatus::Green, std::string("Done"), noResult, false,
         ""},
        {"its own end said success with a warning", VornCommand::MAIN, VornProcessStatus::Orange, std::nullopt,
         errorEnd, false, ""},
        {"its own end said why it failed", VornCommand::BROWSER, VornProcessStatus::Red, duplicate, errorEnd, true,
         duplicate},
        {"a red end without a text", VornCommand::MAIN, VornProcessStatus::Red, std::string(), browserReturn, true,
         general},
        {"the error end told the screens nothing", VornCommand::BROWSER, VornProcessStatus::Working,
         res(&VornRes::get_working), errorEnd, true, general},
        {"no result at all", VornCommand::WELCOME, std::nullopt, std::nullopt, noResult, true, general},
        {"nothing to do", VornCommand::MAIN, VornProcessStatus::Working, std::nullopt, nothingToDo, true, general},
        {"a browser run that returns to a page", VornCommand::BROWSER, VornProcessStatus::Working, std::nullopt,
         browserReturn, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The screen has to be set before beginRun, since the failed rows expect getRunOrigin to
        // give this screen back later.
        gui->screens().setScreen(row.origin);
        // On a tab's page, as its launch link starts a run.
        gui->screens().runPages().beginRun(row.origin == VornCommand::BROWSER);
        gui->screens().setupDisplay(res(&VornRes::get_working), VornProcessStatus::Working, std::nullopt, std::nullopt,
                                    std::nullopt, -1, std::nullopt);
        ASSERT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH);
        // Overwrites the Working status and text that setupDisplay has just set, to stand for what
        // the run's own end left. In the row where the error end told nothing, the working text
        // stays and must be replaced by the general error.
        gui->screens().runPages().setProcessStatus(row.status);
        gui->screens().setMainStatus(row.mainStatus);
        EXPECT_EQ(gui->screens().endRun(row.end), row.failed);
        EXPECT_EQ(gui->screens().runPages().isRunFailed(), row.failed);
        // In the successful rows endRun must leave the screen alone, so there is no result page to
        // read and the row's text stays unused.
        if (!row.failed) {
            EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH)
                << "a success is left as the run left it";
            continue;
        }
        EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::FINISH);
        EXPECT_EQ(gui->screens().runPages().getRunOrigin(), row.origin);
        const PageDom page(gui->screens().renderScreen());
        EXPECT_NE(page.bodyText().find(row.text), std::string::npos) << page.bodyText();
        // A failed run must not leave the wording of the working page on its result.
        EXPECT_EQ(page.bodyText().find("Authenticating"), std::string::npos);
        EXPECT_EQ(iconOf(gui->screens().htmlFinish()), "sprite.svg#icon-exclamation-circle");
    }
}

TEST_F(RunPagesTest, AFailedRunsPageLeadsBackToThePageTheRunStartedFrom) {
    // The page is loaded in view "0" before the run begins, so that there is an address to compare
    // at the end.
    host->loadUrl(WebHost::ViewId(std::string("0")), "https://shop.example/cart");
    gui->screens().setScreen(VornCommand::BROWSER);
    gui->screens().runPages().beginRun(true);  // the page's launch link
    gui->screens().setScreen(VornCommand::AUTH);
    // The warning the run showed is the text of its end.
    const std::string message = res(&VornRes::get_connection_error);
    user.mark();
    // displayWarning runs in the background because it waits for the user's answer, while this
    // thread has to play that user. Calling it directly would leave nobody to tap OK.
    auto warned = background([&] { gui->screens().displayWarning(res(&VornRes::get_error), message, std::nullopt); });
    ASSERT_TRUE(user.waitForText(message));
    ASSERT_TRUE(user.tapText(res(&VornRes::get_ok)));
    // Waits until the warning call has returned; only then is the screen it gives back settled and
    // worth checking.
    warned.get();
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH) << "the warning gives the run's screen back";

    user.mark();
    // The end carries no result and no text of its own, so the message waited for next can only be
    // the one kept from the warning.
    ASSERT_TRUE(gui->screens().endRun(Screens::RunEnd{}));
    ASSERT_TRUE(user.waitForText(message));
    // Every button of the bar but forward leads somewhere; back goes to the page.
    const auto links = barLinks();
    // The size is asserted before the entries are indexed. The order is back, forward, reload,
    // tabs, menu, so index 1, the empty one, is forward.
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0], "http://vorndirective?command=BROWSER");
    EXPECT_EQ(links[1], "");
    EXPECT_NE(links[2], "");
    EXPECT_EQ(links[3], "http://vorndirective?command=TABS_MOBILE");
    EXPECT_NE(links[4], "");

    user.mark();
    ASSERT_TRUE(user.tapText(res(&VornRes::get_done)));
    ASSERT_TRUE(user.waitForId("bookmark")) << "the browser's bar";
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::BROWSER);
    // The display mode is checked along with the screen, as the browser's bar belongs to its own
    // mode.
    EXPECT_EQ(gui->screens().context().getDisplayMode(), DisplayMode::BROWSER);
    EXPECT_FALSE(gui->screens().runPages().isRunFailed());
    EXPECT_EQ(host->getUrl(WebHost::ViewId(std::string("0"))), std::optional<std::string>("https://shop.example/cart"))
        << "the page is kept";
}

// A run that ends without success over a tab's page that did not start it
// (a launch from outside, or one begun on the result of a run from that page)
// has no page of its own there: the tab holds the last run's "signed in".
// The result's Done, as the bar's back, leads home; the tab keeps its page.
TEST_F(RunPagesTest, ARunNotStartedByTheTabsPageLeadsHomeFromItsEnd) {
    using End = Screens::RunEnd;
    const std::string declinedText = res(&VornRes::get_reason_failure_not_accept_user);
    const std::string duplicate = "This identity exists already.";
    const struct {
        const char* name;
        bool afterAFailedRunFromThePage;
        bool cancelled;  // the working page's Cancel
        std::optional<VornProcessStatus> status;  // what the run's own end said
        std::optional<std::string> said;
        End end;
        std::string text;
        std::string heading;
    } rows[] = {
        {"declined by the working page's Cancel", false, true, std::nullopt, std::nullopt, End{}, declinedText,
         res(&VornRes::get_declined)},
        {"declined in a question of the run", false, false, VornProcessStatus::Red, declinedText,
         End{true, VornFinalActionType::ERROR_PROCESSOR_CONTROL, false}, declinedText, res(&VornRes::get_declined)},
        {"an error the run told", false, false, VornProcessStatus::Red, duplicate,
         End{true, VornFinalActionType::ERROR_PROCESSOR_CONTROL, false}, duplicate, res(&VornRes::get_error)},
        {"no result at all", false, false, std::nullopt, std::nullopt, End{},
         res(&VornRes::get_reason_failure_general_error), res(&VornRes::get_error)},
        {"begun on the result of a failed run from the page", true, false, VornProcessStatus::Red, declinedText,
         End{true, VornFinalActionType::ERROR_PROCESSOR_CONTROL, false}, declinedText, res(&VornRes::get_declined)},
    };
    const std::string signedIn = "https://bank.example/signed-in";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The count is taken before the load, so that a page arriving quickly is still seen as new
        // by the wait that follows. Taken afterwards, the count could already include it and the
        // wait would look for one more.
        const std::size_t seen = host->pageCount("0");
        host->loadUrl(WebHost::ViewId(std::string("0")), signedIn);
        host->waitForPageAfter("0", seen);
        // The page's look-up of the server's commands finds no store here,
        // hence no set-up; the installation's is finished.
        gui->getPrefsRecord()->setSetup(2);
        gui->screens().setScreen(VornCommand::BROWSER);
        if (row.afterAFailedRunFromThePage) {
            // This first run does belong to the page, and its failure leaves the result screen
            // showing. The run begun below therefore starts on a result page and not on the
            // browser.
            gui->screens().runPages().beginRun(true);
            ASSERT_TRUE(gui->screens().endRun(End{}));
            ASSERT_EQ(gui->screens().context().getScreenType(), VornCommand::FINISH);
        }
        // Called without the argument that marks the page as the starter. That is why the origin
        // expected further down is MAIN, although the screen is BROWSER in the rows without a run
        // before.
        gui->screens().runPages().beginRun();
        user.mark();
        gui->screens().setupDisplay(res(&VornRes::get_working), VornProcessStatus::Working, std::nullopt, std::nullopt,
                                    std::nullopt, -1, std::nullopt);
        // The working page has to be shown before its Cancel can be tapped.
        ASSERT_TRUE(user.waitForId("working-text"));
        if (row.cancelled) {
            ASSERT_TRUE(user.tapId("working-cancel"));
            // The button's action runs as a task.
            while (!gui->screens().runPages().isCancelled()) {
                std::this_thread::yield();
            }
        }
        // Rows without a status skip this, so their run ends with the working display still in
        // place.
        if (row.status) {
            gui->screens().setupDisplay(row.said, row.status, std::nullopt, std::nullopt, std::nullopt, -1,
                                        std::nullopt);
        }
        user.mark();
        ASSERT_TRUE(gui->screens().endRun(row.end));
        ASSERT_TRUE(user.waitForText(row.text));
        EXPECT_EQ(headingOf(user.html()), row.heading);
        EXPECT_EQ(gui->screens().runPages().getRunOrigin(), VornCommand::MAIN);
        // The bar's back leads where Done does.
        const auto links = barLinks();
        ASSERT_FALSE(links.empty());
        // The same row without the distinction would lead to BROWSER, as it does in the test of a
        // run that the page itself started.
        EXPECT_EQ(links[0], "http://vorndirective?command=MAIN");

        user.mark();
        ASSERT_TRUE(user.tapText(res(&VornRes::get_done)));
        ASSERT_TRUE(user.waitForId("main-normal")) << user.dom().bodyText().substr(0, 300);
        EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
        EXPECT_EQ(gui->screens().context().getDisplayMode(), DisplayMode::DEFAULT);
        EXPECT_FALSE(gui->screens().runPages().isRunFailed());
        EXPECT_EQ(host->getUrl(WebHost::ViewId(std::string("0"))), std::optional<std::string>(signedIn))
            << "the tab keeps its page";
    }
}

// The card that tells an outcome nobody waits for (the change of the
// personal code's success) is headed like every card, and its Done leads
// on: to where a settings task began, else as a result page's Done does.
TEST_F(RunPagesTest, AnOutcomesCardIsHeadedAndItsDoneLeadsOn) {
    const std::string told = res(&VornRes::get_lf_change_success);
    const struct {
        const char* name;
        bool settingsTask;
        VornProcessStatus status;
        std::string heading;
        VornCommand after;
        std::string afterId;
    } rows[] = {
        {"the change of the code, a task of the settings", true, VornProcessStatus::Green, res(&VornRes::get_lf_change),
         VornCommand::SETTINGS, "settings-left"},
        {"a run's card", false, VornProcessStatus::Red, res(&VornRes::get_error), VornCommand::MAIN, "main-normal"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both rows start on the settings screen, yet only the settings task returns there; the
        // run's card leads to MAIN.
        gui->screens().setScreen(VornCommand::SETTINGS);
        if (row.settingsTask) {
            gui->screens().runPages().beginSettingsTask(res(&VornRes::get_lf_change));
        } else {
            gui->screens().runPages().beginRun();
        }
        // As the login processor tells it: working, the card, then its status.
        gui->screens().setupDisplay(res(&VornRes::get_working), VornProcessStatus::Working, std::nullopt, std::nullopt,
                                    std::nullopt, -1, std::nullopt);
        if (!row.settingsTask) {
            gui->screens().setupDisplay(told, row.status, std::nullopt, std::nullopt, std::nullopt, -1, std::nullopt);
        }
        user.mark();
        gui->screens().displayNonBlockingDialog(told, std::nullopt);
        // The card is already open here, so this later display must neither close it nor change
        // its heading.
        if (row.settingsTask) {
            gui->screens().setupDisplay(told, row.status, std::nullopt, std::nullopt, std::nullopt, -1, std::nullopt);
        }
        ASSERT_TRUE(user.waitForId("card-done"));
        EXPECT_NE(user.dom().bodyText().find(told), std::string::npos);
        EXPECT_EQ(headingOf(user.html()), row.heading);
        EXPECT_EQ(gui->screens().runPages().takeOutcomeTold(), row.settingsTask) << "the task's own card told it";
        user.mark();
        ASSERT_TRUE(user.tapId("card-done"));
        ASSERT_TRUE(user.waitForId(row.afterId)) << user.dom().bodyText().substr(0, 300);
        EXPECT_EQ(gui->screens().context().getScreenType(), row.after);
        // Leaving through Done must also clear the dialog, or it would still be set over the next
        // screen.
        EXPECT_EQ(gui->screens().dialogs().getDialog(), std::nullopt);
        if (!row.settingsTask) {
            // Closes the run this row began. The outcome is not checked, as the card has already
            // been dealt with.
            gui->screens().endRun(Screens::RunEnd{});
        }
    }
}

// A task of the settings whose end said nothing on its screen (here: no
// login processor to run it) ends on a result page that leads back to them.
TEST_F(RunPagesTest, ASettingsTaskLeftOnItsWorkingPageEndsOnAResultThatLeadsBack) {
    const std::string failed = res(&VornRes::get_lf_change_failed);
    gui->screens().setScreen(VornCommand::SETTINGS);
    gui->screens().setupDisplay(res(&VornRes::get_working), VornProcessStatus::Working, std::nullopt, std::nullopt,
                                std::nullopt, -1, std::nullopt);
    // Puts the failure on the screen beforehand, since in this test nothing else tells it. The
    // assertion after it makes sure that this alone does not leave the working screen, so the move
    // to FINISH has to come from the task started by the tapped address.
    gui->screens().setupDisplay(failed, VornProcessStatus::Red, std::nullopt, std::nullopt, std::nullopt, -1,
                                std::nullopt);
    ASSERT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH);
    user.mark();
    user.tapUrl("http://vorndirective?command=CHANGE_PF");
    ASSERT_TRUE(user.waitForText(failed));
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::FINISH);
    // The heading is the general error and not the title of the change, unlike on the card of a
    // change that succeeded.
    EXPECT_EQ(headingOf(user.html()), res(&VornRes::get_error));
    user.mark();
    ASSERT_TRUE(user.tapText(res(&VornRes::get_done)));
    ASSERT_TRUE(user.waitForId("settings-left"));
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::SETTINGS);
}

// A run begun on the scan's screen (a QR code from a picture) goes home
// when it fails: that screen's chooser is gone, nothing there leads on.
TEST_F(RunPagesTest, AFailedRunFromTheScanLeadsHome) {
    gui->screens().setScreen(VornCommand::SCAN);
    // The run is begun while SCAN is current, and only then does the screen move to AUTH. The
    // other order would test a run from AUTH instead.
    gui->screens().runPages().beginRun();
    gui->screens().setScreen(VornCommand::AUTH);
    user.mark();
    ASSERT_TRUE(gui->screens().endRun(Screens::RunEnd{}));
    ASSERT_TRUE(user.waitForText(res(&VornRes::get_done)));
    user.mark();
    ASSERT_TRUE(user.tapText(res(&VornRes::get_done)));
    ASSERT_TRUE(user.waitForId("main-normal"));
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
}

// Every way a run's result page is reached leads on: from every screen the
// commands name (a new one is covered) and with every status a run's display
// sets, Done leaves for a screen of the user's own, never a run's own page or
// the scan's, whose chooser a run has closed.
TEST_F(RunPagesTest, EveryResultPageLeadsOnToAScreenOfTheUsers) {
    // The screens on which Done must not end. Returning to one of the first three would keep the
    // user inside a run that is over.
    const auto runsOwn = [](VornCommand screen) {
        return screen == VornCommand::AUTH || screen == VornCommand::WORKING || screen == VornCommand::FINISH ||
               screen == VornCommand::SCAN;
    };
    // An ASSERT that fails in here returns from this lambda only, so the loops below go on with
    // their next case. That also requires the lambda to return nothing.
    const auto endFrom = [&](VornCommand origin, std::optional<VornProcessStatus> status, bool settingsTask) {
        gui->screens().setScreen(origin);
        gui->screens().runPages().beginRun();
        if (settingsTask) {
            // The task is begun on top of the run and without a title, so this covers a settings
            // task that gives no heading of its own.
            gui->screens().runPages().beginSettingsTask(std::nullopt);
        }
        gui->screens().setScreen(VornCommand::AUTH);
        // One text for all cases; what varies is the origin, the status and the kind of task.
        gui->screens().setupDisplay(std::string("the end"), status, std::nullopt, std::nullopt, std::nullopt, -1,
                                    std::nullopt);
        user.mark();
        // A false result means the run counted as a success and the screen was left alone, so the
        // test has to go to the result page itself to try its Done.
        if (!gui->screens().endRun(Screens::RunEnd{})) {
            gui->screens().setScreen(VornCommand::FINISH);  // a success ends on it, as its end tells it
            gui->refreshResources();
        }
        ASSERT_TRUE(user.waitForText(res(&VornRes::get_done)));
        ASSERT_EQ(gui->screens().context().getScreenType(), VornCommand::FINISH);
        user.mark();
        ASSERT_TRUE(user.tapText(res(&VornRes::get_done)));
        // Accepts whatever page comes next, because the target differs with the origin and has no
        // common text or id to wait for.
        ASSERT_TRUE(user.waitFor([](const PageDom&) { return true; }));
        EXPECT_FALSE(runsOwn(gui->screens().context().getScreenType()))
            << gui->screens().context().getScreenType().toString();
    };
    // Going through the table and not a fixed list brings in a command added later without a
    // change here. Each origin is tried twice: as a failed run and as a settings task that
    // succeeded.
    for (const auto& row : VornCommand::table()) {
        const auto origin = VornCommand::create(row.name);
        ASSERT_TRUE(origin.has_value()) << row.name;
        SCOPED_TRACE(std::string(row.name));
        endFrom(*origin, VornProcessStatus::Red, false);
        endFrom(*origin, VornProcessStatus::Green, true);
    }
    // No status at all is not part of the table, so it is put in by hand before the table's own
    // entries.
    std::vector<std::optional<VornProcessStatus>> statuses{std::nullopt};
    for (const auto& row : VornProcessStatus::table()) {
        statuses.push_back(VornProcessStatus::valueOf(row.name));
    }
    // Each status is tried from two ordinary screens, as a run from MAIN and as a task from
    // SETTINGS, instead of with every origin.
    for (const auto& status : statuses) {
        SCOPED_TRACE(status ? status->toString() : std::string("no status"));
        endFrom(VornCommand::MAIN, status, false);
        endFrom(VornCommand::SETTINGS, status, true);
    }
}

// Rendering the result page without a text stores an empty one in the context, so code that reads
// the status afterwards finds a value and not nullopt.
TEST_F(RunPagesTest, AMissingStatusBecomesEmptyAndStaysSo) {
    finishFor(VornProcessStatus::Red, std::nullopt);
    EXPECT_EQ(gui->screens().context().getMainStatus(), std::optional<std::string>(""));
    // A status that is there is left as it is.
    finishFor(VornProcessStatus::Red, std::string("x"));
    EXPECT_EQ(gui->screens().context().getMainStatus(), std::optional<std::string>("x"));
}

TEST_F(RunPagesTest, TheWorkingPageSpinsInAuthModeWithoutButtons) {
    // A leftover button and the default mode are set on purpose before rendering. Without them the
    // checks for AUTH mode and for the missing button could pass even if htmlWorking changed
    // nothing.
    gui->screens().context().addButton("stale", 7, nullptr, std::nullopt);
    gui->screens().context().setDisplayMode(*gui, DisplayMode::DEFAULT);
    const std::string html = gui->screens().htmlWorking();
    EXPECT_EQ(gui->screens().context().getDisplayMode(), DisplayMode::AUTH);
    EXPECT_EQ(gui->screens().context().getButton(7), nullptr);
    const PageDom page(html);
    // Asserting the count guards the index on the next line, and shows that the spinner is the
    // page's single drawing.
    ASSERT_EQ(page.byTag("svg").size(), 1u);
    const auto* svg = page.byTag("svg")[0];
    EXPECT_EQ(attribute(*svg, "viewbox"), "0 0 100 100");
    EXPECT_EQ(attribute(*svg, "width"), "200");
    // Ids are compared exactly, so the capital letter matters here, unlike for the attribute names
    // looked up with attribute.
    ASSERT_NE(page.byId("Gradient"), nullptr);
    const auto stops = page.byTag("stop");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(attribute(*stops[0], "stop-color"), "#99B2FF");
    EXPECT_EQ(attribute(*stops[1], "stop-color"), "#91E2F2");
    const auto circles = page.byTag("circle");
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(attribute(*circles[0], "class"), "loading-bar__circle");
    EXPECT_EQ(attribute(*circles[0], "r"), "30");
    EXPECT_EQ(attribute(*circles[1], "class"), "loading-bar__circle-inner");
    EXPECT_EQ(attribute(*circles[1], "r"), "15");
    // The run's page while no dialog is open.
    gui->screens().setScreen(VornCommand::AUTH);
    EXPECT_NE(gui->screens().renderScreen().find("loading-bar__circle-inner"), std::string::npos);
}

// The inputs are fixed, so a difference from the expected pages comes from the rendering. The
// result page is taken with Orange, which shares mark and heading with Green.
TEST_F(RunPagesTest, GoldenPages) {
    test::expectGolden("working.html", gui->screens().htmlWorking());
    test::expectGolden("finish.html", finishFor(VornProcessStatus::Orange, std::string("Signed in with a warning")));
    test::expectGolden("provider-dialog.html", gui->screens().runPages().htmlProviderDialog(
                                                   std::string("iVBORw0KGgo="), std::string("Bank of Example")));
}

TEST_F(RunPagesTest, TheProviderDialogShowsItsPictureAndText) {
    const PageDom with(gui->screens().runPages().htmlProviderDialog(std::string("iVBORw0KGgo="), std::string("Bank")));
    ASSERT_EQ(with.byTag("img").size(), 1u);
    // The picture is passed as base64 text without a prefix; the page is expected to add the data
    // address in front of it.
    EXPECT_EQ(with.byTag("img")[0]->attributes.at("src"), "data:image/png;base64,iVBORw0KGgo=");
    EXPECT_NE(with.bodyText().find("Bank"), std::string::npos);
    const std::string without = gui->screens().runPages().htmlProviderDialog(std::nullopt, std::string("Bank"));
    // Searched in the raw text because the parsed page no longer shows how the attribute was
    // quoted. Without a picture the element stays, with an empty source.
    EXPECT_NE(without.find("<img src='' />"), std::string::npos);
    EXPECT_TRUE(PageDom(without).byTag("a").empty());
}

// Outside texts of these pages, each put through every hostile value.
TEST_F(RunPagesTest, HostileTitlesNamesAndMarkupStayText) {
    // A place where a page shows a text from outside. The function renders that page with the
    // given value in place, so the same checks can run over all slots; a new place needs only a
    // new entry.
    struct Slot {
        const char* name;
        std::function<std::string(const std::string&)> page;
    };
    const auto entry = [](const std::string& url, const std::string& title) {
        VornBrowsingEntry e;
        e.url = url;
        e.description = title;
        e.count = 1;
        return e;
    };
    const std::vector<Slot> slots = {
        {"favourite title in the panel",
         [&](const std::string& v) {
             // The list is replaced, not extended, so each render has exactly one favourite and
             // the number of elements can be compared between values.
             tables->bookmarks = {entry("https://a.example/", v)};
             return gui->screens().mainPage().htmlMainSearch("vorn-search");
         }},
        {"history title in the panel",
         [&](const std::string& v) {
             tables->history = {entry("https://a.example/", v)};
             return gui->screens().mainPage().htmlMainSearch("vorn-search");
         }},
        {"provider name in the panel",
         [&](const std::string& v) {
             auto s = std::make_shared<VornServiceRecord>();
             s->setProviderName(v);
             s->setProviderUrl(std::string("https://a.example/"));
             tables->services = {s};
             return gui->screens().mainPage().htmlMainSearch("vorn-search");
         }},
        {"favourite host in the panel",
         [&](const std::string& v) {
             // The value follows the scheme directly and so lands in the host part of the address,
             // where the panel derives its text from it.
             tables->bookmarks = {entry("https://" + v, "t")};
             return gui->screens().mainPage().htmlMainSearch("vorn-search");
         }},
        {"provider name in the grid",
         [&](const std::string& v) {
             auto s = std::make_shared<VornServiceRecord>();
             s->setName("x");
             s->setProviderName(v);
             s->setProviderUrl(std::string("https://a.example/"));
             s->setVisibility(1);
             tables->services = {s};
             return gui->screens().mainPage().htmlMainMenuIcons();
         }},
        {"result title", [&](const std::string& v) { return finishFor(VornProcessStatus::Green, v); }},
        {"provider dialog text",
         [&](const std::string& v) {
             return gui->screens().runPages().htmlProviderDialog(std::string("iVBORw0KGgo="), v);
         }},
        {"device name in the Bluetooth list",
         [&](const std::string& v) {
             // The factory holds its own copy of the name, so it does not depend on the parameter
             // of the enclosing function if it is called later.
             gui->setBluetoothDiscovery([v] {
                 return std::make_shared<test::FoundDevices>(std::vector<std::shared_ptr<DeviceInfo>>{
                     std::make_shared<DeviceInfo>(v, Bytes{1, 2}, std::nullopt, 0)});
             });
             gui->initBtListening();
             const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             // Waits until a device has been found, for at most 20 seconds. If none arrives, the
             // list is rendered empty and the check for the value in the body's text fails,
             // instead of the test hanging.
             while (gui->getBtList().empty() && std::chrono::steady_clock::now() < until) {
                 std::this_thread::yield();
             }
             // Rendered while listening is still on; stopping comes after the page has been taken,
             // so that the next value starts its own discovery.
             std::string html = gui->screens().prompts().htmlRenderBtList();
             gui->destroyBtListening();
             return html;
         }},
        {"workflow dialog markup", [](const std::string& v) { return HtmlText::filterDialog(v); }},
    };
    // Each value tries another way out of its place: closing a single-quoted attribute, adding a
    // handler after a double quote, closing the surrounding element, and adding an element with a
    // handler. The last one holds character references and the start of a comment, which must be
    // shown literally: unless its ampersands are escaped, the reader would see an opening bracket
    // in place of the reference.
    const std::vector<std::string> values = {
        "'><script>callVorn('http://vorndirective?button=1')</script>",
        "\" onmouseover=\"callVorn('http://vorndirective?button=1')",
        "</div><img src=x onerror=alert(1)>",
        "<b onclick='alert(1)'>bold</b>",
        "&lt;i&gt; &amp; <!--",
    };
    for (const auto& slot : slots) {
        // Rendered anew for each slot, because the tables keep what earlier slots put there. The
        // history slot, for example, still has the last favourite in its panel, and the baseline
        // must contain it too for the counts to match.
        const PageDom baseline(slot.page("plain"));
        for (const auto& value : values) {
            SCOPED_TRACE(std::string(slot.name) + " <- " + value);
            const std::string html = slot.page(value);
            const PageDom page(html);
            // A value that stays text adds no element. If the fourth one were taken as markup, its
            // bold element would make the count one higher than the baseline's.
            EXPECT_EQ(page.elements().size(), baseline.elements().size()) << html;
            // Compares the handlers' code in order and not just their number, so a handler that
            // was replaced or altered also shows up.
            EXPECT_EQ(page.handlers(), baseline.handlers()) << html;
            EXPECT_TRUE(page.byTag("script").empty());
            EXPECT_TRUE(page.byTag("b").empty());
            // Links: as many as without the value, none a script, and every
            // directive one the page itself wrote.
            const auto links = page.links();
            const auto own = baseline.links();
            EXPECT_EQ(links.size(), own.size());
            for (const auto& link : links) {
                EXPECT_EQ(link.find("javascript:"), std::string::npos) << link;
                if (link.rfind("http://vorndirective", 0) == 0) {
                    // A directive link counts as the page's own when the baseline, rendered with a
                    // plain word, contains exactly the same link.
                    EXPECT_NE(std::find(own.begin(), own.end(), link), own.end()) << link;
                }
            }
            // (The dialog filter keeps character references; a host is cut at its first "/".)
            const std::string name = slot.name;
            // Slots are told apart by their names here, so renaming one can turn this check on or
            // off. "provider dialog text" does not contain "dialog markup" and is therefore
            // checked. The body's text is already decoded, so finding the raw value in it means
            // the page escaped it properly.
            if (name.find("host") == std::string::npos && name.find("dialog markup") == std::string::npos) {
                EXPECT_NE(page.bodyText().find(value), std::string::npos) << html;
            }
        }
    }
}

// A GUI whose login processor is only counted.
class CountingGui : public WebGuiViews {
public:
    using WebGuiViews::WebGuiViews;
    // Closing here and not leaving it to the base destructor matters, because the override and the
    // counter still exist at this point. Once this destructor is done, a call would reach the base
    // version.
    ~CountingGui() override { close(); }
    std::shared_ptr<LoginProcessor> getLoginProcessor() const override {
        // Counts the request and gives no processor, so a test sees that a deletion was attempted
        // without one being carried out.
        ++asks;
        return nullptr;
    }
    // Mutable because the overridden method is const, and atomic because the asking may happen in
    // a task on another thread.
    mutable std::atomic<int> asks{0};
};

// Covers both cases with a GUI of its own each, since the context of the first is shut down before
// its count is read. In both the dialog must be gone as soon as setScreen returns.
TEST(DeleteProviderTest, TheDialogGoesAndOnlyAProviderIsDeleted) {
    auto gui = std::make_shared<CountingGui>(MemoryResourceLoader());
    gui->screens().dialogs().setDialog(std::string("<p>Remove the bank?</p>"));
    gui->screens().setScreen(VornCommand::DELETE_PROVIDER);
    EXPECT_EQ(gui->screens().dialogs().getDialog(), std::nullopt);
    // Shut down before the count is read, so that zero means nobody asked and not that a task was
    // still waiting.
    gui->screens().context().shutdown();
    EXPECT_EQ(gui->asks.load(), 0);  // no current provider: nothing to delete

    auto other = std::make_shared<CountingGui>(MemoryResourceLoader());
    auto provider = std::make_shared<VornProviderRecord>();
    provider->setName(std::string("bank"));
    other->screens().context().setCurrentProvider(provider);
    other->screens().dialogs().setDialog(std::string("<p>Remove the bank?</p>"));
    other->screens().setScreen(VornCommand::DELETE_PROVIDER);
    EXPECT_EQ(other->screens().dialogs().getDialog(), std::nullopt);
    other->screens().context().shutdown();  // the task has run
    // Exactly one request: the single difference from the first half is the current provider, so
    // that is what triggers the deletion.
    EXPECT_EQ(other->asks.load(), 1);
}

TEST_F(RunPagesTest, TheShownPageBecomesAFavourite) {
    // Serves any address with a page made up here. The title beside the markup differs from the
    // one inside it, which lets the test tell which of the two a favourite takes.
    host->setPageSource([](const std::string& url) -> std::optional<HeadlessWebHost::Page> {
        HeadlessWebHost::Page page;
        page.url = url;
        page.html = "<html><head><title>Bank</title></head></html>";
        page.title = url.find("broken") == std::string::npos ? "Bank of Example" : "Broken";
        return page;
    });
    host->loadUrl("0", "https://bank.example/accounts?authKey=s3cret&tab=2");
    ASSERT_TRUE(gui->screens().processControlUrl("http://vorndirective?command=BROWSER_BOOKMARK").getActionType() ==
                WebGuiActionType::NTD);
    // The size is asserted before the first entry is read below.
    ASSERT_EQ(tables->bookmarks.size(), 1u);
    // The login parameter stays out of the stored favourite.
    EXPECT_EQ(tables->bookmarks[0].url, std::optional<std::string>("https://bank.example/accounts?tab=2"));
    // The description is the title reported by the host, "Bank of Example", and not the "Bank"
    // written in the markup.
    EXPECT_EQ(tables->bookmarks[0].description, std::optional<std::string>("Bank of Example"));
    EXPECT_EQ(tables->bookmarks[0].image, std::nullopt);

    // A table that fails to take it: logged, nothing thrown.
    host->loadUrl("0", "https://broken.example/");
    EXPECT_NO_THROW(gui->browserBookmark());
    EXPECT_EQ(tables->bookmarks.size(), 1u);
}

}  // namespace
}  // namespace vorn
