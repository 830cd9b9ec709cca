#include "env/VornUserWorkflowHtml.h"

#include "core/records/VornCoreVornId.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "foundation/util/CoreUtils.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

namespace {
constexpr std::string_view TAG = "VornUserWorkflow";
}  // namespace

VornUserWorkflowHtml::VornUserWorkflowHtml(std::shared_ptr<VornGuiPort> webGui, std::shared_ptr<PictureBoardPort> boards,
                                           std::shared_ptr<VornStoreDisc> disc,
                                           std::shared_ptr<VornLocalTablesPort> tables, std::shared_ptr<VornRes> res)
    : VornUserWorkflow(std::move(boards), std::move(disc), std::move(tables), std::move(res)),
      webGui_(std::move(webGui)) {}

std::shared_ptr<VornGuiPort> VornUserWorkflowHtml::getWebGui() const {
    std::lock_guard lock(guiMutex_);
    return webGui_;
}

void VornUserWorkflowHtml::setWebGui(std::shared_ptr<VornGuiPort> webGui) {
    std::lock_guard lock(guiMutex_);
    webGui_ = std::move(webGui);
}

std::shared_ptr<VornGuiPort> VornUserWorkflowHtml::gui() const {
    std::lock_guard lock(guiMutex_);
    if (!webGui_) {
        throw NullPointerException(std::string("no web user interface"));
    }
    return webGui_;
}

