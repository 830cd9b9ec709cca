#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/run/VornCoreInput.h"
#include "core/ports/VornSender.h"
#include "crypto/keys/AsymmetricKey.h"
#include "protocol/messages/parts/KELMARbinding.h"
#include "protocol/messages/parts/KELMARbindingResponse.h"
#include "protocol/messages/parts/ModuleInfoType.h"
#include "transport/BindingCoreIOEnv.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VPStatus.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// The client side of the proxy binding for one launch request: tells the
// server this installation's modules and binding key, learns how the
// request is completed (a local run here, or the binding key shown as a QR
// code while the server waits), checks every answer's session signature and
// hands the environment a result or a message.
//
// Hardened beyond the exchange's older form: a server version outside the
// table is a refusal; only "1.0" answers may be unsigned; signatures are
// compared in constant time; without a session secret a QR phase yields no
// auth key; waits pause 200 ms between posts and all rounds share one
// deadline (a setting) that ends as a binding time-out; a failure clears the
// QR display; an answer without a status is a failure, and so is a 1.1+
// verdict that ends the request without a return status.
class VornProxyBindingControl {
public:
    // The client's binding version at start ("1.3") and after a step-down ("1.0").
    static constexpr std::int32_t CURRENT_VERSION_INDEX = 10;
    static constexpr std::int32_t STEP_DOWN_VERSION_INDEX = 5;
    static constexpr std::int64_t WAIT_PAUSE_MILLIS = 200;
    static constexpr std::int32_t MAX_STOP_POSTS = 11;

    VornProxyBindingControl(std::shared_ptr<VornSender> sender, BindingCoreIOEnv& ioEnv, std::string vuxUrl);
    ~VornProxyBindingControl();
    VornProxyBindingControl(const VornProxyBindingControl&) = delete;
    VornProxyBindingControl& operator=(const VornProxyBindingControl&) = delete;

    void addModulesInfo(const std::vector<std::shared_ptr<ModuleInfoType>>& modules);
    // The whole exchange; lets no failure escape.
    void start(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType);
    // From another thread while `start` waits in the QR phase.
    void cancelRequest(const OptBytes& bindingId);
    // Up to 11 posts; ends silently on any failure.
    void requestVuxStop(VPStatus status, const OptBytes& bindingId);

    // The process-wide RSA key pair of the binding: power-on (once, at
    // start-up) starts making it in the background; the first request that
    // needs it waits for it.
    static void powerOn();
    static AsymmetricKeyPair getNewKeyPair();
    // Whether power-on has been, also while the pair is still being made.
    static bool isPoweredOn();
    // X.509 form of the key pair's public key, sent in every binding request.
    static Bytes getEncodedPublicKey();

    // The index of a version text in the binding version table; 0 for none.
    static std::int32_t getVersion(const std::optional<std::string>& version);
    VornReturnCode verifyResponse(const KELMARbindingResponse& response);
    VornReturnCode verifyStatus(const KELMARbindingResponse& response);
    static bool doSessionUkpVerify(const OptBytes& transcript, const OptBytes& signature, const OptBytes& secret);
    // SHA-256 of the parts in order (absent ones add nothing) and the text's
    // UTF-8 bytes.
    static Bytes doBindingDigest(std::initializer_list<const OptBytes*> parts, const OptChars& text);
    OptBytes doVpBindingKey(const KELMARbindingResponse& response, const VornCoreInput& input);
    void doApplyResult(const OptChars& returnUrl, const OptBytes& authId, const OptBytes& authKey,
                       VornInputType inputType, VornReturnCode returnStatus);

    std::int32_t getVersionIndex() const { return versionIndex_; }
    void setBindingId(OptBytes bindingId) { bindingId_ = std::move(bindingId); }

private:
    // Looks at the session secret where it is held, for the test that sees it
    // replaced without a byte of the old one left.
    friend class VornProxyBindingControlProbe;

    struct WaitOutcome {
        VornReturnCode verdict = VornReturnCode::VORN_RC_UNKNOWN;
        VornReturnCode lastStatus = VornReturnCode::VORN_RC_UNKNOWN;
        bool ownDeadline = false;  // the time-out is the client's, not the server's
    };

    void runExchange(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType);
    void qrPhase(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType,
                 const KELMARbindingResponse& bindingResponse, VornReturnCode returnStatus);
    WaitOutcome waitWhileBusy(const KELMARbinding& request, VornReturnCode* returnStatus);
    std::shared_ptr<KELMARbindingResponse> post(const KELMARbinding& request);
    void failed(const std::exception& error);
    // The answer's sY against the transcript; the cryptographic error otherwise.
    void checkSignature(const KELMARbindingResponse& response) const;
    void addModuleInfo(const std::shared_ptr<ModuleInfoType>& module);
    std::vector<std::shared_ptr<ModuleInfoType>> modules() const;
    bool pastDeadline() const;
    // The status of a run the client's own deadline ended: the exchange's, or
    // "nothing to do" where a 1.1+ answer left it unknown.
    VornReturnCode closingStatus(VornReturnCode returnStatus) const;

    BindingCoreIOEnv& ioEnv_;
    std::shared_ptr<VornSender> sender_;
    OptBytes bindingId_;
    OptBytes sessionSecret_;
    Bytes transcript_;
    std::int32_t versionIndex_ = CURRENT_VERSION_INDEX;
    mutable std::mutex modulesMutex_;
    std::vector<std::shared_ptr<ModuleInfoType>> modulesInfo_;
    std::string vuxUrl_;

    // State of the running exchange, read by its failure handler.
    std::shared_ptr<KELMARbindingResponse> bindingResponse_;
    bool qrShown_ = false;
    std::int64_t deadline_ = 0;
};

}  // namespace vorn
