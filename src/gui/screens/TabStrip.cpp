// TabStrip: the tab strip and list, tab and browser navigation, browsing history and saved tabs.
#include "gui/screens/TabStrip.h"

#include <algorithm>

#include "env/VornLocalTablesPort.h"
#include "env/VornServiceRecord.h"
#include "gui/commands/ServerMethod.h"
#include "gui/pages/DialogMarkup.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenContext.h"
#include "gui/tabs/TabControl.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/RecordedUrl.h"
#include "foundation/lang/VornRes.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto resText = &ScreenContext::resText;
constexpr auto spriteIcon = &ScreenContext::spriteIcon;

// ---- tab strip and tab list

namespace {

// The marks are matched anywhere in the title and with exact case. A tab without a title is not
// taken for an authentication page.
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

// Control characters count as blank along with the space, and an empty text is blank too. The
// parameter is unsigned so that bytes of non-ASCII letters, which may be negative as plain char,
// compare above the space and count as text.
bool blankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' '; });
}

}  // namespace

// Gives the current tab's label while the program shows a screen of its own. The result is markup
// that htmlTabs inserts unescaped, so outside text must be escaped here, as the story title is.
std::optional<std::string> TabStrip::shownLabel() {
    // Held to the end, so that the screen type and the dialog are read under one lock and the
    // label is not mixed from two states.
    std::lock_guard lock(context_.guiMutex());
    // The working page: its own word, in the user's language now (looked up
    // only where it names the tab).
    const auto working = [this] { return context_.res(&VornRes::get_working); };
    switch (context_.getScreenType()) {
        case VornCommand::MAIN:
            return context_.res(&VornRes::get_main_page);
        case VornCommand::SETTINGS:
            return context_.res(&VornRes::get_settings);
        case VornCommand::WELCOME:
            return std::string("Hello");  // the greeting's own word
        case VornCommand::WORKSPACE:
            return context_.res(&VornRes::get_join_workspace);
        case VornCommand::SCAN:
            return context_.res(&VornRes::get_scan_qr_code);
        case VornCommand::AUTH:
            // A question or card by its heading, a keyboard by its own; the working page by its word.
            if (const auto dialog = dialogs_.getDialog()) {
                std::string heading = DialogMarkup::headingOf(*dialog);
                if (heading.empty() && dialog->find("/*DIALOG_") != std::string::npos) {
                    heading = HtmlText::escape(codes_.getStoryTitle().value_or(std::string()));
                }
                return heading.empty() ? working() : heading;
            }
            return working();
        case VornCommand::WORKING:
            return working();
        case VornCommand::FINISH:
            return runPages_.finishHeading();
        // No label for other screens, BROWSER among them; htmlTabs then names the current tab by
        // its page like the rest.
        default:
            return std::nullopt;
    }
}

std::string TabStrip::htmlTabs(const std::optional<std::string>& title, bool clickable) {
    const auto tabs = getTabControl();
    // With no tabs there is no strip at all, so the button for adding a tab is left out too.
    if (!tabs || tabs->count() < 1) {
        return std::string();
    }
    // Looked up once before the loop, as at most the current tab uses it, and skipped when a given
    // title overrides the labels of all tabs.
    const std::optional<std::string> shown = title ? std::nullopt : shownLabel();
    std::string out = "<div class='tabsbar '>";
    for (const auto& [key, tab] : tabs->getTabs()) {
        if (!tab) {
            continue;
        }
        // The label is the first of these that applies: the given title, the screen's label on the
        // current tab, a fixed text for an authentication page, the page's title, its address
        // without the scheme, and the "new tab" text. Blank titles and addresses are passed over,
        // so a tab does not end up without a name.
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
                label = resText(context_.getVornRes(), &VornRes::get_new_tab);
            }
        }
        std::string classes;
        if (tabs->isCurrent(*tab)) {
            classes = "tabsbar__tab--active ";
        }
        if (clickable) {
            classes += "clickable ";
        }
        // The call carries the tab's key in the control and not its place in the strip, so skipped
        // tabs do not shift what a click selects.
        out += "<div " + context_.htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, key) + " class='app-button tabsbar__tab " +
               classes + "'>";
        const auto icon = tab->getIcon();
        out += !icon || icon->empty() ? spriteIcon("cube") : context_.htmlImage(icon, "");
        // Screen labels are markup already and would be escaped twice if treated like the others;
        // a plain label comes from a page or an address and must be escaped.
        out += "<span>" + markup.value_or(HtmlText::escape(label)) + "</span>";
        if (clickable) {
            out += "<span class=' tabsbar-close clickable ' " + context_.htmlCall(VornCommand::CLOSE_BROWSER_TAB, key) + " >" +
                   spriteIcon("close") + "</span>";
        }
        out += "</div>";
    }
    if (clickable) {
        out += "<button class='app-button ' " + context_.htmlCall(VornCommand::ADD_BROWSER_TAB) + " >" + spriteIcon("plus") +
               "</button>";
    }
    out += "</div>";
    return out;
}

