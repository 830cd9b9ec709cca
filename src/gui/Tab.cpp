#include "gui/Tab.h"

#include "foundation/Log.h"
#include "foundation/LogRedact.h"
#include "foundation/RecordedUrl.h"
#include "foundation/StringUtils.h"
#include "gui/TabControl.h"
#include "gui/WebGuiPrototype.h"

namespace vorn {

const BrowserHistory* Tab::getCurrent() const {
    if (history_.empty() || position_ < 0 || static_cast<std::size_t>(position_) >= history_.size()) {
        return nullptr;
    }
    return &history_[static_cast<std::size_t>(position_)];
}

std::optional<std::string> Tab::getUrl() const {
    const BrowserHistory* current = getCurrent();
    return current ? current->getUrl() : std::nullopt;
}

std::optional<std::string> Tab::getTitle() const {
    const BrowserHistory* current = getCurrent();
    return current ? current->getTitle() : std::nullopt;
}

std::optional<std::string> Tab::getIcon() const {
    const BrowserHistory* current = getCurrent();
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
    title = RecordedUrl::stripOptional(title);
    if (title) {
        title = withoutSchemes(*title);
    }
    if (tabControl_ != nullptr && tabControl_->getWebGui() != nullptr) {
        tabControl_->getWebGui()->addBrowserHistory(title, url, icon);
    }
    if (!url) {
        return;
    }
    BrowserHistory* entry = nullptr;
    const BrowserHistory* current = getCurrent();
    if (current != nullptr && current->getUrl() == url) {
        entry = &history_[static_cast<std::size_t>(position_)];
    } else {
        const auto keep = static_cast<std::size_t>(position_ + 1);
        if (position_ < static_cast<std::int32_t>(history_.size()) - 1) {
            history_.resize(keep);
        }
        if (!history_.empty() && !history_.back().isConfimred()) {
            entry = &history_.back();
            position_ = static_cast<std::int32_t>(history_.size()) - 1;
        } else {
            history_.emplace_back();
            entry = &history_.back();
            position_ = static_cast<std::int32_t>(history_.size()) - 1;
        }
    }
    entry->setUrl(std::move(url));
    entry->setTitle(std::move(title));
    entry->setIcon(std::move(icon));
    entry->setConfimred(confirmed);
}

void Tab::setTitle(std::optional<std::string> title) {
    if (getCurrent() == nullptr) {
        return;
    }
    history_[static_cast<std::size_t>(position_)].setTitle(RecordedUrl::stripOptional(title));
}

bool Tab::dropUnconfirmed() {
    const BrowserHistory* current = getCurrent();
    if (current == nullptr || current->isConfimred()) {
        return false;
    }
    history_.erase(history_.begin() + position_);
    --position_;
    return true;
}

void Tab::switchPreviousHistory() {
    if (position_ > -1) {
        --position_;
    }
}

void Tab::switchNextHistory() {
    if (position_ < static_cast<std::int32_t>(history_.size()) - 1) {
        ++position_;
    }
}

std::optional<std::string> Tab::getPreviousUrl() const {
    if (history_.empty() || position_ <= 0) {
        return std::nullopt;
    }
    const auto previous = static_cast<std::size_t>(position_ - 1);
    return previous < history_.size() ? history_[previous].getUrl() : std::nullopt;
}

std::optional<std::string> Tab::getNextUrl() const {
    if (history_.empty() || position_ >= static_cast<std::int32_t>(history_.size()) - 1) {
        return std::nullopt;
    }
    return history_[static_cast<std::size_t>(position_ + 1)].getUrl();
}

void Tab::clear() { history_.clear(); }

}  // namespace vorn