VornUserWorkflowHtml::Text VornUserWorkflowHtml::doHexDigest(const OptBytes& bytes) {
    try {
        const OptBytes digest = VornCryptoServices::doDigest(bytes, "SHA-256");
        return digest ? std::optional<std::string>(Base64::encode(*digest)) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- callbacks

std::shared_ptr<VornCoreVornId> VornUserWorkflowHtml::getVornId() { return std::make_shared<VornCoreVornId>(); }

void VornUserWorkflowHtml::displayLocalLoginMessage(const Text& userName, const Text& password) {
    gui()->displayOneTimePassword(res("otp_login"), userName, password);
}

std::vector<LocalFactorTechnology> VornUserWorkflowHtml::getAvailableComfortFactorTechnology(std::int32_t) {
    return {};
}

void VornUserWorkflowHtml::displayLockedLF(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    gui()->displayLockedLf(timeLock);
}

bool VornUserWorkflowHtml::confirmGenericTransaction(const OptChars&, const Text& message) {
    const Text filtered = message ? Text(HtmlText::filterDialog(*message)) : std::nullopt;
    return gui()->verifyHtmlDialog(filtered) == 1;
}

void VornUserWorkflowHtml::showGenericMessage(const Text& text) {
    gui()->displayBlockingHtmlDialog(text ? Text(HtmlText::filterDialog(*text)) : std::nullopt);
}

OptBytes VornUserWorkflowHtml::getHwIdentification(std::int32_t) {
    OptBytes result;
    try {
        result = VornCryptoServices::doDigest(getVornDisc()->getTokenIdentification(), "SHA-1");
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
    }
    // The identifier is a hardware-check reference: the log says only whether there is one.
    Log::d(TAG, std::string("Gained HW Id: ") + (result ? "yes" : "null"));
    return result;
}

bool VornUserWorkflowHtml::isBtDeviceVisible(std::int32_t) { return false; }

void VornUserWorkflowHtml::displayOffLineAuthData(const std::shared_ptr<VornCoreOffLineLoginData>& data) {
    if (!data) {
        return;
    }
    const auto labelled = prepareVornCoreOfflineLoginData(data);
    bool wordFirst = true;
    std::int32_t answer = 0;
    while (answer != 1) {
        const Text word = labelled->getLoginWord();
        std::string numbers;
        if (const auto user = labelled->getUserNumber()) {
            numbers += *user;
        }
        if (!numbers.empty()) {
            numbers += "\n";
        }
        if (const auto pass = labelled->getPassNumber()) {
            numbers += *pass;
        }
        const Text numberText = numbers.empty() ? std::nullopt : Text(numbers);
        const Text shown = wordFirst ? (word ? word : numberText) : (numberText ? numberText : word);
        const std::string text = shown.value_or("");
        if (word && numberText) {
            answer = gui()->verifyDialog(text, std::string("Offline"), res("ok"), res("mode"));
        } else {
            // Its heading on top, the data under it, as every card shows it.
            gui()->displayWarning(std::string("Offline"), text, std::nullopt);
            answer = 1;
        }
        wordFirst = !wordFirst;
    }
}

VornUserWorkflowHtml::Text VornUserWorkflowHtml::getPushToken() { return std::nullopt; }

bool VornUserWorkflowHtml::confirmGenericOffLineTransaction(const Text&, const Text& values, const Text& templateText) {
    const auto webGui = getWebGui();
    if (!webGui) {
        return false;
    }
    const std::string message = CoreUtils::messageFormatString(templateText.value_or(""), values.value_or(""));
    return webGui->verifyDialog(message, std::string()) == 1;
}

VornUserWorkflowHtml::Text VornUserWorkflowHtml::confirmGenericTransactionWithSelection(
    const OptChars& spId, const Text& message, const std::vector<std::string>& choices) {
    return gui()->confirmGenericTransactionWithSelection(spId, message, choices);
}

void VornUserWorkflowHtml::updateBrowserControl(const OptChars& spId, const Text& value, const Text&, const Text& url,
                                                std::int32_t) {
    gui()->updateBrowserControl(spId, value, url);
}

void VornUserWorkflowHtml::browserControlsWithdrawn(const OptChars& spId, bool lastOfServer, std::int32_t index) {
    // The services first: the screens' reading of the commands left finds none of them.
    VornUserWorkflow::browserControlsWithdrawn(spId, lastOfServer, index);
    gui()->browserControlsWithdrawn(spId);
}

void VornUserWorkflowHtml::enforceHomeVux(const OptChars& spId, const Text& guiUrl, std::int32_t) {
    gui()->enforceHomeVux(spId, guiUrl);
}

// ---------------------------------------------------------------- the gui layer

void VornUserWorkflowHtml::guiStoreProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& icon) {
    gui()->storeProvider(provider, icon);
}

void VornUserWorkflowHtml::guiSignalReplicaUse(VornCoreMessageCode code) { gui()->signalReplicaUse(code); }

OptBytes VornUserWorkflowHtml::getLocalFactorKeyboard(PictureBoardModelPort& board, const Text& title, const Text& text,
                                                      const Text& name, std::int32_t mode) {
    return gui()->getPictureBoardStory(board, title, text, name, mode);
}

OptBytes VornUserWorkflowHtml::getLocalFactorBt(const Text& helpText, const Text& title, const Text& text,
                                                const Text& name) {
    return helpText ? gui()->htmlBluetoothConfirm(helpText, title, text, name) : gui()->htmlBluetoothSelector();
}

OptBytes VornUserWorkflowHtml::getLocalFactorNfc(const Text& title, const Text& text, const Text& name) {
    return gui()->htmlNfc(title, text, name);
}

std::int32_t VornUserWorkflowHtml::getLocalFactorFingerprintTouchId(const Text& title, const Text& text,
                                                                   const Text& name) {
    return gui()->htmlFingerprintTouchId(title, text, name);
}

void VornUserWorkflowHtml::guiSetupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& image,
                                           const Text& providerName, const Text& name, std::int32_t securityLevel,
                                           const Text& guiControl) {
    gui()->setupDisplay(text, status, image, providerName, name, securityLevel, guiControl);
}

void VornUserWorkflowHtml::guiAuthenticationFinished(bool success, const Text& returnUrl) {
    gui()->setMainStatus(res(success ? "success" : "error"), returnUrl);
    gui()->authenticationFinished(returnUrl);
}

void VornUserWorkflowHtml::guiDisplayMessage(const Text& text, const Text& detail) {
    gui()->setMainStatus(text, detail);
    gui()->refreshResources();
}

void VornUserWorkflowHtml::guiDisplayMessage(const Text& text, const Text&, const Text& detail) {
    guiDisplayMessage(text, detail);
}

void VornUserWorkflowHtml::guiDisplayStaticMessage(const Text& text, const Text& guiControl) {
    gui()->displayNonBlockingDialog(text, guiControl);
}

