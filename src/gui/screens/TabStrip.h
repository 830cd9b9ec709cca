#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"

namespace vorn {
class ServerMethod;
class Tab;
class TabControl;

// The tabs: the tab set, the strip and the list that show it, the moves
// among the tabs and in a tab's own history, the browsing history the tabs'
// pages go into, and the saved tabs. It owns the tab set (set once at
// start-up, before the screens are shared).
class TabStrip {
public:
    // What the tabs take of the other screens.
    class Host {
    public:
        virtual ~Host() = default;
        // Shows the screen, in its mode.
        virtual void setScreen(std::optional<VornCommand> screen) = 0;
        // The shown screen, the open dialog's markup and a run's result heading,
        // which name the current tab while a screen of the program shows.
        virtual std::optional<std::string> getDialog() const = 0;
        virtual std::string finishHeading() = 0;
        // The heading of the open picture keyboard (its story's title), which
        // fills a dialog with no heading of its own; none without one.
        virtual std::optional<std::string> keyboardHeading() = 0;
        // Each change of the tab set clears the address bar's text.
        virtual void setSearchText(std::string text) = 0;
        virtual void loadPage(const std::string& url) = 0;
        // The screens' hook, which defaults to this class's own.
        virtual std::shared_ptr<Tab> selectTab(const std::string& index) = 0;
        // Whether the page stays out of the history and the saved tabs.
        virtual bool isFilteredUrl(const std::optional<std::string>& url) = 0;
        // The pre-authentication a restored page calls for, and its start in that tab.
        virtual std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& url) = 0;
        // Starts it; the address to load.
        virtual std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                                         const std::string& tab) = 0;
    };

    // The label of the current tab is taken under the screens' GUI lock.
    TabStrip(ScreenContext& context, ScreenBinding& binding, Host& host)
        : context_(context), binding_(binding), host_(host) {}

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
    Host& host_;
    std::shared_ptr<TabControl> tabControl_;
};

}  // namespace vorn
