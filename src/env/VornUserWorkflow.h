#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreOffLineLoginData.h"
#include "env/ComfortFactorFlow.h"
#include "env/PictureBoardPort.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornProcessStatus.h"
#include "env/VornProviderRecord.h"
#include "env/VornScreenPort.h"
#include "env/VornStoreDisc.h"
#include "foundation/lang/VornRes.h"
#include "platform/run/SleepInterrupt.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"

namespace vorn {

class VornCoreLocalSecurityProfile;
class VornLocalFactorExchange;

// The platform-neutral user workflow: what the user sees and is asked during
// a run, the provider table and history kept in step with the runs, the
// factor entries and the replica steps. Drawing is left to the gui layer of
// pure virtual operations below, which the HTML workflow fills.
//
// The workflow keeps the environment it is given weakly: the store holds the
// workflow, and the process's locator holds both.
class VornUserWorkflow : public VornCoreIOEnv, public VornScreenPort {
public:
    using Text = std::optional<std::string>;

    // Off-line login data shown with labels: user number, pass number and
    // login word each as label, one blank and the value (none stays none).
    class VornCoreOffLineData : public VornCoreOffLineLoginData {
    public:
        VornCoreOffLineData(std::shared_ptr<VornCoreOffLineLoginData> data, std::shared_ptr<VornRes> res);
        std::optional<std::string> getUserNumber() const override;
        std::optional<std::string> getPassNumber() const override;
        std::optional<std::string> getLoginWord() const override;

    private:
        std::shared_ptr<VornCoreOffLineLoginData> data_;
        std::shared_ptr<VornRes> res_;
    };

    // Makes the launch-URL form of a run input (the transport's writer).
    using LaunchText = std::function<std::string(const VornCoreInput&)>;

    VornUserWorkflow(std::shared_ptr<PictureBoardPort> boards, std::shared_ptr<VornStoreDisc> disc,
                     std::shared_ptr<VornLocalTablesPort> tables, std::shared_ptr<VornRes> res);
    ~VornUserWorkflow() override = default;
    VornUserWorkflow(const VornUserWorkflow&) = delete;
    VornUserWorkflow& operator=(const VornUserWorkflow&) = delete;

    // --- accessors
    std::shared_ptr<VornRes> getVornRes() const;
    void setVornRes(std::shared_ptr<VornRes> res);
    // The environment this workflow serves; none before it is set or once it is gone.
    std::shared_ptr<VornCoreEnv> getVornCoreEnv() override;
    void setVornCoreEnv(const VornCoreEnv& env);
    const std::shared_ptr<VornLocalTablesPort>& getVornPersistence() const { return tables_; }
    const std::shared_ptr<VornStoreDisc>& getVornDisc() const { return disc_; }
    const std::shared_ptr<PictureBoardPort>& getPictureBoards() const { return boards_; }
    void setLaunchText(LaunchText writer);
    bool isUSBVorn() const { return false; }
    std::optional<VornCoreMessageCode> getVornCoreMessageCode() const;

    // The text of a message code; UnsupportedOperationException
    // "displayMessage " + name for a code without one.
    Text getVornCoreMessageText(VornCoreMessageCode code) const;
    std::shared_ptr<VornProviderRecord> getProvider(const OptChars& spId);
    bool isTechAllowed(LocalFactorTechnology technology);
    void setBtHashHelp(const Text& text);
    Text getBtHashHelp();
    std::shared_ptr<VornCoreOffLineData> prepareVornCoreOfflineLoginData(
        const std::shared_ptr<VornCoreOffLineLoginData>& data) const;
    // The page of a provider list: pictures and names from the local tables,
    // every inserted value escaped.
    std::string renderServiceProviders(const Text& title, const std::vector<std::string>& providers);
    // Base64 of the digest that the profile's Bluetooth helper names; none on any failure.
    static Text doHexDigest(const OptBytes& data, const VornCoreLocalSecurityProfile& profile);

    // --- screens (VornScreenPort)
    bool getRecallConfirmReplica() override { return recall_->isSet(); }
    void setRecallConfirmReplica(bool recall) override { recall_->set(recall); }
    SleepInterrupt* getRecallInterrupt() override { return &recall_->wake; }

