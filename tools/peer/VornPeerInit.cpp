// VornPeer: the init and re-init exchanges, and the init put in place of another exchange's next message.
#include "VornPeer.h"

#include <algorithm>
#include <iterator>

#include "PeerCrypto.h"
#include "PeerProfile.h"
#include "VornPeerInternal.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using namespace peer_detail;

namespace {

// The status of a client's reply that names a revoked identity, and of a
// secondary opening from a client without an identity at this server.
constexpr std::string_view kRevoked = "PIR";
constexpr std::string_view kNoIdentityHere = "USSP";
// A client's first reply of an extended use when it holds no identity here.
constexpr std::string_view kUnknownHere = "USP";

}  // namespace

// The second reply of an init and of a re-init carry the same elements.
template <class Part>
VornPeer::ClientReply VornPeer::initReply(Part& part) {
    ClientReply reply;
    reply.kind = ClientReply::Kind::INIT;
    reply.status = part.getStatusVorn().value_or("");
    reply.encryptedUid = part.getUidVorn();
    reply.publicKey = part.getUipk() ? part.getUipk()->getKeyValue() : std::nullopt;
    reply.management = part.getMgmtVorn();
    reply.inputType = part.getVornInputType();
    reply.extObject = part.getExtObject();
    reply.vectors = &part.getAuthenticationVector();
    reply.sZ = part.getSZ();
    return reply;
}

// The second message of an init and of a re-init carry the same elements.
template <class Part>
std::shared_ptr<Part> VornPeer::secondPart(const SecondAnswer& second) const {
    auto part = std::make_shared<Part>();
    part->setSpId(second.spId);
    part->setStatusSp(std::string(kOk));
    part->setUidSp(second.uidSp);
    part->setSppuk(pubKey(ex_->provider.publicKey()));
    part->setEX(second.eX);
    part->setDhpuk2(second.dhpuk2 ? pubKey(*second.dhpuk2) : nullptr);
    part->setSY(second.sY);
    part->setSchnorrE(second.schnorrE);
    return part;
}

// ------------------------------------------------------------------ init and re-init

std::string VornPeer::field(std::string_view message, std::string_view name, std::string value) const {
    if (!fieldHook_) {
        return value;
    }
    Bytes bytes(value.begin(), value.end());
    fieldHook_(message, name, bytes);
    return std::string(bytes.begin(), bytes.end());
}

Bytes VornPeer::field(std::string_view message, std::string_view name, Bytes value) const {
    if (fieldHook_) {
        fieldHook_(message, name, value);
    }
    return value;
}

std::shared_ptr<Ii1Type> VornPeer::firstInit() {
    const std::string_view message = ex_->kind == Operation::REINIT ? "ri1" : "ii1";
    ex_->shownName = field(message, "displayNameSp", setup_.shownName());
    ex_->displayIcon = field(message, "displayIconSp", setup_.displayIcon);
    auto ii1 = std::make_shared<Ii1Type>();
    ii1->setSpId(field(message, "spId", setup_.spid));
    ii1->setSPar(PeerProfile::element(ex_->offered, setup_));
    ii1->setDisplayIconSp(ex_->displayIcon);
    ii1->setDisplayNameSp(ex_->shownName);
    ii1->setHomeUrl(field(message, "homeUrl", setup_.homeUrl));
    if (setup_.variant == APTypeName::AP_4_UKP && PeerCrypto::hasKeyAgreement(ex_->offered)) {
        VornCoreSecurityProfile crypto = ex_->offered;
        crypto.setECGenParameterSpec(setup_.curve);
        ex_->agreement = PeerCrypto::agreementKey(crypto);
        ex_->serverAgreementKey = PeerCrypto::agreementPublicKey(ex_->agreement);
        ii1->setDhpuk1(pubKey(ex_->serverAgreementKey));
    }
    return ii1;
}

