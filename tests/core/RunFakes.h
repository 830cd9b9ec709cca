/*
 * Runs a VornCore against scripted surroundings and records what it does. RunScope installs the
 * global fakes, RunBench builds one core with its own store, callbacks and sender, and RunFixture
 * joins the two for a gtest test. A test scripts the sender's answers and the engine's handlers,
 * calls start, and then reads the recorded requests, callbacks and handler names. The core is
 * built on first use, so settings that its construction needs have to be made before core, engine,
 * start or handled is called. The sender, callbacks, engine list and listener lock their records;
 * the engine and its ports do not.
 */
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "RunTestSupport.h"
#include "core/run/VornCore.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/run/VornCoreInput.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/records/VornCoreOffLineLoginData.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "core/ports/VornSender.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/log/IExceptionListener.h"
#include "platform/run/Clock.h"
#include "platform/run/FakeClock.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn::test {

// ------------------------------------------------------------------ sender

// A transport that answers from a script and records every request as the
// server would receive it.
class ScriptedSender : public VornSender {
public:
    struct Sent {
        std::string xml;
        std::optional<std::string> url;  // none: the sender's own server
    };
    // One scripted step: an answer, none (nothing usable came back) or a failure.
    struct Step {
        // Null with fail unset means the exchange worked but brought nothing, which the caller
        // sees as a null pointer; with fail set the answer is not looked at.
        std::shared_ptr<KELMARresponse> answer;
        bool fail = false;
    };

    ScriptedSender() : VornSender("https://vux.test/VUX/services/R3") {}

    // Steps are used in the order they were added, one for each request, no matter which URL the
    // request names.
    void then(std::shared_ptr<KELMARresponse> answer) { push({std::move(answer), false}); }
    // The namespace is spelled out because the private member answer would hide the free function
    // of that name.
    void thenParts(std::string_view partsXml) { then(test::answer(partsXml)); }
    void thenNothing() { push({nullptr, false}); }
    void thenFailure() { push({nullptr, true}); }
    // Once the script is used up, every request gets this answer.
    void always(std::shared_ptr<KELMARresponse> answer) {
        // Steps still in the script go first. Passing null takes the standing answer away, so a
        // request beyond the script fails again with NetworkOperationException.
        std::lock_guard lock(mutex_);
        always_ = std::move(answer);
    }
    // Runs before each exchange is answered (a latch, a cancel, a check).
    void onSend(std::function<void(std::size_t)> hook) {
        // The hook gets the request's number, starting at 1, while xmlAt counts from 0: in the
        // hook call with number 2 the request is xmlAt(1).
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

    // Returns a copy made under the lock, so a test can walk it while a run still sends.
    std::vector<Sent> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::size_t count() const { return sent().size(); }
    std::string xmlAt(std::size_t i) const { return sent().at(i).xml; }
    // How many requests carried an error report.
    std::size_t errorReports() const {
        // Counts requests, not occurrences: a request with two error parts adds 1. The search
        // wants the bare opening tag, so an element written with attributes is not counted.
        std::size_t n = 0;
        for (const auto& s : sent()) {
            n += s.xml.find("<errorMessage>") != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::size_t certificateQueries() const {
        std::lock_guard lock(mutex_);
        return certificateQueries_;
    }

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding&, const std::string&) override {
        throw NetworkOperationException();
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        return answer(request, std::nullopt);
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string& url) override {
        return answer(request, url);
    }
    std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest&) override { throw NetworkOperationException(); }
    std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType&) override { return nullptr; }
    void localTtransportAsync(const LocalRequestType&) override {}
    OptBytes getR3Certificate() override { return certificate(); }
    OptBytes getR3Certificate(const std::string&) override { return certificate(); }
    bool isVORN2Ready() override { return false; }

