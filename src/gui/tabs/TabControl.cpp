/*
 * Holds the open tabs as key and tab pairs in opening order, with the key of the current one. Both
 * ways of adding go through newTab, which numbers the tab, stores it and makes it current in one
 * locked step. The current key can name a tab that is gone, after closeTab or clearTabs, so the
 * methods that ask the current tab for something first check that there is one. Work that may
 * reach an override is done after the lock is released.
 */
#include "gui/tabs/TabControl.h"

#include "foundation/log/Log.h"

namespace vorn {

TabControl::Tabs TabControl::getTabs() const {
    std::lock_guard lock(mutex_);
    return tabs_;
}

void TabControl::clearTabs() {
    std::lock_guard lock(mutex_);
    tabs_.clear();
}

std::shared_ptr<Tab> TabControl::getTab(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (const auto& [tabKey, tab] : tabs_) {
        if (tabKey == key) {
            return tab;
        }
    }
    return nullptr;
}

std::string TabControl::getCurrentTab() const {
    std::lock_guard lock(mutex_);
    return current_;
}

// None while the key is still "0" or names a closed tab.
std::shared_ptr<Tab> TabControl::getCurrent() const { return getTab(getCurrentTab()); }

std::optional<std::string> TabControl::getLastUrl() const {
    const auto tab = getCurrent();
    return tab ? tab->getUrl() : std::nullopt;
}

std::shared_ptr<Tab> TabControl::addTab() { return addTab(std::nullopt); }

std::shared_ptr<Tab> TabControl::addShadowTab(std::optional<std::string> url) {
    return newTab(std::move(url), true);
}

std::shared_ptr<Tab> TabControl::addTab(std::optional<std::string> url) { return newTab(std::move(url), false); }

std::shared_ptr<Tab> TabControl::newTab(std::optional<std::string> url, bool shadow) {
    auto tab = std::make_shared<Tab>();
    {
        std::lock_guard lock(mutex_);
        // Counted up before use, so the first key is "1" and "0" stays free to mean no tab.
        ++counter_;
        const std::string key = std::to_string(counter_);
        tab->setTabControl(this);
        tab->setIndex(key);
        tabs_.emplace_back(key, tab);
        current_ = key;
    }
    if (url) {
        // Done outside the lock. The address serves as title until the page reports its own, and
        // being unconfirmed it does not reach the browsing history.
        tab->addHistory(url, url, false);
    }
    if (shadow) {
        tab->setShadow(true);
    }
    return tab;
}

std::shared_ptr<Tab> TabControl::selectTab(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Tab> chosen;
    for (const auto& [tabKey, tab] : tabs_) {
        if (tabKey == key) {
            chosen = tab;
            break;
        }
    }
    if (!chosen) {
        Log::d("TabControl", "Selected non existing tab!");
        if (tabs_.empty()) {
            return nullptr;
        }
        // Tabs are kept in opening order, so the front one is the oldest still open.
        chosen = tabs_.front().second;
    }
    // Taken from the tab and not from the argument, which may be the unknown key.
    current_ = chosen->getIndex();
    return chosen;
}

std::shared_ptr<Tab> TabControl::closeTab(const std::string& key) {
    std::shared_ptr<Tab> removed;
    bool empty = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = tabs_.begin(); it != tabs_.end(); ++it) {
            if (it->first == key) {
                // Keeps the tab alive past the erase, so the caller can still take down its view.
                removed = it->second;
                tabs_.erase(it);
                break;
            }
        }
        empty = tabs_.empty();
    }
    // Also true when the key was unknown and the set was already empty. addTab runs unlocked
    // because it is virtual; the fresh tab it makes becomes current.
    if (empty) {
        addTab();
    }
    return removed;
}

std::int32_t TabControl::count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(tabs_.size());
}

bool TabControl::isCurrent(const Tab& tab) const { return tab.getIndex() == getCurrentTab(); }

std::optional<std::string> TabControl::getPreviousUrl() const {
    const auto tab = getCurrent();
    return tab ? tab->getPreviousUrl() : std::nullopt;
}

std::optional<std::string> TabControl::getNextUrl() const {
    const auto tab = getCurrent();
    return tab ? tab->getNextUrl() : std::nullopt;
}

bool TabControl::canGoBack() const {
    const auto tab = getCurrent();
    return tab && tab->canGoBack();
}

// Recorded entries have an address, so a next address exists exactly when a forward entry does.
bool TabControl::canGoForward() const { return getCurrent() && getNextUrl().has_value(); }

void TabControl::selectLastTab() {
    std::string last;
    {
        std::lock_guard lock(mutex_);
        if (tabs_.empty()) {
            return;
        }
        last = tabs_.back().first;
    }
    // Called unlocked so that an override can tell its views. Should the tab be closed in between,
    // selectTab falls back to the first one.
    selectTab(last);
}

std::string TabControl::nextTab() const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].first == current_) {
            // With keys "1", "3", "4" and "4" current, the next is "1"; a single tab is its own
            // next.
            return i + 1 < tabs_.size() ? tabs_[i + 1].first : tabs_.front().first;
        }
    }
    return current_;
}

std::string TabControl::previousTab() const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].first == current_) {
            // With the same keys and "1" current, the previous one is "4".
            return i > 0 ? tabs_[i - 1].first : tabs_.back().first;
        }
    }
    return current_;
}

}  // namespace vorn
