#include "RefPeerProtocolSide.h"

#include <exception>

namespace vorn {

PeerSetup RefPeerProtocolSide::referenceSetup() {
    PeerSetup setup;
    setup.finalReturnStatus = "CC_BCL";
    setup.aokStatus = "CC_BCL";
    return setup;
}

std::optional<std::string> RefPeerProtocolSide::answer(const SOAPElement& /*envelope*/, std::string_view text) {
    try {
        std::string reply = peer_.answerText(text);
        if (reply.empty()) {
            // Held by the peer: the server asks again.
            return std::nullopt;
        }
        return reply;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> RefPeerProtocolSide::resumeHeld(std::uint64_t token) {
    try {
        return peer_.resumeHeldText(token);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void RefPeerProtocolSide::prepare(Run run, const OptBytes& launchBindingKey) {
    peer_.expect(run == Run::INIT ? VornPeer::Operation::INIT : VornPeer::Operation::OPEN);
    peer_.setup().bindingKey = launchBindingKey;
}

void RefPeerProtocolSide::onBindingKey(const OptBytes& bindingKey) {
    peer_.setup().bindingKey = bindingKey;
}

}  // namespace vorn
