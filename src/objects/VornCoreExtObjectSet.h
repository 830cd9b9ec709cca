#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "objects/management/VornCoreMgmtObject.h"
#include "objects/crypto/VornCoreCryptoObject.h"
#include "objects/template/VornCoreTemplateObject.h"
#include "objects/browser/VornCoreBrowserControlObject.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

class VornCoreEnginePort;

// The extension objects of one run (or one local request), as the engine,
// the run driver, the local server and the local-factor code reach them
// through the object port. It owns the run's handlers and holds the dispatch
// of every engine step by object type and method; the handlers' method
// tables are VornCoreExtObjectMethods.
class VornCoreExtObjectSet : public VornCoreExtObjectPort {
public:
    // The engine's three object steps.
    enum class Phase { XU2, AOK, XUWR };
    // What a step runs for one (type, method).
    enum class Operation {
        UNSUPPORTED,
        NOTHING,  // the replica identity link: the engine runs it after its walk
        PREPARE_LF_INIT,
        TAKE_VERIFY_LF_REQUEST,
        VERIFY_OR_CREATE_LF_ON_ACK,
        VERIFY_LF_ON_ACK,
        FINISH_INIT_LF,
        FINISH_VERIFY_LOCAL_FACTOR,
        ADD_SMS_BINDING_VECTOR,  // prepareLfInit, then addSmsBindingVector
        FINISH_SMS_PROOFING,
        START_LF_RECOVERY,
        READ,
        LIST,
        ENABLE_LOCAL_INPUT,
        DISABLE_LOCAL_INPUT,
        IDENTITY_LINK,
        IDENTITY_LINK_END,
        LOCAL_LINK_FIRST,
        LOCAL_LINK_SECOND,
        LOCAL_LINK_WAIT,
    };
    static std::string_view name(Operation operation);

    // The management object's dispatch; every other type is unsupported here.
    static Operation operationFor(Phase phase, EOPTypeName type, VornObjectMethod method, std::int32_t outVersion);

    // Installs the handlers: from then on every run gets a set of its own.
    static void install();
    // The handlers that install() puts in place.
    static std::shared_ptr<const VornCoreExtObjectHandlers> handlers();
    // The set behind a run's object port; raises the unsupported-feature error for another port.
    static VornCoreExtObjectSet& of(VornCoreExtObjectPort& port);

    VornCoreMgmtObject& management() { return management_; }
    VornCoreCryptoObject& crypto() { return crypto_; }
    VornCoreTemplateObject& templateObject() { return template_; }
    VornCoreBrowserControlObject& browserControl() { return browser_; }

