#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "gui/pages/HtmlButton.h"
#include "gui/screens/DialogQueue.h"
#include "gui/screens/DialogTicket.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {
class RunPages;
class Sleeper;

// The open dialog and its answers, the queue of blocking dialogs and the
// questions, warnings and cards the workflow asks for. It owns the open
// dialog's markup and ticket, its answers (number, text, bytes), the queue,
// the sleeper of the waits and whether dialogs are closed for good; the
// markup, the ticket and the answers are guarded by the screens' GUI lock.
//
// A blocking dialog takes its turn in the queue, opens (closing any open one
// as cancelled) and waits on its own ticket; a tap answers the ticket, a
// close from outside (cleanup, a screen change that closes dialogs, a run's
// cancel) cancels it. Outside texts are escaped; the workflow's dialog
// markup is taken as filtered.
class DialogDesk {
public:
    using Text = std::optional<std::string>;

    // A dialog the blocking protocol opens.
    struct BlockingDialog {
        std::string_view log;
        bool setMode = true;  // display mode AUTH
        // Registers the buttons and gives the markup (under the GUI lock).
        std::function<std::string()> build;
        // Called every pollMillis while open; true closes the dialog (cancelled).
        std::function<bool(const std::shared_ptr<DialogTicket>&)> poll;
        std::int64_t pollMillis = 100;
        bool mainAfterAuth = false;  // back to MAIN when it opened on AUTH
        bool refreshBefore = false;  // redrawn while still on AUTH, before the screen is given back
        // Redrawn once the screen is given back; without either flag only
        // when answered (a cancel's closer draws what follows).
        bool refreshAfter = false;
    };

    // A warning or a one-time password tells the run pages; the link's
    // Cancel recalls the link through them. An open question calls the
    // user's attention through the binding's sound and vibration.
    DialogDesk(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, RunPages& runPages)
        : context_(context), binding_(binding), flow_(flow), runPages_(runPages) {}

    // ---- the open dialog
    std::optional<std::string> getDialog() const;
    // Markup of a dialog nobody waits for; one that replaces a blocking
    // dialog cancels it. None closes the open dialog (cancelled), no render.
    void setDialog(std::optional<std::string> markup);
    // Drops the markup and closes the open ticket: with the answers given
    // (a tap), else as cancelled.
    void closeOpenDialog(bool answered);
    // The open dialog closes (cancelled), both registries are renewed and the
    // page is drawn again.
    void cleanup();
    // Under the GUI lock: cancels any open dialog, renews both registries,
    // resets the answers (0, no text, no bytes), runs `build` (which registers
    // the buttons and returns the markup) and opens the dialog with it.
    std::shared_ptr<DialogTicket> openDialog(const std::function<std::string()>& build);
    // New markup for the dialog of this ticket, while it is still the open one.
    bool updateDialogMarkup(const std::shared_ptr<DialogTicket>& ticket, std::string markup);
    // Cancels this ticket's dialog when it is the open one (a run's cancel).
    void cancelDialog(const std::shared_ptr<DialogTicket>& ticket);
    // The application ends: the open dialog is cancelled and every later one
    // answers cancel at once, so no run waits for a user who is gone.
    void closeDialogsForGood();

    // ---- blocking dialogs: one at a time, in the order they asked; each
    // waits for its own answer, polling through the sleeper (a thread sleep
    // without one)
    void setDialogSleeper(std::shared_ptr<Sleeper> sleeper);
    // Blocking dialogs waiting for their turn behind the open one.
    std::int64_t queuedDialogs() const { return queue_.waiting(); }
    // While a link asks its user: every blocking dialog also calls `ended`
    // about every `everyMillis` while it waits, and its true cancels the
    // dialog. An empty one stops the watch.
    void watchLinkWait(std::function<bool()> ended, std::int64_t everyMillis);
    DialogTicket::Result runBlocking(const BlockingDialog& dialog);
    // A dialog of the default kind, redrawn after it closed when `refreshAfter`
    // or answered.
    DialogTicket::Result runBlocking(std::string_view log, std::function<std::string()> build, bool refreshAfter);

