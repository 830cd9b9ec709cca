// VornPeer: the open exchange.
#include "VornPeer.h"

#include <algorithm>

#include "PeerCrypto.h"
#include "VornPeerInternal.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using namespace peer_detail;

// ------------------------------------------------------------------ open

std::shared_ptr<KELMARresponse> VornPeer::onIu1R(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::OPEN || ex_->step != Exchange::Step::FIRST) {
        return refuse("unexpected first open reply", "ERR");
    }
    const auto& iu1r = *request.getIu1R();
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_FIRST_REPLY, iu1r.getStatusVorn())) {
        return renewal;
    }
    if (iu1r.getStatusVorn().value_or("") != kOk) {
        return clientRefused(iu1r.getStatusVorn());
    }
    const auto found = std::find_if(identities_.begin(), identities_.end(),
                                    [&](const PeerIdentity& id) { return iu1r.getUid() && id.uid == *iu1r.getUid(); });
    if (found == identities_.end()) {
        return refuse("unknown identity", "UU");
    }
    Exchange& x = *ex_;
    x.identity = static_cast<std::size_t>(found - identities_.begin());
    if (setup_.eraseInsteadOfNext) {
        return eraseInstead();
    }
    x.agreed = found->profile;
    x.fromClient = 0;
    x.toClient = 0;
    auto iu2 = std::make_shared<Iu2Type>();
    const std::string spid = field("iu2", "spId", setup_.spid);
    iu2->setSpId(spid);
    if (auto refused = openStep(iu1r.getRs2(), iu1r.getDhpuk1(), iu1r.getVornCommit(), found->clientKey)) {
        return refused;
    }
    putOpening(*iu2);
    VornCoreUkpY& y = startStep(found->uid, spid);
    appendVariant(y);
    signStep(*iu2, y, PeerSetup::Tamper::IU2_SY);
    x.step = Exchange::Step::SECOND;
    auto r = reply();
    r->setIu2(std::move(iu2));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onIu2R(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::OPEN || ex_->step != Exchange::Step::SECOND) {
        return refuse("unexpected second open reply", "ERR");
    }
    auto& iu2r = *request.getIu2R();
    if (iu2r.getStatusVorn().value_or("") != kOk) {
        return clientRefused(iu2r.getStatusVorn());
    }
    Exchange& x = *ex_;
    PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!iu2r.getUid() || *iu2r.getUid() != id.uid || !iu2r.getSZ()) {
        return refuse("the open reply names another identity or is unsigned", "ERR");
    }
    ClientReply client;
    client.kind = ClientReply::Kind::OPEN;
    client.status = *iu2r.getStatusVorn();
    client.management = iu2r.getMgmtVorn();
    client.inputType = iu2r.getVornInputType();
    client.extObject = iu2r.getExtObject();
    client.vectors = &iu2r.getAuthenticationVector();
    client.sZ = iu2r.getSZ();

    const std::vector<Expected> expected = useVectors(id);
    const auto vectors = receivedVectors(client.vectors);
    if (!vectorsHold(vectors, expected) && failed("a vector MAC of the open reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }

    VornCoreUkpY z;
    startReply(z, client.status, id.uid);
    appendClientPart(z, client, vectors);
    appendVariant(z);
    z.update(x.sySent);
    if (!clientSignatureHolds(z.getY(), *client.sZ, id.clientKey, setup_.variant, p, x.commit) &&
        failed("the client's open signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    if (!readClientSecrets(client) || !clientVersionNamed()) {
        return refuse(lastFailure_, "ERR");
    }
    if (declinesAFactor(std::nullopt, clientParameters_)) {
        return declined();
    }
    advanceAnticopy(id);
    ++id.opens;
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_SECOND_REPLY, client.status)) {
        return renewal;
    }
    auto r = reply();
    std::vector<PeerParameter> added = openHook_ ? openHook_(id.uid) : std::vector<PeerParameter>();
    if (added.empty()) {
        r->setAok(finalAcknowledgement(x.serverY, client.sZ));
    } else {
        added.insert(added.begin(), setup_.aokParameters.begin(), setup_.aokParameters.end());
        r->setAok(finalAcknowledgement(x.serverY, client.sZ, &added));
    }
    // A confirmed upgrade: the client takes the version and the renewed reference.
    const auto confirmed = numberOf(setup_.aokParameters,
                                    *VornObjectParameter(VornObjectParameter::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION).getValue());
    const bool hwConfirmed = std::any_of(setup_.aokParameters.begin(), setup_.aokParameters.end(), [](const PeerParameter& q) {
        return q.name == *VornObjectParameter(VornObjectParameter::VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION).getValue();
    });
    if (confirmed && *confirmed > id.swVersion) {
        if (hwConfirmed && id.hwReference) {
            id.hwReference = PeerCrypto::digest(x.sessionKey, p);
        }
        id.swVersion = *confirmed;
    }
    x.step = Exchange::Step::DONE;
    completed_ = true;
    return r;
}

}  // namespace vorn
