#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "transport/CurlHandle.h"
#include "transport/HttpReply.h"
#include "transport/HttpRequest.h"
#include "transport/TransportSettings.h"

namespace vorn {

// Blocking HTTP and HTTPS over libcurl. Every connection is verified (peer and
// host name) against the system's certificate authorities and the settings'
// CA file; redirects are not followed; replies are capped in size. Each
// exchange uses a handle of its own, so exchanges may run on several threads
// at once; finished handles are kept for reuse, with their connections.
class HttpClient {
public:
    explicit HttpClient(std::shared_ptr<const TransportSettings> settings = TransportSettings::get());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Never throws: every failure comes back in the reply.
    HttpReply exchange(const HttpRequest& request) noexcept;
    // On a handle of the caller's (a benchmark's, for fresh and reused
    // connections).
    HttpReply exchange(CurlHandle& handle, const HttpRequest& request) noexcept;

    const TransportSettings& settings() const { return *settings_; }

    // One client for the process, over the installed settings (a new one
    // once other settings are installed), so connections are kept across
    // senders and tests of connectivity.
    static std::shared_ptr<HttpClient> shared();
    // Ends every exchange of every client under way now, from any thread
    // (the application ends): each fails within about a second. Later
    // exchanges run as usual, and so do those started under an
    // ExchangeShield (the request a saved step waits for).
    static void abortExchangesUnderWay();

private:
    struct Trust;

    CurlHandle take();
    void giveBack(CurlHandle handle);

    std::shared_ptr<const TransportSettings> settings_;
    std::unique_ptr<const Trust> trust_;
    std::mutex mutex_;
    std::vector<CurlHandle> idle_;
};

}  // namespace vorn
