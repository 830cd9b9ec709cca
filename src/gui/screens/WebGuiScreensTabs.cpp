// WebGuiScreens: the top bar and tab strip, tab and browser navigation, browsing history, saved tabs and wipe.
#include "gui/screens/WebGuiScreens.h"

#include <algorithm>

#include "gui/pages/DialogMarkup.h"
#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/RecordedUrl.h"
#include "foundation/lang/VornRes.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

using webgui_detail::TAG;
using webgui_detail::resText;
using webgui_detail::spriteIcon;

// ---- top bar and tab strip

namespace {

bool holdsAuthenticationPage(const std::optional<std::string>& title) {
    if (!title) {
        return false;
    }
    for (const std::string_view mark : {"kelmar-binder", "kelmar-onboard", "authenticateCheck"}) {
        if (title->find(mark) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool blankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' '; });
}

}  // namespace

std::optional<VornBrowsingEntry> WebGuiScreens::findBookmark(const std::string& url) {
    const auto tables = getPersistence1();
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

std::string WebGuiScreens::htmlTopBar() {
    const VornCommand screen = getScreenType();
    // A failed run's result page is no longer the run's: it leads back.
    const bool failedEnd = screen == VornCommand::FINISH && isRunFailed();
    const bool authenticating = screen == VornCommand::AUTH || (screen == VornCommand::FINISH && !failedEnd);
    const bool browser = screen == VornCommand::BROWSER && !authenticating;
    const bool firstScreens = screen == VornCommand::WELCOME || screen == VornCommand::WORKSPACE;
    const bool navigation = !firstScreens;
    const bool address = !firstScreens && !authenticating && setupStep() > 1;
    const bool bookmarking = !authenticating && setupStep() >= 2 && screen != VornCommand::SCAN;
    const std::string hide = hasPhoneLayout() ? " app-button-hide " : "";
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
            back = getRunOrigin();
        }
    }
    const std::optional<std::string> last = getLastUrl();

    std::string out = "<div class='bg-black p-1'><div class='toolbar '><div class='toolbar__section '>";
    if (back && screen == VornCommand::SETTINGS && last) {
        out += "<a class='app-button " + hide + "clickable ' " + htmlHref(*last) + " >" + spriteIcon("chevron-left") +
               "</a>";
    } else if (back) {
        out += "<span class='app-button " + hide + "clickable ' " + htmlCall(*back) + " >" +
               spriteIcon("chevron-left") + "</span>";
    } else {
        out += "<button class='app-button  disabled " + hide + "' disabled>" + spriteIcon("chevron-left") + "</button>";
    }
    if (navigation && canGoForward()) {
        out += " <span class='app-button " + hide + "clickable ' " + htmlCall(VornCommand::BROWSER_FORWARD) + " >" +
               spriteIcon("chevron-right") + "</span>";
    } else {
        out += " <button class='app-button " + hide + " disabled ' " + " disabled  >" + spriteIcon("chevron-right") +
               "</button>";
    }
    if (browser || !authenticating) {
        out += " <span class='app-button " + hide + "clickable ' " + htmlCall(VornCommand::BROWSER_RELOAD) + " >" +
               spriteIcon("refresh") + "</span>";
    } else {
        out += " <button class='app-button " + hide + " disabled '" + " disabled >" + spriteIcon("refresh") +
               "</button>";
    }
    out += "</div>";
    const std::string addressAttribute = address ? "" : "disabled";
    out += "<div class='toolbar__section  toolbar__section--address'>";
    if (screen == VornCommand::SCAN) {
        out += " <h5 class=''>" + res(&VornRes::get_qr_scan) + "</h5>";
    } else if (browser) {
        const std::string url = last.value_or(std::string());
        const bool bookmarked = findBookmark(url).has_value();
        out += "<label class='addressbar '>";
        out += "<span style='padding-top:10px;padding-bottom:10px; padding-right: 40px;' id='bookmark' ";
        if (bookmarking) {
            out += " class = 'clickable ' onclick='event.stopPropagation(); callVorn(\"" + getVornDirective() +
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
        std::string placeholder = res(&VornRes::get_search);
        if (const auto commands = getServerCommands()) {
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
               res(&VornRes::get_search) + "' class='text-center addressbar__input' ";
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
            return "<a class='app-button clickable ' " + htmlHref(*last) + ">" + spriteIcon(icon) + "</a>";
        }
        return "<span class='app-button clickable ' " + htmlCall(screen == own ? VornCommand(VornCommand::MAIN) : own) + " >" +
               spriteIcon(icon) + "</span>";
    };
    out += sideButton(VornCommand::TABS_MOBILE, "plus-squared");
    out += sideButton(VornCommand::SETTINGS, "dots");
    out += "</div></div>";
    // Every tab keeps its own page's title as its label; the current one is
    // named by what shows in place of its page (shownLabel).
    if (!hasPhoneLayout()) {
        out += htmlTabs(std::nullopt, bookmarking);
    }
    out += "</div>";
    return out;
}

