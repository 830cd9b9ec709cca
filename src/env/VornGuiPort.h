#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "env/PictureKeyboardDialog.h"
#include "env/VornGuiPrefs.h"
#include "env/VornProcessStatus.h"
#include "env/VornProviderRecord.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"

namespace vorn {

class VornLocalFactorExchange;
class VornLocalFactorTimeLock;
class VornScreenPort;

// The web user interface as the HTML workflow calls it. Blocking dialogs
// hold the calling thread (a run's) until the user answers: 1 for the
// confirming button, 0 for the other; non-blocking ones return once the
// screen is re-rendered. Texts that come from servers are escaped by the
// implementation, except the dialog HTML of verifyHtmlDialog and
// displayBlockingHtmlDialog, which the workflow has already filtered.
class VornGuiPort : public PictureKeyboardDialog {
public:
    using Text = std::optional<std::string>;

    ~VornGuiPort() override = default;

    // The settings the workflow reads.
    virtual VornGuiPrefs getPrefs() = 0;

    // --- screens and statuses
    // Keeps the status of the main screen; `detail` is not kept. No re-render.
    virtual void setMainStatus(const Text& status, const Text& detail) = 0;
    virtual void refreshResources() = 0;
    // Working switches to the authentication screen; Green, Red, Orange and
    // KO end a process. `picture` is the provider's Base64 picture.
    virtual void setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& picture,
                              const Text& providerName, const Text& name, std::int32_t securityLevel,
                              const Text& guiControl) = 0;
    virtual void authenticationFinished(const Text& returnUrl) = 0;

    // --- dialogs
    // Shows nothing when `other` is present; else blocking, one OK button.
    virtual void displayWarning(const Text& heading, const Text& topLine, const Text& other) = 0;
    // Shows nothing when `other` is present; else a "done" dialog, non-blocking.
    virtual void displayNonBlockingDialog(const Text& text, const Text& other) = 0;
    virtual void errorBlockingDialog(const Text& text) = 0;
    // Why a run could not start or go on: the run's end reports it. Where no
    // run's end follows, a warning shows it (this default).
    virtual void displayRunFailure(const Text& heading, const Text& message) { displayWarning(heading, message, std::nullopt); }
    // An off-line login: the login name and its one-time password, blocking
    // until the user is done. This default shows them as a warning's lines.
    virtual void displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) {
        displayWarning(title, loginName.value_or("") + "\n" + password.value_or(""), std::nullopt);
    }
    virtual std::int32_t verifyHtmlDialog(const Text& html) = 0;
    virtual std::int32_t verifyDialog(const Text& text, const Text& heading) = 0;
    virtual std::int32_t verifyDialog(const Text& message, const Text& title, const Text& yesText,
                                      const Text& noText) = 0;
    virtual std::int32_t verifyIcon(const Text& text, const OptBytes& iconData) = 0;
    virtual std::int32_t verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) = 0;
    virtual void displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) = 0;
    virtual void displayIconBlockingDialog(const Text& heading, const Text& topLine) = 0;
    virtual void displayBlockingHtmlDialog(const Text& html) = 0;
    virtual void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) = 0;
    virtual void cleanup() = 0;
    virtual void hideDialog() = 0;
    virtual void hideQRCode() = 0;
    // The cancel button calls workflow.setRecallConfirmReplica(true).
    virtual void htmlWaitingReplicaDialog(const Text& text, const OptBytes& code, VornScreenPort& workflow) = 0;
    virtual void displayQRCode(const Text& qrText, std::function<void()> cancelAction) = 0;
    virtual std::optional<std::string> confirmGenericTransactionWithSelection(
        const OptChars& spId, const Text& message, const std::vector<std::string>& choices) = 0;

    // --- factors and replica codes
    // `pictures` holds exactly sizeA*sizeB pictures (sizes above 0).
    virtual OptBytes getReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                     const std::vector<OptBytes>& pictures) = 0;
    // Four pictures drawn uniformly from the sizeA*sizeB (VornCryptoServices::uniformBelow), with dividers.
    virtual OptBytes createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                        const std::vector<OptBytes>& pictures) = 0;
    virtual std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) = 0;
    // The identifier of the nearby device whose digest is `expectedDigest`, or none.
    virtual OptBytes htmlBluetoothConfirm(const Text& expectedDigest, const Text& title, const Text& text,
                                          const Text& factorName) = 0;
    virtual OptBytes htmlBluetoothSelector() = 0;
    virtual std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text, const Text& factorName) = 0;
    virtual OptBytes htmlNfc(const Text& title, const Text& text, const Text& factorName) = 0;

    // --- providers, tables, browser control
    // The picture becomes the provider's Base64 image; the provider is
    // written to the local tables off the calling thread.
    virtual void storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) = 0;
    virtual void updateBrowserControl(const OptChars& spId, const Text& value, const Text& url) = 0;
    // The commands that server pushed with an identity a run withdrew left
    // the store; the screens read those left.
    virtual void browserControlsWithdrawn(const OptChars& spId) {
        updateBrowserControl(spId, std::nullopt, std::nullopt);
    }
    virtual void wipe() = 0;
    virtual void signalReplicaUse(VornCoreMessageCode code) = 0;
    virtual void cancelReplicaUse() = 0;
    virtual void signalReplicaFinish() = 0;
    // While the local link waits for the personal code entered on the other
    // device (true) and once that wait is over (false).
    virtual void displayOtherCodeWait(bool /*waiting*/) {}
    // While the local link asks its user, `ended` is called about every
    // `everyMillis` as long as a blocking dialog waits; its true cancels that
    // dialog. An empty one stops the watch.
    virtual void watchLinkWait(std::function<bool()> /*ended*/, std::int64_t /*everyMillis*/) {}
    // While a request waits for another program to let the store go (true)
    // and once it no longer does (false), which answers whether the user
    // cancelled the run during the wait.
    virtual bool displayStoreWait(bool /*waiting*/) { return false; }
    virtual void enforceHomeVux(const OptChars& providerId, const Text& url) = 0;
};

}  // namespace vorn
