#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gui/tabs/BrowserHistory.h"

namespace vorn {

class CustomBrowserComponent;
class TabControl;

// One tab of the client's browser: its key in the tab set, the shadow mark of
// a tab added without being shown, its own back and forward list with the
// current position (-1: before the first entry, the main screen shows), and
// the content view bound to it. The list and the position have a lock of
// their own: pages are recorded from the user-interface thread and from task
// threads alike; the readers hand out copies.
class Tab {
public:
    const std::string& getIndex() const { return index_; }
    void setIndex(std::string index) { index_ = std::move(index); }
    bool isShadow() const { return shadow_; }
    void setShadow(bool shadow) { shadow_ = shadow; }
    const std::shared_ptr<CustomBrowserComponent>& getBrowser() const { return browser_; }
    void setBrowser(std::shared_ptr<CustomBrowserComponent> browser) { browser_ = std::move(browser); }
    TabControl* getTabControl() const { return tabControl_; }
    void setTabControl(TabControl* tabControl) { tabControl_ = tabControl; }

    std::vector<BrowserHistory> getHistory() const;
    std::int32_t getPosition() const;

    // The entry at the position; none when the list is empty or before it.
    std::optional<BrowserHistory> getCurrent() const;
    std::optional<std::string> getUrl() const;
    std::optional<std::string> getTitle() const;
    std::optional<std::string> getIcon() const;

    // The text with every "https://" and "http://" taken out, as titles are kept.
    static std::string withoutSchemes(const std::string& text);

    void addHistory(std::optional<std::string> title, std::optional<std::string> url, bool confirmed);
    // Records a page: the title loses every "https://" and "http://"; the tab
    // set's interface hears of a confirmed one (a page that loaded) first,
    // also without an address, for the browsing history; the same
    // address as the current entry updates it; otherwise the forward entries
    // are dropped and a new entry is appended, or an unconfirmed last entry
    // is reused.
    void addHistory(std::optional<std::string> title, std::optional<std::string> url,
                    std::optional<std::string> icon, bool confirmed);

    // The page of the current entry has a new title of its own (blank: none
    // yet); nothing without a current entry.
    void setTitle(std::optional<std::string> title);
    // The view could not load the page asked for: an unconfirmed current
    // entry goes, and the entry of the page the view still shows is current
    // again. False when the current entry was already confirmed.
    bool dropUnconfirmed();

    // Back to -1 at the lowest; forward to the last entry at the highest.
    void switchPreviousHistory();
    void switchNextHistory();
    bool canGoBack() const;
    std::optional<std::string> getPreviousUrl() const;
    std::optional<std::string> getNextUrl() const;
    // Empties the list; the position stays.
    void clear();

private:
    // The entry at the position, with the lock held.
    const BrowserHistory* currentEntry() const;

    std::string index_;
    bool shadow_ = false;
    mutable std::mutex historyLock_;
    std::vector<BrowserHistory> history_;
    std::shared_ptr<CustomBrowserComponent> browser_;
    std::int32_t position_ = 0;
    TabControl* tabControl_ = nullptr;
};

}  // namespace vorn
