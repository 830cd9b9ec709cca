// VornPeer: the exchange with a secondary server, its wait rounds and the objects' answers it sends.
#include "VornPeer.h"

#include <algorithm>

#include "PeerCrypto.h"
#include "PeerFactorVerdicts.h"
#include "VornPeerInternal.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using namespace peer_detail;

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
    auto sx2r = std::make_shared<Sx2RType>();
    const std::string spid = field("sx2r", "spId", setup_.spid);
    sx2r->setSpId(spid);
    sx2r->setStatusSp(std::string(kOk));
    x.rs.clear();
    if (auto refused = openStep(part.getRs2(), part.getDhpuk1(), part.getVornCommit(), found->clientKey)) {
        return refused;
    }
    putOpening(*sx2r);
    // Parameters of the second message count from version 8 only: before, a
    // client neither reads nor signs them (nor moves its cipher counter).
    const std::int32_t counter = x.toClient;
    sx2r->setExtObject(encipherParameters(setup_.sx2Parameters));
    if (setup_.outVersion <= 7) {
        x.toClient = counter;
    }
    VornCoreUkpY& y = startStep(found->uid, spid);
    if (setup_.outVersion > 7) {
        y.update(x.sentParameters);
    }
    appendVariant(y);
    signStep(*sx2r, y, std::nullopt);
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
    // The flag counts in whichever record it came: a reply of several records
    // names each parameter with its record's position after "@@@".
    const bool dynamic = std::none_of(clientParameters_.begin(), clientParameters_.end(), [](const PeerParameter& q) {
        return PeerObjects::plainName(q.name) == *VornObjectParameter(VornObjectParameter::VOMP_NO_DYNAMIC_ANTICOPY).getValue();
    });
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    std::vector<Expected> expected = dynamic ? identityVectors(id) : replicaVectors(id);
    if (setup_.outVersion >= 5 && !vectorsHold(withoutLinkItems(vectors), expected) &&
        failed("a vector MAC of the secondary reply does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    VornCoreUkpY z;
    startReply(z, *part.getStatusVorn(), id.uid);
    z.update(x.rs);
    const auto parameters = parametersOf(part.getExtObject());
    z.update(&parameters);
    if (setup_.outVersion >= 5) {
        z.update(&vectors, p);
    }
    closeVariant(z, nullptr, true);
    z.update(x.sySent);
    if (!clientSignatureHolds(z.getY(), *part.getSZ(), id.clientKey, setup_.variant, p, x.commit) &&
        failed("the client's secondary signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    // What the client asks for counts only once its reply holds: a refused
    // reply removes and revokes nothing.
    if (asksForRemoval(clientParameters_)) {
        id.removed = true;
    }
    if (revokesThePersonalFactor(clientParameters_)) {
        // The user recovers the personal code: the one kept here proves nothing any more.
        auto& kept = setup_.factorReferences;
        const Bytes owner = id.userKey();
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const PeerFactorReference& r) {
                                      return r.item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR &&
                                             (!r.owner || r.owner == owner);
                                  }),
                   kept.end());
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
    if (!part.getSZ()) {
        return refuse("an unsigned secondary wait message", "ERR");
    }
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    lastRoundVectors_ = static_cast<std::int32_t>(vectors.size());
    VornCoreUkpY round;
    if (!waitRoundHolds(round, part.getStatusVorn(), part.getExtObject(), vectors, setup_.outVersion >= 5, part.getSZ()) &&
        failed("the client's secondary wait signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }
    x.clientY = VornCoreUkpY();
    x.clientY.update(round.getY());
    ++x.rounds;
    ++waitRounds_;
    std::optional<RoundAnswer> served;
    auto deciphered = decipherParameters(part.getExtObject());
    if (roundHook_) {
        if (!deciphered) {
            return refuse("the client's secondary wait parameters do not decipher", "ERR");
        }
        served = serveRound(Round::Kind::SECONDARY_WAIT, part.getStatusVorn().value_or(""), *deciphered, vectors);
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
    if (!served && deciphered) {
        // A factor the client asks this server to verify, in a round no hook
        // answered: its value judged against the kept reference.
        if (auto verdict = judgeSecondaryFactor(*deciphered)) {
            RoundAnswer answer;
            answer.parameters = setup_.sxwrParameters;
            answer.parameters.push_back(std::move(*verdict));
            served = std::move(answer);
        }
    }
    if (served) {
        // A value of a kept factor in a round a hook answered (an installation
        // verifying its personal code while it links): the server's verdict
        // joins the answer as the factor's status.
        const std::size_t judgedBefore = factorVerdicts_.size();
        PeerFactorVerdicts::judge(referencesOf(x.identity), vectors, x.sessionKey, x.agreed, factorVerdicts_);
        for (std::size_t k = judgedBefore; k < factorVerdicts_.size(); ++k) {
            factorVerdicts_[k].authId = x.authId;
            served->parameters.push_back(PeerFactorVerdicts::statusParameter(factorVerdicts_[k]));
        }
    }
    return secondaryWaitAnswer(served, part.getSZ());
}

bool VornPeer::revokesThePersonalFactor(const std::vector<PeerParameter>& parameters) {
    const std::string action(*VornObjectParameter(VornObjectParameter::VO_PAR_ACTION).getValue());
    const std::string method(*VornObjectMethod(VornObjectMethod::VOM_SYNCHRONIZE_MY_REVOCATION).getValue());
    return std::any_of(parameters.begin(), parameters.end(), [&](const PeerParameter& q) {
        return PeerObjects::plainName(q.name) == action && q.value &&
               std::string(q.value->begin(), q.value->end()) == method;
    });
}

bool VornPeer::asksForRemoval(const std::vector<PeerParameter>& parameters) const {
    using ObjParam = VornObjectParameter;
    const std::string action(*ObjParam(ObjParam::VO_PAR_ACTION).getValue());
    const std::string removed(*ObjParam(ObjParam::VOMP_SYNC_REMOVED_VUX_ID).getValue());
    const std::string method(*VornObjectMethod(VornObjectMethod::VOM_EXECUTE_VUX_REMOVE).getValue());
    bool asked = false;
    bool named = false;
    for (const auto& q : parameters) {
        const std::string name = PeerObjects::plainName(q.name);
        asked = asked || (name == action && q.value && std::string(q.value->begin(), q.value->end()) == method);
        named = named || (name == removed && q.value && std::string(q.value->begin(), q.value->end()) == setup_.spid);
    }
    return asked && named;
}

std::optional<PeerParameter> VornPeer::judgeSecondaryFactor(const std::vector<PeerParameter>& parameters) {
    using ObjParam = VornObjectParameter;
    const std::string asked(*ObjParam(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM).getValue());
    const auto found = std::find_if(parameters.begin(), parameters.end(), [&](const PeerParameter& q) {
        return PeerObjects::plainName(q.name) == asked && q.value;
    });
    if (found == parameters.end()) {
        return std::nullopt;
    }
    // "<item>##<reference id>", the value the client's reference opened to under the session's MAC.
    const std::string named(found->value->begin(), found->value->end());
    const std::size_t cut = named.rfind("##");
    std::int32_t referenceId = -1;
    try {
        referenceId = cut == std::string::npos ? -1 : std::stoi(named.substr(cut + 2));
    } catch (const std::exception&) {
        referenceId = -1;
    }
    const Exchange& x = *ex_;
    bool proved = false;
    std::optional<AuthVectorType> item;
    for (const auto& kept : referencesOf(x.identity)) {
        if (kept.referenceId == referenceId && named.substr(0, cut) == kept.item.getValue().value_or("")) {
            item = kept.item;
            proved = found->secondary &&
                     VornCryptoServices::isMacEqual(*found->secondary, PeerCrypto::sessionMac(kept.initSecret, x.sessionKey,
                                                                                              x.agreed));
        }
    }
    if (!item) {
        return std::nullopt;
    }
    factorVerdicts_.push_back({*item, referenceId, proved, x.authId});
    const std::string status = proved ? "OK" : "KO";
    return PeerParameter{std::string(*ObjParam(ObjParam::VOMP_R_STATUS).getValue()), Bytes(status.begin(), status.end()), std::nullopt};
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
    sxwr->setSY(signWaitAnswer(VornReturnCode(VornReturnCode::VORN_RC_OK), returned, setup_.outVersion > 4, clientSignature,
                               std::nullopt));
    auto r = reply();
    r->setSxwr(std::move(sxwr));
    return r;
}

}  // namespace vorn
