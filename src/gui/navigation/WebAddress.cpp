/*
 * Cuts http and https addresses around their authority without copying: split returns views into
 * the caller's text, which must outlive them. atHostOnly and host build on that cut; host returns
 * a string of its own.
 */
#include "gui/navigation/WebAddress.h"

#include "vocabulary/base/AsciiCase.h"

namespace vorn {

std::optional<WebAddress> WebAddress::split(std::string_view url) {
    std::size_t start = 0;
    if (url.size() >= 8 && AsciiCase::equalsIgnoreCase(url.substr(0, 8), "https://")) {
        start = 8;
    } else if (url.size() >= 7 && AsciiCase::equalsIgnoreCase(url.substr(0, 7), "http://")) {
        start = 7;
    } else {
        return std::nullopt;
    }
    std::size_t end = start;
    while (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#') {
        ++end;
    }
    return WebAddress{url.substr(0, start - 3), url.substr(start, end - start), url.substr(end)};
}

std::optional<std::string_view> WebAddress::atHostOnly() const {
    std::string_view after = rest;
    if (!after.empty() && after.front() == '/') {
        after.remove_prefix(1);
    }
    // Only one slash was dropped, so a rest of "//" still counts as a path and gives none.
    if (!after.empty() && after.front() != '?' && after.front() != '#') {
        return std::nullopt;
    }
    return after;
}

std::optional<std::string> WebAddress::host(const std::optional<std::string>& url) {
    if (!url) {
        return std::nullopt;
    }
    const auto address = split(*url);
    if (!address) {
        return std::nullopt;
    }
    std::string_view authority = address->authority;
    // The user part goes first: in "u:p@h" the last colon belongs to it, and cutting there would
    // leave "u" instead of "h".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // In "[::1]" the last colon is part of the address, so an authority with "]" is not cut.
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos && authority.find(']') == authority.npos) {
        authority = authority.substr(0, colon);
    }
    std::string host(authority);
    for (char& c : host) {
        c = AsciiCase::toLower(c);
    }
    return host;
}

}  // namespace vorn