std::string TabStrip::htmlTabsMobile() {
    std::string out = "<div class='page-container bg-dark3 pt-2 pb-1'>";
    out += "<button class='btn btn-large ' " + context_.htmlCall(VornCommand::ADD_BROWSER_TAB) + " ><span class='btn__icon'>" +
           spriteIcon("plus") + "</span> <span class='btn__title'>Add tab</span></button>";
    out += "<div class='tab-items'><div class='tab-items__content'>";
    const auto tabs = getTabControl();
    // Without a tab control an empty map is walked instead. The body therefore runs only when
    // `tabs` is set, and it can use the pointer without a check. The button for adding a tab is
    // written either way.
    for (const auto& [key, tab] : tabs ? tabs->getTabs() : TabControl::Tabs()) {
        if (!tab) {
            continue;
        }
        const bool current = tabs->isCurrent(*tab);
        out += std::string("<div class='tab-item ") + (current ? " tab-item--active" : "") + "'>";
        out += "<div class='tab-item__main clickable' " + context_.htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, key) + ">";
        const auto icon = tab->getIcon();
        out += "<div class='tab-item__icon'>" +
               (!icon || icon->empty() ? spriteIcon("cube") : context_.htmlImage(icon, " tab-item__icon")) + "</div>";
        // Only a tab with no title at all gets "New tab". The address and the current screen's
        // label are not used in this list.
        out += "<div class='tab-item__name '>" + HtmlText::escape(tab->getTitle().value_or("New tab")) +
               "</div></div>";
        out += "<div class='tab-item__close'><span class=' clickable ' " +
               context_.htmlCall(VornCommand::CLOSE_BROWSER_TAB, key) + " >" +
               context_.res(current ? &VornRes::get_tab_close_active : &VornRes::get_tab_close) + "</span></div></div>";
    }
    out += "</div></div></div>";
    return out;
}

// ---- tabs and browser navigation

void TabStrip::showTabScreen() {
    // The main page is chosen in three cases: no tab control, no current tab, or a current tab
    // without an address.
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    flow_.setScreen(tab && tab->getUrl() ? VornCommand::BROWSER : VornCommand::MAIN);
}

std::shared_ptr<Tab> TabStrip::addTab() {
    flow_.setSearchText(std::string());
    return tabControl_ ? tabControl_->addTab() : nullptr;
}

std::shared_ptr<Tab> TabStrip::addTab(const std::string& url) {
    flow_.setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    // The tab is created before its page is loaded. Without a control the method has returned by
    // now, so no page is loaded without a tab for it.
    auto tab = tabControl_->addTab(url);
    flow_.loadPage(url);
    return tab;
}

std::shared_ptr<Tab> TabStrip::addShadowTab(const std::string& url) {
    flow_.setSearchText(std::string());
    // Nothing is loaded here. The tab keeps its address and its page is fetched when selectTab
    // first reaches it.
    return tabControl_ ? tabControl_->addShadowTab(url) : nullptr;
}

std::shared_ptr<Tab> TabStrip::selectTab(const std::string& index) {
    Log::d(TAG, "selectTab index: " + index);
    flow_.setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto tab = tabControl_->selectTab(index);
    // A tab with an address switches both the screen and the display mode. An unknown tab or one
    // without an address goes to the main page and leaves the display mode alone.
    if (tab && tab->getUrl()) {
        flow_.setScreen(VornCommand::BROWSER);
        context_.setDisplayMode(binding_, DisplayMode::BROWSER);
        if (tab->isShadow()) {
            // Cleared before the load so that the page is fetched on the first selection only;
            // later selections find the tab no longer shadow and just show it.
            tab->setShadow(false);
            flow_.loadPage(*tab->getUrl());
        }
    } else {
        flow_.setScreen(VornCommand::MAIN);
    }
    return tab;
}

std::shared_ptr<Tab> TabStrip::closeTab(const std::string& index) {
    flow_.setSearchText(std::string());
    if (!tabControl_) {
        return nullptr;
    }
    auto removed = tabControl_->closeTab(index);
    // After the removal the control may still name the closed tab as current, and then the last
    // tab takes over. Closing tab "2" while "3" is current leaves "3" selected; closing "3" itself
    // triggers the change.
    if (removed && removed->getIndex() == tabControl_->getCurrentTab()) {
        tabControl_->selectLastTab();
    }
    // Has to follow the new selection, because it picks the screen from the tab that is current
    // now.
    showTabScreen();
    return removed;
}

void TabStrip::nextTab() {
    if (tabControl_) {
        // Goes through this class's selectTab and not straight to the control, so that a shadow
        // tab is loaded and the screen follows. previousTab does the same.
        selectTab(tabControl_->nextTab());
    }
}

void TabStrip::previousTab() {
    if (tabControl_) {
        selectTab(tabControl_->previousTab());
    }
}

