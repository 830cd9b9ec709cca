/*
 * Runs the binding exchange with the server. start posts the binding request, repeats it while the
 * verdict asks for that, and ends in local processing, in a QR display followed by polling, or in
 * a result given to the environment. verifyResponse sets versionIndex_, transcript_ and
 * sessionSecret_, and the later checks, key digests and polls build on them. The key pair is
 * shared by the whole process and must be powered on before an exchange that posts. One deadline
 * spans all rounds, and the session secret is wiped when start ends.
 */
#include "transport/VornProxyBindingControl.h"

#include <openssl/crypto.h>

#include <exception>
#include <future>
#include <utility>

#include "core/convertors/BindingConvertor.h"
#include "core/VornCoreConstants.h"
#include "core/VornCoreMath.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/protocol/VornCoreUkpY.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecretValue.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/log/ExceptionListener.h"
#include "platform/run/Clock.h"
#include "protocol/messages/parts/EmptyType.h"
#include "transport/BindingCore.h"
#include "transport/TransportSettings.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/protocol/VornFinalActionType.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using RetCode = VornReturnCode;

// The binding key pair. Power-on starts making it on a worker of its own (an
// RSA key takes longer than a process's start), so that the first request
// that needs it waits only for what is left; afterwards it is only read. A
// later power-on makes a new one.
struct MadePair {
    std::shared_ptr<const AsymmetricKeyPair> pair;
    Bytes encodedPublicKey;
};

// The mutex guards the future, not the generation: readers copy the future under the lock and wait
// for its result after letting go.
struct KeyHolder {
    std::mutex mutex;
    std::shared_future<std::shared_ptr<const MadePair>> made;  // valid once powered on
};

KeyHolder& keys() {
    // OpenSSL and its providers are set up first, so that they are still
    // there when the holder, at exit, waits for a pair being made.
    CryptoAdapter::loadProviders();
    static KeyHolder holder;
    return holder;
}

// The pair, waited for where it is still being made; null before power-on.
// A failed generation fails here, in the request that needs the key.
std::shared_ptr<const MadePair> madePair() {
    // Copied out so that get(), which can block for the whole generation, runs without the lock
    // and does not hold up powerOn or isPoweredOn.
    std::shared_future<std::shared_ptr<const MadePair>> made;
    {
        std::lock_guard lock(keys().mutex);
        made = keys().made;
    }
    return made.valid() ? made.get() : nullptr;
}

// The caller shares ownership, so the pair stays alive even if a later power-on replaces the one
// held.
std::shared_ptr<const AsymmetricKeyPair> keyPair() {
    const std::shared_ptr<const MadePair> made = madePair();
    return made ? made->pair : nullptr;
}

bool isLocalVerdict(RetCode code) {
    return code == RetCode::VUX_RC_SLP || code == RetCode::VUX_RC_SLP_TLS;
}

// These verdicts lead into qrPhase. Which certificates enter the key is decided apart from this,
// in doVpBindingKey.
bool isQrVerdict(RetCode code) {
    return code == RetCode::VUX_RC_DLQ || code == RetCode::VUX_RC_DLQ_TLS || code == RetCode::VUX_RC_DLQ_CERT ||
           code == RetCode::VUX_RC_DLQ_CERT0 || code == RetCode::VUX_RC_DLQ_CERT2 || code == RetCode::VUX_RC_DLQ_CERT3;
}

// For these inputs runExchange goes straight to local processing: no binding id, module list or
// key pair is needed and no binding request is posted.
bool skipsBinding(VornInputType type) {
    return type == VornInputType::VORN_INP_TYPE_QR_CODE || type == VornInputType::VORN_INP_TYPE_ANDROID_QR_CODE ||
           type == VornInputType::VORN_INP_TYPE_IOS_QR_CODE ||
           type == VornInputType::VORN_INP_TYPE_IOS_PUSH_NOTIFICATION ||
           type == VornInputType::VORN_INP_TYPE_ANDROID_PUSH_NOTIFICATION;
}

// The older generic channel a "1.0" server knows.
VornInputType generic(VornInputType type) {
    if (type == VornInputType::VORN_INP_TYPE_ANDROID_URI_SCHEMA || type == VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA) {
        return VornInputType::VORN_INP_TYPE_URI_SCHEMA;
    }
    if (type == VornInputType::VORN_INP_TYPE_ANDROID_QR_CODE || type == VornInputType::VORN_INP_TYPE_IOS_QR_CODE) {
        return VornInputType::VORN_INP_TYPE_QR_CODE;
    }
    return type;
}

