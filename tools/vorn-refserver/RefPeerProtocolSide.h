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
    explicit RefPeerProtocolSide(PeerSetup setup = {}) : peer_(std::move(setup)) {}

    std::optional<std::string> answer(const SOAPElement& envelope, std::string_view text) override;
    void prepare(Run run, const OptBytes& launchBindingKey) override;
    void onBindingKey(const OptBytes& bindingKey) override;
    OptBytes expectedAuthKey() const override { return peer_.expectedAuthKey(); }

    VornPeer& peer() { return peer_; }

private:
    VornPeer peer_;
};

}  // namespace vorn
