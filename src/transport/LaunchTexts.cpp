#include "transport/LaunchTexts.h"

#include <utility>

#include "foundation/bytes/SecretText.h"
#include "foundation/bytes/SecretValue.h"
#include "foundation/text/Base64.h"
#include "foundation/text/URLDecoder.h"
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

// A name and its other name: given both, they must say the same (old links
// give both, with one value).
constexpr std::pair<const char*, const char*> kOtherNames[] = {{"authId", "id"}, {"r3Url", "url"}};

// A name of the return URL's pairs that the client appends itself, as
// written or percent-encoded.
bool isAppendedName(std::string_view name) {
    std::string plain(name);
    try {
        plain = URLDecoder::decode(name);
    } catch (const std::exception&) {
        // Kept as written.
    }
    return plain == "authId" || plain == "authKey";
}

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
    for (const auto& [name, other] : kOtherNames) {
        const std::string* first = find(params, name);
        const std::string* second = find(params, other);
        if (first != nullptr && second != nullptr && *first != *second) {
            unsupported();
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

bool LaunchTexts::isRequest(std::string_view text) {
    if (text.size() > UriHelper::LAUNCH_TEXT_BOUND ||
        !(text.starts_with("kelmar://") || text.starts_with("http://") || text.starts_with("https://"))) {
        return false;
    }
    // Read as the login processor reads it.
    const SecretText replaced(CoreUtils::replaceAll(text, "%25", "%"));
    std::vector<std::string> repeated;
    CoreUtils::Params params = CoreUtils::retrieveURLParams(replaced.view(), &repeated);
    bool usable = !params.empty();
    if (usable) {
        try {
            prepareRequest(replaced.view(), params, repeated)->wipeSecrets();
        } catch (const std::exception&) {
            usable = false;
        }
    }
    CoreUtils::wipe(params);
    return usable;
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
    // The pairs go into the query, before any fragment: a fragment never
    // reaches the service. Pairs of the base under the names appended here
    // are left out, so that the service reads the run's own, once.
    const std::string_view whole(*base);
    const std::size_t hash = whole.find('#');
    const std::string_view head = whole.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : whole.substr(hash);
    const std::size_t mark = head.find('?');
    KeyedText url;
    url.plain(head.substr(0, mark)).plain("?");
    if (mark != std::string_view::npos) {
        std::string_view query = head.substr(mark + 1);
        while (!query.empty()) {
            const std::size_t end = query.find('&');
            const std::string_view pair = query.substr(0, end);
            query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
            if (!pair.empty() && !isAppendedName(pair.substr(0, pair.find('=')))) {
                url.plain(pair).plain("&");
            }
        }
    }
    url.plain("authId=").plain(encoded(authId));
    const bool keyMayGo = target->isHttps() || target->isLoopback() || authKeyOverPlainHttp;
    if (authKey.get() && *authKey.get() != "null" && keyMayGo) {
        url.plain("&authKey=").secret(encoded(authKey.get()));
    }
    return url.plain(fragment).text();
}

}  // namespace vorn
