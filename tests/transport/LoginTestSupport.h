/*
 * Builds a complete login client inside the test process, with recording or scripted substitutes
 * for the user, the servers and the clock. LoginRig wires workflow, store and environment together
 * and installs process-wide services; its processor() then makes a login processor over that
 * environment. What the code under test draws, reports or asks for lands in vectors and counters
 * that a test reads afterwards. Local-factor answers come from the rig's FactorScript, through a
 * factory installed by scriptFactors(). Because the services are process-wide, two rigs must not
 * be alive at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "WorkflowFakes.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "foundation/util/CoreUtils.h"
#include "platform/run/RecordingSleeper.h"
#include "transport/LoginProcessorHtml.h"
#include "transport/LaunchTexts.h"
#include "transport/VornProxyBindingControl.h"

namespace vorn::test {

// The device workflow over the recording GUI, telling the general and the
// network error apart (both draw the same warning).
class SpyWorkflow : public VornUserWorkflowDevice {
public:
    using VornUserWorkflowDevice::VornUserWorkflowDevice;

    void guiSetupDisplayGeneralError(const Text& message) override {
        // A network error reaches this override from inside guiSetupDisplayNetworkError, so
        // without the flag one network error would leave two entries, "network ..." and "general
        // ...".
        if (!inNetworkError_) {
            errors.push_back("general " + RecordingGui::show(message));
        }
        VornUserWorkflowDevice::guiSetupDisplayGeneralError(message);
    }
    // The network error draws through the general one.
    void guiSetupDisplayNetworkError(const Text& message) override {
        errors.push_back("network " + RecordingGui::show(message));
        inNetworkError_ = true;
        VornUserWorkflowDevice::guiSetupDisplayNetworkError(message);
        inNetworkError_ = false;
    }
    void displayEmergencyWarning(VornCoreMessageCode code) override {
        warnings.push_back(code);
        VornUserWorkflowDevice::displayEmergencyWarning(code);
    }
    void guiDisplayQRCode(const Text& qrText, const Text& caption, std::function<void()> cancelAction) override {
        VornUserWorkflowDevice::guiDisplayQRCode(qrText, caption, cancelAction);
        // The hook runs after the base class has displayed the code, so a test can cancel as a
        // user would with the code on screen. An unset hook is skipped, as calling an empty
        // std::function throws.
        if (onQrShown) {
            onQrShown(cancelAction);
        }
    }

    std::vector<std::string> errors;
    std::vector<VornCoreMessageCode> warnings;
    std::function<void(std::function<void()>)> onQrShown;

private:
    bool inNetworkError_ = false;
};

// What a local-factor manager answers, for the screens' operations.
struct FactorScript {
    std::optional<VornReturnCode> code;      // none: the operation raises
    std::optional<std::string> raise = std::string("VORN Core - unsupported feature ");
    bool personalFactor = false;
    bool comfortFactor = false;
    bool allowComfortFactor = false;
    VornCoreRemovalReport removal;  // what a removal reports
    // Counts the operations that go through answer(), including those that end in an exception;
    // forgetTheVux() counts in forgotten instead.
    int calls = 0;
    int forgotten = 0;  // removals from this device alone

    // The removal reports these servers as removed, refused and not reached.
    void reportRemoval(const std::vector<std::string>& removed, const std::vector<std::string>& refused,
                       const std::vector<std::string>& unreachable) {
        // Starting from an empty report makes a second call replace the first instead of adding to
        // it.
        removal = VornCoreRemovalReport();
        for (const auto& s : removed) {
            removal.addRemoved(s);
        }
        for (const auto& s : refused) {
            removal.addRefused(s);
        }
        for (const auto& s : unreachable) {
            removal.addUnreachable(s);
        }
    }
};

// A local-factor manager that decides nothing itself: operations and availability queries read the
// shared script at call time, so a test may change the script after the manager exists. It keeps
// references to the run and the script, and both must outlive it.
class ScriptedFactors : public VornCoreLocalFactorPort {
public:
    ScriptedFactors(VornCoreRunPort& core, FactorScript& script) : core_(core), script_(script) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }
    VornReturnCode changePersonalFactor() override { return answer(); }
    VornReturnCode recoverPersonalFactor() override { return answer(); }
    VornReturnCode removeTheVux(const OptChars&) override { return answer(); }
    VornCoreRemovalReport getRemovalReport() const override { return script_.removal; }
    // Succeeds even when the script has no code, and leaves calls unchanged, so a test can tell
    // forgetting on this device from a removal that goes through answer().
    VornReturnCode forgetTheVux(const OptChars&) override {
        ++script_.forgotten;
        return VornReturnCode::VORN_RC_OK;
    }
    VornReturnCode addComfortFactor(VornCoreRunPort&) override { return answer(); }
    VornReturnCode removeComfortFactor(VornCoreRunPort&) override { return answer(); }
    bool isAvailablePersonalFactor() override { return script_.personalFactor; }
    bool isAvailableComfortFactor() override { return script_.comfortFactor; }
    bool allowAddComfortFactor() override { return script_.allowComfortFactor; }

private:
    VornReturnCode answer() {
        // Counted before the throw so that a raising operation still shows as attempted.
        ++script_.calls;
        if (!script_.code) {
            throw UnsupportedOperationException(script_.raise);
        }
        return *script_.code;
    }
    VornCoreRunPort& core_;
    FactorScript& script_;
    VornCoreLocalSecurityProfile profile_;
};

class ScriptedFactorFactory : public VornCoreLocalFactorPort::Factory {
public:
    explicit ScriptedFactorFactory(FactorScript& script) : script_(script) {}
    std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                    const VornCoreEnv&) const override {
        return std::make_unique<ScriptedFactors>(core, script_);
    }

private:
    FactorScript& script_;
};

// A login processor whose servers answer the connectivity test as scripted
// and whose error reports are kept.
class TestLoginProcessor : public LoginProcessorHtml {
public:
    explicit TestLoginProcessor(VornCoreEnv env)
        : LoginProcessorHtml(std::move(env)), sender(std::make_shared<InProcessBindingSender>()) {}
    std::shared_ptr<VornSender> getVornSender(const std::string&) override { return sender; }
    bool hasVuxConnection(const std::optional<std::string>& vuxUrl) override {
        // The URL is noted before the answer is worked out, so failed checks are listed too. A
        // missing URL is noted as "null" and counts as unreachable.
        tested.push_back(vuxUrl.value_or("null"));
        return vuxUrl && !down.contains(*vuxUrl);
    }
    void doRequest(const KELMARrequest& request, const std::string& url) override {
        reports.push_back(url + " " + SOAPMessage::of(request).envelopeText());
    }
    // Every use gets this one: the binding side in process, no run answers.
    std::shared_ptr<InProcessBindingSender> sender;
    std::set<std::string> down;
    std::vector<std::string> tested;
    std::vector<std::string> reports;
};

// A client installation: the workflow over the recording GUI, its store over
// a storage (in memory unless one is given), the engine installed, and the
// installed services reset on the way out.
struct LoginRig {
    // Members are initialised in their declaration order, and this list relies on it: disc needs
    // params and storage, workflow needs disc, store needs workflow, and env needs both store and
    // workflow. Reordering the fields below could hand on members that are not yet initialised.
    explicit LoginRig(std::shared_ptr<Storage> over = std::make_shared<MemoryStorage>())
        : gui(std::make_shared<RecordingGui>()),
          boards(std::make_shared<FakeBoards>()),
          params(std::make_shared<VornBuildParamsInstalled>()),
          storage(std::move(over)),
          disc(std::make_shared<VornStoreDiscPlatform>(params, storage)),
          tables(std::make_shared<FakeTables>()),
          res(std::make_shared<KeyRes>()),
          workflow(std::make_shared<SpyWorkflow>(gui, boards, disc, tables, res)),
          store(std::make_shared<VornCoreStore>(disc, workflow, params, nullptr)),
          env(store, workflow) {
        workflow->setVornCoreEnv(env);
        workflow->setLaunchText([](const VornCoreInput& input) { return LaunchTexts::inputToString(input); });
        VornCoreEngine::install();
        VornCoreMath::sleeper.set(sleeper);
        VornCorePublic::sleeper.set(sleeper);
        CoreUtils::sleeper.set(sleeper);
        // The binding control may still be on from an earlier rig, as the destructor does not
        // switch it off.
        if (!VornProxyBindingControl::isPoweredOn()) {
            VornProxyBindingControl::powerOn();
        }
        LoginProcessor::setVornStatus(true);
    }
    // Runs before the members are destroyed, so the installed factory leaves the global slot while
    // the factors it refers to still exist. The status goes back to true in case a test changed
    // it.
    ~LoginRig() {
        LoginProcessor::setVornStatus(true);
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
        VornCorePublic::sleeper.set(nullptr);
        CoreUtils::sleeper.set(nullptr);
    }
    // A copy's destructor would clear the global services while the first rig still needs them.
    LoginRig(const LoginRig&) = delete;
    LoginRig& operator=(const LoginRig&) = delete;

    template <class P = TestLoginProcessor>
    std::shared_ptr<P> processor() {
        return std::make_shared<P>(env);
    }

    std::vector<std::string> calls() const { return gui->calls(); }

    // The runs' local-factor managers answer from `factors`.
    FactorScript& scriptFactors(std::optional<VornReturnCode> code) {
        // An empty code makes the operations raise. The other fields keep their values, counters
        // included, and can be set through the returned reference even after a manager was made.
        factors.code = code;
        VornCoreLocalFactorPort::ref.set(std::make_shared<ScriptedFactorFactory>(factors));
        return factors;
    }
    FactorScript factors;

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RecordingGui> gui;
    std::shared_ptr<FakeBoards> boards;
    std::shared_ptr<VornBuildParamsInstalled> params;
    std::shared_ptr<Storage> storage;
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<FakeTables> tables;
    std::shared_ptr<KeyRes> res;
    std::shared_ptr<SpyWorkflow> workflow;
    std::shared_ptr<VornCoreStore> store;
    VornCoreEnv env;
};

}  // namespace vorn::test
