#include "transport/LaunchTexts.h"

#include "foundation/text/Base64.h"
#include "foundation/text/URLEncoder.h"
#include "foundation/text/UriHelper.h"
#include "protocol/messages/parts/LocalParameterType.h"
#include "transport/ServerUrl.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {

namespace {

const std::string* find(const CoreUtils::Params& params, const char* key) {
    const auto found = params.find(key);
    return found == params.end() ? nullptr : &found->second;
}

// The endpoint on the launch link's own host, when the link has a path.
std::optional<std::string> derivedServerUrl(std::string_view text) {
    const std::size_t slashes = text.find("//");
    const std::size_t query = text.find('?');
    if (slashes == std::string_view::npos || query == std::string_view::npos || query < slashes + 2) {
        return std::nullopt;
    }
    const std::string_view hostPart = text.substr(slashes + 2, query - (slashes + 2));
    const std::size_t path = hostPart.find('/');
    if (path == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view scheme = text.starts_with("https://") ? "https://" : "http://";
    std::string url = std::string(scheme) + std::string(hostPart.substr(0, path)) + std::string(UriHelper::R3_PATH);
    return ServerUrl::isAcceptable(url) ? std::optional<std::string>(std::move(url)) : std::nullopt;
}

std::string encoded(const std::optional<std::string>& text) {
    return URLEncoder::encode(text);
}

}  // namespace

std::shared_ptr<VornCoreInput> LaunchTexts::prepareRequest(std::string_view text, const CoreUtils::Params& params) {
    auto input = std::make_shared<VornCoreInput>();
    const std::string* authId = find(params, "authId");
    if (authId == nullptr) {
        authId = find(params, "id");
    }
    if (authId != nullptr) {
        input->setAuthId(std::string_view(*authId));
    }
    const std::string* given = find(params, "r3Url");
    if (given == nullptr) {
        given = find(params, "url");
    }
    if (given != nullptr) {
        if (!ServerUrl::isAcceptable(std::string_view(*given))) {
            throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
        }
        input->setVuxUrl(*given);
    } else {
        input->setVuxUrl(derivedServerUrl(text));
    }
    if (const std::string* value = find(params, "bindingId")) {
        input->setBindingId(*value);
    }
    if (const std::string* value = find(params, "bindingKey")) {
        input->setBindingKeyString(*value);
    }
    if (const std::string* value = find(params, "localIndex")) {
        input->setLocalIndex(*value);
    }
    if (const std::string* value = find(params, "LocalLinkSecret")) {
        LocalParameterType parameter;
        parameter.setParameterName(std::string("LocalLinkSecret"));
        parameter.setParameterValue(*value);
        input->addLocalParameters(parameter);
    }
    if (const std::string* value = find(params, "offline")) {
        input->setOffLineParameter(*value);
    }
    if (const std::string* value = find(params, "gui")) {
        input->setGuiControl(*value);
    }
    input->setVersion(std::string("1.0"));
    return input;
}

std::string LaunchTexts::createQRString(const VornCoreInput& input, const OptBytes& bindingKey) {
    std::string text = "kelmar://callback?authId=" + encoded(input.getAuthIdAsString());
    if (input.getVuxUrl()) {
        text += "&r3Url=" + encoded(input.getVuxUrl());
    }
    if (const auto id = input.getBindingIdAsString()) {
        text += "&bindingId=" + encoded(id);
    }
    if (bindingKey) {
        text += "&bindingKey=" + encoded(Base64::encode(*bindingKey));
    }
    return text;
}

std::string LaunchTexts::inputToString(const VornCoreInput& input) {
    std::string text = "kelmar://callback?";
    if (input.getVuxUrl()) {
        text += "r3Url=" + encoded(input.getVuxUrl());
    }
    if (input.getLocalIndex()) {
        text += "&localIndex=" + encoded(input.getLocalIndex());
    }
    if (const auto parameters = input.getLocalParameters()) {
        for (const LocalParameterType& parameter : *parameters) {
            text += "&" + encoded(parameter.getParameterName()) + "=" + encoded(parameter.getParameterValue());
        }
    }
    return text;
}

std::optional<std::string> LaunchTexts::buildUrl(const VornCoreResult* result,
                                                  const std::optional<std::string>& defaultUrl,
                                                  bool authKeyOverPlainHttp) {
    std::optional<std::string> authId;
    std::optional<std::string> authKey;
    std::optional<std::string> base;
    if (result != nullptr) {
        authId = result->getAuthIdAsString();
        authKey = result->getAuthKeyAsString();
        base = result->getVornReturnName();
    }
    if (!base) {
        base = defaultUrl;
    }
    if (!authId) {
        return base;
    }
    if (!base) {
        return std::nullopt;
    }
    const std::optional<ServerUrl> target = ServerUrl::parse(*base);
    if (!target) {
        return std::nullopt;
    }
    std::string url = *base + (base->find('?') != std::string::npos ? "&" : "?") + "authId=" + encoded(authId);
    const bool keyMayGo = target->isHttps() || target->isLoopback() || authKeyOverPlainHttp;
    if (authKey && *authKey != "null" && keyMayGo) {
        url += "&authKey=" + encoded(authKey);
    }
    return url;
}

}  // namespace vorn