    // --- the engine's steps by type and method
    void xu2(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void aok(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine,
             const KELMARresponse& response) override;
    void xuwr(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine,
              const KELMARresponse& response) override;
    void sendProofSms(VornCoreIdRecord& record, VornCoreRunEngine& engine, const VornCoreAuthVector* result) override;

    // --- the engine's init, re-init, open and update steps
    std::shared_ptr<VornCoreActionRecord> getHomeVornMap(const OptChars& spId, const std::optional<std::string>& url,
                                                         VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void writeVuxMap(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void asyncInitMgmtObject(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                             VornCoreRunPort* secondaryCore) override;
    void setHomeVux(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void syncVornMaps(VornCoreRunEngine& engine) override;
    void setLfSupport(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void setOffLineSupport(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    bool replicaIdentityLink(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool init) override;
    bool implicitInit(EOPTypeName type, VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void applyReceivedRevocation(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool primary) override;
    void doUpdate(EOPTypeName type, VornCoreIdRecord& record, VornCoreRunEngine& engine, const ActionRecords& records,
                  VornCoreLocalLink* localLink) override;
    void doSynchronize(EOPTypeName type, VornCoreIdRecord& record, VornCoreRunEngine& engine,
                       std::int32_t objectIndex) override;
    void verifyOrCreateLfOnAck(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void verifyLfOnAck(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void identityLinkEnd(VornCoreIdRecord& record, VornCoreRunEngine& engine, const KELMARresponse& response) override;
    void takeCreateRoomAnswer(VornCoreRunEngine& engine) override;
    void takeEnterRoomAnswer(VornCoreRunEngine& engine) override;
    void handSecretToSecondary(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool flag) override;
    void createTemplateInitFactors(VornCoreIdRecord& record, VornCoreRunEngine& engine) override;

    // --- secondary steps and the rest of the run
    void prepareLfInit(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool cleanBuffer) override;
    void secondaryLink(VornCoreRunEngine& engine, bool verify) override;
    void setCentralReplica(bool value) override { management_.setCentralReplica(value); }
    void evalSyncVornMaps(VornCoreRunEngine& engine) override;
    bool isVuxRemove(VornCoreRunEngine& engine) override;
    VornCoreLocalLink* getLocalLink() override { return &management_.getLocalLink(); }
    bool isLfSyncConfirmed() const override { return management_.isLfSyncConfirmed(); }
    void setLfSyncIsConfirmed() override { management_.setLfSyncIsConfirmed(); }
    void setAutoVerifyLocalFactorInit(bool value) override { management_.setAutoVerifyLocalFactorInit(value); }
    bool isAutoVerifyLocalFactorInit() const override { return management_.isAutoVerifyLocalFactorInit(); }
    VornReturnCode doOneVuxRemove(VornCoreRunEngine& engine, const VornCoreIdRecord& removed, std::int64_t timeStamp,
                                  const OptChars& eventId, bool replica) override;
    VornReturnCode cleanupHomeVornMap(const OptChars& targetSpid, const std::optional<std::string>& targetUrl,
                                      VornCoreIdRecord& record, VornCoreRunEngine& engine) override;
    void doSynchronizeVornAction(VornCoreRunEngine& engine, const VornCoreActionRecord& action,
                                 const std::vector<VornCoreVuxIdRecord>& servers, std::int32_t initMode) override;
    void doVornSecretUpdate(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                            const VornCoreActionRecord& action) override;

    // --- the local server and the run driver
    VornCoreResult fixCodeQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                             const std::shared_ptr<VornSender>& sender) override;
    std::shared_ptr<VornCoreOffLineLoginData> legacyOtpLoginGuiOutput(const std::shared_ptr<VornCoreIdRecord>& record,
                                                                      VornCoreRunEngine& engine, bool flag,
                                                                      const VornCoreResult& result) override;
    bool secondaryLocalLinkQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                              const std::shared_ptr<VornSender>& sender) override;
    OptChars getLocalLinkSecondaryVornReturnName() const override;

    // --- the browser-control object's variables, for the public entry
    std::optional<std::vector<VornCoreBrowserVariable>> readBrowserVariables(
        VornCoreRunEngine& engine, const OptChars& spId, const std::vector<std::string>& names) override;
    bool isBrowserVariable(VornCoreRunEngine& engine, const OptChars& spId, const std::string& name) override;
    VornReturnCode writeBrowserVariableValue(VornCoreRunEngine& engine,
                                             const std::vector<VornCoreBrowserVariable>& variables) override;
    void displayMeetingRoomUserMessage(VornCoreRunEngine& engine) override;
    void replicaEnd(const OptChars& spId, VornCoreRunEngine& engine) override;

private:
    // The steps of the template, crypto and browser-control objects; false for the management object.
    bool runOther(Phase phase, EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record,
                  VornCoreEnginePort& engine, const KELMARresponse* response);
    void run(Operation operation, VornObjectMethod method, VornCoreIdRecord& record, VornCoreEnginePort& engine,
             const KELMARresponse* response);

    VornCoreMgmtObject management_;
    VornCoreCryptoObject crypto_;
    VornCoreTemplateObject template_;
    VornCoreBrowserControlObject browser_;
};

}  // namespace vorn