std::shared_ptr<KELMARresponse> VornPeer::onIi1R(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::INIT || ex_->step != Exchange::Step::FIRST) {
        return refuse("unexpected first init reply", "ERR");
    }
    const auto& ii1r = *request.getIi1R();
    if (aside_ && (aside_->kind == Operation::CHANGE || aside_->kind == Operation::RECHANGE)) {
        aside_.reset();
    }
    if (ii1r.getStatusVorn().value_or("") != kOk) {
        return clientRefused(ii1r.getStatusVorn());
    }
    if (ex_->ii1Repeats < setup_.repeatIi1) {
        ++ex_->ii1Repeats;
        auto r = reply();
        r->setIi1(firstInit());
        return r;
    }
    const SecondAnswer second = secondAnswer(ii1r.getSPar(), ii1r.getRs2(),
                                             keyOf(setup_.variant == APTypeName::AP_4_UKP ? ii1r.getDhpuk2()
                                                                                          : ii1r.getDhpuk1()));
    if (second.failure) {
        return refuse(*second.failure, "ERR");
    }
    auto r = reply();
    r->setIi2(secondPart<Ii2Type>(second));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onRi1R(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::REINIT || ex_->step != Exchange::Step::FIRST) {
        return refuse("unexpected first re-init reply", "ERR");
    }
    const auto& ri1r = *request.getRi1R();
    if (ri1r.getStatusVorn().value_or("") != kOk) {
        return clientRefused(ri1r.getStatusVorn());
    }
    if (!ri1r.getOldUid() || *ri1r.getOldUid() != identities_[ex_->identity].uid) {
        return refuse("the re-init names another identity", "MI");
    }
    const SecondAnswer second = secondAnswer(ri1r.getSPar(), ri1r.getRs2(),
                                             keyOf(setup_.variant == APTypeName::AP_4_UKP ? ri1r.getDhpuk2()
                                                                                          : ri1r.getDhpuk1()));
    if (second.failure) {
        return refuse(*second.failure, "ERR");
    }
    // From generation 6 the identity's replica factor is revoked with this
    // message, whether or not the re-init completes.
    PeerIdentity& held = identities_[ex_->identity];
    if (setup_.outVersion >= 6 && held.replica) {
        held.revokedReplica = held.replica->referenceId;
        held.replica.reset();
    }
    auto r = reply();
    r->setRi2(secondPart<Ri2Type>(second));
    return r;
}

