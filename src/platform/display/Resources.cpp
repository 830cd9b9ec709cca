#include "platform/display/Resources.h"

namespace vorn {

void Resources::addRoot(ComponentSpec root) { roots_.push_back(std::move(root)); }

const Resources::ComponentSpec* Resources::findRoot(std::string_view name) const {
    for (const ComponentSpec& root : roots_) {
        if (root.name && *root.name == name) {
            return &root;
        }
    }
    return nullptr;
}

std::vector<std::string> Resources::getRootNames() const {
    std::vector<std::string> names;
    for (const ComponentSpec& root : roots_) {
        names.push_back(root.name.value_or(""));
    }
    return names;
}

void Resources::addTheme(std::string name, Theme theme) { themes_.emplace_back(std::move(name), std::move(theme)); }

std::vector<std::string> Resources::getThemeResourceNames() const {
    std::vector<std::string> names;
    for (const auto& [name, theme] : themes_) {
        names.push_back(name);
    }
    return names;
}

Resources::Theme Resources::getTheme(std::string_view name) const {
    for (const auto& [themeName, theme] : themes_) {
        if (themeName == name) {
            return theme;
        }
    }
    return {};
}

void Resources::addImage(std::string name, std::vector<std::uint8_t> bytes) {
    images_[std::move(name)] = std::move(bytes);
}

std::optional<std::vector<std::uint8_t>> Resources::getImage(std::string_view name) const {
    auto found = images_.find(name);
    if (found == images_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace vorn
