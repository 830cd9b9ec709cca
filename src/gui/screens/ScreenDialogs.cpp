// ScreenDialogs: the port's dialogs and answers, handed to DialogDesk, and the pages around a run, to RunPages.
#include "gui/screens/ScreenDialogs.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

using webgui_detail::TAG;

void ScreenDialogs::cleanup() { dialogs_.cleanup(); }

void ScreenDialogs::cleanButtons() {
    std::lock_guard lock(guiMutex());
    if (dialogs_.getDialog()) {
        Log::d(TAG, "cleanButtons: a dialog is open, its buttons stay");
        return;
    }
    context().renewButtons();
}

std::int32_t ScreenDialogs::verifyDialog(const Text& text, const Text& title) {
    return dialogs_.verifyDialog(text, title);
}

std::int32_t ScreenDialogs::verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) {
    return dialogs_.verifyDialog(dialogText, dialogTitle, iconData);
}

std::int32_t ScreenDialogs::verifyDialog(const Text& text, const Text& title, const Text& firstText,
                                         const Text& secondText) {
    return dialogs_.verifyDialog(text, title, firstText, secondText);
}

std::int32_t ScreenDialogs::verifyIcon(const Text& text, const OptBytes& iconData) {
    return dialogs_.verifyIcon(text, iconData);
}

std::int32_t ScreenDialogs::verifyHtmlDialog(const Text& html) { return dialogs_.verifyHtmlDialog(html); }

void ScreenDialogs::displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) {
    dialogs_.displayIconBlockingDialog(dialogText, dialogTitle);
}

void ScreenDialogs::displayBlockingHtmlDialog(const Text& html) { dialogs_.displayBlockingHtmlDialog(html); }

void ScreenDialogs::displayWarning(const Text& heading, const Text& message, const Text& extra) {
    dialogs_.displayWarning(heading, message, extra);
}

void ScreenDialogs::displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) {
    dialogs_.displayOneTimePassword(title, loginName, password);
}

void ScreenDialogs::displayRunFailure(const Text& heading, const Text& message) {
    dialogs_.displayRunFailure(heading, message);
}

void ScreenDialogs::errorBlockingDialog(const Text& message) { dialogs_.errorBlockingDialog(message); }

void ScreenDialogs::displayNonBlockingDialog(const Text& text, const Text& extra) {
    dialogs_.displayNonBlockingDialog(text, extra);
}

void ScreenDialogs::displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) {
    dialogs_.displayIconConfirmationNonBlocking(text, iconData);
}

void ScreenDialogs::hideDialog() {
    Log::d(TAG, "hideDialog");
    cleanup();
}

std::optional<std::string> ScreenDialogs::confirmGenericTransactionWithSelection(
    const OptChars& /*spId*/, const Text& /*message*/, const std::vector<std::string>& /*choices*/) {
    return dialogs_.confirmGenericTransactionWithSelection();
}

std::optional<std::string> ScreenDialogs::getText(const Text& header, const Text& text, const Text& value) {
    return getText(header, text, value, false);
}

std::optional<std::string> ScreenDialogs::getText(const Text& header, const Text& text, const Text& value,
                                                  bool secret) {
    return dialogs_.getText(header, text, value, secret);
}

std::string ScreenDialogs::htmlWorking() { return runPages_.htmlWorking(); }

std::string ScreenDialogs::htmlFinish() { return runPages_.htmlFinish(); }

void ScreenDialogs::setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& /*picture*/,
                                   const Text& providerName, const Text& name, std::int32_t /*securityLevel*/,
                                   const Text& /*guiControl*/) {
    runPages_.setupDisplay(text, status, providerName, name);
}

void ScreenDialogs::authenticationFinished(const Text& guiControl) { runPages_.authenticationFinished(guiControl); }

void ScreenDialogs::signalReplicaUse(VornCoreMessageCode /*code*/) { runPages_.linkStarted(); }

void ScreenDialogs::cancelReplicaUse() { runPages_.linkEnded(); }

void ScreenDialogs::signalReplicaFinish() { runPages_.linkEnded(); }

void ScreenDialogs::displayOtherCodeWait(bool waiting) {
    if (!runPages_.otherCodeWait(waiting)) {
        return;
    }
    dialogs_.redrawRoomPicture();
    if (context().getScreenType() == VornCommand::AUTH) {
        refreshResources();
    }
}

bool ScreenDialogs::displayStoreWait(bool waiting) {
    if (!runPages_.storeWait(waiting)) {
        return runPages_.isCancelled();
    }
    // The wait may last: the working page says for what, with the run's Cancel.
    if (waiting) {
        setScreen(VornCommand::AUTH);
    }
    if (context().getScreenType() == VornCommand::AUTH) {
        refreshResources();
    }
    return runPages_.isCancelled();
}

bool ScreenDialogs::recallLink() { return runPages_.recallLink(); }

void ScreenDialogs::resetNames() {
    {
        std::lock_guard lock(guiMutex());
        context().setDisplayName(std::nullopt);
        context().setProviderName(std::nullopt);
    }
    cleanup();
}

}  // namespace vorn
