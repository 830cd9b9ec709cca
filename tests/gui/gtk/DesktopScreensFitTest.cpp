#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EngineGui.h"
#include "env/VornServiceRecord.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
const std::string CONTROL(WebHost::CONTROL_VIEW);

// The page's layout as a user meets it. Every function answers "" when the
// screen is right and otherwise names what is wrong.
const char* const LAYOUT_SCRIPT = R"JS(
window.vornFit = (function () {
    function shown(e) {
        if (e.getClientRects().length === 0) { return false; }
        var s = getComputedStyle(e);
        if (s.visibility === 'hidden' || parseFloat(s.opacity) === 0) { return false; }
        var r = e.getBoundingClientRect();
        return r.width > 0 && r.height > 0;
    }
    function name(e) {
        var text = (e.id ? '#' + e.id : e.tagName.toLowerCase() + '.' + String(e.className).trim().split(/\s+/).join('.'));
        var words = (e.textContent || e.value || '').trim().slice(0, 24);
        return text + (words ? ' "' + words + '"' : '');
    }
    function controls() {
        var all = document.querySelectorAll('a, button, input, select, textarea, [onclick], .app-button');
        return Array.prototype.filter.call(all, shown);
    }
    function box(e) {
        var r = e.getBoundingClientRect();
        return {l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height};
    }
    return {
        outside: function () {
            var bad = [];
            controls().forEach(function (e) {
                var b = box(e);
                if (b.l < -0.5 || b.t < -0.5 || b.r > innerWidth + 0.5 || b.b > innerHeight + 0.5) {
                    bad.push(name(e) + ' at ' + [b.l, b.t, b.r, b.b].map(Math.round).join(','));
                }
            });
            return bad.join('; ');
        },
        overlaps: function () {
            var list = controls(), bad = [];
            for (var i = 0; i < list.length; ++i) {
                for (var j = i + 1; j < list.length; ++j) {
                    var a = list[i], c = list[j];
                    if (a.contains(c) || c.contains(a) || (a.tagName === 'LABEL' && a.control === c) ||
                        (c.tagName === 'LABEL' && c.control === a)) { continue; }
                    var p = box(a), q = box(c);
                    var w = Math.min(p.r, q.r) - Math.max(p.l, q.l), h = Math.min(p.b, q.b) - Math.max(p.t, q.t);
                    if (w > 1 && h > 1) { bad.push(name(a) + ' over ' + name(c)); }
                }
            }
            return bad.join('; ');
        },
        oneRow: function (selector) {
            var bar = document.querySelector(selector);
            if (!bar) { return 'no ' + selector; }
            var list = Array.prototype.filter.call(bar.querySelectorAll('.app-button, input'), shown);
            if (list.length < 4) { return 'only ' + list.length + ' controls in ' + selector; }
            var top = -Infinity, bottom = Infinity;
            list.forEach(function (e) { var b = box(e); top = Math.max(top, b.t); bottom = Math.min(bottom, b.b); });
            return top < bottom ? '' : 'the controls of ' + selector + ' lie on more than one row';
        },
        size: function (selector) {
            var e = document.querySelector(selector);
            if (!e || !shown(e)) { return 'no ' + selector; }
            var b = box(e);
            return Math.round(b.w) + 'x' + Math.round(b.h);
        },
        marked: function (checked, unchecked) {
            var on = document.querySelector(checked), off = document.querySelector(unchecked);
            if (!on || !off) { return 'no choices'; }
            if (!shown(on) || box(on).w < 10 || box(on).h < 10) { return 'the chosen choice is not shown'; }
            var a = getComputedStyle(on), b = getComputedStyle(off);
            var looks = ['backgroundColor', 'backgroundImage', 'borderTopColor', 'boxShadow', 'outlineStyle'];
            var differs = looks.some(function (k) { return a[k] !== b[k]; });
            return differs ? '' : 'the chosen choice looks like the others';
        },
        places: function () {
            return controls().map(function (e) { var b = box(e); return name(e) + '@' + [b.l, b.t, b.w, b.h].join(','); }).join('|');
        },
        fontsShownAtOnce: function () {
            var late = [];
            document.fonts.forEach(function (f) { if (f.display !== 'swap') { late.push(f.family + ' ' + f.weight + ' ' + f.display); } });
            return document.fonts.size === 0 ? 'no web fonts' : late.join('; ');
        }
    };
})();
'ok'
)JS";

// The screens in a desktop-sized window of the real engine: they fit, nothing
// covers anything, the bar is one row, and a PNG of each is kept.
class DesktopScreensFitTest : public ::testing::Test {
protected:
    DesktopScreensFitTest()
        : host_(std::make_shared<GtkWebHost>()), prefs_(std::make_shared<Prefs>()), gui_(test::engineGui(host_, prefs_)) {
        prefs_->setSetup(2);
        host_->addContentView("1");
        std::filesystem::create_directories(folder());
    }
    ~DesktopScreensFitTest() override { test::releaseEngineGui(*host_, gui_); }

    static std::filesystem::path folder() { return std::filesystem::current_path() / "desktop-screens"; }

    bool waitForPage(const std::string& condition) { return test::waitForPage(*host_, condition); }

    // Shows the screen whose page answers the condition, with its fonts in.
    void show(const std::string& condition) {
        ASSERT_TRUE(waitForPage(condition)) << "the screen never showed: " << condition;
        ASSERT_TRUE(waitForPage("document.fonts.status === 'loaded'"));
        ASSERT_EQ(host_->evaluate(CONTROL, LAYOUT_SCRIPT), std::optional<std::string>("ok"));
    }

