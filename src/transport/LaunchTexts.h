#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/VornCoreInput.h"
#include "core/run/VornCoreResult.h"
#include "foundation/util/CoreUtils.h"

namespace vorn {

// The text formats through which a request enters the client and its result
// leaves it: the launch text's parameters, the binding QR text, the local-link
// QR text and the return URL.
class LaunchTexts {
public:
    LaunchTexts() = delete;

    // The run input of a launch text and its parameters. Base64 values that do
    // not decode, a server URL given that is not an acceptable http or https
    // URL, a parameter among `repeated` (the names the text gives more than
    // once) that names where the client connects or what it proves ("r3Url",
    // "url", "authId", "id", "bindingId", "bindingKey"), and "authId" with
    // "id" or "r3Url" with "url" of different values end it with an
    // exception. Without "r3Url" or "url" a link with a path after its host
    // names the endpoint on that host, keeping the link's scheme (an https
    // link never yields a plain-http endpoint).
    static std::shared_ptr<VornCoreInput> prepareRequest(std::string_view text, const CoreUtils::Params& params,
                                                         const std::vector<std::string>& repeated = {});

    // Whether the login processor takes the text as a request, as far as the
    // text tells: within UriHelper::LAUNCH_TEXT_BOUND, a kelmar, http or
    // https address with parameters, read by `prepareRequest` without an
    // exception. Each front end refuses any other text before it hands it on.
    static bool isRequest(std::string_view text);

    // "kelmar://callback?authId=...&r3Url=...&bindingId=...&bindingKey=...",
    // then `suffix`; made in one buffer, the key's texts wiped.
    static std::string createQRString(const VornCoreInput& input, const OptBytes& bindingKey,
                                      std::string_view suffix = {});
    // "kelmar://callback?r3Url=...&localIndex=..." and the local parameters.
    static std::string inputToString(const VornCoreInput& input);

    // The return URL: the result's return name (else `defaultUrl`) with
    // "authId=" and "&authKey=" added to its query, before any fragment, in
    // place of pairs of those names the base has. None without a base, or when the
    // base is not an http or https URL. The auth key goes only to an https
    // base or the loopback host, or to plain http when `authKeyOverPlainHttp`.
    // Made in one buffer: the key's texts on the way are wiped.
    static std::optional<std::string> buildUrl(const VornCoreResult* result,
                                               const std::optional<std::string>& defaultUrl,
                                               bool authKeyOverPlainHttp = false);
};

}  // namespace vorn
