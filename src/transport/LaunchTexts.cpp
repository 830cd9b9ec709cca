#include "transport/LaunchTexts.h"

#include "foundation/bytes/SecretText.h"
#include "foundation/bytes/SecretValue.h"
#include "foundation/text/Base64.h"
#include "foundation/text/URLEncoder.h"
#include "foundation/text/UriHelper.h"
#include "protocol/messages/parts/LocalParameterType.h"
#include "transport/ServerUrl.h"
#include "vocabulary/errors/UnsupportedFeature.h"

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

// A text made of pieces, some of them keys: sized once, so that no partial
// copy is left in a buffer given up by growing, and each piece wiped after
// it was added.
class KeyedText {
public:
    // A piece that holds no secret.
    KeyedText& plain(std::string_view piece) {
        pieces_.emplace_back(piece);
        return *this;
    }
    // A piece that is or holds a secret: taken over, wiped once used.
    KeyedText& secret(std::string&& piece) {
        pieces_.emplace_back(std::move(piece));
        return *this;
    }
    std::string text() {
        std::size_t size = 0;
        for (const SecretText& piece : pieces_) {
            size += piece.size();
        }
        std::string out;
        out.reserve(size);
        for (SecretText& piece : pieces_) {
            out.append(piece.view());
            piece.wipe();
        }
        return out;
    }

private:
    std::vector<SecretText> pieces_;
};

// Names where the client connects or what it proves: given twice, the text
// says two things and is refused.
constexpr std::string_view kNotRepeated[] = {"r3Url", "url", "authId", "id", "bindingId", "bindingKey"};

}  // namespace

std::shared_ptr<VornCoreInput> LaunchTexts::prepareRequest(std::string_view text, const CoreUtils::Params& params,
                                                          const std::vector<std::string>& repeated) {
    for (const std::string& name : repeated) {
        for (const std::string_view refused : kNotRepeated) {
            if (name == refused) {
                unsupported();
            }
        }
    }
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
            unsupported();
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
        input->addLocalParameters(std::move(parameter));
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

std::string LaunchTexts::createQRString(const VornCoreInput& input, const OptBytes& bindingKey,
                                        std::string_view suffix) {
    KeyedText text;
    text.plain("kelmar://callback?authId=").secret(encoded(input.getAuthIdAsString()));
    if (input.getVuxUrl()) {
        text.plain("&r3Url=").plain(encoded(input.getVuxUrl()));
    }
    if (const auto id = input.getBindingIdAsString()) {
        text.plain("&bindingId=").plain(encoded(id));
    }
    if (bindingKey) {
        SecretValue<std::optional<std::string>> key(Base64::encode(*bindingKey));
        text.plain("&bindingKey=").secret(encoded(key.get()));
    }
    return text.plain(suffix).text();
}

std::string LaunchTexts::inputToString(const VornCoreInput& input) {
    KeyedText text;
    text.plain("kelmar://callback?");
    if (input.getVuxUrl()) {
        text.plain("r3Url=").plain(encoded(input.getVuxUrl()));
    }
    if (input.getLocalIndex()) {
        text.plain("&localIndex=").plain(encoded(input.getLocalIndex()));
    }
    if (const auto parameters = input.getLocalParameters()) {
        for (const LocalParameterType& parameter : *parameters) {
            // The local link's secret among them.
            text.plain("&").plain(encoded(parameter.getParameterName())).plain("=").secret(
                encoded(parameter.getParameterValue()));
        }
    }
    return text.text();
}

std::optional<std::string> LaunchTexts::buildUrl(const VornCoreResult* result,
                                                  const std::optional<std::string>& defaultUrl,
                                                  bool authKeyOverPlainHttp) {
    std::optional<std::string> authId;
    SecretValue<std::optional<std::string>> authKey;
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
    KeyedText url;
    url.plain(*base).plain(base->find('?') != std::string::npos ? "&" : "?").plain("authId=").plain(encoded(authId));
    const bool keyMayGo = target->isHttps() || target->isLoopback() || authKeyOverPlainHttp;
    if (authKey.get() && *authKey.get() != "null" && keyMayGo) {
        url.plain("&authKey=").secret(encoded(authKey.get()));
    }
    return url.text();
}

}  // namespace vorn
