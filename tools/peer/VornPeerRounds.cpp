// VornPeer: the round hook that answers a wait round, and the rounds it holds for a later answer.
#include "VornPeer.h"

#include <algorithm>

#include "PeerCrypto.h"
#include "PeerSoap.h"
#include "VornPeerInternal.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {

using namespace peer_detail;

std::optional<VornPeer::RoundAnswer> VornPeer::serveRound(
    Round::Kind kind, const std::string& status, std::vector<PeerParameter> parameters,
    const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors) {
    if (!roundHook_) {
        return std::nullopt;
    }
    const Exchange& x = *ex_;
    Round round;
    round.kind = kind;
    round.authId = x.authId;
    round.uid = identities_[x.identity].uid;
    round.status = status;
    round.parameters = std::move(parameters);
    round.vectors = vectors;
    // An item's value goes with the provider's key and then the identity's, under the session's MAC.
    round.carries = [vectors, key = x.sessionKey, profile = x.agreed, provider = x.provider.publicKey(),
                     client = identities_[x.identity].clientKey](AuthVectorType item, const Bytes& value) {
        const Bytes expected = PeerCrypto::sessionMac(concat({&value, &provider, &client}), key, profile);
        return std::any_of(vectors.begin(), vectors.end(), [&](const auto& v) {
            return v->getType() == item && VornCryptoServices::isMacEqual(v->getAuthValue(), expected);
        });
    };
    return roundHook_(round);
}

std::vector<PeerSetup::ReturnedVector> VornPeer::verdictVectors(const RoundAnswer& answer) const {
    // The client holds an item's reference as its value, the identity's key, then the provider's.
    std::vector<PeerSetup::ReturnedVector> out;
    const Bytes& client = identities_[ex_->identity].clientKey;
    const Bytes& provider = ex_->provider.publicKey();
    for (const auto& verdict : answer.verdicts) {
        out.push_back({verdict.item, concat({&verdict.value, &client, &provider}),
                       verdict.success ? PeerSetup::Outcome::SUCCESS : PeerSetup::Outcome::FAILURE});
    }
    return out;
}

std::optional<std::uint64_t> VornPeer::takeHeld() {
    const auto token = justHeld_;
    justHeld_.reset();
    return token;
}

std::shared_ptr<KELMARresponse> VornPeer::resumeHeld(std::uint64_t token) {
    const auto it = held_.find(token);
    if (it == held_.end()) {
        return nullptr;
    }
    auto served = it->second.later();
    if (!served) {
        return nullptr;
    }
    const HeldRound round = std::move(it->second);
    held_.erase(it);
    // The held exchange is the one answered now.
    park();
    slot_ = round.slot;
    ex_ = std::move(slot_->ex);
    aside_ = std::move(slot_->aside);
    if (served->endWith) {
        return refuse(std::string(), *served->endWith);
    }
    return secondaryWaitAnswer(served, round.clientSignature);
}

std::optional<std::string> VornPeer::resumeHeldText(std::uint64_t token) {
    const auto r = resumeHeld(token);
    if (!r) {
        return std::nullopt;
    }
    return PeerSoap::writeResponse(*r);
}

}  // namespace vorn
