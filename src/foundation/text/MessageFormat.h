#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/text/CharArray.h"

namespace vorn {

// Fills numbered placeholders {0}, {1}, ... of a pattern with the texts of
// its arguments. Too large an index, "{}" and an unfinished placeholder write
// nothing; nothing fails.
class MessageFormat {
public:
    MessageFormat() = delete;

    // One argument: a text, a number, a character array or absent ("null").
    class Arg {
    public:
        Arg(std::nullopt_t) {}
        Arg(std::string_view text) : value_(std::string(text)) {}
        Arg(const char* text) {
            if (text != nullptr) {
                value_ = std::string(text);
            }
        }
        Arg(std::string text) : value_(std::move(text)) {}
        Arg(const std::optional<std::string>& text) {
            if (text) {
                value_ = *text;
            }
        }
        Arg(std::int32_t number) : value_(std::int64_t{number}) {}
        Arg(std::int64_t number) : value_(number) {}
        Arg(CharArray chars) : value_(std::move(chars)) {}

        std::string text() const;

    private:
        std::variant<std::monostate, std::string, std::int64_t, CharArray> value_;
    };

    static std::string format(std::string_view pattern, const std::vector<Arg>& args);

    static bool isNumber(char c) { return c >= '0' && c <= '9'; }
    static std::string createString(const Arg& arg) { return arg.text(); }
};

}  // namespace vorn
