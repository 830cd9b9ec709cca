#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/VornCoreBrowserVariable.h"
#include "core/ports/VornCoreEnv.h"
#include "core/run/VornCoreInput.h"
#include "core/run/VornCoreResult.h"
#include "core/ports/VornSender.h"
#include "env/VornCorePublic.h"
#include "env/VornProviderRecord.h"
#include "env/VornUserWorkflow.h"
#include "foundation/bytes/SecretText.h"
#include "foundation/bytes/SecretValue.h"
#include "foundation/util/CoreUtils.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "transport/BindingCore.h"
#include "transport/BindingCoreIOEnv.h"

namespace vorn {

// The entry of one outside authentication request and of the screens'
// operations on the identity container. It turns a launch text into a run
// input, checks that the client is on and the server answers, records the
// request, runs the proxy binding with itself as the binding's environment,
// writes the identity file after the local run and keeps the result and the
// return URL for its caller. Made with make_shared: the binding's QR cancel
// reaches it through a weak reference.
//
// Beyond the older behaviour: the request record keeps digests of launch
// texts, never the texts; a factor recovery erases the container only when
// the core reports success; a change of the personal factor needs every
// provider's server (or the home server) to answer; return URLs must be web
// URLs and carry the auth key only to https or the loopback host.
class VornLocalFactorMemRecord;

class LoginProcessor : public BindingCoreIOEnv, public std::enable_shared_from_this<LoginProcessor> {
public:
    explicit LoginProcessor(VornCoreEnv env);
    ~LoginProcessor() override;
    LoginProcessor(const LoginProcessor&) = delete;
    LoginProcessor& operator=(const LoginProcessor&) = delete;

    // Whether the client is switched on (class-wide, starts true).
    static void setVornStatus(bool on);
    static bool getVornStatus();

    const std::optional<std::string>& getReturnUrl() const { return returnUrl_.get(); }
    const std::shared_ptr<VornCoreResult>& getResult() const { return result_; }
    const CoreUtils::Params& getParamMap() const { return paramMap_; }
    // The launch text of the last started request, after the "%25"
    // replacement, in its self-wiping buffer; empty once the run has ended.
    const SecretText& getLaunchText() const { return url_; }

    // 1 when the request reached the binding and the binding ended without an
    // error escaping it; 0 otherwise (the user has been told why). A launch
    // text longer than UriHelper::LAUNCH_TEXT_BOUND, one without parameters
    // and one that repeats where the client connects or what it proves is a
    // bad launch text: refused before anything is started.
    std::int32_t startAuthentication(std::string_view url, VornInputType inputType);
    std::int32_t startAuthentication(std::string_view url, VornInputType inputType, const OptBytes& tlsBindingCert);
    // The request's end, once its caller has used the result (opened or
    // printed the return URL): wipes what it held of the launch text (the
    // text, its parameters, the run input's keys) and of the authentication
    // key (in the result, which the caller may share, and the return URL).
    // The result keeps its final action. The destructor does it too.
    void endRun() noexcept;

    virtual void startAuthenticationPrep(std::string_view /*url*/, const CoreUtils::Params& /*parameters*/) {}
    virtual void releaseVux(const std::optional<std::string>& /*vuxUrl*/) {}
    virtual void lockVux(const std::optional<std::string>& /*vuxUrl*/) {}
    virtual bool isLockedVux(const std::optional<std::string>& /*vuxUrl*/) { return false; }
    // Under the class-wide lock: whether this launch text was recorded.
    static bool hasBeenRequested(std::string_view text);
    static void unlockRequest();
    // The unused error report to the server: the authId of the launch text,
    // decoded, in a request that carries only the error "ERR".
    void sendErrorMessage();
    virtual void doRequest(const KELMARrequest& request, const std::string& url);