    static Bytes theCertificate() { return Bytes{0x30, 0x82, 0x01}; }

private:
    void push(Step step) {
        std::lock_guard lock(mutex_);
        script_.push_back(std::move(step));
    }
    OptBytes certificate() {
        std::lock_guard lock(mutex_);
        ++certificateQueries_;
        return theCertificate();
    }
    // Works in three stages: record the request and copy the hook under the lock, run the hook
    // unlocked, then lock again to take a step. A std::mutex is not recursive, so with the lock
    // held a hook could not call sent, then or always. Unlocked, it can also block without
    // stopping other threads that use the sender.
    std::shared_ptr<KELMARresponse> answer(const KELMARrequest& request, const std::optional<std::string>& url) {
        std::function<void(std::size_t)> hook;
        std::size_t number = 0;
        {
            std::lock_guard lock(mutex_);
            // Recorded before the outcome is known, so requests that end in a failure are in sent
            // as well.
            sent_.push_back({xml(request), url});
            number = sent_.size();
            hook = hook_;
        }
        if (hook) {
            hook(number);
        }
        std::lock_guard lock(mutex_);
        // Checked after the hook, so a step the hook adds can answer this very request. With
        // neither a step nor a standing answer the exchange fails like a broken network, so an
        // unplanned request shows up as an exception.
        if (script_.empty()) {
            if (always_) {
                return always_;
            }
            throw NetworkOperationException();
        }
        // The step leaves the script before its outcome is applied, so a failure step is used up
        // too: a failure followed by an answer fails the first request and serves the second.
        Step step = std::move(script_.front());
        script_.pop_front();
        if (step.fail) {
            throw NetworkOperationException();
        }
        return step.answer;
    }

    mutable std::mutex mutex_;
    std::deque<Step> script_;
    std::shared_ptr<KELMARresponse> always_;
    std::function<void(std::size_t)> hook_;
    std::vector<Sent> sent_;
    std::size_t certificateQueries_ = 0;
};

// ------------------------------------------------------------------ callbacks

// The user-workflow callbacks: every call is recorded by name (with its
// message code where it has one); answers are scripted.
class FakeCallbacks : public VornCoreIOEnv {
public:
    std::int32_t verifyAnswer = 1;
    bool confirmReplicaAnswer = false;

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Compares whole entries, so for calls noted with a code or text the argument must contain
    // that part too; the bare name finds nothing.
    std::size_t count(const std::string& call) const {
        std::size_t n = 0;
        for (const auto& c : calls()) n += c == call ? 1 : 0;
        return n;
    }
    bool has(const std::string& call) const { return count(call) > 0; }

