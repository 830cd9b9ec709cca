/*
 * Runs the client side of the key exchanges: a check method reads a server response, rebuilds the
 * server transcript and verifies its signature, and the matching reply method builds the client
 * transcript, signs it and returns the next message. Init, use, change, erase and extended use
 * share one set of session key, counters, transcripts and last signature, while the sx methods
 * keep a parallel set prefixed sec. State is carried from step to step, so the opening call comes
 * first, then the check, then the reply. Missing message parts and unknown methods end in an
 * exception.
 */
#include "core/VornCoreAuthMethod4.h"

#include <algorithm>

#include "core/VornCoreAuthMethodRules.h"
#include "core/VornCoreEngine.h"
#include "core/VornCoreExtObjectProfile.h"
#include "core/VornCoreIOEnv.h"
#include "core/VornCoreIdRecord.h"
#include "core/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreMemory.h"
#include "core/VornCoreR5Convertor.h"
#include "core/VornCoreRunPort.h"
#include "core/VornCoreTextCoding.h"
#include "core/VornCoreVornId.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/SecureBytes.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/UnsupportedOperationException.h"
#include "vocabulary/VornSecondarySecurityException.h"

namespace vorn {

namespace {

// Common exit for absent message parts, steps called out of order and unknown methods. Being
// [[noreturn]], it lets a switch or a function end in this call without a return value.
[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

// Turns a pointer that may be null into a reference or throws, so a response that lacks the
// expected part stops a step before its fields are read. The object is not copied; the response or
// record that owns it must stay alive while the reference is in use.
template <class T>
const T& required(const std::shared_ptr<T>& part) {
    if (!part) {
        unsupported();
    }
    return *part;
}

// The same test for an optional. Given a temporary, as in required(R5.doVornSignedItem(...)), the
// reference is valid to the end of the full expression, which is enough for a call argument but
// not for a reference that is stored.
template <class T>
const T& required(const std::optional<T>& value) {
    if (!value) {
        unsupported();
    }
    return *value;
}

// Overwrites the bytes before dropping them, because reset alone would release the buffer with the
// key still in it. The optional ends up empty, so wiping twice is harmless.
void wipe(OptBytes& value) {
    if (value) {
        SecureBytes::wipe(*value);
        value.reset();
    }
}

// A record without a security profile throws here. The result is a reference, not a copy, so the
// profile must stay in place in the record while a step works with it.
const VornCoreSecurityProfile& profileOf(const VornCoreIdRecord& record) {
    return required(record.getSecurityProfile());
}

// A profile without a coding name yields empty text instead of an exception; the encoder receives
// that text as its coding.
std::string codingOf(const VornCoreSecurityProfile& p) { return p.getSignatureCodingName().value_or(""); }

// A reference, not a copy, so calls through R5 reach the same holder as the rest of the program.
const VornCoreR5Convertor::Holder& R5 = VornCoreR5Convertor::ref;

}  // namespace

VornCoreAuthMethod4::VornCoreAuthMethod4(VornCoreEngine& engine) : engine_(engine) {}

// Session keys and agreement secrets outlive the step that made them, since later steps encrypt,
// sign and derive with them. They are overwritten here, which also covers an exchange that broke
// off with an exception.
VornCoreAuthMethod4::~VornCoreAuthMethod4() {
    wipe(sessionKey_);
    wipe(secSessionKey_);
    wipe(dhSecret_);
    wipe(secDhSecret_);
}

bool VornCoreAuthMethod4::verifySecurityProfile(const VornCoreSecurityProfile& profile) {
    return VornCoreAuthMethodRules::get()->verifySecurityProfile(profile);
}

// The local profile is a pointer because it may be absent; null goes on to the rules object
// unchanged.
VornCoreSecurityProfile& VornCoreAuthMethod4::securityParametersLocalControl(VornCoreSecurityProfile& target,
                                                                            const VornCoreSecurityProfile& server,
                                                                            const VornCoreSecurityProfile* local) {
    return VornCoreAuthMethodRules::get()->securityParametersLocalControl(target, server, local);
}

// This version gates which fields enter the transcripts and messages of the primary exchanges. The
// check and the reply of one exchange must see the same value, otherwise a field could be hashed
// under one rule and sent under another. The sx methods use secondaryVersion instead.
std::int32_t VornCoreAuthMethod4::outVersion() const { return engine_.getVornCore().getOutVersion(); }

// Received key material goes to the entropy pool, best effort: a failure of
// the pool never touches the exchange.
void VornCoreAuthMethod4::feedEntropy(const OptBytes& bytes) const {
    // Absent key material is skipped, so callers can pass an optional without testing it first.
    if (!bytes) {
        return;
    }
    try {
        engine_.getVornCore().getIO().addEntropySeed(bytes);
    } catch (const std::exception&) {
    }
}

// The old key is wiped before the new one moves in, as a plain assignment could release its buffer
// unwiped. The parameter is taken by value, so passing a member such as dhSecret_ copies it and
// leaves that member usable.
void VornCoreAuthMethod4::replaceSessionKey(OptBytes key) {
    wipe(sessionKey_);
    sessionKey_ = std::move(key);
}

// ------------------------------------------------------------------ frame

OptBytes VornCoreAuthMethod4::encryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    // The counter goes up before use: after a reset to 0 the first message is number 1, the next
    // number 2. The number is an input of the encryption, so adding, dropping or reordering a call
    // changes the result for the messages after it.
    ++encryptCounter_;
    return VornCoreMath::doSessionUkpEncryptMessage(message, sessionKey_, profileOf(record), encryptCounter_);
}

OptBytes VornCoreAuthMethod4::decryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    // Receiving has its own counter, so sending does not shift it. It is raised before the
    // decryption runs, which means a call that fails has used up its number too.
    ++decryptCounter_;
    return VornCoreMath::doSessionUkpDecryptMessage(message, sessionKey_, profileOf(record), decryptCounter_);
}

OptBytes VornCoreAuthMethod4::secEncryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    // Same numbering as encryptMessage, but with the secondary key and counter, so a secondary
    // exchange can run beside a primary one without disturbing its sequence. sx1r sets both
    // secondary counters back to 0.
    ++secEncryptCounter_;
    return VornCoreMath::doSessionUkpEncryptMessage(message, secSessionKey_, profileOf(record), secEncryptCounter_);
}

OptBytes VornCoreAuthMethod4::secDecryptMessage(const OptBytes& message, const VornCoreIdRecord& record) {
    ++secDecryptCounter_;
    return VornCoreMath::doSessionUkpDecryptMessage(message, secSessionKey_, profileOf(record), secDecryptCounter_);
}

std::optional<VornCoreAuthMethod4::AuthVectors> VornCoreAuthMethod4::doVectorAuthentication(
    const AuthVectors* vectors, const VornCoreSecurityProfile& profile) const {
    // Null gives nullopt, whereas an empty list gives an empty list. Callers that dereference the
    // result straight away depend on having passed a non-null pointer.
    if (vectors == nullptr) {
        return std::nullopt;
    }
    AuthVectors out;
    out.reserve(vectors->size());
    for (const auto& in : *vectors) {
        // A new object is filled instead of signing in place, so the input vectors keep their
        // plain values and can be signed again under another key. Type and secondary index are
        // carried over unchanged; the value alone is replaced by its keyed signature. Entries of
        // the list must not be null.
        auto signedVector = std::make_shared<VornCoreAuthVector>();
        signedVector->setType(in->getType());
        signedVector->setSecondaryIndex(in->getSecondaryIndex());
        signedVector->setAuthValue(VornCoreMath::doSessionUkpSign(in->getAuthValue(), sessionKey_, profile));
        out.push_back(std::move(signedVector));
    }
    return out;
}

OptBytes VornCoreAuthMethod4::getSecondaryLF(const OptBytes& value, const VornCoreSecurityProfile& profile) const {
    // An absent value stays absent rather than being signed as empty data. The signature uses the
    // secondary session key, so sx2rCheck has to have set one before the result means anything.
    if (!value) {
        return std::nullopt;
    }
    return VornCoreMath::doSessionUkpSign(value, secSessionKey_, profile);
}