    // ---- answers (the dispatcher's side)
    void setAnswer(std::int32_t answer) { answer_.store(answer); }
    std::int32_t getAnswer() const { return answer_.load(); }
    void setAnswerStr(std::optional<std::string> text);
    std::optional<std::string> getAnswerStr() const;
    OptBytes getByteResponse() const;
    // A selection's value replaces the byte answer.
    void setByteResponse(OptBytes value);
    std::int32_t getByteResponseCount() const { return byteResponseCount_.load(); }
    void resetByteResponse();
    // A key's value and the divider after it join the byte answer.
    void addByteAnswer(const OptBytes& value);
    // A button with an action runs it on a task of its own and the dialog
    // stays open; otherwise (no such button, or none with an action) the
    // open dialog is answered. A selection's value becomes the byte answer.
    void processButton(std::int32_t answer);
    void processSelection(std::int32_t answer);
    // The alert of an open question ends (the user answers it).
    void stopAlerts();

    // ---- the questions and cards
    std::int32_t verifyDialog(const Text& text, const Text& title);
    std::int32_t verifyDialog(const Text& text, const Text& title, const Text& firstText, const Text& secondText);
    std::int32_t verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData);
    std::int32_t verifyIcon(const Text& text, const OptBytes& iconData);
    std::int32_t verifyHtmlDialog(const Text& html);
    void displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle);
    void displayBlockingHtmlDialog(const Text& html);
    void displayWarning(const Text& heading, const Text& message, const Text& extra);
    // During a run only noted: its result page tells it, once.
    void displayRunFailure(const Text& heading, const Text& message);
    // One card: the title, the login name and the password under their
    // labels, a button that copies the password, and Done.
    void displayOneTimePassword(const Text& title, const Text& loginName, const Text& password);
    void errorBlockingDialog(const Text& message);
    void displayNonBlockingDialog(const Text& text, const Text& extra);
    // The room's picture on the side that waits for the other's confirmation,
    // with Cancel (and Escape), which recalls the link.
    void displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData);
    // The room's picture, while it still shows, says as the working page
    // does whether the code is entered on the other device.
    void redrawRoomPicture();
    std::optional<std::string> confirmGenericTransactionWithSelection();
    // One line of text; none after back or a close from outside. A secret
    // value is typed into a password field; back leads to the settings.
    std::optional<std::string> getText(const Text& header, const Text& text, const Text& value, bool secret);
    // Whether a variable of that name holds a secret ("password", ASCII case ignored).
    static bool isSecretName(std::string_view name);

private:
    // The dialog's screen AUTH (and its mode, when `setMode`); the screen
    // before it, which becomes the last one unless it was AUTH.
    VornCommand showAuth(bool setMode);
    void startAlerts();

    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    RunPages& runPages_;
    DialogQueue queue_;
    std::atomic<bool> closed_{false};
    std::atomic<std::int32_t> answer_{0};
    std::atomic<std::int32_t> byteResponseCount_{0};
    // Whether linkWatch_ is set: a wait's tick without one takes no lock.
    std::atomic<bool> linkWatched_{false};
    // Guarded by context_.guiMutex().
    std::shared_ptr<Sleeper> sleeper_;
    // The link's watch of the other side (called on the waiting thread).
    std::function<bool()> linkWatch_;
    std::int64_t linkWatchMillis_ = 0;
    std::optional<std::string> dialog_;
    std::shared_ptr<DialogTicket> openTicket_;
    // The room's picture a link shows while the other side confirms: drawn
    // again, with the word that the code is entered there, while it is open.
    struct RoomPicture {
        Text text;
        OptBytes icon;
        std::string markup;
    };
    std::optional<RoomPicture> roomPicture_;
    void drawRoomPicture();
    std::optional<std::string> answerStr_;
    OptBytes byteResponse_;
};

}  // namespace vorn
