#include "VornPeer.h"

#include <algorithm>
#include <array>

#include "PeerCrypto.h"
#include "PeerProfile.h"
#include "PeerSoap.h"
#include "core/VornCoreEncryptedVornManagementRecord.h"
#include "core/VornCoreExObjectEncryptedMethodParameter.h"
#include "crypto/EcCurve.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/AuthVectorType.h"
#include "vocabulary/VornObjectParameter.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

namespace {

constexpr std::string_view kOk = "OK";
// The status of a client's reply that names a revoked identity, and of a
// secondary opening from a client without an identity at this server.
constexpr std::string_view kRevoked = "PIR";
constexpr std::string_view kNoIdentityHere = "USSP";
// The client's local profile's replica key length, in its older signed profile form.
constexpr std::int32_t kReplicaKeyLength = 5;

// The R3 interface versions by generation, as the server announces them.
constexpr std::array<const char*, 13> kR3Versions{"UNKNOWN", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6",
                                                  "1.7",     "1.8", "1.8", "1.9", "1.10", "UNKNOWN"};

void flip(OptBytes& value) {
    if (value && !value->empty()) {
        value->back() ^= 0x5a;
    }
}

std::shared_ptr<PubKeyType> pubKey(const Bytes& key) {
    auto p = std::make_shared<PubKeyType>();
    p->setKeyValue(key);
    return p;
}

Bytes keyOf(const std::shared_ptr<PubKeyType>& p) { return p && p->getKeyValue() ? *p->getKeyValue() : Bytes(); }

std::vector<std::shared_ptr<VornCoreExObjectEncryptedMethodParameter>> parametersOf(
    const std::shared_ptr<ExtObjectType>& e) {
    std::vector<std::shared_ptr<VornCoreExObjectEncryptedMethodParameter>> out;
    if (!e) {
        return out;
    }
    for (const auto& p : e->getObjectParameters()) {
        auto q = std::make_shared<VornCoreExObjectEncryptedMethodParameter>();
        q->setParameterName(p->getParameterName());
        q->setParameterValue(p->getParameterValue());
        q->setParameterSecondaryValue(p->getParameterSecondaryValue());
        out.push_back(std::move(q));
    }
    return out;
}

std::optional<VornCoreEncryptedVornManagementRecord> managementOf(const std::shared_ptr<MgmtVornType>& m) {
    if (!m) {
        return std::nullopt;
    }
    VornCoreEncryptedVornManagementRecord r;
    r.setVornName(m->getVornName());
    r.setVornType(m->getVornType());
    r.setVornColor(m->getVornColor());
    return r;
}

Bytes concat(std::initializer_list<const Bytes*> parts) {
    Bytes out;
    for (const Bytes* p : parts) {
        out.insert(out.end(), p->begin(), p->end());
    }
    return out;
}

}  // namespace

struct VornPeer::Exchange {
    enum class Step : std::uint8_t { FIRST, SECOND, THIRD, DONE };
    Operation kind = Operation::INIT;
    Step step = Step::FIRST;
    OptBytes authId;
    std::string label;
    VornCoreSecurityProfile offered;
    VornCoreSecurityProfile clients;
    VornCoreSecurityProfile agreed;  // with the curve, for the computations
    PeerProviderKey provider;
    AsymmetricKey agreement;
    Bytes serverAgreementKey;
    Bytes clientAgreementKey;
    Bytes dhSecret;
    Bytes sessionKey;
    Bytes rs;
    Bytes ex;
    Bytes commit;
    BigInteger k;
    Bytes serverPart;
    Bytes uidSp;
    Bytes sySent;
    VornCoreUkpY serverY;
    std::int32_t ii1Repeats = 0;
    std::size_t identity = 0;  // the stored identity an open or re-init works on
    // The session counters, mirrored: what the client enciphers and deciphers.
    std::int32_t fromClient = 0;
    std::int32_t toClient = 0;
    std::vector<VornCoreExObjectEncryptedMethodParameter> sentParameters;
    PeerIdentity pending;
    // The change: the new profile and key, the proofs of both sides.
    VornCoreSecurityProfile newOffered;
    VornCoreSecurityProfile newAgreed;
    PeerProviderKey newProvider;
    Bytes e;
    OptBytes newE;
    OptBytes newSY;
    OptBytes newSZ;
    Bytes newCommit;
    Bytes sZ2;
    VornCoreUkpY clientY;
    std::vector<Expected> useExpected;
    std::int32_t rounds = 0;
};

// The first reply of a change and of a re-change carry the same elements.
template <class Part>
VornPeer::ChangeOpening VornPeer::openingOf(const Part& part) {
    ChangeOpening out;
    out.status = part.getStatusVorn();
    out.sParn = part.getSParn();
    out.uid = part.getUid();
    out.rs2 = part.getRs2();
    out.dhpuk1 = part.getDhpuk1();
    out.vornCommit = part.getVornCommit();
    out.newVornCommit = part.getNewVornCommit();
    return out;
}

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
    part->setSpId(setup_.spid);
    part->setStatusSp(std::string(kOk));
    part->setUidSp(second.uidSp);
    part->setSppuk(pubKey(ex_->provider.publicKey()));
    part->setEX(second.eX);
    part->setDhpuk2(second.dhpuk2 ? pubKey(*second.dhpuk2) : nullptr);
    part->setSY(second.sY);
    part->setSchnorrE(second.schnorrE);
    return part;
}

VornPeer::VornPeer(PeerSetup setup) : setup_(std::move(setup)) {}

VornPeer::~VornPeer() = default;

std::string VornPeer::answerText(std::string_view envelope) {
    const auto request = PeerSoap::readRequest(envelope);
    const auto r = answer(*request);
    return r ? PeerSoap::writeResponse(*r) : std::string();
}

void VornPeer::delay() const {
    if (setup_.delayMillis > 0 && setup_.sleeper != nullptr) {
        setup_.sleeper->sleepMillis(setup_.delayMillis);
    }
}

