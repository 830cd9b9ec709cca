#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/VornProcessStatus.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/DialogTicket.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenCore.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {
class Sleeper;
}

namespace vorn {

// The screens' dialogs over the floor: the open dialog, its answers and the
// queue of blocking ones (DialogDesk), and the pages around a run, which a
// dialog that fails a run leads to (RunPages). The port's dialog functions
// are handed to the two groups here; a press of a page button or a key
// answers the open dialog.
class ScreenDialogs : public ScreenCore {
public:
    // Closes the open dialog (cancelled), renews both registries, re-renders.
    void cleanup() override;
    // Clears the names a process's display records, then the open dialog (cleanup).
    virtual void resetNames();
    // The application ends: the open dialog is cancelled and every later one
    // answers cancel at once, so no run waits for a user who is gone.
    void closeDialogsForGood() { dialogs_.closeDialogsForGood(); }
    DialogDesk& dialogs() { return dialogs_; }
    std::optional<std::string> getDialog() const { return dialogs_.getDialog(); }
    std::shared_ptr<DialogTicket> openDialog(const std::function<std::string()>& build) {
        return dialogs_.openDialog(build);
    }
    void cancelDialog(const std::shared_ptr<DialogTicket>& ticket) { dialogs_.cancelDialog(ticket); }
    void setDialogSleeper(std::shared_ptr<Sleeper> sleeper) { dialogs_.setDialogSleeper(std::move(sleeper)); }
    std::int64_t queuedDialogs() const { return dialogs_.queuedDialogs(); }
    void displayWarning(const Text& heading, const Text& message, const Text& extra) override;
    void displayRunFailure(const Text& heading, const Text& message) override;
    void displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) override;
    void errorBlockingDialog(const Text& message) override;
    std::int32_t verifyHtmlDialog(const Text& html) override;
    std::int32_t verifyDialog(const Text& text, const Text& title) override;
    std::int32_t verifyDialog(const Text& text, const Text& title, const Text& firstText,
                              const Text& secondText) override;
    std::int32_t verifyIcon(const Text& text, const OptBytes& iconData) override;
    std::int32_t verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) override;
    void displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) override;
    void displayBlockingHtmlDialog(const Text& html) override;
    void displayNonBlockingDialog(const Text& text, const Text& extra) override;
    void displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) override;
    // A local link is under way from its first screen on until its run
    // ends: the working page's Cancel then recalls the link, so that the
    // other side is told, instead of cutting the run off.
    void signalReplicaUse(VornCoreMessageCode code) override;
    void cancelReplicaUse() override;
    void signalReplicaFinish() override;
    void displayOtherCodeWait(bool waiting) override;
    void watchLinkWait(std::function<bool()> ended, std::int64_t everyMillis) override {
        dialogs_.watchLinkWait(std::move(ended), everyMillis);
    }
    bool displayStoreWait(bool waiting) override;
    void hideDialog() override;
    std::optional<std::string> confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                                      const std::vector<std::string>& choices) override;
    void setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& picture,
                      const Text& providerName, const Text& name, std::int32_t securityLevel,
                      const Text& guiControl) override;
    void authenticationFinished(const Text& guiControl) override;
    // The working and result pages and the run's end (the run pages group).
    RunPages& runPages() { return runPages_; }
    // One line of text (DialogDesk::getText).
    std::optional<std::string> getText(const Text& header, const Text& text, const Text& value) override;
    std::optional<std::string> getText(const Text& header, const Text& text, const Text& value, bool secret);
    void setAnswer(std::int32_t answer) { dialogs_.setAnswer(answer); }
    std::int32_t getAnswer() const { return dialogs_.getAnswer(); }
    void setAnswerStr(std::optional<std::string> text) { dialogs_.setAnswerStr(std::move(text)); }
    std::optional<std::string> getAnswerStr() const { return dialogs_.getAnswerStr(); }
    OptBytes getByteResponse() const { return dialogs_.getByteResponse(); }
    // Empties both registries, unless a dialog is open (its buttons stay).
    void cleanButtons() override;
    // The spinner shown while a run works (display mode AUTH).
    virtual std::string htmlWorking();
    // Recalls the local link under way; false when none is.
    bool recallLink();
    // The result of a run: a check mark for Green and Orange, else an
    // exclamation mark; the main status as title; Done goes back to MAIN,
    // after a failed run to where the run started.
    virtual std::string htmlFinish();

protected:
    void closeOpenDialog(bool answered) override { dialogs_.closeOpenDialog(answered); }

private:
    RunPages runPages_{context(), *this, *this};
    DialogDesk dialogs_{context(), *this, *this, runPages_};
};

}  // namespace vorn
