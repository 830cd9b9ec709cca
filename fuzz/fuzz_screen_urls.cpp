// Arbitrary addresses as the screens' views ask to load them: the control
// view's dispatcher and the content views' filter, first called directly
// (their answer checked), then tapped in a headless host as an engine would,
// with the pages that follow rendered. The address parsers they use are
// checked on the same text.
//
// Input: the first byte picks the screen shown at the start (its top bit
// opens a dialog nobody waits for); then one address per line, "t:" in
// front for the current tab's content view, "c:" (or nothing) for the
// control view. Tasks the screens start in the background are dropped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScreensRig.h"
#include "foundation/text/Utf8Check.h"
#include "gui/navigation/DirectiveUrl.h"
#include "gui/navigation/MethodUrl.h"
#include "gui/tabs/Tab.h"
#include "gui/navigation/UrlEntity.h"
#include "gui/navigation/WebAddress.h"
#include "vocabulary/base/AsciiCase.h"

namespace {

using namespace vorn;
using fuzz::check;
using fuzz::RigScreens;

bool startsIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiCase::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

void checkParsers(const std::string& url, const std::string& previous) {
    if (const auto address = WebAddress::split(url)) {
        check(std::string(address->scheme) + "://" + std::string(address->authority) + std::string(address->rest) ==
              url);
        check(address->authority.find_first_of("/?#") == std::string_view::npos);
        (void)address->atHostOnly();
        const bool plainHost = !address->authority.empty() && address->authority.find('@') == std::string_view::npos;
        check(MethodUrl::covers(url, url) == plainHost);
    }
    for (const auto& [method, page] : {std::pair{url, previous}, std::pair{previous, url}}) {
        const bool exact = MethodUrl::covers(method, page);
        check(!exact || MethodUrl::covers(method, page, MethodUrl::PathCase::IGNORED));
        check(!exact || (WebAddress::isWebAddress(method) && WebAddress::isWebAddress(page)));
    }

    const auto directive = DirectiveUrl::parse(url);
    check(!directive || DirectiveUrl::isDirective(url));
    if (directive) {
        for (const char* name : {"command", "VALUE", "button", "pin", "selection", "textresult", "openurl", "search",
                                 "websearch", "position", "src", "target"}) {
            check(!directive->get(name) || directive->has(name));
        }
    }
    (void)DirectiveUrl::isControlPage(url);

    // What the entity writes reads back as the same parameters.
    const UrlEntity entity = UrlEntity::parse(url);
    if (Utf8Check::isValid(url)) {
        const UrlEntity again = UrlEntity::parse(entity.stringValue());
        check(again.getParams() == entity.getParams());
    }
}

void checkControl(Screens& gui, const std::string& url) {
    const WebGuiAction action = gui.processControlUrl(url);
    check(action.getActionType().has_value());
    if (action.getActionType() == WebGuiActionType::KELMAR) {
        check(startsIgnoringCase(action.getUrl(), "kelmar://"));
    }
}

// A content page never answers a dialog nor reaches the control scheme.
void checkContent(Screens& gui, const std::string& url) {
    const std::int32_t answer = gui.dialogs().getAnswer();
    const auto answerText = gui.dialogs().getAnswerStr();
    const auto bytes = gui.dialogs().getByteResponse();
    const auto dialog = gui.dialogs().getDialog();
    const WebGuiAction action = gui.processContentUrl(url);
    check(gui.dialogs().getAnswer() == answer && gui.dialogs().getAnswerStr() == answerText && gui.dialogs().getByteResponse() == bytes);
    const bool directive = DirectiveUrl::isDirective(url) || startsIgnoringCase(url, "vorndirective:");
    if (startsIgnoringCase(url, "vorndirective:") || (directive && dialog)) {
        check(action.getActionType() == WebGuiActionType::NTD);
    }
    if (directive && dialog) {
        check(gui.dialogs().getDialog() == dialog);
    }
    if (action.getActionType() == WebGuiActionType::KELMAR) {
        check(startsIgnoringCase(action.getUrl(), "kelmar://"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const std::vector<VornCommand> screens = VornCommand::values();
    fuzz::ScreensRig rig;
    rig.bind();
    const auto& gui = rig.gui;
    rig.onUi([&] {
        gui->useTabViews();
        gui->screens().readServerCommands();
        rig.prefs->setSetup(2);
        gui->screens().tabStrip().addTab()->addHistory(std::string("Bank"), std::string("https://bank.example/login"), true);
        gui->screens().tabStrip().addTab();
        gui->screens().tabStrip().selectTab("1");
        gui->screens().setScreen(screens[data[0] % screens.size()]);
        if ((data[0] & 0x80) != 0) {
            gui->screens().dialogs().setDialog(std::string("<p>dialog</p>"));
        }
    });

    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string previous = "https://bank.example/login";
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        const bool content = line.starts_with("t:");
        if (content || line.starts_with("c:")) {
            line.remove_prefix(2);
        }
        const std::string url(line);
        checkParsers(url, previous);
        rig.onUi([&] { content ? checkContent(gui->screens(), url) : checkControl(gui->screens(), url); });
        rig.host->tap(content ? rig.contentView() : std::string(WebHost::CONTROL_VIEW), url);
        rig.onUi([] {});
        previous = url;
    }
    rig.onUi([&] { (void)gui->screens().renderScreen(); });
    return 0;
}