    void startDisplayActivity(const Text&) override { note("startDisplayActivity"); }
    void finishAuthentication(VornCoreMessageCode code, bool, const OptChars&, const Text&, std::int32_t) override {
        // Tests have to look for this exact spelling, followed by a blank and the code's text,
        // because count and has compare letter by letter.
        note("finishAuthnectication " + code.toString());
    }
    void newDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {
        note("newDisplaySP");
    }
    void changeDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {
        note("changeDisplaySP");
    }
    void deleteDisplaySP(const OptChars&, std::int32_t) override { note("deleteDisplaySP"); }
    void showDisplay(const OptChars&, const Text&, std::int32_t) override { note("showDisplay"); }
    std::int32_t verifyAction(AOType, VornObjectMethod, const OptChars&, std::int32_t) override {
        note("verifyAction");
        return verifyAnswer;
    }
    void displayEmergencyWarning(VornCoreMessageCode code) override {
        note("displayEmergencyWarning " + code.toString());
    }
    void setRecallConfirmReplica(bool) override { note("setRecallConfirmReplica"); }
    bool confirmReplica(VornCoreMessageCode code, const OptBytes&, std::int32_t, const OptBytes&) override {
        note("confirmReplica " + code.toString());
        return confirmReplicaAnswer;
    }
    std::shared_ptr<VornCoreVornId> getVornId() override { return nullptr; }
    void displayUidWait() override { note("displayUidWait"); }
    OptBytes getFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return std::nullopt; }
    OptBytes createFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return std::nullopt; }
    std::int32_t getCurrentUserProfile(const OptChars&) override { return 0; }
    void displayLocalLoginMessage(const Text& user, const Text& password) override {
        // A missing value becomes an empty string while the slash stays: user "bob" without a
        // password is noted as "displayLocalLoginMessage bob/".
        note("displayLocalLoginMessage " + user.value_or("") + "/" + password.value_or(""));
    }
    bool isVornOnLine() override { return true; }
    void startLocalCommunication(const VornCoreInput&) override { note("startLocalCommunication"); }
    void finishLocalCommunication() override { note("finishLocalCommunication"); }
    std::vector<LocalFactorTechnology> getAvailableComfortFactorTechnology(std::int32_t) override { return {}; }
    std::shared_ptr<VornLocalFactorExchange> getNewPersonalFactor(const VornCoreLocalSecurityProfile&,
                                                                  std::int32_t) override {
        return nullptr;
    }
    std::shared_ptr<VornLocalFactorExchange> getPersonalFactor(const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                               std::int32_t) override {
        return nullptr;
    }
    std::shared_ptr<VornLocalFactorExchange> getComfortFactor(const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                              const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                              std::int32_t) override {
        return nullptr;
    }
    std::shared_ptr<VornLocalFactorExchange> getNewComfortFactor(const std::vector<LocalFactorTechnology>&,
                                                                 const VornCoreLocalSecurityProfile&,
                                                                 std::int32_t) override {
        return nullptr;
    }
    void displayLockedLF(const std::shared_ptr<VornLocalFactorTimeLock>&) override { note("displayLockedLF"); }
    std::shared_ptr<VornLocalFactorBackupData> getLocalFactorBackupData(const Text&) override { return nullptr; }
    bool setLocalFactorBackupData(const std::shared_ptr<VornLocalFactorBackupData>&) override { return false; }
    bool displayLfDeleteConfirmation(const Text&) override { return false; }
    bool confirmGenericTransaction(const OptChars&, const Text&) override { return false; }
    void showGenericMessage(const Text&) override { note("showGenericMessage"); }
    bool displayLfMergeConfirmation(const Text&, const Text&, std::int32_t) override { return false; }
    bool localFactorDeleted(const Text&) override { return false; }
    void displayLfMissingReplica(const std::vector<std::string>&) override {}
    void displayLfCommunicationProblem(const std::vector<std::string>&) override {}
    OptBytes getHwIdentification(std::int32_t) override { return std::nullopt; }
    bool isBtDeviceVisible(std::int32_t) override { return false; }
    std::shared_ptr<VornCoreSecurityProfile> getSecurityParameters(APTypeName) override { return nullptr; }
    std::shared_ptr<VornCoreExtObjectProfile> getExtObjectParameters(EOPTypeName) override { return nullptr; }
    void addEntropySeed(std::int64_t) override {}
    void addEntropySeed(const OptBytes&) override {}
    OptBytes getEntropySeed() override { return std::nullopt; }
    void displayOffLineAuthData(const std::shared_ptr<VornCoreOffLineLoginData>&) override {}
    Text getPushToken() override { return std::nullopt; }
    bool confirmGenericOffLineTransaction(const Text&, const Text&, const Text&) override { return false; }
    Text confirmGenericTransactionWithSelection(const OptChars&, const Text&, const std::vector<std::string>&) override {
        return std::nullopt;
    }
    void updateBrowserControl(const OptChars&, const Text&, const Text&, const Text&, std::int32_t) override {}
    void browserControlsWithdrawn(const OptChars&, bool, std::int32_t) override {}
    void enforceHomeVux(const OptChars&, const Text& url, std::int32_t) override {
        note("enforceHomeVux " + url.value_or(""));
    }
    VornReturnCode sendSms(const Text&, const Text&, std::int32_t) override { return VornReturnCode::VUX_RC_STN; }