std::shared_ptr<KELMARresponse> VornPeer::reply() const {
    auto r = std::make_shared<KELMARresponse>();
    if (!setup_.omitVersion) {
        const auto index = static_cast<std::size_t>(std::clamp(setup_.outVersion, 0, 12));
        r->setVersion(setup_.versionText ? *setup_.versionText : std::string(kR3Versions[index]));
    }
    if (ex_) {
        r->setAuthId(ex_->authId);
    }
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::refuse(std::string reason, std::string status) {
    lastFailure_ = std::move(reason);
    if (ex_) {
        ex_->step = Exchange::Step::DONE;
    }
    auto r = reply();
    auto error = std::make_shared<ErrorMessageType>();
    error->setStatusVux(std::move(status));
    r->setErrorMessage(std::move(error));
    return r;
}

bool VornPeer::failed(std::string reason) {
    lastFailure_ = std::move(reason);
    return !setup_.answerDespiteFailure;
}

std::shared_ptr<KELMARresponse> VornPeer::clientRefused(const std::optional<std::string>& status) {
    clientStatus_ = status.value_or("");
    return refuse("the client answered " + *clientStatus_, *clientStatus_);
}

std::shared_ptr<KELMARresponse> VornPeer::answer(const KELMARrequest& request) {
    ++requests_;
    delay();
    select(request);
    auto r = dispatch(request);
    remember(request.getAuthId());
    return r;
}

// ------------------------------------------------------------------ exchanges by authId

void VornPeer::park() {
    if (slot_) {
        slot_->ex = std::move(ex_);
        slot_->aside = std::move(aside_);
    }
    ex_.reset();
    aside_.reset();
}

void VornPeer::freshSlot() {
    park();
    slot_ = std::make_shared<Slot>();
}

void VornPeer::select(const KELMARrequest& request) {
    const OptBytes& authId = request.getAuthId();
    if (!authId) {
        return;
    }
    const auto found = slots_.find(*authId);
    if (found == slots_.end()) {
        // An authId the peer has not seen: a run of its own (its opening).
        freshSlot();
        return;
    }
    if (found->second != slot_) {
        park();
        slot_ = found->second;
        ex_ = std::move(slot_->ex);
        aside_ = std::move(slot_->aside);
    }
}

void VornPeer::remember(const OptBytes& key) {
    if (!slot_) {
        slot_ = std::make_shared<Slot>();
    }
    if (key) {
        slots_[*key] = slot_;
    }
    if (ex_ && ex_->authId) {
        slots_[*ex_->authId] = slot_;
    }
}

std::shared_ptr<KELMARresponse> VornPeer::dispatch(const KELMARrequest& request) {
    if (request.getErrorMessage()) {
        // The client's report of its failure ends the exchange.
        clientStatus_ = request.getErrorMessage()->getStatus().value_or("");
        if (ex_) {
            ex_->step = Exchange::Step::DONE;
        }
        return reply();
    }
    if (request.getIi1R()) {
        return onIi1R(request);
    }
    if (request.getIi2R()) {
        return onIi2R(request);
    }
    if (request.getRi1R()) {
        return onRi1R(request);
    }
    if (request.getRi2R()) {
        return onRi2R(request);
    }
    if (request.getIu1R()) {
        return onIu1R(request);
    }
    if (request.getIu2R()) {
        return onIu2R(request);
    }
    if (request.getIc1R()) {
        return onChangeOpening(Operation::CHANGE, openingOf(*request.getIc1R()));
    }
    if (request.getRc1R()) {
        return onChangeOpening(Operation::RECHANGE, openingOf(*request.getRc1R()));
    }
    if (request.getIc2R()) {
        return onIc2R(request);
    }
    if (request.getIc3R()) {
        return onIc3R(request);
    }
    if (request.getIe1R()) {
        return onIe1R(request);
    }
    if (request.getXu1R()) {
        return onXu1R(request);
    }
    if (request.getSx1()) {
        return onSx1(request);
    }
    if (request.getSx2()) {
        return onSx2(request);
    }
    if (request.getSx3()) {
        return onSx3(request);
    }
    if (request.getSxw()) {
        return onSxw(request);
    }
    if (request.getXu2R()) {
        return onXu2R(request);
    }
    if (request.getXuw()) {
        return onXuw(request);
    }
    if (request.getIe2R()) {
        return onIe2R(request);
    }
    return start(request);
}

std::optional<std::int32_t> VornPeer::numberOf(const std::vector<PeerParameter>& parameters, std::string_view name) {
    std::optional<std::int32_t> found;
    for (const auto& p : parameters) {
        if (p.name == name && p.value) {
            found = std::stoi(std::string(p.value->begin(), p.value->end()));
        }
    }
    return found;
}

bool VornPeer::readClientSecrets(const ClientReply& reply) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    const std::string t = p.getSessionCipherTransformationName().value_or("");
    const auto decipher = [&](const OptBytes& data) -> OptBytes {
        if (!data) {
            return std::nullopt;
        }
        return PeerCrypto::decryptFromClient(*data, x.sessionKey, p, t, ++x.fromClient);
    };
    clientParameters_.clear();
    clientManagement_.reset();
    try {
        const auto management = [&] {
            if (reply.management) {
                // The colour first, then the name, then the type.
                OptBytes colour = decipher(reply.management->getVornColor());
                OptBytes name = decipher(reply.management->getVornName());
                OptBytes type = decipher(reply.management->getVornType());
                clientManagement_ = std::vector<OptBytes>{name, type, colour};
            }
        };
        if (reply.kind == ClientReply::Kind::INIT) {
            management();
        }
        for (const auto& e : parametersOf(reply.extObject)) {
            PeerParameter q;
            const OptBytes name = decipher(e->getParameterName());
            q.name = name ? std::string(name->begin(), name->end()) : std::string();
            q.value = decipher(e->getParameterValue());
            q.secondary = decipher(e->getParameterSecondaryValue());
            clientParameters_.push_back(std::move(q));
        }
        if (reply.kind == ClientReply::Kind::OPEN) {
            management();
        }
    } catch (const std::exception&) {
        return !failed("the client's enciphered values do not decipher");
    }
    return true;
}

std::shared_ptr<ExtObjectType> VornPeer::encipherParameters(const std::vector<PeerParameter>& parameters) {
    Exchange& x = *ex_;
    x.sentParameters.clear();
    if (parameters.empty()) {
        return nullptr;
    }
    const VornCoreSecurityProfile& p = x.agreed;
    const std::string t = p.getSessionCipherTransformationName().value_or("");
    const auto encipher = [&](const OptBytes& data) -> OptBytes {
        if (!data) {
            return std::nullopt;
        }
        return PeerCrypto::encryptToClient(*data, x.sessionKey, p, t, ++x.toClient);
    };
    auto element = std::make_shared<ExtObjectType>();
    element->setVersion(std::string("1.0"));
    for (const auto& q : parameters) {
        VornCoreExObjectEncryptedMethodParameter sent;
        sent.setParameterName(encipher(Bytes(q.name.begin(), q.name.end())));
        sent.setParameterValue(encipher(q.value));
        sent.setParameterSecondaryValue(encipher(q.secondary));
        auto wire = std::make_shared<EncryptedObjectParameterType>();
        wire->setParameterName(sent.getParameterName());
        wire->setParameterValue(sent.getParameterValue());
        wire->setParameterSecondaryValue(sent.getParameterSecondaryValue());
        element->getObjectParameters().push_back(std::move(wire));
        x.sentParameters.push_back(std::move(sent));
    }
    return element;
}

std::optional<std::vector<PeerParameter>> VornPeer::decipherParameters(const std::shared_ptr<ExtObjectType>& element) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    const std::string t = p.getSessionCipherTransformationName().value_or("");
    const auto decipher = [&](const OptBytes& data) -> OptBytes {
        if (!data) {
            return std::nullopt;
        }
        return PeerCrypto::decryptFromClient(*data, x.sessionKey, p, t, ++x.fromClient);
    };
    std::vector<PeerParameter> out;
    try {
        for (const auto& e : parametersOf(element)) {
            PeerParameter q;
            const OptBytes name = decipher(e->getParameterName());
            q.name = name ? std::string(name->begin(), name->end()) : std::string();
            q.value = decipher(e->getParameterValue());
            q.secondary = decipher(e->getParameterSecondaryValue());
            out.push_back(std::move(q));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return out;
}

std::vector<std::shared_ptr<VornCoreAuthVector>> VornPeer::withoutLinkItems(
    const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors) {
    std::vector<std::shared_ptr<VornCoreAuthVector>> out;
    for (const auto& v : vectors) {
        if (v->getType() != AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K &&
            v->getType() != AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK) {
            out.push_back(v);
        }
    }
    return out;
}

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

// ------------------------------------------------------------------ opening

std::shared_ptr<KELMARresponse> VornPeer::start(const KELMARrequest& request) {
    freshSlot();
    ex_ = std::make_unique<Exchange>();
    ex_->kind = next_;
    ex_->authId = request.getAuthId();
    expectedAuthKey_.reset();
    lastFailure_.clear();
    clientStatus_.reset();
    completed_ = false;
    if (setup_.refuseWith) {
        return refuse("refused by setup", *setup_.refuseWith);
    }
    ex_->offered = PeerProfile::offered(setup_);
    ex_->provider = PeerProviderKey::forVariant(setup_.variant, setup_.curve);
    auto r = reply();
    switch (ex_->kind) {
        case Operation::INIT:
            ex_->label = "II";
            r->setIi1(firstInit());
            return r;
        case Operation::REINIT: {
            if (identities_.empty()) {
                return refuse("no identity to renew", "MI");
            }
            ex_->identity = identities_.size() - 1;
            ex_->label = setup_.has(PeerSetup::Tamper::INIT_LABEL) ? "II" : "RI";
            const auto ii1 = firstInit();
            auto ri1 = std::make_shared<Ri1Type>();
            ri1->setSPar(ii1->getSPar());
            ri1->setSpId(ii1->getSpId());
            ri1->setSppuk(pubKey(ex_->provider.publicKey()));
            ri1->setDhpuk1(ii1->getDhpuk1());
            ri1->setDisplayNameSp(ii1->getDisplayNameSp());
            ri1->setDisplayIconSp(ii1->getDisplayIconSp());
            ri1->setHomeUrl(ii1->getHomeUrl());
            r->setRi1(std::move(ri1));
            return r;
        }
        case Operation::CHANGE:
        case Operation::RECHANGE: {
            if (identities_.empty()) {
                return refuse("no identity to change", "UU");
            }
            ex_->identity = identities_.size() - 1;
            ex_->label = "IC";
            PeerSetup next = setup_;
            next.variant = setup_.changeVariant;
            ex_->newOffered = PeerProfile::offered(next);
            ex_->newProvider = PeerProviderKey::forVariant(setup_.changeVariant, setup_.curve);
            const auto parameters = PeerProfile::element(ex_->newOffered, next);
            if (ex_->kind == Operation::CHANGE) {
                auto ic1 = std::make_shared<Ic1Type>();
                ic1->setSpId(setup_.spid);
                ic1->setSParn(parameters);
                r->setIc1(std::move(ic1));
            } else {
                auto rc1 = std::make_shared<Rc1Type>();
                rc1->setSpId(setup_.spid);
                rc1->setSParn(parameters);
                r->setRc1(std::move(rc1));
            }
            return r;
        }
        case Operation::ERASE: {
            const auto live = std::find_if(identities_.rbegin(), identities_.rend(),
                                           [](const PeerIdentity& id) { return !id.erased; });
            if (live == identities_.rend()) {
                return refuse("no identity to erase", "UU");
            }
            ex_->identity = static_cast<std::size_t>(identities_.rend() - live) - 1;
            ex_->label = "IE";
            auto ie1 = std::make_shared<Ie1Type>();
            ie1->setSpId(setup_.spid);
            r->setIe1(std::move(ie1));
            return r;
        }
        case Operation::SECONDARY:
            return refuse("a secondary exchange opens with its own message", "ERR");
        case Operation::EXUSE: {
            ex_->label = "XU";
            auto xu1 = std::make_shared<Xu1Type>();
            xu1->setSpId(setup_.spid);
            xu1->setExMethod(setup_.xuMethod);
            xu1->setExtObjectName(setup_.xuObjectName);
            r->setXu1(std::move(xu1));
            return r;
        }
        case Operation::OPEN: {
            ex_->label = "IU";
            auto iu1 = std::make_shared<Iu1Type>();
            iu1->setSpId(setup_.spid);
            r->setIu1(std::move(iu1));
            return r;
        }
    }
    return r;
}

std::shared_ptr<Ii1Type> VornPeer::firstInit() {
    auto ii1 = std::make_shared<Ii1Type>();
    ii1->setSpId(setup_.spid);
    ii1->setSPar(PeerProfile::element(ex_->offered, setup_));
    ii1->setDisplayIconSp(setup_.displayIcon);
    ii1->setDisplayNameSp(setup_.displayName);
    ii1->setHomeUrl(setup_.homeUrl);
    if (setup_.variant == APTypeName::AP_4_UKP && PeerCrypto::hasKeyAgreement(ex_->offered)) {
        VornCoreSecurityProfile crypto = ex_->offered;
        crypto.setECGenParameterSpec(setup_.curve);
        ex_->agreement = PeerCrypto::agreementKey(crypto);
        ex_->serverAgreementKey = PeerCrypto::agreementPublicKey(ex_->agreement);
        ii1->setDhpuk1(pubKey(ex_->serverAgreementKey));
    }
    return ii1;
}

// ------------------------------------------------------------------ init and re-init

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
    x.uidSp = PeerCrypto::initEncrypt(x.serverPart, x.dhSecret, p);
    out.uidSp = x.uidSp;

    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, p);
    y.update(x.authId);
    y.updateStatus(VornReturnCode::VORN_RC_OK, p);
    y.update(std::string_view(setup_.spid), p);
    if (setup_.outVersion >= 10) {
        y.update(&x.offered, p);
    } else {
        y.oldUpdate1(&x.offered, p);
    }
    y.update(x.uidSp);
    y.update(x.provider.publicKey());
    y.update(std::string_view(setup_.displayName), p);
    y.update(setup_.displayIcon);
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

