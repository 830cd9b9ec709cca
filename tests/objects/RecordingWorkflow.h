#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/VornCoreIOEnv.h"

namespace vorn::test {

// The user-workflow callbacks of an object test: the dialogs answer from the
// script, everything the objects show or send is recorded. Callbacks the
// objects never use answer neutrally.
class RecordingWorkflow : public VornCoreIOEnv {
public:
    struct Dialog {
        std::optional<std::string> spid;
        Text message;
        std::vector<std::string> choices;  // empty for a plain confirmation
    };
    struct Sms {
        Text phoneNumber;
        Text text;
        std::int32_t index;
    };

    // --- the script
    bool consent = true;
    // The provider the user chooses; none cancels the selection.
    Text selection;
    VornReturnCode smsAnswer = VornReturnCode::VUX_RC_STN;

    // --- what was shown and sent
    std::vector<Dialog> dialogs;
    std::vector<Sms> sms;
    std::vector<std::string> deletedProviders;
    std::vector<std::string> shownProviders;

    static std::string spidText(const OptChars& spId) { return VornCoreChars::toUtf8(spId).value_or("(none)"); }

    bool confirmGenericTransaction(const OptChars& spId, const Text& message) override {
        dialogs.push_back({VornCoreChars::toUtf8(spId), message, {}});
        return consent;
    }
    Text confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                const std::vector<std::string>& choices) override {
        dialogs.push_back({VornCoreChars::toUtf8(spId), message, choices});
        return selection;
    }
    VornReturnCode sendSms(const Text& phoneNumber, const Text& text, std::int32_t index) override {
        sms.push_back({phoneNumber, text, index});
        return smsAnswer;
    }
    void deleteDisplaySP(const OptChars& spId, std::int32_t /*index*/) override {
        deletedProviders.push_back(spidText(spId));
    }
    void showDisplay(const OptChars& spId, const Text& /*guiControl*/, std::int32_t /*index*/) override {
        shownProviders.push_back(spidText(spId));
    }

    // --- not used by the objects
    void startDisplayActivity(const Text&) override {}
    void finishAuthnectication(VornCoreMessageCode, bool, const OptChars&, const Text&, std::int32_t) override {}
    void newDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {}
    void changeDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {}
    std::int32_t verifyAction(AOType, VornObjectMethod, const OptChars&, std::int32_t) override { return 1; }
    void displayEmergencyWarning(VornCoreMessageCode) override {}
    void setRecallConfirmReplica(bool) override {}
    bool confirmReplica(VornCoreMessageCode, const OptBytes&, std::int32_t, const OptBytes&) override { return false; }
    std::shared_ptr<VornCoreVornId> getVornId() override { return nullptr; }
    void displayUidWait() override {}
    OptBytes getFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return std::nullopt; }
    OptBytes createFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return std::nullopt; }
    std::int32_t getCurrentUserProfile(const OptChars&) override { return 0; }
    void displayLocalLoginMessage(const Text&, const Text&) override {}
    bool isVornOnLine() override { return true; }
    void startLocalCommunication(const VornCoreInput&) override {}
    void finishLocalCommunication() override {}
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
    void displayLockedLF(const std::shared_ptr<VornLocalFactorTimeLock>&) override {}
    std::shared_ptr<VornLocalFactorBackupData> getLocalFactorBackupData(const Text&) override { return nullptr; }
    bool setLocalFactorBackupData(const std::shared_ptr<VornLocalFactorBackupData>&) override { return false; }
    bool displayLfDeleteConfirmation(const Text&) override { return false; }
    void showGenericMessage(const Text&) override {}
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
    void updateBrowserControl(const OptChars&, const Text&, const Text&, const Text&, std::int32_t) override {}
    void enforceHomeVux(const OptChars&, const Text&, std::int32_t) override {}
};

}  // namespace vorn::test
