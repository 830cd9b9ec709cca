// VornCoreAuthProtocol: construction, the session ciphers and vector MACs, and the steps every exchange shares.
#include "core/protocol/VornCoreAuthProtocol.h"

#include <algorithm>

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/protocol/VornCoreAuthMethodRules.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/protocol/VornCoreTextCoding.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {

using namespace auth_method4_detail;

VornCoreAuthProtocol::VornCoreAuthProtocol(VornCoreEngine& engine) : engine_(engine) {}

// The session keys and agreement secrets of both the primary and the secondary side are wiped
// before their memory is released.
VornCoreAuthProtocol::~VornCoreAuthProtocol() {
    wipe(sessionKey_);
    wipe(secSessionKey_);
    wipe(dhSecret_);
    wipe(secDhSecret_);
}

// The rules are looked up on each call, so a newly installed set takes effect with the next check.
bool VornCoreAuthProtocol::verifySecurityProfile(const VornCoreSecurityProfile& profile) {
    return VornCoreAuthMethodRules::get()->verifySecurityProfile(profile);
}

VornCoreSecurityProfile& VornCoreAuthProtocol::securityParametersLocalControl(VornCoreSecurityProfile& target,
                                                                            const VornCoreSecurityProfile& server,
                                                                            const VornCoreSecurityProfile* local) {
    return VornCoreAuthMethodRules::get()->securityParametersLocalControl(target, server, local);
}

std::int32_t VornCoreAuthProtocol::outVersion() const { return engine_.getVornCore().getOutVersion(); }

// Received key material goes to the entropy pool, best effort: a failure of
// the pool never touches the exchange.
void VornCoreAuthProtocol::feedEntropy(const OptBytes& bytes) const {
    if (!bytes) {
        return;
    }
    try {
        engine_.getVornCore().getIO().addEntropySeed(bytes);
    } catch (const std::exception&) {
    }
}

// ------------------------------------------------------------------ frame

OptBytes VornCoreAuthProtocol::encryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    // The counter goes up before it is passed on, so consecutive messages get different values,
    // and a call that throws has used its value up. The order of calls decides which value a
    // message gets.
    ++encryptCounter_;
    return VornCoreMath::doSessionUkpEncryptMessage(message, sessionKey_, profileOf(record), encryptCounter_);
}

OptBytes VornCoreAuthProtocol::decryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    // Receiving has its own counter, so messages sent in between do not shift the values used for
    // decryption.
    ++decryptCounter_;
    return VornCoreMath::doSessionUkpDecryptMessage(message, sessionKey_, profileOf(record), decryptCounter_);
}

OptBytes VornCoreAuthProtocol::secEncryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    // The secondary session key has its own pair of counters, independent of the primary ones.
    ++secEncryptCounter_;
    return VornCoreMath::doSessionUkpEncryptMessage(message, secSessionKey_, profileOf(record), secEncryptCounter_);
}

OptBytes VornCoreAuthProtocol::secDecryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    ++secDecryptCounter_;
    return VornCoreMath::doSessionUkpDecryptMessage(message, secSessionKey_, profileOf(record), secDecryptCounter_);
}

std::optional<VornCoreAuthProtocol::AuthVectors> VornCoreAuthProtocol::doVectorAuthentication(
    const AuthVectors* vectors, const VornCoreSecurityProfile& profile) const {
    // A null list gives none, while an empty list gives an empty list. The entries themselves must
    // not be null. Type and secondary index are copied unchanged; only the value is replaced by
    // its MAC under the primary session key, which must be set by then.
    if (vectors == nullptr) {
        return std::nullopt;
    }
    AuthVectors out;
    out.reserve(vectors->size());
    for (const auto& in : *vectors) {
        auto signedVector = std::make_shared<VornCoreAuthVector>();
        signedVector->setType(in->getType());
        signedVector->setSecondaryIndex(in->getSecondaryIndex());
        signedVector->setAuthValue(VornCoreMath::doSessionUkpSign(in->getAuthValue(), sessionKey_, profile));
        out.push_back(std::move(signedVector));
    }
    return out;
}

