// VornPeer: the extended use and its wait rounds.
#include "VornPeer.h"

#include <algorithm>

#include "PeerCrypto.h"
#include "VornPeerInternal.h"
#include "core/VornCoreMath.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/objects/VornObjectParameter.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

using namespace peer_detail;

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
    auto xu2 = std::make_shared<Xu2Type>();
    const std::string spid = field("xu2", "spId", setup_.spid);
    xu2->setSpId(spid);
    if (auto refused = openStep(part.getRs2(), part.getDhpuk1(), part.getVornCommit(), found->clientKey)) {
        return refused;
    }
    putOpening(*xu2);
    xu2->setExtObject(encipherParameters(setup_.xu2Parameters));
    VornCoreUkpY& y = startStep(found->uid, spid);
    y.update(x.sentParameters);
    appendVariant(y);
    signStep(*xu2, y, std::nullopt);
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
    startReply(z, *part.getStatusVorn(), id.uid);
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
    closeVariant(z);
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
    if (served && served->endWith) {
        return refuse(std::string(), *served->endWith);
    }
    if (!served && declinesAFactor(std::nullopt, clientParameters_)) {
        return declined();
    }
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
    const VornCoreSecurityProfile& p = x.agreed;
    if (!part.getSZ()) {
        // The client's last word on the wait: its status, unsigned.
        clientStatus_ = part.getStatusVorn().value_or("");
        x.step = Exchange::Step::DONE;
        return reply();
    }
    const auto vectors = receivedVectors(&part.getAuthenticationVector());
    VornCoreUkpY round;
    if (!waitRoundHolds(round, part.getStatusVorn(), part.getExtObject(), vectors, setup_.outVersion >= 3, part.getSZ()) &&
        failed("the client's wait signature does not hold")) {
        return refuse(lastFailure_, "ERR");
    }

    x.clientY = VornCoreUkpY();
    x.clientY.update(round.getY());
    ++x.rounds;
    ++waitRounds_;
    std::optional<RoundAnswer> served;
    // Every round's parameters are deciphered, so the session's counter stays in step.
    auto deciphered = decipherParameters(part.getExtObject());
    if (roundHook_) {
        if (!deciphered) {
            return refuse("the client's wait parameters do not decipher", "ERR");
        }
        // A copy: the factor the client made in this round is still learned below.
        served = serveRound(Round::Kind::EXUSE_WAIT, part.getStatusVorn().value_or(""), *deciphered, vectors);
        if (served && served->endWith) {
            return refuse(std::string(), *served->endWith);
        }
    }

    // A sign-in the server asked to secure with a factor the user declined
    // is not completed: the key its acknowledgement named is withdrawn.
    if (!served && declinesAFactor(part.getStatusVorn(), deciphered)) {
        return declined();
    }

    // The answer: still waiting until the last round, with the vectors to
    // evaluate; or what the hook answers.
    auto xuwr = std::make_shared<XuwrType>();
    const bool lastRound = x.rounds >= setup_.waitRounds;
    std::vector<PeerParameter> sent = served ? served->parameters : setup_.xuwrParameters;
    if (!served) {
        const std::string done = lastRound ? "OK" : "WFC";
        sent.push_back({std::string(*VornObjectParameter(VornObjectParameter::VOMP_R_STATUS).getValue()),
                        Bytes(done.begin(), done.end()), std::nullopt});
    }
    // The verdicts on the factor values of this round, as vectors and as factor statuses.
    std::vector<PeerSetup::ReturnedVector> evaluated = served ? verdictVectors(*served) : setup_.xuwrVectors;
    const std::size_t judgedBefore = factorVerdicts_.size();
    for (auto& judged : PeerFactorVerdicts::judge(referencesOf(x.identity), vectors, x.sessionKey, p, factorVerdicts_)) {
        evaluated.push_back(std::move(judged));
    }
    for (std::size_t k = judgedBefore; k < factorVerdicts_.size(); ++k) {
        sent.push_back(PeerFactorVerdicts::statusParameter(factorVerdicts_[k]));
    }
    // A round that carries a value of the personal factor verifies the reference
    // the client holds, which stays as it is (its category and status come with a
    // verification too); only a round without one can bring a reference made in it.
    const AuthVectorType personal(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    const bool verifies = std::any_of(vectors.begin(), vectors.end(),
                                      [&](const auto& v) { return v && v->getType() == personal; });
    if (deciphered && !verifies) {
        learnFactor(*deciphered, x);
    }
    for (std::size_t k = judgedBefore; k < factorVerdicts_.size(); ++k) {
        factorVerdicts_[k].authId = x.authId;
    }
    const bool waits = !served && setup_.waitStatusInAnswer && !lastRound;
    const VornReturnCode answerStatus(waits ? VornReturnCode::VORN_RC_WFC : VornReturnCode::VORN_RC_OK);
    xuwr->setStatusSp(std::string(answerStatus.getValue()));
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
    xuwr->setSY(signWaitAnswer(answerStatus, returned, setup_.outVersion >= 5, part.getSZ(), PeerSetup::Tamper::XUWR_SY));
    auto r = reply();
    r->setXuwr(std::move(xuwr));
    return r;
}

void VornPeer::learnFactor(const std::vector<PeerParameter>& parameters, const Exchange& x) {
    if (!setup_.learnPersonalFactor) {
        return;
    }
    const std::int32_t id = *setup_.learnPersonalFactor;
    const AuthVectorType item(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    auto& kept = setup_.factorReferences;
    using ObjParam = VornObjectParameter;
    const std::string status(*ObjParam(ObjParam::VO_PROF_LF_STATUS).getValue());
    const std::string knowledge(*ObjParam(ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE).getValue());
    const auto carries = [&](const std::string& name, const std::optional<Bytes>& value) {
        return std::any_of(parameters.begin(), parameters.end(), [&](const PeerParameter& q) {
            return PeerObjects::plainName(q.name) == name && (!value || q.value == value);
        });
    };
    // A factor made in the round: its status "OK" with its category.
    if (!carries(status, Bytes{'O', 'K'}) || !carries(knowledge, std::nullopt)) {
        return;
    }
    // The client's reference holds the init secret it derived from this session.
    const Bytes init = VornCoreMath::doLfInitSecret(x.sessionKey, "HmacSHA256", "UTF-8", 128);
    // It is the user's: another user's code under the same id stays as it was.
    const Bytes owner = identities_[x.identity].userKey();
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const PeerFactorReference& r) {
                                  return r.item == item && r.referenceId == id && (!r.owner || r.owner == owner);
                              }),
               kept.end());
    kept.push_back({item, id, init, owner});
    ++factorsLearned_;
}

}  // namespace vorn
