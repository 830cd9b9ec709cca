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
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"

namespace vorn {
class RunPages;
class TabStrip;

// The bar on top of every page: back, forward and reload, the address bar
// (or the scan title) with the star of a favourite, the tabs and menu
// buttons, and the tab strip where no camera is installed. It owns the
// address bar's typed text (under the screens' GUI lock) and the place in
// it the page script reports.
class TopBar {
public:
    // The typed text is read and changed under the screens' GUI lock.
    // A failed run's result page leads back to where the run started; the
    // tabs give the forward button and their strip.
    TopBar(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, RunPages& runPages, TabStrip& tabs)
        : context_(context), binding_(binding), flow_(flow), runPages_(runPages), tabs_(tabs) {}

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
    ScreenFlow& flow_;
    RunPages& runPages_;
    TabStrip& tabs_;
    std::string searchText_;  // guarded by context_.guiMutex()
    std::atomic<std::int32_t> searchPosition_{0};
};

}  // namespace vorn
