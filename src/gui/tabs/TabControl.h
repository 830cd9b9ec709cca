#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/tabs/Tab.h"

namespace vorn {

class Screens;

// The open tabs of the browser, in opening order, with the current one. Keys
// are the decimal texts of a counter ("1", "2", ...), never reused; "0" names
// no tab. Closing the last tab opens a fresh one. The platform binding extends
// the add, select and close operations to make, show and drop the views. One
// lock guards the set; no virtual call is made while it is held.
class TabControl {
public:
    using Tabs = std::vector<std::pair<std::string, std::shared_ptr<Tab>>>;

    explicit TabControl(Screens* webGui) : webGui_(webGui) {}
    virtual ~TabControl() = default;
    TabControl(const TabControl&) = delete;
    TabControl& operator=(const TabControl&) = delete;

    virtual Screens* getWebGui() const { return webGui_; }
    virtual void setWebGui(Screens* webGui) { webGui_ = webGui; }
    // A copy of the open tabs in opening order.
    virtual Tabs getTabs() const;
    // Forgets every tab; the counter and the current key stay.
    virtual void clearTabs();
    virtual std::shared_ptr<Tab> getTab(const std::string& key) const;
    virtual std::string getCurrentTab() const;
    virtual std::shared_ptr<Tab> getCurrent() const;
    virtual std::optional<std::string> getLastUrl() const;
    virtual std::shared_ptr<Tab> addTab();
    // A tab in the model only, with no view until it is first selected.
    virtual std::shared_ptr<Tab> addShadowTab(std::optional<std::string> url);
    // A new current tab; a given address becomes its first, unconfirmed page.
    virtual std::shared_ptr<Tab> addTab(std::optional<std::string> url);
    // An unknown key selects the first tab (one log line); none without tabs.
    virtual std::shared_ptr<Tab> selectTab(const std::string& key);
    // The removed tab, or none; the current key is left for the caller.
    virtual std::shared_ptr<Tab> closeTab(const std::string& key);
    virtual std::int32_t count() const;
    virtual bool isCurrent(const Tab& tab) const;
    virtual std::optional<std::string> getPreviousUrl() const;
    virtual std::optional<std::string> getNextUrl() const;
    virtual bool canGoBack() const;
    virtual bool canGoForward() const;
    virtual void selectLastTab();
    // Returns once the tab has its content view; the views' binding waits,
    // a tab set without views has nothing to wait for.
    virtual void waitForView(const Tab& /*tab*/) {}
    // The key after (before) the current one, wrapping around; the current
    // key itself when it names no open tab.
    virtual std::string nextTab() const;
    virtual std::string previousTab() const;

private:
    std::shared_ptr<Tab> newTab(std::optional<std::string> url, bool shadow);

    mutable std::recursive_mutex mutex_;
    Screens* webGui_;
    std::string current_ = "0";
    Tabs tabs_;
    std::int32_t counter_ = 0;
};

}  // namespace vorn