VornPeer::SecondAnswer VornPeer::secondAnswer(const std::shared_ptr<SecurityParametersType>& clientParameters,
                                              const OptBytes& rs2, const Bytes& clientAgreementKey) {
    SecondAnswer out;
    Exchange& x = *ex_;
    if (!clientParameters) {
        out.failure = "the client sent no security parameters";
        return out;
    }
    x.fromClient = 0;
    x.toClient = 0;
    x.clients = PeerProfile::clients(*clientParameters);
    x.agreed = PeerProfile::agreed(x.offered, x.clients);
    x.agreed.setECGenParameterSpec(setup_.curve);
    const VornCoreSecurityProfile& p = x.agreed;
    const auto curve = EcCurve::byName(setup_.curve);
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            if (!rs2) {
                out.failure = "no random string";
                return out;
            }
            x.rs = *rs2;
            x.sessionKey = VornCryptoServices::generateRandom(p.getSymetricKeyLength() / 8);
            if (PeerCrypto::hasKeyAgreement(p)) {
                x.clientAgreementKey = clientAgreementKey;
                x.dhSecret = PeerCrypto::agree(x.agreement, clientAgreementKey, p);
            }
            x.ex = PeerCrypto::initEncrypt(x.sessionKey, x.dhSecret, p);
            if (setup_.has(PeerSetup::Tamper::EX)) {
                x.ex.front() ^= 0x5a;
                x.ex.pop_back();
            }
            out.eX = x.ex;
            break;
        case APTypeName::AP_5_UKP2:
            x.clientAgreementKey = clientAgreementKey;
            x.agreement = PeerCrypto::agreementKey(p);
            x.serverAgreementKey = PeerCrypto::agreementPublicKey(x.agreement);
            x.dhSecret = PeerCrypto::agree(x.agreement, clientAgreementKey, p);
            x.sessionKey = x.dhSecret;
            out.dhpuk2 = x.serverAgreementKey;
            break;
        case APTypeName::AP_6_UKP3:
            x.commit = clientAgreementKey;
            x.k = VornCryptoServices::genRandomInQ(*curve);
            x.sessionKey = PeerCrypto::schnorrSessionKey(x.k, curve->decodePoint(x.commit), p);
            x.dhSecret = x.sessionKey;
            break;
        case APTypeName::AP_UNKNOWN:
            out.failure = "no variant";
            return out;
    }
    x.serverPart = VornCryptoServices::generateRandom(p.getIdentificatorLength() / 2);
    const std::string_view message = x.kind == Operation::REINIT ? "ri2" : "ii2";
    x.uidSp = field(message, "uidSp", PeerCrypto::initEncrypt(x.serverPart, x.dhSecret, p));
    out.uidSp = x.uidSp;
    out.spId = field(message, "spId", setup_.spid);
    x.sentSpId = out.spId;

    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, p);
    y.update(x.authId);
    y.updateStatus(VornReturnCode::VORN_RC_OK, p);
    y.update(std::string_view(out.spId), p);
    if (setup_.outVersion >= 10) {
        y.update(&x.offered, p);
    } else {
        y.updateLegacyOfferedProfile(&x.offered, p);
    }
    y.update(x.uidSp);
    y.update(x.provider.publicKey());
    y.update(std::string_view(x.shownName), p);
    y.update(x.displayIcon);
    appendVariant(y);
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        const auto signature = PeerCrypto::schnorrSign(y.getY(), x.k, x.provider.scalar(), *curve, p);
        out.schnorrE = signature.e;
        out.sY = signature.s;
    } else {
        out.sY = PeerCrypto::initSign(y.getY(), x.dhSecret, p);
    }
    if (setup_.has(PeerSetup::Tamper::II2_SY)) {
        flip(out.sY);
    }
    x.sySent = *out.sY;
    x.step = Exchange::Step::SECOND;
    return out;
}

bool VornPeer::checkInitReply(const ClientReply& reply) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    if (!reply.encryptedUid || !reply.publicKey || !reply.sZ) {
        return !failed("the init reply lacks its uid, key or signature");
    }
    Bytes uidPart;
    try {
        uidPart = PeerCrypto::initDecrypt(*reply.encryptedUid, x.dhSecret, p);
    } catch (const std::exception&) {
        return !failed("the client's uid part does not decrypt");
    }
    const auto half = static_cast<std::size_t>(p.getIdentificatorLength() / 2);
    if (uidPart.size() < half || x.serverPart.size() < half) {
        return !failed("the client's uid part is too short");
    }
    PeerIdentity& id = x.pending;
    id.uid.assign(uidPart.begin(), uidPart.begin() + static_cast<std::ptrdiff_t>(half));
    id.uid.insert(id.uid.end(), x.serverPart.begin(), x.serverPart.begin() + static_cast<std::ptrdiff_t>(half));
    id.clientKey = *reply.publicKey;
    id.profile = p;
    id.outVersion = setup_.outVersion;

    // The anti-copy rounds of the init: the client keeps n values and sends
    // all but the newest.
    std::vector<Expected> expected;
    id.anticopy.clear();
    if (setup_.outVersion >= 4) {
        const std::int32_t n = p.getAnticopyVectorLength();
        for (std::int32_t round = 0; round < n; ++round) {
            id.anticopy.insert(id.anticopy.begin(), anticopyValue(PeerCrypto::anticopyKey(x.sessionKey, p, round)));
        }
        for (std::size_t i = 1; i < id.anticopy.size(); ++i) {
            expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY, static_cast<std::int32_t>(i),
                                id.anticopy[i]});
        }
        // The hardware-check reference: the session key itself at first, its digest from generation 6.
        id.hwReference = setup_.outVersion >= 6 ? PeerCrypto::digest(x.sessionKey, p) : x.sessionKey;
    }
    for (auto& b : bindingVectors(id.clientKey)) {
        expected.push_back(std::move(b));
    }
    const auto vectors = receivedVectors(reply.vectors);
    if (!vectorsHold(vectors, expected) && failed("a vector MAC of the init reply does not hold")) {
        return false;
    }

    VornCoreUkpY z;
    z.update(x.label, p);
    z.update(x.authId);
    z.updateStatus(VornReturnCode::create(std::optional<std::string_view>(reply.status)), p);
    z.update(std::string_view(x.sentSpId), p);
    z.update(reply.encryptedUid);
    if (setup_.outVersion >= 10) {
        z.update(&x.clients, p);
    } else {
        z.updateLegacyClientProfile(&x.clients, p, kReplicaKeyLength);
    }
    z.update(reply.publicKey);
    appendClientPart(z, reply, vectors);
    appendVariant(z);
    z.update(x.sySent);
    if (!VornCryptoServices::isMacEqual(PeerCrypto::initSign(z.getY(), x.dhSecret, p), reply.sZ) &&
        failed("the client's init signature does not hold")) {
        return false;
    }
    // An init keeps the server's software version when it names an older one,
    // else the current one; a re-init leaves the new identity's version unset.
    const auto vuxVersion =
        numberOf(setup_.aokParameters, *VornObjectParameter(VornObjectParameter::VOMP_VUX_SW_VERSION).getValue());
    if (x.kind == Operation::REINIT) {
        id.swVersion = 0;
    } else {
        id.swVersion = vuxVersion && *vuxVersion >= 1 && *vuxVersion < 10 ? *vuxVersion : 10;
    }
    return readClientSecrets(reply) && clientVersionNamed();
}

