// The users the peer's identities belong to, and the factor references each user's identities share.
#include <algorithm>

#include "VornPeer.h"
#include "VornPeerInternal.h"

namespace vorn {

namespace {

bool sameFactor(const PeerFactorReference& a, const PeerFactorReference& b) {
    return a.item == b.item && a.referenceId == b.referenceId;
}

}  // namespace

std::vector<PeerFactorReference> VornPeer::referencesOf(std::size_t identity) const {
    std::vector<PeerFactorReference> out;
    const auto take = [&](const std::function<bool(const PeerFactorReference&)>& whose) {
        for (const auto& r : setup_.factorReferences) {
            if (whose(r) && std::none_of(out.begin(), out.end(), [&](const auto& o) { return sameFactor(o, r); })) {
                out.push_back(r);
            }
        }
    };
    if (identity < identities_.size()) {
        const PeerIdentity& id = identities_[identity];
        take([&](const PeerFactorReference& r) { return r.owner == id.userKey(); });
        const auto linked = linking_.find(id.uid);
        if (linked != linking_.end()) {
            take([&](const PeerFactorReference& r) { return r.owner == linked->second; });
        }
    }
    take([](const PeerFactorReference& r) { return !r.owner; });
    return out;
}

void VornPeer::linkUser(const Bytes& uid, const Bytes& ofUid) {
    const auto other = std::find_if(identities_.begin(), identities_.end(),
                                    [&](const PeerIdentity& id) { return id.uid == ofUid; });
    if (other != identities_.end() && uid != ofUid) {
        linking_[uid] = other->userKey();
    }
}

void VornPeer::joinUser(const Bytes& uid) {
    const auto linked = linking_.find(uid);
    const auto found = std::find_if(identities_.begin(), identities_.end(),
                                    [&](const PeerIdentity& id) { return id.uid == uid; });
    if (linked == linking_.end() || found == identities_.end()) {
        return;
    }
    const Bytes joined = linked->second;
    const Bytes left = found->userKey();
    linking_.erase(linked);
    if (left == joined) {
        return;
    }
    found->user = joined;
    // The link carried the replica's factors to the other installation, whose
    // own gave way to them: the user's reference of a factor the replica had
    // becomes the replica's; the user keeps the others.
    auto& kept = setup_.factorReferences;
    std::vector<PeerFactorReference> taken;
    for (const auto& r : kept) {
        if (r.owner == left) {
            taken.push_back(r);
            taken.back().owner = joined;
        }
    }
    const bool stillUsed = std::any_of(identities_.begin(), identities_.end(),
                                       [&](const PeerIdentity& id) { return !id.erased && id.userKey() == left; });
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const auto& r) {
                                  return (r.owner == left && !stillUsed) ||
                                         (r.owner == joined && std::any_of(taken.begin(), taken.end(), [&](const auto& t) {
                                              return sameFactor(t, r);
                                          }));
                              }),
               kept.end());
    kept.insert(kept.end(), taken.begin(), taken.end());
}

void VornPeer::leaveUser(const Bytes& uid) { linking_.erase(uid); }

}  // namespace vorn
