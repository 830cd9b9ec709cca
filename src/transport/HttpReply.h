#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Why an exchange brought no reply.
enum class HttpFailure {
    NONE,
    BAD_URL,    // not an http or https URL with a host and no user information
    CONNECT,    // no connection (refused, unknown host)
    TLS,        // handshake or certificate check failed, or the trusted CA file is unusable
    TIMEOUT,    // the exchange's time-out passed
    BROKEN,     // the connection ended before the reply was whole
    TOO_LARGE,  // the reply is longer than the cap
    OTHER,
};

// The outcome of one exchange, as a value: either a failure with its reason,
// or the reply's status, headers and body. Any status counts as a reply here;
// what is acceptable is the caller's decision.
struct HttpReply {
    HttpFailure failure = HttpFailure::NONE;
    std::string reason;  // why it failed; carries no request or reply content
    std::int32_t status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // of the final reply, in order
    std::string body;
    // DER of the server's leaf certificate on the connection that carried the
    // exchange; none over plain http.
    OptBytes leafCertificate;

    bool ok() const noexcept { return failure == HttpFailure::NONE; }
    bool isSuccessStatus() const noexcept { return status >= 200 && status <= 299; }
    // The first header of that name, ignoring ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

}  // namespace vorn
