/*
 * Decides whether a page address lies under a method address by comparing scheme, then host with
 * port, then path prefix. WebAddress splits both addresses and hostAndPort brings their
 * authorities to one form; a difference at one step ends the check, and boundaryAfter settles
 * whether a matching prefix stops at a permitted place.
 */
#include "gui/navigation/MethodUrl.h"

#include <optional>
#include <string>

#include "gui/navigation/WebAddress.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

// The authority with a default port written out, so "h" and "h:443" agree
// for https; none with user information.
std::optional<std::string> hostAndPort(const WebAddress& address) {
    if (address.authority.find('@') != std::string_view::npos || address.authority.empty()) {
        return std::nullopt;
    }
    std::string authority = AsciiCase::lower(std::string(address.authority));
    // A colon alone does not prove a port: "[::1]" ends in "]" and becomes "[::1]:443" for https,
    // while "[::1]:8080" stays as it is.
    if (authority.find(':') == std::string::npos || authority.back() == ']') {
        authority += AsciiCase::equalsIgnoreCase(address.scheme, "https") ? ":443" : ":80";
    }
    return authority;
}

// Needs rest to hold at least length characters, which covers checks first; with the size test
// here, rest[length] stays in range. A prefix ending in "/" is its own boundary, so "/app/" covers
// "/app/x".
bool boundaryAfter(std::string_view rest, std::size_t length, std::string_view prefix) {
    if (rest.size() == length || (!prefix.empty() && (prefix.back() == '/' || prefix.back() == '?'))) {
        return true;
    }
    const char next = rest[length];
    return next == '/' || next == '?' || next == '#';
}

}  // namespace

bool MethodUrl::covers(std::string_view methodUrl, std::string_view pageUrl, PathCase pathCase) {
    const auto method = WebAddress::split(methodUrl);
    const auto page = WebAddress::split(pageUrl);
    if (!method || !page || !AsciiCase::equalsIgnoreCase(method->scheme, page->scheme)) {
        return false;
    }
    const auto methodHost = hostAndPort(*method);
    const auto pageHost = hostAndPort(*page);
    if (!methodHost || !pageHost || *methodHost != *pageHost) {
        return false;
    }
    std::string_view prefix = method->rest;
    const std::string_view rest = page->rest;
    // A method at the bare host covers every page there, even "h?q", whose rest does not begin
    // with "/".
    if (prefix.empty() || prefix == "/") {
        return true;
    }
    if (prefix.size() > rest.size()) {
        return false;
    }
    const std::string_view start = rest.substr(0, prefix.size());
    const bool same = pathCase == PathCase::EXACT ? start == prefix : AsciiCase::equalsIgnoreCase(start, prefix);
    return same && boundaryAfter(rest, prefix.size(), prefix);
}

}  // namespace vorn