void VornPeer::appendVariant(VornCoreUkpY& y) const {
    const Exchange& x = *ex_;
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            y.update(x.rs);
            y.update(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            y.update(x.clientAgreementKey);
            y.update(x.serverAgreementKey);
            y.update(x.dhSecret);
            break;
        case APTypeName::AP_6_UKP3:
            y.update(x.sessionKey);
            break;
        case APTypeName::AP_UNKNOWN:
            break;
    }
}

std::vector<std::shared_ptr<VornCoreAuthVector>> VornPeer::receivedVectors(
    std::vector<std::shared_ptr<AuthenticationVectorType>>* elements) {
    std::vector<std::shared_ptr<VornCoreAuthVector>> out;
    if (elements == nullptr) {
        return out;
    }
    bool first = true;
    for (const auto& e : *elements) {
        auto v = std::make_shared<VornCoreAuthVector>();
        const std::string index = e->getIndex().value_or("");
        const auto sep = index.find("##");
        const std::string item = index.substr(0, sep);
        v->setType(AuthVectorType::create(std::optional<std::string_view>(item)));
        if (sep != std::string::npos) {
            v->setSecondaryIndex(std::stoi(index.substr(sep + 2)));
        }
        OptBytes value = e->getValue();
        if (first && setup_.has(PeerSetup::Tamper::CLIENT_VECTOR)) {
            flip(value);
        }
        first = false;
        v->setAuthValue(std::move(value));
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<VornPeer::Expected> VornPeer::bindingVectors(const Bytes& clientKey) const {
    std::vector<Expected> out;
    if (setup_.outVersion >= 3 && setup_.bindingKey) {
        out.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_BINDING, -1, *setup_.bindingKey});
        out.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK, -1,
                       concat({&*setup_.bindingKey, &clientKey, &ex_->provider.publicKey()})});
    }
    if (setup_.outVersion >= 10 && setup_.r3Certificate) {
        out.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE, -1, *setup_.r3Certificate});
    }
    return out;
}

bool VornPeer::vectorsHold(const std::vector<std::shared_ptr<VornCoreAuthVector>>& received,
                           const std::vector<Expected>& expected) {
    if (received.size() != expected.size()) {
        return false;
    }
    for (const auto& e : expected) {
        const auto found = std::find_if(received.begin(), received.end(), [&](const auto& v) {
            return v->getType() == e.type && v->getSecondaryIndex() == e.index;
        });
        if (found == received.end() ||
            !VornCryptoServices::isMacEqual((*found)->getAuthValue(),
                                            PeerCrypto::sessionMac(e.value, ex_->sessionKey, ex_->agreed))) {
            return false;
        }
    }
    return true;
}

Bytes VornPeer::anticopyValue(const Bytes& key) const {
    return setup_.outVersion >= 6 ? PeerCrypto::digest(key, ex_->agreed) : key;
}

Bytes VornPeer::providerSign(const Bytes& data) const {
    return ex_->provider.sign(data, ex_->agreed.getSignatureAlgorithm().value_or(""));
}

