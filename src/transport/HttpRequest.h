#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// One HTTP exchange to make: GET, HEAD (a reply without body), or POST
// with a body.
struct HttpRequest {
    enum class Method { GET, HEAD, POST };

    Method method = Method::GET;
    std::string url;
    // Sent as given, except a "Content-Length" (the transport writes the one
    // header from the body's byte length) and an "Expect" (never sent).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // For the whole exchange, connection included.
    std::int64_t timeoutMillis = 20000;
};

}  // namespace vorn
