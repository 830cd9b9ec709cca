#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/messages/soap/SOAPElement.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// What answers the protocol's requests ("KELMARrequest") behind the
// reference server. The server calls it under its one lock.
class RefProtocolSide {
public:
    enum class Run { INIT, OPEN };

    virtual ~RefProtocolSide() = default;
    // The reply envelope's text for a request envelope (parsed and as sent);
    // none answers 500.
    virtual std::optional<std::string> answer(const SOAPElement& envelope, std::string_view text) = 0;
    // A new launch: the next run that starts is of this kind, and the run's
    // binding key is the launch's until a binding derives another.
    virtual void prepare(Run /*run*/, const OptBytes& /*launchBindingKey*/) {}
    // A run named on the control path ("/control/launch?op=NAME"), with the
    // launch's query values and binding key: whether it was prepared (false
    // when the values do not fit); none when this side has no such run.
    using Values = std::map<std::string, std::string, std::less<>>;
    virtual std::optional<bool> prepareNamed(std::string_view /*name*/, const Values& /*values*/,
                                             const OptBytes& /*launchBindingKey*/) {
        return std::nullopt;
    }
    // What the side tells of its state on "/control/state", as JSON text.
    virtual std::string stateJson() const { return "{}"; }
    // Why the run of this authId (Base64) did not sign the user in, for the
    // page a run returns to; none when it did.
    virtual std::optional<std::string> refusal(const std::string& /*authId*/) const { return std::nullopt; }
    // The key a binding derived for the run that follows it.
    virtual void onBindingKey(const OptBytes& /*bindingKey*/) {}
    // The certificate of the connection the next request came over; none
    // over plain http.
    virtual void onServerCertificate(const OptBytes& /*certificate*/) {}
    // The authentication key a client holds after the last run, when known.
    virtual OptBytes expectedAuthKey() const { return std::nullopt; }
    // A request whose answer the side holds back (answer() gave none): its
    // token, taken once. The server then waits without its lock, asking
    // `resumeHeld` again after every other request it answered, until it
    // gives the reply or a limit passes.
    virtual std::optional<std::uint64_t> takeHeld() { return std::nullopt; }
    virtual std::optional<std::string> resumeHeld(std::uint64_t /*token*/) { return std::nullopt; }
};

}  // namespace vorn