    // --- callbacks of the core
    void startDisplayActivity(const Text& guiControl) override;
    void finishAuthentication(VornCoreMessageCode code, bool orange, const OptChars& spId, const Text& guiControl,
                               std::int32_t index) override;
    void newDisplaySP(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                      const OptChars& homeUrl, std::int32_t index) override;
    void changeDisplaySP(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                         const OptChars& homeUrl, std::int32_t index) override;
    void deleteDisplaySP(const OptChars& spId, std::int32_t index) override;
    void browserControlsWithdrawn(const OptChars& spId, bool lastOfServer, std::int32_t index) override;
    void showDisplay(const OptChars& spId, const Text& guiControl, std::int32_t index) override;
    std::int32_t verifyAction(AOType operation, VornObjectMethod method, const OptChars& spId,
                              std::int32_t index) override;
    void displayEmergencyWarning(VornCoreMessageCode code) override;
    void displayReinitWarning(bool dropsPersonalCode) override;
    bool confirmReplica(VornCoreMessageCode code, const OptBytes& shownCode, std::int32_t index,
                        const OptBytes& dialogValue) override;
    void displayUidWait() override;
    void displayOtherCodeWait(bool waiting) override { guiDisplayOtherCodeWait(waiting); }
    void watchLinkWait(std::function<bool()> ended, std::int64_t everyMillis) override {
        guiWatchLinkWait(std::move(ended), everyMillis);
    }
    OptBytes getFamiliarizationStory(std::int32_t sizeA, std::int32_t sizeB, const Pictures& pictures) override;
    OptBytes createFamiliarizationStory(std::int32_t sizeA, std::int32_t sizeB, const Pictures& pictures) override;
    std::int32_t getCurrentUserProfile(const OptChars&) override { return 0; }
    void displayLocalLoginMessage(const Text&, const Text&) override {}
    bool isVornOnLine() override { return true; }
    void startLocalCommunication(const VornCoreInput& input) override;
    void finishLocalCommunication() override;
    std::shared_ptr<VornLocalFactorExchange> getNewPersonalFactor(const VornCoreLocalSecurityProfile& profile,
                                                                  std::int32_t index) override;
    std::shared_ptr<VornLocalFactorExchange> getPersonalFactor(const std::shared_ptr<VornLocalFactorBaseRecord>& record,
                                                               std::int32_t index) override;
    std::shared_ptr<VornLocalFactorExchange> getComfortFactor(
        const std::shared_ptr<VornLocalFactorBaseRecord>& record,
        const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord, std::int32_t index) override;
    std::shared_ptr<VornLocalFactorExchange> getNewComfortFactor(const std::vector<LocalFactorTechnology>& technologies,
                                                                 const VornCoreLocalSecurityProfile& profile,
                                                                 std::int32_t index) override;
    std::shared_ptr<VornLocalFactorBackupData> getLocalFactorBackupData(const Text& boardId) override;
    bool setLocalFactorBackupData(const std::shared_ptr<VornLocalFactorBackupData>& data) override;
    bool displayLfDeleteConfirmation(const Text& name) override;
    bool displayLfMergeConfirmation(const Text& nameA, const Text& nameB, std::int32_t index) override;
    bool localFactorDeleted(const Text& id) override;
    void displayLfMissingReplica(const std::vector<std::string>& providers) override;
    void displayLfCommunicationProblem(const std::vector<std::string>& providers) override;
    std::shared_ptr<VornCoreSecurityProfile> getSecurityParameters(APTypeName methodIndex) override;
    std::shared_ptr<VornCoreExtObjectProfile> getExtObjectParameters(EOPTypeName objectType) override;
    void addEntropySeed(std::int64_t value) override;
    void addEntropySeed(const OptBytes& bytes) override;
    OptBytes getEntropySeed() override;
    VornReturnCode sendSms(const Text&, const Text&, std::int32_t) override { return VornReturnCode::VUX_RC_STN; }

