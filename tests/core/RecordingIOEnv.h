/*
 * Plays the user and the device for a run without an interface: questions get the values in the
 * public fields, and some calls leave a code or raise a counter that a test reads afterwards. The
 * fields are read at the moment of the matching call, so set them before the run gets there. Apart
 * from isVornOnLine, which says yes, the other methods do nothing or give an empty, null or
 * negative answer, so a path that needs a stored factor, a backup or a confirmation gets none
 * here. No lock guards the fields, so they must not be read while another thread may still write
 * them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreVornId.h"
#include "crypto/VornCryptoServices.h"

namespace vorn::test {

// The user's side of a run: consent as set, the installation's identity and
// device, and a record of what the run showed.
class RecordingIOEnv : public VornCoreIOEnv {
public:
    // Returned unchanged by verifyAction for each question, whatever the action; consentQuestions
    // tells how often it was asked.
    std::int32_t consent = 1;
    std::int32_t userProfile = 0;
    // Read on each getHwIdentification call, so changing it between two calls makes the run see
    // another device.
    std::string deviceId = "device-0001";
    Text pushToken;
    // The lambda runs once for each RecordingIOEnv, so two environments don't share an identity.
    // getVornId hands out this same object, so edits made through the pointer show up on both
    // sides; set it to null to act as an installation without an identity.
    std::shared_ptr<VornCoreVornId> vornId = [] {
        auto id = std::make_shared<VornCoreVornId>();
        id->setVornName(std::string("My phone"));
        id->setVornType(std::string("phone"));
        return id;
    }();

    std::vector<VornCoreMessageCode> warnings;
    // The codes passed to finishAuthentication in call order; repeats are kept, so the size is the
    // number of endings reported.
    std::vector<VornCoreMessageCode> finished;
    std::int32_t consentQuestions = 0;
    std::int32_t providersShown = 0;
    std::int32_t providersRemoved = 0;
    std::int32_t entropyFeeds = 0;
    // The entropy pool refuses every feed.
    bool entropyFails = false;

    void startDisplayActivity(const Text&) override {}
    void finishAuthentication(VornCoreMessageCode code, bool, const OptChars&, const Text&, std::int32_t) override {
        finished.push_back(code);
    }
    void newDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {
        ++providersShown;
    }
    void changeDisplaySP(const OptBytes&, const OptChars&, const OptChars&, const OptChars&, std::int32_t) override {}
    void deleteDisplaySP(const OptChars&, std::int32_t) override { ++providersRemoved; }
    void showDisplay(const OptChars&, const Text&, std::int32_t) override {}
    // Counts the question before answering and ignores type, method and provider, so a run gets
    // the same answer throughout unless the test changes consent.
    std::int32_t verifyAction(AOType, VornObjectMethod, const OptChars&, std::int32_t) override {
        ++consentQuestions;
        return consent;
    }
    void displayEmergencyWarning(VornCoreMessageCode code) override { warnings.push_back(code); }
    void setRecallConfirmReplica(bool) override {}
    bool confirmReplica(VornCoreMessageCode, const OptBytes&, std::int32_t, const OptBytes&) override { return false; }
    std::shared_ptr<VornCoreVornId> getVornId() override { return vornId; }
    void displayUidWait() override {}
    OptBytes getFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return std::nullopt; }
    OptBytes createFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return std::nullopt; }
    std::int32_t getCurrentUserProfile(const OptChars&) override { return userProfile; }
    void displayLocalLoginMessage(const Text&, const Text&) override {}
    bool isVornOnLine() override { return true; }
    void startLocalCommunication(const VornCoreInput&) override {}
    void finishLocalCommunication() override {}
    // An empty list here and null exchanges below: the device offers no comfort factor and hands
    // out no factor of either kind.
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
    bool localFactorDeleted(const Text&) override { return false; }
    void displayLfMissingReplica(const std::vector<std::string>&) override {}
    void displayLfCommunicationProblem(const std::vector<std::string>&) override {}
    // The digest of the device's identifier, as the device's workflow answers.
    OptBytes getHwIdentification(std::int32_t) override {
        // Hashes the identifier's raw characters, so equal ids give the same 20-byte SHA-1 value,
        // also across environments.
        return VornCryptoServices::doDigest(Bytes(deviceId.begin(), deviceId.end()), "SHA-1");
    }
    bool isBtDeviceVisible(std::int32_t) override { return false; }
    std::shared_ptr<VornCoreSecurityProfile> getSecurityParameters(APTypeName) override { return nullptr; }
    std::shared_ptr<VornCoreExtObjectProfile> getExtObjectParameters(EOPTypeName) override { return nullptr; }
    // Both overloads go through feed, so one counter covers numbers and byte strings alike, and
    // the value fed is dropped.
    void addEntropySeed(std::int64_t) override { feed(); }
    void addEntropySeed(const OptBytes&) override { feed(); }
    OptBytes getEntropySeed() override { return std::nullopt; }
    void displayOffLineAuthData(const std::shared_ptr<VornCoreOffLineLoginData>&) override {}
    Text getPushToken() override { return pushToken; }
    bool confirmGenericOffLineTransaction(const Text&, const Text&, const Text&) override { return false; }
    Text confirmGenericTransactionWithSelection(const OptChars&, const Text&, const std::vector<std::string>&) override {
        return std::nullopt;
    }
    void updateBrowserControl(const OptChars&, const Text&, const Text&, const Text&, std::int32_t) override {}
    void browserControlsWithdrawn(const OptChars&, bool, std::int32_t) override {}
    void enforceHomeVux(const OptChars&, const Text&, std::int32_t) override {}
    // Reports an error for each message, so a run cannot count on a text message having gone out.
    VornReturnCode sendSms(const Text&, const Text&, std::int32_t) override { return VornReturnCode::VORN_RC_ERR; }

private:
    // The count goes up before the throw, so refused feeds are included: three feeds with
    // entropyFails set leave entropyFeeds at 3, and each raises a runtime_error in the caller.
    void feed() {
        ++entropyFeeds;
        if (entropyFails) {
            throw std::runtime_error("entropy queue full");
        }
    }
};

}  // namespace vorn::test
