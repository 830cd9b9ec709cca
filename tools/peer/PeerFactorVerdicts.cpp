#include "PeerFactorVerdicts.h"

#include <algorithm>

#include "PeerCrypto.h"
#include "core/protocol/VornCoreTextCoding.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/protocol/VornReturnCode.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

std::vector<PeerSetup::ReturnedVector> PeerFactorVerdicts::judge(
    const std::vector<PeerFactorReference>& references,
    const std::vector<std::shared_ptr<VornCoreAuthVector>>& received, const Bytes& sessionKey,
    const VornCoreSecurityProfile& profile, std::vector<Verdict>& verdicts) {
    std::vector<PeerSetup::ReturnedVector> out;
    // What a client whose factor is locked sends, in the profile's signature coding.
    const Bytes lockedReport = VornCoreTextCoding::encode(
        VornReturnCode(VornReturnCode::VORN_RC_LLF).getValue(), profile.getSignatureCodingName().value_or("UTF-8"));
    const Bytes lockedMac = PeerCrypto::sessionMac(lockedReport, sessionKey, profile);
    for (const auto& vector : received) {
        if (!vector) {
            continue;
        }
        for (const auto& reference : references) {
            if (vector->getType() != reference.item || vector->getSecondaryIndex() != reference.referenceId) {
                continue;
            }
            if (VornCryptoServices::isMacEqual(vector->getAuthValue(), lockedMac)) {
                verdicts.push_back({reference.item, reference.referenceId, false, std::nullopt, true});
                out.push_back({reference.item, reference.initSecret, PeerSetup::Outcome::LOCKED});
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
    const std::string status = verdict.locked ? "LLF" : verdict.proved ? "OK" : "KO";
    const std::string item(verdict.item.getValue().value_or(""));
    return {name, Bytes(status.begin(), status.end()), Bytes(item.begin(), item.end())};
}

std::optional<std::string> PeerFactorVerdicts::refusal(const std::vector<Verdict>& verdicts, const Bytes& authId) {
    const auto last = std::find_if(verdicts.rbegin(), verdicts.rend(),
                                   [&](const Verdict& v) { return v.authId == authId; });
    if (last == verdicts.rend() || last->proved) {
        return std::nullopt;
    }
    // A locked report entered no code: it is not counted as a wrong one.
    if (last->locked) {
        return std::string("The personal code is locked on the device after too many wrong codes.");
    }
    std::int32_t inRow = 0;
    for (auto v = last; v != verdicts.rend() && !v->proved; ++v) {
        inRow += v->referenceId == last->referenceId && !v->locked ? 1 : 0;
    }
    return "The personal code is wrong. Wrong codes in a row: " + std::to_string(inRow) + ".";
}

}  // namespace vorn
