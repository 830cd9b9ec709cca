/*
 * Draws screens and dialogs in a real engine window, once per window size, and checks them by
 * script from inside the page. Each row of a table opens a screen, waits until its page has
 * replaced the former one, runs the common layout checks, compares the row's own answers and then
 * ends or undoes what it opened. A dialog that blocks for its answer runs on a second thread,
 * while the test's thread inspects its page and taps the answer by script. The rows of a test
 * share one window, its preferences and its tabs, so what a row leaves behind is met by the next
 * ones and their order matters. Two further tests follow the settings' back link and compare the
 * shown texts with the text table in three languages.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../../core/CoreTestSupport.h"
#include "../../localfactor/PictureBoardFixture.h"
#include "../TestGui.h"
#include "EngineGui.h"
#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "env/VornScreenPort.h"
#include "env/VornServiceRecord.h"
#include "foundation/text/StringUtils.h"
#include "platform/pictures/PngWriter.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
// The view that the layout script, the waits and the taps run in. A tab's page lives in a view of
// its own, here "1", and is asked for by that id.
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
            // A control in a strip that scrolls is reached by scrolling it.
            function scrolled(e) {
                for (var a = e.parentElement; a; a = a.parentElement) {
                    var s = getComputedStyle(a);
                    if ((s.overflowX === 'auto' || s.overflowX === 'scroll') && a.scrollWidth > a.clientWidth) {
                        return true;
                    }
                }
                return false;
            }
            controls().forEach(function (e) {
                if (scrolled(e)) { return; }
                var b = box(e);
                if (b.l < -0.5 || b.t < -0.5 || b.r > innerWidth + 0.5 || b.b > innerHeight + 0.5) {
                    bad.push(name(e) + ' at ' + [b.l, b.t, b.r, b.b].map(Math.round).join(','));
                }
            });
            return bad.length ? bad.join('; ') + ' (the page ' + innerWidth + 'x' + innerHeight + ')' : '';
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
        // Focusing any control moves no control.
        focusMovesNothing: function () {
            var before = this.places(), moved = [], self = this;
            controls().forEach(function (e) {
                if (typeof e.focus !== 'function') { return; }
                e.focus();
                if (self.places() !== before) { moved.push(name(e)); }
                e.blur();
            });
            return moved.join('; ');
        },
        // Focuses the screen's own text field (not the bar's), if it has one.
        focusField: function () {
            var fields = Array.prototype.filter.call(document.querySelectorAll('input[type=text], input[type=url]'),
                function (e) { return shown(e) && !e.closest('.bg-black'); });
            if (fields.length === 0) { return 'none'; }
            fields[0].focus();
            return 'focused';
        },
        // The page fills its view: no band of nothing lies under it.
        filled: function () {
            var range = document.createRange();
            range.selectNodeContents(document.body);
            var gap = innerHeight - Math.ceil(range.getBoundingClientRect().bottom);
            return gap > 1 ? gap + ' px of the view under the page are empty' : '';
        },
        // The bar's clear cross: without text in the field, then with some.
        clearCross: function () {
            var field = document.getElementById('vorn-search'), cross = document.querySelector('.addressbar__close');
            if (!field || !cross) { return 'no address bar'; }
            var was = field.value, seen = [];
            field.value = '';
            seen.push(shown(cross) ? 'shown' : 'hidden');
            field.value = 'x';
            seen.push(shown(cross) ? 'shown' : 'hidden');
            field.value = was;
            return seen.join(' ');
        },
        // Every tab of the strip keeps a label one can read; past what the
        // row holds, the strip scrolls rather than squeezing them.
        tabsReadable: function () {
            var tabs = Array.prototype.filter.call(document.querySelectorAll('.tabsbar__tab'), function (t) {
                return t.getClientRects().length > 0;
            });
            if (tabs.length === 0) { return 'no tabs'; }
            var narrow = tabs.filter(function (t) {
                var label = t.querySelector('span');
                return !label || label.getBoundingClientRect().width < 48;
            });
            if (narrow.length) { return narrow.length + ' of ' + tabs.length + ' labels too narrow to read'; }
            var current = document.querySelector('.tabsbar__tab--active');
            var c = current ? current.getBoundingClientRect() : null;
            return !c ? 'no current tab' : (c.left < 0 || c.right > innerWidth ? 'the current tab is out of sight' : '');
        },
        // The element lies within the box of its closest ancestor matching the other selector.
        inside: function (selector, box) {
            var e = document.querySelector(selector);
            if (!e) { return 'no ' + selector; }
            var outer = e.closest(box);
            if (!outer) { return 'no ' + box + ' around ' + selector; }
            var a = e.getBoundingClientRect(), b = outer.getBoundingClientRect();
            return a.left >= b.left - 0.5 && a.right <= b.right + 0.5 ? '' : selector + ' is wider than ' + box;
        },
        textOf: function (selector) {
            var e = document.querySelector(selector);
            return e ? e.textContent.trim() : 'no ' + selector;
        },
        // What a reader sees of the element: its text as laid out, or "hidden".
        seen: function (selector) {
            var e = document.querySelector(selector);
            return !e ? 'no ' + selector : shown(e) ? e.innerText.trim() : 'hidden';
        },
        attributeOf: function (selector, name) {
            var e = document.querySelector(selector);
            return e ? String(e.getAttribute(name)) : 'no ' + selector;
        },
        matches: function (selector, pattern) {
            var e = document.querySelector(selector);
            return !e ? 'no ' + selector : new RegExp(pattern).test(e.textContent.trim()) ? '' : e.textContent.trim();
        },
        // A click on the element, then the text of another (or of itself).
        clickThenText: function (selector, other) {
            var e = document.querySelector(selector);
            if (!e) { return 'no ' + selector; }
            e.click();
            var t = document.querySelector(other || selector);
            return t ? t.textContent.trim() : 'no ' + other;
        },
        // An element that is hidden but keeps its place in the layout.
        reserved: function (selector) {
            var e = document.querySelector(selector);
            if (!e) { return 'no ' + selector; }
            return e.getBoundingClientRect().width > 0 && getComputedStyle(e).visibility === 'hidden' ? '' : 'no room kept';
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

// A window size the screens must fit: the whole 1280 by 800 screen, and the
// least the window can be made.
struct WindowSize {
    // Goes into the file name of each picture, so it must differ between sizes, or one size would
    // overwrite the pictures of the other.
    std::string name;
    // Compared exactly with the page's innerWidth, and, against 768, it decides whether the
    // settings are expected in their narrow form.
    std::int32_t width;
    std::int32_t height;
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter in
// messages. Without it a struct like this is printed as raw bytes.
void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.name; }

// Sets only the window's size; whatever else the options hold keeps its default.
GtkWebHost::Options windowOf(const WindowSize& size) {
    GtkWebHost::Options options;
    options.width = size.width;
    options.height = size.height;
    return options;
}

// One of the program's keyboard pictures (1 to 16), as PNG bytes.
Bytes picture(int number = 1) {
    // The file names have two digits: 9 gives "/keyboard/pin_09.png" and 10 gives
    // "/keyboard/pin_10.png".
    const std::string name = (number < 10 ? "/keyboard/pin_0" : "/keyboard/pin_") + std::to_string(number) + ".png";
    // A file that cannot be opened raises nothing here: the stream yields no characters and the
    // result is an empty picture.
    std::ifstream in(std::string(VORN_KEYBOARD_PICTURES) + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every screen and dialog in the real engine's window at each size: it fits,
// nothing covers anything, the bar is one row, focus moves nothing, and a
// PNG of each is kept.
class DesktopScreensFitTest : public ::testing::TestWithParam<WindowSize> {
protected:
    // The initialisers run in the order the members are declared, so the host and the preferences
    // exist before the interface that is built from them.
    DesktopScreensFitTest()
        : host_(std::make_shared<GtkWebHost>(windowOf(GetParam()))),
          prefs_(std::make_shared<Prefs>()),
          gui_(test::engineGui(host_, prefs_)) {
        // The state in which the main screen is expected. Rows that start from the welcome
        // screen's join set it to 0 and put 2 back when they close.
        prefs_->setSetup(2);
        // The tab's view that later rows write pages into and question under the id "1".
        host_->addContentView("1");
        // Made before the first picture is saved. A folder left by an earlier run is no error, and
        // pictures of the same name are written to the same path.
        std::filesystem::create_directories(folder());
    }
    // The order matters. A test that stopped early may still have a dialog waiting on its thread,
    // so the screens are cleaned up first and the thread then gets up to 30 seconds to return,
    // before the interface it uses is released. After a normal end the future has been consumed,
    // is no longer valid, and nothing is waited for.
    ~DesktopScreensFitTest() override {
        gui_->screens().cleanup();
        if (waiting_.valid()) {
            waiting_.wait_for(30s);
        }
        test::releaseEngineGui(*host_, gui_);
    }

    // Relative to the directory the test is started in, not to the sources.
    static std::filesystem::path folder() { return std::filesystem::current_path() / "desktop-screens"; }
    // Screen and size together make the name: "main" at the full size becomes
    // desktop-screens/main-1280x800.png.
    std::string png(const std::string& screen) const {
        return (folder() / (screen + "-" + GetParam().name + ".png")).string();
    }

    bool waitForPage(const std::string& condition) { return test::waitForPage(*host_, condition); }

    // Shows the screen whose page answers the condition, with its fonts and
    // pictures in.
    void show(const std::string& condition) {
        // A page of its own, never the one shown before the screen was asked for.
        ASSERT_TRUE(waitForPage("!window.vornBefore && (" + condition + ")")) << "the screen never showed: " << condition;
        // Measurements taken before the fonts are in would be of another layout. An image counts
        // as complete even when it failed to load, which is why the keyboard rows also ask for a
        // natural width above zero.
        ASSERT_TRUE(waitForPage("document.readyState === 'complete' && document.fonts.status === 'loaded' && "
                                "Array.prototype.every.call(document.images, function (i) { return i.complete; })"));
        // Asked only when the control view has the window to itself. Beside a tab's page it is
        // merely the bar, and its height would never equal the window's.
        if (host_->getLayout().controlScrolls()) {
            // The control view has the whole window once the view is resized,
            // which comes on its own, after a screen beside a tab's page.
            ASSERT_TRUE(waitForPage("innerWidth === " + std::to_string(GetParam().width) +
                                    " && innerHeight === " + std::to_string(GetParam().height)))
                << "the page never had the window's size";
        }
        // Each new document starts with a fresh window object, so the helpers are put in again for
        // every screen shown. The script's last expression is 'ok', which proves that it ran to
        // its end.
        ASSERT_EQ(host_->evaluate(CONTROL, LAYOUT_SCRIPT), std::optional<std::string>("ok"));
    }

    std::string ask(const std::string& call) { return host_->evaluate(CONTROL, "vornFit." + call).value_or("<none>"); }

    // What every screen must be, whatever it shows.
    void expectFits(const std::string& screen) {
        // Names the screen in each failure below, since the checks are the same lines for every
        // screen.
        SCOPED_TRACE(screen);
        // Half a pixel beyond an edge is tolerated for rounding, so a right edge at 480.4 passes
        // in a window 480 wide and one at 481 is reported. Controls in a strip that scrolls
        // sideways are left out.
        EXPECT_EQ(ask("outside()"), "");
        // Two controls collide when they share more than one pixel in both directions: boxes from
        // 0 to 100 and from 99.5 to 200 share half a pixel and pass. A control within another, and
        // a label with its own field, are no collision.
        EXPECT_EQ(ask("overlaps()"), "");
        // The bar's buttons and address in one row; the tab strip, where
        // shown, in a row of its own.
        EXPECT_EQ(ask("oneRow('.toolbar')"), "");
        // Compares the places of all shown controls before and after each focus, so a focus style
        // that adds a border or margin is reported. Every control is blurred again, which leaves
        // the page unfocused for the picture below.
        EXPECT_EQ(ask("focusMovesNothing()"), "");
        // Text shows in a fallback face until a web font is in.
        EXPECT_EQ(ask("fontsShownAtOnce()"), "");
        // Taken last, once the checks have put the focus back, and expected to succeed: a picture
        // that cannot be written fails the row.
        EXPECT_TRUE(host_->saveSnapshot(CONTROL, png(screen)));
    }

    // A lock after one wrong code, its clock held still until the row ends: the
    // countdown draws its page again each time its time moves, which would
    // change the page under the checks.
    std::shared_ptr<VornLocalFactorTimeLock> stillLock() {
        // The scope is kept in the fixture and not in this function, because the screen goes on
        // reading the time after the lock is returned. The row that shows the lock resets it in
        // its close step, once the dialog has ended. Calling this again first ends the scope held
        // before.
        still_.emplace(5'000'000);
        auto lock = std::make_shared<VornLocalFactorTimeLock>();
        lock->setImplicitFailure();
        (void)lock->isLocked(false, VornLocalFactorBaseRecord(), VornCoreChars::fromUtf8(std::string_view("sp")),
                             std::nullopt, false);
        // The lock is asked once at 5,000,000 and the clock then moves on by 1,500, in this order,
        // so that the screen is drawn with some of the time already gone. The "locked" row relies
        // on it: it expects 58 or 59 in the middle place of the countdown.
        still_->clock().set(5'001'500);  // a moment later: the countdown has begun
        return lock;
    }

    // Only asks for the screen; the page arrives later. Anything that reads or clicks the page
    // must first wait with show().
    void render(VornCommand screen) {
        gui_->screens().setScreen(screen);
        gui_->refreshResources();
    }
    // A dialog that waits for its answer on a thread of its own, as a run's.
    void start(std::function<void()> dialog) { waiting_ = std::async(std::launch::async, std::move(dialog)); }
    // Ends the dialog begun by start(). The tap is a script in the page, and the dialog's thread
    // returns once the answer reaches it. A tap whose element is missing throws in the page, ends
    // nothing, and shows up here as the timeout.
    void answered(const std::string& tap) {
        host_->executeScript(CONTROL, tap);
        ASSERT_EQ(waiting_.wait_for(30s), std::future_status::ready) << "the dialog never ended: " << tap;
        // Passes on an exception thrown by the dialog's thread, and leaves the future invalid, so
        // the destructor has nothing more to wait for.
        waiting_.get();
    }
    // The main screen, shown before a dialog opens over it.
    void mainFirst() {
        // The page this brings up no longer carries the mark set before the row. From here on the
        // row's own condition alone tells the dialog from the main screen, so it has to name
        // something the main screen does not have.
        render(VornCommand::MAIN);
        show("document.getElementById('vorn-main') !== null && document.getElementById('vorn-search') !== null");
    }
    // Two steps: the settings' page must be there before its own function showSettings can be
    // called. The open page is element "settings-page-" with the same number, and callers wait for
    // it to lose its "hidden" class, as this returns without waiting.
    void openSettingsPage(int page) {
        render(VornCommand::SETTINGS);
        show("document.getElementById('settings-left') !== null");
        host_->executeScript(CONTROL, "showSettings(" + std::to_string(page) + ", false)");
    }
    // Loads the stored board under the fixture's id. The check is an EXPECT because a fatal
    // assertion needs a function that returns nothing.
    std::shared_ptr<PictureBoardModel> keyboard() {
        auto board = place_.stored();
        EXPECT_TRUE(board->load(test::BOARD_ID));
        board->setEntryProfile();
        return board;
    }

    // Declared before the interface and so destroyed after it.
    std::shared_ptr<GtkWebHost> host_;
    std::shared_ptr<Prefs> prefs_;
    std::shared_ptr<WebGuiViews> gui_;
    test::BoardPlace place_;
    // Held by the fixture because the dialog's thread works on the board by reference; a board
    // local to the step that opens the row would be gone while the keyboard is still shown.
    std::shared_ptr<PictureBoardModel> board_;
    // One dialog at a time. The future comes from std::async, so replacing or destroying it while
    // the dialog still waits would block until that thread returns. Each row with a waiting dialog
    // therefore needs a tap that ends it.
    std::future<void> waiting_;
    // Empty except while a lock's countdown is shown.
    std::optional<test::ClockScope> still_;
    // The workflow a shown story's buttons report to.
    class Flow : public VornScreenPort {
    public:
        // The story is only looked at here, so this port reports no technology and no environment
        // and ignores what it is told. It is a member of the fixture because the dialog is handed
        // a reference to it.
        std::optional<VornTechnology> getVornTechnology() override { return std::nullopt; }
        void setRecallConfirmReplica(bool) override {}
        bool getRecallConfirmReplica() override { return false; }
        std::shared_ptr<VornCoreEnv> getVornCoreEnv() override { return nullptr; }
    } flow_;
};

// One screen of the table: how it is opened, when it shows, what it must
// answer besides the common checks, and the tap that ends a waiting dialog.
struct Screen {
    // Used in the failure trace and in the file name of the picture, so a repeated name would
    // overwrite an earlier picture.
    std::string name;
    // Runs when the loop reaches the row, not when the table is built. It may pass through other
    // screens and wait for them, but it leaves the waiting for its final page to the loop.
    std::function<void()> open;
    // A script expression that is joined with the test for a new page, so it is asked repeatedly
    // and must not change the page.
    std::string shownWhen;
    // Pairs of a call on the page's helpers and the exact text it must answer; "" stands for
    // nothing wrong.
    std::vector<std::pair<std::string, std::string>> answers;
    // A script that answers the dialog. It is empty when nothing waits on the second thread, and
    // must not be empty when something does.
    std::string tap;
    // Undoes what would disturb later rows, after the tap has ended the dialog. Null when there is
    // nothing to undo.
    std::function<void()> close;
};

// A link's code as the first installation shows it: long, without blanks.
const std::string LINK_CODE =
    "kelmar://callback?r3Url=https%3A%2F%2F127.0.0.1%3A52817%2FVUX%2Fservices%2FR3&localIndex=KELMAR%23%23%23VORN-MGMT"
    "%2FlocalLink&LocalLinkSecret=oPN5%2Fq13pHfOchY%2FxUDIJsNVuTVw1MhfnWzkkR0WyG0%3D&type=qr";

// The picture a meeting room shows both sides: 96 pixels a side, in 4 by 4 colours.
Bytes roomPicture() {
    std::vector<std::uint32_t> argb(96 * 96);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        // The square a pixel lies in, 24 pixels a side, counted 0 to 15 by rows. Pixel 5000 is in
        // row 52 and column 8, so it gives (52 / 24) * 4 + 8 / 24 = 8.
        const std::size_t cell = (i / 96 / 24) * 4 + (i % 96) / 24;
        // Opaque, with a colour that grows with the square: square 8 gives 0xFF785028. Even square
        // 15 gives 0xE1, 0x96 and 0x4B, so no channel overflows into the next and the sixteen
        // colours differ.
        argb[i] = 0xFF000000U | static_cast<std::uint32_t>(cell * 0x0F0A05U);
    }
    return PngWriter::write(argb, 96, 96);
}

// Clicks the first link whose address carries button=1. In the question dialogs this makes the
// call return 1; on the welcome screen it leads on to the workspace field.
const std::string BUTTON_ONE = "document.querySelector(\"a[href*='button=1']\").click()";
// The counterpart for cards whose link carries button=0, such as the error messages and the lock.
const std::string BUTTON_ZERO = "document.querySelector(\"a[href*='button=0']\").click()";
// The count is asked first because every() is true for an empty list, so a page without any key
// would pass. A natural width above zero means that the picture was really decoded, not just
// finished loading.
const std::string KEYS_SHOWN =
    "Array.from(document.querySelectorAll('img.code-item')).length > 0 && "
    "Array.from(document.querySelectorAll('img.code-item')).every(function (i) { return i.naturalWidth > 0; })";

// Walks one table in one window. Before each row the shown page is marked, and a row counts as
// shown only on a page without the mark, so the check never runs on the screen before it. Rows are
// not independent: tabs added by one are there for those after it, and "result-over-a-page" needs
// the page that "browser" opened.
TEST_P(DesktopScreensFitTest, EveryScreenAndDialogFitsTheWindow) {
    const auto bookmarksAndApps = [this] {
        auto tables = std::make_shared<test::FakeTables>();
        // Nine favourites: the ninth waits behind "Show All".
        for (int i = 1; i <= 9; ++i) {
            tables->bookmarks.push_back(VornBrowsingEntry{std::to_string(i), "https://site" + std::to_string(i) +
                                                          ".example/", "Favourite number " + std::to_string(i),
                                                          std::nullopt, false});
        }
        // Three services with visibility 1, matching the three app items the row waits for.
        for (const std::string name : {"mail", "files", "chat"}) {
            auto service = std::make_shared<VornServiceRecord>();
            service->setName(name);
            service->setProviderName("App " + name);
            service->setProviderUrl("https://" + name + ".example");
            service->setVisibility(1);
            tables->services.push_back(service);
        }
        // Replaces the tables behind all screens, not just the main one. The row that calls this
        // puts empty tables back when it closes.
        gui_->screens().context().setPersistence(tables);
    };
    // A dialog over the main screen, asked on a thread of its own.
    const auto overMain = [this](std::function<void()> dialog) {
        // The dialog is captured by value, because the parameter of the outer function is gone by
        // the time the row is opened. What the dialog itself captured by reference are locals of
        // the test, which outlive the loop.
        return [this, dialog] {
            mainFirst();
            start(dialog);
        };
    };
    const std::optional<std::string> none;
    const auto text = [](const char* t) { return std::optional<std::string>(t); };
    // Building the table opens nothing; it only stores the steps. The small helpers above are used
    // by reference from these steps, also on the dialog's thread, so they must stay in scope until
    // the loop has ended.
    const std::vector<Screen> screens = {
        {"welcome", [this] { render(VornCommand::WELCOME); },
         "document.querySelector(\"a[href*='button=1']\") !== null && document.body.textContent.indexOf('Hello') >= 0",
         {}, "", nullptr},
        {"workspace",
         [this] {
             render(VornCommand::WELCOME);
             show("document.querySelector(\"a[href*='button=1']\") !== null");
             // The workspace field has no command of its own here: it is reached as a user reaches
             // it, by the welcome screen's first button.
             host_->executeScript(CONTROL, BUTTON_ONE);
         },
         "document.getElementById('workspace-input') !== null", {}, "", nullptr},
        {"main", [this] { render(VornCommand::MAIN); },
         "document.querySelector('.toolbar') !== null && document.getElementById('vorn-search') !== null",
         {{"clearCross()", "hidden shown"}}, "", nullptr},
        {"main-favourites",
         [&] {
             // The tables must be in place before the screen is drawn, since the row waits for
             // nine favourites and three apps on that page.
             bookmarksAndApps();
             render(VornCommand::MAIN);
         },
         "document.querySelectorAll('a.starred-item').length === 9 && "
         "document.querySelectorAll('a.workspace-app-item').length === 3",
         {}, "", [this] { gui_->screens().context().setPersistence(std::make_shared<test::FakeTables>()); }},
        {"settings", [this] { render(VornCommand::SETTINGS); }, "document.getElementById('settings-left') !== null",
         {}, "", nullptr},
        {"tabs", [this] { render(VornCommand::TABS_MOBILE); }, "document.querySelector('.tab-items') !== null", {},
         "", nullptr},
        {"settings-code", [this] { openSettingsPage(1); },
         "!document.getElementById('settings-page-1').classList.contains('hidden')", {}, "", nullptr},
        {"settings-name", [this] { openSettingsPage(2); },
         "!document.getElementById('settings-page-2').classList.contains('hidden')", {}, "", nullptr},
        {"settings-language",
         [this] {
             // Set before the page is drawn, so that Czech is the choice to be marked and English
             // the one to compare it with. Closing the row returns to English for the rows that
             // look for English words.
             prefs_->setLanguage("cz");
             openSettingsPage(3);
         },
         "!document.getElementById('settings-page-3').classList.contains('hidden')",
         {{"marked('#set-lang-cz', '#set-lang-en')", ""}}, "", [this] { prefs_->setLanguage("en"); }},
        {"settings-sound", [this] { openSettingsPage(4); },
         "!document.getElementById('settings-page-4').classList.contains('hidden')", {}, "", nullptr},
        {"settings-confirmations",
         [this] {
             // Chosen before the page is drawn, so that confirmation 1 is the marked choice and 0
             // the plain one.
             prefs_->setSecurityLevel(1);
             openSettingsPage(5);
         },
         "!document.getElementById('settings-page-5').classList.contains('hidden')",
         {{"marked('#set-confirm-1', '#set-confirm-0')", ""}}, "", nullptr},
        {"working", [this] { render(VornCommand::WORKING); }, "document.querySelector('.loading-bar__circle') !== null",
         {{"size('.app-container > svg')", "200x200"}}, "", nullptr},
        {"result",
         [&] {
             // With the status Green the finished page is titled "Done"; the next row ends a run
             // with a default result and gets "Error".
             gui_->screens().runPages().setProcessStatus(VornProcessStatus::Green);
             gui_->screens().setMainStatus(text("You are signed in to Example Bank."));
             render(VornCommand::FINISH);
         },
         "document.body.id === 'vorn-finish'", {{"textOf('.home-intro__top')", "Done"}}, "", nullptr},
        {"result-failed",
         [this] {
             // The main page in between separates the two results: both have the body id
             // "vorn-finish", so the id alone would not tell them apart.
             mainFirst();
             gui_->screens().runPages().beginRun();
             gui_->screens().endRun(Screens::RunEnd{});
         },
         "document.body.id === 'vorn-finish'", {{"textOf('.home-intro__top')", "Error"}}, "", nullptr},
        // The question dialogs.
        {"dialog",
         overMain([&] { EXPECT_EQ(gui_->screens().verifyDialog(text("Pay 10 EUR?"), text("Shop")), 1); }),
         "document.querySelector(\"a[href*='button=1']\") !== null", {}, BUTTON_ONE, nullptr},
        {"dialog-icon",
         overMain([&] {
             // Runs on the dialog's thread and returns only when the tap comes. The expected 1 is
             // the button that the row's tap clicks, so the row also checks the way of the answer
             // back to the caller.
             EXPECT_EQ(gui_->screens().verifyDialog(text("Sign in to Example Bank?"), text("Example Bank"),
                                          OptBytes(picture())),
                       1);
         }),
         "document.querySelector('.dialog-img img') !== null", {}, BUTTON_ONE, nullptr},
        // The small dialog over the screen, as the recovery question uses it.
        {"dialog-small",
         overMain([&] {
             // Called with labels for both buttons, unlike the rows above, which leave them out.
             EXPECT_EQ(gui_->screens().verifyDialog(text("All identities are recovered from the backup."),
                                          text("Recover the identities?"), text("Recover"), text("Cancel")),
                       1);
         }),
         "document.querySelector(\"a[href*='button=1']\") !== null", {}, BUTTON_ONE, nullptr},
        {"dialog-picture",
         overMain([&] { EXPECT_EQ(gui_->screens().verifyIcon(text("Is this your picture?"), OptBytes(picture())), 1); }),
         "document.querySelector('.dialog-img img') !== null", {}, BUTTON_ONE, nullptr},
        {"dialog-markup",
         overMain([&] {
             EXPECT_EQ(gui_->screens().verifyHtmlDialog(text("<p><b>Example Bank</b> asks you to confirm a payment of "
                                                   "<b>10 EUR</b> to <i>Shop</i>.</p>")),
                       1);
         }),
         "document.querySelector(\"a[href*='button=1']\") !== null", {}, BUTTON_ONE, nullptr},
        // The messages that wait for their OK.
        {"message",
         overMain([&] { gui_->screens().displayIconBlockingDialog(text("Your identity was renewed."), text("Example Bank")); }),
         "document.querySelector(\"a[href*='button=1']\") !== null", {}, BUTTON_ONE, nullptr},
        {"message-markup",
         overMain([&] { gui_->screens().displayBlockingHtmlDialog(text("<p>The server <b>vux.example</b> says hello.</p>")); }),
         "document.querySelector(\"a[href*='button=0']\") !== null", {}, BUTTON_ZERO, nullptr},
        {"input",
         overMain([&] {
             // The third text is what the field starts with. The tap sends the field untouched, so
             // the same "jane" must come back.
             EXPECT_EQ(gui_->screens().getText(text("Your login"), text("The name you sign in with at the shop."),
                                     text("jane")),
                       text("jane"));
         }),
         "document.getElementById('vorn-text-input') !== null", {}, "sendText()", nullptr},
        // The ends of a run that went wrong.
        {"error",
         overMain([&] { gui_->screens().errorBlockingDialog(text("The server could not be reached.")); }),
         "document.querySelector(\"a[href*='button=0']\") !== null", {}, BUTTON_ZERO, nullptr},
        {"warning",
         overMain([&] { gui_->screens().displayWarning(text("Warning"), text("Your identity is used elsewhere."), none); }),
         "document.querySelector(\"a[href*='button=1']\") !== null", {}, BUTTON_ONE, nullptr},
        {"message-lasting",
         [&] {
             // Shown on the run's screen.
             gui_->screens().setScreen(VornCommand::AUTH);
             // Returns without an answer, so it is called on the test's own thread and the row has
             // no tap; the close step takes the message away.
             gui_->screens().displayNonBlockingDialog(text("The login goes on on your other device."), none);
         },
         "document.querySelector(\"a[href*='button=1']\") !== null", {}, "", [this] { gui_->screens().cleanup(); }},
        {"confirmation-picture",
         [&] {
             mainFirst();
             // This one does not wait either, and hideDialog() ends it when the row closes.
             gui_->screens().displayIconConfirmationNonBlocking(text("Confirm on your other device."), OptBytes(picture()));
         },
         "document.querySelector('.dialog-img img') !== null", {}, "", [this] { gui_->screens().hideDialog(); }},
        // Scanning: the settings' two entries, the screen while a picture is
        // asked for, the typed code's question and the warning of a refused picture.
        {"scan-entries", [this] { render(VornCommand::SETTINGS); },
         "document.querySelector(\"a[onclick*='command=SCAN']\") !== null && "
         "document.querySelector(\"a[onclick*='command=ENTER_CODE']\") !== null",
         {}, "", nullptr},
        {"scan", [this] { render(VornCommand::SCAN); }, "document.body.id === 'vorn-scan' && "
         "document.querySelector('.home-intro__top') !== null", {{"textOf('.home-intro__top')", "Scan a QR code"}}, "",
         nullptr},
        {"enter-code", overMain([&] { gui_->screens().codes().enterCode(); }), "document.getElementById('vorn-text-input') !== null",
         {}, "sendText()", nullptr},
        {"scan-refused",
         overMain([&] { gui_->screens().displayWarning(text("Error"), text("The picture holds no QR code."), none); }),
         "document.querySelector(\"a[href*='button=1']\") !== null", {{"textOf('.home-intro__top')", "Error"}},
         BUTTON_ONE, nullptr},
        // The QR code of a link, with its whole text under it, and the keyboards.
        {"qr",
         [&] {
             mainFirst();
             // Does not block, so it needs no second thread. The row checks that the code's text
             // is shown in full and that it stays within its card, though it has no blank to break
             // at.
             gui_->screens().displayQRCode(text(LINK_CODE.c_str()), [] {});
         },
         "document.querySelector('img.qr') !== null && document.querySelector('img.qr').naturalWidth > 0",
         {{"textOf('#qr-text')", LINK_CODE}, {"inside('#qr-text', '.home-intro')", ""}}, "",
         [this] { gui_->screens().hideQRCode(); }},
        {"keyboard",
         [&] {
             mainFirst();
             // Prepared on the test's thread before the dialog starts, so the second thread finds
             // a finished board.
             board_ = keyboard();
             start([&] {
                 gui_->screens().getPictureBoardStory(*board_, text("Personal code"), text("Tap your pictures"), text("pc"), 0);
             });
         },
         KEYS_SHOWN + " && document.querySelectorAll('img.code-item').length === 16", {}, "document.getElementById('cancel').click()",
         nullptr},
        {"keyboard-new-pin",
         [&] {
             mainFirst();
             board_ = keyboard();
             // Switched before the story is asked for, so its first page already has the other
             // form. The row therefore waits for loaded keys and the switch back, but not for
             // sixteen pictures.
             board_->toggle(0);
             start([&] {
                 gui_->screens().getPictureBoardStory(*board_, text("New personal code"), text("Choose your code"), text("pc"), 1);
             });
         },
         KEYS_SHOWN + " && document.getElementById('select') !== null", {}, "document.getElementById('cancel').click()",
         nullptr},
        // A new code on the picture keyboard: its hint, the switch to the PIN keyboard.
        {"keyboard-new-code",
         [&] {
             mainFirst();
             board_ = keyboard();
             start([&] {
                 gui_->screens().getPictureBoardStory(*board_, text("Create your personal code"),
                                            text("Choose at least 4 pictures."), text("pc"), 1);
             });
         },
         KEYS_SHOWN + " && document.querySelectorAll('img.code-item').length === 16 && "
                      "document.getElementById('select') !== null",
         {}, "document.getElementById('cancel').click()", nullptr},
        // Four pictures chosen: a dot for each, and its Continue.
        {"keyboard-chosen",
         [&] {
             mainFirst();
             board_ = keyboard();
             // Chosen on the board before it is shown. Picture 3 comes twice, so four dots mean
             // that each choice is counted, not each different picture.
             for (const int picture : {3, 14, 3, 9}) {
                 board_->addRealChosen(picture);
             }
             start([&] {
                 gui_->screens().getPictureBoardStory(*board_, text("Personal code"), text("Enter your personal code"),
                                            text("pc"), 0);
             });
         },
         KEYS_SHOWN + " && document.querySelectorAll('#pin-box span').length === 4 && "
                      "!document.getElementById('ok').classList.contains('hidden')",
         {}, "document.getElementById('cancel').click()", nullptr},
        // The new code entered twice did not match.
        {"keyboard-wrong-code",
         overMain([&] { gui_->screens().errorBlockingDialog(text("The personal codes are not the same.")); }),
         "document.querySelector(\"a[href*='button=0']\") !== null", {}, BUTTON_ZERO, nullptr},
        // Too many wrong codes: the lock and the time it still holds.
        {"locked",
         overMain([&] { gui_->screens().displayLockedLf(stillLock()); }),
         // In the frame of the other run screens, its time in a place of its own.
         "document.querySelector('.home-template .home-intro #unlock-time') !== null && "
         "/^\\d+:5[89]:\\d+$/.test(document.getElementById('unlock-time').textContent)",
         {}, BUTTON_ZERO, [this] { still_.reset(); }},
        // An off-line login: one card with the login name and the one-time password.
        {"one-time-password",
         overMain([&] {
             // Blocks like the questions do, and is ended by the link with button=1; the copy
             // button does not end it.
             gui_->screens().displayOneTimePassword(text("One-time password"), text("ref-user"), text("EKGg"));
         }),
         "document.getElementById('otp-copy') !== null", {{"textOf('#otp-password')", "EKGg"}}, BUTTON_ONE, nullptr},
        // The servers the user has, each with its one-time password and its removal.
        {"settings-servers", [this] { openSettingsPage(SettingsScreens::SERVERS_PAGE); },
         "!document.getElementById('settings-page-6').classList.contains('hidden')", {}, "", nullptr},
        // The replica keyboard: the pictures another installation shows.
        {"keyboard-replica",
         overMain([&] {
             std::vector<OptBytes> pictures;
             // Sixteen pictures for the four by four places asked for below, one for each key the
             // row counts.
             for (int n = 1; n <= 16; ++n) {
                 pictures.emplace_back(picture(n));
             }
             gui_->screens().getReplicaStory(4, 4, pictures);
         }),
         KEYS_SHOWN + " && document.querySelectorAll('img.code-item').length === 16", {},
         "document.getElementById('cancel').click()", nullptr},
        // A content page that could not be loaded: the page that says why.
        {"error-page",
         [this] {
             // The failure is made by hand, so the row does not depend on what a name server
             // answers or when. The name ends in "invalid", a domain reserved for names that never
             // resolve.
             WebHost::LoadError error;
             error.failure = WebHost::LoadFailure::NAME_NOT_FOUND;
             error.url = "https://nosuchhost.invalid/";
             error.host = "nosuchhost.invalid";
             // The load asks for the browser screen's page itself: one page, not two
             // that would both answer the screen's condition.
             gui_->screens().loadPage(error.url);
             // Comes after the load it belongs to. The page is written into the tab's view, while
             // the wait below it looks at the bar in the control view.
             host_->showErrorPage("1", error.url, gui_->loadErrorHtml(error));
         },
         "document.body.id === 'vorn-browser'", {}, "",
         [this] {
             // The page is written into the view in turn: each question is a round trip.
             const auto deadline = std::chrono::steady_clock::now() + 30s;
             // The body is tested for null because a question can arrive while one document is
             // replacing another. The loop ends on the host's name or after 30 seconds and reports
             // nothing itself; the check after it does.
             while (host_->evaluate("1", "document.body ? document.body.innerText : ''").value_or("").find(
                        "nosuchhost.invalid") == std::string::npos &&
                    std::chrono::steady_clock::now() < deadline) {
             }
             EXPECT_NE(host_->evaluate("1", "document.body.innerText").value_or("").find("nosuchhost.invalid"),
                       std::string::npos);
             // The error page must not need scrolling sideways, at the least window size too.
             EXPECT_EQ(host_->evaluate("1", "document.documentElement.scrollWidth <= innerWidth ? 'fits' : 'wider'"),
                       std::optional<std::string>("fits"));
         }},
        // A join whose page could not be had: the screen again, the name kept, the reason told.
        {"workspace-failed",
         [this] {
             // Makes the welcome screen offer the join; the close step returns to the set-up state
             // that the following rows expect.
             prefs_->setSetup(0);
             render(VornCommand::WELCOME);
             show("document.querySelector(\"a[href*='button=1']\") !== null");
             host_->executeScript(CONTROL, BUTTON_ONE);
             show("document.getElementById('workspace-input') !== null");
             // The join that the field's confirm starts, run here to its end, so that
             // its pages and the tab's layout are asked for before the failure
             // comes: a load's failure only ever follows the load.
             gui_->screens().dialogs().setAnswerStr(std::string("nosuchworkspace.invalid"));
             gui_->screens().mainPage().workspaceJoin();
             // Stops this step alone when it fails. The failure reported below must be for the
             // address that was really asked for.
             ASSERT_EQ(gui_->screens().dialogs().getAnswerStr(), std::optional<std::string>("https://nosuchworkspace.invalid/kelmar-join"));
             WebHost::LoadError error;
             error.failure = WebHost::LoadFailure::NAME_NOT_FOUND;
             error.url = "https://nosuchworkspace.invalid/kelmar-join";
             error.host = "nosuchworkspace.invalid";
             // Reports the failure for the tab's view. The screen that follows must show the bare
             // name again in its field, not the completed address.
             gui_->showLoadError("1", error);
         },
         "document.getElementById('workspace-error') !== null && "
         "document.getElementById('workspace-input').value === 'nosuchworkspace.invalid'",
         {{"textOf('#workspace-error')", "The workspace nosuchworkspace.invalid could not be reached. No server named "
                                         "nosuchworkspace.invalid could be found. Check the address for a typing error."}},
         "",
         [this] { prefs_->setSetup(2); }},
        // Six tabs: each label readable, the buttons where they were.
        {"six-tabs",
         [this] {
             const auto tabs = gui_->screens().tabStrip().getTabControl();
             // Titles far longer than a tab is wide, so the strip has to shorten or scroll. The
             // row waits for at least six tabs, which allows for one that was there before, and
             // the tabs remain for the rows after it.
             for (int i = 1; i <= 6; ++i) {
                 const auto tab = tabs->addTab();
                 tab->addHistory("A page with a long title number " + std::to_string(i),
                                 "https://site" + std::to_string(i) + ".example/", true);
             }
             render(VornCommand::BROWSER);
         },
         "document.querySelectorAll('.tabsbar__tab').length >= 6", {{"tabsReadable()", ""}, {"oneRow('.tabsbar')", ""}},
         "", nullptr},
        // The link's screens on the way: the second installation's question
        // with the room's picture, the first one's display of that picture,
        // and the story of pictures a link by story shows and asks for.
        {"replica-confirm",
         overMain([&] {
             EXPECT_EQ(gui_->screens().verifyIcon(text("Confirm the replica with the code shown on the other device."),
                                        OptBytes(roomPicture())),
                       1);
         }),
         "document.querySelector('.dialog-img img') !== null", {}, BUTTON_ONE, nullptr},
        {"replica-prepared",
         [&] {
             mainFirst();
             // The first device only displays the picture and waits for nobody, unlike the
             // question in the row before.
             gui_->screens().displayIconConfirmationNonBlocking(text("Enter this code on the other device."),
                                                      OptBytes(roomPicture()));
         },
         "document.querySelector('.dialog-img img') !== null", {}, "", [this] { gui_->screens().hideDialog(); }},
        {"replica-story-shown",
         [&] {
             mainFirst();
             std::vector<OptBytes> pictures;
             for (int n = 1; n <= 16; ++n) {
                 pictures.emplace_back(picture(n));
             }
             // Sixteen pictures go in, but the row expects four on the page: the story made from
             // the board is shown, not the board.
             gui_->screens().htmlWaitingReplicaDialog(text("story"), gui_->screens().createReplicaStory(4, 4, pictures), flow_);
         },
         KEYS_SHOWN + " && document.querySelectorAll('img.code-item').length === 4", {}, "",
         [this] { gui_->screens().cleanup(); }},
        // The browser: the bar over the tab's page, nothing between them.
        {"browser",
         [this] {
             // Gives the tab a page of its own before the browser screen is drawn around it. The
             // next row's result is laid over this page.
             host_->loadHtml("1", "<html><body><h1>A page of the tab</h1></body></html>");
             render(VornCommand::BROWSER);
         },
         // Once the view has taken its page's height (30 s at most).
         "document.body.id === 'vorn-browser' && (function () { var r = document.createRange();"
         " r.selectNodeContents(document.body); return innerHeight - r.getBoundingClientRect().bottom <= 1; })()",
         {{"filled()", ""}}, "", nullptr},
        // A run's result over that page: the card has the window, Done in view.
        {"result-over-a-page",
         [this] {
             // Begins and ends a run without going to the main screen first, so the result has to
             // take the window back from the tab's page. That is the case in which show() waits
             // for the control view to grow.
             gui_->screens().runPages().beginRun();
             gui_->screens().endRun(Screens::RunEnd{});
         },
         "document.body.id === 'vorn-finish'", {{"textOf('.home-intro__top')", "Error"}}, "", nullptr},
    };
    // The page has the window's whole size.
    render(VornCommand::MAIN);
    show("document.body.id === 'vorn-main'");
    // Both sides are texts such as "1280x800". Were the page smaller than the window, the fit
    // checks below would measure against the wrong edges.
    EXPECT_EQ(host_->evaluate(CONTROL, "innerWidth + 'x' + innerHeight"),
              std::optional<std::string>(std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height)));
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        // The mark lives on the window object of the page now shown and vanishes with it. The
        // answer 'y' confirms that it is set before the row opens its screen; otherwise the old
        // page could satisfy the row's condition.
        ASSERT_EQ(host_->evaluate(CONTROL, "window.vornBefore = true; 'y'"), std::optional<std::string>("y"));
        screen.open();
        show(screen.shownWhen);
        expectFits(screen.name);
        // Asked after the common checks and their picture, so an answer that changes the page does
        // not appear in that picture.
        for (const auto& [call, expected] : screen.answers) {
            EXPECT_EQ(ask(call), expected) << call;
        }
        // The field keeps the focus here, unlike in the focus check, so the second picture shows
        // it in use. Screens without a text field of their own answer "none" and get one picture.
        if (ask("focusField()") == "focused") {
            // The screen with its own field in use.
            EXPECT_TRUE(host_->saveSnapshot(CONTROL, png(screen.name + "-focused")));
        }
        // Must come before the close step: a dialog still waiting would hold its thread, and the
        // next row could not start one.
        if (!screen.tap.empty()) {
            answered(screen.tap);
        }
        if (screen.close) {
            screen.close();
        }
    }
}

// The settings' way back: in a window wide enough for the list beside the
// open page (whose item the list marks) it leaves the settings; in a narrow
// one, where the open page takes the list's place, it shows the list again.
TEST_P(DesktopScreensFitTest, TheSettingsBackLinkLeadsBackFromWhereTheUserIs) {
    // The width at which the settings change their form: 480 is narrow, 1280 is wide.
    const bool narrow = GetParam().width < 768;
    openSettingsPage(3);
    show("!document.getElementById('settings-page-3').classList.contains('hidden')");
    // offsetParent is null for an element that is not displayed, so this tells whether the list
    // still stands beside the page.
    EXPECT_EQ(host_->evaluate(CONTROL, "document.getElementById('settings-left').offsetParent === null ? 'page' : 'both'"),
              std::optional<std::string>(narrow ? "page" : "both"));
    if (!narrow) {
        // Beside the page, the list marks the item whose page it is.
        EXPECT_EQ(ask("marked(\"#settings-left a[onclick*='showSettings(3,']\", "
                      "\"#settings-left a[onclick*='showSettings(2,']\")"),
                  "");
    }
    host_->executeScript(CONTROL, "document.querySelector('.header__back').click()");
    // In the narrow window the link works within the same document, so the list's return and the
    // page's disappearance are what is waited for.
    if (narrow) {
        show("document.getElementById('settings-left').offsetParent !== null && "
             "document.getElementById('settings-page-3').classList.contains('hidden')");
        // The way back in the narrow form must not have left the settings.
        EXPECT_EQ(gui_->screens().context().getScreenType(), VornCommand::SETTINGS);
        expectFits("settings-back");
    } else {
        show("document.body.id === 'vorn-main'");
    }
}

// The screens that tell the user what happened, each in every language of
// the text table and at both sizes: told once, in the words of the table,
// in one card style; a launch refused while a card is open is told above it.
// Every row is checked on the texts shown and kept as a picture.
TEST_P(DesktopScreensFitTest, EachScreenTellsWhatHappenedInTheUsersLanguage) {
    // Kept for the whole test, because its language is switched in place: the screens and the
    // expected texts come from the same table.
    const auto table = gui_->screens().context().getVornRes();
    const auto t = [&](std::optional<std::string> (VornRes::*getter)() const) {
        return ((*table).*getter)().value_or("<none>");
    };
    using Answers = std::vector<std::pair<std::string, std::string>>;
    // Like the rows of the first test, but run once per language, so a row must leave things as it
    // found them or be marked as one that comes later.
    struct Row {
        std::string name;
        std::function<void()> open;
        std::string shownWhen;
        // A function and not a list, because the expected texts have to be read after the language
        // is set; a list would be fixed when the table is built.
        std::function<Answers()> answers;
        std::string tap;
        std::function<void()> close;
        // The row clicks the settings' choice for the current language, which exists for "en" and
        // "cz"; it is skipped for "sk".
        bool czechChoiceOnly = false;  // rows that use a language the settings offer
        // Tabs opened by such a row stay, and their strip would then stand over every later
        // screen. These rows are therefore kept for a second pass over the languages.
        bool afterOthers = false;      // it leaves a tab strip: the other rows come first
    };
    // Stands for the whole test, so that a notice lasts until a row moves the time on.
    test::FakeClockScope clock;
    // Held outside the table so that the row's open step can claim it and its close step give it
    // back. As long as it is held, a login counts as running.
    std::shared_ptr<void> running;  // the login whose card is open
    const auto card = [this](std::function<void()> dialog) {
        return [this, dialog] {
            mainFirst();
            start(dialog);
        };
    };
    const std::vector<Row> rows = {
        {"launch-told-over-the-card",
         [&] {
             mainFirst();
             running = gui_->screens().claimLogin();
             ASSERT_TRUE(running);
             start([&] { gui_->screens().displayWarning(t(&VornRes::get_warning), t(&VornRes::get_message_pfsp), std::nullopt); });
             // The card must be up before the launch is refused, since the row is about a notice
             // that appears over an open card.
             show("document.querySelector(\"a[href*='button=1']\") !== null");
             // The loop's mark went away with the page it was set on. Marking the card's page as
             // well makes the row wait for the page drawn after the refusal.
             ASSERT_EQ(host_->evaluate(CONTROL, "window.vornBefore = true; 'y'"), std::optional<std::string>("y"));
             gui_->screens().refuseLaunchWhileRunning("handed over");
         },
         "document.getElementById('vorn-notice') !== null",
         [&] {
             // The notice is there and the card under it still has its own title and text, so the
             // refusal has not replaced the message.
             return Answers{{"seen('#vorn-notice')", t(&VornRes::get_login_running)},
                            {"seen('.home-intro__top')", t(&VornRes::get_warning)},
                            {"seen('h4')", t(&VornRes::get_message_pfsp)}};
         },
         BUTTON_ONE,
         [&] {
             running.reset();
             // Moves the clock by the notice's full lifetime, so it has run out before the next
             // row is drawn.
             clock.advance(Screens::NOTICE_MILLIS);
         }},
        {"warning-one-style",
         card([&] { gui_->screens().displayWarning(t(&VornRes::get_error), t(&VornRes::get_message_usp), std::nullopt); }),
         "document.querySelector(\"a[href*='button=1']\") !== null",
         [&] {
             return Answers{{"seen('.home-intro__top')", t(&VornRes::get_error)},
                            {"seen('h4')", t(&VornRes::get_message_usp)}};
         },
         BUTTON_ONE, nullptr},
        {"one-time-password",
         card([&] { gui_->screens().displayOneTimePassword(t(&VornRes::get_otp_login), std::string("ref-user"), std::string("EKGg2931")); }),
         "document.getElementById('otp-copy') !== null",
         [&] {
             // The click comes last because it changes the button's text from the one checked just
             // before it.
             return Answers{{"seen('.home-intro__top')", t(&VornRes::get_otp_login)},
                            {"seen('dt')", t(&VornRes::get_otp_label_login)},
                            {"seen('#otp-login-name')", "ref-user"},
                            {"seen('#otp-password')", "EKGg2931"},
                            {"seen('#otp-copy')", t(&VornRes::get_copy)},
                            {"clickThenText('#otp-copy')", t(&VornRes::get_copied)}};
         },
         BUTTON_ONE, nullptr},
        {"declined",
         [&] {
             // A red status with the reason that the user did not accept. The page is expected to
             // be titled as declined and to carry the information icon.
             gui_->screens().setupDisplay(t(&VornRes::get_reason_failure_not_accept_user), VornProcessStatus::Red, std::nullopt,
                                std::nullopt, std::nullopt, -1, std::nullopt);
             render(VornCommand::FINISH);
         },
         "document.body.id === 'vorn-finish'",
         [&] {
             return Answers{{"seen('.home-intro__top')", t(&VornRes::get_declined)},
                            {"seen('h4')", t(&VornRes::get_reason_failure_not_accept_user)},
                            {"attributeOf('.dialog-img use', 'xlink:href')", "sprite.svg#icon-info-circle"}};
         },
         "", nullptr},
        {"lock-time",
         card([&] { gui_->screens().displayLockedLf(stillLock()); }),
         "document.getElementById('unlock-time') !== null",
         [&] { return Answers{{"matches('#unlock-time', '^\\\\d+:\\\\d\\\\d:\\\\d\\\\d$')", ""}}; }, BUTTON_ZERO,
         [this] { still_.reset(); }},
        {"servers-page", [this] { openSettingsPage(SettingsScreens::SERVERS_PAGE); },
         "!document.getElementById('settings-page-6').classList.contains('hidden')",
         [&] {
             // Beside the page (a wide window) the list marks its item.
             const bool narrow = GetParam().width < 768;
             // In a wide window the list marks the open page's item; in a narrow one the page
             // takes the list's place, so the same element exists but reads "hidden".
             return Answers{{"seen('#settings-page-6 h1')", t(&VornRes::get_servers)},
                            {"seen('#no-servers')", t(&VornRes::get_servers_none)},
                            {"seen('#settings-left a.active')", narrow ? std::string("hidden") : t(&VornRes::get_servers)}};
         },
         "", nullptr},
        {"language-switch-keeps-the-page",
         [&] {
             openSettingsPage(3);
             show("!document.getElementById('settings-page-3').classList.contains('hidden')");
             const std::string code = prefs_->getLanguage();
             // The mark and the click are in one script, so no page can come between them. The
             // language chosen is the one already set, which leaves the language of the run
             // unchanged while the page is still drawn again.
             ASSERT_EQ(host_->evaluate(CONTROL, "window.vornBefore = true; document.getElementById('set-lang-" + code +
                                                    "').parentNode.click(); 'y'"),
                       std::optional<std::string>("y"));
         },
         "!document.getElementById('settings-page-3').classList.contains('hidden')",
         [&] { return Answers{{"seen('#settings-page-3 h1')", t(&VornRes::get_vorn_language)}}; }, "", nullptr, true},
        {"removal-question",
         card([&] {
             (void)gui_->screens().verifyDialog(StringUtils::replace(t(&VornRes::get_delete_sp_named), "{0}", "Reference server"),
                                      t(&VornRes::get_delete_sp), t(&VornRes::get_server_remove), t(&VornRes::get_cancel));
         }),
         "document.querySelector('.modal-header') !== null",
         [&] {
             // The question goes on the danger button and the dismissal on the other; the row ends
             // it with button=0, and the call's result is ignored.
             return Answers{{"seen('.modal-header')", t(&VornRes::get_delete_sp)},
                            {"seen('.btn-danger')", t(&VornRes::get_server_remove)},
                            {"seen('.modal-close')", t(&VornRes::get_cancel)}};
         },
         BUTTON_ZERO, nullptr},
        {"tab-list",
         [&] {
             // Adds a tab in each language, so the strip grows from one language to the next. The
             // row looks only at the active entry and does not count them.
             gui_->screens().tabStrip().getTabControl()->addTab()->addHistory(std::string("A page"), std::string("https://a.example/"), true);
             render(VornCommand::TABS_MOBILE);
         },
         "document.querySelector('.tab-item--active') !== null",
         [&] { return Answers{{"seen('.tab-item--active .tab-item__close')", t(&VornRes::get_tab_close_active)}}; }, "",
         nullptr, false, true},
        {"working",
         [&] {
             // The run is begun before its screen is drawn, and the close step ends it, so the
             // next row does not start inside a run.
             gui_->screens().runPages().beginRun();
             render(VornCommand::AUTH);
         },
         "document.getElementById('working-text') !== null",
         [&] {
             return Answers{{"seen('#working-text')", t(&VornRes::get_working_server)},
                            {"seen('#working-cancel')", t(&VornRes::get_cancel)}};
         },
         "", [&] { (void)gui_->screens().endRun(Screens::RunEnd::of(true, VornFinalActionType::CLOSE_VORN, "x")); }},
        {"workspace-without-a-name",
         [&] {
             prefs_->setSetup(0);
             render(VornCommand::WELCOME);
             show("document.querySelector(\"a[href*='button=1']\") !== null");
             host_->executeScript(CONTROL, BUTTON_ONE);
         },
         "document.getElementById('workspace-input') !== null",
         [&] {
             // Confirming the empty field must give the message at once, in the same page, since
             // the text is read directly after the click. The confirm element is expected to be
             // hidden still.
             return Answers{{"clickThenText('#check-workspace', '#workspace-error')", t(&VornRes::get_workspace_name_missing)},
                            {"seen('#workspace-confirm')", "hidden"}};
         },
         "", [this] { prefs_->setSetup(2); }},
        {"keyboard-continue-keeps-its-place",
         card([&] {
             // Nothing chosen yet: Continue is hidden, in its place.
             board_ = keyboard();
             gui_->screens().getPictureBoardStory(*board_, t(&VornRes::get_lf_keyboard_create), t(&VornRes::get_lf_keyboard_confirm),
                                        std::nullopt, 1);
         }),
         KEYS_SHOWN + " && document.getElementById('ok') !== null && document.getElementById('select') !== null",
         [&] {
             // Continue must be invisible and yet have a width, so that it does not push the other
             // buttons aside when the first picture is chosen.
             return Answers{{"reserved('#ok')", ""}, {"seen('#cancel')", t(&VornRes::get_cancel)},
                            {"seen('#select')", t(&VornRes::get_lf_pin_kb)}};
         },
         "document.getElementById('cancel').click()", nullptr},
        // With a tab strip over it: the current tab is named by the screen
        // shown in its place, and the keyboard still fits under the strip.
        {"tab-label-on-the-main-page",
         [&] {
             prefs_->setSetup(2);
             render(VornCommand::MAIN);
         },
         "document.querySelector('.tabsbar__tab--active') !== null && document.getElementById('vorn-main') !== null",
         [&] { return Answers{{"seen('.tabsbar__tab--active')", t(&VornRes::get_main_page)}}; }, "", nullptr, false,
         true},
        {"tab-label-over-a-card",
         card([&] { gui_->screens().displayWarning(t(&VornRes::get_error), t(&VornRes::get_message_usp), std::nullopt); }),
         "document.querySelector(\"a[href*='button=1']\") !== null && "
         "document.querySelector('.tabsbar__tab--active') !== null",
         [&] { return Answers{{"seen('.tabsbar__tab--active')", t(&VornRes::get_error)}}; }, BUTTON_ONE, nullptr, false,
         true},
        {"keyboard-under-the-tab-strip",
         card([&] {
             board_ = keyboard();
             gui_->screens().getPictureBoardStory(*board_, t(&VornRes::get_lf_keyboard_create), t(&VornRes::get_lf_keyboard_confirm),
                                        std::nullopt, 1);
         }),
         KEYS_SHOWN + " && document.getElementById('ok') !== null && document.querySelector('.tabsbar__tab') !== null",
         [&] { return Answers{{"seen('#cancel')", t(&VornRes::get_cancel)}, {"seen('#select')", t(&VornRes::get_lf_pin_kb)}}; },
         "document.getElementById('cancel').click()", nullptr, false, true},
    };
    // The first pass shows 11 rows in English and Czech and 10 in Slovak; the second shows the 4
    // rows with a tab strip in each language. With the loops the other way round, the strip left
    // in English would stand over the Czech screens.
    for (const bool last : {false, true}) {
    for (const std::string lang : {"en", "cz", "sk"}) {
        SCOPED_TRACE(lang);
        // The preference and the table are set together: the settings mark the one, and the texts
        // come from the other.
        prefs_->setLanguage(lang);
        table->setLang(lang);
        for (const auto& row : rows) {
            if ((row.czechChoiceOnly && lang == "sk") || row.afterOthers != last) {
                continue;
            }
            SCOPED_TRACE(row.name);
            ASSERT_EQ(host_->evaluate(CONTROL, "window.vornBefore = true; 'y'"), std::optional<std::string>("y"));
            row.open();
            show(row.shownWhen);
            // The language is part of the picture's name, as in declined-cz-1280x800.png, so the
            // languages do not overwrite each other.
            expectFits(row.name + "-" + lang);
            for (const auto& [call, expected] : row.answers()) {
                EXPECT_EQ(ask(call), expected) << call;
            }
            if (!row.tap.empty()) {
                answered(row.tap);
            }
            if (row.close) {
                row.close();
            }
        }
    }
    }
    prefs_->setLanguage("en");
    table->setLang("en");
}

// Each test runs once per size, each time with a fixture and a window of its own. 480 lies below
// the settings' limit of 768 and 1280 above it, so both forms are covered.
INSTANTIATE_TEST_SUITE_P(WindowSizes, DesktopScreensFitTest,
                         ::testing::Values(WindowSize{"1280x800", 1280, 800}, WindowSize{"minimum", 480, 560}),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                             // The result becomes part of the test's name, which may hold only
                             // letters, digits and underscores and must be unique. A third size
                             // would need a name of its own here, as anything but "minimum" is
                             // called "Screen".
                             return size.param.name == "minimum" ? std::string("Minimum") : std::string("Screen");
                         });

}  // namespace
}  // namespace vorn
