#include "platform/display/UIManager.h"

namespace vorn {

UIManager& UIManager::getInstance() {
    static UIManager instance;
    return instance;
}

void UIManager::setThemeProps(const Theme& theme) {
    std::lock_guard lock(mutex_);
    theme_ = theme;
    unselected_.clear();
    selected_.clear();
}

void UIManager::addThemeProps(const Theme& theme) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : theme) {
        theme_[key] = value;
    }
}

UIManager::Theme UIManager::getThemeProps() const {
    std::lock_guard lock(mutex_);
    return theme_;
}

Style UIManager::getComponentStyle(const std::string& uiid) const {
    std::lock_guard lock(mutex_);
    auto found = unselected_.find(uiid);
    return found == unselected_.end() ? Style() : found->second;
}

Style UIManager::getComponentSelectedStyle(const std::string& uiid) const {
    std::lock_guard lock(mutex_);
    auto found = selected_.find(uiid);
    return found == selected_.end() ? Style() : found->second;
}

void UIManager::setComponentStyle(const std::string& uiid, const Style& style) {
    std::lock_guard lock(mutex_);
    unselected_[uiid] = style;
}

void UIManager::setComponentSelectedStyle(const std::string& uiid, const Style& style) {
    std::lock_guard lock(mutex_);
    selected_[uiid] = style;
}

void UIManager::setBundle(Bundle bundle) {
    std::lock_guard lock(mutex_);
    bundle_ = std::move(bundle);
}

UIManager::Bundle UIManager::getBundle() const {
    std::lock_guard lock(mutex_);
    return bundle_;
}

}  // namespace vorn