// Encrypts just the fields that are set, in the order colour, name, type. The order is part of the
// protocol, because encryptMessage numbers its calls: with all three set on fresh counters they
// take 1, 2 and 3, and without a colour the name takes 1.
VornCoreEncryptedVornManagementRecord VornCoreAuthMethod4::encryptMgmtVorn(const VornCoreVornManagementRecord& record,
                                                                          const VornCoreIdRecord& idRecord) {
    VornCoreEncryptedVornManagementRecord out;
    const std::string coding = codingOf(profileOf(idRecord));
    if (record.getVornColor()) {
        // The colour travels as the decimal text of its signed 32-bit value, so opaque black,
        // 0xFF000000, is encrypted as the text -16777216.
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

Bytes VornCoreAuthMethod4::getNewHwLocalReference(const VornCoreIdRecord& idRecord) const {
    // The primary session key takes precedence and the secondary one serves when no primary key is
    // set. With neither, the method throws instead of producing a reference that depends on no
    // key.
    const OptBytes& key = sessionKey_ ? sessionKey_ : secSessionKey_;
    if (!key) {
        unsupported();
    }
    // The caller gets its own copy of the hash and is responsible for wiping it, as
    // newHwCheckReference does. A missing algorithm name goes to getHash as empty text, and an
    // absent result throws.
    return required(VornCoreMath::getHash(key, profileOf(idRecord).getHashAlgorithm().value_or("")));
}

// Searches the signed vectors that xu2 stored and returns the first one of the type; a second
// vector of the same type is not reached. Null entries are passed over, and no match gives
// nullptr.
std::shared_ptr<VornCoreAuthVector> VornCoreAuthMethod4::getAuthVectorResult(AuthVectorType type) const {
    for (const auto& v : signedAuthVectors_) {
        if (v && v->getType() == type) {
            return v;
        }
    }
    return nullptr;
}

// Makes this side's opening contribution and stores it: a random value for AP_4_UKP, an agreement
// key pair for AP_5_UKP2, a commitment for AP_6_UKP3. The caller sends what is stored here, and
// the later check and reply need the same values again, so a second call within one exchange would
// cut the link to what the server has already received.
void VornCoreAuthMethod4::openingValue(const VornCoreSecurityProfile& profile) {
    switch (profile.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            rs_ = VornCoreMath::getNewRs(profile);
            return;
        case APTypeName::AP_5_UKP2: {
            auto step1 = VornCoreMath::keyAgreementProtocolStep1(profile);
            keyAgree_ = step1.getKeyAgree();
            dhPublicKey_ = step1.getPubKey();
            // Drops the random value of an earlier exchange, so it cannot stay behind and look
            // like part of this one.
            rs_.reset();
            return;
        }
        case APTypeName::AP_6_UKP3: {
            // Two forms are kept: the commitment object, whose getR value the key derivation and
            // the final proof need, and the encoded public part, which is sent and later hashed.
            vornCommit_ = VornCoreMath::genVornCommit(profile);
            commitEncoded_ = required(vornCommit_->getVornCommit()).getEncoded();
            rs_.reset();
            return;
        }
        case APTypeName::AP_UNKNOWN:
            break;
    }
    // Reached for AP_UNKNOWN, and also for a value outside the enumeration, which no case would
    // catch.
    unsupported();
}

void VornCoreAuthMethod4::completeAgreement(const std::shared_ptr<PubKeyType>& serverKey,
                                            const VornCoreSecurityProfile& profile) {
    // Tested before anything changes, so a response without the server's key leaves the stored
    // values as they were.
    if (!serverKey) {
        unsupported();
    }
    serverDhPublicKey_ = R5.doVornPubKey(serverKey.get());
    // The old secret is gone before step 3 runs. If the step throws, dhSecret_ stays empty and a
    // secret of an earlier exchange cannot slip into this one. keyAgree_ comes from openingValue;
    // if none was made, required throws.
    wipe(dhSecret_);
    dhSecret_ = VornCoreMath::keyAgreementProtocolStep3(required(serverDhPublicKey_), required(keyAgree_), profile);
    feedEntropy(serverDhPublicKey_);
}

// Ends a transcript with the values that tie it to this run. The order of the updates matters,
// since the server has to hash the same sequence. The values must be in place beforehand:
// openingValue sets rs_ and dhPublicKey_, completeAgreement sets the server key and the secret,
// and for AP_6_UKP3 the session key has to be derived already. The ex argument plays a part for
// AP_4_UKP alone.
void VornCoreAuthMethod4::appendVariant(VornCoreUkpY& y, const OptBytes& ex, APTypeName variant) const {
    switch (variant) {
        case APTypeName::AP_4_UKP:
            y.update(rs_).update(ex);
            return;
        case APTypeName::AP_5_UKP2:
            y.update(dhPublicKey_).update(serverDhPublicKey_).update(dhSecret_);
            return;
        case APTypeName::AP_6_UKP3:
            y.update(sessionKey_);
            return;
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

VornCoreAuthMethod4::AuthVectors VornCoreAuthMethod4::replyVectors(const VornCoreSecurityProfile& profile) const {
    const AuthVectors& input = engine_.getInputAuthVector();
    // Below version 3, or with nothing to sign, the reply carries no vectors. Past this test the
    // pointer handed on is non-null, so dereferencing the result is valid.
    if (outVersion() < 3 || input.empty()) {
        return {};
    }
    return *doVectorAuthentication(&input, profile);
}

// ------------------------------------------------------------------ init

VornCoreAuthMethod4::Request VornCoreAuthMethod4::ii1(const VornCoreSecurityProfile* outputProfile,
                                                     const VornCoreSecurityProfile& finalProfile,
                                                     const KELMARresponse& response) {
    // First answer of an init. It reports the security parameters, offers the opening value of the
    // final profile's method and restarts the counters. No identity exists yet, so no uid is sent
    // and nothing is signed.
    const Ii1Type& ii1 = required(response.getIi1());
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    // Name and icon are kept because the server's signature is checked one message later: ii2check
    // adds both to the server transcript, so altered display data makes that check fail.
    displayIconSp_ = R5.doVornSpDisplayIcon(ii1.getDisplayIconSp());
    displayNameSp_ = R5.doVornSpDisplayName(ii1.getDisplayNameSp());
    auto part = std::make_shared<Ii1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setSPar(R5.doR5SecurityParam(outputProfile, outVersion()));
    switch (finalProfile.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            openingValue(finalProfile);
            part->setRs2(R5.doR5Rs(rs_));
            // AP_4_UKP can be combined with a key agreement. The server's public key is already in
            // this message, so step 2 yields our public key and the shared secret at once; the
            // secret waits in dhSecret_ for ii2check, and the public key goes back to the server.
            if (VornCoreMath::isKeyAgreement(finalProfile)) {
                const OptBytes serverKey = R5.doVornPubKey(ii1.getDhpuk1().get());
                auto step2 = VornCoreMath::keyAgreementProtocolStep2(required(serverKey), finalProfile);
                wipe(dhSecret_);
                dhSecret_ = step2.getSecretKey();
                part->setDhpuk2(R5.doR5PubKey(step2.getPubKey()));
            }
            break;
        case APTypeName::AP_5_UKP2:
            openingValue(finalProfile);
            part->setDhpuk1(R5.doR5PubKey(dhPublicKey_));
            break;
        case APTypeName::AP_6_UKP3:
            openingValue(finalProfile);
            // Here the commitment travels in the public key field, whereas iu1, ic1 and ie1 send
            // it through setVornCommit.
            part->setDhpuk1(R5.doR5PubKey(commitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // From version 7 the input type is announced in the opening message already. It is not hashed
    // here; ii2 repeats it and puts it into the signed transcript.
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(engine_.getVornCore().getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIi1R(std::move(part));
    return request;
}

// Verifies the server's init message and settles the session key. The agreement secret comes first
// because the transcript and the check need it, then the transcript is rebuilt and verified, and
// after that the parameters are decrypted. The label must be the one the server used, as it is the
// first value hashed.
void VornCoreAuthMethod4::ii2check(const VornCoreSecurityProfile& p, const KELMARresponse& response,
                                   std::string_view label) {
    const Ii2Type& ii2 = required(response.getIi2());
    const std::int32_t version = outVersion();
    // Stays local for now: the encrypted form enters the transcript, and it is decrypted further
    // down, once the signature has held and the session key is settled.
    VornCoreEngine::EncryptedParameters received;
    if (version >= 10 && ii2.getExtObject()) {
        received = R5.doVornEncryptedAction(ii2.getExtObject().get(), version).value_or(received);
    }
    // Clears the key of an earlier exchange. completeAgreement is what sets it again, so it stays
    // empty for AP_4_UKP and AP_6_UKP3.
    serverDhPublicKey_.reset();
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            break;
        case APTypeName::AP_5_UKP2:
            completeAgreement(ii2.getDhpuk2(), p);
            break;
        case APTypeName::AP_6_UKP3: {
            schnorrE_ = R5.doVornEnX(ii2.getSchnorrE());
            // The session key is derived from the server's challenge, its signature, the getR
            // value of our commitment and the server's public key. This has to happen before the
            // transcript is built, because for this method the transcript ends with the session
            // key.
            kdf_ = VornCoreMath::schnorrSig_KDF(required(schnorrE_), required(R5.doVornSignedItem(ii2.getSY())),
                                                required(required(vornCommit_).getR()),
                                                required(R5.doVornPubKey(ii2.getSppuk().get())), p);
            replaceSessionKey(kdf_->getSessionKey());
            wipe(dhSecret_);
            // The session key doubles as dhSecret_ for this method. ii2 and ii3 decrypt, encrypt,
            // sign and verify the remaining init messages with dhSecret_ whatever the method is,
            // so it must hold a value here too.
            dhSecret_ = sessionKey_;
            feedEntropy(sessionKey_);
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // Kept in encrypted form: the transcript hashes it as received, and ii2 decrypts it later.
    uidSp_ = R5.doVornUidSP(ii2.getUidSp());
    // Both transcripts start afresh here and outlive the call. ii2 and ii3r write to clientY_, and
    // ii3 continues serverY_, so running this check again discards the history those steps depend
    // on.
    serverY_.emplace();
    clientY_.emplace();
    VornCoreUkpY& y = *serverY_;
    y.update(label, p);
    y.update(engine_.getVornCore().getAuthId());
    y.updateStatus(R5.doVornStatusSP(ii2.getStatusSp()), p);
    y.update(R5.doVornSpId(ii2.getSpId()), p);
    // Below version 10 the parameters enter the transcript in the older form. Client and server
    // must take the same branch for the signature to match.
    if (version >= 10) {
        y.update(engine_.getInpSecProf().get(), p);
    } else {
        y.oldUpdate1(engine_.getInpSecProf().get(), p);
    }
    y.update(uidSp_);
    const OptBytes serverKey = R5.doVornPubKey(ii2.getSppuk().get());
    y.update(serverKey);
    feedEntropy(serverKey);
    y.update(displayNameSp_, p);
    y.update(displayIconSp_);
    if (version >= 10) {
        y.update(received);
    }
    const OptBytes ex = R5.doVornEnX(ii2.getEX());
    appendVariant(y, ex, p.getMethodIndex());
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            // There is no identity record to verify with yet, so the check uses the agreement
            // secret, unlike iu2check, which verifies through the record. On failure the throw
            // comes before the session key is replaced.
            if (!VornCoreMath::doInitUkpVerify(y.getY(), R5.doVornSignedItem(ii2.getSY()), dhSecret_, p)) {
                throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
            }
            // For AP_4_UKP the key is unpacked from EX with the agreement secret; for AP_5_UKP2
            // the agreement secret is itself the session key and is copied, as ii2 and ii3 still
            // need dhSecret_.
            replaceSessionKey(p.getMethodIndex() == APTypeName::AP_4_UKP
                                  ? VornCoreMath::doInitDecryptMessage(ex, dhSecret_, p)
                                  : dhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            // Second half of the verification begun by schnorrSig_KDF. Challenge and kdf_ must
            // come from the same message, since the check combines them with the transcript built
            // in between.
            if (!VornCoreMath::schnorrSigVerify(schnorrE_, required(kdf_->getT_v()), y.getY(), p)) {
                throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
            }
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    feedEntropy(sessionKey_);
    if (version >= 10 && !received.empty()) {
        // The engine decrypts by record, but init has none yet. A short-lived record that carries
        // just the profile takes its place.
        VornCoreIdRecord temporary;
        temporary.setsProf(std::make_shared<VornCoreSecurityProfile>(p));
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(received, temporary));
    }
    // Set at the end, so the engine receives a key whose message has passed the signature check.
    engine_.setPrimarySessionKey(sessionKey_);
}

// Completes the identity and answers the server: decrypts the server's part, fills the record with
// it, encrypts our part and signs the whole. It relies on ii2check having run on the same
// response, which leaves uidSp_, dhSecret_, sessionKey_ and an empty clientY_ ready.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::ii2(const VornCoreSecurityProfile& p, VornCoreIdRecord& record,
                                                     const KELMARresponse& response, std::string_view label) {
    const Ii2Type& ii2 = required(response.getIi2());
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    OptBytes serverPart = VornCoreMath::doInitDecryptMessage(uidSp_, dhSecret_, p);
    record.initLACIdRecord(p, required(serverPart), R5.doVornSpId(ii2.getSpId()), R5.doVornPubKey(ii2.getSppuk().get()),
                           engine_.getIndex(), core.getVuxUrl(), core.getMemory());
    // The plain server part is overwritten as soon as the record has been set up, so it does not
    // linger while the rest of the message is built.
    wipe(serverPart);
    // Version 3 does neither step, versions 4 and 5 set up the anti-copy values and the hardware
    // reference, and version 6 and later set up the anti-copy values alone at this point.
    if (version >= 4) {
        initAnticopy(record);
        if (version <= 5) {
            newHwCheckReference(record);
        }
    }
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (version >= 3) {
        // A record without management data starts from an empty object. In contrast to iu2 there
        // is no test for a change, because the server has nothing stored yet for an identity that
        // is being created. ii3 puts the object into the record once the server has confirmed.
        vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
        vornMgmt_->doVornIdUpdate(core.getIO().getVornId().get());
        management = encryptMgmtVorn(*vornMgmt_, record);
    }
    // Encryption comes before the transcript, which hashes the encrypted form. When there is
    // nothing to send, the engine's stored output is left untouched.
    if (version >= 6 && !engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    if (version >= 10 && engine_.getValuePK()) {
        engine_.prepareLocalLinkAntiAttack(&record, engine_.getValuePK(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK,
                                           version);
    }
    // This preparation and the one above run before replyVectors, which signs the input vectors as
    // they stand at that moment; a vector added later would be missing from this message.
    engine_.prepareBinding(record);
    const AuthVectors vectors = replyVectors(profileOf(record));
    // Encrypted once and used twice, in the transcript and in the message. Both must hold the same
    // bytes, or the server would compute another hash than the one signed.
    const OptBytes encryptedUid = VornCoreMath::doInitEncryptMessage(record.getUidp(), dhSecret_, p);

    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(core.getAuthId());
    z.updateStatus(VornReturnCode::VORN_RC_OK, p);
    z.update(record.getSpid(), p);
    z.update(encryptedUid);
    if (version >= 10) {
        // From version 10 the chosen parameters are hashed directly; older versions use a form
        // that also takes in the local factor settings.
        z.update(engine_.getOutputSecProf().get(), p);
    } else {
        z.oldUpdate2(engine_.getOutputSecProf().get(), p, engine_.getLocalFactorMain());
    }
    z.update(record.getUidEnPublicKey());
    if (version >= 3) {
        // Null stands for no management data, here and in the message below, so both places treat
        // an absent record alike.
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        if (version >= 6) {
            z.update(engine_.getOutputEncryptedParameters());
        }
        z.update(&vectors, profileOf(record));
    }
    appendVariant(z, R5.doVornEnX(ii2.getEX()), p.getMethodIndex());
    // Including the server's signature binds this reply to the very message it answers.
    z.update(R5.doVornSignedItem(ii2.getSY()));

    auto part = std::make_shared<Ii2RType>();
    // The conditions repeat those of the transcript above: what is hashed from version 3 or 6 is
    // also sent from that version. A new field needs a change in both places. An empty parameter
    // list is hashed but left out of the message.
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        if (version >= 6 && !engine_.isOutputEncryptedEmpty()) {
            part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
        }
        for (const auto& v : vectors) {
            // The converter may return null for a vector; such an entry is not sent.
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setUidVorn(R5.doR5Uid(encryptedUid));
    part->setUipk(R5.doR5PubKey(record.getUidEnPublicKey()));
    // Init messages are signed with the agreement secret, not with the identity's key. The
    // signature is also kept, because ii3 hashes it to make sure the server's confirmation refers
    // to this reply.
    signedZ_ = VornCoreMath::doInitUkpSign(z.getY(), dhSecret_, p);
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIi2R(std::move(part));
    return request;
}

// Closes the init. It continues the server transcript from ii2check, verifies it with the
// agreement secret and then stores the management data in the record. The result is true on
// success; failures are reported by exception, not by false.
bool VornCoreAuthMethod4::ii3(const VornCoreSecurityProfile& p, VornCoreIdRecord& record, VornCoreRunPort& core,
                              const KELMARresponse& response) {
    const Ii3Type& ii3 = required(response.getIi3());
    const std::int32_t version = outVersion();
    // An empty transcript means that ii2check has not run, so there is nothing the server's
    // confirmation could be checked against.
    if (!serverY_) {
        unsupported();
    }
    if (version >= 6 && ii3.getExtObject()) {
        // An object that converts to nothing counts as an empty list, so the engine holds a
        // defined value for the transcript below.
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(ii3.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& y = *serverY_;
    // From version 6 the return status comes first and the status second. Swapping them would
    // change the hash even when both carry the same kind of value.
    if (version >= 6) {
        y.updateStatus(R5.doVornStatusSP(ii3.getReturnStatus()), p);
    }
    y.updateStatus(R5.doVornStatusSP(ii3.getStatusSp()), p);
    if (ii3.getVornReturnName()) {
        const OptChars name = R5.doVornReturnName(ii3.getVornReturnName());
        y.update(name, profileOf(record));
        core.setVornReturnName(name);
    }
    if (version >= 6) {
        y.update(engine_.getInputEncryptedParameters());
    }
    // Our own signature from ii2 goes in last, so a confirmation made for another init does not
    // verify.
    y.update(signedZ_);
    if (!VornCoreMath::doInitUkpVerify(y.getY(), R5.doVornSignedItem(ii3.getSY()), dhSecret_, p)) {
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
    record.setVornMgmt(vornMgmt_);
    return true;
}

// Answers ii3 with outgoing parameters and signed vectors. It writes on into the clientY_ that ii2
// filled instead of starting a new transcript, and it signs with the record's own key, no longer
// with the agreement secret.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::ii3r(VornCoreIdRecord& record, const KELMARresponse& response,
                                                      std::string_view label) {
    const Ii3Type& ii3 = required(response.getIi3());
    const std::int32_t version = outVersion();
    if (!clientY_) {
        unsupported();
    }
    const VornCoreSecurityProfile& p = profileOf(record);
    // Taken from the engine, in contrast to ii2, which reports VORN_RC_OK. The same value goes
    // into the transcript and the message, so it is read once.
    const VornReturnCode status = engine_.getStatusVorn();
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    // Signed before the transcript is built, since the transcript and the message must contain the
    // same vectors.
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(engine_.getVornCore().getAuthId());
    z.updateStatus(status, p);
    z.update(engine_.getOutputEncryptedParameters());
    z.update(&vectors, p);
    z.update(R5.doVornSignedItem(ii3.getSY()));
    auto part = std::make_shared<Ii3RType>();
    if (!engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    for (const auto& v : vectors) {
        if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
            part->getAuthenticationVector().push_back(std::move(item));
        }
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    // Replaces the signature kept from ii2; a following server message has to refer to this one.
    signedZ_ = record.doUkpSign(z.getY());
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIi3R(std::move(part));
    return request;
}

// Fills the anti-copy vector of a new identity, one round per position. A length of 3 runs rounds
// 0, 1 and 2, each with a key derived from the session key and the round number; a length of 0 or
// less does nothing. The session key must be set, so this follows ii2check.
void VornCoreAuthMethod4::initAnticopy(VornCoreIdRecord& record) {
    const VornCoreSecurityProfile& p = profileOf(record);
    for (std::int32_t round = 0; round < p.getAnticopyVectorLength(); ++round) {
        // Cleared at the start of each round, so input vectors from one round do not pile up with
        // those of the next. What the last round leaves behind is still there when ii2 collects
        // its reply vectors.
        engine_.cleanInputAuthVector();
        Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey_, p, round);
        engine_.prepareAnticopy(record, key);
        // The derived key is overwritten once the engine has used it, so that no round's key stays
        // in memory while the next is prepared.
        SecureBytes::wipe(key);
        engine_.anticopyIsPrepared(record.getSpid());
    }
}

// Replaces the record's hardware reference with a single new vector computed from the session key
// and the identification of this hardware. The buffer is cleared first, so it ends up with one
// entry, or stays empty if a later step throws.
void VornCoreAuthMethod4::newHwCheckReference(VornCoreIdRecord& record) {
    record.getHwCheckBuffer().clear();
    VornCoreRunPort& core = engine_.getVornCore();
    const OptBytes hwIdentification = core.getIO().getHwIdentification(0);
    OptBytes value;
    // Either version is enough for the newer form: primary 5 with secondary 6 takes this branch,
    // primary 5 with secondary 5 the other. As ii2 calls this method for versions 4 and 5, the
    // secondary version decides there.
    if (outVersion() > 5 || core.getSecondaryOutVersion() >= 6) {
        // An identity without a management object takes the object's default
        // protection of local references.
        const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                           VornObjectMethod::VOM_INIT, &record);
        auto profile = record.getExtObjectProfile(m);
        if (!profile) {
            profile = std::make_shared<VornCoreExtObjectProfile>();
        }
        // The newer form protects a hash of the session key rather than the key itself. This plain
        // copy is wiped once its encrypted form exists.
        Bytes reference = getNewHwLocalReference(record);
        value = VornCoreMath::getLocalEncryptMessage(
            reference, hwIdentification, profile->getOffLineReferenceHmacAlgorithmName().value_or(""),
            profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
            profile->getOffLineReferenceCodingName().value_or(""), VornCoreEngine::hwCheckLabel());
        SecureBytes::wipe(reference);
    } else {
        const VornCoreLocalSecurityProfile& local = engine_.getLocalFactorMain().getLocalSecurityProfile();
        // The older form passes the session key directly and takes algorithms, key length and
        // coding from the engine's local factor settings instead of an object profile. The label
        // is the same in both forms.
        value = VornCoreMath::getLocalEncryptMessage(
            sessionKey_, hwIdentification, local.getAuthVectorLocalEncryptionHmacAlgorithm(),
            local.getAuthVectorLocalHwEncryptionAlgorithm(), local.getAuthVectorLocalEncryptionKeyLength(),
            local.getLocalFactorCoding(), VornCoreEngine::hwCheckLabel());
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setAuthValue(std::move(value));
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK);
    vector->setSecondaryIndex(0);
    record.getHwCheckBuffer().push_back(std::move(vector));
}

// ------------------------------------------------------------------ open

VornCoreAuthMethod4::Request VornCoreAuthMethod4::iu1(const VornCoreIdRecord& record) {
    // Opens the use of an existing identity. Fetching the profile comes first, so a record without
    // one throws before the counters are reset and an opening value is made.
    const VornCoreSecurityProfile& p = profileOf(record);
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    // A revoked identity still opens the exchange; the server is told through the status
    // VORN_RC_PIR in place of VORN_RC_OK.
    const VornReturnCode status = record.getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REVOKED
                                      ? VornReturnCode::VORN_RC_PIR
                                      : VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Iu1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    // Must run before the switch, which sends the value stored here. The stored copy is used again
    // by iu2check and iu2.
    openingValue(p);
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            part->setRs2(R5.doR5Rs(rs_));
            break;
        case APTypeName::AP_5_UKP2:
            part->setDhpuk1(R5.doR5PubKey(dhPublicKey_));
            break;
        case APTypeName::AP_6_UKP3:
            part->setVornCommit(R5.doR5Rs(commitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(engine_.getVornCore().getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIu1R(std::move(part));
    return request;
}

// Proves the server to an existing identity, then settles the session key, decrypts the parameters
// and updates the anti-copy values, in that order. iu1 must have stored its opening value.
// clientY_ is created here but left empty for iu2 to fill.
void VornCoreAuthMethod4::iu2check(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label) {
    const Iu2Type& iu2 = required(response.getIu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    // Encrypted parameters are accepted in this message from version 8, and the transcript below
    // includes them under the same condition.
    if (version >= 8 && iu2.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(iu2.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    serverDhPublicKey_.reset();
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            break;
        case APTypeName::AP_5_UKP2:
            completeAgreement(iu2.getDhpuk2(), p);
            break;
        case APTypeName::AP_6_UKP3:
            schnorrE_ = R5.doVornEnX(iu2.getSchnorrE());
            // First half of the verification for AP_6_UKP3. It yields the session key, which
            // appendVariant hashes, so it cannot wait until the proof further down.
            kdf_ = record.doUkpVerifyKDF(required(schnorrE_), required(R5.doVornSignedItem(iu2.getSY())),
                                         required(required(vornCommit_).getR()));
            replaceSessionKey(kdf_->getSessionKey());
            feedEntropy(schnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    serverY_.emplace();
    clientY_.emplace();
    VornCoreUkpY& y = *serverY_;
    y.update(label, p);
    y.update(core.getAuthId());
    y.update(R5.doVornSpId(iu2.getSpId()), p);
    y.update(record.getUid());
    if (version >= 8) {
        // Hashed in encrypted form, so the signature can be verified before anything is decrypted.
        y.update(engine_.getInputEncryptedParameters());
    }
    const OptBytes ex = R5.doVornEnX(iu2.getEX());
    appendVariant(y, ex, p.getMethodIndex());

    // Any failure of the check, whatever raised it, is a faked server to the user.
    bool proved = false;
    try {
        // AP_6_UKP3 finishes the check begun by doUkpVerifyKDF with the same challenge and kdf_;
        // the other two methods verify the signature in a single step.
        proved = p.getMethodIndex() == APTypeName::AP_6_UKP3
                     ? record.doUkpVerifyFINAL(y.getY(), required(schnorrE_), required(kdf_))
                     : record.doUkpVerify(y.getY(), R5.doVornSignedItem(iu2.getSY()));
    } catch (const std::exception&) {
        proved = false;
    }
    if (!proved) {
        // The user is warned before the throw, as nothing after it runs. Session key changes for
        // the other two methods, decryption and anti-copy updates all lie below this point.
        core.getIO().displayEmergencyWarning(VornCoreMessageCode::FAKED_SERVICE_PROVIDER);
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }

    // The error count adds up over steps, so the value before this message is remembered. A count
    // that was 1 and is still 1 afterwards means this key opened properly, although an earlier one
    // did not.
    const std::int32_t failuresBefore = checkErrorCount_;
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
            // The failure is not reported at this point. It stays in checkErrorCount_, and aok
            // ends with -1 when the count is above 0.
            if (!key) {
                ++checkErrorCount_;
                // Converts bits to bytes: 256 gives 32 and 128 gives 16. A length below 8,
                // including 0, would round down to no bytes at all, so 16 is used instead.
                const std::int32_t length = p.getSymetricKeyLength() >= 8 ? p.getSymetricKeyLength() / 8 : 16;
                key = VornCryptoServices::generateRandom(length);
            }
            replaceSessionKey(std::move(key));
            feedEntropy(sessionKey_);
            break;
        }
        case APTypeName::AP_5_UKP2:
            replaceSessionKey(dhSecret_);
            break;
        // Nothing to do: the key was installed from kdf_ before the transcript was built.
        case APTypeName::AP_6_UKP3:
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // Placed after the switch because decryption needs the session key that the switch installs.
    if (version >= 8 && !engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && checkErrorCount_ == failuresBefore) {
        // A use derives one anti-copy key without a round number, unlike initAnticopy, which
        // derives one per position.
        Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey_, p);
        engine_.prepareAnticopy(record, key);
        SecureBytes::wipe(key);
        engine_.anticopyIsPrepared(record.getSpid());
    }
}

// Builds and signs the answer to the message that iu2check verified. It must be given the same
// response, because EX and the server's signature are read from it again and hashed into the
// client transcript.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::iu2(VornCoreIdRecord& record, const KELMARresponse& response,
                                                     std::string_view label) {
    const Iu2Type& iu2 = required(response.getIu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!clientY_) {
        unsupported();
    }
    const VornReturnCode status = engine_.getStatusVorn();
    // Comes before the parameters are encrypted and the vectors signed, so whatever the engine
    // prepares here can still go into this message.
    if (version >= 10) {
        engine_.prepareRfVerification(record);
    }
    if (version >= 6 && !engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (version >= 3) {
        // Cleared first because aok writes vornMgmt_ into the record whenever it is set. Data from
        // an earlier exchange must not remain when nothing has changed this time.
        vornMgmt_.reset();
        const auto vornId = core.getIO().getVornId();
        // Management data is sent when the current id differs from what the record holds.
        // Otherwise management stays empty, and null is hashed and handed to the converter.
        if (VornCoreMath::isVornIdChanged(vornId.get(), record)) {
            vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
            vornMgmt_->doVornIdUpdate(vornId.get());
            management = encryptMgmtVorn(*vornMgmt_, record);
        }
    }
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(core.getAuthId());
    z.updateStatus(status, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    // Here the vectors come before the encrypted parameters, whereas ii2 hashes the parameters
    // first. The sequences belong to different messages and cannot be merged into one helper
    // without keeping that difference.
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        z.update(&vectors, p);
    }
    if (version >= 6) {
        z.update(engine_.getOutputEncryptedParameters());
    }
    // Uses values that iu2check left behind: the server's public key and secret for AP_5_UKP2, the
    // session key for AP_6_UKP3.
    appendVariant(z, R5.doVornEnX(iu2.getEX()), p.getMethodIndex());
    z.update(R5.doVornSignedItem(iu2.getSY()));

    auto part = std::make_shared<Iu2RType>();
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    if (version >= 6 && !engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    // AP_4_UKP and AP_5_UKP2 sign the transcript. AP_6_UKP3 answers with a Schnorr proof that
    // consumes the commitment sent in iu1; such a commitment may serve one proof only, which is
    // why openingValue makes a new one for each exchange.
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            signedZ_ = record.doUkpSign(z.getY());
            break;
        case APTypeName::AP_6_UKP3: {
            const auto proof = record.doSchnorrVornProof(z.getY(), required(required(vornCommit_).getR()));
            signedZ_ = required(proof.getS()).toByteArray();
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // signedZ_ keeps the signature after sending, since aok hashes it to verify the server's last
    // answer.
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIu2R(std::move(part));
    return request;
}

// ------------------------------------------------------------------ change and re-change

void VornCoreAuthMethod4::requireProof(const std::function<bool()>& check) {
    // Brings two kinds of failure to one end: a check that returns false and a check that throws a
    // std::exception both lead to the warning and CRYPTO_ERR. Conversions and required calls
    // placed inside the lambda are covered by this; those evaluated before the call are not.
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

// Installs the session key of a proven server. ic2check, ie2check and xu2check call it after
// requireProof, so the EX it opens has been covered by the signature.
void VornCoreAuthMethod4::takeSessionKey(const VornCoreIdRecord& record, const OptBytes& ex) {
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
            // Counted rather than thrown. Callers compare the count before and after to decide
            // about the anti-copy update, and aok turns a count above 0 into the result -1.
            if (!key) {
                ++checkErrorCount_;
                // Whole bytes from a bit length: 192 gives 24. Lengths under 8 fall back to 16
                // bytes, so a profile without a usable length still gets a key.
                const std::int32_t length = p.getSymetricKeyLength() >= 8 ? p.getSymetricKeyLength() / 8 : 16;
                key = VornCryptoServices::generateRandom(length);
            }
            replaceSessionKey(std::move(key));
            feedEntropy(sessionKey_);
            return;
        }
        case APTypeName::AP_5_UKP2:
            // Passed by value and therefore copied; dhSecret_ stays set, because the reply
            // transcript hashes it once more.
            replaceSessionKey(dhSecret_);
            return;
        case APTypeName::AP_6_UKP3:
            // Sets the value that was already in place for the transcript, so this method ends in
            // the same state as the other two.
            replaceSessionKey(required(kdf_).getSessionKey());
            return;
        case APTypeName::AP_UNKNOWN:
            break;
    }
    unsupported();
}

// Opens the change from an old identity to a new one. The exchange itself runs under the old
// record's method, which picks the opening value; the new profile decides just whether a second
// commitment is needed.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::ic1(const VornCoreIdRecord& oldRecord,
                                                     const VornCoreSecurityProfile* outputProfile,
                                                     const VornCoreSecurityProfile& newProfile) {
    const VornCoreSecurityProfile& p = profileOf(oldRecord);
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    const VornReturnCode status = oldRecord.getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REVOKED
                                      ? VornReturnCode::VORN_RC_PIR
                                      : VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Ic1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setSParn(R5.doR5SecurityParam(outputProfile, outVersion()));
    part->setUid(R5.doR5Uid(oldRecord.getUid()));
    openingValue(p);
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            part->setRs2(R5.doR5Rs(rs_));
            break;
        case APTypeName::AP_5_UKP2:
            part->setDhpuk1(R5.doR5PubKey(dhPublicKey_));
            break;
        case APTypeName::AP_6_UKP3:
            part->setVornCommit(R5.doR5Rs(commitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // Cleared before the switch, so a commitment from an earlier change cannot remain when the new
    // method does not use one.
    newVornCommit_.reset();
    newCommitEncoded_.reset();
    switch (newProfile.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            break;
        case APTypeName::AP_6_UKP3:
            // The new key has to prove itself separately from the old one, and a commitment cannot
            // be shared between two proofs. An old AP_4_UKP with a new AP_6_UKP3 therefore sends a
            // random value and this commitment; with AP_6_UKP3 on both sides two commitments are
            // sent.
            newVornCommit_ = VornCoreMath::genVornCommit(newProfile);
            newCommitEncoded_ = required(newVornCommit_->getVornCommit()).getEncoded();
            part->setNewVornCommit(R5.doR5Rs(newCommitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(engine_.getVornCore().getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIc1R(std::move(part));
    return request;
}

// Proves the server to the old identity, builds the new record from the server's part and, from
// version 10, makes the server's new key prove itself too. newRecord is filled in here and is not
// usable before that. The result is VORN_RC_OK; failures are thrown.
VornReturnCode VornCoreAuthMethod4::ic2check(VornCoreIdRecord& oldRecord, VornCoreIdRecord& newRecord,
                                             const VornCoreSecurityProfile& newProfile,
                                             const KELMARresponse& response, std::string_view label) {
    const Ic2Type& ic2 = required(response.getIc2());
    const VornCoreSecurityProfile& p = profileOf(oldRecord);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    // In a change the display data arrives with this signed message, so it is stored and hashed in
    // the same step, not one message later as in init.
    displayIconSp_ = R5.doVornSpDisplayIcon(ic2.getDisplayIconSp());
    displayNameSp_ = R5.doVornSpDisplayName(ic2.getDisplayNameSp());
    if (version >= 8 && ic2.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(ic2.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    serverDhPublicKey_.reset();
    // ic2 hashes newSchnorrE_ for AP_6_UKP3, so a challenge from an earlier change must not
    // survive.
    newSchnorrE_.reset();
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            break;
        case APTypeName::AP_5_UKP2:
            completeAgreement(ic2.getDhpuk2(), p);
            break;
        case APTypeName::AP_6_UKP3:
            schnorrE_ = R5.doVornEnX(ic2.getSchnorrE());
            newSchnorrE_ = R5.doVornEnX(ic2.getNewSchnorrE());
            // Key derivation runs under the old identity and its commitment; the new commitment
            // from ic1 is not touched until the proof of the new key.
            kdf_ = oldRecord.doUkpVerifyKDF(required(schnorrE_), required(R5.doVornSignedItem(ic2.getSY())),
                                            required(required(vornCommit_).getR()));
            replaceSessionKey(kdf_->getSessionKey());
            feedEntropy(schnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    const OptBytes uidSpn = R5.doVornUidSP(ic2.getUidSpn());
    // Only the server transcript is created here. ic2 creates clientY_ itself, in contrast to iu2,
    // which expects one from its check method.
    serverY_.emplace();
    VornCoreUkpY& y = *serverY_;
    const OptChars spid = R5.doVornSpId(ic2.getSpId());
    y.update(label, p);
    y.update(core.getAuthId());
    y.update(spid, p);
    y.update(uidSpn);
    if (version >= 10) {
        y.update(engine_.getInpSecProf().get(), p);
    } else {
        y.oldUpdate1(engine_.getInpSecProf().get(), p);
    }
    y.update(displayNameSp_, p);
    y.update(displayIconSp_);
    const OptBytes newServerKey = R5.doVornPubKey(ic2.getSppukn().get());
    y.update(newServerKey);
    feedEntropy(newServerKey);
    // Hashed when the version allows it and the server sent a status; an absent status adds
    // nothing to the transcript.
    if (version >= 6 && ic2.getStatusSp()) {
        y.updateStatus(R5.doVornStatusSP(ic2.getStatusSp()), p);
    }
    if (version >= 8) {
        y.update(engine_.getInputEncryptedParameters());
    }
    const OptBytes ex = R5.doVornEnX(ic2.getEX());
    appendVariant(y, ex, p.getMethodIndex());
    requireProof([&] {
        return p.getMethodIndex() == APTypeName::AP_6_UKP3
                   ? oldRecord.doUkpVerifyFINAL(y.getY(), required(schnorrE_), required(kdf_))
                   : oldRecord.doUkpVerify(y.getY(), R5.doVornSignedItem(ic2.getSY()));
    });

    // Remembered for the anti-copy decision at the end, since takeSessionKey may raise the count.
    const std::int32_t failuresBefore = checkErrorCount_;
    takeSessionKey(oldRecord, ex);
    // For AP_4_UKP the server part is encrypted for the identity's own key. For the other methods
    // it is under the session key, so takeSessionKey has to come first; this decryption then takes
    // number 1, as ic1 reset the counter.
    OptBytes serverPart = p.getMethodIndex() == APTypeName::AP_4_UKP ? oldRecord.doUkpDecryptMessage(uidSpn)
                                                                      : decryptMessage(uidSpn, oldRecord);
    // From here on the new record has its profile and keys. The proof below needs them, so this
    // cannot move after it.
    newRecord.initLACIdRecord(newProfile, required(serverPart), spid, newServerKey, engine_.getIndex(),
                              core.getVuxUrl(), core.getMemory());
    wipe(serverPart);

    if (version >= 10) {
        // The server's new key proves itself over its own label and the whole Y.
        VornCoreUkpY proof;
        // The label goes in as raw bytes ahead of the transcript value. It keeps this proof apart
        // from the client's counterpart, which starts with CLIENT_NEW_KEY.
        proof.update(Bytes(ProtocolLabels::SERVER_NEW_KEY.begin(), ProtocolLabels::SERVER_NEW_KEY.end()));
        proof.update(y.getY());
        const OptBytes newSY = R5.doVornSignedItem(ic2.getNewSY());
        requireProof([&]() -> bool {
            // The new record's method counts here, and it may differ from the old one that governs
            // the rest of the exchange.
            switch (profileOf(newRecord).getMethodIndex()) {
                case APTypeName::AP_4_UKP:
                case APTypeName::AP_5_UKP2:
                    return newRecord.doUkpVerify(proof.getY(), newSY);
                case APTypeName::AP_6_UKP3:
                    newSchnorrE_ = R5.doVornEnX(ic2.getNewSchnorrE());
                    // Derivation and final check happen together because the derived key is not
                    // adopted: newKdf_ serves the proof, and the session key remains the one of
                    // the old identity's exchange.
                    newKdf_ = newRecord.doUkpVerifyKDF(required(newSchnorrE_), required(newSY),
                                                       required(required(newVornCommit_).getR()));
                    return newRecord.doUkpVerifyFINAL(proof.getY(), *newSchnorrE_, *newKdf_);
                case APTypeName::AP_UNKNOWN:
                    break;
            }
            unsupported();
        });
    }
    if (version >= 8 && !engine_.isInputEncryptedEmpty()) {
        // Decrypted through the old record, whose exchange produced the session key.
        engine_.setAllActionInputRecords(
            engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), oldRecord));
    }
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && checkErrorCount_ == failuresBefore) {
        Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey_, p);
        // The old identity's anti-copy values advance, as it is the one whose session key the
        // server used.
        engine_.prepareAnticopy(oldRecord, key);
        SecureBytes::wipe(key);
        engine_.anticopyIsPrepared(oldRecord.getSpid());
    }
    return VornReturnCode::VORN_RC_OK;
}

// Sends our part and the public key of the new identity. The old key signs the whole message, and
// from version 10 the new key signs as well, so the server can tie both identities to one client.
// It needs the values and the new record that ic2check produced.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::ic2(VornCoreIdRecord& oldRecord, VornCoreIdRecord& newRecord,
                                                     const VornCoreSecurityProfile& /*newProfile*/,
                                                     const KELMARresponse& response, std::string_view label) {
    const Ic2Type& ic2 = required(response.getIc2());
    const VornCoreSecurityProfile& p = profileOf(oldRecord);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!serverY_) {
        unsupported();
    }
    const VornReturnCode status = VornReturnCode::VORN_RC_OK;
    if (version >= 10) {
        engine_.prepareRfVerification(oldRecord);
    }
    // Counterpart of the decryption in ic2check: AP_4_UKP encrypts with the old identity's keys,
    // the other methods with the session key. The result is stored, since the transcript and the
    // message must carry identical bytes.
    const OptBytes encryptedUid = p.getMethodIndex() == APTypeName::AP_4_UKP
                                      ? oldRecord.doUkpEncryptMessage(newRecord.getUidp())
                                      : encryptMessage(newRecord.getUidp(), oldRecord);
    if (version >= 6 && !engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &oldRecord).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    AuthVectors vectors;
    // This message carries vectors from version 10 on. replyVectors is not used because its limit
    // is version 3, which is the rule for ic3.
    if (version >= 10 && !engine_.getInputAuthVector().empty()) {
        vectors = *doVectorAuthentication(&engine_.getInputAuthVector(), p);
    }
    clientY_.emplace();
    VornCoreUkpY& z = *clientY_;
    z.update(label, p);
    z.update(core.getAuthId());
    z.updateStatus(status, p);
    z.update(oldRecord.getSpid(), p);
    z.update(encryptedUid);
    if (version >= 10) {
        z.update(engine_.getOutputSecProf().get(), p);
    } else {
        z.oldUpdate2(engine_.getOutputSecProf().get(), p, engine_.getLocalFactorMain());
    }
    z.update(newRecord.getUidEnPublicKey());
    if (version >= 6) {
        z.update(engine_.getOutputEncryptedParameters());
    }
    // appendVariant does not fit here: for AP_6_UKP3 this transcript takes our commitment and both
    // challenges, not the session key. newSchnorrE_ is empty if the server sent no second
    // challenge.
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            z.update(rs_).update(R5.doVornEnX(ic2.getEX()));
            break;
        case APTypeName::AP_5_UKP2:
            z.update(dhPublicKey_).update(serverDhPublicKey_).update(dhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            z.update(commitEncoded_).update(schnorrE_).update(newSchnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    z.update(R5.doVornSignedItem(ic2.getSY()));
    if (version >= 10) {
        // Kept because the server hashes its own new-key signature again in its next message, and
        // ic3 has to do the same to verify it.
        newSignedY_ = R5.doVornSignedItem(ic2.getNewSY());
        z.update(newSignedY_);
        z.update(&vectors, p);
    }

    auto part = std::make_shared<Ic2RType>();
    if (version >= 6 && !engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    // The old uid goes out as it is, the new part in encrypted form. The latter is the value
    // hashed above.
    part->setUid(R5.doR5Uid(oldRecord.getUid()));
    part->setUidVornn(R5.doR5Uid(encryptedUid));
    part->setUipkn(R5.doR5PubKey(newRecord.getUidEnPublicKey()));
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            // The old identity signs, since the server knows no other key of this client until the
            // message is accepted.
            signedZ_ = oldRecord.doUkpSign(z.getY());
            break;
        case APTypeName::AP_6_UKP3: {
            const auto proof = oldRecord.doSchnorrVornProof(z.getY(), required(required(vornCommit_).getR()));
            signedZ_ = required(proof.getS()).toByteArray();
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    part->setSZ(R5.doR5SignedZ(signedZ_));
    // Emptied so that below version 10 no new-key signature from an earlier change is left over.
    newSignedZ_.reset();
    if (version >= 10) {
        // The new key proves itself over the client's own label and the whole Z.
        VornCoreUkpY proof;
        proof.update(Bytes(ProtocolLabels::CLIENT_NEW_KEY.begin(), ProtocolLabels::CLIENT_NEW_KEY.end()));
        proof.update(z.getY());
        // The method of the new record decides how its key signs. With an old AP_4_UKP and a new
        // AP_6_UKP3 the main signature comes from doUkpSign and this one from a Schnorr proof.
        switch (profileOf(newRecord).getMethodIndex()) {
            case APTypeName::AP_4_UKP:
            case APTypeName::AP_5_UKP2:
                newSignedZ_ = newRecord.doUkpSign(proof.getY());
                break;
            case APTypeName::AP_6_UKP3: {
                // Uses the second commitment made in ic1; the first one is spent on the main proof
                // above.
                const auto s = newRecord.doSchnorrVornProof(proof.getY(), required(required(newVornCommit_).getR()));
                newSignedZ_ = required(s.getS()).toByteArray();
                break;
            }
            case APTypeName::AP_UNKNOWN:
                unsupported();
        }
        part->setNewSZ(R5.doR5SignedZ(newSignedZ_));
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIc2R(std::move(part));
    return request;
}

// Confirms the change. It continues both transcripts, serverY_ from ic2check and clientY_ from
// ic2, so those steps must have run. Verification and signing use doUkpVerify and doUkpSign for
// all methods, which means no further commitment is needed.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::ic3(VornCoreIdRecord& record, VornReturnCode status,
                                                     const KELMARresponse& response) {
    const Ic3Type& ic3 = required(response.getIc3());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!serverY_ || !clientY_) {
        unsupported();
    }
    if (version >= 6 && ic3.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(ic3.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& y = *serverY_;
    y.updateStatus(R5.doVornStatusSP(ic3.getStatusSp()), p);
    if (version >= 6) {
        y.update(engine_.getInputEncryptedParameters());
    }
    if (version >= 10) {
        // From version 10 the server also includes both new-key signatures, its own and ours. They
        // go in before our main signature, and that order must be kept.
        y.update(newSignedY_).update(newSignedZ_);
    }
    // The signature from ic2, so the server's confirmation verifies only if it refers to that
    // message.
    y.update(signedZ_);
    const OptBytes sY = R5.doVornSignedItem(ic3.getSY());
    requireProof([&] { return record.doUkpVerify(y.getY(), sY); });
    // Comes after requireProof, so parameters are decrypted once the server has confirmed them.
    // Output is encrypted here as well, because the client transcript below hashes it.
    if (version >= 6) {
        if (!engine_.isInputEncryptedEmpty()) {
            engine_.setAllActionInputRecords(
                engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
        }
        if (!engine_.getActionOutputRecord().isClearEmpty()) {
            engine_.setOutputEncryptedParameters(
                engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                    VornCoreEngine::EncryptedParameters()));
        }
    }
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (version >= 3) {
        // As in iu2, cleared so that aok does not store outdated management data when the id has
        // not changed.
        vornMgmt_.reset();
        const auto vornId = core.getIO().getVornId();
        if (VornCoreMath::isVornIdChanged(vornId.get(), record)) {
            vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
            vornMgmt_->doVornIdUpdate(vornId.get());
            management = encryptMgmtVorn(*vornMgmt_, record);
        }
    }
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    // The status comes from the caller, not from the engine, and the same value is put into the
    // message below.
    z.updateStatus(status, p);
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        z.update(&vectors, p);
    }
    if (version >= 6) {
        z.update(engine_.getOutputEncryptedParameters());
    }
    if (version >= 10) {
        z.update(newSignedZ_);
    }
    // The server's signature just verified is added last, which binds this answer to that
    // confirmation.
    z.update(sY);
    auto part = std::make_shared<Ic3RType>();
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    if (version >= 6 && !engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    // Overwrites the ic2 signature, as aok has to check the server's last answer against this
    // message.
    signedZ_ = record.doUkpSign(z.getY());
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIc3R(std::move(part));
    return request;
}

// ------------------------------------------------------------------ erase

VornCoreAuthMethod4::Request VornCoreAuthMethod4::ie1(VornCoreIdRecord& record) {
    // Opens the erasure of an identity. The status is VORN_RC_OK whatever state the record is in,
    // in contrast to iu1 and ic1, which derive it from the record.
    const VornCoreSecurityProfile& p = profileOf(record);
    VornCoreRunPort& core = engine_.getVornCore();
    decryptCounter_ = 0;
    encryptCounter_ = 0;
    auto part = std::make_shared<Ie1RType>();
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setUid(R5.doR5Uid(record.getUid()));
    // Fills the stored values that the switch sends and that ie2check and ie2 use again.
    openingValue(p);
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            part->setRs2(R5.doR5Rs(rs_));
            break;
        case APTypeName::AP_5_UKP2:
            part->setDhpuk1(R5.doR5PubKey(dhPublicKey_));
            break;
        case APTypeName::AP_6_UKP3:
            part->setVornCommit(R5.doR5Rs(commitEncoded_));
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (outVersion() >= 7) {
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setIe1R(std::move(part));
    // Runs in the opening step here, while iu2, ic2 and xu2 do it in the reply. Either version
    // suffices: primary 9 with secondary 10 triggers it, 9 with 9 does not.
    if (outVersion() >= 10 || core.getSecondaryOutVersion() >= 10) {
        engine_.prepareRfVerification(record);
    }
    return request;
}

// Follows the pattern of iu2check with three differences: the label is fixed to IE, encrypted
// parameters count from version 6 instead of 8, and there is no anti-copy update. The key is taken
// after the proof, and decryption comes after the key.
void VornCoreAuthMethod4::ie2check(VornCoreIdRecord& record, const KELMARresponse& response) {
    const Ie2Type& ie2 = required(response.getIe2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (version >= 6 && ie2.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(ie2.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    serverDhPublicKey_.reset();
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            break;
        case APTypeName::AP_5_UKP2:
            completeAgreement(ie2.getDhpuk2(), p);
            break;
        case APTypeName::AP_6_UKP3:
            schnorrE_ = R5.doVornEnX(ie2.getSchnorrE());
            // Yields the session key that appendVariant hashes for AP_6_UKP3, so it has to precede
            // the transcript.
            kdf_ = record.doUkpVerifyKDF(required(schnorrE_), required(R5.doVornSignedItem(ie2.getSY())),
                                         required(required(vornCommit_).getR()));
            replaceSessionKey(kdf_->getSessionKey());
            feedEntropy(schnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    serverY_.emplace();
    clientY_.emplace();
    VornCoreUkpY& y = *serverY_;
    y.update("IE", p);
    y.update(core.getAuthId());
    y.update(R5.doVornSpId(ie2.getSpId()), p);
    y.update(record.getUid());
    if (version >= 6) {
        y.update(engine_.getInputEncryptedParameters());
    }
    const OptBytes ex = R5.doVornEnX(ie2.getEX());
    appendVariant(y, ex, p.getMethodIndex());
    // Evaluated lazily inside the lambda, so an exception from the conversion or the verification
    // also ends in the warning instead of passing through as it is.
    requireProof([&] {
        return p.getMethodIndex() == APTypeName::AP_6_UKP3
                   ? record.doUkpVerifyFINAL(y.getY(), required(schnorrE_), required(kdf_))
                   : record.doUkpVerify(y.getY(), R5.doVornSignedItem(ie2.getSY()));
    });
    takeSessionKey(record, ex);
    if (version >= 6 && !engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
}

// Signs the consent to the erasure. It needs the clientY_ that ie2check created and the same
// response. This message has no extended object, so the transcript contains none either.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::ie2(VornCoreIdRecord& record, const KELMARresponse& response) {
    const Ie2Type& ie2 = required(response.getIe2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!clientY_) {
        unsupported();
    }
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (version >= 3) {
        // Reset for the same reason as in iu2: aok stores whatever is left in this member.
        vornMgmt_.reset();
        const auto vornId = core.getIO().getVornId();
        if (VornCoreMath::isVornIdChanged(vornId.get(), record)) {
            vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
            vornMgmt_->doVornIdUpdate(vornId.get());
            management = encryptMgmtVorn(*vornMgmt_, record);
        }
    }
    const AuthVectors vectors = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update("IE", p);
    z.update(core.getAuthId());
    z.updateStatus(VornReturnCode::VORN_RC_OK, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        z.update(&vectors, p);
    }
    // For AP_6_UKP3 the commitment and the challenge are hashed in place of the session key, which
    // is why this is not a call to appendVariant.
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            z.update(rs_).update(R5.doVornEnX(ie2.getEX()));
            break;
        case APTypeName::AP_5_UKP2:
            z.update(dhPublicKey_).update(serverDhPublicKey_).update(dhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            z.update(commitEncoded_).update(schnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    z.update(R5.doVornSignedItem(ie2.getSY()));
    auto part = std::make_shared<Ie2RType>();
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    part->setStatusVorn(R5.doR5StatusVORN(VornReturnCode::VORN_RC_OK));
    part->setUid(R5.doR5Uid(record.getUid()));
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            signedZ_ = record.doUkpSign(z.getY());
            break;
        case APTypeName::AP_6_UKP3: {
            // The proof uses the commitment made in ie1. If no commitment was stored, required
            // throws and no message is produced.
            const auto proof = record.doSchnorrVornProof(z.getY(), required(required(vornCommit_).getR()));
            signedZ_ = required(proof.getS()).toByteArray();
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    part->setSZ(R5.doR5SignedZ(signedZ_));
    auto request = std::make_shared<KELMARrequest>();
    request->setIe2R(std::move(part));
    return request;
}

// ------------------------------------------------------------------ extended use and wait rounds

void VornCoreAuthMethod4::xu2check(VornCoreIdRecord& record, const KELMARresponse& response, bool anticopyRequested) {
    // Extended use: the same order of derivation, transcript, proof and key as in iu2check, under
    // the label XU. Encrypted parameters are read and hashed at any version, without the limit
    // that iu2check has.
    const Xu2Type& xu2 = required(response.getXu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (xu2.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(xu2.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    serverDhPublicKey_.reset();
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            break;
        case APTypeName::AP_5_UKP2:
            completeAgreement(xu2.getDhpuk2(), p);
            break;
        case APTypeName::AP_6_UKP3:
            schnorrE_ = R5.doVornEnX(xu2.getSchnorrE());
            kdf_ = record.doUkpVerifyKDF(required(schnorrE_), required(R5.doVornSignedItem(xu2.getSY())),
                                         required(required(vornCommit_).getR()));
            replaceSessionKey(kdf_->getSessionKey());
            feedEntropy(schnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    serverY_.emplace();
    clientY_.emplace();
    VornCoreUkpY& y = *serverY_;
    y.update("XU", p);
    y.update(core.getAuthId());
    y.update(R5.doVornSpId(xu2.getSpId()), p);
    y.update(record.getUid());
    // Added even when the server sent none, so an empty list is a fixed part of this transcript.
    y.update(engine_.getInputEncryptedParameters());
    const OptBytes ex = R5.doVornEnX(xu2.getEX());
    appendVariant(y, ex, p.getMethodIndex());
    requireProof([&] {
        return p.getMethodIndex() == APTypeName::AP_6_UKP3
                   ? record.doUkpVerifyFINAL(y.getY(), required(schnorrE_), required(kdf_))
                   : record.doUkpVerify(y.getY(), R5.doVornSignedItem(xu2.getSY()));
    });
    const std::int32_t failuresBefore = checkErrorCount_;
    takeSessionKey(record, ex);
    if (!engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    // A session key that is not genuine never advances the stored anti-copy values.
    if (version >= 4 && anticopyRequested && checkErrorCount_ == failuresBefore) {
        Bytes key = VornCoreMath::doUkpAnticopyKey(sessionKey_, p);
        engine_.prepareAnticopy(record, key);
        SecureBytes::wipe(key);
        engine_.anticopyIsPrepared(record.getSpid());
    }
    // The engine gets the key as it now stands. After a failed EX that is the random substitute,
    // not the received bytes.
    engine_.setPrimarySessionKey(sessionKey_);
}

// Builds the signed reply for extended use and returns the bare part; wrapping it in a request is
// left to the caller. xu2check must have run on the same response, since its transcripts, keys and
// challenge are used here.
std::shared_ptr<Xu2RType> VornCoreAuthMethod4::xu2(VornCoreIdRecord& record, const KELMARresponse& response,
                                                  VornObjectMethod oMethod) {
    const Xu2Type& xu2 = required(response.getXu2());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!clientY_) {
        unsupported();
    }
    const VornReturnCode status = VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Xu2RType>();
    if (version >= 10) {
        engine_.prepareRfVerification(record);
    }
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    std::optional<VornCoreEncryptedVornManagementRecord> management;
    if (version >= 3) {
        vornMgmt_.reset();
        const auto vornId = core.getIO().getVornId();
        if (VornCoreMath::isVornIdChanged(vornId.get(), record)) {
            vornMgmt_ = record.getVornMgmt() ? record.getVornMgmt() : std::make_shared<VornCoreVornManagementRecord>();
            vornMgmt_->doVornIdUpdate(vornId.get());
            management = encryptMgmtVorn(*vornMgmt_, record);
        }
    }
    // Stored in the member instead of a local variable, because getAuthVectorResult searches it
    // later.
    signedAuthVectors_ = replyVectors(p);
    VornCoreUkpY& z = *clientY_;
    z.update("XU", p);
    z.update(core.getAuthId());
    z.updateStatus(status, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    z.update(engine_.getOutputEncryptedParameters());
    if (oMethod == VornObjectMethod::VOM_READ) {
        // A read that names no object lists the names of all the identity's objects.
        const auto input = engine_.getActionInputRecord();
        // The list is produced when there is no input record, when it is empty, or when it carries
        // no object name. A read that names an object skips this block.
        if (!input || input->isClearEmpty() || !input->isActionParameter(VornObjectParameter::VO_PAR_OBJECT_NAME)) {
            // The bound is inclusive, as it is the last index and not a count: a last index of 2
            // visits 0, 1 and 2, and -1 visits nothing.
            for (std::int32_t i = 0; i <= record.getLastExtObjectIndex(); ++i) {
                const auto object = record.getExtObjectRecord(i);
                // An index without an object contributes an absent name, so the loop does not stop
                // at gaps.
                const OptChars name = object ? object->getObjectName() : OptChars();
                z.update(name, p);
                if (auto wire = R5.doR5ExObjectName(name)) {
                    part->getExtObjectName().push_back(std::move(*wire));
                }
            }
        }
    }
    if (version >= 3) {
        z.update(management ? &*management : nullptr);
        z.updateInputType(core.getInputType(), p);
        z.update(&signedAuthVectors_, p);
    }
    // Same three variants as in ie2, placed after the management fields; the server's signature
    // then closes the transcript.
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            z.update(rs_).update(R5.doVornEnX(xu2.getEX()));
            break;
        case APTypeName::AP_5_UKP2:
            z.update(dhPublicKey_).update(serverDhPublicKey_).update(dhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            z.update(commitEncoded_).update(schnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    z.update(R5.doVornSignedItem(xu2.getSY()));
    if (version >= 3) {
        part->setMgmtVorn(R5.doR5MgmtVorn(management ? &*management : nullptr, version));
        part->setVornInputType(R5.doR5VornInputType(core.getInputType()));
        for (const auto& v : signedAuthVectors_) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    if (!engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            // signedZ_ is needed once more after sending: xuwrCheck hashes it to verify the
            // server's first wait answer.
            signedZ_ = record.doUkpSign(z.getY());
            break;
        case APTypeName::AP_6_UKP3: {
            const auto proof = record.doSchnorrVornProof(z.getY(), required(required(vornCommit_).getR()));
            signedZ_ = required(proof.getS()).toByteArray();
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    part->setSZ(R5.doR5SignedZ(signedZ_));
    return part;
}

// Signs one wait round. The fields of the round are collected in a transcript of their own, whose
// value is appended to clientY_; that still holds the previous step, so the signature covers both
// and the rounds form a chain.
std::shared_ptr<XuwType> VornCoreAuthMethod4::xuw(VornCoreIdRecord& record, const KELMARresponse& response) {
    const XuwrType& xuwr = required(response.getXuwr());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    if (!clientY_) {
        unsupported();
    }
    auto part = std::make_shared<XuwType>();
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.multiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    AuthVectors vectors;
    // The list is signed at any version, while hashing and sending it are limited to version 3 and
    // later.
    if (!engine_.getInputAuthVector().empty()) {
        vectors = *doVectorAuthentication(&engine_.getInputAuthVector(), p);
    }
    VornCoreUkpY round;
    round.updateStatus(engine_.getStatusVorn(), p);
    round.update(engine_.getOutputEncryptedParameters());
    if (version >= 3) {
        round.update(&vectors, p);
    }
    // The server's last signature enters the round, which ties our message to the answer it
    // follows.
    round.update(R5.doVornSignedItem(xuwr.getSY()));
    clientY_->update(round.getY());
    // A plain signature for all methods: the commitment of the exchange has been used by xu2, and
    // wait rounds make no new one.
    signedZ_ = record.doUkpSign(clientY_->getY());
    part->setSZ(R5.doR5SignedZ(signedZ_));
    if (!engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    if (version >= 3) {
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    part->setStatusVorn(R5.doR5StatusVORN(engine_.getStatusVorn()));
    // The next round's transcript starts with this one's fields.
    clientY_.emplace();
    // With round values R1, R2 and R3, the second round is signed over R1 then R2 and the third
    // over R2 then R3. The server has to restart its chain in the same way.
    clientY_->update(round.getY());
    return part;
}

// Verifies the server's answer to a wait round, moves the server chain on and evaluates the
// returned vectors. xuwr must be checked after xuw has signed, because signedZ_ of that round is
// part of the hash.
void VornCoreAuthMethod4::xuwrCheck(VornCoreIdRecord& record, const KELMARresponse& response) {
    // The cast gives access to the getter for the vector list; the part is read here and not
    // modified.
    XuwrType& xuwr = const_cast<XuwrType&>(required(response.getXuwr()));
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = outVersion();
    if (!serverY_) {
        unsupported();
    }
    if (xuwr.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(xuwr.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    AuthVectors received;
    for (const auto& item : xuwr.getAuthenticationVector()) {
        // Items the converter cannot turn into a vector are left out, so the list holds no null
        // entries.
        if (auto v = R5.doVornAuthVectorItem(item.get(), version)) {
            received.push_back(std::move(v));
        }
    }
    VornCoreUkpY round;
    round.updateStatus(R5.doVornStatusSP(xuwr.getStatusSp()), p);
    round.update(engine_.getInputEncryptedParameters());
    // The server's vectors join the hash from version 5, while xuw hashes the client's from
    // version 3. The two limits are separate rules.
    if (version >= 5) {
        round.update(&received, p);
    }
    round.update(signedZ_);
    // As in xuw, the round value is added to the chain that still holds the previous step, and the
    // signature is checked over both.
    serverY_->update(round.getY());
    const OptBytes sY = R5.doVornSignedItem(xuwr.getSY());
    requireProof([&] { return record.doUkpVerify(serverY_->getY(), sY); });
    // The chain restarts after the proof has held, so a failed check leaves the previous state in
    // place instead of a half-finished new one.
    serverY_.emplace();
    serverY_->update(round.getY());
    // Results and decrypted parameters reach the engine after requireProof, never from a message
    // whose signature failed.
    engine_.setAuthVectorResult(doVectorAuthenticationEvaluation(received, &engine_.getReferenceAuthVector(), p));
    if (!engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
}

// The primary exchange evaluates with sessionKey_; the secondary counterpart shares the same code
// and passes its own key.
std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>>
VornCoreAuthMethod4::doVectorAuthenticationEvaluation(const AuthVectors& received, const AuthVectors* reference,
                                                      const VornCoreSecurityProfile& profile) const {
    return evaluate(received, reference, profile, sessionKey_);
}

std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> VornCoreAuthMethod4::evaluate(
    const AuthVectors& received, const AuthVectors* reference, const VornCoreSecurityProfile& profile,
    const OptBytes& key) const {
    // Nothing received gives nullopt, which differs from an empty result list, the sign that
    // vectors came but matched no reference. This test comes first, so a null reference is
    // accepted as long as nothing was received.
    if (received.empty()) {
        return std::nullopt;
    }
    if (reference == nullptr) {
        unsupported();
    }
    // A locked factor is reported as a MAC over the encoded VORN_RC_LLF status instead of the
    // expected value, so this is the second candidate each answer is tried against.
    const Bytes locked = VornCoreTextCoding::encode(VornReturnCode(VornReturnCode::VORN_RC_LLF).getValue(), codingOf(profile));
    std::vector<std::shared_ptr<VornCoreAuthVectorResult>> results;
    // The reference list drives the loop, so the results follow its order. With references of
    // types A and B and answers of types B and C there is one result, for B: the missing A is not
    // counted as a failure, and C is ignored.
    for (const auto& expected : *reference) {
        if (!expected) {
            continue;
        }
        // Takes the first answer of the type; a duplicate further on has no effect. The null test
        // guards against empty entries.
        const auto found = std::find_if(received.begin(), received.end(), [&](const auto& v) {
            return v && v->getType() == expected->getType();
        });
        if (found == received.end()) {
            continue;
        }
        auto result = std::make_shared<VornCoreAuthVectorResult>();
        // The result is identified by the type of the vector, not by its position in either list.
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

// ------------------------------------------------------------------ secondary exchange

std::int32_t VornCoreAuthMethod4::secondaryVersion() const { return engine_.getVornCore().getSecondaryOutVersion(); }

// Opens the secondary exchange; our opening value travels in an Sx2 part. Its counters, keys and
// transcripts are the sec members, so a primary exchange in progress keeps its own.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::sx1r(const VornCoreIdRecord& record) {
    const VornCoreSecurityProfile& p = profileOf(record);
    secDecryptCounter_ = 0;
    secEncryptCounter_ = 0;
    // Remembers the error count at the start, so failures added during this exchange can be told
    // from earlier ones, although checkErrorCount_ is shared with the primary side.
    secFailuresAtStart_ = checkErrorCount_;
    const VornReturnCode status = record.getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REVOKED
                                      ? VornReturnCode::VORN_RC_PIR
                                      : VornReturnCode::VORN_RC_OK;
    auto part = std::make_shared<Sx2Type>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    // Repeats the work of openingValue for the sec members. Calling that method would overwrite
    // rs_, keyAgree_ or vornCommit_, which the primary exchange may still need.
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            wipe(secRs_);
            secRs_ = VornCoreMath::getNewRs(p);
            part->setRs2(R5.doR5Rs(secRs_));
            break;
        case APTypeName::AP_5_UKP2: {
            auto step1 = VornCoreMath::keyAgreementProtocolStep1(p);
            secKeyAgree_ = step1.getKeyAgree();
            secDhPublicKey_ = step1.getPubKey();
            part->setDhpuk1(R5.doR5PubKey(secDhPublicKey_));
            // Has to be emptied because sx2r hashes secRs_ for all methods; a value from an
            // earlier AP_4_UKP exchange would change the transcript.
            secRs_.reset();
            break;
        }
        case APTypeName::AP_6_UKP3:
            secVornCommit_ = VornCoreMath::genVornCommit(p);
            secCommitEncoded_ = required(secVornCommit_->getVornCommit()).getEncoded();
            part->setVornCommit(R5.doR5Rs(secCommitEncoded_));
            secRs_.reset();
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setSx2(std::move(part));
    return request;
}

// Secondary counterpart of iu2check: it works on the sec members, takes its limits from
// secondaryVersion and hashes getAuthId2 in place of getAuthId. sx1r must have run, and sx2r uses
// the secClientY_ created here.
void VornCoreAuthMethod4::sx2rCheck(VornCoreIdRecord& record, const KELMARresponse& response, std::string_view label) {
    const Sx2RType& sx2r = required(response.getSx2R());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (version > 7 && sx2r.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(sx2r.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    secServerDhPublicKey_.reset();
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            break;
        case APTypeName::AP_5_UKP2:
            // Checked before the old secret is wiped, as in completeAgreement, which cannot be
            // used here because it writes the primary members.
            if (!sx2r.getDhpuk2()) {
                unsupported();
            }
            secServerDhPublicKey_ = R5.doVornPubKey(sx2r.getDhpuk2().get());
            wipe(secDhSecret_);
            secDhSecret_ = VornCoreMath::keyAgreementProtocolStep3(required(secServerDhPublicKey_),
                                                                   required(secKeyAgree_), p);
            feedEntropy(secServerDhPublicKey_);
            break;
        case APTypeName::AP_6_UKP3:
            secSchnorrE_ = R5.doVornEnX(sx2r.getSchnorrE());
            // As in the primary exchanges, the session key is derived ahead of the transcript,
            // which ends with it for this method.
            secKdf_ = record.doUkpVerifyKDF(required(secSchnorrE_), required(R5.doVornSignedItem(sx2r.getSY())),
                                            required(required(secVornCommit_).getR()));
            wipe(secSessionKey_);
            secSessionKey_ = secKdf_->getSessionKey();
            feedEntropy(secSchnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    secServerY_.emplace();
    secClientY_.emplace();
    VornCoreUkpY& y = *secServerY_;
    y.update(label, p);
    y.update(core.getAuthId2());
    y.update(R5.doVornSpId(sx2r.getSpId()), p);
    y.update(record.getUid());
    if (version > 7) {
        const auto received = R5.doVornEncryptedAction(sx2r.getExtObject().get(), version);
        if (received) {
            y.update(*received);
        }
    }
    const OptBytes ex = R5.doVornEnX(sx2r.getEX());
    // The same values as in appendVariant, taken from the sec members.
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            y.update(secRs_).update(ex);
            break;
        case APTypeName::AP_5_UKP2:
            y.update(secDhPublicKey_).update(secServerDhPublicKey_).update(secDhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            y.update(secSessionKey_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    // From here on the server is proven; the session key for AP_4_UKP and AP_5_UKP2 is installed
    // below this point.
    requireProof([&] {
        return p.getMethodIndex() == APTypeName::AP_6_UKP3
                   ? record.doUkpVerifyFINAL(y.getY(), required(secSchnorrE_), required(secKdf_))
                   : record.doUkpVerify(y.getY(), R5.doVornSignedItem(sx2r.getSY()));
    });
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP: {
            // As in the primary exchanges: an EX the identity's key cannot
            // open is counted and replaced by a random key, never used as sent.
            OptBytes key;
            try {
                key = record.doUkpDecryptMessage(ex);
            } catch (const std::exception&) {
                key.reset();
            }
            if (!key) {
                // Raises the shared counter, so a bad key in the secondary exchange also makes a
                // later aok return -1.
                ++checkErrorCount_;
                // A bit length of 256 gives 32 bytes and 4 gives 16, since 4 / 8 would be 0.
                const std::int32_t length = p.getSymetricKeyLength() >= 8 ? p.getSymetricKeyLength() / 8 : 16;
                key = VornCryptoServices::generateRandom(length);
            }
            wipe(secSessionKey_);
            secSessionKey_ = std::move(key);
            feedEntropy(secSessionKey_);
            break;
        }
        case APTypeName::AP_5_UKP2:
            wipe(secSessionKey_);
            // A copy, because sx2r hashes secDhSecret_ again for its own transcript.
            secSessionKey_ = secDhSecret_;
            break;
        case APTypeName::AP_6_UKP3:
            wipe(secSessionKey_);
            secSessionKey_ = required(secKdf_).getSessionKey();
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    if (version > 7 && sx2r.getExtObject()) {
        engine_.setAllActionInputRecords(
            engine_.secMultiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    // The engine receives the secondary key through the same setter that ii2check and xu2check
    // use, so it replaces a key set there.
    engine_.setPrimarySessionKey(secSessionKey_);
}

// Builds the signed Sx3 answer to the message checked by sx2rCheck. Preparations that can add
// vectors or action parameters come first, then signing and encryption, then the transcript, and
// finally the message from the very same values.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::sx2r(VornCoreIdRecord& record, const KELMARresponse& response,
                                                      std::string_view label, bool dynamicAnticopy) {
    const Sx2RType& sx2r = required(response.getSx2R());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    VornCoreRunPort& core = engine_.getVornCore();
    if (!secClientY_) {
        unsupported();
    }
    const VornReturnCode status = engine_.getStatusVorn();
    auto part = std::make_shared<Sx3Type>();
    if (version >= 5) {
        // A key that is not genuine never advances the stored anti-copy values.
        if (dynamicAnticopy) {
            if (!secondaryCheckFailed()) {
                Bytes key = VornCoreMath::doUkpAnticopyKey(secSessionKey_, p);
                engine_.prepareAnticopy(record, key);
                SecureBytes::wipe(key);
                engine_.anticopyIsPrepared(record.getSpid());
            }
        } else {
            // Without dynamic anti-copy the server is told so by an action parameter. It has to be
            // added before the output records are encrypted below, or it would miss this message.
            engine_.getActionOutputRecord().addActionParameter(VornObjectParameter::VOMP_NO_DYNAMIC_ANTICOPY);
        }
    }
    // Needs both version 10 and a value in the engine. It runs ahead of the vector signing, like
    // prepareRfVerification after it.
    if (version >= 10 && engine_.getValueK()) {
        engine_.prepareLocalLinkAntiAttack(&record, engine_.getValueK(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                           version);
    }
    if (version >= 10) {
        engine_.prepareRfVerification(record);
    }
    // The pointer is non-null, so the empty list is just a formal fallback. The version limit is
    // applied later, where the vectors are hashed and sent.
    const AuthVectors vectors = secVectorAuthentication(&engine_.getInputAuthVector(), p).value_or(AuthVectors());
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.secMultiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& z = *secClientY_;
    z.update(label, p);
    z.update(core.getAuthId2());
    z.updateStatus(status, p);
    z.update(record.getSpid(), p);
    z.update(record.getUid());
    // Hashed for all three methods; sx1r leaves it empty unless the method is AP_4_UKP. That is
    // why the AP_4_UKP case below adds EX alone.
    z.update(secRs_);
    z.update(engine_.getOutputEncryptedParameters());
    // The vectors are hashed from version 5, the same limit under which they are sent at the end.
    if (version >= 5) {
        z.update(&vectors, p);
    }
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
            z.update(R5.doVornEnX(sx2r.getEX()));
            break;
        case APTypeName::AP_5_UKP2:
            z.update(secDhPublicKey_).update(secServerDhPublicKey_).update(secDhSecret_);
            break;
        case APTypeName::AP_6_UKP3:
            z.update(secCommitEncoded_).update(secSchnorrE_);
            break;
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    z.update(R5.doVornSignedItem(sx2r.getSY()));
    if (!engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    part->setStatusVorn(R5.doR5StatusVORN(status));
    part->setUid(R5.doR5Uid(record.getUid()));
    switch (p.getMethodIndex()) {
        case APTypeName::AP_4_UKP:
        case APTypeName::AP_5_UKP2:
            secSignedZ_ = record.doUkpSign(z.getY());
            break;
        case APTypeName::AP_6_UKP3: {
            const auto proof = record.doSchnorrVornProof(z.getY(), required(required(secVornCommit_).getR()));
            // Kept like signedZ_ on the primary side: sx3r and sxwrCheck hash it to verify what
            // the server sends next.
            secSignedZ_ = required(proof.getS()).toByteArray();
            break;
        }
        case APTypeName::AP_UNKNOWN:
            unsupported();
    }
    part->setSZ(R5.doR5SignedZ(secSignedZ_));
    if (version >= 5) {
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setSx3(std::move(part));
    return request;
}

// Verifies the server's closing message of the secondary exchange and then releases the result
// key. It continues the secServerY_ from sx2rCheck and needs the signature that sx2r, or a later
// sxw, stored.
void VornCoreAuthMethod4::sx3r(VornCoreIdRecord& record, VornCoreRunPort& core, const KELMARresponse& response) {
    const Sx3RType& sx3r = required(response.getSx3R());
    // The result is not used; the call makes a record without a profile throw before any state
    // changes.
    profileOf(record);
    const std::int32_t version = secondaryVersion();
    if (!secServerY_) {
        unsupported();
    }
    if (sx3r.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(sx3r.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    VornCoreUkpY& y = *secServerY_;
    y.update(engine_.getInputEncryptedParameters());
    y.update(secSignedZ_);
    const OptBytes sY = R5.doVornSignedItem(sx3r.getSY());
    // Covers the encrypted parameters and our last signature in one check, so a closing message
    // for another exchange fails here.
    requireProof([&] { return record.doUkpVerify(y.getY(), sY); });
    // Under a session key that is not genuine nothing the server sent can be read.
    if (!engine_.isInputEncryptedEmpty() && !secondaryCheckFailed()) {
        engine_.setAllActionInputRecords(
            engine_.secMultiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    // Reached after the proof has held, since requireProof throws otherwise.
    generateSecondaryResultKeys(record, core);
}

// A profile with an authentication key length of 0 or less asks for no key, and then nothing is
// set in the run.
void VornCoreAuthMethod4::generateSecondaryResultKeys(const VornCoreIdRecord& record, VornCoreRunPort& core) {
    const VornCoreSecurityProfile& p = profileOf(record);
    // A key derived from a session key that is not genuine is never handed out.
    if (p.getAuthKeyLength() > 0 && !secondaryCheckFailed()) {
        Bytes key = VornCoreMath::doUkpAuthKey(secSessionKey_, p);
        core.setSecAuthKey(key);
        // The local copy is overwritten once the run has been given the key.
        SecureBytes::wipe(key);
    }
}

// Wait round of the secondary exchange. It chains as xuw does: the round value is appended to
// secClientY_, the result is signed, and the transcript restarts with the round value alone.
// previous is the server's last wait answer, whose signature is included.
VornCoreAuthMethod4::Request VornCoreAuthMethod4::sxw(VornCoreIdRecord& record, const KELMARresponse& previous) {
    const SxwrType& last = required(previous.getSxwr());
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    if (!secClientY_) {
        unsupported();
    }
    auto request = std::make_shared<KELMARrequest>();
    // With no output records the engine's stored parameters are left as they are, and that stored
    // list is what the round hashes.
    if (!engine_.getActionOutputRecord().isClearEmpty()) {
        engine_.setOutputEncryptedParameters(
            engine_.secMultiEncryptActionParameters(engine_.getAllActionOutputRecords(), &record).value_or(
                VornCoreEngine::EncryptedParameters()));
    }
    const AuthVectors vectors = secVectorAuthentication(&engine_.getInputAuthVector(), p).value_or(AuthVectors());
    auto part = std::make_shared<SxwType>();
    VornCoreUkpY round;
    round.updateStatus(engine_.getStatusVorn(), p);
    round.update(engine_.getOutputEncryptedParameters());
    if (version >= 5) {
        round.update(&vectors, p);
    }
    round.update(R5.doVornSignedItem(last.getSY()));
    secClientY_->update(round.getY());
    // Stored for sxwrCheck, where the server's answer has to include this signature.
    secSignedZ_ = record.doUkpSign(secClientY_->getY());
    part->setSZ(R5.doR5SignedZ(secSignedZ_));
    if (!engine_.isOutputEncryptedEmpty()) {
        part->setExtObject(R5.doR5EncryptedAction(&engine_.getOutputEncryptedParameters(), version));
    }
    // From version 3 the vectors travel; only from 5 are they signed.
    if (version >= 3) {
        for (const auto& v : vectors) {
            if (auto item = R5.doR5AuthVectorItem(v.get(), version)) {
                part->getAuthenticationVector().push_back(std::move(item));
            }
        }
    }
    part->setStatusVorn(R5.doR5StatusVORN(engine_.getStatusVorn()));
    request->setSxw(std::move(part));
    // The restart belongs after signing, which still needs the previous round in the chain.
    secClientY_.emplace();
    secClientY_->update(round.getY());
    return request;
}

// Verifies the server's wait answer in the secondary exchange; the order is collect, hash, prove,
// restart the chain, evaluate. It needs the signature stored by sxw or sx2r.
void VornCoreAuthMethod4::sxwrCheck(VornCoreIdRecord& record, const KELMARresponse& response) {
    SxwrType& sxwr = const_cast<SxwrType&>(required(response.getSxwr()));
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = secondaryVersion();
    if (!secServerY_) {
        unsupported();
    }
    if (sxwr.getExtObject()) {
        engine_.setInputEncryptedParameters(
            R5.doVornEncryptedAction(sxwr.getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
    }
    AuthVectors received;
    for (const auto& item : sxwr.getAuthenticationVector()) {
        if (auto v = R5.doVornAuthVectorItem(item.get(), version)) {
            received.push_back(std::move(v));
        }
    }
    VornCoreUkpY round;
    // The status is hashed just when the server sent one, whereas xuwrCheck adds it without this
    // test.
    if (sxwr.getStatusSp()) {
        round.updateStatus(R5.doVornStatusSP(sxwr.getStatusSp()), p);
    }
    round.update(engine_.getInputEncryptedParameters());
    // Above 4 is the same limit as the version 5 used in sxw.
    if (version > 4) {
        round.update(&received, p);
    }
    round.update(secSignedZ_);
    secServerY_->update(round.getY());
    const OptBytes sY = R5.doVornSignedItem(sxwr.getSY());
    requireProof([&] { return record.doUkpVerify(secServerY_->getY(), sY); });
    // As in xuwrCheck, the old chain is given up after the proof, never before it.
    secServerY_.emplace();
    secServerY_->update(round.getY());
    engine_.setAuthVectorResult(secVectorAuthenticationEvaluation(received, &engine_.getReferenceAuthVector(), p));
    // The signature proves the sender, but not that our session key is the right one; after a
    // counted key failure the parameters cannot be read and are skipped.
    if (!engine_.isInputEncryptedEmpty() && !secondaryCheckFailed()) {
        engine_.setAllActionInputRecords(
            engine_.secMultiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
}

std::optional<VornCoreAuthMethod4::AuthVectors> VornCoreAuthMethod4::secVectorAuthentication(
    const AuthVectors* vectors, const VornCoreSecurityProfile& profile) const {
    if (vectors == nullptr) {
        return std::nullopt;
    }
    AuthVectors out;
    for (const auto& in : *vectors) {
        // New objects again, so the engine's input vectors stay unsigned and the primary exchange
        // can sign them with its own key.
        auto v = std::make_shared<VornCoreAuthVector>();
        v->setType(in->getType());
        v->setSecondaryIndex(in->getSecondaryIndex());
        v->setAuthValue(VornCoreMath::doSessionUkpSign(in->getAuthValue(), secSessionKey_, profile));
        out.push_back(std::move(v));
    }
    return out;
}

std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>>
VornCoreAuthMethod4::secVectorAuthenticationEvaluation(const AuthVectors& received, const AuthVectors* reference,
                                                       const VornCoreSecurityProfile& profile) const {
    // Shares evaluate with the primary side; the key is the sole difference.
    return evaluate(received, reference, profile, secSessionKey_);
}

// ------------------------------------------------------------------ final acknowledgement

std::int32_t VornCoreAuthMethod4::aok(VornCoreIdRecord& record, VornCoreRunPort& core, const KELMARresponse& response) {
    // Ends the primary exchange. It returns 1 on success and -1 when a session key failure was
    // counted earlier, and it throws when the server's last signature does not hold. Key,
    // management data and decrypted actions are handed over at the end.
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = core.getOutVersion();
    // This is where failures counted along the way take effect: the run's key is cleared, the user
    // is warned, and the final message is not looked at any more.
    if (checkErrorCount_ > 0) {
        core.setAuthKey(std::nullopt);
        core.getIO().displayEmergencyWarning(VornCoreMessageCode::FAKED_SERVICE_PROVIDER);
        return -1;
    }
    // The key is derived here but handed to the run only once the server's
    // final signature held.
    OptBytes authKey;
    // A length of 0 or less leaves authKey empty, and the run's key is then not set at the end.
    if (p.getAuthKeyLength() > 0) {
        authKey = VornCoreMath::doUkpAuthKey(sessionKey_, p);
    }
    if (const auto& aok = response.getAok()) {
        if (!serverY_) {
            unsupported();
        }
        VornCoreUkpY& y = *serverY_;
        // Here the name comes before the return status, while ii3 hashes it after the statuses.
        // Both orders are fixed by their message.
        if (aok->getVornReturnName()) {
            const OptChars name = R5.doVornReturnName(aok->getVornReturnName());
            y.update(name, p);
            core.setVornReturnName(name);
        }
        if (aok->getExtObject()) {
            engine_.setInputEncryptedParameters(
                R5.doVornEncryptedAction(aok->getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
        }
        if (version >= 6) {
            y.updateStatus(R5.doVornStatusSP(aok->getReturnStatus()), p);
        }
        y.update(engine_.getInputEncryptedParameters());
        // From version 3 the signature is checked in any case. In version 2 it is checked when
        // there is a return name in the run or an extended object; with neither of them the check
        // is skipped.
        const bool checked = version >= 3 || core.getVornReturnName() || aok->getExtObject();
        if (version >= 3) {
            // Links the acknowledgement to the last message we signed, for example the one from
            // iu2 or ic3.
            y.update(signedZ_);
        }
        if (checked) {
            // Written out instead of using requireProof, because a failure here must also wipe the
            // derived key, clear the run's key and skip the warning below version 3.
            bool proved = false;
            try {
                proved = record.doUkpVerify(y.getY(), R5.doVornSignedItem(aok->getSY()));
            } catch (const std::exception&) {
                proved = false;
            }
            if (!proved) {
                // Both copies go before the throw, since the code that normally wipes authKey is
                // not reached.
                wipe(authKey);
                core.setAuthKey(std::nullopt);
                if (version >= 3) {
                    core.getIO().displayEmergencyWarning(VornCoreMessageCode::FAKED_SERVICE_PROVIDER);
                }
                throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
            }
        }
    }
    if (authKey) {
        // Handed over after the check, then the local copy is overwritten.
        core.setAuthKey(authKey);
        wipe(authKey);
    }
    // Set when a reply sent management data, so the record takes on the new values once the server
    // has acknowledged them. iu2, ic3, ie2 and xu2 leave it empty from version 3 on when nothing
    // changed.
    if (vornMgmt_) {
        record.setVornMgmt(vornMgmt_);
    }
    // Left for last, so parameters from the acknowledgement are decrypted once its checks are
    // behind us.
    if (!engine_.isInputEncryptedEmpty()) {
        engine_.setAllActionInputRecords(engine_.multiDecryptActionParameters(engine_.getInputEncryptedParameters(), record));
    }
    return 1;
}

}  // namespace vorn
