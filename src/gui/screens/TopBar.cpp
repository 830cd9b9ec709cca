// TopBar: the bar on top of every page and the address bar's typed text.
#include "gui/screens/TopBar.h"

#include "env/VornLocalTablesPort.h"
#include "gui/commands/ServerCommands.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/ScreenContext.h"
#include "foundation/text/HtmlText.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

constexpr auto spriteIcon = &ScreenContext::spriteIcon;

std::optional<VornBrowsingEntry> TopBar::findBookmark(const std::string& url) {
    const auto tables = context_.getPersistence1();
    if (!tables) {
        return std::nullopt;
    }
    for (VornBrowsingEntry& entry : tables->getBookmarkEntries()) {
        if (entry.url && *entry.url == url) {
            return std::move(entry);
        }
    }
    return std::nullopt;
}

std::string TopBar::htmlTopBar() {
    const VornCommand screen = context_.getScreenType();
    // A failed run's result page is no longer the run's: it leads back.
    const bool failedEnd = screen == VornCommand::FINISH && runPages_.isRunFailed();
    const bool authenticating = screen == VornCommand::AUTH || (screen == VornCommand::FINISH && !failedEnd);
    const bool browser = screen == VornCommand::BROWSER && !authenticating;
    const bool firstScreens = screen == VornCommand::WELCOME || screen == VornCommand::WORKSPACE;
    const bool navigation = !firstScreens;
    const bool address = !firstScreens && !authenticating && flow_.setupStep() > 1;
    const bool bookmarking = !authenticating && flow_.setupStep() >= 2 && screen != VornCommand::SCAN;
    const std::string hide = binding_.hasPhoneLayout() ? " app-button-hide " : "";
    std::optional<VornCommand> back;
    if (!authenticating) {
        if (screen == VornCommand::WORKSPACE) {
            back = VornCommand::WELCOME;
        } else if (browser) {
            back = VornCommand::BROWSER_BACK;
        } else if (screen == VornCommand::SCAN) {
            back = VornCommand::STOP_SCAN;
        } else if (screen == VornCommand::SETTINGS) {
            back = VornCommand::MAIN;
        } else if (failedEnd) {
            back = runPages_.getRunOrigin();
        }
    }
    const std::optional<std::string> last = binding_.getLastUrl();

    std::string out = "<div class='bg-black p-1'><div class='toolbar '><div class='toolbar__section '>";
    if (back && screen == VornCommand::SETTINGS && last) {
        out += "<a class='app-button " + hide + "clickable ' " + context_.htmlHref(*last) + " >" + spriteIcon("chevron-left") +
               "</a>";
    } else if (back) {
        out += "<span class='app-button " + hide + "clickable ' " + context_.htmlCall(*back) + " >" +
               spriteIcon("chevron-left") + "</span>";
    } else {
        out += "<button class='app-button  disabled " + hide + "' disabled>" + spriteIcon("chevron-left") + "</button>";
    }
    if (navigation && tabs_.canGoForward()) {
        out += " <span class='app-button " + hide + "clickable ' " + context_.htmlCall(VornCommand::BROWSER_FORWARD) + " >" +
               spriteIcon("chevron-right") + "</span>";
    } else {
        out += " <button class='app-button " + hide + " disabled ' " + " disabled  >" + spriteIcon("chevron-right") +
               "</button>";
    }
    if (browser || !authenticating) {
        out += " <span class='app-button " + hide + "clickable ' " + context_.htmlCall(VornCommand::BROWSER_RELOAD) + " >" +
               spriteIcon("refresh") + "</span>";
    } else {
        out += " <button class='app-button " + hide + " disabled '" + " disabled >" + spriteIcon("refresh") +
               "</button>";
    }
    out += "</div>";
    const std::string addressAttribute = address ? "" : "disabled";
    out += "<div class='toolbar__section  toolbar__section--address'>";
    if (screen == VornCommand::SCAN) {
        out += " <h5 class=''>" + context_.res(&VornRes::get_qr_scan) + "</h5>";
    } else if (browser) {
        const std::string url = last.value_or(std::string());
        const bool bookmarked = findBookmark(url).has_value();
        out += "<label class='addressbar '>";
        out += "<span style='padding-top:10px;padding-bottom:10px; padding-right: 40px;' id='bookmark' ";
        if (bookmarking) {
            out += " class = 'clickable ' onclick='event.stopPropagation(); callVorn(\"" + context_.getVornDirective() +
                   "?command=BROWSER_BOOKMARK\"); bookmark(); return false;' ";
        } else {
            out += " class = ''";
        }
        out += ">";
        if (bookmarked) {
            out += "<span class=\"addressbar__icon\">" + spriteIcon("star-full") + "</span>";
        } else if (bookmarking) {
            out += "<span class=\"addressbar__icon\">" + spriteIcon("star") + "</span>";
        }
        out += "</span>";
        const std::string typed = getSearchText();
        std::string value = typed.empty() ? url : typed;
        std::string placeholder = context_.res(&VornRes::get_search);
        if (const auto commands = flow_.getServerCommands()) {
            for (const auto& command : commands->getServerCommands()) {
                if (!command || command->getType() != ControlType::BROWSER_TITLE || command->isDisabled()) {
                    continue;
                }
                if (command->getUrl() && url.find(*command->getUrl()) != std::string::npos) {
                    value.clear();
                    placeholder = HtmlText::escape(command->getDisplayName().value_or(std::string()));
                }
                break;  // only the first enabled title command counts
            }
        }
        out += " <input id='vorn-search' " + addressAttribute +
               " onInput='openSearch(event);' onkeyup='openPage(event);'  type='url' value='" +
               HtmlText::escape(value) + "' placeholder='" + placeholder +
               "' class='text-center addressbar__input' autocomplete='off' >";
        out += "<span class='addressbar__close ' onclick='clearSearch();'>" + spriteIcon("close") + "</span></label>";
    } else {
        const std::string typed = HtmlText::escape(getSearchText());
        out += "<label class=\"addressbar\">";
        out += " <input id='vorn-search' " + addressAttribute + " data-search='" + typed + "' data-search-pos='" +
               std::to_string(getSearchPosition()) +
               "' onInput='openSearch(event);' onkeyup='openPage(event);'  type='url' placeholder='" +
               context_.res(&VornRes::get_search) + "' class='text-center addressbar__input' ";
        out += " value='" + typed + "' ";
        out += "/><span class='addressbar__close ' onclick='clearSearch();'>" + spriteIcon("close") + "</span></label>";
    }
    out += "</div><div class='toolbar__section '>";
    // The tabs and the menu button: each leads back to the current page from its own screen.
    const auto sideButton = [&](VornCommand own, std::string_view icon) {
        if (authenticating) {
            return " <span class='app-button  disabled '>" + spriteIcon(icon) + "</span>";
        }
        if (screen == own && last) {
            return "<a class='app-button clickable ' " + context_.htmlHref(*last) + ">" + spriteIcon(icon) + "</a>";
        }
        return "<span class='app-button clickable ' " + context_.htmlCall(screen == own ? VornCommand(VornCommand::MAIN) : own) + " >" +
               spriteIcon(icon) + "</span>";
    };
    out += sideButton(VornCommand::TABS_MOBILE, "plus-squared");
    out += sideButton(VornCommand::SETTINGS, "dots");
    out += "</div></div>";
    // Every tab keeps its own page's title as its label; the current one is
    // named by what shows in place of its page (shownLabel).
    if (!binding_.hasPhoneLayout()) {
        out += tabs_.htmlTabs(std::nullopt, bookmarking);
    }
    out += "</div>";
    return out;
}

std::string TopBar::getSearchText() const {
    std::lock_guard lock(context_.guiMutex());
    return searchText_;
}

void TopBar::setSearchText(std::string text) {
    std::lock_guard lock(context_.guiMutex());
    searchText_ = std::move(text);
}

}  // namespace vorn
