#pragma once

#include <cstdint>
#include <memory>

#include "core/VornCoreChars.h"
#include "core/VornCoreLocalLink.h"
#include "vocabulary/VornObjectMethod.h"

namespace vorn {

class KELMARresponse;
class VornCoreEnginePort;
class VornCoreEnv;
class VornCoreExObject0;
class VornCoreIdRecord;
class VornCoreInput;
class VornSender;

// The local link between two installations through a server meeting room,
// created and owned by the run's management object. This is the link's
// frame: the management object reaches its steps through it, and a link
// that is asked for a step it cannot take refuses with the
// unsupported-feature error.
class VornCoreExObject0LocalLink : public VornCoreLocalLink {
public:
    explicit VornCoreExObject0LocalLink(VornCoreExObject0& owner) : owner_(owner) {}

    VornObjectParameter getAction() const override { return VornObjectParameter::VOMP_NONE; }

    // The first steps in extended use (the meeting room by story, the primary link).
    void firstStep(VornObjectMethod method, VornCoreIdRecord& record, VornCoreEnginePort& engine);
    // The second steps at the final acknowledgement.
    void secondStep(VornObjectMethod method, VornCoreIdRecord& record, VornCoreEnginePort& engine);
    // Every wait answer of the link's methods.
    void waitStep(VornObjectMethod method, VornCoreIdRecord& record, VornCoreEnginePort& engine,
                  const KELMARresponse& response);
    // The secondary side from a scanned local request.
    bool secondaryLocalLinkQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                              const std::shared_ptr<VornSender>& sender);
    OptChars getLocalLinkSecondaryVornReturnName() const { return std::nullopt; }
    void displayMeetingRoomUserMessage(VornCoreEnginePort& /*engine*/) {}
    void replicaEnd(const OptChars& /*spId*/, VornCoreEnginePort& /*engine*/) {}

    VornCoreExObject0& getOwner() { return owner_; }

private:
    VornCoreExObject0& owner_;
};

}  // namespace vorn
