// VornPeer: the erase exchange, and the erase put in place of another exchange's next message.
#include "VornPeer.h"

#include "PeerCrypto.h"
#include "VornPeerInternal.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using namespace peer_detail;

// ------------------------------------------------------------------ erase

std::shared_ptr<KELMARresponse> VornPeer::eraseInstead() {
    setup_.eraseInsteadOfNext = false;
    ex_->kind = Operation::ERASE;
    ex_->label = "IE";
    ex_->step = Exchange::Step::FIRST;
    auto ie1 = std::make_shared<Ie1Type>();
    ie1->setSpId(setup_.spid);
    auto r = reply();
    r->setIe1(std::move(ie1));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onIe1R(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::ERASE || ex_->step != Exchange::Step::FIRST) {
        return refuse("unexpected first erase reply", "ERR");
    }
    const auto& part = *request.getIe1R();
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    Exchange& x = *ex_;
    const PeerIdentity& id = identities_[x.identity];
    if (!part.getUid() || *part.getUid() != id.uid) {
        return refuse("the erase names another identity", "UU");
    }
    x.agreed = id.profile;
    x.fromClient = 0;
    x.toClient = 0;
    auto ie2 = std::make_shared<Ie2Type>();
    const std::string spid = field("ie2", "spId", setup_.spid);
    ie2->setSpId(spid);
    if (auto refused = openStep(part.getRs2(), part.getDhpuk1(), part.getVornCommit(), id.clientKey)) {
        return refused;
    }
    putOpening(*ie2);
    if (setup_.outVersion >= 6) {
        ie2->setExtObject(encipherParameters(setup_.ie2Parameters));
    } else {
        x.sentParameters.clear();
    }
    VornCoreUkpY& y = startStep(id.uid, spid);
    if (setup_.outVersion >= 6) {
        y.update(x.sentParameters);
    }
    appendVariant(y);
    signStep(*ie2, y, PeerSetup::Tamper::IE2_SY);
    x.step = Exchange::Step::SECOND;
    auto r = reply();
    r->setIe2(std::move(ie2));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onIe2R(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::ERASE || ex_->step != Exchange::Step::SECOND) {
        return refuse("unexpected second erase reply", "ERR");
    }
    auto& part = *request.getIe2R();
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    Exchange& x = *ex_;
    PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getUid() || *part.getUid() != id.uid || !part.getSZ()) {
        return refuse("the erase reply names another identity or is unsigned", "ERR");
    }
    ClientReply client;
    client.kind = ClientReply::Kind::OPEN;
    client.status = *part.getStatusVorn();
    client.management = part.getMgmtVorn();
    client.inputType = part.getVornInputType();
    client.vectors = &part.getAuthenticationVector();
    client.sZ = part.getSZ();
    const auto vectors = receivedVectors(client.vectors);
    std::vector<Expected> expected = bindingVectors(id.clientKey);
    for (auto& v : replicaVectors(id)) {
        expected.push_back(std::move(v));
    }
    if (!vectorsHold(vectors, expected) && failed("a vector MAC of the erase reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    VornCoreUkpY z;
    startReply(z, client.status, id.uid);
    appendClientPart(z, client, vectors);
    closeVariant(z);
    z.update(x.sySent);
    if (!clientSignatureHolds(z.getY(), *client.sZ, id.clientKey, setup_.variant, p, x.commit) &&
        failed("the client's erase signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    id.erased = true;
    auto r = reply();
    r->setAok(finalAcknowledgement(x.serverY, client.sZ));
    x.step = Exchange::Step::DONE;
    completed_ = true;
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_ERASE, client.status, r)) {
        return renewal;
    }
    return r;
}

void VornPeer::forgetIdentity(const Bytes& uid) {
    for (PeerIdentity& id : identities_) {
        if (id.uid == uid) {
            id.erased = true;
        }
    }
}

}  // namespace vorn
