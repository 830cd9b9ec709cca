#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "transport/HttpClient.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

// One HTTP request to an identity server, sent once: a failure (no reply, a
// status outside 2xx, a reply that cannot be read) is logged once per
// distinct message and ends the request; no dialog is shown. Subclasses
// write the body and read the reply.
class ActionConnectionRequest {
public:
    ActionConnectionRequest();
    virtual ~ActionConnectionRequest() = default;
    ActionConnectionRequest(const ActionConnectionRequest&) = delete;
    ActionConnectionRequest& operator=(const ActionConnectionRequest&) = delete;

    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    const std::optional<std::string>& getUrl() const { return url_; }
    void setPost(bool post) { post_ = post; }
    bool isPost() const { return post_; }
    // The post time-out of the client's settings unless set.
    void setTimeout(std::int64_t millis) { timeoutMillis_ = millis; }
    const std::optional<std::int64_t>& getTimeout() const { return timeoutMillis_; }
    void setContentType(std::string contentType) { contentType_ = std::move(contentType); }
    void addRequestHeader(std::string name, std::string value);
    // Nothing sets it: every request is sent once.
    void setMaxRetries(std::int32_t count) { maxRetries_ = count; }

    // Sends the request on the calling thread and returns when it has ended.
    // Without a URL nothing is sent.
    void postRequest(HttpClient& client);

    // Of the last reply; 0 when none came.
    std::int32_t getResponseCode() const { return reply_.status; }
    // The leaf certificate of the connection that carried the request.
    const OptBytes& getServerCertificate() const { return reply_.leafCertificate; }
    bool isKilled() const { return killed_; }
    // The distinct error messages logged for this request, in order.
    const std::vector<std::optional<std::string>>& getErrors() const { return errors_; }

protected:
    virtual std::string buildRequestBody() { return std::string(); }
    // Called for a 2xx reply only; a throw counts as a failure of the request.
    virtual void readResponse(const HttpReply& /*reply*/) {}
    virtual void handleErrorResponseCode(std::int32_t code, const std::string& message);
    virtual void handleIOException(const Exception& error);
    virtual void handleRuntimeException(const RuntimeException& error);
    void handleException(const Exception& error);

private:
    void inform(const Exception& error);
    // True when the request goes out again.
    bool tryRetry();

    std::optional<std::string> url_;
    bool post_ = false;
    std::optional<std::int64_t> timeoutMillis_;
    std::optional<std::string> contentType_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::int32_t maxRetries_ = 0;
    std::int32_t retryCount_ = 0;
    std::vector<std::optional<std::string>> errors_;
    HttpReply reply_;
    bool killed_ = false;
    bool retry_ = false;
};

}  // namespace vorn