std::optional<std::string> WebGuiScreens::shownLabel() {
    std::lock_guard lock(guiMutex_);
    // The run's own label, as the strip names a tab on a sign-in page.
    const std::string running = "Authenticating ...";
    switch (getScreenType()) {
        case VornCommand::MAIN:
            return res(&VornRes::get_main_page);
        case VornCommand::SETTINGS:
            return res(&VornRes::get_settings);
        case VornCommand::WELCOME:
            return std::string("Hello");  // the greeting's own word
        case VornCommand::WORKSPACE:
            return res(&VornRes::get_join_workspace);
        case VornCommand::SCAN:
            return res(&VornRes::get_scan_qr_code);
        case VornCommand::AUTH:
            // A question or card, by its heading; one without, or the working page: the run's.
            if (dialog_) {
                std::string heading = DialogMarkup::headingOf(*dialog_);
                return heading.empty() ? running : heading;
            }
            return running;
        case VornCommand::WORKING:
            return running;
        case VornCommand::FINISH:
            return finishHeading();
        default:
            return std::nullopt;
    }
}

std::string WebGuiScreens::htmlTabs(const std::optional<std::string>& title, bool clickable) {
    const auto tabs = getTabControl();
    if (!tabs || tabs->count() < 1) {
        return std::string();
    }
    const std::optional<std::string> shown = title ? std::nullopt : shownLabel();
    std::string out = "<div class='tabsbar '>";
    for (const auto& [key, tab] : tabs->getTabs()) {
        if (!tab) {
            continue;
        }
        std::string label;
        std::optional<std::string> markup;  // a label that is markup already
        if (title) {
            label = *title;
        } else if (shown && tabs->isCurrent(*tab)) {
            markup = shown;
        } else {
            const auto pageTitle = tab->getTitle();
            if (holdsAuthenticationPage(pageTitle)) {
                label = "Authenticating ...";
            } else if (pageTitle && !blankText(*pageTitle)) {
                label = *pageTitle;
            } else if (const auto address = tab->getUrl(); address && !blankText(*address)) {
                // Until the page has a title of its own.
                label = Tab::withoutSchemes(*address);
            } else {
                label = resText(getVornRes(), &VornRes::get_new_tab);
            }
        }
        std::string classes;
        if (tabs->isCurrent(*tab)) {
            classes = "tabsbar__tab--active ";
        }
        if (clickable) {
            classes += "clickable ";
        }
        out += "<div " + htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, key) + " class='app-button tabsbar__tab " +
               classes + "'>";
        const auto icon = tab->getIcon();
        out += !icon || icon->empty() ? spriteIcon("cube") : htmlImage(icon, "");
        out += "<span>" + markup.value_or(HtmlText::escape(label)) + "</span>";
        if (clickable) {
            out += "<span class=' tabsbar-close clickable ' " + htmlCall(VornCommand::CLOSE_BROWSER_TAB, key) + " >" +
                   spriteIcon("close") + "</span>";
        }
        out += "</div>";
    }
    if (clickable) {
        out += "<button class='app-button ' " + htmlCall(VornCommand::ADD_BROWSER_TAB) + " >" + spriteIcon("plus") +
               "</button>";
    }
    out += "</div>";
    return out;
}

