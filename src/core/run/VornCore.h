#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "foundation/bytes/SecretValue.h"
#include "core/ports/VornCoreEnv.h"
#include "core/run/VornCoreInput.h"
#include "core/ports/VornCoreMemory.h"
#include "core/run/VornCoreResult.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornSender.h"
#include "platform/run/SleepInterrupt.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreWaitControlRecord;

// One run of the protocol against one identity server, and the context (engine,
// identity memory, callbacks, store, sender, negotiated version) that the engine,
// the extension objects and the local-factor code read. `start` sends the
// opening request, negotiates the version, dispatches on the server's first part
// and turns every failure into an orderly end with a result.
//
// Every wait of a run (the binding-key repeats, the extended-use wait, the pauses
// before error reports) is bounded by the run's deadline and ends at once on
// `cancel()`; both end the run as a transport failure. Nested runs share the
// deadline and the cancel of the run that made them.
//
// A cancel never leaves the identity out of step with its server: from the
// point where a step changes what the server has not seen yet (the anti-copy
// advance, the erase, the change taking the old identity's place) until the
// request that shows the server that step has gone out, the cancel waits (see
// `commitToNextRequest`); that request and the exchanges of nested runs in
// between are shielded from an abort of the exchanges under way. The answer
// to it is still taken in, with the nested runs it needs; the cancel then ends
// the run at its next request, wait or such step.
class VornCore : public VornCoreRunPort {
public:
    // The deadline of a run from its start, unless changed by setRunDeadlineMillis.
    static constexpr std::int64_t DEFAULT_RUN_DEADLINE_MILLIS = 600000;
    // The longest single sleep between checks of the deadline and the cancel.
    static constexpr std::int64_t SLEEP_SLICE_MILLIS = 100;
    // Answers accepted from repeatable first steps in one run.
    static constexpr std::int32_t MAX_EXCHANGES = 30;

    // The process-wide deadline setting, read when a run starts.
    static void setRunDeadlineMillis(std::int64_t millis) { runDeadlineMillis_.store(millis); }
    static std::int64_t getRunDeadlineMillis() { return runDeadlineMillis_.load(); }

    VornCore(std::int32_t index, VornCoreEnv env, std::shared_ptr<VornSender> sender);
    ~VornCore() override;
    VornCore(const VornCore&) = delete;
    VornCore& operator=(const VornCore&) = delete;

    // The run as the public entry starts it.
    VornCoreResult start(const VornCoreInput& input, VornInputType inputType);
    VornCoreResult start(const VornCoreInput& input);
    // An ordinary run from the client's own interface without an authId, whose
    // outcome the management object turns into a login; never raises.
    VornCoreResult legacyOtpStart(VornCoreInput& input);
    // Ends the run from any thread: the next wait or send raises a transport
    // failure, and a sleep under way wakes at once.
    void cancel();
    bool isCancelled() const;

    // Version negotiation of a server's R3 interface version.
    static std::int32_t getCompatibleVersion(const std::optional<std::string>& version);

    // --- steps, open for the objects and for tests
    VornCoreResult end(std::shared_ptr<KELMARresponse> answer);
    VornCoreResult getResult(bool skipLocalFactorUpdate);
    // The error end; `answer` may be none (a failure before the first answer).
    VornCoreResult errend(const KELMARresponse* answer);
    std::int32_t getStepNumber() const { return stepNumber_; }
    std::int32_t getExchangeCount() const { return exchangeCount_; }
    VornReturnCode getReturnStatus() const { return returnStatus_; }
    const std::shared_ptr<KELMARresponse>& getSecondaryWaitResponse() const { return secondaryWaitResponse_; }

