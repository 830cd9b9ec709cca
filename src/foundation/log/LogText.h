#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// A text argument of a log call that may be absent (written as "null").
// Only a view: it lives for the call it is passed to.
class LogText {
public:
    LogText(std::string_view text) : text_(text) {}
    LogText(const char* text) {
        if (text != nullptr) {
            text_ = std::string_view(text);
        }
    }
    LogText(const std::string& text) : text_(text) {}
    LogText(const std::optional<std::string>& text) {
        if (text) {
            text_ = std::string_view(*text);
        }
    }
    LogText(std::nullopt_t) {}

    bool present() const noexcept { return text_.has_value(); }
    std::string_view orNull() const noexcept { return text_ ? *text_ : std::string_view("null"); }

private:
    std::optional<std::string_view> text_;
};

}  // namespace vorn
