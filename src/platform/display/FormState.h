#pragma once

#include <any>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn {

// The saved state of a form that the builder can return to: named values of
// any type. The builder keeps the form's name and title under "$name" and
// "$title"; the state machine and the controllers add their own entries.
class FormState {
public:
    static constexpr std::string_view NAME_KEY = "$name";
    static constexpr std::string_view TITLE_KEY = "$title";

    void put(const std::string& key, std::any value) { values_[key] = std::move(value); }
    // Empty when the key is not there.
    std::any get(const std::string& key) const;
    bool contains(const std::string& key) const { return values_.count(key) != 0; }
    // Whether the key was there.
    bool remove(const std::string& key) { return values_.erase(key) != 0; }
    std::size_t size() const { return values_.size(); }
    // A text entry, or "" when it is missing or no text.
    std::string text(const std::string& key) const;

private:
    std::unordered_map<std::string, std::any> values_;
};

}  // namespace vorn
