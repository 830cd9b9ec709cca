/*
 * Keeps one tab's back and forward list as a vector and a position in it. A page asked for is
 * recorded unconfirmed; when it loads, the same slot is confirmed, and when it fails,
 * dropUnconfirmed takes it out. The switch methods move the position without touching the entries,
 * so the forward pages stay until a different address is recorded. The history lock is not
 * recursive: code holding it goes through currentEntry, never through the public readers.
 */
#include "gui/tabs/Tab.h"

#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/RecordedUrl.h"
#include "foundation/text/StringUtils.h"
#include "gui/tabs/TabControl.h"
#include "gui/screens/Screens.h"

namespace vorn {

const BrowserHistory* Tab::currentEntry() const {
    // The position may lie outside the list: -1 before the first entry, 0 in a new tab with no
    // entries, or an old value after clear. The sign is tested before the cast, which would turn
    // -1 into a huge index.
    if (history_.empty() || position_ < 0 || static_cast<std::size_t>(position_) >= history_.size()) {
        return nullptr;
    }
    return &history_[static_cast<std::size_t>(position_)];
}

std::vector<BrowserHistory> Tab::getHistory() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    return history_;
}

std::int32_t Tab::getPosition() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    return position_;
}

bool Tab::canGoBack() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    return position_ > 0;
}

std::optional<BrowserHistory> Tab::getCurrent() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    const BrowserHistory* current = currentEntry();
    // Copied while the lock is held, because the pointer dies as soon as another thread changes
    // the vector.
    return current ? std::optional<BrowserHistory>(*current) : std::nullopt;
}

std::optional<std::string> Tab::getUrl() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    const BrowserHistory* current = currentEntry();
    return current ? current->getUrl() : std::nullopt;
}

std::optional<std::string> Tab::getTitle() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    const BrowserHistory* current = currentEntry();
    return current ? current->getTitle() : std::nullopt;
}

std::optional<std::string> Tab::getIcon() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    const BrowserHistory* current = currentEntry();
    return current ? current->getIcon() : std::nullopt;
}

std::string Tab::withoutSchemes(const std::string& text) {
    return StringUtils::replace(StringUtils::replace(text, "https://", ""), "http://", "");
}

void Tab::addHistory(std::optional<std::string> title, std::optional<std::string> url, bool confirmed) {
    addHistory(std::move(title), std::move(url), std::string(), confirmed);
}

void Tab::addHistory(std::optional<std::string> title, std::optional<std::string> url,
                     std::optional<std::string> icon, bool confirmed) {
    Log::d("Tab", "addHistory, " + LogRedact::url(title) + " / " + LogRedact::url(url));
    // Login parameters never stay in a tab's list.
    url = RecordedUrl::stripOptional(url);
    // Titles are stripped too, since a title may itself be an address: TabControl::newTab passes
    // the address as both.
    title = RecordedUrl::stripOptional(title);
    if (title) {
        title = withoutSchemes(*title);
    }
    // Only a page that loaded is history; an address asked for may fail.
    if (confirmed && tabControl_ != nullptr && tabControl_->getWebGui() != nullptr) {
        // Called before the history lock is taken, so the interface may read this tab without
        // deadlock.
        tabControl_->getWebGui()->addBrowserHistory(title, url, icon);
    }
    if (!url) {
        return;
    }
    const std::lock_guard<std::mutex> lock(historyLock_);
    BrowserHistory* entry = nullptr;
    const BrowserHistory* current = currentEntry();
    if (current != nullptr && current->getUrl() == url) {
        // Asking for a page and then seeing it load under the same address ends here, so one visit
        // makes one entry.
        entry = &history_[static_cast<std::size_t>(position_)];
    } else {
        // With pages A, B, C and position 1, recording D keeps two entries, drops C and appends D
        // at position 2. At position -1 nothing is kept.
        const auto keep = static_cast<std::size_t>(position_ + 1);
        if (position_ < static_cast<std::int32_t>(history_.size()) - 1) {
            history_.resize(keep);
        }
        // The page asked for turned out to have another address, as after a redirect: its slot is
        // overwritten, so Back does not lead to an address that never loaded.
        if (!history_.empty() && !history_.back().isConfimred()) {
            entry = &history_.back();
            position_ = static_cast<std::int32_t>(history_.size()) - 1;
        } else {
            history_.emplace_back();
            entry = &history_.back();
            // Taken from the size, not counted up, so a position left over from clear is put
            // right.
            position_ = static_cast<std::int32_t>(history_.size()) - 1;
        }
    }
    entry->setUrl(std::move(url));
    entry->setTitle(std::move(title));
    entry->setIcon(std::move(icon));
    // An update overwrites the mark along with title and icon, so the latest call decides whether
    // the entry counts as loaded.
    entry->setConfimred(confirmed);
}

void Tab::setTitle(std::optional<std::string> title) {
    const std::lock_guard<std::mutex> lock(historyLock_);
    if (currentEntry() == nullptr) {
        return;
    }
    history_[static_cast<std::size_t>(position_)].setTitle(RecordedUrl::stripOptional(title));
}

bool Tab::dropUnconfirmed() {
    const std::lock_guard<std::mutex> lock(historyLock_);
    const BrowserHistory* current = currentEntry();
    if (current == nullptr || current->isConfimred()) {
        return false;
    }
    history_.erase(history_.begin() + position_);
    // With A loaded and B unconfirmed at position 1, B goes and A is current at 0. If the only
    // entry goes, the position becomes -1.
    --position_;
    return true;
}

void Tab::switchPreviousHistory() {
    const std::lock_guard<std::mutex> lock(historyLock_);
    if (position_ > -1) {
        --position_;
    }
}

void Tab::switchNextHistory() {
    const std::lock_guard<std::mutex> lock(historyLock_);
    // The size is cast before the subtraction: an empty list gives -1, where the unsigned size
    // would wrap around.
    if (position_ < static_cast<std::int32_t>(history_.size()) - 1) {
        ++position_;
    }
}

std::optional<std::string> Tab::getPreviousUrl() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    if (history_.empty() || position_ <= 0) {
        return std::nullopt;
    }
    const auto previous = static_cast<std::size_t>(position_ - 1);
    return previous < history_.size() ? history_[previous].getUrl() : std::nullopt;
}

std::optional<std::string> Tab::getNextUrl() const {
    const std::lock_guard<std::mutex> lock(historyLock_);
    if (history_.empty() || position_ >= static_cast<std::int32_t>(history_.size()) - 1) {
        return std::nullopt;
    }
    // From position -1 this is the first entry, so the main screen can lead forward to it.
    return history_[static_cast<std::size_t>(position_ + 1)].getUrl();
}

void Tab::clear() {
    const std::lock_guard<std::mutex> lock(historyLock_);
    history_.clear();
}

}  // namespace vorn
