// VornPeer: the change and re-change exchanges.
#include "VornPeer.h"

#include "PeerCrypto.h"
#include "PeerProfile.h"
#include "VornPeerInternal.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using namespace peer_detail;

// ------------------------------------------------------------------ change and re-change

std::shared_ptr<KELMARresponse> VornPeer::onChangeOpening(Operation kind, const ChangeOpening& part) {
    if (!ex_ || ex_->kind != kind || ex_->step != Exchange::Step::FIRST) {
        return refuse("unexpected first change reply", "ERR");
    }
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_FIRST_REPLY, part.status)) {
        return renewal;
    }
    if (part.status.value_or("") != kOk) {
        return clientRefused(part.status);
    }
    if (setup_.refuseChangeWith) {
        return refuse("the change refused by setup", *setup_.refuseChangeWith);
    }
    Exchange& x = *ex_;
    const PeerIdentity& id = identities_[x.identity];
    if (!part.uid || *part.uid != id.uid) {
        return refuse("the change names another identity", "UU");
    }
    if (setup_.eraseInsteadOfNext) {
        return eraseInstead();
    }
    if (!part.sParn) {
        return refuse("the client sent no security parameters", "ERR");
    }
    // From generation 7 the first reply of both names the request's channel.
    if (setup_.outVersion >= 7 && !part.inputType) {
        return refuse("the first change reply names no input type", "ERR");
    }
    x.agreed = id.profile;
    x.fromClient = 0;
    x.toClient = 0;
    x.clients = PeerProfile::clients(*part.sParn);
    x.newAgreed = PeerProfile::agreed(x.newOffered, x.clients);
    const VornCoreSecurityProfile& p = x.agreed;
    const auto curve = EcCurve::byName(setup_.curve);
    auto ic2 = std::make_shared<Ic2Type>();
    const std::string spid = field("ic2", "spId", setup_.spid);
    const std::string status = field("ic2", "statusSp", std::string(kOk));
    const std::string shownName = field("ic2", "displayNameSp", setup_.shownName());
    const Bytes icon = field("ic2", "displayIconSp", setup_.displayIcon);
    ic2->setSpId(spid);
    ic2->setStatusSp(status);
    ic2->setDisplayNameSp(shownName);
    ic2->setDisplayIconSp(icon);
    ic2->setHomeUrl(field("ic2", "homeUrl", setup_.homeUrl));
    if (auto refused = openStep(part.rs2, part.dhpuk1, part.vornCommit, id.clientKey)) {
        return refused;
    }
    putOpening(*ic2);
    // The server's half of the new uid: for the identity's key in the first
    // variant, under the session cipher in the others.
    x.serverPart = VornCryptoServices::generateRandom(x.newAgreed.getIdentificatorLength() / 2);
    if (setup_.variant == APTypeName::AP_4_UKP) {
        x.uidSp = *VornCryptoServices::doAsymmetricMessageEncrypt(x.serverPart, id.clientKey,
                                                                 p.getAsymetricKeyAlgorithm().value_or(""),
                                                                 p.getCipherTransformation().value_or(""));
    } else {
        x.uidSp = PeerCrypto::encryptToClient(x.serverPart, x.sessionKey, p,
                                              p.getSessionCipherTransformationName().value_or(""), ++x.toClient);
    }
    ic2->setUidSpn(x.uidSp);
    ic2->setSppukn(pubKey(x.newProvider.publicKey()));

    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, p);
    y.update(x.authId);
    y.update(std::string_view(spid), p);
    y.update(x.uidSp);
    if (setup_.outVersion >= 10) {
        y.update(&x.newOffered, p);
    } else {
        y.updateLegacyOfferedProfile(&x.newOffered, p);
    }
    y.update(std::string_view(shownName), p);
    y.update(icon);
    y.update(x.newProvider.publicKey());
    if (setup_.outVersion >= 6) {
        y.updateStatus(VornReturnCode::create(std::optional<std::string_view>(status)), p);
    }
    appendVariant(y);
    signStep(*ic2, y, PeerSetup::Tamper::IC2_SY);
    x.newSY.reset();
    x.newE.reset();
    if (setup_.outVersion >= 10) {
        // The new key proves itself over its own label and the whole Y.
        const Bytes label = ProtocolLabels::bytes(ProtocolLabels::SERVER_NEW_KEY);
        const Bytes whole = y.getY();
        const Bytes proven = concat({&label, &whole});
        if (setup_.changeVariant == APTypeName::AP_6_UKP3) {
            if (!part.newVornCommit) {
                return refuse("no commitment for the new key", "ERR");
            }
            x.newCommit = *part.newVornCommit;
            const BigInteger k = VornCryptoServices::genRandomInQ(*curve);
            const auto signature = PeerCrypto::schnorrSign(proven, k, x.newProvider.scalar(), *curve, x.newAgreed);
            x.newE = signature.e;
            x.newSY = signature.s;
        } else {
            x.newSY = x.newProvider.sign(proven, x.newAgreed.getSignatureAlgorithm().value_or(""));
        }
        if (setup_.has(PeerSetup::Tamper::IC2_NEW_SY)) {
            flip(x.newSY);
        }
        ic2->setNewSY(x.newSY);
        ic2->setNewSchnorrE(x.newE);
    }
    x.step = Exchange::Step::SECOND;
    auto r = reply();
    r->setIc2(std::move(ic2));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onIc2R(const KELMARrequest& request) {
    if (!ex_ || (ex_->kind != Operation::CHANGE && ex_->kind != Operation::RECHANGE) ||
        ex_->step != Exchange::Step::SECOND) {
        return refuse("unexpected second change reply", "ERR");
    }
    auto& part = *request.getIc2R();
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    Exchange& x = *ex_;
    PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getUid() || *part.getUid() != id.uid || !part.getSZ() || !part.getUidVornn() || !part.getUipkn()) {
        return refuse("the change reply names another identity or lacks its parts", "ERR");
    }
    Bytes uidPart;
    try {
        uidPart = setup_.variant == APTypeName::AP_4_UKP
                      ? x.provider.decrypt(*part.getUidVornn(), p.getCipherTransformation().value_or(""))
                      : PeerCrypto::decryptFromClient(*part.getUidVornn(), x.sessionKey, p,
                                                      p.getSessionCipherTransformationName().value_or(""),
                                                      ++x.fromClient);
    } catch (const std::exception&) {
        return refuse("the client's new uid part does not decrypt", "ERR");
    }
    const auto half = static_cast<std::size_t>(x.newAgreed.getIdentificatorLength() / 2);
    if (uidPart.size() < half || x.serverPart.size() < half) {
        return refuse("the client's new uid part is too short", "ERR");
    }
    x.useExpected = useVectors(id);
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    if (setup_.outVersion >= 10 && !vectorsHold(vectors, x.useExpected) &&
        failed("a vector MAC of the change reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    const Bytes newClientKey = keyOf(part.getUipkn());
    VornCoreUkpY z;
    z.update(x.label, p);
    z.update(x.authId);
    z.updateStatus(VornReturnCode::VORN_RC_OK, p);
    z.update(std::string_view(setup_.spid), p);
    z.update(part.getUidVornn());
    if (setup_.outVersion >= 10) {
        z.update(&x.clients, p);
    } else {
        z.updateLegacyClientProfile(&x.clients, p, kReplicaKeyLength);
    }
    z.update(newClientKey);
    if (setup_.outVersion >= 6) {
        const auto parameters = parametersOf(part.getExtObject());
        z.update(&parameters);
    }
    closeVariant(z, &x.newE);
    z.update(x.sySent);
    if (setup_.outVersion >= 10) {
        z.update(x.newSY);
        z.update(&vectors, p);
    }
    if (!clientSignatureHolds(z.getY(), *part.getSZ(), id.clientKey, setup_.variant, p, x.commit) &&
        failed("the client's change signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    x.newSZ.reset();
    if (setup_.outVersion >= 10) {
        const Bytes label = ProtocolLabels::bytes(ProtocolLabels::CLIENT_NEW_KEY);
        const Bytes whole = z.getY();
        const Bytes proven = concat({&label, &whole});
        if (!part.getNewSZ() ||
            (!clientSignatureHolds(proven, *part.getNewSZ(), newClientKey, setup_.changeVariant, x.newAgreed,
                                   x.newCommit) &&
             failed("the client's new-key proof does not hold"))) {
            return refuse(lastFailure_.empty() ? "no new-key proof" : lastFailure_, "ERR");
        }
        x.newSZ = part.getNewSZ();
    }
    // The client moved its anti-copy history on when the server's proof held.
    advanceAnticopy(id);
    x.pending = id;
    x.pending.uid.assign(uidPart.begin(), uidPart.begin() + static_cast<std::ptrdiff_t>(half));
    x.pending.uid.insert(x.pending.uid.end(), x.serverPart.begin(),
                         x.serverPart.begin() + static_cast<std::ptrdiff_t>(half));
    x.pending.clientKey = newClientKey;
    x.pending.profile = x.newAgreed;
    x.pending.profile.setECGenParameterSpec(setup_.curve);
    x.sZ2 = *part.getSZ();
    x.clientY = z;

    VornCoreUkpY& y = x.serverY;
    x.changeStatus = field("ic3", "statusSp", setup_.ic3Status);
    y.updateStatus(VornReturnCode::create(std::optional<std::string_view>(x.changeStatus)), p);
    if (setup_.outVersion >= 10) {
        y.update(x.newSY).update(x.newSZ);
    }
    y.update(x.sZ2);
    OptBytes sY = providerSign(y.getY());
    if (setup_.has(PeerSetup::Tamper::IC3_SY)) {
        flip(sY);
    }
    auto ic3 = std::make_shared<Ic3Type>();
    ic3->setSpId(field("ic3", "spId", setup_.spid));
    ic3->setStatusSp(x.changeStatus);
    ic3->setSY(sY);
    x.sySent = *sY;
    x.step = Exchange::Step::THIRD;
    auto r = reply();
    r->setIc3(std::move(ic3));
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_SECOND_REPLY, part.getStatusVorn(), r)) {
        return renewal;
    }
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onIc3R(const KELMARrequest& request) {
    // A client that confirmed the change in place of the init offered beside it.
    if (ex_ && ex_->kind == Operation::INIT && ex_->step == Exchange::Step::FIRST) {
        resumeAside(Operation::CHANGE) || resumeAside(Operation::RECHANGE);
    }
    if (!ex_ || (ex_->kind != Operation::CHANGE && ex_->kind != Operation::RECHANGE) ||
        ex_->step != Exchange::Step::THIRD) {
        return refuse("unexpected third change reply", "ERR");
    }
    auto& part = *request.getIc3R();
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    Exchange& x = *ex_;
    const PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getUid() || *part.getUid() != id.uid || !part.getSZ()) {
        return refuse("the change confirmation names another identity or is unsigned", "ERR");
    }
    ClientReply client;
    client.kind = ClientReply::Kind::OPEN;
    client.status = *part.getStatusVorn();
    client.management = part.getMgmtVorn();
    client.inputType = part.getVornInputType();
    client.extObject = part.getExtObject();
    client.vectors = &part.getAuthenticationVector();
    client.sZ = part.getSZ();
    const auto vectors = receivedVectors(client.vectors);
    if (setup_.outVersion >= 3 && !vectorsHold(vectors, x.useExpected) &&
        failed("a vector MAC of the change confirmation does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    // The last transcript continues the second one; its signature is plain in every variant.
    VornCoreUkpY& z = x.clientY;
    z.updateStatus(VornReturnCode::create(std::optional<std::string_view>(client.status)), p);
    appendClientPart(z, client, vectors);
    if (setup_.outVersion >= 10) {
        z.update(x.newSZ);
    }
    z.update(x.sySent);
    if (!plainSignatureHolds(z.getY(), part.getSZ(), id.clientKey, setup_.variant, p) &&
        failed("the client's change confirmation signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    auto r = reply();
    r->setAok(finalAcknowledgement(x.serverY, client.sZ));
    if (x.changeStatus == kOk) {
        x.pending.user = identities_[x.identity].userKey();
        identities_[x.identity] = x.pending;
        setup_.variant = setup_.changeVariant;
    }
    x.step = Exchange::Step::DONE;
    completed_ = true;
    return r;
}

}  // namespace vorn