    std::string ask(const std::string& call) { return host_->evaluate(CONTROL, "vornFit." + call).value_or("<none>"); }

    void expectFits(const std::string& screen) {
        SCOPED_TRACE(screen);
        EXPECT_EQ(ask("outside()"), "");
        EXPECT_EQ(ask("overlaps()"), "");
        EXPECT_TRUE(host_->saveSnapshot(CONTROL, (folder() / (screen + ".png")).string()));
    }

    void render(VornCommand screen) {
        gui_->setScreen(screen);
        gui_->refreshResources();
    }

    std::shared_ptr<GtkWebHost> host_;
    std::shared_ptr<Prefs> prefs_;
    std::shared_ptr<WebGuiCN1> gui_;
};

TEST_F(DesktopScreensFitTest, TheWelcomeCardAndTheWorkspaceQuestionFitAndFocusMovesNothing) {
    render(VornCommand::WELCOME);
    show("document.querySelector(\"a[href*='button=1']\") !== null && document.body.textContent.indexOf('Hello') >= 0");
    expectFits("welcome");
    host_->executeScript(CONTROL, "document.querySelector(\"a[href*='button=1']\").click()");
    show("document.getElementById('workspace-input') !== null");
    expectFits("workspace");
    const std::string before = ask("places()");
    host_->executeScript(CONTROL, "document.getElementById('workspace-input').focus()");
    ASSERT_TRUE(waitForPage("document.activeElement === document.getElementById('workspace-input')"));
    EXPECT_EQ(ask("places()"), before);
    EXPECT_TRUE(host_->saveSnapshot(CONTROL, (folder() / "workspace-focused.png").string()));
}

TEST_F(DesktopScreensFitTest, TheMainScreensTopBarIsOneRowAndItsTextNeverWaitsForAFont) {
    render(VornCommand::MAIN);
    show("document.querySelector('.toolbar') !== null && document.getElementById('vorn-search') !== null");
    expectFits("main");
    EXPECT_EQ(ask("oneRow('.bg-black')"), "");
    // Text shows in a fallback face until a web font is in.
    EXPECT_EQ(ask("fontsShownAtOnce()"), "");
}

TEST_F(DesktopScreensFitTest, TheMainScreensFavouritesAndAppsFitInTheirGrids) {
    auto tables = std::make_shared<test::FakeTables>();
    // Nine favourites: the ninth waits behind "Show All".
    for (int i = 1; i <= 9; ++i) {
        tables->bookmarks.push_back(VornBrowsingEntry{std::to_string(i), "https://site" + std::to_string(i) + ".example/",
                                                      "Favourite number " + std::to_string(i), std::nullopt, false});
    }
    for (const std::string name : {"mail", "files", "chat"}) {
        auto service = std::make_shared<VornServiceRecord>();
        service->setName(name);
        service->setProviderName("App " + name);
        service->setProviderUrl("https://" + name + ".example");
        service->setVisibility(1);
        tables->services.push_back(service);
    }
    gui_->setPersistence(tables);
    render(VornCommand::MAIN);
    show("document.querySelectorAll('a.starred-item').length === 9 && "
         "document.querySelectorAll('a.workspace-app-item').length === 3");
    expectFits("main-favourites");
    EXPECT_EQ(ask("oneRow('.bg-black')"), "");
}

TEST_F(DesktopScreensFitTest, TheSettingsScreenFitsAndMarksTheChosenLanguage) {
    prefs_->setLanguage("cz");
    render(VornCommand::SETTINGS);
    show("document.getElementById('settings-left') !== null");
    expectFits("settings");
    host_->executeScript(CONTROL, "showSettings(3, true)");
    show("!document.getElementById('settings-page-3').classList.contains('hidden')");
    expectFits("settings-language");
    EXPECT_EQ(ask("marked('#set-lang-cz', '#set-lang-en')"), "");
}

TEST_F(DesktopScreensFitTest, TheWorkingAnimationIsTwoHundredSquare) {
    render(VornCommand::WORKING);
    show("document.querySelector('.loading-bar__circle') !== null");
    expectFits("working");
    EXPECT_EQ(ask("size('.app-container > svg')"), "200x200");
}

TEST_F(DesktopScreensFitTest, BlockingDialogsFitAndLeaveTheTopBarClear) {
    struct Row {
        std::string screen;
        std::function<std::int32_t(WebGuiCN1&)> ask;
    };
    const std::vector<Row> rows = {
        {"dialog",
         [](WebGuiCN1& gui) {
             return gui.verifyDialog(std::optional<std::string>("Pay 10 EUR?"), std::optional<std::string>("Shop"));
         }},
        // The small dialog over the screen, as the recovery question uses it.
        {"dialog-small",
         [](WebGuiCN1& gui) {
             return gui.verifyDialog(std::optional<std::string>("All identities are recovered from the backup."),
                                     std::optional<std::string>("Recover the identities?"),
                                     std::optional<std::string>("Recover"), std::optional<std::string>("Cancel"));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.screen);
        render(VornCommand::MAIN);
        show("document.getElementById('vorn-search') !== null && document.querySelector(\"a[href*='button=1']\") === null");
        auto answer = std::async(std::launch::async, [&] { return row.ask(*gui_); });
        show("document.querySelector(\"a[href*='button=1']\") !== null");
        expectFits(row.screen);
        host_->executeScript(CONTROL, "document.querySelector(\"a[href*='button=1']\").click()");
        ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
        EXPECT_EQ(answer.get(), 1);
    }
}

}  // namespace
}  // namespace vorn