OptBytes VornCoreAuthProtocol::getSecondaryLF(const OptBytes& value, const VornCoreSecurityProfile& profile) const {
    if (!value) {
        return std::nullopt;
    }
    // This MAC is made with the secondary session key, unlike doVectorAuthentication, which uses
    // the primary one.
    return VornCoreMath::doSessionUkpSign(value, secSessionKey_, profile);
}

// Only the fields that are present are encrypted, each taking one step of the primary counter in
// the order colour, name, type. With the counter at 5 and no name set, the colour gets 6 and the
// type gets 7. The colour travels as the decimal text of its RGB number.
VornCoreEncryptedVornManagementRecord VornCoreAuthProtocol::encryptMgmtVorn(const VornCoreVornManagementRecord& record,
                                                                          const VornCoreIdRecord& idRecord) {
    VornCoreEncryptedVornManagementRecord out;
    const std::string coding = codingOf(profileOf(idRecord));
    if (record.getVornColor()) {
        out.setVornColor(
            encryptMessage(VornCoreTextCoding::encode(std::to_string(record.getVornColor()->getRGB()), coding), idRecord));
    }
    if (record.getVornName()) {
        out.setVornName(encryptMessage(VornCoreTextCoding::encode(*record.getVornName(), coding), idRecord));
    }
    if (record.getVornType()) {
        out.setVornType(encryptMessage(VornCoreTextCoding::encode(*record.getVornType(), coding), idRecord));
    }
    return out;
}

Bytes VornCoreAuthProtocol::getNewHwLocalReference(const VornCoreIdRecord& idRecord) const {
    // The primary session key is preferred and the secondary one serves only when the primary is
    // absent. The reference is a hash of that key, so it can be derived only after a session key
    // was agreed.
    const OptBytes& key = sessionKey_ ? sessionKey_ : secSessionKey_;
    if (!key) {
        unsupported();
    }
    return required(VornCoreMath::getHash(key, profileOf(idRecord).getHashAlgorithm().value_or("")));
}

std::shared_ptr<VornCoreAuthVector> VornCoreAuthProtocol::getAuthVectorResult(AuthVectorType type) const {
    // The first vector of the type wins, and null entries are skipped. The result is null when the
    // type does not occur.
    for (const auto& v : signedAuthVectors_) {
        if (v && v->getType() == type) {
            return v;
        }
    }
    return nullptr;
}

