// WebGuiScreens: the file-local helpers its definition files share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/HtmlText.h"
#include "foundation/lang/VornRes.h"
#include "gui/navigation/WebAddress.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn::webgui_detail {

inline constexpr std::string_view TAG = "WebGuiPrototype";

inline bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiCase::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The target of a load link ("https://load?target", also with "/" before the
// "?"), or none when the address is no load link.
inline std::optional<std::string> loadTarget(std::string_view url) {
    const auto address = WebAddress::split(url);
    if (!address || !AsciiCase::equalsIgnoreCase(address->authority, "load")) {
        return std::nullopt;
    }
    const auto after = address->atHostOnly();
    if (!after || after->empty() || after->front() != '?') {
        return std::string();
    }
    return std::string(after->substr(1));
}

// A launch URL counts at the start of the address or right after the last
// "?INNER_URI=" marker; the address is cut to it.
inline std::optional<std::string> launchUrl(std::string_view url) {
    constexpr std::string_view kScheme = "kelmar://";
    constexpr std::string_view kMarker = "?INNER_URI=";
    if (startsWithIgnoreCase(url, kScheme)) {
        return std::string(url);
    }
    const std::size_t marker = url.rfind(kMarker);
    if (marker != std::string_view::npos) {
        const std::string_view inner = url.substr(marker + kMarker.size());
        if (startsWithIgnoreCase(inner, kScheme)) {
            return std::string(inner);
        }
    }
    return std::nullopt;
}

// A launch text typed or pasted into an address bar, blanks around it
// dropped: the launch URL it is, else none.
inline std::optional<std::string> typedLaunchUrl(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    return launchUrl(typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1));
}

inline std::string resText(const std::shared_ptr<VornRes>& res, std::optional<std::string> (VornRes::*get)() const) {
    return res ? ((*res).*get)().value_or("") : std::string();
}

inline std::string spriteIcon(std::string_view name) {
    return "<svg><use xlink:href='sprite.svg#icon-" + std::string(name) + "'></use></svg>";
}

// An outside text for markup; none stays none.
inline std::optional<std::string> escaped(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return HtmlText::escape(*text);
}

}  // namespace vorn::webgui_detail