template <class Part>
std::shared_ptr<KELMARresponse> VornPeer::onSecondReply(Operation kind, Part& part, const std::string& finalStatus) {
    if (!ex_ || ex_->kind != kind || ex_->step != Exchange::Step::SECOND) {
        return refuse("unexpected second reply", "ERR");
    }
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    const ClientReply reply = initReply(part);
    if (!checkInitReply(reply)) {
        return refuse(lastFailure_, "ERR");
    }
    return finishInit(finalStatus, *reply.sZ);
}

std::shared_ptr<KELMARresponse> VornPeer::onIi2R(const KELMARrequest& request) {
    return onSecondReply(Operation::INIT, *request.getIi2R(), setup_.ii3Status);
}

std::shared_ptr<KELMARresponse> VornPeer::onRi2R(const KELMARrequest& request) {
    return onSecondReply(Operation::REINIT, *request.getRi2R(), setup_.ri3Status);
}

std::shared_ptr<KELMARresponse> VornPeer::finishInit(const std::string& status, const Bytes& clientSignature) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    const bool reinit = x.kind == Operation::REINIT;
    const std::string_view message = reinit ? "ri3" : "ii3";
    VornCoreUkpY& y = x.serverY;
    const std::string statusSp = field(message, "statusSp", status);
    const VornReturnCode code = VornReturnCode::create(std::optional<std::string_view>(statusSp));
    const std::string returnStatus = field(message, "returnStatus", setup_.finalReturnStatus.value_or(status));
    const std::optional<std::string> returnName =
        setup_.returnName ? std::optional<std::string>(field(message, "vornReturnName", *setup_.returnName)) : std::nullopt;
    if (setup_.outVersion >= 6) {
        y.updateStatus(VornReturnCode::create(std::optional<std::string_view>(returnStatus)), p);
    }
    y.updateStatus(code, p);
    if (returnName) {
        y.update(std::string_view(*returnName), p);
    }
    // The replica factor's id: a re-init names it in its third message, an
    // init in its final acknowledgement.
    const std::string replicaName(*VornObjectParameter(VornObjectParameter::VOMP_SYNC_RF_INIT_REFERENCE_ID).getValue());
    const auto replicaId = numberOf(setup_.aokParameters, replicaName);
    std::shared_ptr<ExtObjectType> reinitParameters;
    if (reinit && setup_.outVersion >= 6 && replicaId) {
        std::vector<PeerParameter> named;
        std::copy_if(setup_.aokParameters.begin(), setup_.aokParameters.end(), std::back_inserter(named),
                     [&](const PeerParameter& q) { return q.name == replicaName; });
        reinitParameters = encipherParameters(named);
        y.update(x.sentParameters);
    }
    y.update(clientSignature);
    OptBytes sY = PeerCrypto::initSign(y.getY(), x.dhSecret, p);
    if (setup_.has(PeerSetup::Tamper::II3_SY)) {
        flip(sY);
    }
    auto r = reply();
    if (reinit) {
        auto ri3 = std::make_shared<Ri3Type>();
        ri3->setReturnStatus(returnStatus);
        ri3->setStatusSp(statusSp);
        ri3->setSpId(field(message, "spId", setup_.spid));
        ri3->setVornReturnName(returnName);
        ri3->setSY(sY);
        ri3->setExtObject(std::move(reinitParameters));
        r->setRi3(std::move(ri3));
        // A re-init ends without a final acknowledgement: the key follows from the session.
        if (p.getAuthKeyLength() > 0) {
            expectedAuthKey_ = PeerCrypto::authKey(x.sessionKey, p);
        }
    } else {
        auto ii3 = std::make_shared<Ii3Type>();
        ii3->setReturnStatus(returnStatus);
        ii3->setStatusSp(statusSp);
        ii3->setSpId(field(message, "spId", setup_.spid));
        ii3->setVornReturnName(returnName);
        ii3->setSY(sY);
        r->setIi3(std::move(ii3));
        r->setAok(finalAcknowledgement(y, clientSignature));
    }
    // The client makes (or renews) its replica factor under that id, keyed
    // from this session; it proves it from generation 10.
    if (setup_.outVersion >= 10 && replicaId) {
        x.pending.replica = PeerFactorReference{AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR, *replicaId,
                                                PeerCrypto::replicaInitSecret(x.sessionKey, p)};
    }
    if (status == kOk) {
        if (reinit) {
            // A re-init that names no new replica factor leaves the revoked one.
            if (!x.pending.replica) {
                x.pending.revokedReplica = identities_[x.identity].revokedReplica;
            }
            // A new uid for the same user: its references stay its own.
            x.pending.user = identities_[x.identity].userKey();
            identities_[x.identity] = x.pending;
        } else {
            identities_.push_back(x.pending);
        }
    }
    x.step = Exchange::Step::DONE;
    completed_ = true;
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::initInstead(PeerSetup::InitInstead point,
                                                      const std::optional<std::string>& status,
                                                      std::shared_ptr<KELMARresponse> answer) {
    const std::string said = status.value_or("");
    if (setup_.initInsteadOfNext != point || (said != kOk && said != kRevoked && said != kNoIdentityHere && said != kUnknownHere)) {
        return nullptr;
    }
    if (said == kOk && setup_.initOnlyWithoutIdentity) {
        return nullptr;  // the identity in use goes on with the exchange
    }
    setup_.initInsteadOfNext = PeerSetup::InitInstead::NEVER;
    const OptBytes authId = ex_->authId;
    // An extended use or a secondary exchange goes on after the init; a change
    // whose confirmation was sent beside the init may still be confirmed by an
    // older client.
    const bool resumed = ex_->kind == Operation::EXUSE || ex_->kind == Operation::SECONDARY;
    if (resumed || ex_->step == Exchange::Step::THIRD) {
        ex_->step = resumed ? Exchange::Step::FIRST : ex_->step;
        aside_ = std::move(ex_);
    } else {
        aside_.reset();
    }
    ex_ = std::make_unique<Exchange>();
    ex_->kind = Operation::INIT;
    ex_->authId = authId;
    ex_->label = "II";
    ex_->offered = PeerProfile::offered(setup_);
    ex_->provider = PeerProviderKey::forVariant(setup_.variant, setup_.curve);
    expectedAuthKey_.reset();
    completed_ = false;
    auto r = answer ? std::move(answer) : reply();
    r->setIi1(firstInit());
    return r;
}

bool VornPeer::resumeAside(Operation kind) {
    if (!aside_ || aside_->kind != kind) {
        return false;
    }
    ex_ = std::move(aside_);
    return true;
}

}  // namespace vorn
