// Arbitrary text as a launch text and as a server's return name: the channel
// flags, the parameters, the run input, the QR and local-link texts made from
// it, the server URL check, and the login processor's request on to the
// proxy binding and the run (LaunchRig.h).
//
// Input: the first byte picks the channel (low two bits), the final action
// (the next two), the channel test's flag (0x10) and whether the binding
// answers with a QR code (0x20) instead of a local run; the rest up to the
// first newline is the launch text, what follows the return name (the
// launch text again without a newline).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "LaunchRig.h"
#include "app/launch/LaunchChannel.h"
#include "core/run/VornCoreInput.h"
#include "core/run/VornCoreResult.h"
#include "env/VornCoreStore.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/text/Utf8Check.h"
#include "transport/LoginProcessorHtml.h"
#include "transport/LaunchTexts.h"
#include "transport/ServerUrl.h"

namespace {

using namespace vorn;

const VornFinalActionType kActions[] = {
    VornFinalActionType::OPEN_URL, VornFinalActionType::BACK_TO_READER, VornFinalActionType::BACK_TO_CALLER,
    VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER,
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Letters, digits, "-" and ".", or an IPv6 literal.
bool plainHost(const std::string& host) {
    if (host.starts_with('[')) {
        return host.find_first_not_of("[]:.0123456789abcdef") == std::string::npos;
    }
    return !host.empty() && host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") == std::string::npos;
}

// A server URL that is accepted names the same server through its origin.
// Hosts with escapes or bytes outside ASCII are taken apart by the URL
// library in ways their origin does not repeat (known, reported).
void checkServerUrl(std::string_view text) {
    const auto url = ServerUrl::parse(text);
    if (!url || !plainHost(url->host())) {
        return;
    }
    const auto again = ServerUrl::parse(url->origin());
    check(again && again->origin() == url->origin() && again->isLoopback() == url->isLoopback());
}

// The texts made from a run input read back as the same input.
void checkRoundTrip(const VornCoreInput& input) {
    const OptBytes& key = input.getBindingKey();
    const std::string qr = LaunchTexts::createQRString(input, key);
    const auto fromQr = LaunchTexts::prepareRequest(qr, CoreUtils::retrieveURLParams(qr));
    check(fromQr->getAuthIdAsString() == input.getAuthIdAsString());
    check(fromQr->getBindingIdAsString() == input.getBindingIdAsString());
    check(fromQr->getVuxUrl() == input.getVuxUrl());
    if (key && !key->empty()) {
        check(fromQr->getBindingKey() == key);
    }

    const std::string local = LaunchTexts::inputToString(input);
    const auto fromLocal = LaunchTexts::prepareRequest(local, CoreUtils::retrieveURLParams(local));
    check(fromLocal->getVuxUrl() == input.getVuxUrl());
    if (input.getLocalIndex() && !input.getLocalIndex()->empty()) {
        check(fromLocal->getLocalIndex() == input.getLocalIndex());
    }
}

void parseLaunch(const std::string& text) {
    const CoreUtils::Params params = CoreUtils::retrieveURLParams(text);
    for (const auto& [name, value] : params) {
        checkServerUrl(value);
    }
    checkServerUrl(text);
    std::shared_ptr<VornCoreInput> input;
    try {
        input = LaunchTexts::prepareRequest(text, params);
    } catch (const std::exception&) {
        return;  // no Base64 or no web URL: refused
    }
    check(!input->getVuxUrl() || ServerUrl::isAcceptable(*input->getVuxUrl()));
    // A launch text that is no UTF-8 passes its raw bytes into the input,
    // whose texts then do not read back (known, reported): only text here.
    if (Utf8Check::isValid(text)) {
        checkRoundTrip(*input);
    }
}

void login(const std::string& text, VornInputType channel, VornFinalActionType action, const std::string& name,
           bool qr) {
    fuzz::LaunchInstallation installation(qr);
    const auto& processor = installation.processor;
    const std::int32_t started = processor->startAuthentication(text, channel);
    check(started == 0 || started == 1);

    auto result = std::make_shared<VornCoreResult>();
    result->setVornReturnName(name);
    result->setVornFinalAction(action);
    result->setAuthId(Bytes{'A', 'B', 'C'});
    result->setAuthKey(Bytes{0xFB, 0xEF});
    processor->doApplyResult(result, channel);
    // Where the browser goes is a web address or nowhere.
    const auto& returnUrl = processor->getReturnUrl();
    check(!returnUrl || ServerUrl::isAcceptable(*returnUrl));
    for (const bool plain : {false, true}) {
        const auto built = LaunchTexts::buildUrl(result.get(), name, plain);
        check(!built || !ServerUrl::isAcceptable(name) || ServerUrl::isAcceptable(*built));
    }
    processor->endRun();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t pick = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t newline = rest.find('\n');
    const std::string text(rest.substr(0, newline));
    const std::string name(newline == std::string_view::npos ? rest : rest.substr(newline + 1));

    const std::string normalized = LaunchChannel::normalized(text);
    (void)LaunchChannel::of(normalized, (pick & 0x10) != 0);
    parseLaunch(normalized);
    parseLaunch(CoreUtils::replaceAll(normalized, "%25", "%"));
    login(normalized, fuzz::kLaunchChannels[pick % 4], kActions[(pick >> 2) % 4], name, (pick & 0x20) != 0);
    return 0;
}
