#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "env/VornBrowsingEntry.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/VornCommand.h"

namespace vorn {

// The bar on top of every page: back, forward and reload, the address bar
// (or the scan title) with the star of a favourite, the tabs and menu
// buttons, and the tab strip where no camera is installed. It owns the
// address bar's typed text (under the screens' GUI lock) and the place in
// it the page script reports.
class TopBar {
public:
    // What the top bar takes of the other screens.
    class Host {
    public:
        virtual ~Host() = default;
        // The command list, read first while there is none.
        virtual std::shared_ptr<ServerCommands> getServerCommands() = 0;
        // The shown screen; a failed run's result page and where it leads back to.
        virtual bool isRunFailed() const = 0;
        virtual VornCommand getRunOrigin() const = 0;
        virtual std::int32_t setupStep() = 0;
        // The tabs: whether the current one goes forward, and their strip.
        virtual bool canGoForward() = 0;
        virtual std::string htmlTabs(const std::optional<std::string>& title, bool clickable) = 0;
    };

    // The typed text is read and changed under the screens' GUI lock.
    TopBar(ScreenContext& context, ScreenBinding& binding, Host& host)
        : context_(context), binding_(binding), host_(host) {}

    // The bar; outside texts are escaped. The address bar of a page shows
    // the typed text, else the page's address, unless the first enabled
    // title command matches the page: then its name is the placeholder.
    std::string htmlTopBar();
    // The stored bookmark of exactly this address.
    std::optional<VornBrowsingEntry> findBookmark(const std::string& url);
    std::string getSearchText() const;
    void setSearchText(std::string text);
    std::int32_t getSearchPosition() const { return searchPosition_.load(); }
    void setSearchPosition(std::int32_t position) { searchPosition_.store(position); }

private:
    ScreenContext& context_;
    ScreenBinding& binding_;
    Host& host_;
    std::string searchText_;  // guarded by context_.guiMutex()
    std::atomic<std::int32_t> searchPosition_{0};
};

}  // namespace vorn
