// WebGuiScreens: the top bar and the tabs handed to TopBar and TabStrip, and wipe.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/log/Log.h"

namespace vorn {

using webgui_detail::TAG;

// ---- the top bar (TopBar)

std::string WebGuiScreens::htmlTopBar() { return topBar_.htmlTopBar(); }

std::optional<VornBrowsingEntry> WebGuiScreens::findBookmark(const std::string& url) {
    return topBar_.findBookmark(url);
}

std::string WebGuiScreens::getSearchText() const { return topBar_.getSearchText(); }

void WebGuiScreens::setSearchText(std::string text) { topBar_.setSearchText(std::move(text)); }

// ---- the tabs (TabStrip)

std::string WebGuiScreens::htmlTabs(const std::optional<std::string>& title, bool clickable) {
    return tabStrip_.htmlTabs(title, clickable);
}

std::optional<std::string> WebGuiScreens::shownLabel() { return tabStrip_.shownLabel(); }

std::string WebGuiScreens::htmlTabsMobile() { return tabStrip_.htmlTabsMobile(); }

std::shared_ptr<Tab> WebGuiScreens::addTab() { return tabStrip_.addTab(); }

std::shared_ptr<Tab> WebGuiScreens::addTab(const std::string& url) { return tabStrip_.addTab(url); }

std::shared_ptr<Tab> WebGuiScreens::addShadowTab(const std::string& url) { return tabStrip_.addShadowTab(url); }

std::shared_ptr<Tab> WebGuiScreens::selectTab(const std::string& index) { return tabStrip_.selectTab(index); }

std::shared_ptr<Tab> WebGuiScreens::closeTab(const std::string& index) { return tabStrip_.closeTab(index); }

void WebGuiScreens::nextTab() { tabStrip_.nextTab(); }

void WebGuiScreens::previousTab() { tabStrip_.previousTab(); }

void WebGuiScreens::browserForward() { tabStrip_.browserForward(); }

void WebGuiScreens::browserBack() { tabStrip_.browserBack(); }

bool WebGuiScreens::canGoBack() { return tabStrip_.canGoBack(); }

bool WebGuiScreens::canGoForward() { return tabStrip_.canGoForward(); }

void WebGuiScreens::addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                      const std::optional<std::string>& icon) {
    tabStrip_.addBrowserHistory(title, url, icon);
}

void WebGuiScreens::titleBrowserHistory(const std::string& title, const std::optional<std::string>& url) {
    tabStrip_.titleBrowserHistory(title, url);
}

std::optional<std::string> WebGuiScreens::findUrl(const std::string& text) { return tabStrip_.findUrl(text); }

void WebGuiScreens::storeTabSessions() { tabStrip_.storeTabSessions(); }

void WebGuiScreens::restoreTabSessions() { tabStrip_.restoreTabSessions(); }

// ---- wipe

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
