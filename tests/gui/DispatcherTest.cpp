/*
 * Sends addresses through processControlUrl() of a TestGui and checks both the returned action and
 * the effects on the gui: screen, display mode, dialogs, top bar, refresh count and log. Where one
 * address and its direct outcome are enough, the cases are rows for run(), which builds a new gui
 * for each row so that no state passes from one to the next. Tests that need an open dialog,
 * captured log lines or several addresses in sequence set up their own gui. The dialog tests keep
 * a fixed order: openDialog() hands out a ticket, the address is processed, and the ticket then
 * tells whether the dialog was closed or cancelled.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../foundation/LogCapture.h"
#include "TestGui.h"
#include "gui/views/DisplayMode.h"
#include "gui/navigation/WebGuiAction.h"

namespace vorn {
namespace {

using test::TestGui;
using Type = WebGuiActionType;

// Expected search addresses are this prefix plus the words in percent-encoded form, so "two words"
// must end up as "two%20words" behind "q=".
constexpr const char* SEARCH = "https://www.google.com/search?q=";

// One address with its expected outcome. An empty optional does not mean the same in every field:
// for actionUrl it skips the check, for screenAfter it demands the start screen, and for xUrl it
// demands that the action has none.
struct Row {
    const char* name;
    std::string url;
    Type type;
    std::optional<std::string> actionUrl;       // none: not checked
    std::optional<VornCommand> screenAfter;     // none: unchanged
    // The default lets rows leave this field out, but the check still runs: an action that carries
    // an outside view address by surprise fails the row.
    std::optional<std::string> xUrl = std::nullopt;
};

// Pick a start screen that differs from the screens the rows might wrongly lead to. With the
// default MAIN, a row cannot tell "stayed where it was" from "went to MAIN".
void run(const std::vector<Row>& rows, VornCommand start = VornCommand::MAIN) {
    for (const auto& row : rows) {
        // Adds the row's name and address to every failure message below; without it a failure
        // would only point at the shared check.
        SCOPED_TRACE(std::string(row.name) + ": " + row.url);
        TestGui gui;
        gui.tables().addBookmark(std::string("https://mail.example/"), std::string("mail"), std::nullopt);
        gui.setScreen(start);
        const WebGuiAction action = gui.processControlUrl(row.url);
        // The next line dereferences the type, so this has to be an ASSERT. It returns from run()
        // at the first row without a type, and the rows after that one are then not tried.
        ASSERT_TRUE(action.getActionType().has_value());
        // Compared as text so that a mismatch prints the names of the two types.
        EXPECT_EQ(action.getActionType()->toString(), WebGuiActionType(row.type).toString());
        if (row.actionUrl) {
            EXPECT_EQ(action.getUrl(), *row.actionUrl);
        }
        // With screenAfter empty, value_or() falls back to the start screen, so a row that expects
        // no change still fails if the address moves the gui elsewhere.
        EXPECT_EQ(gui.context().getScreenType(), row.screenAfter.value_or(start));
        EXPECT_EQ(action.getXUrl(), row.xUrl);
        // None of the tabled addresses may leave a text answer behind; textresult, which does, has
        // its own test further down.
        EXPECT_EQ(gui.dialogs().getAnswerStr(), std::nullopt);
    }
}

// The command name matches without regard to case, but otherwise exactly: "MAIN%20" decodes to
// "MAIN" plus a blank and is unknown. In the last row button stands first in the query and command
// still decides, so precedence does not come from the position in the address.
TEST(DispatcherTest, CommandsShowTheirScreenAndUnknownOnesDoNothing) {
    // The start screen WORKING is not the target of any row here, so each expected change is
    // visible, and so is a "MAIN%20" that was wrongly taken for MAIN.
    run({
        {"a screen", "http://vorndirective?command=SETTINGS", Type::REFRESH, std::nullopt, VornCommand::SETTINGS},
        {"case ignored, path slash", "http://vorndirective/?command=tabs_mobile", Type::REFRESH, std::nullopt,
         VornCommand::TABS_MOBILE},
        {"https form", "https://vorndirective?command=WORKSPACE", Type::REFRESH, std::nullopt, VornCommand::WORKSPACE},
        {"host in capitals", "http://VORNDIRECTIVE?command=FINISH", Type::REFRESH, std::nullopt, VornCommand::FINISH},
        {"unknown command", "http://vorndirective?command=REBOOT", Type::NTD, std::nullopt, std::nullopt},
        {"empty command", "http://vorndirective?command=", Type::NTD, std::nullopt, std::nullopt},
        {"trailing blank", "http://vorndirective?command=MAIN%20", Type::NTD, std::nullopt, std::nullopt},
        {"command beats button", "http://vorndirective?button=1&command=SETTINGS", Type::REFRESH, std::nullopt,
         VornCommand::SETTINGS},
    }, VornCommand::WORKING);
}

// Only an address whose whole host is the directive name counts as a directive; a longer host, a
// user part or a port makes it an ordinary web page, which is opened. The control page itself
// passes, with or without the slash, while other addresses of its scheme and schemes such as
// javascript, data, file and about yield NTD.
TEST(DispatcherTest, DirectivesNotActedOnAndForeignAddresses) {
    run({
        {"no query", "http://vorndirective", Type::NTD, "http://vorndirective", std::nullopt},
        {"only a slash", "http://vorndirective/", Type::NTD, std::nullopt, std::nullopt},
        {"empty query", "http://vorndirective?", Type::NTD, std::nullopt, std::nullopt},
        {"unknown parameter", "http://vorndirective?format=c", Type::NTD, std::nullopt, std::nullopt},
        {"a path", "http://vorndirective/etc?button=1", Type::NTD, std::nullopt, std::nullopt},
        {"the control page", "vorndirective://vorndirective", Type::PASS, "vorndirective://vorndirective",
         std::nullopt},
        {"the control page with slash", "vorndirective://vorndirective/", Type::PASS, std::nullopt, std::nullopt},
        {"an asset", "vorndirective://vorndirective/style.css", Type::NTD, std::nullopt, std::nullopt},
        {"another scheme host", "vorndirective://evil", Type::NTD, std::nullopt, std::nullopt},
        {"a web page", "https://bank.example/login", Type::OPEN, "https://bank.example/login", std::nullopt},
        // the name elsewhere in an address is no directive
        {"directive inside a query", "https://evil.example/?x=http://vorndirective&command=MAIN", Type::OPEN,
         "https://evil.example/?x=http://vorndirective&command=MAIN", std::nullopt},
        {"directive as a path", "https://evil.example/http://vorndirective?button=1", Type::OPEN, std::nullopt,
         std::nullopt},
        {"longer host", "http://vorndirective.evil.example/?button=1", Type::OPEN, std::nullopt, std::nullopt},
        {"user part", "http://a@vorndirective?button=1", Type::OPEN, std::nullopt, std::nullopt},
        {"port", "http://vorndirective:80?button=1", Type::OPEN, std::nullopt, std::nullopt},
        {"script address", "javascript:callVorn('http://vorndirective?button=1')", Type::NTD, std::nullopt,
         std::nullopt},
        {"data address", "data:text/html,<a href='http://vorndirective?button=1'>", Type::NTD, std::nullopt,
         std::nullopt},
        {"file address", "file:///etc/passwd", Type::NTD, std::nullopt, std::nullopt},
        {"blank page", "about:blank", Type::NTD, std::nullopt, std::nullopt},
        {"empty", "", Type::NTD, std::nullopt, std::nullopt},
    });
}

TEST(DispatcherTest, LaunchUrlsLoadLinksAndOutsideViews) {
    run({
        {"launch URL", "kelmar://callback?authId=A&r3Url=https://s.example", Type::KELMAR,
         "kelmar://callback?authId=A&r3Url=https://s.example", VornCommand::AUTH},
        {"launch URL behind the marker", "https://x.example/w?INNER_URI=kelmar://callback?id=1", Type::KELMAR,
         "kelmar://callback?id=1", VornCommand::AUTH},
        {"the last marker counts", "https://x.example/?INNER_URI=a?INNER_URI=kelmar://cb?x=1", Type::KELMAR,
         "kelmar://cb?x=1", VornCommand::AUTH},
        {"deep in a query it is a web page", "https://x.example/?next=kelmar://callback?id=1", Type::OPEN,
         "https://x.example/?next=kelmar://callback?id=1", std::nullopt},
        {"load link", "https://load?https://bank.example/a?b=1", Type::OPEN, "https://bank.example/a?b=1",
         std::nullopt},
        {"load link as the engine writes it", "https://load/?https://bank.example/", Type::OPEN,
         "https://bank.example/", std::nullopt},
        {"plain http target stays http", "https://load/?http://intranet.example/", Type::OPEN,
         "http://intranet.example/", std::nullopt},
        {"target without scheme", "http://load?bank.example/login", Type::OPEN, "https://bank.example/login",
         std::nullopt},
        {"a host that begins with load", "https://loader.example/?x=1", Type::OPEN, "https://loader.example/?x=1",
         std::nullopt},
        {"load link without target", "https://load", Type::NTD, std::nullopt, std::nullopt},
        {"outside view", "https://x.example/p?xopen=1&xurl=https%3A%2F%2Fy.example%2F%3Fa%3D1&k=v", Type::XOPEN,
         "https://x.example/p?k=v", std::nullopt, std::string("https://y.example/?a=1")},
    });
    // The rows above check the screen only; a launch has to switch the display mode as well.
    TestGui gui;
    gui.processControlUrl("kelmar://callback?id=1");
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::AUTH);
}

// Typed text is decoded once and then sorted: launch text, address, bookmark name (for search) or
// words for a web search. Decoding a second time would damage nested values: "r3Url%3Dhttps%253A"
// has to become "r3Url=https%3A", with the inner escape intact.
TEST(DispatcherTest, AddressBarAndOpenUrl) {
    // Starting from SETTINGS shows which addresses move the gui: an empty openurl or search goes
    // to MAIN, a launch goes to AUTH, and opening a page leaves the screen alone. Upper and lower
    // case survive in addresses and launch texts, while blanks and line ends around a pasted
    // launch text are dropped.
    run({
        {"empty openurl", "http://vorndirective?openurl=", Type::REFRESH, std::nullopt, VornCommand::MAIN},
        {"address as typed", "http://vorndirective?openurl=Bank.Example%2FPath%3FQ%3DA", Type::OPEN,
         "https://Bank.Example/Path?Q=A", std::nullopt},
        {"scheme in capitals kept", "http://vorndirective?openurl=HTTPS%3A%2F%2FX.org%2FA", Type::OPEN,
         "HTTPS://X.org/A", std::nullopt},
        {"a host that begins with http", "http://vorndirective?openurl=httpbin.org", Type::OPEN,
         "https://httpbin.org", std::nullopt},
        {"words are searched", "http://vorndirective?openurl=two%20Words", Type::OPEN,
         std::string(SEARCH) + "two%20Words", std::nullopt},
        {"non-ASCII search", "http://vorndirective?openurl=caf%C3%A9", Type::OPEN, std::string(SEARCH) + "caf%C3%A9",
         std::nullopt},
        {"search an address", "http://vorndirective?search=x.example", Type::OPEN, "https://x.example",
         std::nullopt},
        {"search a host that begins with http", "http://vorndirective?search=httpwatch.com", Type::OPEN,
         "https://httpwatch.com", std::nullopt},
        {"search a known name", "http://vorndirective?search=mail", Type::OPEN, "https://mail.example/",
         std::nullopt},
        {"search words", "http://vorndirective?search=two%20words", Type::OPEN, std::string(SEARCH) + "two%20words",
         std::nullopt},
        {"empty search leaves the screen for the main one", "http://vorndirective?search=", Type::REFRESH,
         std::nullopt, VornCommand::MAIN},
        // A launch text in the bar is a launch, never "https://" + it (a
        // look-up of the host "kelmar") nor a web search for its keys.
        {"a launch text searched", "http://vorndirective?search=kelmar%3A%2F%2Fcallback%3FauthId%3DQUJD%26r3Url%3Dhttps%253A%252F%252Fs.example",
         Type::KELMAR, "kelmar://callback?authId=QUJD&r3Url=https%3A%2F%2Fs.example", VornCommand::AUTH},
        {"a launch text opened", "http://vorndirective?openurl=kelmar%3A%2F%2Fcallback%3FauthId%3DQUJD", Type::KELMAR,
         "kelmar://callback?authId=QUJD", VornCommand::AUTH},
        {"a pasted launch text with blanks", "http://vorndirective?search=%20%20kelmar%3A%2F%2Fcallback%3Fid%3D1%0A",
         Type::KELMAR, "kelmar://callback?id=1", VornCommand::AUTH},
        {"a launch text in capitals", "http://vorndirective?search=KELMAR%3A%2F%2Fcallback%3Fid%3D1.2", Type::KELMAR,
         "KELMAR://callback?id=1.2", VornCommand::AUTH},
        {"a launch behind the marker", "http://vorndirective?search=https%3A%2F%2Fa.example%2F%3FINNER_URI%3Dkelmar%3A%2F%2Fcallback%3Fid%3D1",
         Type::KELMAR, "kelmar://callback?id=1", VornCommand::AUTH},
    }, VornCommand::SETTINGS);
    // Counterpart to the empty search above: from BROWSER the same address refreshes but must not
    // lead to MAIN.
    run({{"empty search in the browser stays", "http://vorndirective?search=", Type::REFRESH, std::nullopt,
          VornCommand::BROWSER}},
        VornCommand::BROWSER);

    // The steps from here on share one gui on purpose, since each websearch has to replace the
    // text and position left by the one before.
    TestGui gui;
    gui.setScreen(VornCommand::SETTINGS);
    const auto typing = gui.processControlUrl("http://vorndirective?websearch=two%20wor&position=7");
    EXPECT_EQ(typing.getActionType(), WebGuiActionType::NTD);
    EXPECT_EQ(gui.topBar().getSearchText(), "two wor");
    EXPECT_EQ(gui.topBar().getSearchPosition(), 7);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    // The last screen is expected to be BROWSER although typing began in SETTINGS, so it is not
    // simply the screen that was left.
    EXPECT_EQ(gui.context().getLastScreen(), VornCommand::BROWSER);
    // A position that is no number falls back to 0 and does not discard the text. The 7 from the
    // step before must not linger, as it would lie beyond the end of "x".
    gui.processControlUrl("http://vorndirective?websearch=x&position=seven");
    EXPECT_EQ(gui.topBar().getSearchPosition(), 0);
    EXPECT_EQ(gui.topBar().getSearchText(), "x");
    gui.processControlUrl("http://vorndirective?command=MAIN");
    EXPECT_EQ(gui.topBar().getSearchPosition(), 0);
}

TEST(DispatcherTest, TypingShowsTheMainPageOnlyWhenItIsNotShownYet) {
    // The main page that shows follows the typed text itself; showing it
    // anew for every key lost the keys typed while it came.
    struct TypingRow {
        const char* name;
        VornCommand screen;
        std::optional<DisplayMode> mode;  // none: as the screen sets it
        bool dialog;
        bool rendered;
    };
    // The column "rendered" is false only where the main page is really in view: screen MAIN, no
    // other display mode and no dialog on top. If one of these fails, typing has to bring the page
    // up once more.
    const std::vector<TypingRow> rows = {
        {"the main page", VornCommand::MAIN, std::nullopt, false, false},
        {"the browser", VornCommand::BROWSER, std::nullopt, false, true},
        {"the settings", VornCommand::SETTINGS, std::nullopt, false, true},
        {"the tabs", VornCommand::TABS_MOBILE, std::nullopt, false, true},
        {"a run's screen", VornCommand::AUTH, std::nullopt, false, true},
        {"a dialog over the main page", VornCommand::MAIN, std::nullopt, true, true},
        {"the main screen under a content page", VornCommand::MAIN, DisplayMode::BROWSER, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestGui gui;
        gui.setScreen(row.screen);
        if (row.mode) {
            // Has to follow setScreen(), which sets a display mode of its own and would overwrite
            // this one.
            gui.context().setDisplayMode(gui, *row.mode);
        }
        // Rows without a dialog get a null ticket, hence the test for it before isClosed() below.
        const auto ticket = row.dialog ? gui.dialogs().openDialog([] { return std::string("<p>q</p>"); }) : nullptr;
        // Counted after the set-up, so that refreshes caused by setScreen(), setDisplayMode() or
        // openDialog() are not put down to the typing.
        const int before = gui.refreshes();
        const auto typing = gui.processControlUrl("http://vorndirective?websearch=por%20t&position=4");
        EXPECT_EQ(typing.getActionType(), WebGuiActionType::NTD);
        EXPECT_EQ(gui.topBar().getSearchText(), "por t");
        EXPECT_EQ(gui.topBar().getSearchPosition(), 4);
        EXPECT_EQ(gui.context().getLastScreen(), VornCommand::BROWSER);
        EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
        EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::DEFAULT);
        // Compares two truth values: a row with rendered set needs at least one more refresh, the
        // others need none.
        EXPECT_EQ(gui.refreshes() > before, row.rendered);
        // Typing ends an open dialog; otherwise it would go on covering the main page.
        EXPECT_EQ(gui.dialogs().getDialog().has_value(), false);
        if (ticket) {
            EXPECT_TRUE(ticket->isClosed());
        }
        // The next keys, the main page shown: no page again.
        const int shown = gui.refreshes();
        // The second of these addresses clears the field. Empty text is still typing: it must
        // reach the top bar and must not bring the page again, although an empty "search=" does
        // refresh.
        gui.processControlUrl("http://vorndirective?websearch=por%20ta&position=6");
        gui.processControlUrl("http://vorndirective?websearch=&position=0");
        EXPECT_EQ(gui.refreshes(), shown);
        EXPECT_EQ(gui.topBar().getSearchText(), "");
        EXPECT_EQ(gui.topBar().getSearchPosition(), 0);
    }
}

// Fixes the precedence command, pin, selection, button, textresult, openurl, search, websearch,
// xopen. Since each query also holds the later parameters, a step that is skipped or moved shows
// up as the effect of another one.
TEST(DispatcherTest, TheFirstParameterInTheOrderDecides) {
    // Each address holds the parameter of one step and of every later one.
    const std::string later = "&selection=0&button=1&textresult=t&openurl=o.example&search=s&websearch=w";
    // The effect is either a keyword for the one check that must hold, or the address the action
    // has to carry. The checks below compare in both directions, so the effects of the other steps
    // must be absent.
    struct OrderRow {
        const char* name;
        std::string query;
        Type type;
        const char* effect;
    };
    // The shared tail begins with "&", which substr(1) cuts off where selection opens the query.
    // The search row uses "s.example" instead of "s" so that it yields an address of its own to
    // compare.
    const std::vector<OrderRow> rows = {
        {"command", "command=SETTINGS&pin=0" + later, Type::REFRESH, "screen"},
        {"pin", "pin=0" + later, Type::NTD, "pin"},
        {"selection", later.substr(1), Type::NTD, "selection"},
        {"button", "button=1&textresult=t&openurl=o.example&search=s&websearch=w", Type::NTD, "button"},
        {"textresult", "textresult=t&openurl=o.example&search=s&websearch=w", Type::NTD, "text"},
        {"openurl", "openurl=o.example&search=s&websearch=w", Type::OPEN, "https://o.example"},
        {"search", "search=s.example&websearch=w", Type::OPEN, "https://s.example"},
        {"websearch", "websearch=w&xopen=1&xurl=x", Type::NTD, "w"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestGui gui;
        gui.setScreen(VornCommand::WORKING);
        // The dialog offers a single pin button, number 0 with the byte 7. Thus selection=0 must
        // close the ticket with Bytes{7}, while pin=0 must leave exactly one collected byte
        // response.
        const auto ticket = gui.dialogs().openDialog([&gui] {
            gui.context().addPinButton(0, std::nullopt, Bytes{7}, ButtonType::REPLICA);
            return std::string("<p>q</p>");
        });
        const auto action = gui.processControlUrl("http://vorndirective?" + row.query);
        EXPECT_EQ(action.getActionType(), row.type);
        const std::string effect = row.effect;
        EXPECT_EQ(gui.context().getScreenType() == VornCommand::SETTINGS, effect == "screen");
        EXPECT_EQ(gui.dialogs().getByteResponseCount() == 1, effect == "pin");
        // isClosed() comes first, so await() is called only on a closed ticket. The test for
        // cancelled is needed because a dialog can also be closed without an answer, as typing in
        // the top bar does; that must not pass for an answer.
        EXPECT_EQ(ticket->isClosed() && !ticket->await().cancelled, effect == "selection" || effect == "button" ||
                                                                       effect == "text");
        if (effect == "selection") {
            EXPECT_EQ(ticket->await().byteResponse, std::optional<Bytes>(Bytes{7}));
        }
        EXPECT_EQ(gui.dialogs().getAnswerStr().has_value(), effect == "text");
        // rfind() with position 0 can match only at the very start, so this asks whether the
        // effect is an address and not a keyword.
        if (effect.rfind("https://", 0) == 0) {
            EXPECT_EQ(action.getUrl(), effect);
        }
        // All queries here contain websearch=w, yet the text may reach the top bar only when no
        // earlier parameter has decided.
        EXPECT_EQ(gui.topBar().getSearchText() == "w", effect == "w");
        // Ends the dialog in rows that did not answer it, before the gui its callback refers to is
        // destroyed. It runs for answered tickets too.
        gui.dialogs().cancelDialog(ticket);
    }
}

// What the page script does with typed text.
std::string encodeUriComponent(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative, and the shift below would then
        // give a negative index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        // Works byte by byte: letters, digits and these marks stay, everything else is escaped. A
        // blank becomes "%20" and "+" becomes "%2B", and a UTF-8 character of several bytes
        // becomes several escapes.
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          std::string_view("-_.!~*'()").find(ch) != std::string_view::npos;
        if (kept) {
            out.push_back(ch);
        } else {
            out += '%';
            // The high four bits give the first digit, the low four the second: 0xC5 becomes
            // kHex[12] and kHex[5], that is "%C5".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// The secret is sent once as a dialog answer and once in the query of a foreign address, since
// both ways could carry it into the log.
TEST(DispatcherTest, AnUnknownCommandLogsOneLineAndNoTypedTextIsLogged) {
    TestGui gui;
    // Must exist before the first address is processed, so that the lines checked at the end cover
    // all of them.
    test::LogCapture log;
    gui.processControlUrl("http://vorndirective?command=REBOOT");
    EXPECT_EQ(log.linesWith("unknown command").size(), 1u);
    gui.processControlUrl("http://vorndirective?textresult=S3cret%20pass");
    gui.processControlUrl("http://vorndirective?pin=4");
    gui.processControlUrl("ftp://x.example/?authKey=S3cret");
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("S3cret"), std::string::npos) << line;
    }
}

// Text has to survive exactly one round of encoding and decoding. "%41" travels as "%2541" and
// must come back as "%41"; decoding twice would turn it into "A".
TEST(DispatcherTest, TypedTextArrivesExactly) {
    const std::vector<std::string> texts = {
        "+ % & ' =", "two words", "a+b", "%41", "pa%20ss", "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 \xF0\x9F\x98\x80",
        "  spaces  ", "", "#fragment?", "\"quoted\" <b>",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        TestGui gui;
        const int refreshes = gui.refreshes();
        const auto action = gui.processControlUrl("http://vorndirective?textresult=" + encodeUriComponent(text));
        EXPECT_EQ(action.getActionType(), WebGuiActionType::NTD);
        // For the empty text this asks for an answer that is present but empty, which differs from
        // no answer at all.
        EXPECT_EQ(gui.dialogs().getAnswerStr(), std::optional<std::string>(text));
        EXPECT_GT(gui.refreshes(), refreshes);
    }
    // A raw "+" is a form blank; an escape that is no UTF-8 is no answer.
    TestGui gui;
    gui.processControlUrl("http://vorndirective?textresult=a+b");
    EXPECT_EQ(gui.dialogs().getAnswerStr(), std::optional<std::string>("a b"));
    // Needs a new gui: the one above already holds the answer "a b", so a missing answer could not
    // be seen there.
    TestGui broken;
    EXPECT_EQ(broken.processControlUrl("http://vorndirective?textresult=%FF").getActionType(), WebGuiActionType::NTD);
    EXPECT_EQ(broken.dialogs().getAnswerStr(), std::nullopt);
}

TEST(DispatcherTest, NumbersThatAreNoNumbersAnswerNothing) {
    struct NumberRow {
        const char* query;
        bool answered;
    };
    // The value must be a whole decimal number in full. "%2B1" decodes to "+1" and counts as 1, as
    // does "01"; a raw "+1" becomes a blank followed by 1 and is refused, like the trailing blank
    // in "1%20". 99999999999 has only digits but is beyond the 32-bit range.
    const std::vector<NumberRow> rows = {
        {"button=1", true},     {"button=%2B1", true},   {"button=+1", false},     {"button=01", true},   {"button=1.5", false},
        {"button=", false},     {"button=one", false},   {"button=1%20", false}, {"button=99999999999", false},
        {"button=0x1", false},  {"selection=x", false},  {"pin=-", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        TestGui gui;
        test::LogCapture log;
        // A new dialog with button 1 for every row, so that the valid spellings have something to
        // answer and a refused one can be seen to leave the dialog open.
        const auto ticket = gui.dialogs().openDialog([&gui] {
            gui.context().addButton("OK", 1, nullptr, std::nullopt);
            return std::string("<div>question</div>");
        });
        const auto action = gui.processControlUrl(std::string("http://vorndirective?") + row.query);
        EXPECT_EQ(action.getActionType(), WebGuiActionType::NTD);
        EXPECT_EQ(ticket->isClosed(), row.answered);
        EXPECT_EQ(gui.dialogs().getDialog().has_value(), !row.answered);
        // Holds for refused numbers too: the alert stops even if the dialog goes on waiting.
        EXPECT_GT(gui.alertsStopped, 0);
        // A refused number leaves exactly one line in the log, an accepted one leaves none.
        EXPECT_EQ(log.linesWith("is no number").size(), row.answered ? 0u : 1u);
        // After a refused number the dialog is still open; it is cancelled here while the gui that
        // its callback refers to still exists.
        gui.dialogs().cancelDialog(ticket);
    }
}

}  // namespace
}  // namespace vorn
