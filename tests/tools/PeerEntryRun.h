#pragma once

#include <memory>
#include <string>

#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"

namespace vorn::test {

// One run through the public entry and the run driver against the peer, as
// a scanned code starts it: the peer first expects `operation`.
inline VornCoreResult runThroughTheEntry(VornPeer& peer, VornPeer::Operation operation,
                                         const std::shared_ptr<VornCoreStoreEnv>& store,
                                         const std::shared_ptr<RecordingIOEnv>& io) {
    peer.expect(operation);
    VornCorePublic entry(0, VornCoreEnv(store, io));
    VornCoreInput input;
    input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '7'});
    input.setVuxUrl(std::string("https://peer.example/VUX/services/R3"));
    return entry.start(std::make_shared<VornPeerSender>(peer), input, VornInputType::VORN_INP_TYPE_QR_CODE);
}

}  // namespace vorn::test