    // --- the gui layer, drawn by a subclass
    virtual void guiStoreProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& icon) = 0;
    // The user's default confirmation level; none when the platform has no setting.
    virtual std::optional<std::int32_t> getDefaultSecurity() = 0;
    virtual void guiSignalReplicaUse(VornCoreMessageCode code) = 0;
    virtual OptBytes getLocalFactorKeyboard(PictureBoardModelPort& board, const Text& title, const Text& text,
                                            const Text& name, std::int32_t mode) = 0;
    virtual OptBytes getLocalFactorBt(const Text&, const Text&, const Text&, const Text&) { return std::nullopt; }
    virtual OptBytes getLocalFactorNfc(const Text&, const Text&, const Text&) { return std::nullopt; }
    // 1 verified, -1 the check failed, 0 cancelled, declined or not possible:
    // here the comfort-factor device's check, with the first text as the reason.
    virtual std::int32_t getLocalFactorFingerprintTouchId(const Text& reason, const Text& text, const Text& hint);
    virtual void guiSetupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& image,
                                 const Text& providerName, const Text& name, std::int32_t securityLevel,
                                 const Text& guiControl) = 0;
    virtual void guiAuthenticationFinished(bool success, const Text& returnUrl) = 0;
    virtual void guiDisplayMessage(const Text& text, const Text& detail) = 0;
    virtual void guiDisplayMessage(const Text& text, const Text& second, const Text& detail) = 0;
    virtual void guiDisplayStaticMessage(const Text& text, const Text& guiControl) = 0;
    virtual void guiDisplayError(const Text& text) = 0;
    virtual void guiDisplayEmergencyWarning(const Text& message) = 0;
    virtual void guiSetupDisplayGeneralError(const Text& message) = 0;
    virtual void guiSetupDisplayNetworkError(const Text& message) = 0;
    virtual bool guiVerifyAction(const Text& text, const Text& heading) = 0;
    virtual std::int32_t guiVerifyDialog(const Text& text, const OptBytes& icon) = 0;
    virtual std::int32_t guiVerifyAction(const Text& text, const Text& title, const OptBytes& icon) = 0;
    virtual std::int32_t guiVerifyAction(const Text& message, const Text& title, const Text& yesText,
                                         const Text& noText) = 0;
    virtual void guiDisplayUSP() = 0;
    virtual bool guiShowCancelReplicaDialog(const Text& text, const OptBytes& code) = 0;
    virtual void guiHideCancelReplicaDialog() = 0;
    // Non-blocking: the text and the code as a picture.
    virtual void guiPrepareConfirmation(const Text& text, const OptBytes& picture) = 0;
    // Blocking: `heading` above, `codeText` in the top line.
    virtual void guiPrepareConfirmation(const Text& codeText, const Text& heading) = 0;
    virtual void guiHideConfirmation() = 0;
    virtual OptBytes guiGetReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                        const std::vector<OptBytes>& pictures) = 0;
    virtual OptBytes guiCreateReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                           const std::vector<OptBytes>& pictures) = 0;
    // The display name of a new factor; this system asks nothing and answers "".
    virtual Text guiGetLocaFactorHint(const Text&, const Text&, const Text&) { return std::string(); }
    Text guiGetComfortFactorHint(const Text& help, const Text& help2, const Text& defaultHelp) {
        return guiGetLocaFactorHint(help, help2, defaultHelp);
    }
    virtual std::shared_ptr<VornLocalFactorExchange> guiLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) = 0;
    virtual void guiDisplayQRCode(const Text& qrText, const Text& caption, std::function<void()> cancelAction) = 0;
    virtual void guiHideQRCode() = 0;
    virtual OptBytes getWarningIcon() = 0;
    virtual void guiCancelReplicaUse() = 0;
    virtual void guiSignalReplicaFinish() = 0;
    // The working display's word that the personal code is entered on the other device.
    virtual void guiDisplayOtherCodeWait(bool /*waiting*/) {}
    // The link's watch of the other side while its question or keyboard asks.
    virtual void guiWatchLinkWait(std::function<bool()> /*ended*/, std::int64_t /*everyMillis*/) {}
    // The working display while a request waits for another program to let
    // the store go (true) and once that wait is over (false); the second
    // answers whether the user cancelled the run meanwhile.
    virtual bool guiDisplayStoreWait(bool /*waiting*/) { return false; }
    // Blocking page of the workflow's own (already escaped) markup.
    virtual void guiShowPage(const std::string& html) = 0;
    virtual void wipe() = 0;

    // The log line of a QR display: the request with the values of its local
    // parameters left out.
    static std::string qrLogText(const std::string& qrText, const VornCoreInput& input);

    // The comfort-factor entries over the device: the installed device, else
    // the headless one, until another is set; the personal factor is this
    // workflow's keyboard entry.
    std::shared_ptr<ComfortFactorFlow> getComfortFactorFlow();
    void setComfortFactorDevice(std::shared_ptr<ComfortFactorDevice> device);
    // A device check's verdict as the biometric entry answers it: 1, -1 or 0.
    static std::int32_t touchIdResult(ComfortFactorDevice::Verdict verdict);

protected:
    Text res(std::string_view key) const;

private:
    std::shared_ptr<PictureBoardModelPort> newBoard();
    OptBytes familiarizationStory(std::int32_t sizeA, std::int32_t sizeB, const Pictures& pictures, bool create);
    std::optional<std::int32_t> providerSecurityIndex(const std::shared_ptr<VornProviderRecord>& record);
    void showProvider(const std::shared_ptr<VornProviderRecord>& record);
    void createOrUpdateProvider(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                                const OptChars& homeUrl, bool create);
    void writeHistory(const std::shared_ptr<VornProviderRecord>& record, VornCoreMessageCode code, bool success,
                      bool orange);
    std::string btHelpName(std::string_view ending) const;

    std::shared_ptr<PictureBoardPort> boards_;
    std::shared_ptr<VornStoreDisc> disc_;
    std::shared_ptr<VornLocalTablesPort> tables_;
    mutable std::mutex mutex_;  // guards the replaceable references below
    std::shared_ptr<ComfortFactorFlow> comfortFlow_;
    std::shared_ptr<VornRes> res_;
    std::weak_ptr<VornCoreStoreEnv> store_;
    std::weak_ptr<VornCoreIOEnv> io_;
    LaunchText launchText_;
    std::optional<VornCoreMessageCode> lastCode_;
    // The user's recall of the local link; setting it wakes the link's pauses.
    // Shared with the cancel action of a QR display, which may outlive a call.
    struct Recall {
        std::atomic<bool> flag{false};
        SleepInterrupt wake;
        bool isSet() const { return flag.load(); }
        void set(bool recall) {
            flag.store(recall);
            if (recall) {
                wake.raise();
            } else {
                wake.reset();
            }
        }
    };
    std::shared_ptr<Recall> recall_ = std::make_shared<Recall>();
};

}  // namespace vorn