void TabStrip::browserForward() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    // The address is read before the history position moves; afterwards the same call would answer
    // for the entry after it. With no next address the position stays and the main page is shown.
    const auto next = tab ? tab->getNextUrl() : std::nullopt;
    if (!next) {
        flow_.setScreen(VornCommand::MAIN);
        return;
    }
    tab->switchNextHistory();
    flow_.loadPage(*next);
}

void TabStrip::browserBack() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    if (!tab) {
        flow_.setScreen(VornCommand::MAIN);
        return;
    }
    // Read before the step back for the same reason as in browserForward. Here the step is made
    // even without an earlier address, and the main page is shown in that case.
    const auto previous = tab->getPreviousUrl();
    tab->switchPreviousHistory();
    if (previous) {
        flow_.loadPage(*previous);
    } else {
        flow_.setScreen(VornCommand::MAIN);
    }
}

bool TabStrip::canGoBack() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    return tab && tab->getPosition() > 0;
}

bool TabStrip::canGoForward() {
    const auto tab = tabControl_ ? tabControl_->getCurrent() : nullptr;
    return tab && tab->getNextUrl().has_value();
}

// ---- browsing history and saved tabs

void TabStrip::addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                        const std::optional<std::string>& icon) {
    if (!url) {
        Log::d(TAG, "addBrowserHistory with null URL " + title.value_or("null"));
        return;
    }
    // Addresses that the flow filters out are not recorded, and titleBrowserHistory applies the
    // same test, so both methods leave out the same pages.
    if (flow_.isFilteredUrl(url)) {
        return;
    }
    const auto tables = context_.getPersistence1();
    if (!tables) {
        return;
    }
    // Address and title both pass through RecordedUrl first, so the tables only receive the
    // stripped forms. The bookmark update uses the same stripped address as the history entry.
    const auto kept = RecordedUrl::stripOptional(url);
    const auto keptTitle = RecordedUrl::stripOptional(title);
    tables->addBrowserHistory(kept, keptTitle, icon);
    // A bookmark is updated only when an icon came with the visit; otherwise it is left as it is.
    if (icon) {
        tables->updateBookmark(kept, keptTitle, icon);
    }
}

void TabStrip::titleBrowserHistory(const std::string& title, const std::optional<std::string>& url) {
    if (!url || flow_.isFilteredUrl(url)) {
        return;
    }
    const auto tables = context_.getPersistence1();
    // The title can be absent after stripping, and then the entry keeps the title it had. What
    // remains is stored without its scheme, as the strip shows an address.
    auto kept = RecordedUrl::stripOptional(std::optional<std::string>(title));
    if (!tables || !kept) {
        return;
    }
    tables->titleBrowserHistory(RecordedUrl::stripOptional(url), Tab::withoutSchemes(*kept));
}

std::optional<std::string> TabStrip::findUrl(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto tables = context_.getPersistence1();
    if (!tables) {
        return std::nullopt;
    }
    // Bookmarks are searched before services and the first match wins, so a bookmark hides a
    // service of the same name. The whole text has to match; case is ignored for ASCII letters
    // only.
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

void TabStrip::storeTabSessions() {
    const auto tabs = getTabControl();
    const auto tables = context_.getPersistence1();
    if (!tabs || !tables) {
        return;
    }
    // A copy of the map, so tabs added to or removed from the control during the walk do not
    // disturb it.
    const auto all = tabs->getTabs();
    Log::d(TAG, ".storeTabSessions " + std::to_string(all.size()));
    std::vector<VornBrowsingEntry> sessions;
    for (const auto& [key, tab] : all) {
        const auto url = tab->getUrl();
        // A filtered tab is not saved. If it was the current one, no saved entry is marked active,
        // and restoreTabSessions then falls back to the last tab.
        if (flow_.isFilteredUrl(url)) {
            continue;
        }
        sessions.push_back({tab->getIndex(), RecordedUrl::stripOptional(url),
                            RecordedUrl::stripOptional(tab->getTitle()), std::nullopt, tabs->isCurrent(*tab)});
    }
    tables->storeSessionEntries(sessions);
}

void TabStrip::restoreTabSessions() {
    const auto tabs = getTabControl();
    const auto tables = context_.getPersistence1();
    if (!tabs || !tables) {
        return;
    }
    // The saved entries are read before the open tabs are cleared. With none saved, the tabs are
    // still cleared and the method ends with just the refresh.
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
        // If several entries are marked active, the last of them is selected.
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
        // This block loads the page itself, through the control's selectTab and not this class's.
        // The mark therefore has to be cleared here, or the next selection of the tab would load
        // the page a second time.
        active->setShadow(false);
        tabs->selectTab(active->getIndex());
        // An address with a pre-authentication method is not loaded directly: beginPreAuth is
        // given the address, the method and the tab's index, and what it returns is loaded
        // instead.
        if (const auto method = flow_.getPreAauth(address)) {
            Log::d(TAG, "Preauth url: " + LogRedact::url(address));
            flow_.loadPage(flow_.beginPreAuth(address, method, active->getIndex()));
        } else {
            flow_.loadPage(address);
        }
    }
    binding_.refreshResources();
}

}  // namespace vorn
