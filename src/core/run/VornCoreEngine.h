/*
 * Holds what a protocol run learns between messages, so that each handler can go on from where the
 * last one stopped: a handler takes a server response and returns the next request, or nothing
 * where its exchange has no reply. The authentication method, the extension objects and the local
 * factors work on the same fields through the accessors. Before an action, isRefused puts it to
 * the user, keeps the answer and, on a refusal, leaves the reply for getRefuseRequest. At the end,
 * setFinalGuiSignals turns the status, the failure message and the identity records into what the
 * user sees.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/VornCoreActionRecord.h"
#include "core/protocol/VornCoreAuthProtocol.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/protocol/VornCoreAuthVectorResult.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreExtObjectEncryptedMethodParameter.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "vocabulary/protocol/AOType.h"
#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// Only pointers and references to these two are used here, so their full headers are not needed.
class VornCoreLocalLink;
class VornCoreRunPort;

// The state of one protocol run against one identity server, with one handler
// per server message. The run driver makes one engine per run; the engine owns
// the authentication method, the run's extension objects and its local-factor
// manager, and is the context they all read and change the run through.
class VornCoreEngine : public VornCoreRunEngine, public VornCoreEnginePort {
public:
    using EncryptedParameters = std::vector<VornCoreExtObjectEncryptedMethodParameter>;
    using AuthVectors = std::vector<std::shared_ptr<VornCoreAuthVector>>;
    using RecordPtr = std::shared_ptr<VornCoreIdRecord>;

    // core is kept as a plain pointer and must outlive the engine. index stays the same for the
    // engine's life and goes along with each question and final signal to the user interface.
    VornCoreEngine(VornCoreRunPort& core, std::int32_t index);
    ~VornCoreEngine() override;
    // A copy would be wrong: the authentication method was built with a reference to this very
    // engine, and would go on working on the old one. Deleting the copies also leaves the class
    // without moves, so an engine stays at its address.
    VornCoreEngine(const VornCoreEngine&) = delete;
    VornCoreEngine& operator=(const VornCoreEngine&) = delete;

    // Installs the factory that makes this engine for every run.
    static void install();

    // The fixed IV secrets of the locally kept references.
    static const Bytes& hwCheckLabel();
    static const Bytes& offLineLabel();

    // --- context
    VornCoreRunPort& getVornCore() const { return *vornCore_; }
    // This and the next two hand out references to objects the engine owns, made in its
    // constructor; they must not be used after the engine is gone.
    VornCoreAuthProtocol& getAuthProtocol() { return *authProtocol_; }
    VornCoreLocalFactorPort& getLocalFactorMain() override { return *localFactorMain_; }
    VornCoreExtObjectPort& getExtObjects() override { return *extObjects_; }
    VornCoreMemory& getCoreMemory() override;
    std::int32_t getIndex() const override { return index_; }

    // --- run state
    OptChars getSpid() const override { return spid_; }
    // Also changes whom isRefused asks about and which identity the final signal names, so it has
    // to be set before either.
    void setSpid(const OptChars& spid) { spid_ = spid; }
    const OptChars& getSecSpid() const { return secSpid_; }
    // The primary identity wins whenever it is set; the secondary one is the fallback, and with
    // neither the result is empty. setFinalGuiSignals makes the same choice.
    OptChars getSpidLf() const override { return spid_ ? spid_ : secSpid_; }
    // A run with no status yet reads as VORN_RC_UNKNOWN, so a caller cannot tell the two apart
    // here.
    VornReturnCode getStatusVorn() const override;
    // Replaces the status but keeps any failure message. One set earlier can therefore still show
    // through if the new status is a general error or a refusal.
    void setStatusVorn(VornReturnCode code) override { statusVorn_ = code; }
    // What the user is told of the run's end: the status's message, or where
    // that says no more than "KO" the run's own account of its failure.
    VornCoreMessageCode getVornMessage() const;
    // The last call wins. The code shows up only when the status itself maps to KO or
    // NOT_ACCPTED_BY_USER, so it may be set early without hiding a more exact status.
    void setFailureMessage(VornCoreMessageCode code) override { failureMessage_ = code; }
    // Needs no engine. The result is empty only for an empty code; a code without a message of its
    // own becomes KO.
    static std::optional<VornCoreMessageCode> convertVornMessage(std::optional<VornReturnCode> code);
    const std::shared_ptr<VornCoreSecurityProfile>& getInpSecProf() const { return inpSecProf_; }
    void setInpSecProf(std::shared_ptr<VornCoreSecurityProfile> p) { inpSecProf_ = std::move(p); }
    const std::shared_ptr<VornCoreSecurityProfile>& getOutputSecProf() const { return outputSecProf_; }
    void setOutputSecProf(std::shared_ptr<VornCoreSecurityProfile> p) { outputSecProf_ = std::move(p); }
    // There is no setter: the constructor makes the profile, and it is filled in through the
    // pointer, so whoever holds the pointer sees the changes.
    const std::shared_ptr<VornCoreSecurityProfile>& getFinalSecProf() const { return finalSecProf_; }
    const RecordPtr& getIdBuffer() const { return idBuffer_; }
    RecordPtr getActIdRecord() const override { return actIdRecord_; }
    // Null until this is called, unlike idBuffer_ and actSecIdRecord_, which the constructor
    // makes. Readers of the record have to allow for that.
    void setActIdRecord(RecordPtr record) { actIdRecord_ = std::move(record); }
    RecordPtr getActSecIdRecord() const override { return actSecIdRecord_; }
    // Must be given a real record, since getSecondaryLF reads its profile without a null test.
    void setActSecIdRecord(RecordPtr record) { actSecIdRecord_ = std::move(record); }
    // Worth sending only after isRefused has returned true; before the first refusal it is an
    // empty request. The reference follows the field, so copy the pointer to keep one reply past
    // the next refusal.
    const std::shared_ptr<KELMARrequest>& getRefuseRequest() const { return refuseRequest_; }
    APTypeName getApType() const { return apType_; }
    VornObjectMethod getoMethod() const { return oMethod_; }
    // isRefused passes this method on for AO_XUSE; for the other actions it asks with VOM_UNKNOWN
    // whatever is set here.
    void setoMethod(VornObjectMethod m) { oMethod_ = m; }
    EOPTypeName getoType() const override { return oType_; }
    void setoType(EOPTypeName t) { oType_ = t; }
    std::int32_t getExtObjectIndex() const { return extObjectIndex_; }
    void setExtObjectIndex(std::int32_t i) { extObjectIndex_ = i; }
    bool isNewExtObject() const { return newExtObject_; }
    void setNewExtObject(bool f) { newExtObject_ = f; }
    // One object held by value and open to change: the next user of it finds what the last one
    // left.
    ExtObjectType& getExtObject() { return extObject_; }
    // True after a real question and also after setAsked, where the user saw no dialog. It does
    // not tell whether the answer was yes.
    bool isAsked() const { return asked_; }
    void setAsked() override;
    void resetAsked() override;
    std::shared_ptr<VornCoreWaitControlRecord> getWaitingControl() const override { return waitingControl_; }
    void setWaitingControl(std::shared_ptr<VornCoreWaitControlRecord> r) override { waitingControl_ = std::move(r); }
    void setVornCommunication(bool flag) override { vornCommunication_ = flag; }
    VornCoreRunPort* getSecondaryVornCore() const override { return secondaryVornCore_; }
    // The engine does not own this port, nor the primary one below. Both are null until set, so
    // test them before use, and keep the other run alive while its pointer is here.
    void setSecondaryVornCore(VornCoreRunPort* core) { secondaryVornCore_ = core; }
    VornCoreRunPort* getPrimaryVornCore() const { return primaryVornCore_; }
    void setPrimaryVornCore(VornCoreRunPort* core) { primaryVornCore_ = core; }
    // Gives a reference, so that reading makes no second copy that nobody would wipe. Do not hold
    // it across setPrimarySessionKey, which overwrites the bytes behind it.
    const OptBytes& getPrimarySessionKey() const { return primarySessionKey_; }
    void setPrimarySessionKey(const OptBytes& key);
    const AuthVectors& getReferenceAuthVector() const { return referenceAuthVector_; }
    // A null vector is ignored, so the list can be walked without null tests for what was added
    // this way.
    void addReferenceAuthVector(std::shared_ptr<VornCoreAuthVector> v);
    void setAuthVectorResult(std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> list);
    std::shared_ptr<VornCoreAuthVectorResult> getAuthVectorResultItem(AuthVectorType type) const override;
    // Entries taken out directly through this reference are not wiped; use cleanInputAuthVector to
    // empty the list.
    AuthVectors& getInputAuthVector() { return inputAuthVector_; }
    void addInputAuthVector(std::shared_ptr<VornCoreAuthVector> v) override;
    // Wipes the values that nobody else holds, then empties the list, just as the destructor does
    // for a run that ends early.
    void cleanInputAuthVector() override;
    // The record that goes to the server: made and listed when there is none.
    VornCoreActionRecord& getActionOutputRecord();
    // Drops all records listed so far, and stores the new one untested. It must not be null,
    // because getActionOutputRecord dereferences the first entry.
    void setActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record);
    void addActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) override;
    // The list is a copy but the records in it are shared: adding an entry does not reach the
    // engine, while changing a record does.
    ActionRecords getAllActionOutputRecords() const override { return allActionOutputRecords_; }
    // The first received record, or a fresh empty one that is not listed.
    std::shared_ptr<VornCoreActionRecord> getActionInputRecord() const override;
    void setActionInputRecord(std::shared_ptr<VornCoreActionRecord> record) override;
    ActionRecords getAllActionInputRecords() const override { return allActionInputRecords_; }
    void setAllActionInputRecords(ActionRecords list) { allActionInputRecords_ = std::move(list); }
    // Keeps null and empty records too, unlike its output counterpart, so code that walks the
    // input list has to test each entry.
    void addActionInputRecord(std::shared_ptr<VornCoreActionRecord> record) override {
        allActionInputRecords_.push_back(std::move(record));
    }
    const ActionRecords& getAllSecActionInputRecords() const { return allSecActionInputRecords_; }
    const EncryptedParameters& getInputEncryptedParameters() const { return inputEncryptedParameters_; }
    void setInputEncryptedParameters(EncryptedParameters list) { inputEncryptedParameters_ = std::move(list); }
    const EncryptedParameters& getOutputEncryptedParameters() const { return outputEncryptedParameters_; }
    void setOutputEncryptedParameters(EncryptedParameters list) { outputEncryptedParameters_ = std::move(list); }
    // Looks at the encrypted list only; plain records waiting in allActionOutputRecords_ do not
    // count.
    bool isOutputEncryptedEmpty() const { return outputEncryptedParameters_.empty(); }
    bool isInputEncryptedEmpty() const { return inputEncryptedParameters_.empty(); }
    void cleanActionParameters() override;
    // Clears the plain output records alone. The received records and both encrypted lists stay,
    // which is the difference from cleanActionParameters.
    void cleanOutputActionRecord() { allActionOutputRecords_.clear(); }
    std::vector<CharArray> getSxSpid() const override { return sxSpid_; }
    // Keeps the order of the calls and does not look for duplicates: the same spid added twice is
    // listed twice. An empty argument adds nothing.
    void addSxSpid(const OptChars& spid) override;
    void setMyRevocation(bool flag) { myRevocation_ = flag; }
    bool isMyRevocation() const { return myRevocation_; }
    VornReturnCode getLfReferenceStatus() const override { return lfReferenceStatus_; }
    void setLfReferenceStatus(VornReturnCode code) override { lfReferenceStatus_ = code; }
    std::int32_t getVuxSwVersion() const { return vuxSwVersion_; }
    const OptBytes& getValueK() const { return valueK_; }
    void setValueK(const OptBytes& v) { valueK_ = v; }
    const OptBytes& getValuePK() const { return valuePK_; }
    void setValuePK(const OptBytes& v) { valuePK_ = v; }
    bool isEnforcedDelete() const { return enforcedDelete_; }
    void setEnforcedDelete(bool flag) override { enforcedDelete_ = flag; }
    bool isClearingUpdate() const { return clearingUpdate_; }
    bool isSecondaryUpdate() const { return secondaryUpdate_; }
    void setSecondaryUpdate(bool flag) { secondaryUpdate_ = flag; }
    bool isPrimaryErrorTransfer() const { return primaryErrorTransfer_; }
    void setPrimaryErrorTransfer(bool flag) override { primaryErrorTransfer_ = flag; }
    void setReplicaIdentityLinkInit(bool flag) { replicaIdentityLinkInit_ = flag; }
    bool isRevokedRf() const { return revokedRf_; }
    void setRevokedRf(bool flag) { revokedRf_ = flag; }
    void setReplicaDelete(bool flag) { replicaDelete_ = flag; }
    bool isReplicaRfSync() const { return replicaRfSync_; }
    void setReplicaRfSync(bool flag) override { replicaRfSync_ = flag; }
    std::optional<std::string> getHomeVuxGuiUrl() override;
    OptBytes getSecondaryLF(const OptBytes& value);

    // --- screening, messages and final signals
    bool isRefused(AOType type);
    // Asks the local factors about spid_, so that has to be set first. The home case is always
    // false, whatever the replica type.
    bool isReplicaDuplicity();
    // Call it once the run's status and failure message are final, since the message shown is
    // worked out at that moment.
    void setFinalGuiSignals(VornReturnCode status) override;

    // --- encrypted action parameters
    std::optional<EncryptedParameters> multiEncryptActionParameters(const ActionRecords& records,
                                                                    const VornCoreIdRecord* record);
    std::optional<EncryptedParameters> secMultiEncryptActionParameters(const ActionRecords& records,
                                                                       const VornCoreIdRecord* record);
    // Decryption needs a record in hand and always returns a list, if perhaps an empty one.
    // Encryption takes a pointer and may return no list at all, which callers must tell apart from
    // an empty one.
    ActionRecords multiDecryptActionParameters(const EncryptedParameters& list, const VornCoreIdRecord& record);
    ActionRecords secMultiDecryptActionParameters(const EncryptedParameters& list, const VornCoreIdRecord& record);
    OptBytes encryptMessage(const OptBytes& message, const VornCoreIdRecord& record, bool secondary);
    OptBytes decryptMessage(const OptBytes& message, const VornCoreIdRecord& record, bool secondary);

    // --- vectors
    void prepareAnticopy(VornCoreIdRecord& record, const Bytes& key);
    void anticopyIsPrepared(const OptChars& spid);
    void prepareHwCheck(VornCoreIdRecord& record);
    bool isHwCheckReferenceUpgrade(const VornCoreIdRecord& record, const OptBytes& value) const;
    void prepareHwCheckReferenceUpgrade(VornCoreIdRecord& record, const OptBytes& hwIdentification,
                                        std::int32_t objectIndex, std::int32_t bufferIndex);
    void prepareLocalLinkAntiAttack(const VornCoreIdRecord* record, const OptBytes& secret, AuthVectorType type,
                                    std::int32_t version) override;
    void prepareLocalLinkAntiAttackReference(const VornCoreIdRecord* record, const OptBytes& secret,
                                             AuthVectorType type, std::int32_t version) override;
    void removeLocalLinkAntiAttackReference(AuthVectorType type, std::int32_t version) override;
    void prepareRfVerification(VornCoreIdRecord& record);
    void prepareBinding(const VornCoreIdRecord& record);

    // --- off-line references
    void newOffLineAuthReference(VornCoreIdRecord& record, const OptBytes& secret);
    void prepareOffLineAuthReference(VornCoreIdRecord& record, const OptBytes& secret);
    void confirmOffLineAuthReference(VornCoreIdRecord& record);
    void confirmOffLineAuthReferenceFailure(VornCoreIdRecord& record);

    // --- reply additions and software versions
    void preparePushNotificationToken();
    void addVornSwVersionName();
    void readVuxSwVersionName();
    void doInitHwReferenceUpgrade(VornCoreIdRecord& record) const;
    void confirmSwUpgrade(VornCoreIdRecord& record);

    // --- objects
    void doUpdateAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* localLink, bool primary,
                            bool updateObjects) override;
    void doSynchronizeAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* localLink) override;
    void setAokPostponedExtObject(EOPTypeName type, VornObjectMethod method);
    void resetAokPostponedExtObject(EOPTypeName type, VornObjectMethod method);
    bool isAokPostponedExtObject() const { return aokPostponedExtObject_; }
    void clearExtObjectTemporaryFlags();

    // --- handlers
    Request ii1(const KELMARresponse& response, bool checkUnique, bool refuseAnyDuplicate) override;
    Request ii2(const KELMARresponse& response, bool sendVuxMap) override;
    Request ii3(const KELMARresponse& response, bool syncMaps) override;
    Request ri1(const KELMARresponse& response) override;
    Request ri2(const KELMARresponse& response) override;
    // Returns nothing, as aok does, so the caller gets no further request to send from it.
    void ri3(const KELMARresponse& response) override;
    Request iu1(const KELMARresponse& response) override;
    Request iu2(const KELMARresponse& response) override;
    void aok(const KELMARresponse& response) override;
    void prepareRfInit();

    // The exchanges of another engine generation: not handled here.
    Request ic1(const KELMARresponse& response) override;
    Request ic2(const KELMARresponse& response) override;
    Request ic3(const KELMARresponse& response) override;
    Request rc1(const KELMARresponse& response) override;
    Request ie1(const KELMARresponse& response) override;
    Request ie2(const KELMARresponse& response) override;
    Request xu1(const KELMARresponse& response) override;
    Request xu2(const KELMARresponse& response, bool binding) override;
    Request xuw(const KELMARresponse& response) override;
    Request xuwr(const KELMARresponse& response) override;
    Request sx1r(const KELMARresponse& response) override;
    Request sx2r(const KELMARresponse& response, bool newProvider) override;
    void sx3r(const KELMARresponse& response) override;
    Request sxw(const KELMARresponse& response) override;
    void sxwr(const KELMARresponse& response) override;

private:
    // Read from the run port at each call rather than stored. isRefused uses it to leave out a
    // field below version 7.
    std::int32_t outVersion() const;
    std::optional<EncryptedParameters> uniMultiEncryptActionParameters(const ActionRecords& records,
                                                                       const VornCoreIdRecord* record,
                                                                       bool secondary);
    ActionRecords uniMultiDecryptActionParameters(const EncryptedParameters& list, const VornCoreIdRecord& record,
                                                  bool secondary);
    bool belowVersionFloor() const;
    // The index of spid_'s identity: the system's own in a run the system
    // started, else the one the user has chosen.
    std::int32_t selectIndex();
    // Ends the run, before the reply that would make the server rely on what
    // was just saved goes out, when the save did not reach the file.
    void requireSaved(std::int32_t result);
    // Reads and checks the server's proposed profile and chooses the variant;
    // false, with the status set, when the run must answer with a status reply.
    bool acceptProposal(const std::shared_ptr<SecurityParametersType>& proposal);
    void agreeProfiles();
    // The home server's map for the record (the new one during an init or
    // re-init, the stored one during a change); false when the run must
    // answer with a status reply.
    bool askHomeVornMap(VornCoreIdRecord& record);
    void readSecondaryVornReturnName();
    RecordPtr dispatchXu2(const VornCoreActionRecord& record, bool first, const OptChars& stepSpid);
    // Whether the primary run's engine erases its own identity.
    bool primaryMyRevocation() const;
    void verifyRevocationAtHome(const VornCoreActionRecord& input);
    // The personal factor's revocation at the user's other servers when the
    // erasing server held this installation's replica, after the erase's write.
    void revokeAtTheOtherServers();
    // The first reply of a change or re-change (an Ic1R; a status reply in the
    // re-change's own part).
    Request openChange(const KELMARresponse& response, const std::optional<std::string>& spId,
                       const std::shared_ptr<SecurityParametersType>& proposal, bool rechange);
    void setNewHomeVuxGuiUrl(const std::optional<std::string>& url);
    void dropUnconfirmed(const RecordPtr& record);
    std::optional<std::string> spidText() const;

    // Set by the constructor and not owned; many methods use it without a null test.
    VornCoreRunPort* vornCore_;
    // This and outputSecProf_ start out null, while finalSecProf_ points to a profile from the
    // start.
    std::shared_ptr<VornCoreSecurityProfile> inpSecProf_;
    std::shared_ptr<VornCoreSecurityProfile> finalSecProf_;
    std::shared_ptr<VornCoreSecurityProfile> outputSecProf_;
    RecordPtr idBuffer_;
    RecordPtr actIdRecord_;
    RecordPtr actSecIdRecord_;
    OptChars spid_;
    // Has no public setter, so only the engine's own methods can fill it. It is used where spid_
    // is empty.
    OptChars secSpid_;
    // Empty means that no status was set, which getVornMessage treats as a general error.
    std::optional<VornReturnCode> statusVorn_;
    std::optional<VornCoreMessageCode> failureMessage_;
    OptChars extObjectName_;
    std::shared_ptr<KELMARrequest> refuseRequest_;
    std::int32_t index_;
    bool vornCommunication_ = false;
    VornCoreRunPort* secondaryVornCore_ = nullptr;
    VornCoreRunPort* primaryVornCore_ = nullptr;
    // Members are destroyed in reverse order, so localFactorMain_ goes first, then extObjects_,
    // then this one. The fields declared above still exist when it goes; keep that in mind when
    // moving declarations.
    std::unique_ptr<VornCoreAuthProtocol> authProtocol_;
    std::unique_ptr<VornCoreExtObjectPort> extObjects_;
    // Starts at -1, which can be no position in a list, so 0 remains a usable index.
    std::int32_t extObjectIndex_ = -1;
    bool asked_ = false;
    // Has a meaning only while asked_ is true. Then 1 is consent and any other number a refusal;
    // the two fields have to be changed together.
    std::int32_t askedResult_ = 0;
    VornObjectMethod oMethod_ = VornObjectMethod::VOM_UNKNOWN;
    EOPTypeName oType_ = EOPTypeName::EOP_TYPE_UNKNOWN;
    ExtObjectType extObject_;
    bool newExtObject_ = false;
    bool aokPostponedExtObject_ = false;
    std::vector<EOPTypeName> aokPostponedExtObjectTypes_;
    std::vector<VornObjectMethod> aokPostponedExtObjectMethods_;
    APTypeName apType_ = APTypeName::AP_UNKNOWN;
    std::shared_ptr<VornCoreWaitControlRecord> waitingControl_;
    bool firstPass_ = true;
    AuthVectors referenceAuthVector_;
    std::vector<std::shared_ptr<VornCoreAuthVectorResult>> authVectorResult_;
    AuthVectors inputAuthVector_;
    // Overwrite or drop it only through setPrimarySessionKey, which wipes the old bytes; a plain
    // assignment would skip that.
    OptBytes primarySessionKey_;
    ActionRecords allActionOutputRecords_;
    ActionRecords allActionInputRecords_;
    ActionRecords allSecActionInputRecords_;
    EncryptedParameters inputEncryptedParameters_;
    EncryptedParameters outputEncryptedParameters_;
    // The constructor makes it last, so the objects made earlier cannot use it while they are
    // being built.
    std::unique_ptr<VornCoreLocalFactorPort> localFactorMain_;
    std::vector<CharArray> sxSpid_;
    bool myRevocation_ = false;
    VornReturnCode lfReferenceStatus_ = VornReturnCode::VORN_RC_UNKNOWN;
    std::int32_t vuxSwVersion_ = 0;
    OptBytes hwCheckUpgradeValue_;
    OptBytes valueK_;
    OptBytes valuePK_;
    bool enforcedDelete_ = false;
    bool clearingUpdate_ = false;
    // This flag and primaryErrorTransfer_ start as true, unlike the flags around them, so a run
    // that does not want them has to switch them off.
    bool secondaryUpdate_ = true;
    bool primaryErrorTransfer_ = true;
    bool replicaIdentityLinkInit_ = false;
    bool revokedRf_ = false;
    bool replicaDelete_ = false;
    bool replicaRfSync_ = false;
};

}  // namespace vorn
