#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "transport/ActionConnectionRequest.h"
#include "transport/HttpClient.h"

namespace vorn {

// Whether the device and an identity server can be reached. The ping, the
// certificate probe and the URL test run under one process-wide lock, one at
// a time; the reachability test takes none.
class CommunicationTests {
public:
    CommunicationTests() = delete;

    // The device reports a route to the internet.
    static bool testBaseConnectivity();
    // True, always.
    static bool testConnectionUrl(std::string_view url);
    // A GET of the URL with "/ping" appended answers 200 with a body that
    // begins "KELMAR". Never throws.
    static bool testCommuncation(const std::optional<std::string>& url);
    static bool testCommuncation(const std::optional<std::string>& url, HttpClient& client);
    // The same; a ping that brought no reply tells why in `failure`.
    static bool testCommuncation(const std::optional<std::string>& url, HttpFailure* failure);
    static bool testCommuncation(const std::optional<std::string>& url, HttpClient& client, HttpFailure* failure);
    // A GET of the URL with certificate checking: the request after it ended,
    // whatever its status; never throws.
    static std::unique_ptr<ActionConnectionRequest> checkSslCertificate(const std::string& url);
    static std::unique_ptr<ActionConnectionRequest> checkSslCertificate(const std::string& url, HttpClient& client);
};

}  // namespace vorn
