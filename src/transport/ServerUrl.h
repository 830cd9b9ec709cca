#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// An identity server's address as the transport accepts it: an absolute
// http or https URL with a host and without user information. Every server
// URL that comes from outside (a launch text, a server's answer) passes
// through `parse` before anything is sent to it.
class ServerUrl {
public:
    // None for anything else: other schemes, no host, user information,
    // blanks or control characters, a bad port.
    static std::optional<ServerUrl> parse(std::string_view text);
    static bool isAcceptable(std::optional<std::string_view> text);

    // Lower case; "http" or "https".
    const std::string& scheme() const { return scheme_; }
    // Lower case; an IPv6 literal keeps its brackets.
    const std::string& host() const { return host_; }
    // The scheme's default port when the URL names none.
    std::int32_t port() const { return port_; }
    bool isHttps() const { return scheme_ == "https"; }
    // "localhost", 127.0.0.0/8 or [::1].
    bool isLoopback() const;
    // scheme "://" host ":" port: one key per server a connection can reach.
    std::string origin() const;

private:
    ServerUrl(std::string scheme, std::string host, std::int32_t port);

    std::string scheme_;
    std::string host_;
    std::int32_t port_;
};

}  // namespace vorn
