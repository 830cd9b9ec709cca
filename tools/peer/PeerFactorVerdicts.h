#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PeerSetup.h"
#include "core/protocol/VornCoreAuthVector.h"

namespace vorn {

class VornCoreSecurityProfile;

// The server's own verdict on the factor values a client sends in a wait
// round: a value proves the factor when it is the init secret the server
// keeps for that item and reference id (under the session's MAC). A client
// whose factor is time-locked sends the text "LLF" in its place: no code was
// entered, so that is a locked report, neither a proof nor a wrong code. The
// verdict goes back as the vector of the item (the MAC of the init secret for
// a proof, of "LLF" for a locked report, other bytes for a wrong value) and
// as the factor status of the wait answer.
class PeerFactorVerdicts {
public:
    struct Verdict {
        AuthVectorType item;
        std::int32_t referenceId;
        bool proved;
        // The exchange that sent the value.
        OptBytes authId;
        // The client reported its factor locked: nothing was entered.
        bool locked = false;
    };

    // The returned vectors for the received ones that name a kept reference, in the order received.
    static std::vector<PeerSetup::ReturnedVector> judge(
        const std::vector<PeerFactorReference>& references,
        const std::vector<std::shared_ptr<VornCoreAuthVector>>& received, const Bytes& sessionKey,
        const VornCoreSecurityProfile& profile, std::vector<Verdict>& verdicts);
    // The verdict as the wait answer tells it: the factor status
    // ("OK", "KO" or "LLF") with the item.
    static PeerParameter statusParameter(const Verdict& verdict);
    // What the server tells of the exchange `authId` whose factor did not
    // prove: locked, or wrong with how many wrong codes for its reference
    // came in a row since the last proof (locked reports not counted).
    // None for an exchange that proved or sent no factor.
    static std::optional<std::string> refusal(const std::vector<Verdict>& verdicts, const Bytes& authId);
};

}  // namespace vorn