    // --- VornCoreRunPort
    std::int32_t getIndex() const override { return index_; }
    VornCoreMemory& getMemory() override { return memory_; }
    VornCoreStoreEnv& getStore() override { return env_.getStore(); }
    VornCoreIOEnv& getIO() override { return env_.getIO(); }
    const VornCoreEnv& getVornCoreEnv() const override { return env_; }
    const std::shared_ptr<VornSender>& getR5Sender() const override { return sender_; }
    VornCoreRunEngine& getEngine() override { return *engine_; }
    std::int32_t getOutVersion() const override { return outVersion_; }
    std::int32_t getSecondaryOutVersion() const override { return secondaryOutVersion_; }
    const OptBytes& getAuthId() const override { return authId_; }
    const OptBytes& getAuthId2() const override { return authId2_; }
    VornInputType getInputType() const override { return inputType_; }
    const std::optional<std::string>& getGuiControl() const override { return guiControl_; }
    const std::optional<std::string>& getVuxUrl() const override { return vuxUrl_; }
    const OptBytes& getBindingKey() const override { return bindingKey_.get(); }
    const OptBytes& getTlsBindingCert() const override { return tlsBindingCert_; }
    const OptBytes& getTlsR3BindingCert() const override { return tlsR3BindingCert_; }
    const OptChars& getVornReturnName() const override { return vornReturnName_; }
    bool wasDirectInit() const override { return directInit_; }
    bool isSecondaryVuxCommunication() const override { return secondaryVuxCommunication_; }
    void setAuthKey(const OptBytes& key) override { authKey_ = key; }
    void setVornReturnName(const OptChars& name) override { vornReturnName_ = name; }
    void setEnforcedHomeVux(bool flag) override { enforcedHomeVux_ = flag; }
    const OptBytes& getSecAuthKey() const override { return secAuthKey_.get(); }
    void setSecAuthKey(const OptBytes& key) override { secAuthKey_ = key; }
    const OptChars& getSecondaryVornReturnName() const override { return secondaryVornReturnName_; }
    void setSecondaryVornReturnName(const OptChars& name) override { secondaryVornReturnName_ = name; }
    void setUpdatedLfSpid(const OptChars& spId) override { updatedLfSpid_ = spId; }
    const OptChars& getUpdatedLfSync() const override { return updatedLfSync_; }
    const OptChars& getRevokeOrigineVux() const override { return revokeOrigineVux_; }
    void setRevokeOrigineVux(const OptChars& spId) override { revokeOrigineVux_ = spId; }
    void addSxSpid(const OptChars& spId) override;
    void stamp(KELMARrequest& request) const override;
    std::shared_ptr<KELMARresponse> doRequestVUX(const KELMARrequest& request) override;
    std::shared_ptr<KELMARresponse> doRequestTheVUX(const KELMARrequest& request, const std::string& url) override;
    bool isVORN2Ready() override;
    void doRequestVORN2Async(const LocalRequestType& request) override;
    void waitDelay(std::int64_t millis) override { pause(millis, true); }
    void commitToNextRequest() override;
    SleepInterrupt* getSleepInterrupt() override { return &control_->interrupt; }
    std::unique_ptr<VornCoreRunPort> newVornCore() override;
    VornReturnCode secondaryVuxCommunication(VornCoreRunEngine* callingEngine, const std::string& url,
                                             const OptChars& spId, const ActionRecords* actions,
                                             std::int32_t creationMode, bool communication, bool serverMap) override;
    void secondaryVuxWaitServiceCall(const std::string& url) override;
    void doUpdateLocalFactor(const std::shared_ptr<VornCoreIdRecord>& record) override;
    void waitingError(const KELMARresponse& answer) override;
    VornReturnCode processException(const std::exception& error) override;

private:
    using Answer = std::shared_ptr<KELMARresponse>;
    using Request = VornCoreRunEngine::Request;

    // The deadline and the cancel of a run, shared with its nested runs, and
    // the window in which a cancel waits. The window is the run thread's
    // alone: a cancel from another thread only raises the flag.
    struct Control {
        std::atomic<bool> cancelled{false};
        std::atomic<std::int64_t> deadline{0};
        SleepInterrupt interrupt;
        // The run whose step the server has not seen yet, and how deep it is nested.
        const VornCore* owner = nullptr;
        std::int32_t ownerDepth = 0;
        // Its request went out: the answer is being taken in.
        bool answering = false;
    };

    VornCore(std::int32_t index, VornCoreEnv env, std::shared_ptr<VornSender> sender,
             std::shared_ptr<Control> control, std::int32_t depth);

