#pragma once

#include <cstdint>
#include <string>

#include "platform/display/Component.h"

namespace vorn {

// A component that stands for a native view (a web view, the camera
// preview); its handle is the native view's, as a 64-bit value.
class PeerComponent : public Component {
public:
    explicit PeerComponent(std::int64_t nativePeer, std::string typeName = "PeerComponent")
        : Component(std::move(typeName), "Peer"), nativePeer_(nativePeer) {}
    std::int64_t getNativePeer() const { return nativePeer_; }

private:
    std::int64_t nativePeer_;
};

}  // namespace vorn
