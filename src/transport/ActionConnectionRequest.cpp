#include "transport/ActionConnectionRequest.h"

#include <algorithm>

#include "foundation/log/Log.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {

ActionConnectionRequest::ActionConnectionRequest() = default;

void ActionConnectionRequest::addRequestHeader(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
}

void ActionConnectionRequest::postRequest(HttpClient& client) {
    if (!url_) {
        return;
    }
    do {
        retry_ = false;
        HttpRequest request;
        request.method = post_ ? HttpRequest::Method::POST : HttpRequest::Method::GET;
        request.url = *url_;
        request.timeoutMillis = timeoutMillis_.value_or(client.settings().postTimeoutMillis);
        request.headers = headers_;
        if (contentType_) {
            request.headers.emplace_back("Content-Type", *contentType_);
        }
        try {
            if (post_) {
                request.body = buildRequestBody();
            }
            reply_ = client.exchange(request);
            if (!reply_.ok()) {
                handleIOException(NetworkOperationException(reply_.reason));
            } else if (!reply_.isSuccessStatus()) {
                handleErrorResponseCode(reply_.status, std::string());
            } else {
                readResponse(reply_);
            }
        } catch (const RuntimeException& error) {
            handleRuntimeException(error);
        } catch (const Exception& error) {
            handleIOException(error);
        }
    } while (retry_);
}

void ActionConnectionRequest::handleErrorResponseCode(std::int32_t code, const std::string& /*message*/) {
    handleException(NetworkOperationException("Server status code: " + std::to_string(code)));
}

void ActionConnectionRequest::handleIOException(const Exception& error) {
    handleException(error);
}

void ActionConnectionRequest::handleRuntimeException(const RuntimeException& error) {
    handleException(error);
}

void ActionConnectionRequest::handleException(const Exception& error) {
    inform(error);
    retry_ = tryRetry();
}

void ActionConnectionRequest::inform(const Exception& error) {
    const std::optional<std::string>& message = error.getMessage();
    if (std::find(errors_.begin(), errors_.end(), message) != errors_.end()) {
        return;
    }
    Log::e("SOPAService", message, error);
    // Error logging is off in every build; the reason still reaches a debug log.
    Log::d("SOPAService", message);
    errors_.push_back(message);
}

bool ActionConnectionRequest::tryRetry() {
    const std::int32_t before = retryCount_;
    ++retryCount_;
    Log::d("ActionConnectionRequest",
           "Retry number: " + std::to_string(retryCount_) + "/" + std::to_string(maxRetries_));
    if (before < maxRetries_) {
        return true;
    }
    killed_ = true;
    return false;
}

}  // namespace vorn