std::string WebGuiScreens::htmlTabsMobile() {
    std::string out = "<div class='page-container bg-dark3 pt-2 pb-1'>";
    out += "<button class='btn btn-large ' " + htmlCall(VornCommand::ADD_BROWSER_TAB) + " ><span class='btn__icon'>" +
           spriteIcon("plus") + "</span> <span class='btn__title'>Add tab</span></button>";
    out += "<div class='tab-items'><div class='tab-items__content'>";
    const auto tabs = getTabControl();
    for (const auto& [key, tab] : tabs ? tabs->getTabs() : TabControl::Tabs()) {
        if (!tab) {
            continue;
        }
        const bool current = tabs->isCurrent(*tab);
        out += std::string("<div class='tab-item ") + (current ? " tab-item--active" : "") + "'>";
        out += "<div class='tab-item__main clickable' " + htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, key) + ">";
        const auto icon = tab->getIcon();
        out += "<div class='tab-item__icon'>" +
               (!icon || icon->empty() ? spriteIcon("cube") : htmlImage(icon, " tab-item__icon")) + "</div>";
        out += "<div class='tab-item__name '>" + HtmlText::escape(tab->getTitle().value_or("New tab")) +
               "</div></div>";
        out += "<div class='tab-item__close'><span class=' clickable ' " +
               htmlCall(VornCommand::CLOSE_BROWSER_TAB, key) + " >" +
               res(current ? &VornRes::get_tab_close_active : &VornRes::get_tab_close) + "</span></div></div>";
    }
    out += "</div></div></div>";
    return out;
}

// ---- tabs and browser navigation

void WebGuiScreens::showTabScreen() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    setScreen(tab && tab->getUrl() ? VornCommand::BROWSER : VornCommand::MAIN);
}

std::shared_ptr<Tab> WebGuiScreens::addTab() {
    setSearchText(std::string());
    return tabControl_ ? tabControl_->addTab() : nullptr;
}

std::shared_ptr<Tab> WebGuiScreens::addTab(const std::string& url) {
    setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto tab = tabControl_->addTab(url);
    loadPage(url);
    return tab;
}

std::shared_ptr<Tab> WebGuiScreens::addShadowTab(const std::string& url) {
    setSearchText(std::string());
    return tabControl_ ? tabControl_->addShadowTab(url) : nullptr;
}

std::shared_ptr<Tab> WebGuiScreens::selectTab(const std::string& index) {
    Log::d(TAG, "selectTab index: " + index);
    setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto tab = tabControl_->selectTab(index);
    if (tab && tab->getUrl()) {
        setScreen(VornCommand::BROWSER);
        setDisplayMode(DisplayMode::BROWSER);
        if (tab->isShadow()) {
            tab->setShadow(false);
            loadPage(*tab->getUrl());
        }
    } else {
        setScreen(VornCommand::MAIN);
    }
    return tab;
}

std::shared_ptr<Tab> WebGuiScreens::closeTab(const std::string& index) {
    setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto removed = tabControl_->closeTab(index);
    if (removed && removed->getIndex() == tabControl_->getCurrentTab()) {
        tabControl_->selectLastTab();
    }
    showTabScreen();
    return removed;
}

void WebGuiScreens::nextTab() {
    if (tabControl_) {
        selectTab(tabControl_->nextTab());
    }
}

void WebGuiScreens::previousTab() {
    if (tabControl_) {
        selectTab(tabControl_->previousTab());
    }
}

void WebGuiScreens::browserForward() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    const auto next = tab ? tab->getNextUrl() : std::nullopt;
    if (!next) {
        setScreen(VornCommand::MAIN);
        return;
    }
    tab->switchNextHistory();
    loadPage(*next);
}

void WebGuiScreens::browserBack() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    if (!tab) {
        setScreen(VornCommand::MAIN);
        return;
    }
    const auto previous = tab->getPreviousUrl();
    tab->switchPreviousHistory();
    if (previous) {
        loadPage(*previous);
    } else {
        setScreen(VornCommand::MAIN);
    }
}

bool WebGuiScreens::canGoBack() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    return tab && tab->getPosition() > 0;
}

bool WebGuiScreens::canGoForward() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    return tab && tab->getNextUrl().has_value();
}

// ---- browsing history, saved tabs and wipe

void WebGuiScreens::addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                        const std::optional<std::string>& icon) {
    if (!url) {
        Log::d(TAG, "addBrowserHistory with null URL " + title.value_or("null"));
        return;
    }
    if (isFilteredUrl(url)) {
        return;
    }
    const auto tables = getPersistence1();
    if (!tables) {
        return;
    }
    const auto kept = RecordedUrl::stripOptional(url);
    const auto keptTitle = RecordedUrl::stripOptional(title);
    tables->addBrowserHistory(kept, keptTitle, icon);
    if (icon) {
        tables->updateBookmark(kept, keptTitle, icon);
    }
}

