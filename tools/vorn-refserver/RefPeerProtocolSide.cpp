#include "RefPeerProtocolSide.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "crypto/VornCryptoServices.h"
#include "foundation/MappedObject.h"
#include "foundation/Serializer.h"
#include "RefServer.h"

namespace vorn {

namespace {

// The text of a pushed command, as the client's browser reads it: its type
// and the fields that type uses.
class SetupCommand : public Mapable {
public:
    explicit SetupCommand(std::string type, std::optional<std::string> url = std::nullopt,
                          std::optional<std::string> displayName = std::nullopt,
                          std::optional<std::string> icon = std::nullopt)
        : type_(std::move(type)), url_(std::move(url)), displayName_(std::move(displayName)), icon_(std::move(icon)) {}
    void map(MappedObject& node) const override {
        if (displayName_) {
            node.add("displayName", displayName_);
        }
        node.add("type", std::optional<std::string>(type_));
        if (url_) {
            node.add("url", url_);
        }
        if (icon_) {
            node.add("icon", icon_);
        }
    }
    void unmap(const MappedObject&) override {}

private:
    std::string type_;
    std::optional<std::string> url_;
    std::optional<std::string> displayName_;
    std::optional<std::string> icon_;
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

void RefPeerProtocolSide::pushSetupCommands(const std::string& httpsBase) {
    const std::string workspace = httpsBase + std::string(RefServer::WORKSPACE_PATH);
    const std::string portal = httpsBase + std::string(RefServer::PORTAL_PATH);
    const std::vector<PeerObjects::PushedControl> controls = {
        {Serializer::serialize(SetupCommand("WORKSPACE", workspace)), "ref-workspace", workspace},
        {Serializer::serialize(SetupCommand("PROOFING")), "ref-proofing", workspace},
        {Serializer::serialize(SetupCommand("BROWSER", portal, std::string(PORTAL_NAME), std::string(PORTAL_ICON))),
         std::string(PORTAL_CONTROL_ID), portal},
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