    VornCoreResult run(const VornCoreInput& input);
    VornCoreResult handleFailure(const std::exception& error, const VornCoreInput& input);
    VornCoreResult emptyResult(const VornCoreInput& input) const;
    VornCoreResult errorEnd(const KELMARresponse* answer, bool reported, const KELMARresponse* reportAnswer);
    VornCoreResult dispatch(const Answer& answer, const VornCoreInput& input);
    // The operation the answer's first part opens; the opening answer may also
    // re-create or erase.
    std::optional<VornCoreResult> nextOperation(const Answer& answer, bool opening);

    // Sleeps in slices within the deadline. Past the deadline or after a cancel
    // it raises when `raise`, else it just stops sleeping.
    void pause(std::int64_t millis, bool raise);
    void throwIfCancelled() const;
    // Whether a cancel waits for now, for what this run is about to do. This
    // run's own step that owes its request holds it off, and so does any step
    // of a run nested deeper than the window's; a run at the window's depth or
    // above that sends or waits once the request went out (or that acts while
    // the request never went) closes the window.
    bool cancelHeldOff() const;
    // One exchange of this run, through `transport`: refused on a cancel
    // unless held off, shielded when held off.
    std::shared_ptr<KELMARresponse> sendOne(const std::function<std::shared_ptr<KELMARresponse>()>& transport,
                                            const std::optional<std::string>& url);
    Answer checked(std::shared_ptr<KELMARresponse> answer, const std::optional<std::string>& url);

    // The operations of a run.
    Answer exchange(const Request& request);
    Answer exchangeTo(const Request& request, const std::optional<std::string>& url);
    void countExchange();
    VornCoreResult init(Answer answer, bool first, bool second);
    VornCoreResult reinit(Answer answer);
    VornCoreResult open(Answer answer);
    VornCoreResult change(Answer answer);
    VornCoreResult rechange(Answer answer);
    VornCoreResult erase(Answer answer, const std::optional<std::string>& url);
    Answer xDirectInit(Answer answer, bool secondary, const std::optional<std::string>& url, bool first, bool flag);
    Answer xAutomaticChange(Answer answer, bool rechange);
    VornCoreResult exuse(Answer answer);
    std::optional<VornCoreResult> waitLoop(const Answer& answer, VornCoreWaitControlRecord& wait);

    // The secondary exchange.
    void secondarySequence(const std::string& url, std::int32_t creationMode, bool newProvider, bool serverMap);
    void stampSecondary(KELMARrequest& request) const;
    void applyNapRule(const KELMARresponse& answer);

    static std::atomic<std::int64_t> runDeadlineMillis_;

    std::int32_t index_;
    VornCoreEnv env_;
    VornCoreMemory memory_;
    std::shared_ptr<VornSender> sender_;
    std::shared_ptr<Control> control_;
    // 0 for a run of its own, one more for each run it is nested in.
    std::int32_t depth_ = 0;
    std::unique_ptr<VornCoreRunEngine> engine_;

    SecretValue<OptBytes> authKey_;
    OptBytes authId_;
    OptBytes authId2_;
    std::optional<std::string> vuxUrl_;
    SecretValue<OptBytes> secAuthKey_;
    SecretValue<OptBytes> bindingKey_;
    std::int32_t stepNumber_ = 0;
    std::int32_t exchangeCount_ = 0;
    OptChars vornReturnName_;
    OptChars secondaryVornReturnName_;
    VornInputType inputType_ = VornInputType::VORN_INP_TYPE_UNKNOWN;
    bool directInit_ = false;
    // A change or re-change is under way: a refusal of the server's is a refused change.
    bool changing_ = false;
    std::int32_t outVersion_ = 0;
    std::int32_t secondaryOutVersion_ = 0;
    std::shared_ptr<KELMARresponse> secondaryWaitResponse_;
    std::vector<CharArray> sxSpid_;
    OptChars revokeOrigineVux_;
    VornReturnCode returnStatus_ = VornReturnCode::VORN_RC_NTD;
    // The result told the screens how the run ended.
    bool finalSignalsGiven_ = false;
    OptChars updatedLfSpid_;
    OptChars updatedLfSync_;
    bool secondaryVuxCommunication_ = false;
    OptBytes tlsBindingCert_;
    OptBytes tlsR3BindingCert_;
    bool enforcedHomeVux_ = false;
    std::optional<std::string> guiControl_;
    std::shared_ptr<KELMARresponse> response_;
};

}  // namespace vorn
