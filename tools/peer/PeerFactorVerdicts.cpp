#include "PeerFactorVerdicts.h"

#include "PeerCrypto.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

std::vector<PeerSetup::ReturnedVector> PeerFactorVerdicts::judge(
    const std::vector<PeerFactorReference>& references,
    const std::vector<std::shared_ptr<VornCoreAuthVector>>& received, const Bytes& sessionKey,
    const VornCoreSecurityProfile& profile, std::vector<Verdict>& verdicts) {
    std::vector<PeerSetup::ReturnedVector> out;
    for (const auto& vector : received) {
        if (!vector) {
            continue;
        }
        for (const auto& reference : references) {
            if (vector->getType() != reference.item || vector->getSecondaryIndex() != reference.referenceId) {
                continue;
            }
            const bool proved = VornCryptoServices::isMacEqual(
                vector->getAuthValue(), PeerCrypto::sessionMac(reference.initSecret, sessionKey, profile));
            verdicts.push_back({reference.item, reference.referenceId, proved, std::nullopt});
            out.push_back({reference.item, reference.initSecret,
                           proved ? PeerSetup::Outcome::SUCCESS : PeerSetup::Outcome::FAILURE});
        }
    }
    return out;
}

PeerParameter PeerFactorVerdicts::statusParameter(const Verdict& verdict) {
    const std::string name(VornObjectParameter(VornObjectParameter::VO_PROF_LF_STATUS).getValue().value_or(""));
    const std::string status = verdict.proved ? "OK" : "KO";
    const std::string item(verdict.item.getValue().value_or(""));
    return {name, Bytes(status.begin(), status.end()), Bytes(item.begin(), item.end())};
}

}  // namespace vorn
