#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ConsoleInput.h"
#include "env/VornGuiPort.h"
#include "env/VornLocalTablesPort.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

// The user interface of the command line: every screen and message is a
// line on the error stream; questions are answered yes when the user said
// so in advance, else read from the input ("y" or "yes"). A personal code
// the server asks for is the one given in advance, else a line of the input,
// entered on the PIN keyboard; an input that ended or was interrupted
// answers no and gives no code. Secrets never reach the stream: a QR code is
// announced, not printed, and a code is not echoed.
class ConsoleGui : public VornGuiPort {
public:
    // The PIN keyboard's keys, in the order of its pictures.
    static constexpr std::string_view PIN_KEYS = "1234567890*#+-=@";

    ConsoleGui(std::ostream& err, ConsoleInput& in, bool yes, std::shared_ptr<VornLocalTablesPort> tables,
               std::optional<std::string> pin = std::nullopt);

    // The personal code given in advance from now on (none: read from the input).
    void setPersonalCode(std::optional<std::string> pin);
    // The warnings shown, in order (their top lines).
    std::vector<std::string> warnings() const;
    // Whether the last run ended well, when one ended.
    std::optional<bool> finished() const;
    // The program's texts, by which a run's end that the user declined is
    // headed as the window heads it ("Not done"), not as an error.
    void setTexts(std::shared_ptr<const VornRes> texts);
    // Writes the run's end heading still held for its text; nothing when none is.
    void flushHeading();

    VornGuiPrefs getPrefs() override;
    void setMainStatus(const Text& status, const Text& detail) override;
    void refreshResources() override {}
    void setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& picture,
                      const Text& providerName, const Text& name, std::int32_t securityLevel,
                      const Text& guiControl) override;
    void authenticationFinished(const Text& returnUrl) override;
    void displayWarning(const Text& heading, const Text& topLine, const Text& other) override;
    void displayNonBlockingDialog(const Text& text, const Text& other) override;
    void errorBlockingDialog(const Text& text) override;
    std::int32_t verifyHtmlDialog(const Text& html) override;
    std::int32_t verifyDialog(const Text& text, const Text& heading) override;
    std::int32_t verifyDialog(const Text& message, const Text& title, const Text& yesText,
                              const Text& noText) override;
    std::int32_t verifyIcon(const Text& text, const OptBytes& iconData) override;
    std::int32_t verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) override;
    void displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) override;
    void displayIconBlockingDialog(const Text& heading, const Text& topLine) override;
    void displayBlockingHtmlDialog(const Text& html) override;
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) override;
    void cleanup() override {}
    void hideDialog() override {}
    void hideQRCode() override;
    void htmlWaitingReplicaDialog(const Text& text, const OptBytes& code, VornScreenPort& workflow) override;
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override;
    std::optional<std::string> confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                                      const std::vector<std::string>& choices) override;
    OptBytes getReplicaStory(std::int32_t sizeA, std::int32_t sizeB, const std::vector<OptBytes>& pictures) override;
    OptBytes createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                const std::vector<OptBytes>& pictures) override;
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) override;
    OptBytes htmlBluetoothConfirm(const Text& expectedDigest, const Text& title, const Text& text,
                                  const Text& factorName) override;
    OptBytes htmlBluetoothSelector() override;
    std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes htmlNfc(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override;
    void storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) override;
    void updateBrowserControl(const OptChars& spId, const Text& value, const Text& url) override;
    void wipe() override;
    void signalReplicaUse(VornCoreMessageCode code) override;
    void cancelReplicaUse() override {}
    void signalReplicaFinish() override {}
    void enforceHomeVux(const OptChars& providerId, const Text& url) override;

private:
    // One line of text; the run's end heading still held goes before it, unless not `headingFirst`.
    void line(const std::string& text, bool headingFirst = true);
    std::int32_t ask(const std::string& question);
    // The code given in advance, else a line of the input; none when there is none.
    std::optional<SecureBytes> personalCode(const std::string& question);

    mutable std::mutex mutex_;
    std::ostream& err_;
    ConsoleInput& in_;
    bool yes_;
    std::optional<SecureBytes> pin_;
    std::shared_ptr<VornLocalTablesPort> tables_;
    std::vector<std::string> warnings_;
    std::optional<bool> finished_;
    std::shared_ptr<const VornRes> texts_;
    // The run's end heading, held until its text tells whether it was declined.
    std::optional<std::string> heading_;
};

}  // namespace vorn
