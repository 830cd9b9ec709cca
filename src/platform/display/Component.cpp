#include "platform/display/Component.h"

namespace vorn {

Component::Component(std::string typeName, std::string uiid) : typeName_(std::move(typeName)), uiid_(std::move(uiid)) {
    if (uiid_.empty()) {
        uiid_ = typeName_;
    }
}

std::string Component::toString() const {
    return typeName_ + "[name=" + name_.value_or("null") + ", uiid=" + uiid_ + "]";
}

void Component::putClientProperty(const std::string& key, std::any value) {
    if (!value.has_value()) {
        clientProperties_.erase(key);
        return;
    }
    clientProperties_[key] = std::move(value);
}

std::any Component::getClientProperty(std::string_view key) const {
    auto found = clientProperties_.find(key);
    return found == clientProperties_.end() ? std::any() : found->second;
}

}  // namespace vorn
