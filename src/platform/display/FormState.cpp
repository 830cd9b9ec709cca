#include "platform/display/FormState.h"

namespace vorn {

std::any FormState::get(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::any() : found->second;
}

std::string FormState::text(const std::string& key) const {
    std::any value = get(key);
    if (const auto* textValue = std::any_cast<std::string>(&value)) {
        return *textValue;
    }
    return {};
}

}  // namespace vorn
