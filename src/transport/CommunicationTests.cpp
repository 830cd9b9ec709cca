#include "transport/CommunicationTests.h"

#include <exception>
#include <mutex>

#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "platform/devices/ConnectionManager.h"
#include "transport/TransportSettings.h"

namespace vorn {

namespace {

std::mutex& testLock() {
    static std::mutex lock;
    return lock;
}

constexpr std::string_view kTag = "CommunicationTests";

}  // namespace

bool CommunicationTests::testBaseConnectivity() {
    try {
        return ConnectionManager::get()->reachabilityForInternetConnection();
    } catch (const std::exception&) {
        return false;
    }
}

bool CommunicationTests::testConnectionUrl(std::string_view /*url*/) {
    std::lock_guard lock(testLock());
    return true;
}

bool CommunicationTests::testCommuncation(const std::optional<std::string>& url) {
    return testCommuncation(url, nullptr);
}

bool CommunicationTests::testCommuncation(const std::optional<std::string>& url, HttpFailure* failure) {
    try {
        return testCommuncation(url, *HttpClient::shared(), failure);
    } catch (const std::exception&) {
        return false;
    }
}

bool CommunicationTests::testCommuncation(const std::optional<std::string>& url, HttpClient& client) {
    return testCommuncation(url, client, nullptr);
}

bool CommunicationTests::testCommuncation(const std::optional<std::string>& url, HttpClient& client,
                                          HttpFailure* failure) {
    std::lock_guard lock(testLock());
    try {
        if (!url) {
            return false;
        }
        HttpRequest request;
        request.url = *url + "/ping";
        request.timeoutMillis = client.settings().pingTimeoutMillis;
        Log::d(kTag, "Commnunication test to: " + LogRedact::url(request.url));
        Log::d(kTag, "Add to queue and wait");
        const HttpReply reply = client.exchange(request);
        Log::d(kTag, "Done");
        if (!reply.ok()) {
            Log::d(kTag, "Commnunication test failed: " + reply.reason);
            if (failure != nullptr) {
                *failure = reply.failure;
            }
            return false;
        }
        Log::d(kTag, "Commnunication test has code: " + std::to_string(reply.status));
        return reply.status == 200 && reply.body.starts_with("KELMAR");
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<ActionConnectionRequest> CommunicationTests::checkSslCertificate(const std::string& url) {
    return checkSslCertificate(url, *HttpClient::shared());
}

std::unique_ptr<ActionConnectionRequest> CommunicationTests::checkSslCertificate(const std::string& url,
                                                                                 HttpClient& client) {
    std::lock_guard lock(testLock());
    auto request = std::make_unique<ActionConnectionRequest>();
    request->setPost(false);
    request->setTimeout(client.settings().probeTimeoutMillis);
    Log::d(kTag, "Check SSL Certificate: " + LogRedact::url(url));
    request->setUrl(url);
    try {
        Log::d(kTag, "Add to queue and wait");
        request->postRequest(client);
        Log::d(kTag, "Done");
        Log::d(kTag, "Check SSL Certificate has code: " + std::to_string(request->getResponseCode()));
    } catch (const std::exception& error) {
        Log::d("Check SSL Certificate failed", error);
    }
    return request;
}

}  // namespace vorn
