#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"

namespace vorn {
class CodeScreens;
class DialogDesk;
class RunPages;
class ServerMethod;
class Tab;
class TabControl;

// The tabs: the tab set, the strip and the list that show it, the moves
// among the tabs and in a tab's own history, the browsing history the tabs'
// pages go into, and the saved tabs. It owns the tab set (set once at
// start-up, before the screens are shared).
class TabStrip {
public:
    // The label of the current tab is taken under the screens' GUI lock.
    // While a screen of the program shows, the open dialog's heading (else
    // the open picture keyboard's, else a run's result heading) names the
    // current tab.
    TabStrip(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs,
             RunPages& runPages, CodeScreens& codes)
        : context_(context), binding_(binding), flow_(flow), dialogs_(dialogs), runPages_(runPages), codes_(codes) {}

    std::shared_ptr<TabControl> getTabControl() const { return tabControl_; }
    void setTabControl(std::shared_ptr<TabControl> tabs) { tabControl_ = std::move(tabs); }

    // The tab strip: `title`, when given, labels every tab; `clickable` adds
    // the close and add buttons. Empty without tabs.
    std::string htmlTabs(const std::optional<std::string>& title, bool clickable);
    // The current tab's label, as markup, while a screen of the program
    // shows in place of its page: the main page, the settings, a question or
    // card by its heading, a run's pages and its result. None while the
    // tab's own page shows (or the tab list, which names every tab).
    std::optional<std::string> shownLabel();
    // The tab list of a device with a camera: the add button, then the tabs.
    std::string htmlTabsMobile();

    // Each change of the tab set clears the address-bar text, then shows
    // BROWSER when the current tab has a page, MAIN otherwise. Without a tab
    // set they do nothing.
    std::shared_ptr<Tab> addTab();
    // A new current tab that opens the address.
    std::shared_ptr<Tab> addTab(const std::string& url);
    // A tab for the address, not shown and not loaded until first selected.
    std::shared_ptr<Tab> addShadowTab(const std::string& url);
    // An unknown key selects the first tab.
    std::shared_ptr<Tab> selectTab(const std::string& index);
    // A key that names no tab closes nothing and shows the screen again.
    std::shared_ptr<Tab> closeTab(const std::string& index);
    void nextTab();
    void previousTab();
    void browserForward();
    void browserBack();
    bool canGoBack();
    bool canGoForward();

    // A page a tab recorded goes into the browsing history (not a filtered
    // one), without its login parameters; with an icon it refreshes the
    // bookmark of the address.
    void addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                           const std::optional<std::string>& icon);
    // A title the page reports after its visit was recorded names the
    // history entry of that address (the same address rules).
    void titleBrowserHistory(const std::string& title, const std::optional<std::string>& url);
    // The address of the first bookmark whose description, then of the
    // first service whose provider name, equals the text (ASCII case ignored).
    std::optional<std::string> findUrl(const std::string& text);
    // The tabs with an address that is not filtered, in tab order and
    // without login parameters, replace the saved tabs.
    void storeTabSessions();
    // The saved tabs come back as shadow tabs; the active one (else the last)
    // is selected and loaded, or its pre-authentication started.
    void restoreTabSessions();

private:
    void showTabScreen();

    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    RunPages& runPages_;
    CodeScreens& codes_;
    std::shared_ptr<TabControl> tabControl_;
};

}  // namespace vorn