private:
    void note(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// ------------------------------------------------------------------ engine ports

// The run's local-factor manager: records the calls the driver makes.
class FakeLocalFactors : public VornCoreLocalFactorPort {
public:
    explicit FakeLocalFactors(VornCoreRunPort& core) : core_(core) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override { calls.push_back("removeMyReplicaFactor"); }
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    // There is no profile to refer to, so a run that asks for one gets a std::logic_error.
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { throw std::logic_error("unused"); }
    void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>&) override { calls.push_back("finalLfUpdate"); }
    void updateLf(const std::shared_ptr<VornCoreIdRecord>&, VornCoreRunEngine&, const std::shared_ptr<VornCoreExtObjectRecord>&,
                  const ActionRecords&) override {
        calls.push_back("updateLf");
    }
    std::optional<std::string> getMyHomeVuxGuiUrl() override { return homeUrl; }
    OptChars getReplicaVuxSpid() override { return replica; }
    bool isPfMultiuse() override { return multiuse; }
    std::shared_ptr<VornCoreActionRecord> getLfConfirmation() override { return confirmation; }
    bool isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>&) override { return replicaFactor; }

    // Filled without a lock, so read it once no run thread can still append. The fields below are
    // answers the test sets, for example through the engine's localFactors().
    std::vector<std::string> calls;
    std::optional<std::string> homeUrl;
    OptChars replica;
    bool multiuse = false;
    bool replicaFactor = false;
    std::shared_ptr<VornCoreActionRecord> confirmation;

private:
    VornCoreRunPort& core_;
};

// The run's extension objects: records what the driver asks of them.
class FakeObjects : public VornCoreExtObjectPort {
public:
    void displayMeetingRoomUserMessage(VornCoreRunEngine&) override { calls.push_back("displayMeetingRoomUserMessage"); }
    void replicaEnd(const OptChars&, VornCoreRunEngine&) override { calls.push_back("replicaEnd"); }
    std::shared_ptr<VornCoreOffLineLoginData> legacyOtpLoginGuiOutput(const std::shared_ptr<VornCoreIdRecord>&,
                                                                      VornCoreRunEngine&, bool,
                                                                      const VornCoreResult&) override {
        calls.push_back("legacyOtpLoginGuiOutput");
        return login;
    }
    std::vector<std::string> calls;
    std::shared_ptr<VornCoreOffLineLoginData> login;
};

// ------------------------------------------------------------------ engine

// An engine whose handlers answer with marked requests (the request's version
// names the handler, "ii1" and so on) and whose steps can be replaced to raise
// or change state on cue. Every handler call is recorded.
class ScriptedEngine : public VornCoreRunEngine {
public:
    using Handler = std::function<Request(const KELMARresponse&)>;

    explicit ScriptedEngine(VornCoreRunPort& core) : core_(core), localFactors_(core) {}

    // Replaces a handler ("ii1", "aok", "xuwr", ...).
    void on(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }
    // The marked request a handler answers with by default.
    static Request marked(const std::string& name) {
        // The request carries the handler's name as its version, so a test can tell from a sent
        // request which handler produced it: xu1 yields a request whose version is "xu1".
        auto request = std::make_shared<KELMARrequest>();
        request->setVersion(name);
        return request;
    }
    std::vector<std::string> handled;
    std::vector<VornReturnCode> finalSignals;
    std::vector<bool> bindingFlags;
    bool enforcedDelete = false;
    int askedResets = 0;
    bool asked = false;
    bool communication = false;
    OptChars spid = chars("provider");
    std::shared_ptr<VornCoreIdRecord> actIdRecord;
    std::shared_ptr<VornCoreIdRecord> actSecIdRecord;
    EOPTypeName oType = EOPTypeName::EOP_TYPE_0_VORN_MGMT;
    // Not owned; the test keeps the second core alive as long as this engine may use it.
    VornCoreRunPort* secondaryCore = nullptr;
    ActionRecords outputs;
    ActionRecords inputs;
    std::vector<CharArray> sxSpid;
    FakeLocalFactors& localFactors() { return localFactors_; }
    FakeObjects& objects() { return objects_; }