void VornPeer::appendClientPart(VornCoreUkpY& y, const ClientReply& reply,
                                const std::vector<std::shared_ptr<VornCoreAuthVector>>& vectors) const {
    const VornCoreSecurityProfile& p = ex_->agreed;
    if (setup_.outVersion >= 3) {
        const auto management = managementOf(reply.management);
        y.update(management ? &*management : nullptr);
        // The input type as the client wrote it (nothing for an unknown one).
        if (reply.inputType) {
            y.update(std::string_view(*reply.inputType), p);
        }
        if (setup_.outVersion >= 6 && reply.kind == ClientReply::Kind::INIT) {
            const auto parameters = parametersOf(reply.extObject);
            y.update(&parameters);
        }
        y.update(&vectors, p);
        if (setup_.outVersion >= 6 && reply.kind == ClientReply::Kind::OPEN) {
            const auto parameters = parametersOf(reply.extObject);
            y.update(&parameters);
        }
    }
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
    z.update(std::string_view(setup_.spid), p);
    z.update(reply.encryptedUid);
    if (setup_.outVersion >= 10) {
        z.update(&x.clients, p);
    } else {
        z.oldUpdate2(&x.clients, p, kReplicaKeyLength);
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
    return readClientSecrets(reply);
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
    VornCoreUkpY& y = x.serverY;
    const VornReturnCode code = VornReturnCode::create(std::optional<std::string_view>(status));
    const std::string returnStatus = setup_.finalReturnStatus.value_or(status);
    if (setup_.outVersion >= 6) {
        y.updateStatus(VornReturnCode::create(std::optional<std::string_view>(returnStatus)), p);
    }
    y.updateStatus(code, p);
    if (setup_.returnName) {
        y.update(std::string_view(*setup_.returnName), p);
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
        ri3->setStatusSp(status);
        ri3->setSpId(setup_.spid);
        ri3->setVornReturnName(setup_.returnName);
        ri3->setSY(sY);
        r->setRi3(std::move(ri3));
        // A re-init ends without a final acknowledgement: the key follows from the session.
        if (p.getAuthKeyLength() > 0) {
            expectedAuthKey_ = PeerCrypto::authKey(x.sessionKey, p);
        }
    } else {
        auto ii3 = std::make_shared<Ii3Type>();
        ii3->setReturnStatus(returnStatus);
        ii3->setStatusSp(status);
        ii3->setSpId(setup_.spid);
        ii3->setVornReturnName(setup_.returnName);
        ii3->setSY(sY);
        r->setIi3(std::move(ii3));
        r->setAok(finalAcknowledgement(y, clientSignature));
    }
    if (status == kOk) {
        if (reinit) {
            identities_[x.identity] = x.pending;
        } else {
            identities_.push_back(x.pending);
        }
    }
    x.step = Exchange::Step::DONE;
    completed_ = true;
    return r;
}

std::shared_ptr<AokType> VornPeer::finalAcknowledgement(VornCoreUkpY& y, const OptBytes& clientSignature,
                                                        const std::vector<PeerParameter>* sent) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    auto aok = std::make_shared<AokType>();
    aok->setReturnStatus(setup_.aokStatus);
    aok->setVornReturnName(setup_.returnName);
    if (setup_.returnName) {
        y.update(std::string_view(*setup_.returnName), p);
    }
    const auto parameters = encipherParameters(sent != nullptr ? *sent : setup_.aokParameters);
    aok->setExtObject(parameters);
    if (setup_.outVersion >= 6) {
        y.updateStatus(VornReturnCode::create(std::optional<std::string_view>(setup_.aokStatus)), p);
    }
    y.update(x.sentParameters);
    // Signed from generation 3; below only a return name or parameters ask for a signature.
    if (setup_.outVersion >= 3) {
        y.update(clientSignature);
    }
    if (setup_.outVersion >= 3 || setup_.returnName || parameters) {
        OptBytes sY = providerSign(y.getY());
        if (setup_.has(PeerSetup::Tamper::AOK_SY)) {
            flip(sY);
        }
        aok->setSY(std::move(sY));
    }
    if (p.getAuthKeyLength() > 0) {
        expectedAuthKey_ = PeerCrypto::authKey(x.sessionKey, p);
    }
    return aok;
}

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
    const VornCoreSecurityProfile& p = x.agreed;
    const auto curve = EcCurve::byName(setup_.curve);
    auto iu2 = std::make_shared<Iu2Type>();
    iu2->setSpId(setup_.spid);
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP: {
            if (!iu1r.getRs2()) {
                return refuse("no random string", "ERR");
            }
            x.rs = *iu1r.getRs2();
            x.sessionKey = VornCryptoServices::generateRandom(p.getSymetricKeyLength() / 8);
            x.ex = *VornCryptoServices::doAsymetricMessageEncrypt(x.sessionKey, found->clientKey,
                                                                  p.getAsymetricKeyAlgorithm().value_or(""),
                                                                  p.getCipherTransformation().value_or(""));
            if (setup_.has(PeerSetup::Tamper::EX)) {
                x.ex.front() ^= 0x5a;
                x.ex.pop_back();
            }
            iu2->setEX(x.ex);
            break;
        }
        case APTypeName::AP_5_UKP2:
            x.clientAgreementKey = keyOf(iu1r.getDhpuk1());
            x.agreement = PeerCrypto::agreementKey(p);
            x.serverAgreementKey = PeerCrypto::agreementPublicKey(x.agreement);
            x.dhSecret = PeerCrypto::agree(x.agreement, x.clientAgreementKey, p);
            x.sessionKey = x.dhSecret;
            iu2->setDhpuk2(pubKey(x.serverAgreementKey));
            break;
        case APTypeName::AP_6_UKP3:
            if (!iu1r.getVornCommit()) {
                return refuse("no commitment", "ERR");
            }
            x.commit = *iu1r.getVornCommit();
            x.k = VornCryptoServices::genRandomInQ(*curve);
            x.sessionKey = PeerCrypto::schnorrSessionKey(x.k, curve->decodePoint(x.commit), p);
            break;
        case APTypeName::AP_UNKNOWN:
            return refuse("no variant", "ERR");
    }
    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, p);
    y.update(x.authId);
    y.update(std::string_view(setup_.spid), p);
    y.update(found->uid);
    appendVariant(y);
    OptBytes sY;
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        const auto signature = PeerCrypto::schnorrSign(y.getY(), x.k, x.provider.scalar(), *curve, p);
        iu2->setSchnorrE(signature.e);
        sY = signature.s;
    } else {
        sY = providerSign(y.getY());
    }
    if (setup_.has(PeerSetup::Tamper::IU2_SY)) {
        flip(sY);
    }
    x.sySent = *sY;
    iu2->setSY(std::move(sY));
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

    // Binding first, then the anti-copy history the client holds, then its hardware check.
    std::vector<Expected> expected = bindingVectors(id.clientKey);
    const std::int32_t n = p.getAnticopyVectorLength();
    if (setup_.outVersion >= 4) {
        if (n >= 1) {
            const auto sent = std::min(id.anticopy.size(), static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < sent; ++i) {
                expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY,
                                    static_cast<std::int32_t>(i + 1), id.anticopy[i]});
            }
        }
        if (id.hwReference) {
            expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK, 0, *id.hwReference});
            // A reference made by another generation is renewed from this session.
            if (setup_.outVersion >= 6 && id.swVersion != 10) {
                expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE, 0,
                                    PeerCrypto::digest(x.sessionKey, p)});
            }
        }
    }
    const auto vectors = receivedVectors(client.vectors);
    if (!vectorsHold(vectors, expected) && failed("a vector MAC of the open reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }

    VornCoreUkpY z;
    z.update(x.label, p);
    z.update(x.authId);
    z.updateStatus(VornReturnCode::create(std::optional<std::string_view>(client.status)), p);
    z.update(std::string_view(setup_.spid), p);
    z.update(id.uid);
    appendClientPart(z, client, vectors);
    appendVariant(z);
    z.update(x.sySent);
    bool holds = false;
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        const auto curve = EcCurve::byName(setup_.curve);
        holds = PeerCrypto::schnorrProofHolds(z.getY(), *client.sZ, curve->decodePoint(id.clientKey),
                                              curve->decodePoint(x.commit), *curve, p);
    } else {
        holds = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            z.getY(), client.sZ, id.clientKey, p.getAsymetricKeyAlgorithm().value_or(""),
            p.getSignatureAlgorithm().value_or(""), setup_.variant, setup_.curve);
    }
    if (!holds && failed("the client's open signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    if (!readClientSecrets(client)) {
        return refuse(lastFailure_, "ERR");
    }
    if (setup_.outVersion >= 4 && n >= 1) {
        id.anticopy.insert(id.anticopy.begin(), anticopyValue(PeerCrypto::anticopyKey(x.sessionKey, p, std::nullopt)));
        if (id.anticopy.size() > static_cast<std::size_t>(n) + 1) {
            id.anticopy.resize(static_cast<std::size_t>(n) + 1);
        }
    }
    ++id.opens;
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_SECOND_REPLY, client.status)) {
        return renewal;
    }
    auto r = reply();
    r->setAok(finalAcknowledgement(x.serverY, client.sZ));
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

// ------------------------------------------------------------------ change and re-change

std::vector<VornPeer::Expected> VornPeer::useVectors(const PeerIdentity& id) const {
    const VornCoreSecurityProfile& p = ex_->agreed;
    std::vector<Expected> expected = bindingVectors(id.clientKey);
    const std::int32_t n = p.getAnticopyVectorLength();
    if (setup_.outVersion >= 4) {
        if (n >= 1) {
            const auto sent = std::min(id.anticopy.size(), static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < sent; ++i) {
                expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY,
                                    static_cast<std::int32_t>(i + 1), id.anticopy[i]});
            }
        }
        if (id.hwReference) {
            expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK, 0, *id.hwReference});
            // A reference made by another generation is renewed from this session.
            if (setup_.outVersion >= 6 && id.swVersion != 10) {
                expected.push_back({AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE, 0,
                                    PeerCrypto::digest(ex_->sessionKey, p)});
            }
        }
    }
    return expected;
}

void VornPeer::advanceAnticopy(PeerIdentity& id) const {
    const VornCoreSecurityProfile& p = ex_->agreed;
    const std::int32_t n = p.getAnticopyVectorLength();
    if (setup_.outVersion >= 4 && n >= 1) {
        id.anticopy.insert(id.anticopy.begin(),
                           anticopyValue(PeerCrypto::anticopyKey(ex_->sessionKey, p, std::nullopt)));
        if (id.anticopy.size() > static_cast<std::size_t>(n) + 1) {
            id.anticopy.resize(static_cast<std::size_t>(n) + 1);
        }
    }
}