// OPENSSL_cleanse overwrites the bytes in a way the compiler does not drop, and this must come
// before reset frees them. Absent and empty values are accepted, and the value is absent
// afterwards.
void wipe(OptBytes& secret) {
    if (secret && !secret->empty()) {
        OPENSSL_cleanse(secret->data(), secret->size());
    }
    secret.reset();
}

}  // namespace

VornProxyBindingControl::VornProxyBindingControl(std::shared_ptr<VornSender> sender, BindingCoreIOEnv& ioEnv,
                                                 std::string vuxUrl)
    : ioEnv_(ioEnv), sender_(std::move(sender)), vuxUrl_(std::move(vuxUrl)) {}

VornProxyBindingControl::~VornProxyBindingControl() {
    wipe(sessionSecret_);
}

// --- key pair

void VornProxyBindingControl::powerOn() {
    // The async policy forces a thread of its own; the default policy could put the work off until
    // the first get(). An exception in the worker is kept in the future and thrown again by each
    // get().
    std::shared_future<std::shared_ptr<const MadePair>> made =
        std::async(std::launch::async, [] {
            auto pair = std::make_shared<const AsymmetricKeyPair>(getNewKeyPair());
            Bytes encoded = CryptoAdapter::encodePublicKey(pair->publicKey.get());
            return std::make_shared<const MadePair>(MadePair{std::move(pair), std::move(encoded)});
        }).share();
    // Declared outside the locked block so that it is destroyed after the lock is released.
    // Dropping the last reference to a std::async result blocks until its task ends, and under the
    // lock that would stall the readers of the key.
    std::shared_future<std::shared_ptr<const MadePair>> previous;
    {
        std::lock_guard lock(keys().mutex);
        previous = std::exchange(keys().made, std::move(made));
    }
    // The one before, if still being made, is waited for here, outside the lock.
}

AsymmetricKeyPair VornProxyBindingControl::getNewKeyPair() {
    VornCoreSecurityProfile profile;
    profile.setAsymetricKeyAlgorithm(std::string(BindingCore::getAsymetricKeyAlgorithm()));
    profile.setAsymetricKeySize(BindingCore::getAsymetricKeySize());
    return VornCryptoServices::generateAsymmetricKeyPair(profile);
}

// True as soon as a generation has been started, even if it is still running or has failed; the
// failure shows only when the pair is fetched.
bool VornProxyBindingControl::isPoweredOn() {
    std::lock_guard lock(keys().mutex);
    return keys().made.valid();
}

// Waits while the pair is still being made and passes on the exception of a failed generation.
// Before the first power-on it ends in unsupported().
Bytes VornProxyBindingControl::getEncodedPublicKey() {
    const std::shared_ptr<const MadePair> made = madePair();
    if (!made) {
        unsupported();
    }
    return made->encodedPublicKey;
}

// --- modules

void VornProxyBindingControl::addModulesInfo(const std::vector<std::shared_ptr<ModuleInfoType>>& modules) {
    for (const auto& module : modules) {
        addModuleInfo(module);
    }
}

// Null is ignored. Duplicates are found by pointer, not by content: the same object added on every
// start is listed once, but two objects with equal content are both listed.
void VornProxyBindingControl::addModuleInfo(const std::shared_ptr<ModuleInfoType>& module) {
    if (!module) {
        return;
    }
    std::lock_guard lock(modulesMutex_);
    for (const auto& held : modulesInfo_) {
        if (held == module) {
            return;
        }
    }
    modulesInfo_.push_back(module);
}

// Returns a copy, so callers can loop over the list without holding the lock.
std::vector<std::shared_ptr<ModuleInfoType>> VornProxyBindingControl::modules() const {
    std::lock_guard lock(modulesMutex_);
    return modulesInfo_;
}

// --- checks and digests

std::int32_t VornProxyBindingControl::getVersion(const std::optional<std::string>& version) {
    // Turns a version text into its table index, on which the version comparisons of this class
    // work. 0 means absent or not listed; the search starts at 1, so entry 0 never counts as a
    // match. A text equal to table[6] gives 6.
    if (!version) {
        return 0;
    }
    const auto& table = VornCoreConstants::R3_BINDING_INTERFACE_VERSIONS;
    for (std::int32_t index = 1; index < static_cast<std::int32_t>(table.size()); ++index) {
        if (table[static_cast<std::size_t>(index)] == *version) {
            return index;
        }
    }
    return 0;
}