void WebGuiScreens::titleBrowserHistory(const std::string& title, const std::optional<std::string>& url) {
    if (!url || isFilteredUrl(url)) {
        return;
    }
    const auto tables = getPersistence1();
    auto kept = RecordedUrl::stripOptional(std::optional<std::string>(title));
    if (!tables || !kept) {
        return;
    }
    tables->titleBrowserHistory(RecordedUrl::stripOptional(url), Tab::withoutSchemes(*kept));
}

std::optional<std::string> WebGuiScreens::findUrl(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto tables = getPersistence1();
    if (!tables) {
        return std::nullopt;
    }
    for (const VornBrowsingEntry& bookmark : tables->getBookmarkEntries()) {
        if (bookmark.description && AsciiCase::equalsIgnoreCase(*bookmark.description, text)) {
            return bookmark.url;
        }
    }
    for (const auto& service : tables->getServices()) {
        if (service && service->getProviderName() && AsciiCase::equalsIgnoreCase(*service->getProviderName(), text)) {
            return service->getProviderUrl();
        }
    }
    return std::nullopt;
}

void WebGuiScreens::storeTabSessions() {
    const auto tabs = getTabControl();
    const auto tables = getPersistence1();
    if (!tabs || !tables) {
        return;
    }
    const auto all = tabs->getTabs();
    Log::d(TAG, ".storeTabSessions " + std::to_string(all.size()));
    std::vector<VornBrowsingEntry> sessions;
    for (const auto& [key, tab] : all) {
        const auto url = tab->getUrl();
        if (isFilteredUrl(url)) {
            continue;
        }
        sessions.push_back({tab->getIndex(), RecordedUrl::stripOptional(url),
                            RecordedUrl::stripOptional(tab->getTitle()), std::nullopt, tabs->isCurrent(*tab)});
    }
    tables->storeSessionEntries(sessions);
}

void WebGuiScreens::restoreTabSessions() {
    const auto tabs = getTabControl();
    const auto tables = getPersistence1();
    if (!tabs || !tables) {
        return;
    }
    const auto sessions = tables->getSessionEntries();
    Log::d(TAG, ".restoreTabSessions " + std::to_string(sessions.size()));
    tabs->clearTabs();
    std::shared_ptr<Tab> active;
    std::shared_ptr<Tab> last;
    for (const VornBrowsingEntry& session : sessions) {
        // Marked shadow before the views' binding makes its view: it loads
        // when first selected.
        const auto tab = tabs->addShadowTab(session.url);
        if (!tab) {
            continue;
        }
        // Labelled by the title it had until its page loads again.
        if (session.description && !session.description->empty()) {
            tab->setTitle(session.description);
        }
        tabs->waitForView(*tab);
        Log::d(TAG, "restored tab: " + LogRedact::url(session.url));
        if (session.active) {
            Log::d(TAG, "active tab: " + tab->getIndex());
            active = tab;
        }
        last = tab;
    }
    if (!active) {
        active = last;
    }
    if (active && active->getUrl()) {
        const std::string address = *active->getUrl();
        active->setShadow(false);
        tabs->selectTab(active->getIndex());
        if (const auto method = getPreAauth(address)) {
            Log::d(TAG, "Preauth url: " + LogRedact::url(address));
            loadPage(content_.startPreAuth(address, method, active->getIndex()));
        } else {
            loadPage(address);
        }
    }
    refreshResources();
}

void WebGuiScreens::wipe() {
    try {
        setWorkspaceUrl(std::nullopt);
        setSearchText(std::string());
        setSearchPosition(0);
        setCurrentProvider(nullptr);
        setCurrentService(nullptr);
        if (const auto prefs = getPrefsRecord()) {
            prefs->setSetup(0);
        }
        clearContentCache();
        if (const auto commands = getServerCommands()) {
            commands->getServerCommands().clear();
        }
        if (const auto tables = getPersistence1()) {
            tables->storeSessionEntries({});
            tables->wipeData();
        }
        screenType_.store(VornCommandId::WELCOME);
        lastScreen_.store(VornCommandId::WELCOME);
        if (const auto tabs = getTabControl()) {
            for (const auto& [key, tab] : tabs->getTabs()) {
                closeTab(key);
            }
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("wipe: ") + error.what());
    }
    refreshResources();
}

}  // namespace vorn