    VornReturnCode getStatusVorn() const override { return status_; }
    void setStatusVorn(VornReturnCode code) override { status_ = code; }
    void setFinalGuiSignals(VornReturnCode code) override { finalSignals.push_back(code); }
    void setEnforcedDelete(bool flag) override { enforcedDelete = flag; }
    // Counts the call and leaves asked as it is, so after setAsked and one reset the flag is still
    // true and askedResets is 1.
    void resetAsked() override { ++askedResets; }
    void setAsked() override { asked = true; }
    void setVornCommunication(bool flag) override { communication = flag; }
    OptChars getSpid() const override { return spid; }
    OptChars getSpidLf() const override { return spid; }
    std::int32_t getIndex() const override { return core_.getIndex(); }
    std::shared_ptr<VornCoreIdRecord> getActIdRecord() const override { return actIdRecord; }
    std::shared_ptr<VornCoreIdRecord> getActSecIdRecord() const override { return actSecIdRecord; }
    EOPTypeName getoType() const override { return oType; }
    std::shared_ptr<VornCoreWaitControlRecord> getWaitingControl() const override { return wait_; }
    void setWaitingControl(std::shared_ptr<VornCoreWaitControlRecord> record) override { wait_ = std::move(record); }
    void cleanActionParameters() override { outputs.clear(); }
    void addActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) override { outputs.push_back(record); }
    ActionRecords getAllActionOutputRecords() const override { return outputs; }
    ActionRecords getAllActionInputRecords() const override { return inputs; }
    void cleanInputAuthVector() override { handled.push_back("cleanInputAuthVector"); }
    std::vector<CharArray> getSxSpid() const override { return sxSpid; }
    void addSxSpid(const OptChars& id) override {
        if (id) sxSpid.push_back(*id);
    }
    VornCoreRunPort* getSecondaryVornCore() const override { return secondaryCore; }
    std::optional<std::string> getHomeVuxGuiUrl() override { return localFactors_.homeUrl; }
    VornCoreLocalFactorPort& getLocalFactorMain() override { return localFactors_; }
    VornCoreExtObjectPort& getExtObjects() override { return objects_; }

    // The flags are neither recorded nor passed to a handler; xu2 and sx2r are the handlers that
    // keep theirs.
    Request ii1(const KELMARresponse& a, bool, bool) override { return call("ii1", a); }
    Request ii2(const KELMARresponse& a, bool) override { return call("ii2", a); }
    // The last argument turns off the default marked request: unless the test sets a handler, this
    // step returns null and the caller gets no request.
    Request ii3(const KELMARresponse& a, bool) override { return call("ii3", a, false); }
    Request ri1(const KELMARresponse& a) override { return call("ri1", a); }
    Request ri2(const KELMARresponse& a) override { return call("ri2", a); }
    // The result is dropped as the method returns nothing, yet a replaced handler still runs and
    // can throw or change state.
    void ri3(const KELMARresponse& a) override { call("ri3", a, false); }
    Request iu1(const KELMARresponse& a) override { return call("iu1", a); }
    Request iu2(const KELMARresponse& a) override { return call("iu2", a); }
    Request ic1(const KELMARresponse& a) override { return call("ic1", a); }
    Request ic2(const KELMARresponse& a) override { return call("ic2", a); }
    Request ic3(const KELMARresponse& a) override { return call("ic3", a); }
    Request rc1(const KELMARresponse& a) override { return call("rc1", a); }
    Request ie1(const KELMARresponse& a) override { return call("ie1", a); }
    Request ie2(const KELMARresponse& a) override { return call("ie2", a); }
    void aok(const KELMARresponse& a) override { call("aok", a, false); }
    Request xu1(const KELMARresponse& a) override { return call("xu1", a); }
    // The flag is stored before the handler runs, so it is kept even if the handler throws, and
    // bindingFlags has one entry for each xu2 call.
    Request xu2(const KELMARresponse& a, bool binding) override {
        bindingFlags.push_back(binding);
        return call("xu2", a);
    }
    Request xuw(const KELMARresponse& a) override { return call("xuw", a); }
    Request xuwr(const KELMARresponse& a) override { return call("xuwr", a, false); }
    Request sx1r(const KELMARresponse& a) override { return call("sx1r", a); }
    Request sx2r(const KELMARresponse& a, bool newProvider) override {
        newProviderFlags.push_back(newProvider);
        return call("sx2r", a);
    }
    void sx3r(const KELMARresponse& a) override { call("sx3r", a, false); }
    Request sxw(const KELMARresponse& a) override { return call("sxw", a); }
    void sxwr(const KELMARresponse& a) override { call("sxwr", a, false); }

    std::vector<bool> newProviderFlags;