bool VornProxyBindingControl::doSessionUkpVerify(const OptBytes& transcript, const OptBytes& signature,
                                                 const OptBytes& secret) {
    if (!transcript || !signature) {
        return false;
    }
    const Bytes computed = VornCryptoServices::doUkpSessionSignature(
        *transcript, secret, BindingCore::getVornProxyHmacAlgorithm(), BindingCore::getVornProxySignatureCoding());
    return VornCryptoServices::isMacEqual(computed, signature);
}

// Feeds the parts in the order given and the text last. Callers must keep their order, since it is
// part of how each key is defined.
Bytes VornProxyBindingControl::doBindingDigest(std::initializer_list<const OptBytes*> parts, const OptChars& text) {
    VornCoreUkpY y;
    for (const OptBytes* part : parts) {
        y.update(*part);
    }
    y.update(text, BindingCore::getVornProxySignatureCoding());
    // The transcript holds the keys the digest is made of.
    const SecretValue<OptBytes> transcript(y.getY());
    return *VornCryptoServices::doDigest(transcript.get(), BindingCore::getHashAlgorithm());
}

// Needs transcript_ and sessionSecret_ set for this answer. An exception while converting or
// computing is treated like a mismatch, so the caller sees one and the same error for both.
void VornProxyBindingControl::checkSignature(const KELMARbindingResponse& response) const {
    bool good = false;
    try {
        good = doSessionUkpVerify(transcript_, BindingConvertor::ref.doVpSignedItem(response.getSY()), sessionSecret_);
    } catch (const std::exception&) {
        good = false;
    }
    if (!good) {
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
}

// Checks an answer to the binding request and returns its verdict, or VORN_RC_ERR when the answer
// is refused. A signature that is present but does not match throws instead. From index 6 on a
// signature is required.
VornReturnCode VornProxyBindingControl::verifyResponse(const KELMARbindingResponse& response) {
    const auto& convertor = BindingConvertor::ref;
    const std::string_view coding = BindingCore::getVornProxySignatureCoding();
    const RetCode verdict = convertor.doVpStatusSP(response.getStatusSp());
    if (!response.getVersion()) {
        return RetCode::VORN_RC_ERR;
    }
    // The server's version becomes the working version here, before the remaining checks, and
    // later requests, polls and result mappings go by it.
    versionIndex_ = getVersion(convertor.doVpVersion(response.getVersion()));
    // A version the table does not hold (or its "UNKNOWN") is no version:
    // nothing it says is taken, least of all an unsigned answer.
    if (versionIndex_ < 3) {
        return RetCode::VORN_RC_ERR;
    }
    if (verdict == RetCode::VORN_RC_ERR || response.getErrorMessage()) {
        return RetCode::VORN_RC_ERR;
    }
    // The order is label, verdict, return status, return URL, binding id, then the encrypted
    // value. It must equal what the server signed, or checkSignature fails. Return status and URL
    // are left out when absent.
    VornCoreUkpY y;
    y.update(ProtocolLabels::BINDING_TRANSCRIPT, coding);
    y.updateStatus(verdict, coding);
    if (response.getReturnStatus()) {
        y.updateStatus(convertor.doVpStatusSP(response.getReturnStatus()), coding);
    }
    if (response.getReturnUri()) {
        y.update(convertor.doVpUrl(response.getReturnUri()), coding);
    }
    y.update(bindingId_);
    const OptBytes eX = response.getEX() ? convertor.doVpEnX(response.getEX()) : std::nullopt;
    y.update(eX);
    transcript_ = y.getY();
    // Must come before checkSignature, which computes with the secret decrypted here. An answer
    // without this value leaves the secret of an earlier round in place.
    if (eX) {
        const auto pair = keyPair();
        if (!pair) {
            unsupported();
        }
        SecureBytes::replace(sessionSecret_, VornCryptoServices::doAsymmetricMessageDecrypt(
                                                 eX, pair->privateKey, BindingCore::getVornProxyCipherTransformation()));
    }
    if (response.getSY()) {
        checkSignature(response);
    } else if (versionIndex_ >= 6) {
        return RetCode::VORN_RC_ERR;
    }
    return verdict;
}

// Checks an answer to a poll. Its version must resolve to the index already agreed: with 8 agreed,
// an answer at 7 gives VORN_RC_ERR. Below 6 the status is then returned as it stands; from 6 on
// the answer must be signed.
VornReturnCode VornProxyBindingControl::verifyStatus(const KELMARbindingResponse& response) {
    const auto& convertor = BindingConvertor::ref;
    const std::string_view coding = BindingCore::getVornProxySignatureCoding();
    const RetCode verdict = convertor.doVpStatusSP(response.getStatusSp());
    if (!response.getVersion()) {
        return RetCode::VORN_RC_ERR;
    }
    if (getVersion(convertor.doVpVersion(response.getVersion())) != versionIndex_) {
        return RetCode::VORN_RC_ERR;
    }
    if (versionIndex_ < 6) {
        return verdict;
    }
    if (response.getErrorMessage()) {
        return RetCode::VORN_RC_ERR;
    }
    // A poll's transcript is shorter than the first answer's: only the verdict and, if present,
    // the return status, with no label, URL or binding id.
    VornCoreUkpY y;
    y.updateStatus(verdict, coding);
    if (response.getReturnStatus()) {
        y.updateStatus(convertor.doVpStatusSP(response.getReturnStatus()), coding);
    }
    transcript_ = y.getY();
    // The session secret is settled by the binding answer, so a poll that brings another encrypted
    // value ends the exchange with an exception.
    if (response.getEX()) {
        throw VornSecondarySecurityException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
    }
    if (!response.getSY()) {
        return RetCode::VORN_RC_ERR;
    }
    // Throws rather than returning VORN_RC_ERR, so the exchange ends in failed() instead of the
    // caller's handling of an error verdict.
    if (!sessionSecret_) {
        throw VornSecondarySecurityException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
    }
    checkSignature(response);
    return verdict;
}

// Derives the binding key by verdict. The first match wins, and the cases differ in which
// certificates are digested along with the launch key, auth id, session secret and public key.
OptBytes VornProxyBindingControl::doVpBindingKey(const KELMARbindingResponse& response, const VornCoreInput& input) {
    const auto& convertor = BindingConvertor::ref;
    const RetCode verdict = convertor.doVpStatusSP(response.getStatusSp());
    const OptChars uri = convertor.doVpUrl(response.getReturnUri());
    const OptBytes& launchKey = input.getBindingKey();
    const OptBytes& authId = input.getAuthId();
    const OptBytes& tls = input.getTlsBindingCert();
    // Fetched ahead of the cases, so even the TLS verdicts, which do not use it, need a powered-on
    // key pair.
    const OptBytes pub = getEncodedPublicKey();
    // The launch key is returned unchanged, and may be absent.
    if (verdict == RetCode::VUX_RC_SLP_TLS || verdict == RetCode::VUX_RC_DLQ_TLS) {
        return launchKey;
    }
    if (verdict == RetCode::VUX_RC_DLQ_CERT) {
        return doBindingDigest({&launchKey, &authId, &tls, &sessionSecret_, &pub}, uri);
    }
    if (verdict == RetCode::VUX_RC_DLQ_CERT0) {
        return doBindingDigest({&launchKey, &authId, &sessionSecret_, &pub}, uri);
    }
    if (verdict == RetCode::VUX_RC_DLQ_CERT2) {
        const OptBytes server = sender_->getR3Certificate();
        return doBindingDigest({&launchKey, &authId, &server, &sessionSecret_, &pub}, uri);
    }
    // Both certificates take part, the input's before the sender's; CERT uses only the first and
    // CERT2 only the second.
    if (verdict == RetCode::VUX_RC_DLQ_CERT3) {
        const OptBytes server = sender_->getR3Certificate();
        return doBindingDigest({&launchKey, &authId, &tls, &server, &sessionSecret_, &pub}, uri);
    }
    // The remaining verdicts end here. At index 8 with a launch key the digest covers launch key,
    // secret, public key and URL; at index 7, or without a launch key, it starts with the secret.
    if (launchKey && versionIndex_ >= 8) {
        return doBindingDigest({&launchKey, &sessionSecret_, &pub}, uri);
    }
    return doBindingDigest({&sessionSecret_, &pub}, uri);
}

// Translates the return status into a final action and hands the finished result to the
// environment.
void VornProxyBindingControl::doApplyResult(const OptChars& returnUrl, const OptBytes& authId,
                                            const OptBytes& authKey, VornInputType inputType,
                                            VornReturnCode returnStatus) {
    struct Mapping {
        RetCode status;
        VornFinalActionType action;
    };
    static const Mapping kActions[] = {
        {RetCode::VORN_RC_NTD, VornFinalActionType::NOTHING_TO_DO},
        {RetCode::VORN_CC_CLOSE_VORN, VornFinalActionType::CLOSE_VORN},
        {RetCode::VORN_CC_SEND_VIA_CMD, VornFinalActionType::SEND_URL_CMD},
        {RetCode::VORN_CC_OPEN_URL, VornFinalActionType::OPEN_URL},
        {RetCode::VORN_CC_BACK_TO_CALLER, VornFinalActionType::BACK_TO_CALLER},
        {RetCode::VORN_CC_BACK_TO_QR, VornFinalActionType::BACK_TO_READER},
        {RetCode::VORN_CC_OPEN_INTERNAL_BROWSER, VornFinalActionType::OPEN_INTERNAL_BROWSER},
        {RetCode::VORN_CC_OPEN_INTERNAL_SECURED_BROWSER, VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER},
    };
    std::optional<VornFinalActionType> action;
    for (const Mapping& mapping : kActions) {
        if (mapping.status == returnStatus) {
            action = mapping.action;
            break;
        }
    }
    // A status outside the table depends on the version: VORN_RC_UNKNOWN at index 5 gives the
    // compatibility action, at index 6 it ends in unsupported().
    if (!action) {
        if (versionIndex_ > 5) {
            unsupported();
        }
        action = VornFinalActionType::VERSION_3_1_COMPATIBILITY;
    }
    auto result = std::make_shared<VornCoreResult>();
    result->setAuthId(authId);
    result->setAuthKey(authKey);
    if (returnUrl) {
        result->setVornReturnName(VornCoreChars::toUtf8(*returnUrl));
    }
    result->setVornFinalAction(action);
    ioEnv_.doApplyResult(result, inputType);
}

// --- the exchange

std::shared_ptr<KELMARbindingResponse> VornProxyBindingControl::post(const KELMARbinding& request) {
    return sender_->doRequestVUX(request, vuxUrl_);
}

// Reaching the deadline counts as past it: started at 1000000 with the default of 300000, the
// exchange is over at 1300000.
bool VornProxyBindingControl::pastDeadline() const {
    return Clock::get()->nowMillis() >= deadline_;
}

// From index 6 on doApplyResult has no action for VORN_RC_UNKNOWN, so it becomes VORN_RC_NTD here.
// Below 6 it is kept and leads to the compatibility action.
VornReturnCode VornProxyBindingControl::closingStatus(VornReturnCode returnStatus) const {
    return returnStatus == RetCode::VORN_RC_UNKNOWN && versionIndex_ >= 6 ? RetCode(RetCode::VORN_RC_NTD) : returnStatus;
}

void VornProxyBindingControl::start(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType) {
    // Cleared because failed() chooses its message by the response and clears the display by the
    // flag; values left from an earlier run would mislead it.
    bindingResponse_.reset();
    qrShown_ = false;
    deadline_ = Clock::get()->nowMillis() + TransportSettings::get()->bindingDeadlineMillis;
    try {
        runExchange(input, inputType);
    } catch (const std::exception& error) {
        failed(error);
    }
    // Reached after a normal end and after failed() alike.
    wipe(sessionSecret_);
}

void VornProxyBindingControl::runExchange(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType) {
    const auto& convertor = BindingConvertor::ref;
    if (skipsBinding(inputType)) {
        ioEnv_.doApplyResult(ioEnv_.doRequestLocalVorn(input, inputType), inputType);
        return;
    }
    addModuleInfo(ioEnv_.getVornProxyModuleInfo());
    addModuleInfo(ioEnv_.getVornModuleInfo());
    bindingId_ = input->getBindingId();
    // Without a binding id the exchange stops with a message only: nothing is posted and no result
    // is applied.
    if (!bindingId_) {
        ioEnv_.doDisplayMessage(RetCode::VORN_RC_NTD);
        return;
    }

    KELMARbinding request;
    request.setVersion(convertor.doR3BindingInterfaceVersion(versionIndex_));
    request.setBindingId(convertor.doR3AuthId(bindingId_));
    for (const auto& module : modules()) {
        request.getModuleInfo().push_back(module);
    }
    request.setVornInputType(convertor.doR3VornInputType(inputType));
    // May wait here for a key pair still being made; if its generation failed, the exception
    // surfaces here and start reports it.
    request.setVpPublicKey(convertor.doR3PubKey(getEncodedPublicKey()));

    bool steppedDown = false;
    bool repeat = false;
    do {
        repeat = false;
        // Kept in the member, not just locally, so that failed() can tell a missing answer from
        // one with an error message.
        bindingResponse_ = post(request);
        if (!bindingResponse_) {
            throw NetworkOperationException();
        }
        const KELMARbindingResponse& response = *bindingResponse_;
        const RetCode verdict = verifyResponse(response);
        if (!response.getVersion()) {
            unsupported();
        }
        const std::int32_t serverVersion = getVersion(convertor.doVpVersion(response.getVersion()));
        // An internal browser needs a server above index 9: at 9 the exchange is stopped with
        // nothing to do, at 10 it goes on.
        if (serverVersion <= 9 && inputType == VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER) {
            ioEnv_.doDisplayMessage(RetCode::VORN_RC_NTD);
            requestVuxStop(VPStatus::VP_STATUS_NO_ACTION, bindingId_);
            doApplyResult(std::nullopt, input->getAuthId(), std::nullopt, inputType, RetCode::VORN_RC_NTD);
            return;
        }
        // An answer without a status names no outcome: an error, not a silent end.
        if (!response.getStatusSp()) {
            unsupported();
        }
        const RetCode returnStatus =
            response.getReturnStatus() ? convertor.doVpStatusSP(response.getReturnStatus()) : RetCode(RetCode::VORN_RC_UNKNOWN);
        if (isLocalVerdict(verdict)) {
            // The key must be on the input before the local request receives it.
            input->setBindingKey(doVpBindingKey(response, *input));
            ioEnv_.doApplyResult(ioEnv_.doRequestLocalVorn(input, inputType), inputType);
            return;
        }
        if (isQrVerdict(verdict)) {
            qrPhase(input, inputType, response, returnStatus);
            return;
        }
        if (verdict == RetCode::VORN_RC_NTD) {
            const OptChars returnUrl = convertor.doVpUrl(response.getReturnUri());
            ioEnv_.doDisplayMessage(RetCode::VORN_RC_NTD);
            requestVuxStop(VPStatus::VP_STATUS_NO_ACTION, bindingId_);
            // From 1.1 on a verdict that names no return status is a failure.
            doApplyResult(returnUrl, input->getAuthId(), std::nullopt, inputType, returnStatus);
            return;
        }
        // The step down happens at most once, so a server that goes on refusing the version gets
        // an error message instead of an endless loop. Only version and input type change in the
        // request, for instance from the Android URI schema to the generic one; modules, binding
        // id and public key stay.
        if (verdict == RetCode::VORN_RC_UV) {
            if (steppedDown) {
                ioEnv_.doDisplayMessage(RetCode::VORN_RC_ERR);
                return;
            }
            steppedDown = true;
            versionIndex_ = STEP_DOWN_VERSION_INDEX;
            request.setVersion(convertor.doR3BindingInterfaceVersion(versionIndex_));
            request.setVornInputType(convertor.doR3VornInputType(generic(inputType)));
            repeat = true;
        } else if (verdict == RetCode::VUX_RC_WAIT_FOR_BINDING_KEY_TLS) {
            repeat = true;
            VornCoreMath::getWaitDelay(static_cast<std::int32_t>(WAIT_PAUSE_MILLIS));
        } else if (verdict == RetCode::VUX_RC_STO || verdict == RetCode::VORN_RC_ERR) {
            const OptChars returnUrl = convertor.doVpUrl(response.getReturnUri());
            ioEnv_.doDisplayMessage(RetCode::VORN_RC_ERR);
            // Unlike closingStatus, this turns an unknown return status into VORN_RC_NTD at every
            // version.
            doApplyResult(returnUrl, input->getAuthId(), std::nullopt, inputType,
                          returnStatus == RetCode::VORN_RC_UNKNOWN ? RetCode(RetCode::VORN_RC_NTD) : returnStatus);
            return;
        } else {
            unsupported();
        }
        // Looked at only when another round is due, so a final answer that arrives late is still
        // used.
        if (repeat && pastDeadline()) {
            ioEnv_.doDisplayMessage(RetCode::VUX_RC_BTO);
            doApplyResult(convertor.doVpUrl(response.getReturnUri()), input->getAuthId(), std::nullopt, inputType,
                          closingStatus(returnStatus));
            return;
        }
    } while (repeat);
}

// Posts the same poll until the verdict is no longer VUX_RC_BKA or the deadline passes. At least
// one poll is sent. A null returnStatus means the caller does not want that value.
VornProxyBindingControl::WaitOutcome VornProxyBindingControl::waitWhileBusy(const KELMARbinding& request,
                                                                            VornReturnCode* returnStatus) {
    const auto& convertor = BindingConvertor::ref;
    WaitOutcome outcome;
    for (;;) {
        const std::shared_ptr<KELMARbindingResponse> response = post(request);
        if (!response) {
            throw NetworkOperationException();
        }
        outcome.verdict = verifyStatus(*response);
        outcome.lastStatus = convertor.doVpStatusSP(response->getStatusSp());
        // Written only when an answer carries a return status, so the caller's earlier value
        // survives answers without one.
        if (returnStatus != nullptr && response->getReturnStatus()) {
            *returnStatus = convertor.doVpStatusSP(response->getReturnStatus());
        }
        if (outcome.verdict != RetCode::VUX_RC_BKA) {
            return outcome;
        }
        VornCoreMath::getWaitDelay(static_cast<std::int32_t>(WAIT_PAUSE_MILLIS));
        // Checked after the pause, so no further poll is sent once the time is up.
        if (pastDeadline()) {
            outcome.verdict = RetCode::VUX_RC_BTO;
            outcome.lastStatus = RetCode::VUX_RC_BTO;
            // Lets the caller tell the client's own time-out from a VUX_RC_BTO sent by the server,
            // since the verdict is the same.
            outcome.ownDeadline = true;
            return outcome;
        }
    }
}

// Shows the QR code, polls until the other side has acted, takes the display away and applies the
// result. The return URL comes from the binding answer, not from the polls.
void VornProxyBindingControl::qrPhase(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType,
                                      const KELMARbindingResponse& bindingResponse, VornReturnCode returnStatus) {
    const auto& convertor = BindingConvertor::ref;
    const OptChars returnUrl = convertor.doVpUrl(bindingResponse.getReturnUri());
    const SecretValue<OptBytes> bindingKey(doVpBindingKey(bindingResponse, *input));
    // Removed only after the key is derived, because doVpBindingKey reads this certificate for
    // VUX_RC_DLQ_CERT and VUX_RC_DLQ_CERT3.
    input->setTlsBindingCert(std::nullopt);
    // Set before the display call, so that failed() also clears the display when that call or a
    // later poll throws.
    qrShown_ = true;
    ioEnv_.doRequestLocalQrDisplay(input, bindingKey.get() ? *bindingKey.get() : Bytes{}, inputType);

    KELMARbinding wait;
    wait.setWait(std::make_shared<EmptyType>());
    wait.setBindingId(convertor.doR3AuthId(bindingId_));
    // Below index 6 the poll states no version.
    if (versionIndex_ >= 6) {
        wait.setVersion(convertor.doR3BindingInterfaceVersion(versionIndex_));
    }
    WaitOutcome outcome = waitWhileBusy(wait, &returnStatus);
    qrShown_ = false;
    ioEnv_.doClearLocalQrDisplay();

    // A verdict of the server that names no return status is a failure from
    // 1.1 on; only the client's own deadline ends with nothing to do.
    if (outcome.verdict == RetCode::VORN_RC_ERR || outcome.verdict == RetCode::VUX_RC_BTO) {
        ioEnv_.doDisplayMessage(outcome.verdict);
        // With no return status at index 7, the client's own time-out becomes VORN_RC_NTD and a
        // result is applied, while a time-out sent by the server stays VORN_RC_UNKNOWN and ends in
        // unsupported().
        doApplyResult(convertor.doVpUrl(bindingResponse.getReturnUri()), input->getAuthId(), std::nullopt, inputType,
                      outcome.ownDeadline ? closingStatus(returnStatus) : returnStatus);
        return;
    }
    // This status starts a second round of polls with the QR display already cleared. The null
    // argument keeps the return status of the first round, and the deadline is still the one set
    // in start.
    if (outcome.lastStatus == RetCode::VUX_RC_PIS) {
        outcome = waitWhileBusy(wait, nullptr);
        if (outcome.ownDeadline) {
            ioEnv_.doDisplayMessage(RetCode::VUX_RC_BTO);
            doApplyResult(returnUrl, input->getAuthId(), std::nullopt, inputType, closingStatus(returnStatus));
            return;
        }
    }
    SecretValue<OptBytes> authKey;
    // Without a session secret the key would rest on public values alone.
    if (outcome.lastStatus == RetCode::VORN_RC_OK && sessionSecret_) {
        const OptBytes pub = getEncodedPublicKey();
        // The order is secret, then public key, with no text.
        authKey = OptBytes(doBindingDigest({&sessionSecret_, &pub}, std::nullopt));
    }
    doApplyResult(returnUrl, input->getAuthId(), authKey.get(), inputType, returnStatus);
}

// Reports an exception from runExchange: it clears a display still shown, logs, shows a message
// and posts a stop. An exception in one of these steps skips the ones after it but does not leave
// this method.
void VornProxyBindingControl::failed(const std::exception& error) {
    try {
        if (qrShown_) {
            qrShown_ = false;
            ioEnv_.doClearLocalQrDisplay();
        }
        VornCoreMath::getRandomDelay(1);
        ExceptionListener::catchProcessException(error);
        RetCode code = RetCode::VORN_RC_ERR;
        // Tested first, because a post without an answer throws this type and also leaves
        // bindingResponse_ null; it is reported as VORN_RC_NTE, not VORN_RC_NER.
        if (dynamic_cast<const NetworkOperationException*>(&error) != nullptr) {
            code = RetCode::VORN_RC_NTE;
        } else if (!bindingResponse_) {
            code = RetCode::VORN_RC_NER;
        } else if (bindingResponse_->getErrorMessage()) {
            code = RetCode::VORN_RC_SCE;
        }
        ioEnv_.doDisplayMessage(code);
        requestVuxStop(VPStatus::VP_STATUS_ERROR, std::nullopt);
    } catch (...) {
        // The failure is already being reported; nothing more to do.
    }
}

// Only posts a stop. waitWhileBusy reads no flag set here, so a running poll goes on until an
// answer, a failure or the deadline ends it.
void VornProxyBindingControl::cancelRequest(const OptBytes& bindingId) {
    requestVuxStop(VPStatus::VP_STATUS_QR_REFUSED, bindingId);
}

void VornProxyBindingControl::requestVuxStop(VPStatus status, const OptBytes& bindingId) {
    try {
        {
            std::lock_guard lock(modulesMutex_);
            // The list is emptied so that the stop does not repeat the modules gathered for the
            // binding request.
            modulesInfo_.clear();
        }
        // The status is set before the module info is fetched, so that the info put into the stop
        // is requested under the new status.
        ioEnv_.setVornProxyStatus(status);
        addModuleInfo(ioEnv_.getVornProxyModuleInfo());
        const auto& convertor = BindingConvertor::ref;
        KELMARbinding stop;
        for (const auto& module : modules()) {
            stop.getModuleInfo().push_back(module);
        }
        stop.setBindingId(convertor.doR3AuthId(bindingId));
        for (std::int32_t count = 1;; ++count) {
            const std::shared_ptr<KELMARbindingResponse> response = post(stop);
            // Counted after the post, so at least one and at most MAX_STOP_POSTS stops are sent;
            // were the constant 3, the third answer would end the loop whatever its status.
            if (!response || response->getErrorMessage() || count >= MAX_STOP_POSTS) {
                return;
            }
            const RetCode verdict = convertor.doVpStatusSP(response->getStatusSp());
            // These statuses end the loop at once; after another one the same stop is posted again
            // without a pause.
            if (verdict == RetCode::VORN_RC_ERR || verdict == RetCode::VORN_RC_NTD || verdict == RetCode::VORN_RC_NAP) {
                return;
            }
        }
    } catch (...) {
        // A stop that cannot be delivered ends silently.
    }
}

}  // namespace vorn
