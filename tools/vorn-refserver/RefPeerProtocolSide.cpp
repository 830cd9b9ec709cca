#include "RefPeerProtocolSide.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "crypto/VornCryptoServices.h"
#include "foundation/MappedObject.h"
#include "foundation/Serializer.h"

namespace vorn {

namespace {

// The text of a pushed command, as the client's browser reads it: its type
// and, when it has one, its address.
class SetupCommand : public Mapable {
public:
    SetupCommand(std::string type, std::optional<std::string> url) : type_(std::move(type)), url_(std::move(url)) {}
    void map(MappedObject& node) const override {
        node.add("type", std::optional<std::string>(type_));
        if (url_) {
            node.add("url", url_);
        }
    }
    void unmap(const MappedObject&) override {}

private:
    std::string type_;
    std::optional<std::string> url_;
};

// The record position the next record of this list takes: one past the
// highest "@@@" position, 1 after records without one.
std::optional<std::int32_t> nextPosition(const std::vector<PeerParameter>& parameters) {
    if (parameters.empty()) {
        return std::nullopt;
    }
    std::int32_t highest = 0;
    for (const auto& q : parameters) {
        const auto at = q.name.find("@@@");
        if (at != std::string::npos) {
            highest = std::max(highest, static_cast<std::int32_t>(std::stol(q.name.substr(at + 3))));
        }
    }
    return highest + 1;
}

}  // namespace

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

void RefPeerProtocolSide::pushSetupCommands(const std::string& workspaceUrl) {
    const std::vector<PeerObjects::PushedControl> controls = {
        {Serializer::serialize(SetupCommand("WORKSPACE", workspaceUrl)), "ref-workspace", workspaceUrl},
        {Serializer::serialize(SetupCommand("PROOFING", std::nullopt)), "ref-proofing", workspaceUrl},
    };
    PeerSetup& setup = peer_.setup();
    auto record = PeerObjects::browserControlPush(setup.spid, controls, VornCryptoServices::generateUUID(),
                                                  nextPosition(setup.aokParameters));
    setup.aokParameters.insert(setup.aokParameters.end(), record.begin(), record.end());
}

void RefPeerProtocolSide::onBindingKey(const OptBytes& bindingKey) {
    peer_.setup().bindingKey = bindingKey;
}

}  // namespace vorn