private:
    // The name is recorded first, so a handler that throws still counts as called. A replaced
    // handler's result is returned whatever the answers flag says: with nothing set, "xuw" gives a
    // marked request and "xuwr" gives null, while a handler set for "xuwr" may return a request.
    Request call(const std::string& name, const KELMARresponse& a, bool answers = true) {
        handled.push_back(name);
        const auto it = handlers_.find(name);
        if (it != handlers_.end()) {
            return it->second(a);
        }
        return answers ? marked(name) : nullptr;
    }

    VornCoreRunPort& core_;
    FakeLocalFactors localFactors_;
    FakeObjects objects_;
    VornReturnCode status_ = VornReturnCode::VORN_RC_UNKNOWN;
    std::shared_ptr<VornCoreWaitControlRecord> wait_;
    std::map<std::string, Handler> handlers_;
};

// Makes a scripted engine for every run and keeps them, the first run's first.
class ScriptedEngines : public VornCoreRunEngine::Factory {
public:
    // The caller owns the engine and this class keeps a bare pointer for the test. The method is
    // const, which is why the mutex and the list are mutable.
    std::unique_ptr<VornCoreRunEngine> create(VornCoreRunPort& core, std::int32_t) const override {
        auto engine = std::make_unique<ScriptedEngine>(core);
        std::function<void(ScriptedEngine&)> setup;
        {
            std::lock_guard lock(mutex_);
            // Added before the setup function runs, so that function can already find the engine
            // through at or made. It is copied here and called outside the lock because those
            // methods lock too.
            made_.push_back(engine.get());
            setup = setup_;
        }
        if (setup) setup(*engine);
        return engine;
    }
    // Affects engines made after this call, so set it before the run's core is built; existing
    // engines stay as they are.
    void setup(std::function<void(ScriptedEngine&)> configure) {
        std::lock_guard lock(mutex_);
        setup_ = std::move(configure);
    }
    // Engines are numbered from 0 in the order they were made. The reference is good only while
    // the owner of the engine keeps it, as the list is not told when an engine is destroyed.
    ScriptedEngine& at(std::size_t i) const {
        std::lock_guard lock(mutex_);
        return *made_.at(i);
    }
    std::size_t made() const {
        std::lock_guard lock(mutex_);
        return made_.size();
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<ScriptedEngine*> made_;
    std::function<void(ScriptedEngine&)> setup_;
};

// Counts the errors handed to the exception listener.
class CountingListener : public IExceptionListener {
public:
    // The text is copied, since the exception object need not live beyond this call. A null
    // pointer gets a placeholder text, so it counts as well.
    void catchProcessException(const std::exception* error) override {
        std::lock_guard lock(mutex_);
        texts_.push_back(error ? error->what() : "<none>");
    }
    void catchProcessException(std::string_view, const std::exception* error) override { catchProcessException(error); }
    std::vector<std::string> texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    std::size_t count() const { return texts().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Installs the fakes a run needs and takes them away again: engines, a fake
// clock moved on by every sleep, random bytes of zero (no random pause) and a
// counting exception listener.
class RunScope {
public:
    // Members are initialised in the order of their declaration, so clock has to stay declared
    // above sleeper, which is built from it. The references are set in the body, when each fake is
    // complete.
    RunScope()
        : engines(std::make_shared<ScriptedEngines>()),
          clock(std::make_shared<FakeClock>(1000000)),
          sleeper(std::make_shared<AdvancingSleeper>(clock)),
          listener(std::make_shared<CountingListener>()) {
        VornCoreRunEngine::ref.set(engines);
        Clock::ref.set(clock);
        VornCoreMath::sleeper.set(sleeper);
        ExceptionListener::setImpl(listener);
    }
    // Sets the references to null instead of restoring former values, so two RunScopes must not be
    // alive together.
    ~RunScope() {
        VornCoreRunEngine::ref.set(nullptr);
        Clock::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
        ExceptionListener::setImpl(nullptr);
    }
    // A copy's destructor would clear the references while the first scope still needs them.
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    std::shared_ptr<ScriptedEngines> engines;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<AdvancingSleeper> sleeper;
    std::shared_ptr<CountingListener> listener;
    RandomScope random;
};

// Parts of answers.
inline std::string version(const std::string& v) { return "<version>" + v + "</version>"; }
// These helpers join strings without escaping, so the text passed in must already be valid XML.
// They nest: vux("x") puts x into a statusVux element inside an errorMessage element.
inline std::string errorPart(const std::string& inner = "") { return "<errorMessage>" + inner + "</errorMessage>"; }
inline std::string vux(const std::string& status) { return errorPart("<statusVux>" + status + "</statusVux>"); }
inline std::string aokWith(const std::string& status) { return "<aok><returnStatus>" + status + "</returnStatus></aok>"; }

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One run over the installed fakes: its own store, callbacks, sender and input.
class RunBench {
public:
    // The scope is kept by reference and must outlive the bench. A test can still change the input
    // until it calls start, which passes it to the core.
    explicit RunBench(RunScope& runScope) : scope(runScope) {
        input.setAuthId(Bytes{1, 2, 3});
        input.setVuxUrl(std::string("https://vux.test/VUX/services/R3"));
        input.setGuiControl(std::string("gui"));
    }
    virtual ~RunBench() = default;

    // Builds the core on the first call and returns the same one afterwards, so replacing store,
    // io or sender later doesn't reach it. Scripting the existing sender still works, as bench and
    // core share it.
    VornCore& core() {
        if (!core_) {
            // Taken before the core is built, because engine() relies on that construction adding
            // an engine: if two engines exist already, the index is 2 and points to the new one.
            engineIndex_ = scope.engines->made();
            core_ = std::make_unique<VornCore>(0, VornCoreEnv(store, io), sender);
        }
        return *core_;
    }
    ScriptedEngine& engine() {
        core();
        return scope.engines->at(engineIndex_);
    }
    VornCoreResult start(VornInputType type = VornInputType::VORN_INP_TYPE_QR_CODE) { return core().start(input, type); }
    // The handlers the engine ran, without the auth-vector clean-ups.
    std::vector<std::string> handled() {
        std::vector<std::string> out;
        for (const auto& h : engine().handled) {
            if (h != "cleanInputAuthVector") out.push_back(h);
        }
        return out;
    }

    RunScope& scope;
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<FakeCallbacks> io = std::make_shared<FakeCallbacks>();
    std::shared_ptr<ScriptedSender> sender = std::make_shared<ScriptedSender>();
    VornCoreInput input;

private:
    // Declared after the store, callbacks, sender and input, so it is destroyed before them.
    std::unique_ptr<VornCore> core_;
    std::size_t engineIndex_ = 0;
};

// Lets the scope be part of a base class: bases are built before members, and RunBench needs a
// finished scope in its constructor.
struct RunScopeHolder {
    RunScope scope;
};

// The order of the bases matters. RunScopeHolder comes before RunBench, so the fakes are installed
// before the bench is built, and, as destruction runs in reverse, the core is gone before the
// references are cleared.
class RunFixture : public ::testing::Test, public RunScopeHolder, public RunBench {
public:
    // Both bases have a member named scope, so the qualifier picks the object itself and not the
    // bench's reference, which is not yet bound at this point.
    RunFixture() : RunBench(RunScopeHolder::scope) {}
    // The deadline is static and so outlives the test; putting the default back keeps a changed
    // value from reaching the next one.
    ~RunFixture() override { VornCore::setRunDeadlineMillis(VornCore::DEFAULT_RUN_DEADLINE_MILLIS); }
    using RunBench::scope;
};

}  // namespace vorn::test
