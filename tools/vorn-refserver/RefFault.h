#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// A misbehaviour the reference server can be told to show, to prove that the
// client refuses it cleanly.
struct RefFault {
    enum class Kind {
        TRUNCATED,          // the reply stops halfway and the connection closes
        OVERSIZED,          // a reply of `bytes` bytes (default a little over 1 MiB)
        SLOW,               // no answer until the server stops (the client times out)
        CONTENT_TYPE,       // a well-formed reply as text/plain
        HTML,               // an HTML page with status 200
        REDIRECT,           // 302 to another path
        DROPPED,            // the status line and headers, then the connection closes
        WRONG_CERTIFICATE,  // TLS with a certificate for another host name
        ERROR_STATUS,       // status `status` with an empty body
    };
    // Which requests a fault applies to.
    enum class Target { ANY, BINDING, REQUEST, PING };

    Kind kind = Kind::TRUNCATED;
    Target target = Target::ANY;
    // Matching requests let through before the fault starts.
    std::int32_t skip = 0;
    // Faulted requests (TLS handshakes for a wrong certificate); 0: all.
    std::int32_t count = 1;
    std::size_t bytes = (std::size_t{1} << 20) + 1024;
    std::int32_t status = 500;

    // "truncated", "oversized", "slow", "content-type", "html", "redirect",
    // "dropped", "wrong-certificate", "status".
    static std::optional<Kind> kindNamed(std::string_view name);
    static std::optional<Target> targetNamed(std::string_view name);
};

}  // namespace vorn
