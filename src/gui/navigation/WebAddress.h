#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// An http or https address taken apart at its host: the scheme as written,
// the authority (up to the first "/", "?" or "#") and everything after it.
class WebAddress {
public:
    std::string_view scheme;     // "http" or "https", in the case written
    std::string_view authority;  // host, with a port or user part if written
    std::string_view rest;       // from the first "/", "?" or "#" on

    // None for any other scheme (compared ignoring ASCII case).
    static std::optional<WebAddress> split(std::string_view url);
    static bool isWebAddress(std::string_view url) { return split(url).has_value(); }
    // The text itself when it is a web address, else "https://" before it
    // ("httpbin.org" is a host, not an address with a scheme).
    static std::string withScheme(const std::string& text) {
        return isWebAddress(text) ? text : "https://" + text;
    }

    // The host of an http(s) address, without user part or port, in lower
    // case; none for any other text.
    static std::optional<std::string> host(const std::optional<std::string>& url);

    // The rest without one leading "/"; none when a path follows the host,
    // so "host", "host/" and "host?..." are the host itself.
    std::optional<std::string_view> atHostOnly() const;
};

}  // namespace vorn