void VornUserWorkflowHtml::guiDisplayError(const Text& text) { gui()->errorBlockingDialog(text); }

void VornUserWorkflowHtml::guiDisplayEmergencyWarning(const Text& message) {
    gui()->displayWarning(res("warning"), message, std::nullopt);
}

void VornUserWorkflowHtml::guiSetupDisplayGeneralError(const Text& message) {
    gui()->displayRunFailure(res("error"), message);
}

void VornUserWorkflowHtml::guiSetupDisplayNetworkError(const Text& message) { guiSetupDisplayGeneralError(message); }

bool VornUserWorkflowHtml::guiVerifyAction(const Text& text, const Text& heading) {
    return gui()->verifyDialog(text, heading) == 1;
}

std::int32_t VornUserWorkflowHtml::guiVerifyDialog(const Text& text, const OptBytes& icon) {
    return gui()->verifyIcon(text, icon);
}

std::int32_t VornUserWorkflowHtml::guiVerifyAction(const Text& text, const Text& title, const OptBytes& icon) {
    return gui()->verifyDialog(text, title, icon);
}

std::int32_t VornUserWorkflowHtml::guiVerifyAction(const Text& message, const Text& title, const Text& yesText,
                                                   const Text& noText) {
    return gui()->verifyDialog(message, title, yesText, noText);
}

// During a run its end tells it, once; elsewhere a warning does.
void VornUserWorkflowHtml::guiDisplayUSP() { gui()->displayRunFailure(res("error"), res("message_usp")); }

bool VornUserWorkflowHtml::guiShowCancelReplicaDialog(const Text& text, const OptBytes& code) {
    gui()->htmlWaitingReplicaDialog(text, code, *this);
    return true;
}

void VornUserWorkflowHtml::guiHideCancelReplicaDialog() { gui()->cleanup(); }

void VornUserWorkflowHtml::guiPrepareConfirmation(const Text& text, const OptBytes& picture) {
    gui()->displayIconConfirmationNonBlocking(text, picture);
}

void VornUserWorkflowHtml::guiPrepareConfirmation(const Text& codeText, const Text& heading) {
    gui()->displayIconBlockingDialog(heading, codeText);
}

void VornUserWorkflowHtml::guiHideConfirmation() { gui()->hideDialog(); }

OptBytes VornUserWorkflowHtml::guiGetReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                                  const std::vector<OptBytes>& pictures) {
    return gui()->getReplicaStory(sizeA, sizeB, pictures);
}

OptBytes VornUserWorkflowHtml::guiCreateReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                                     const std::vector<OptBytes>& pictures) {
    return gui()->createReplicaStory(sizeA, sizeB, pictures);
}

std::shared_ptr<VornLocalFactorExchange> VornUserWorkflowHtml::guiLocalFactorTechnologySelector(
    const Text& title, const Text& text, const Text& detail, const std::vector<LocalFactorTechnology>& technologies) {
    return gui()->invokeLocalFactorTechnologySelector(title, text, detail, technologies);
}

void VornUserWorkflowHtml::guiDisplayQRCode(const Text& qrText, const Text&, std::function<void()> cancelAction) {
    gui()->displayQRCode(qrText, std::move(cancelAction));
}

void VornUserWorkflowHtml::guiHideQRCode() { gui()->hideQRCode(); }

void VornUserWorkflowHtml::guiCancelReplicaUse() { gui()->cancelReplicaUse(); }

void VornUserWorkflowHtml::guiSignalReplicaFinish() { gui()->signalReplicaFinish(); }

void VornUserWorkflowHtml::guiDisplayOtherCodeWait(bool waiting) { gui()->displayOtherCodeWait(waiting); }

void VornUserWorkflowHtml::guiWatchLinkWait(std::function<bool()> ended, std::int64_t everyMillis) {
    gui()->watchLinkWait(std::move(ended), everyMillis);
}

bool VornUserWorkflowHtml::guiDisplayStoreWait(bool waiting) { return gui()->displayStoreWait(waiting); }

void VornUserWorkflowHtml::guiShowPage(const std::string& html) { gui()->displayBlockingHtmlDialog(html); }

void VornUserWorkflowHtml::wipe() { gui()->wipe(); }

}  // namespace vorn
