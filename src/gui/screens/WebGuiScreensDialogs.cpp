// WebGuiScreens: the port's dialogs and prompts, handed to DialogDesk and FactorPrompts.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

using webgui_detail::TAG;

// ---- what every group takes of the screens



// ---- the questions and cards (DialogDesk)

std::int32_t WebGuiScreens::verifyDialog(const Text& text, const Text& title) {
    return dialogs_.verifyDialog(text, title);
}

std::int32_t WebGuiScreens::verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) {
    return dialogs_.verifyDialog(dialogText, dialogTitle, iconData);
}

std::int32_t WebGuiScreens::verifyDialog(const Text& text, const Text& title, const Text& firstText,
                                         const Text& secondText) {
    return dialogs_.verifyDialog(text, title, firstText, secondText);
}

std::int32_t WebGuiScreens::verifyIcon(const Text& text, const OptBytes& iconData) {
    return dialogs_.verifyIcon(text, iconData);
}

std::int32_t WebGuiScreens::verifyHtmlDialog(const Text& html) { return dialogs_.verifyHtmlDialog(html); }

void WebGuiScreens::displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) {
    dialogs_.displayIconBlockingDialog(dialogText, dialogTitle);
}

void WebGuiScreens::displayBlockingHtmlDialog(const Text& html) { dialogs_.displayBlockingHtmlDialog(html); }

void WebGuiScreens::displayWarning(const Text& heading, const Text& message, const Text& extra) {
    dialogs_.displayWarning(heading, message, extra);
}

void WebGuiScreens::displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) {
    dialogs_.displayOneTimePassword(title, loginName, password);
}

void WebGuiScreens::displayRunFailure(const Text& heading, const Text& message) {
    dialogs_.displayRunFailure(heading, message);
}

void WebGuiScreens::errorBlockingDialog(const Text& message) { dialogs_.errorBlockingDialog(message); }

void WebGuiScreens::displayNonBlockingDialog(const Text& text, const Text& extra) {
    dialogs_.displayNonBlockingDialog(text, extra);
}

void WebGuiScreens::displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) {
    dialogs_.displayIconConfirmationNonBlocking(text, iconData);
}

void WebGuiScreens::hideDialog() {
    Log::d(TAG, "hideDialog");
    cleanup();
}

std::optional<std::string> WebGuiScreens::confirmGenericTransactionWithSelection(
    const OptChars& /*spId*/, const Text& /*message*/, const std::vector<std::string>& /*choices*/) {
    return dialogs_.confirmGenericTransactionWithSelection();
}

std::optional<std::string> WebGuiScreens::getText(const Text& header, const Text& text, const Text& value) {
    return getText(header, text, value, false);
}

std::optional<std::string> WebGuiScreens::getText(const Text& header, const Text& text, const Text& value,
                                                  bool secret) {
    return dialogs_.getText(header, text, value, secret);
}

// ---- the prompts of the local factors (FactorPrompts)

std::shared_ptr<VornLocalFactorExchange> WebGuiScreens::invokeLocalFactorTechnologySelector(
    const Text& /*title*/, const Text& /*text*/, const Text& /*detail*/,
    const std::vector<LocalFactorTechnology>& technologies) {
    return prompts_.invokeLocalFactorTechnologySelector(technologies);
}

OptBytes WebGuiScreens::htmlBluetoothSelector() { return prompts_.htmlBluetoothSelector(); }

OptBytes WebGuiScreens::htmlBluetoothConfirm(const Text& expectedDigest, const Text& /*title*/, const Text& /*text*/,
                                             const Text& /*factorName*/) {
    return prompts_.htmlBluetoothConfirm(expectedDigest);
}

void WebGuiScreens::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    prompts_.displayLockedLf(timeLock);
}

std::int32_t WebGuiScreens::htmlFingerprintTouchId(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlFingerprintTouchId(title, text);
}

OptBytes WebGuiScreens::htmlNfc(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlNfc(title, text);
}

}  // namespace vorn
