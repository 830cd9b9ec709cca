#pragma once

#include <optional>
#include <string>

#include "RefProtocolSide.h"
#include "VornPeer.h"

namespace vorn {

// The test peer behind the reference server: the server side of init and
// open, answering over the envelopes' text.
class RefPeerProtocolSide : public RefProtocolSide {
public:
    // What the reference server speaks: the peer's honest server of the
    // current generation, whose runs end by sending the user back to the
    // caller (with the return name and the authentication key).
    static PeerSetup referenceSetup();

    explicit RefPeerProtocolSide(PeerSetup setup = referenceSetup()) : peer_(std::move(setup)) {}

    std::optional<std::string> answer(const SOAPElement& envelope, std::string_view text) override;
    void prepare(Run run, const OptBytes& launchBindingKey) override;
    void onBindingKey(const OptBytes& bindingKey) override;
    void onServerCertificate(const OptBytes& certificate) override { peer_.setup().r3Certificate = certificate; }
    OptBytes expectedAuthKey() const override { return peer_.expectedAuthKey(); }
    std::optional<std::uint64_t> takeHeld() override { return peer_.takeHeld(); }
    std::optional<std::string> resumeHeld(std::uint64_t token) override;

    VornPeer& peer() { return peer_; }

    // From now on every run's final acknowledgement pushes, as this server's
    // browser controls, a workspace command for `workspaceUrl` and then a
    // proofing command: the set-up a new user's client needs to leave the
    // welcome screens for the main page.
    void pushSetupCommands(const std::string& workspaceUrl);

private:
    VornPeer peer_;
};

}  // namespace vorn
