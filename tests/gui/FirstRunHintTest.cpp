/*
 * Checks when the hint about creating a personal code comes before the picture keyboard, and how
 * an entry ends from there. The entry blocks until the user answers, so entry() runs it on a
 * thread of its own while the test thread waits for pages and taps through the scripted user. Each
 * test must bring its entry to an end by a code, a cancel or a cleanup before the future is read,
 * because get() waits for that thread. HintScreens replaces the question whether a code is
 * lacking, so no identity store is needed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "../localfactor/PictureBoardFixture.h"
#include "FakeTables.h"
#include "Golden.h"
#include "PageDom.h"
#include "ScreensFixture.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

using test::PageDom;
using Text = std::optional<std::string>;

// The screens, told whether the identity store lacks a personal code.
class HintScreens : public Screens {
public:
    using Screens::Screens;
    // Replaces the program's answer with one the test sets, and counts the questions so that a
    // test can check how often an entry asks.
    bool lacksPersonalFactor() override {
        ++asked;
        return lacks.load();
    }
    // Atomic, so that the test thread and an entry's thread may both use them without a lock.
    std::atomic<bool> lacks{true};
    std::atomic<int> asked{0};
};

class HintGui : public WebGuiViews {
public:
    explicit HintGui(const ResourceLoader& resources)
        : WebGuiViews(resources, [](ScreenBinding& binding) { return std::make_unique<HintScreens>(binding); }) {}
    ~HintGui() override { close(); }
    // The cast holds because the constructor's factory makes HintScreens and nothing else.
    HintScreens& hint() { return static_cast<HintScreens&>(screens()); }
};

class FirstRunHintTest : public ::testing::Test {
protected:
    FirstRunHintTest()
        : assets(std::string(VORN_WEB_ASSETS_DIR)), gui(std::make_shared<HintGui>(assets)),
          host(std::make_shared<HeadlessWebHost>(1000)), user(*host) {
        gui->screens().context().setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        gui->screens().context().setPersistence(std::make_shared<test::FakeTables>());
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        gui->setPrefsRecord(prefs);
        gui->screens().dialogs().setDialogSleeper(std::make_shared<test::YieldSleeper>());
        gui->setHost(host);
        host->addContentView("0");
        board->create(test::BOARD_ID);
    }
    // Closed in the body, while the members still exist: they are destroyed in reverse order, so
    // the user and the board would otherwise go before the gui.
    ~FirstRunHintTest() override { gui->close(); }

    // Starts an entry and returns at once. The mark is set before the thread starts, so it cannot
    // fall after a page of this entry. An empty result means that no code was entered.
    std::future<OptBytes> entry(std::int32_t mode) {
        user.mark();
        return std::async(std::launch::async, [this, mode] {
            return gui->screens().getPictureBoardStory(*board, Text("New"), Text("t"), Text("pc"), mode);
        });
    }
    // Takes a getter of VornRes and reads the text from the gui's own resources, so the tests
    // compare with what the screens use and not with copied wording.
    std::string res(std::optional<std::string> (VornRes::*getter)() const) {
        return (*gui->screens().context().getVornRes().*getter)().value_or(std::string());
    }
    bool hintShown() {
        return user.waitFor([&](const PageDom& page) {
            return page.bodyText().find(res(&VornRes::get_pc_create_now_text)) != std::string::npos;
        });
    }
    void cancelKeyboard(std::future<OptBytes>& code) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(user.waitForId("pin-box"));
        ASSERT_TRUE(user.tapId("cancel"));
        EXPECT_EQ(code.get(), std::nullopt);
    }

    // The order matters, since members are initialized as declared: gui is built from assets, user
    // from host, and board from place.
    DirectoryResourceLoader assets;
    std::shared_ptr<HintGui> gui;
    std::shared_ptr<HeadlessWebHost> host;
    test::ScriptedUser user;
    test::BoardPlace place;
    std::shared_ptr<PictureBoardModel> board = place.board();
};

TEST_F(FirstRunHintTest, ANewCodeWithoutOneStartsWithTheHintAndContinueLeadsToTheKeyboard) {
    auto code = entry(1);
    ASSERT_TRUE(hintShown());
    // One snapshot serves the checks below, so they all judge the same page.
    const PageDom page = user.dom();
    EXPECT_EQ(page.byId("pin-box"), nullptr);
    EXPECT_NE(page.bodyText().find(res(&VornRes::get_pc_create_now)), std::string::npos);
    ASSERT_NE(page.byId("cancel"), nullptr);
    EXPECT_EQ(page.byId("cancel")->text, res(&VornRes::get_cancel));
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH);
    ASSERT_TRUE(gui->screens().dialogs().getDialog().has_value());
    test::expectGolden("first-run-hint.html", *gui->screens().dialogs().getDialog());
    user.mark();
    ASSERT_TRUE(user.tapText(res(&VornRes::get_continueKey)));
    ASSERT_TRUE(user.waitForId("pin-box"));
    // The keyboard of a new code: a code tapped there is the answer.
    for (const int j : {1, 2, 3, 4}) {
        ASSERT_TRUE(user.tapId("pin-" + std::to_string(j)));
    }
    ASSERT_TRUE(user.tapId("ok"));
    const auto entered = code.get();
    ASSERT_TRUE(entered.has_value());
    EXPECT_FALSE(entered->empty());
    // The whole entry, hint and keyboard together, asked only once whether a code is lacking.
    EXPECT_EQ(gui->hint().asked.load(), 1);
}

// The hint's cancel cancels, by a tap and by Escape (the page's script
// takes the shown link answering 0): no keyboard follows and no code is made.
TEST_F(FirstRunHintTest, ItsCancelAndEscapeEndTheEntryWithoutAKeyboard) {
    const struct {
        const char* name;
        bool escape;
    } rows[] = {{"a tap on cancel", false}, {"Escape", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto code = entry(1);
        ASSERT_TRUE(hintShown());
        std::string id = "cancel";
        if (row.escape) {
            std::vector<std::string> cancels;
            const PageDom page = user.dom();
            for (const auto& element : page.elements()) {
                const auto link = test::ScriptedUser::linkOf(element);
                // The suffix has 9 characters, and the size check keeps size() - 9 from wrapping
                // round. A link of 12 characters is compared from position 3; one ending in
                // "?button=01" does not match.
                if (link && link->size() >= 9 && link->compare(link->size() - 9, 9, "?button=0") == 0) {
                    // A link without an id gets a placeholder, so it still shows in the comparison
                    // below and makes it fail.
                    cancels.push_back(element.attributes.count("id") ? element.attributes.at("id") : "<no id>");
                }
            }
            ASSERT_EQ(cancels, std::vector<std::string>{"cancel"}) << "Escape takes the one link answering 0";
            id = cancels.front();
        }
        user.mark();
        ASSERT_TRUE(user.tapId(id));
        // Accepts whatever page comes, so a wrongly shown keyboard reaches the check below instead
        // of ending the wait as a failure.
        ASSERT_TRUE(user.waitFor([](const PageDom&) { return true; }));
        if (user.dom().byId("pin-box") != nullptr) {
            ADD_FAILURE() << "a keyboard after the hint's cancel";
            // Without this second cancel the entry would still wait at the keyboard and code.get()
            // would block.
            user.mark();
            ASSERT_TRUE(user.tapId("cancel"));  // ends the entry all the same
        }
        EXPECT_EQ(code.get(), std::nullopt);
        EXPECT_EQ(gui->screens().dialogs().getDialog(), std::nullopt) << "no keyboard after it";
    }
    // Two rows with one entry each, and one question for each entry; the fixture is new for this
    // test, so the count began at 0.
    EXPECT_EQ(gui->hint().asked.load(), 2);
}

// The rows cover the three other pairs of mode and missing code; only mode 1 with a missing code
// leads to the hint.
TEST_F(FirstRunHintTest, NoHintForARepeatedEntryOrAUserWhoHasACode) {
    const struct {
        std::int32_t mode;
        bool lacks;
    } rows[] = {{0, true}, {1, false}, {0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + (row.lacks ? " lacking" : " with a code"));
        // Set before the entry starts, so its thread sees this row's answer.
        gui->hint().lacks = row.lacks;
        auto code = entry(row.mode);
        ASSERT_TRUE(user.waitForId("pin-box"));
        EXPECT_EQ(user.html().find(res(&VornRes::get_pc_create_now_text)), std::string::npos);
        // Ends this row's entry before the next row starts one on the same screens.
        cancelKeyboard(code);
    }
}

TEST_F(FirstRunHintTest, AHintClosedFromOutsideEndsTheEntry) {
    auto code = entry(1);
    ASSERT_TRUE(hintShown());
    // Called from the test thread while the entry's thread still waits at the hint; no tap
    // follows, so this call alone must let get() return.
    gui->screens().cleanup();
    EXPECT_EQ(code.get(), std::nullopt);
    EXPECT_EQ(gui->screens().dialogs().getDialog(), std::nullopt);  // no keyboard after it
}

TEST(FirstRunHintWorkflowTest, WithoutAWorkflowTheUserIsNotAsked) {
    // Uses no HintScreens, so the program's own lacksPersonalFactor answers. The braces matter:
    // with parentheses the line would declare a function.
    WebGuiViews gui{MemoryResourceLoader()};
    EXPECT_FALSE(gui.screens().lacksPersonalFactor());
    gui.screens().context().shutdown();
}

}  // namespace
}  // namespace vorn
