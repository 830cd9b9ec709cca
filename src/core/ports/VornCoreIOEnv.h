#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "vocabulary/protocol/AOType.h"
#include "vocabulary/protocol/APTypeName.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreExtObjectProfile;
class VornCoreInput;
class VornCoreLocalSecurityProfile;
class VornCoreOffLineLoginData;
class VornCoreSecurityProfile;
class SleepInterrupt;
class VornCoreVornId;
class VornLocalFactorBackupData;
class VornLocalFactorBaseRecord;
class VornLocalFactorExchange;
class VornLocalFactorTimeLock;

// The user-workflow callbacks through which the core shows progress, asks the
// user for consent and factors, reports warnings and obtains device data and
// entropy. The core calls them on the run's thread; the blocking ones return
// only when the user has answered. `guiControl` is the run input's control
// value, passed on unchanged; `index` the run's user-profile index.
class VornCoreIOEnv {
public:
    using Text = std::optional<std::string>;
    using Pictures = std::optional<std::vector<OptBytes>>;

    virtual ~VornCoreIOEnv() = default;

    // The working display at the start of a run.
    virtual void startDisplayActivity(const Text& guiControl) = 0;
    // The end of a run; `orange` only for a successful run in its orange range.
    virtual void finishAuthentication(VornCoreMessageCode code, bool orange, const OptChars& spId,
                                       const Text& guiControl, std::int32_t index) = 0;
    virtual void newDisplaySP(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                              const OptChars& homeUrl, std::int32_t index) = 0;
    virtual void changeDisplaySP(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                                 const OptChars& homeUrl, std::int32_t index) = 0;
    virtual void deleteDisplaySP(const OptChars& spId, std::int32_t index) = 0;
    virtual void showDisplay(const OptChars& spId, const Text& guiControl, std::int32_t index) = 0;
    // 1 is consent; any other answer refuses the operation.
    virtual std::int32_t verifyAction(AOType operation, VornObjectMethod method, const OptChars& spId,
                                      std::int32_t index) = 0;
    virtual void displayEmergencyWarning(VornCoreMessageCode code) = 0;
    // The warning before a re-init; `dropsPersonalCode` when the re-init
    // takes the personal code with it (no other server uses it), which the
    // user is told there too.
    virtual void displayReinitWarning(bool /*dropsPersonalCode*/) {
        displayEmergencyWarning(VornCoreMessageCode::POSSIBLY_FAKED_SERVICE_PROVIDER);
    }
    virtual void setRecallConfirmReplica(bool recall) = 0;
    // Raised while the user's recall of the local link is set, so that the
    // link's pauses end at once; none when the workflow has no such wake-up.
    virtual SleepInterrupt* getRecallInterrupt() { return nullptr; }
    // One replica step chosen by `code`; `shownCode` a short code or a picture,
    // `dialogValue` the code the waiting dialog shows.
    virtual bool confirmReplica(VornCoreMessageCode code, const OptBytes& shownCode, std::int32_t index,
                                const OptBytes& dialogValue) = 0;
    virtual std::shared_ptr<VornCoreVornId> getVornId() = 0;
    // The local link waits while the user enters the personal code on the
    // other device (true), or no longer (false): the working display says so.
    virtual void displayOtherCodeWait(bool /*waiting*/) {}
    // While the local link asks its user (its question, the code's keyboard),
    // the screens call `ended` about every `everyMillis`; its true closes what
    // asks as cancelled (the other side ended the link). An empty one stops.
    virtual void watchLinkWait(std::function<bool()> /*ended*/, std::int64_t /*everyMillis*/) {}
    virtual void displayUidWait() = 0;
    // The story the user entered, or none.
    virtual OptBytes getFamiliarizationStory(std::int32_t sizeA, std::int32_t sizeB, const Pictures& pictures) = 0;
    // The story the user created, or none.
    virtual OptBytes createFamiliarizationStory(std::int32_t sizeA, std::int32_t sizeB, const Pictures& pictures) = 0;
    virtual std::int32_t getCurrentUserProfile(const OptChars& spId) = 0;
    virtual void displayLocalLoginMessage(const Text& userName, const Text& password) = 0;
    virtual bool isVornOnLine() = 0;
    // Shows the local-link request as a code for the other installation.
    virtual void startLocalCommunication(const VornCoreInput& input) = 0;
    virtual void finishLocalCommunication() = 0;
    virtual std::vector<LocalFactorTechnology> getAvailableComfortFactorTechnology(std::int32_t index) = 0;
    virtual std::shared_ptr<VornLocalFactorExchange> getNewPersonalFactor(const VornCoreLocalSecurityProfile& profile,
                                                                          std::int32_t index) = 0;
    // An exchange whose return code is not VORN_RC_OK is a failed attempt.
    virtual std::shared_ptr<VornLocalFactorExchange> getPersonalFactor(
        const std::shared_ptr<VornLocalFactorBaseRecord>& record, std::int32_t index) = 0;
    virtual std::shared_ptr<VornLocalFactorExchange> getComfortFactor(
        const std::shared_ptr<VornLocalFactorBaseRecord>& record,
        const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord, std::int32_t index) = 0;
    virtual std::shared_ptr<VornLocalFactorExchange> getNewComfortFactor(
        const std::vector<LocalFactorTechnology>& technologies, const VornCoreLocalSecurityProfile& profile,
        std::int32_t index) = 0;
    virtual void displayLockedLF(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) = 0;
    virtual std::shared_ptr<VornLocalFactorBackupData> getLocalFactorBackupData(const Text& boardId) = 0;
    virtual bool setLocalFactorBackupData(const std::shared_ptr<VornLocalFactorBackupData>& data) = 0;
    virtual bool displayLfDeleteConfirmation(const Text& name) = 0;
    // `message` is server text: the implementation shows it escaped.
    virtual bool confirmGenericTransaction(const OptChars& spId, const Text& message) = 0;
    virtual void showGenericMessage(const Text& text) = 0;
    virtual bool displayLfMergeConfirmation(const Text& nameA, const Text& nameB, std::int32_t index) = 0;
    virtual bool localFactorDeleted(const Text& id) = 0;
    virtual void displayLfMissingReplica(const std::vector<std::string>& providers) = 0;
    virtual void displayLfCommunicationProblem(const std::vector<std::string>& providers) = 0;
    virtual OptBytes getHwIdentification(std::int32_t value) = 0;
    virtual bool isBtDeviceVisible(std::int32_t index) = 0;
    virtual std::shared_ptr<VornCoreSecurityProfile> getSecurityParameters(APTypeName methodIndex) = 0;
    virtual std::shared_ptr<VornCoreExtObjectProfile> getExtObjectParameters(EOPTypeName objectType) = 0;
    virtual void addEntropySeed(std::int64_t value) = 0;
    virtual void addEntropySeed(const OptBytes& bytes) = 0;
    virtual OptBytes getEntropySeed() = 0;
    virtual void displayOffLineAuthData(const std::shared_ptr<VornCoreOffLineLoginData>& data) = 0;
    virtual Text getPushToken() = 0;
    virtual bool confirmGenericOffLineTransaction(const Text& first, const Text& values, const Text& templateText) = 0;
    // The chosen entry, or none to refuse.
    virtual Text confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                        const std::vector<std::string>& choices) = 0;
    virtual void updateBrowserControl(const OptChars& spId, const Text& value, const Text& id, const Text& url,
                                      std::int32_t index) = 0;
    // An identity this run made and withdrew took the commands its server
    // pushed with it out of the store; `lastOfServer` when none of that
    // server's commands stays. What they set up here goes too: the services
    // of the server's scope when it was the last, and the screens follow
    // the commands left.
    virtual void browserControlsWithdrawn(const OptChars& spId, bool lastOfServer, std::int32_t index) = 0;
    virtual void enforceHomeVux(const OptChars& spId, const Text& guiUrl, std::int32_t index) = 0;
    virtual VornReturnCode sendSms(const Text& phoneNumber, const Text& text, std::int32_t index) = 0;
};

}  // namespace vorn