bool VornPeer::clientSignatureHolds(const Bytes& transcript, const Bytes& signature, const Bytes& clientKey,
                                    APTypeName variant, const VornCoreSecurityProfile& profile,
                                    const Bytes& commit) const {
    try {
        if (variant == APTypeName::AP_6_UKP3) {
            const auto curve = EcCurve::byName(setup_.curve);
            return PeerCrypto::schnorrProofHolds(transcript, signature, curve->decodePoint(clientKey),
                                                 curve->decodePoint(commit), *curve, profile);
        }
        return VornCryptoServices::isMessageAsymmetricSignatureEqual(
            transcript, signature, clientKey, profile.getAsymetricKeyAlgorithm().value_or(""),
            profile.getSignatureAlgorithm().value_or(""), variant, setup_.curve);
    } catch (const std::exception&) {
        return false;
    }
}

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
    x.agreed = id.profile;
    x.fromClient = 0;
    x.toClient = 0;
    x.clients = PeerProfile::clients(*part.sParn);
    x.newAgreed = PeerProfile::agreed(x.newOffered, x.clients);
    const VornCoreSecurityProfile& p = x.agreed;
    const auto curve = EcCurve::byName(setup_.curve);
    auto ic2 = std::make_shared<Ic2Type>();
    ic2->setSpId(setup_.spid);
    ic2->setStatusSp(std::string(kOk));
    ic2->setDisplayNameSp(setup_.displayName);
    ic2->setDisplayIconSp(setup_.displayIcon);
    ic2->setHomeUrl(setup_.homeUrl);
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            if (!part.rs2) {
                return refuse("no random string", "ERR");
            }
            x.rs = *part.rs2;
            x.sessionKey = VornCryptoServices::generateRandom(p.getSymetricKeyLength() / 8);
            x.ex = *VornCryptoServices::doAsymetricMessageEncrypt(x.sessionKey, id.clientKey,
                                                                  p.getAsymetricKeyAlgorithm().value_or(""),
                                                                  p.getCipherTransformation().value_or(""));
            if (setup_.has(PeerSetup::Tamper::EX)) {
                x.ex.front() ^= 0x5a;
                x.ex.pop_back();
            }
            ic2->setEX(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            x.clientAgreementKey = keyOf(part.dhpuk1);
            x.agreement = PeerCrypto::agreementKey(p);
            x.serverAgreementKey = PeerCrypto::agreementPublicKey(x.agreement);
            x.dhSecret = PeerCrypto::agree(x.agreement, x.clientAgreementKey, p);
            x.sessionKey = x.dhSecret;
            ic2->setDhpuk2(pubKey(x.serverAgreementKey));
            break;
        case APTypeName::AP_6_UKP3:
            if (!part.vornCommit) {
                return refuse("no commitment", "ERR");
            }
            x.commit = *part.vornCommit;
            x.k = VornCryptoServices::genRandomInQ(*curve);
            x.sessionKey = PeerCrypto::schnorrSessionKey(x.k, curve->decodePoint(x.commit), p);
            break;
        case APTypeName::AP_UNKNOWN:
            return refuse("no variant", "ERR");
    }
    // The server's half of the new uid: for the identity's key in the first
    // variant, under the session cipher in the others.
    x.serverPart = VornCryptoServices::generateRandom(x.newAgreed.getIdentificatorLength() / 2);
    if (setup_.variant == APTypeName::AP_4_UKP) {
        x.uidSp = *VornCryptoServices::doAsymetricMessageEncrypt(x.serverPart, id.clientKey,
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
    y.update(std::string_view(setup_.spid), p);
    y.update(x.uidSp);
    if (setup_.outVersion >= 10) {
        y.update(&x.newOffered, p);
    } else {
        y.oldUpdate1(&x.newOffered, p);
    }
    y.update(std::string_view(setup_.displayName), p);
    y.update(setup_.displayIcon);
    y.update(x.newProvider.publicKey());
    if (setup_.outVersion >= 6) {
        y.updateStatus(VornReturnCode::VORN_RC_OK, p);
    }
    appendVariant(y);
    OptBytes sY;
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        const auto signature = PeerCrypto::schnorrSign(y.getY(), x.k, x.provider.scalar(), *curve, p);
        x.e = signature.e;
        ic2->setSchnorrE(signature.e);
        sY = signature.s;
    } else {
        sY = providerSign(y.getY());
    }
    if (setup_.has(PeerSetup::Tamper::IC2_SY)) {
        flip(sY);
    }
    x.sySent = *sY;
    ic2->setSY(std::move(sY));
    x.newSY.reset();
    x.newE.reset();
    if (setup_.outVersion >= 10) {
        // The new key proves itself over its own label and the whole Y.
        const Bytes label(ProtocolLabels::SERVER_NEW_KEY.begin(), ProtocolLabels::SERVER_NEW_KEY.end());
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
        z.oldUpdate2(&x.clients, p, kReplicaKeyLength);
    }
    z.update(newClientKey);
    if (setup_.outVersion >= 6) {
        const auto parameters = parametersOf(part.getExtObject());
        z.update(&parameters);
    }
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        z.update(x.commit).update(x.e).update(x.newE);
    } else {
        appendVariant(z);
    }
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
        const Bytes label(ProtocolLabels::CLIENT_NEW_KEY.begin(), ProtocolLabels::CLIENT_NEW_KEY.end());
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
    y.updateStatus(VornReturnCode::create(std::optional<std::string_view>(setup_.ic3Status)), p);
    if (setup_.outVersion >= 10) {
        y.update(x.newSY).update(x.newSZ);
    }
    y.update(x.sZ2);
    OptBytes sY = providerSign(y.getY());
    if (setup_.has(PeerSetup::Tamper::IC3_SY)) {
        flip(sY);
    }
    auto ic3 = std::make_shared<Ic3Type>();
    ic3->setSpId(setup_.spid);
    ic3->setStatusSp(setup_.ic3Status);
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
    bool holds = false;
    try {
        holds = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            z.getY(), part.getSZ(), id.clientKey, p.getAsymetricKeyAlgorithm().value_or(""),
            p.getSignatureAlgorithm().value_or(""), setup_.variant, setup_.curve);
    } catch (const std::exception&) {
        holds = false;
    }
    if (!holds && failed("the client's change confirmation signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    auto r = reply();
    r->setAok(finalAcknowledgement(x.serverY, client.sZ));
    if (setup_.ic3Status == kOk) {
        identities_[x.identity] = x.pending;
        setup_.variant = setup_.changeVariant;
    }
    x.step = Exchange::Step::DONE;
    completed_ = true;
    return r;
}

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

std::shared_ptr<KELMARresponse> VornPeer::initInstead(PeerSetup::InitInstead point,
                                                      const std::optional<std::string>& status,
                                                      std::shared_ptr<KELMARresponse> answer) {
    const std::string said = status.value_or("");
    if (setup_.initInsteadOfNext != point || (said != kOk && said != kRevoked && said != kNoIdentityHere)) {
        return nullptr;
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
    const VornCoreSecurityProfile& p = x.agreed;
    const auto curve = EcCurve::byName(setup_.curve);
    auto ie2 = std::make_shared<Ie2Type>();
    ie2->setSpId(setup_.spid);
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            if (!part.getRs2()) {
                return refuse("no random string", "ERR");
            }
            x.rs = *part.getRs2();
            x.sessionKey = VornCryptoServices::generateRandom(p.getSymetricKeyLength() / 8);
            x.ex = *VornCryptoServices::doAsymetricMessageEncrypt(x.sessionKey, id.clientKey,
                                                                  p.getAsymetricKeyAlgorithm().value_or(""),
                                                                  p.getCipherTransformation().value_or(""));
            if (setup_.has(PeerSetup::Tamper::EX)) {
                x.ex.front() ^= 0x5a;
                x.ex.pop_back();
            }
            ie2->setEX(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            x.clientAgreementKey = keyOf(part.getDhpuk1());
            x.agreement = PeerCrypto::agreementKey(p);
            x.serverAgreementKey = PeerCrypto::agreementPublicKey(x.agreement);
            x.dhSecret = PeerCrypto::agree(x.agreement, x.clientAgreementKey, p);
            x.sessionKey = x.dhSecret;
            ie2->setDhpuk2(pubKey(x.serverAgreementKey));
            break;
        case APTypeName::AP_6_UKP3:
            if (!part.getVornCommit()) {
                return refuse("no commitment", "ERR");
            }
            x.commit = *part.getVornCommit();
            x.k = VornCryptoServices::genRandomInQ(*curve);
            x.sessionKey = PeerCrypto::schnorrSessionKey(x.k, curve->decodePoint(x.commit), p);
            break;
        case APTypeName::AP_UNKNOWN:
            return refuse("no variant", "ERR");
    }
    if (setup_.outVersion >= 6) {
        ie2->setExtObject(encipherParameters(setup_.ie2Parameters));
    } else {
        x.sentParameters.clear();
    }
    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, p);
    y.update(x.authId);
    y.update(std::string_view(setup_.spid), p);
    y.update(id.uid);
    if (setup_.outVersion >= 6) {
        y.update(x.sentParameters);
    }
    appendVariant(y);
    OptBytes sY;
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        const auto signature = PeerCrypto::schnorrSign(y.getY(), x.k, x.provider.scalar(), *curve, p);
        x.e = signature.e;
        ie2->setSchnorrE(signature.e);
        sY = signature.s;
    } else {
        sY = providerSign(y.getY());
    }
    if (setup_.has(PeerSetup::Tamper::IE2_SY)) {
        flip(sY);
    }
    x.sySent = *sY;
    ie2->setSY(std::move(sY));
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
    if (!vectorsHold(vectors, bindingVectors(id.clientKey)) && failed("a vector MAC of the erase reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    VornCoreUkpY z;
    z.update(x.label, p);
    z.update(x.authId);
    z.updateStatus(VornReturnCode::create(std::optional<std::string_view>(client.status)), p);
    z.update(std::string_view(setup_.spid), p);
    z.update(id.uid);
    appendClientPart(z, client, vectors);
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        z.update(x.commit).update(x.e);
    } else {
        appendVariant(z);
    }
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

// ------------------------------------------------------------------ extended use and wait rounds

std::shared_ptr<KELMARresponse> VornPeer::onXu1R(const KELMARrequest& request) {
    // The client comes back to the extended use after the init that interrupted it.
    if (ex_ && ex_->kind == Operation::INIT && ex_->step == Exchange::Step::DONE) {
        resumeAside(Operation::EXUSE);
    }
    if (!ex_ || ex_->kind != Operation::EXUSE || ex_->step != Exchange::Step::FIRST) {
        return refuse("unexpected first extended-use reply", "ERR");
    }
    const auto& part = *request.getXu1R();
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_FIRST_REPLY, part.getStatusVorn())) {
        return renewal;
    }
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    const auto found = std::find_if(identities_.begin(), identities_.end(), [&](const PeerIdentity& id) {
        return !id.erased && part.getUid() && id.uid == *part.getUid();
    });
    if (found == identities_.end()) {
        return refuse("unknown identity", "UU");
    }
    Exchange& x = *ex_;
    x.identity = static_cast<std::size_t>(found - identities_.begin());
    x.agreed = found->profile;
    x.fromClient = 0;
    x.toClient = 0;
    const VornCoreSecurityProfile& p = x.agreed;
    const auto curve = EcCurve::byName(setup_.curve);
    auto xu2 = std::make_shared<Xu2Type>();
    xu2->setSpId(setup_.spid);
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            if (!part.getRs2()) {
                return refuse("no random string", "ERR");
            }
            x.rs = *part.getRs2();
            x.sessionKey = VornCryptoServices::generateRandom(p.getSymetricKeyLength() / 8);
            x.ex = *VornCryptoServices::doAsymetricMessageEncrypt(x.sessionKey, found->clientKey,
                                                                  p.getAsymetricKeyAlgorithm().value_or(""),
                                                                  p.getCipherTransformation().value_or(""));
            if (setup_.has(PeerSetup::Tamper::EX)) {
                x.ex.front() ^= 0x5a;
                x.ex.pop_back();
            }
            xu2->setEX(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            x.clientAgreementKey = keyOf(part.getDhpuk1());
            x.agreement = PeerCrypto::agreementKey(p);
            x.serverAgreementKey = PeerCrypto::agreementPublicKey(x.agreement);
            x.dhSecret = PeerCrypto::agree(x.agreement, x.clientAgreementKey, p);
            x.sessionKey = x.dhSecret;
            xu2->setDhpuk2(pubKey(x.serverAgreementKey));
            break;
        case APTypeName::AP_6_UKP3:
            if (!part.getVornCommit()) {
                return refuse("no commitment", "ERR");
            }
            x.commit = *part.getVornCommit();
            x.k = VornCryptoServices::genRandomInQ(*curve);
            x.sessionKey = PeerCrypto::schnorrSessionKey(x.k, curve->decodePoint(x.commit), p);
            break;
        case APTypeName::AP_UNKNOWN:
            return refuse("no variant", "ERR");
    }
    xu2->setExtObject(encipherParameters(setup_.xu2Parameters));
    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, p);
    y.update(x.authId);
    y.update(std::string_view(setup_.spid), p);
    y.update(found->uid);
    y.update(x.sentParameters);
    appendVariant(y);
    OptBytes sY;
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        const auto signature = PeerCrypto::schnorrSign(y.getY(), x.k, x.provider.scalar(), *curve, p);
        x.e = signature.e;
        xu2->setSchnorrE(signature.e);
        sY = signature.s;
    } else {
        sY = providerSign(y.getY());
    }
    x.sySent = *sY;
    xu2->setSY(std::move(sY));
    x.step = Exchange::Step::SECOND;
    auto r = reply();
    r->setXu2(std::move(xu2));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onXu2R(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::EXUSE || ex_->step != Exchange::Step::SECOND) {
        return refuse("unexpected second extended-use reply", "ERR");
    }
    auto& part = *request.getXu2R();
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    Exchange& x = *ex_;
    PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getUid() || *part.getUid() != id.uid || !part.getSZ()) {
        return refuse("the extended-use reply names another identity or is unsigned", "ERR");
    }
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    if (setup_.outVersion >= 3 && !vectorsHold(withoutLinkItems(vectors), useVectors(id)) &&
        failed("a vector MAC of the extended-use reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    ClientReply client;
    client.management = part.getMgmtVorn();
    VornCoreUkpY z;
    z.update(x.label, p);
    z.update(x.authId);
    z.updateStatus(VornReturnCode::create(std::optional<std::string_view>(*part.getStatusVorn())), p);
    z.update(std::string_view(setup_.spid), p);
    z.update(id.uid);
    const auto parameters = parametersOf(part.getExtObject());
    z.update(&parameters);
    for (const auto& name : part.getExtObjectName()) {
        z.update(std::string_view(name), p);
    }
    if (setup_.outVersion >= 3) {
        const auto management = managementOf(part.getMgmtVorn());
        z.update(management ? &*management : nullptr);
        if (part.getVornInputType()) {
            z.update(std::string_view(*part.getVornInputType()), p);
        }
        z.update(&vectors, p);
    }
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        z.update(x.commit).update(x.e);
    } else {
        appendVariant(z);
    }
    z.update(x.sySent);
    if (!clientSignatureHolds(z.getY(), *part.getSZ(), id.clientKey, setup_.variant, p, x.commit) &&
        failed("the client's extended-use signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    // What the client's objects answered, deciphered for the test to read.
    client.kind = ClientReply::Kind::OPEN;
    client.extObject = part.getExtObject();
    if (!readClientSecrets(client)) {
        return refuse(lastFailure_, "ERR");
    }
    if (objects_) {
        objects_->heard(clientParameters_);
    }
    clientNames_ = part.getExtObjectName();
    advanceAnticopy(id);
    x.clientY = z;
    const auto served = serveRound(Round::Kind::EXUSE_REPLY, *part.getStatusVorn(), clientParameters_, vectors);
    auto r = reply();
    auto aok = finalAcknowledgement(x.serverY, part.getSZ(), served ? &served->parameters : nullptr);
    x.sySent = aok->getSY().value_or(Bytes());
    r->setAok(std::move(aok));
    x.step = Exchange::Step::THIRD;
    x.rounds = 0;
    completed_ = true;
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onXuw(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::EXUSE || ex_->step != Exchange::Step::THIRD) {
        return refuse("unexpected wait message", "ERR");
    }
    auto& part = *request.getXuw();
    Exchange& x = *ex_;
    const PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getSZ()) {
        // The client's last word on the wait: its status, unsigned.
        clientStatus_ = part.getStatusVorn().value_or("");
        x.step = Exchange::Step::DONE;
        return reply();
    }
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    VornCoreUkpY round;
    round.updateStatus(VornReturnCode::create(std::optional<std::string_view>(part.getStatusVorn().value_or(""))), p);
    const auto parameters = parametersOf(part.getExtObject());
    round.update(&parameters);
    if (setup_.outVersion >= 3) {
        round.update(&vectors, p);
    }
    round.update(x.sySent);
    VornCoreUkpY whole = x.clientY;
    whole.update(round.getY());
    bool holds = false;
    try {
        holds = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            whole.getY(), part.getSZ(), id.clientKey, p.getAsymetricKeyAlgorithm().value_or(""),
            p.getSignatureAlgorithm().value_or(""), setup_.variant, setup_.curve);
    } catch (const std::exception&) {
        holds = false;
    }
    if (!holds && failed("the client's wait signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    x.clientY = VornCoreUkpY();
    x.clientY.update(round.getY());
    ++x.rounds;
    ++waitRounds_;
    std::optional<RoundAnswer> served;
    if (roundHook_) {
        auto deciphered = decipherParameters(part.getExtObject());
        if (!deciphered) {
            return refuse("the client's wait parameters do not decipher", "ERR");
        }
        served = serveRound(Round::Kind::EXUSE_WAIT, part.getStatusVorn().value_or(""), std::move(*deciphered),
                            vectors);
        if (served && served->endWith) {
            return refuse(std::string(), *served->endWith);
        }
    }

    // The answer: still waiting until the last round, with the vectors to
    // evaluate; or what the hook answers.
    auto xuwr = std::make_shared<XuwrType>();
    xuwr->setStatusSp(std::string(kOk));
    std::vector<PeerParameter> sent = served ? served->parameters : setup_.xuwrParameters;
    if (!served) {
        const std::string done = x.rounds >= setup_.waitRounds ? "OK" : "WFC";
        sent.push_back({std::string(*VornObjectParameter(VornObjectParameter::VOMP_R_STATUS).getValue()),
                        Bytes(done.begin(), done.end()), std::nullopt});
    }
    // The verdicts on the factor values of this round, as vectors and as factor statuses.
    std::vector<PeerSetup::ReturnedVector> evaluated = served ? verdictVectors(*served) : setup_.xuwrVectors;
    const std::size_t judgedBefore = factorVerdicts_.size();
    for (auto& judged : PeerFactorVerdicts::judge(setup_.factorReferences, vectors, x.sessionKey, p, factorVerdicts_)) {
        evaluated.push_back(std::move(judged));
    }
    for (std::size_t k = judgedBefore; k < factorVerdicts_.size(); ++k) {
        sent.push_back(PeerFactorVerdicts::statusParameter(factorVerdicts_[k]));
    }
    xuwr->setExtObject(encipherParameters(sent));
    std::vector<std::shared_ptr<VornCoreAuthVector>> returned;
    for (const auto& v : evaluated) {
        auto e = std::make_shared<AuthenticationVectorType>();
        e->setIndex(std::string(*v.type.getValue()));
        const std::string llf = "LLF";
        const Bytes value = v.outcome == PeerSetup::Outcome::SUCCESS ? PeerCrypto::sessionMac(v.reference, x.sessionKey, p)
                            : v.outcome == PeerSetup::Outcome::LOCKED
                                ? PeerCrypto::sessionMac(Bytes(llf.begin(), llf.end()), x.sessionKey, p)
                                : VornCryptoServices::generateRandom(32);
        e->setValue(value);
        xuwr->getAuthenticationVector().push_back(e);
        auto c = std::make_shared<VornCoreAuthVector>();
        c->setType(v.type);
        c->setAuthValue(value);
        returned.push_back(std::move(c));
    }
    VornCoreUkpY answer;
    answer.updateStatus(VornReturnCode::VORN_RC_OK, p);
    answer.update(x.sentParameters);
    if (setup_.outVersion >= 5) {
        answer.update(&returned, p);
    }
    answer.update(part.getSZ());
    x.serverY.update(answer.getY());
    OptBytes sY = providerSign(x.serverY.getY());
    if (setup_.has(PeerSetup::Tamper::XUWR_SY)) {
        flip(sY);
    }
    x.serverY = VornCoreUkpY();
    x.serverY.update(answer.getY());
    x.sySent = *sY;
    xuwr->setSY(std::move(sY));
    auto r = reply();
    r->setXuwr(std::move(xuwr));
    return r;
}

// ------------------------------------------------------------------ secondary exchange

PeerObjects& VornPeer::objects() {
    if (!objects_) {
        objects_ = std::make_unique<PeerObjects>();
    }
    return *objects_;
}

std::vector<PeerParameter> VornPeer::withObjectAnswers(const std::vector<PeerParameter>& parameters) const {
    if (!objects_) {
        return parameters;
    }
    std::vector<PeerParameter> answer = objects_->answerKeyRequest(clientParameters_);
    if (answer.empty()) {
        return parameters;
    }
    if (parameters.empty()) {
        return answer;
    }
    // Two records: the setup's first, then the objects' answer.
    std::vector<PeerParameter> out;
    const auto append = [&out](const std::vector<PeerParameter>& list, std::string_view position) {
        for (PeerParameter q : list) {
            q.name = PeerObjects::plainName(q.name) + std::string(position);
            out.push_back(std::move(q));
        }
    };
    append(parameters, "@@@0");
    append(answer, "@@@1");
    return out;
}

std::shared_ptr<KELMARresponse> VornPeer::onSx1(const KELMARrequest& request) {
    (void)request;
    freshSlot();
    ex_ = std::make_unique<Exchange>();
    ex_->kind = Operation::SECONDARY;
    ex_->label = "SX";
    // The secondary server names the exchange with an authId of its own, one per exchange.
    ex_->authId = setup_.secondaryAuthId;
    if (++secondaryOpenings_ > 1) {
        const std::string suffix = "-" + std::to_string(secondaryOpenings_);
        ex_->authId->insert(ex_->authId->end(), suffix.begin(), suffix.end());
    }
    ex_->provider = PeerProviderKey::forVariant(setup_.variant, setup_.curve);
    expectedSecAuthKey_.reset();
    lastFailure_.clear();
    clientStatus_.reset();
    completed_ = false;
    if (setup_.refuseWith) {
        return refuse("refused by setup", *setup_.refuseWith);
    }
    auto sx1r = std::make_shared<Sx1RType>();
    sx1r->setSpId(setup_.spid);
    auto r = reply();
    r->setSx1R(std::move(sx1r));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onSx2(const KELMARrequest& request) {
    // The client comes back to the secondary exchange with the identity the init made.
    if (ex_ && ex_->kind == Operation::INIT && ex_->step == Exchange::Step::DONE) {
        resumeAside(Operation::SECONDARY);
    }
    if (!ex_ || ex_->kind != Operation::SECONDARY || ex_->step != Exchange::Step::FIRST) {
        return refuse("unexpected secondary opening", "ERR");
    }
    const auto& part = *request.getSx2();
    if (auto renewal = initInstead(PeerSetup::InitInstead::AFTER_FIRST_REPLY, part.getStatusVorn())) {
        return renewal;
    }
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    const auto found = std::find_if(identities_.begin(), identities_.end(), [&](const PeerIdentity& id) {
        return !id.erased && part.getUid() && id.uid == *part.getUid();
    });
    if (found == identities_.end()) {
        return refuse("unknown identity", "UU");
    }
    Exchange& x = *ex_;
    x.identity = static_cast<std::size_t>(found - identities_.begin());
    x.agreed = found->profile;
    x.fromClient = 0;
    x.toClient = 0;
    const VornCoreSecurityProfile& p = x.agreed;
    const auto curve = EcCurve::byName(setup_.curve);
    auto sx2r = std::make_shared<Sx2RType>();
    sx2r->setSpId(setup_.spid);
    sx2r->setStatusSp(std::string(kOk));
    x.rs.clear();
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            if (!part.getRs2()) {
                return refuse("no random string", "ERR");
            }
            x.rs = *part.getRs2();
            x.sessionKey = VornCryptoServices::generateRandom(p.getSymetricKeyLength() / 8);
            x.ex = *VornCryptoServices::doAsymetricMessageEncrypt(x.sessionKey, found->clientKey,
                                                                  p.getAsymetricKeyAlgorithm().value_or(""),
                                                                  p.getCipherTransformation().value_or(""));
            if (setup_.has(PeerSetup::Tamper::EX)) {
                x.ex.front() ^= 0x5a;
                x.ex.pop_back();
            }
            sx2r->setEX(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            x.clientAgreementKey = keyOf(part.getDhpuk1());
            x.agreement = PeerCrypto::agreementKey(p);
            x.serverAgreementKey = PeerCrypto::agreementPublicKey(x.agreement);
            x.dhSecret = PeerCrypto::agree(x.agreement, x.clientAgreementKey, p);
            x.sessionKey = x.dhSecret;
            sx2r->setDhpuk2(pubKey(x.serverAgreementKey));
            break;
        case APTypeName::AP_6_UKP3:
            if (!part.getVornCommit()) {
                return refuse("no commitment", "ERR");
            }
            x.commit = *part.getVornCommit();
            x.k = VornCryptoServices::genRandomInQ(*curve);
            x.sessionKey = PeerCrypto::schnorrSessionKey(x.k, curve->decodePoint(x.commit), p);
            break;
        case APTypeName::AP_UNKNOWN:
            return refuse("no variant", "ERR");
    }
    // Parameters of the second message count from version 8 only: before, a
    // client neither reads nor signs them (nor moves its cipher counter).
    const std::int32_t counter = x.toClient;
    sx2r->setExtObject(encipherParameters(setup_.sx2Parameters));
    if (setup_.outVersion <= 7) {
        x.toClient = counter;
    }
    VornCoreUkpY& y = x.serverY;
    y = VornCoreUkpY();
    y.update(x.label, p);
    y.update(x.authId);
    y.update(std::string_view(setup_.spid), p);
    y.update(found->uid);
    if (setup_.outVersion > 7) {
        y.update(x.sentParameters);
    }
    appendVariant(y);
    OptBytes sY;
    if (setup_.variant == APTypeName::AP_6_UKP3) {
        const auto signature = PeerCrypto::schnorrSign(y.getY(), x.k, x.provider.scalar(), *curve, p);
        x.e = signature.e;
        sx2r->setSchnorrE(signature.e);
        sY = signature.s;
    } else {
        sY = providerSign(y.getY());
    }
    x.sySent = *sY;
    sx2r->setSY(std::move(sY));
    x.step = Exchange::Step::SECOND;
    auto r = reply();
    r->setSx2R(std::move(sx2r));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onSx3(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::SECONDARY || ex_->step != Exchange::Step::SECOND) {
        return refuse("unexpected secondary reply", "ERR");
    }
    auto& part = *request.getSx3();
    if (part.getStatusVorn().value_or("") != kOk) {
        return clientRefused(part.getStatusVorn());
    }
    Exchange& x = *ex_;
    PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getUid() || *part.getUid() != id.uid || !part.getSZ()) {
        return refuse("the secondary reply names another identity or is unsigned", "ERR");
    }
    ClientReply client;
    client.kind = ClientReply::Kind::OPEN;
    client.extObject = part.getExtObject();
    if (!readClientSecrets(client)) {
        return refuse(lastFailure_, "ERR");
    }
    const bool dynamic = std::none_of(clientParameters_.begin(), clientParameters_.end(), [](const PeerParameter& q) {
        return q.name == *VornObjectParameter(VornObjectParameter::VOMP_NO_DYNAMIC_ANTICOPY).getValue();
    });
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    std::vector<Expected> expected;
    if (setup_.outVersion >= 5 && dynamic) {
        expected = useVectors(id);
    }
    if (setup_.outVersion >= 5 && !vectorsHold(withoutLinkItems(vectors), expected) &&
        failed("a vector MAC of the secondary reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    VornCoreUkpY z;
    z.update(x.label, p);
    z.update(x.authId);
    z.updateStatus(VornReturnCode::create(std::optional<std::string_view>(*part.getStatusVorn())), p);
    z.update(std::string_view(setup_.spid), p);
    z.update(id.uid);
    z.update(x.rs);
    const auto parameters = parametersOf(part.getExtObject());
    z.update(&parameters);
    if (setup_.outVersion >= 5) {
        z.update(&vectors, p);
    }
    switch (setup_.variant) {
        case APTypeName::AP_4_UKP:
            z.update(x.ex);
            break;
        case APTypeName::AP_5_UKP2:
            appendVariant(z);
            break;
        case APTypeName::AP_6_UKP3:
            z.update(x.commit).update(x.e);
            break;
        case APTypeName::AP_UNKNOWN:
            break;
    }
    z.update(x.sySent);
    if (!clientSignatureHolds(z.getY(), *part.getSZ(), id.clientKey, setup_.variant, p, x.commit) &&
        failed("the client's secondary signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    if (dynamic && setup_.outVersion >= 5) {
        advanceAnticopy(id);
    }
    x.clientY = z;
    const auto served = serveRound(Round::Kind::SECONDARY_REPLY, *part.getStatusVorn(), clientParameters_, vectors);
    auto sx3r = std::make_shared<Sx3RType>();
    sx3r->setExtObject(encipherParameters(served ? served->parameters : withObjectAnswers(setup_.sx3Parameters)));
    VornCoreUkpY& y = x.serverY;
    y.update(x.sentParameters);
    y.update(part.getSZ());
    OptBytes sY = providerSign(y.getY());
    x.sySent = *sY;
    sx3r->setSY(std::move(sY));
    if (p.getAuthKeyLength() > 0) {
        expectedSecAuthKey_ = PeerCrypto::authKey(x.sessionKey, p);
    }
    x.step = Exchange::Step::THIRD;
    x.rounds = 0;
    completed_ = true;
    auto r = reply();
    r->setSx3R(std::move(sx3r));
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::onSxw(const KELMARrequest& request) {
    if (!ex_ || ex_->kind != Operation::SECONDARY || ex_->step != Exchange::Step::THIRD) {
        return refuse("unexpected secondary wait message", "ERR");
    }
    auto& part = *request.getSxw();
    Exchange& x = *ex_;
    const PeerIdentity& id = identities_[x.identity];
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getSZ()) {
        return refuse("an unsigned secondary wait message", "ERR");
    }
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    lastRoundVectors_ = static_cast<std::int32_t>(vectors.size());
    VornCoreUkpY round;
    round.updateStatus(VornReturnCode::create(std::optional<std::string_view>(part.getStatusVorn().value_or(""))), p);
    const auto parameters = parametersOf(part.getExtObject());
    round.update(&parameters);
    if (setup_.outVersion >= 5) {
        round.update(&vectors, p);
    }
    round.update(x.sySent);
    VornCoreUkpY whole = x.clientY;
    whole.update(round.getY());
    bool holds = false;
    try {
        holds = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            whole.getY(), part.getSZ(), id.clientKey, p.getAsymetricKeyAlgorithm().value_or(""),
            p.getSignatureAlgorithm().value_or(""), setup_.variant, setup_.curve);
    } catch (const std::exception&) {
        holds = false;
    }
    if (!holds && failed("the client's secondary wait signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    x.clientY = VornCoreUkpY();
    x.clientY.update(round.getY());
    ++x.rounds;
    ++waitRounds_;
    std::optional<RoundAnswer> served;
    if (roundHook_) {
        auto deciphered = decipherParameters(part.getExtObject());
        if (!deciphered) {
            return refuse("the client's secondary wait parameters do not decipher", "ERR");
        }
        served = serveRound(Round::Kind::SECONDARY_WAIT, part.getStatusVorn().value_or(""), std::move(*deciphered),
                            vectors);
        if (served && served->later) {
            // The answer waits: the server asks again with the token.
            justHeld_ = ++heldCount_;
            held_[*justHeld_] = HeldRound{slot_, served->later, part.getSZ()};
            return nullptr;
        }
        if (served && served->endWith) {
            return refuse(std::string(), *served->endWith);
        }
    }
    return secondaryWaitAnswer(served, part.getSZ());
}

std::shared_ptr<KELMARresponse> VornPeer::secondaryWaitAnswer(const std::optional<RoundAnswer>& served,
                                                              const OptBytes& clientSignature) {
    Exchange& x = *ex_;
    const VornCoreSecurityProfile& p = x.agreed;
    auto sxwr = std::make_shared<SxwrType>();
    sxwr->setStatusSp(std::string(kOk));
    sxwr->setExtObject(encipherParameters(served ? served->parameters : setup_.sxwrParameters));
    // The hook's verdicts go back as the items' vectors (from generation 5).
    std::vector<std::shared_ptr<VornCoreAuthVector>> returned;
    if (served && setup_.outVersion > 4) {
        for (const auto& v : verdictVectors(*served)) {
            const Bytes value = v.outcome == PeerSetup::Outcome::SUCCESS
                                    ? PeerCrypto::sessionMac(v.reference, x.sessionKey, p)
                                    : VornCryptoServices::generateRandom(32);
            auto e = std::make_shared<AuthenticationVectorType>();
            e->setIndex(std::string(*v.type.getValue()));
            e->setValue(value);
            sxwr->getAuthenticationVector().push_back(e);
            auto c = std::make_shared<VornCoreAuthVector>();
            c->setType(v.type);
            c->setAuthValue(value);
            returned.push_back(std::move(c));
        }
    }
    VornCoreUkpY answer;
    answer.updateStatus(VornReturnCode::VORN_RC_OK, p);
    answer.update(x.sentParameters);
    if (setup_.outVersion > 4) {
        answer.update(&returned, p);
    }
    answer.update(clientSignature);
    x.serverY.update(answer.getY());
    OptBytes sY = providerSign(x.serverY.getY());
    x.serverY = VornCoreUkpY();
    x.serverY.update(answer.getY());
    x.sySent = *sY;
    sxwr->setSY(std::move(sY));
    auto r = reply();
    r->setSxwr(std::move(sxwr));
    return r;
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
