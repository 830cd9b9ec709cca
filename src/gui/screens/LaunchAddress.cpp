/*
 * Recognises load links and launch URLs by their text alone and returns the part that matters. An
 * empty optional means the address is of another kind. Typed text is trimmed first and then goes
 * through the same launch check.
 */
#include "gui/screens/LaunchAddress.h"

#include "gui/navigation/WebAddress.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

bool LaunchAddress::startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiCase::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::string> LaunchAddress::loadTarget(std::string_view url) {
    const auto address = WebAddress::split(url);
    if (!address || !AsciiCase::equalsIgnoreCase(address->authority, "load")) {
        return std::nullopt;
    }
    const auto after = address->atHostOnly();
    // A load link with no "?" part answers an empty string, which is not the same as none.
    if (!after || after->empty() || after->front() != '?') {
        return std::string();
    }
    return std::string(after->substr(1));
}

std::optional<std::string> LaunchAddress::launchUrl(std::string_view url) {
    constexpr std::string_view kScheme = "kelmar://";
    constexpr std::string_view kMarker = "?INNER_URI=";
    if (startsWithIgnoreCase(url, kScheme)) {
        return std::string(url);
    }
    // The marker must match in exact case, while the scheme after it may be in either.
    const std::size_t marker = url.rfind(kMarker);
    if (marker != std::string_view::npos) {
        const std::string_view inner = url.substr(marker + kMarker.size());
        if (startsWithIgnoreCase(inner, kScheme)) {
            return std::string(inner);
        }
    }
    return std::nullopt;
}

std::optional<std::string> LaunchAddress::typedLaunchUrl(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    return launchUrl(typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace vorn
