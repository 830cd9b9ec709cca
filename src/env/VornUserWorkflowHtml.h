#pragma once

#include <memory>

#include "env/VornGuiPort.h"
#include "env/VornUserWorkflow.h"

namespace vorn {

// The workflow whose dialogs are screens of the web user interface: every
// gui operation maps onto one call of the GUI port. Server text reaches a
// dialog only through the tag filter (b, i, u, br, p without attributes).
class VornUserWorkflowHtml : public VornUserWorkflow {
public:
    VornUserWorkflowHtml(std::shared_ptr<VornGuiPort> webGui, std::shared_ptr<PictureBoardPort> boards,
                         std::shared_ptr<VornStoreDisc> disc, std::shared_ptr<VornLocalTablesPort> tables,
                         std::shared_ptr<VornRes> res);

    std::shared_ptr<VornGuiPort> getWebGui() const;
    void setWebGui(std::shared_ptr<VornGuiPort> webGui);

    // Base64 of the SHA-256 digest of the bytes (the Bluetooth helper digest); none on failure.
    static Text doHexDigest(const OptBytes& bytes);

    // --- callbacks of the core this class answers
    std::shared_ptr<VornCoreVornId> getVornId() override;
    void displayLocalLoginMessage(const Text& userName, const Text& password) override;
    std::vector<LocalFactorTechnology> getAvailableComfortFactorTechnology(std::int32_t index) override;
    void displayLockedLF(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) override;
    bool confirmGenericTransaction(const OptChars& spId, const Text& message) override;
    void showGenericMessage(const Text& text) override;
    OptBytes getHwIdentification(std::int32_t value) override;
    bool isBtDeviceVisible(std::int32_t index) override;
    void displayOffLineAuthData(const std::shared_ptr<VornCoreOffLineLoginData>& data) override;
    Text getPushToken() override;
    bool confirmGenericOffLineTransaction(const Text& first, const Text& values, const Text& templateText) override;
    Text confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                const std::vector<std::string>& choices) override;
    void updateBrowserControl(const OptChars& spId, const Text& value, const Text& id, const Text& url,
                              std::int32_t index) override;
    void browserControlsWithdrawn(const OptChars& spId, bool lastOfServer, std::int32_t index) override;
    void enforceHomeVux(const OptChars& spId, const Text& guiUrl, std::int32_t index) override;

    // --- the gui layer
    std::optional<VornTechnology> getVornTechnology() override { return std::nullopt; }
    void guiStoreProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& icon) override;
    std::optional<std::int32_t> getDefaultSecurity() override { return std::nullopt; }
    void guiSignalReplicaUse(VornCoreMessageCode code) override;
    OptBytes getLocalFactorKeyboard(PictureBoardModelPort& board, const Text& title, const Text& text,
                                    const Text& name, std::int32_t mode) override;
    OptBytes getLocalFactorBt(const Text& helpText, const Text& title, const Text& text, const Text& name) override;
    OptBytes getLocalFactorNfc(const Text& title, const Text& text, const Text& name) override;
    std::int32_t getLocalFactorFingerprintTouchId(const Text& title, const Text& text, const Text& name) override;
    void guiSetupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& image,
                         const Text& providerName, const Text& name, std::int32_t securityLevel,
                         const Text& guiControl) override;
    void guiAuthenticationFinished(bool success, const Text& returnUrl) override;
    void guiDisplayMessage(const Text& text, const Text& detail) override;
    void guiDisplayMessage(const Text& text, const Text& second, const Text& detail) override;
    void guiDisplayStaticMessage(const Text& text, const Text& guiControl) override;
    void guiDisplayError(const Text& text) override;
    void guiDisplayEmergencyWarning(const Text& message) override;
    void guiSetupDisplayGeneralError(const Text& message) override;
    void guiSetupDisplayNetworkError(const Text& message) override;
    bool guiVerifyAction(const Text& text, const Text& heading) override;
    std::int32_t guiVerifyDialog(const Text& text, const OptBytes& icon) override;
    std::int32_t guiVerifyAction(const Text& text, const Text& title, const OptBytes& icon) override;
    std::int32_t guiVerifyAction(const Text& message, const Text& title, const Text& yesText,
                                 const Text& noText) override;
    void guiDisplayUSP() override;
    bool guiShowCancelReplicaDialog(const Text& text, const OptBytes& code) override;
    void guiHideCancelReplicaDialog() override;
    void guiPrepareConfirmation(const Text& text, const OptBytes& picture) override;
    void guiPrepareConfirmation(const Text& codeText, const Text& heading) override;
    void guiHideConfirmation() override;
    OptBytes guiGetReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                const std::vector<OptBytes>& pictures) override;
    OptBytes guiCreateReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                   const std::vector<OptBytes>& pictures) override;
    std::shared_ptr<VornLocalFactorExchange> guiLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) override;
    void guiDisplayQRCode(const Text& qrText, const Text& caption, std::function<void()> cancelAction) override;
    void guiHideQRCode() override;
    OptBytes getWarningIcon() override { return std::nullopt; }
    void guiCancelReplicaUse() override;
    void guiSignalReplicaFinish() override;
    void guiDisplayOtherCodeWait(bool waiting) override;
    void guiWatchLinkWait(std::function<bool()> ended, std::int64_t everyMillis) override;
    bool guiDisplayStoreWait(bool waiting) override;
    void guiShowPage(const std::string& html) override;
    void wipe() override;

protected:
    // The web user interface; NullPointerException when none is set.
    std::shared_ptr<VornGuiPort> gui() const;

private:

    mutable std::mutex guiMutex_;
    std::shared_ptr<VornGuiPort> webGui_;
};

}  // namespace vorn
