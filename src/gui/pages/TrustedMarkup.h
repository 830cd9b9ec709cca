#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// Markup that the program itself wrote: made only from string literals of
// the code (an icon, a fixed fragment), never from a runtime text, so outside
// text cannot reach a page unescaped through it.
class TrustedMarkup {
public:
    TrustedMarkup() = default;

    template <std::size_t N>
    static TrustedMarkup literal(const char (&markup)[N]) {
        return TrustedMarkup(std::string_view(markup, N - 1));
    }
    // "<svg><use xlink:href='sprite.svg#icon-" + name + "'></use></svg>".
    template <std::size_t N>
    static TrustedMarkup spriteIcon(const char (&name)[N]) {
        return TrustedMarkup("<svg><use xlink:href='sprite.svg#icon-" + std::string(name, N - 1) +
                             "'></use></svg>");
    }

    friend TrustedMarkup operator+(const TrustedMarkup& a, const TrustedMarkup& b) {
        return TrustedMarkup(a.markup_ + b.markup_);
    }

    const std::string& str() const noexcept { return markup_; }
    bool empty() const noexcept { return markup_.empty(); }

private:
    explicit TrustedMarkup(std::string markup) : markup_(std::move(markup)) {}
    explicit TrustedMarkup(std::string_view markup) : markup_(markup) {}

    std::string markup_;
};

}  // namespace vorn
