// WebGuiScreens: the top bar and the tabs handed to TopBar and TabStrip, and wipe.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/log/Log.h"

namespace vorn {

using webgui_detail::TAG;

// ---- the top bar (TopBar)

std::string WebGuiScreens::htmlTopBar() { return topBar_.htmlTopBar(); }

void WebGuiScreens::setSearchText(std::string text) { topBar_.setSearchText(std::move(text)); }

// ---- the tabs (TabStrip)

std::string WebGuiScreens::htmlTabs(const std::optional<std::string>& title, bool clickable) {
    return tabStrip_.htmlTabs(title, clickable);
}

std::string WebGuiScreens::htmlTabsMobile() { return tabStrip_.htmlTabsMobile(); }

std::shared_ptr<Tab> WebGuiScreens::addTab() { return tabStrip_.addTab(); }

std::shared_ptr<Tab> WebGuiScreens::selectTab(const std::string& index) { return tabStrip_.selectTab(index); }

std::shared_ptr<Tab> WebGuiScreens::closeTab(const std::string& index) { return tabStrip_.closeTab(index); }

void WebGuiScreens::browserForward() { tabStrip_.browserForward(); }

void WebGuiScreens::browserBack() { tabStrip_.browserBack(); }

bool WebGuiScreens::canGoForward() { return tabStrip_.canGoForward(); }

void WebGuiScreens::addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                      const std::optional<std::string>& icon) {
    tabStrip_.addBrowserHistory(title, url, icon);
}

std::optional<std::string> WebGuiScreens::findUrl(const std::string& text) { return tabStrip_.findUrl(text); }

// ---- wipe

void WebGuiScreens::wipe() {
    try {
        mainPage_.setWorkspaceUrl(std::nullopt);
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
        setScreenType(VornCommand::WELCOME);
        setLastScreen(VornCommand::WELCOME);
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
