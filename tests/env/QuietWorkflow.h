#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreVornId.h"

namespace vorn::test {

// Callbacks that answer neutrally and keep the warnings and the keyboard
// deletions they were told of.
class QuietWorkflow : public VornCoreIOEnv {
public:
    std::vector<VornCoreMessageCode> warnings() const {
        std::lock_guard lock(mutex_);
        return warnings_;
    }
    std::vector<std::string> deletedBoards() const {
        std::lock_guard lock(mutex_);
        return deleted_;
    }

    void displayEmergencyWarning(VornCoreMessageCode code) override {
        std::lock_guard lock(mutex_);
        warnings_.push_back(code);
    }
    bool localFactorDeleted(const Text& id) override {
        std::lock_guard lock(mutex_);
        deleted_.push_back(id.value_or("null"));
        return true;
    }

    void startDisplayActivity(const Text&) override {}
    void finishAuthentication(VornCoreMessageCode, bool, const OptChars&, const Text&, std::int32_t) override {}
    void newDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {}
    void changeDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {}
    void deleteDisplaySP(const OptChars&, std::int32_t) override {}
    void showDisplay(const OptChars&, const Text&, std::int32_t) override {}
    std::int32_t verifyAction(AOType, VornObjectMethod, const OptChars&, std::int32_t) override { return 1; }
    void setRecallConfirmReplica(bool) override {}
    bool confirmReplica(VornCoreMessageCode, const OptBytes&, std::int32_t, const OptBytes&) override { return false; }
    std::shared_ptr<VornCoreVornId> getVornId() override { return std::make_shared<VornCoreVornId>(); }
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
    bool confirmGenericTransaction(const OptChars&, const Text&) override { return false; }
    void showGenericMessage(const Text&) override {}
    bool displayLfMergeConfirmation(const Text&, const Text&, std::int32_t) override { return false; }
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
    void enforceHomeVux(const OptChars&, const Text&, std::int32_t) override {}
    VornReturnCode sendSms(const Text&, const Text&, std::int32_t) override { return VornReturnCode::VUX_RC_STN; }

private:
    mutable std::mutex mutex_;
    std::vector<VornCoreMessageCode> warnings_;
    std::vector<std::string> deleted_;
};

}  // namespace vorn::test
