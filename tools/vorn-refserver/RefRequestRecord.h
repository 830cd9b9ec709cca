#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// One request the reference server received, as it arrived.
struct RefRequestRecord {
    std::string method;
    std::string path;
    bool tls = false;
    // The client's port: two requests from one port came over one connection.
    std::int32_t remotePort = -1;
    // Every header line; a name sent twice appears twice.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // "KELMARbinding", "KELMARrequest", or empty for anything else.
    std::string operation;
    // Milliseconds on the server's steady clock.
    std::int64_t atMillis = 0;

    std::size_t headerCount(std::string_view name) const;
};

}  // namespace vorn