// Prepares this side's contribution for the primary exchange: a random value for AP_4_UKP, a key
// agreement pair for AP_5_UKP2, a commitment for AP_6_UKP3. The latter two clear rs_, so that no
// random value of an earlier exchange stays behind.
void VornCoreAuthProtocol::openingValue(const VornCoreSecurityProfile& profile) {
    switch (profile.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            rs_ = VornCoreMath::getNewRs(profile);
            return;
        case APTypeName::AP_5_UKP2: {
            auto step1 = VornCoreMath::startKeyAgreement(profile);
            keyAgree_ = step1.getKeyAgree();
            dhPublicKey_ = step1.getPubKey();
            rs_.reset();
            return;
        }
        case APTypeName::AP_6_UKP3: {
            vornCommit_ = VornCoreMath::genVornCommit(profile);
            // The encoded commitment is kept beside the object because closeVariant adds this form
            // to the transcript.
            commitEncoded_ = required(vornCommit_->getVornCommit()).getEncoded();
            rs_.reset();
            return;
        }
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

// The key slots refer to the members themselves, so a step that writes through the returned struct
// changes this object, even where it takes the struct as const.
VornCoreAuthProtocol::StepKeys VornCoreAuthProtocol::primaryKeys() {
    return {rs_,     keyAgree_,   dhPublicKey_, serverDhPublicKey_, dhSecret_, vornCommit_,
            commitEncoded_, schnorrE_, kdf_,        sessionKey_,        serverY_,  engine_.getVornCore().getAuthId()};
}

// The same slots filled with the secondary members and the second authentication id, which lets
// one set of step methods serve both sides.
VornCoreAuthProtocol::StepKeys VornCoreAuthProtocol::secondaryKeys() {
    return {secRs_,         secKeyAgree_,      secDhPublicKey_, secServerDhPublicKey_, secDhSecret_,
            secVornCommit_, secCommitEncoded_, secSchnorrE_,    secKdf_,               secSessionKey_,
            secServerY_,    engine_.getVornCore().getAuthId2()};
}

VornCoreUkpY& VornCoreAuthProtocol::openServerStep(const StepKeys& keys, const ServerStepPart& part,
                                                  const StepOpening& step) {
    const VornCoreSecurityProfile& p = step.profile;
    if (step.carriesParameters && part.extObject != nullptr) {
        // When the element yields nothing, an empty set is stored, so parameters from an earlier
        // step are not taken for this one's.
        VornCoreEngine::EncryptedParameters received =
            R5.doVornEncryptedAction(part.extObject, step.version).value_or(VornCoreEngine::EncryptedParameters());
        if (step.parametersInto != nullptr) {
            *step.parametersInto = std::move(received);
        } else {
            engine_.setInputEncryptedParameters(std::move(received));
        }
    }
    // Cleared for every method, since only AP_5_UKP2 sets it again below; otherwise the server key
    // of an earlier step would remain.
    keys.serverDhPublicKey.reset();
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            break;
        case APTypeName::AP_5_UKP2:
            completeAgreement(keys, part.dhpuk2, p);
            break;
        case APTypeName::AP_6_UKP3: {
            keys.schnorrE = R5.doVornEnX(part.schnorrE);
            // With a record, the identity checks and derives the key material; without one, the
            // server's initial key from the message takes that role. Both ways need the R of the
            // commitment made at the opening, and a missing input is refused by required.
            if (step.record != nullptr) {
                keys.kdf = step.record->doUkpVerifyKDF(required(keys.schnorrE),
                                                       required(R5.doVornSignedItem(part.signedY)),
                                                       required(required(keys.commit).getR()));
            } else {
                keys.kdf = VornCoreMath::schnorrSig_KDF(
                    required(keys.schnorrE), required(R5.doVornSignedItem(part.signedY)),
                    required(required(keys.commit).getR()), required(R5.doVornPubKey(part.initServerKey)), p);
            }
            SecureBytes::replace(keys.sessionKey, keys.kdf->getSessionKey());
            if (step.record != nullptr) {
                feedEntropy(keys.schnorrE);
            } else {
                // Without a record, the session key also becomes the agreement secret.
                SecureBytes::replace(keys.dhSecret, keys.sessionKey);
                feedEntropy(keys.sessionKey);
            }
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // Any earlier transcript is dropped here. The order of the updates is fixed, because the
    // server's proof is later checked over the resulting value.
    keys.serverY.emplace();
    VornCoreUkpY& y = *keys.serverY;
    y.update(step.label, p);
    y.update(keys.authId);
    return y;
}

// Needs the key agreement object from the opening step as well as the server's public key. Only
// the public key goes to the entropy pool, not the computed secret.
void VornCoreAuthProtocol::completeAgreement(const StepKeys& keys, const std::shared_ptr<PubKeyType>& serverKey,
                                            const VornCoreSecurityProfile& profile) {
    if (!serverKey) {
        unsupported();
    }
    keys.serverDhPublicKey = R5.doVornPubKey(serverKey.get());
    SecureBytes::replace(keys.dhSecret,
                         VornCoreMath::finishKeyAgreement(required(keys.serverDhPublicKey), required(keys.keyAgree), profile));
    feedEntropy(keys.serverDhPublicKey);
}

// Binds the method's key material into the step transcript. It has to follow openServerStep, which
// fills the server key, the agreement secret and the AP_6_UKP3 session key read here.
void VornCoreAuthProtocol::appendVariant(const StepKeys& keys, VornCoreUkpY& y, const OptBytes& ex,
                                        APTypeName variant) const {
    switch (variant) {
        case APTypeName::AP_4_UKP:
            y.update(keys.rs).update(ex);
            return;
        case APTypeName::AP_5_UKP2:
            y.update(keys.dhPublicKey).update(keys.serverDhPublicKey).update(keys.dhSecret);
            return;
        case APTypeName::AP_6_UKP3:
            y.update(keys.sessionKey);
            return;
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

// Vectors are answered only from version 3 on and only when the engine has some. The result can be
// dereferenced directly because doVectorAuthentication gives none only for a null list. The
// primary session key must already be in place.
VornCoreAuthProtocol::AuthVectors VornCoreAuthProtocol::replyVectors(const VornCoreSecurityProfile& profile) const {
    const AuthVectors& input = engine_.getInputAuthVector();
    if (outVersion() < 3 || input.empty()) {
        return {};
    }
    return *doVectorAuthentication(&input, profile);
}

// An exception inside the check counts as a failed proof, so malformed data and a wrong signature
// end alike: the user is warned first, then the exchange is broken off by the exception.
void VornCoreAuthProtocol::requireProof(const std::function<bool()>& check) {
    bool proved = false;
    try {
        proved = check();
    } catch (const std::exception&) {
        proved = false;
    }
    if (!proved) {
        engine_.getVornCore().getIO().displayEmergencyWarning(VornCoreMessageCode::FAKED_SERVICE_PROVIDER);
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
}

void VornCoreAuthProtocol::takeSessionKey(const StepKeys& keys, const VornCoreIdRecord& record, const OptBytes& ex) {
    const VornCoreSecurityProfile& p = profileOf(record);
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP: {
            // An EX the identity's key cannot open is counted; the exchange goes
            // on under a fresh random key, never under the received bytes.
            OptBytes key;
            try {
                key = record.doUkpDecryptMessage(ex);
            } catch (const std::exception&) {
                key.reset();
            }
            // A decryption that returns nothing is handled like one that throws.
            if (!key) {
                ++checkErrorCount_;
                // The profile gives the length in bits: 256 makes 32 bytes. Below 8 bits the
                // division would give zero bytes, so 16 bytes are used instead.
                const std::int32_t length = p.getSymetricKeyLength() >= 8 ? p.getSymetricKeyLength() / 8 : 16;
                key = VornCryptoServices::generateRandom(length);
            }
            SecureBytes::replace(keys.sessionKey, std::move(key));
            feedEntropy(keys.sessionKey);
            return;
        }
        case APTypeName::AP_5_UKP2:
            // The secret computed by completeAgreement is used as the session key directly, so
            // that step has to come first.
            SecureBytes::replace(keys.sessionKey, keys.dhSecret);
            return;
        case APTypeName::AP_6_UKP3:
            SecureBytes::replace(keys.sessionKey, required(keys.kdf).getSessionKey());
            return;
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

void VornCoreAuthProtocol::requireStepProof(const StepKeys& keys, const VornCoreIdRecord& record,
                                           const VornCoreUkpY& y, const OptBytes& signedY) {
    // AP_6_UKP3 is proved through the stored Schnorr value and KDF result and does not read
    // signedY; the other methods verify signedY. Reading the stored values inside the check makes
    // a missing one end as a failed proof.
    requireProof([&] {
        return profileOf(record).getMethodIndex() == APTypeName::AP_6_UKP3
                   ? record.doUkpVerifyFINAL(y.getY(), required(keys.schnorrE), required(keys.kdf))
                   : record.doUkpVerify(y.getY(), R5.doVornSignedItem(signedY));
    });
}

// Derives the next anticopy key from the session key and hands it to the engine. The key copy is
// wiped once used, and the engine is told that the preparation is complete only after
// prepareAnticopy has returned.
void VornCoreAuthProtocol::advanceAnticopy(VornCoreIdRecord& record, const OptBytes& sessionKey) {
    Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey, profileOf(record));
    engine_.prepareAnticopy(record, key);
    SecureBytes::wipe(key);
    engine_.anticopyIsPrepared(record.getSpid());
}

std::optional<VornCoreEncryptedVornManagementRecord> VornCoreAuthProtocol::managementUpdate(
    const VornCoreIdRecord& record) {
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (outVersion() >= 3) {
        // Cleared first, so that an unchanged id leaves no update from an earlier exchange
        // pending. Below version 3 the member is not touched.
        vornMgmt_.reset();
        const auto vornId = engine_.getVornCore().getIO().getVornId();
        if (VornCoreMath::isVornIdChanged(vornId.get(), record)) {
            vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
            vornMgmt_->doVornIdUpdate(vornId.get());
            // Encrypts with the primary session key and advances its counter, so the key must be
            // set and this call's place among other encryptions matters.
            management = encryptMgmtVorn(*vornMgmt_, record);
        }
    }
    return management;
}

void VornCoreAuthProtocol::appendManagement(VornCoreUkpY& z,
                                           const std::optional<VornCoreEncryptedVornManagementRecord>& management,
                                           const AuthVectors& vectors, const VornCoreSecurityProfile& profile) const {
    // Older versions add none of these three parts to the transcript. From version 3 on, an absent
    // management record is still passed, as null, to keep its place in the sequence.
    if (outVersion() >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(engine_.getVornCore().getInputType(), profile);
        z.update(&vectors, profile);
    }
}

void VornCoreAuthProtocol::encipherOutputParameters(const VornCoreIdRecord& record) {
    // With no clear output, the engine's encrypted output stays as it was.
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
}

void VornCoreAuthProtocol::decipherInputParameters(const VornCoreIdRecord& record) {
    // Works on the parameters openServerStep left in the engine. When none were received, the
    // clear input records are not replaced.
    if (!engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
}

std::shared_ptr<ExtObjectType> VornCoreAuthProtocol::outputParametersElement(std::int32_t version) const {
    // A null element stands for having no parameters to send.
    if (engine_.isOutputEncryptedEmpty()) {
        return nullptr;
    }
    return R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version);
}

// Adds the method's closing values to the transcript. For AP_4_UKP, rsTaken leaves out the random
// value. For AP_6_UKP3 it is the commitment and the Schnorr value that go in, not the session key
// as in appendVariant; a null newKeyE means there is no new key to bind.
void VornCoreAuthProtocol::closeVariant(const StepKeys& keys, VornCoreUkpY& z, const OptBytes& receivedEx,
                                       APTypeName variant, const OptBytes* newKeyE, bool rsTaken) const {
    switch (variant) {
        case APTypeName::AP_4_UKP:
            if (!rsTaken) {
                z.update(keys.rs);
            }
            z.update(R5.doVornEnX(receivedEx));
            return;
        case APTypeName::AP_5_UKP2:
            z.update(keys.dhPublicKey).update(keys.serverDhPublicKey).update(keys.dhSecret);
            return;
        case APTypeName::AP_6_UKP3:
            z.update(keys.commitEncoded).update(keys.schnorrE);
            if (newKeyE != nullptr) {
                z.update(*newKeyE);
            }
            return;
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

// AP_4_UKP and AP_5_UKP2 sign z with the identity's key and ignore the commitment. AP_6_UKP3
// instead answers with the S of a Schnorr proof and refuses an absent commitment, whose R it
// needs.
OptBytes VornCoreAuthProtocol::signReply(const VornCoreIdRecord& record, const Bytes& z,
                                        const std::optional<VornCoreSchnorrVornCommit>& commit) {
    switch (profileOf(record).getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            return record.doUkpSign(z);
        case APTypeName::AP_6_UKP3: {
            const auto proof = record.doSchnorrVornProof(z, required(required(commit).getR()));
            return required(proof.getS()).toByteArray();
        }
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

// Chains waiting rounds together: the signature covers what the transcript already holds plus this
// round, and the transcript then restarts with this round alone. If it holds round A and this is
// round B, A and B are signed and only B is carried on. The transcript must exist on entry.
OptBytes VornCoreAuthProtocol::signWaitRound(std::optional<VornCoreUkpY>& transcript, const VornCoreIdRecord& record,
                                            const AuthVectors& vectors, bool vectorsSigned,
                                            const OptBytes& serverSignature) {
    const VornCoreSecurityProfile& p = profileOf(record);
    VornCoreUkpY round;
    round.updateStatus(engine_.getStatusVorn(), p);
    round.update(engine_.getOutputEncryptedParameters());
    if (vectorsSigned) {
        round.update(&vectors, p);
    }
    round.update(serverSignature);
    transcript->update(round.getY());
    OptBytes signature = record.doUkpSign(transcript->getY());
    transcript.emplace();
    transcript->update(round.getY());
    return signature;
}

// Items that yield no vector are dropped, so the result can be shorter than the message's list but
// holds no null entries.
VornCoreAuthProtocol::AuthVectors VornCoreAuthProtocol::receivedVectors(
    const std::vector<std::shared_ptr<AuthenticationVectorType>>& items, std::int32_t version) {
    AuthVectors received;
    for (const auto& item : items) {
        if (auto v = R5.doVornAuthVectorItem(item.get(), version)) {
            received.push_back(std::move(v));
        }
    }
    return received;
}

// The receiving counterpart of signWaitRound, with the same chaining: a transcript holding round B
// is verified over B and C and then carries only C. A null status leaves the status out. The
// engine's encrypted input must already be that of this answer, since it is part of the round.
void VornCoreAuthProtocol::checkWaitAnswer(std::optional<VornCoreUkpY>& transcript, const VornCoreIdRecord& record,
                                          const std::optional<std::string>* status, const AuthVectors& received,
                                          bool vectorsSigned, const OptBytes& clientSignature,
                                          const OptBytes& serverSignature) {
    const VornCoreSecurityProfile& p = profileOf(record);
    VornCoreUkpY round;
    if (status != nullptr) {
        round.updateStatus(R5.doVornStatusSP(*status), p);
    }
    round.update(engine_.getInputEncryptedParameters());
    if (vectorsSigned) {
        round.update(&received, p);
    }
    round.update(clientSignature);
    transcript->update(round.getY());
    const OptBytes sY = R5.doVornSignedItem(serverSignature);
    // A failed proof throws, so the restart below happens only after a verified answer.
    requireProof([&] { return record.doUkpVerify(transcript->getY(), sY); });
    transcript.emplace();
    transcript->update(round.getY());
}

// Compares received vectors with the expected ones and gives at most one result per expected
// entry. If three types are expected and two of them arrive, two results come back, and the
// missing type is not reported as a failure. No received vectors give none, whereas received
// vectors without a match give an empty list.
std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> VornCoreAuthProtocol::evaluate(
    const AuthVectors& received, const AuthVectors* reference, const VornCoreSecurityProfile& profile,
    const OptBytes& key) const {
    if (received.empty()) {
        return std::nullopt;
    }
    if (reference == nullptr) {
        unsupported();
    }
    // The locked state is recognised by a MAC over this code in place of the expected value, so it
    // too has to be made with the right key.
    const Bytes locked = VornCoreTextCoding::encode(VornReturnCode(VornReturnCode::VORN_RC_LLF).getValue(), codingOf(profile));
    std::vector<std::shared_ptr<VornCoreAuthVectorResult>> results;
    for (const auto& expected : *reference) {
        if (!expected) {
            continue;
        }
        // Only the first received vector of a type is looked at; later duplicates have no effect.
        const auto found = std::find_if(received.begin(), received.end(), [&](const auto& v) {
            return v && v->getType() == expected->getType();
        });
        if (found == received.end()) {
            continue;
        }
        auto result = std::make_shared<VornCoreAuthVectorResult>();
        result->setIndex(expected->getType());
        // The MACs are compared in constant time (doSessionUkpVerify).
        if (VornCoreMath::doSessionUkpVerify(expected->getAuthValue(), (*found)->getAuthValue(), key, profile)) {
            result->setSuccess();
        } else if (VornCoreMath::doSessionUkpVerify(locked, (*found)->getAuthValue(), key, profile)) {
            result->setLocked();
        } else {
            result->setFailure();
        }
        results.push_back(std::move(result));
    }
    return results;
}

}  // namespace vorn