    void startBindingCore(const std::shared_ptr<VornCoreInput>& input, VornInputType inputType);
    void cancelBindingRequest(const OptBytes& bindingId);
    std::shared_ptr<VornCoreResult> startVornCore(const std::shared_ptr<VornCoreInput>& input,
                                                  VornInputType inputType);
    std::shared_ptr<VornCoreResult> startSecondaryVornCore() { return nullptr; }
    void startSecondaryVornCoreAsync() {}
    static bool checkUrl(std::optional<std::string_view> url);
    virtual bool isSimulatorTransport() const { return false; }
    virtual bool hasVuxConnection(const std::optional<std::string>& vuxUrl) = 0;
    // After hasVuxConnection failed: the server answered with a certificate
    // that is not trusted (which the run says, apart from a server that is
    // not there).
    virtual bool vuxCertificateRefused() const { return false; }
    virtual std::shared_ptr<VornSender> getVornSender(const std::string& vuxUrl) = 0;
    void finishAuthentication(const std::shared_ptr<VornCoreResult>& result,
                              const std::optional<std::string>& returnUrl);

    // --- the binding's environment
    std::shared_ptr<ModuleInfoType> getVornModuleInfo() override;
    void doRequestLocalQrDisplay(const std::shared_ptr<VornCoreInput>& input, const Bytes& bindingKey,
                                 VornInputType inputType) override;
    std::shared_ptr<VornCoreResult> doRequestLocalVorn(const std::shared_ptr<VornCoreInput>& input,
                                                       VornInputType inputType) override;
    void doApplyResult(const std::shared_ptr<VornCoreResult>& result, VornInputType inputType) override;
    void doDisplayMessage(VornReturnCode code) override;
    void doClearLocalQrDisplay() override;

    // --- the screens' operations
    bool changeLf();
    bool recoverPersonalFactor();
    bool recoveryVorn();
    bool deleteSP(const std::shared_ptr<VornProviderRecord>& provider);
    bool isLfAvaible();
    bool addComfortFactor();
    bool removeComfortFactor();
    bool allowAddComfortFactor();
    bool allowRemoveComfortFactor();
    bool isVornEmpty();
    VornCoreResult legacyOTP(const std::string& serverName);
    bool isMyHomeVux(const std::optional<std::string>& serverUrl);
    std::optional<std::vector<VornCoreBrowserVariable>> readBrowserVariables(const std::string& scope,
                                                                              const std::vector<std::string>& names);
    VornReturnCode writeBrowserVariableValue(const std::vector<VornCoreBrowserVariable>& variables);

    // --- the core's run lock
    void LockObj();
    void UnlockObj();
    bool IsLocked() const;

protected:
    VornUserWorkflow& workflow() const { return *workflow_; }
    VornCoreEnv& coreEnv() { return coreEnv_; }

private:
    std::int32_t requestSteps(std::string_view text, const std::vector<std::string>& repeated,
                              VornInputType inputType, const OptBytes& tlsBindingCert);
    // The store for one request or operation (VornCoreStoreEnv::holdForRequest);
    // none when another program keeps it or its lock file cannot be used,
    // which the user is told when `tell`, and the working page during the
    // wait; none too when they cancelled the run then.
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStore(bool tell);
    // Why the last hold was refused, as the run's red status.
    void showRefusal();
    std::optional<std::string> text(std::optional<std::string> (VornRes::*key)() const) const;
    void showColoured(std::optional<std::string> (VornRes::*key)() const, VornProcessStatus status);
    void showGeneralError(std::optional<std::string> (VornRes::*key)() const);
    void showNetworkError(std::optional<std::string> (VornRes::*key)() const);
    // Whether every provider of the first local-factor record has an
    // identity whose server answers, or the home server does.
    bool factorServersReachable();
    bool homeServerReachable(const VornLocalFactorMemRecord& memory);
    static std::string digestOf(std::string_view text);

    VornCoreEnv coreEnv_;
    std::shared_ptr<VornUserWorkflow> workflow_;
    std::unique_ptr<VornCorePublic> vornCorePublic_;
    CoreUtils::Params paramMap_;
    std::unique_ptr<BindingCore> bindingCore_;
    std::mutex bindingMutex_;  // the cancel reaches the binding from another thread
    SecretText url_;
    std::optional<std::string> vuxUrl_;
    VornInputType inputType_ = VornInputType::VORN_INP_TYPE_UNKNOWN;
    std::shared_ptr<VornCoreInput> input_;
    SecretValue<std::optional<std::string>> returnUrl_;
    std::shared_ptr<VornCoreResult> result_;
    std::optional<std::string> refusal_;  // why the last hold was refused
    std::optional<VornCorePublic::RunLock> runLock_;
};

}  // namespace vorn
