// WebGuiScreens: the blocking dialogs, the non-blocking ones and the text prompt.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/lang/VornRes.h"
#include "gui/pages/DialogMarkup.h"
#include "platform/run/ThreadSleeper.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

using webgui_detail::TAG;
using webgui_detail::escaped;

// ---- blocking dialogs

void WebGuiScreens::setDialogSleeper(std::shared_ptr<Sleeper> sleeper) {
    std::lock_guard lock(guiMutex_);
    dialogSleeper_ = std::move(sleeper);
}

std::string WebGuiScreens::res(std::optional<std::string> (VornRes::*getter)() const) const {
    const auto table = getVornRes();
    if (!table) {
        return std::string();
    }
    return HtmlText::escape(((*table).*getter)().value_or(std::string()));
}

void WebGuiScreens::clearPageButtons() {
    std::lock_guard lock(guiMutex_);
    buttons_.clear();
}

void WebGuiScreens::closeDialogsForGood() {
    dialogsClosed_.store(true);
    closeOpenDialog(false);
}

// Dialogs block pool workers while they wait: one worker stays free for the
// button actions of the open dialog.
static_assert(DialogQueue::MAX_WAITING + 1 < static_cast<std::int64_t>(BackgroundTasks::WORKERS));

DialogTicket::Result WebGuiScreens::runBlocking(const BlockingDialog& dialog) {
    Log::d(TAG, dialog.log);
    if (dialogsClosed_.load()) {
        return DialogTicket::Result{};
    }
    const std::optional<DialogQueue::Turn> turn = dialogQueue_.take();
    if (!turn) {
        Log::d(TAG, std::string(dialog.log) + ": too many dialogs waiting: answered cancel");
        return DialogTicket::Result{};
    }
    const VornCommand saved = getScreenType();
    if (saved != VornCommand::AUTH) {
        setLastScreen(saved);
    }
    screenType_.store(VornCommandId::AUTH);
    if (dialog.setMode) {
        setDisplayMode(DisplayMode::AUTH);
    }
    startAlerts();
    const auto ticket = openDialog(dialog.build);
    refreshResources();
    std::shared_ptr<Sleeper> sleeper;
    {
        std::lock_guard lock(guiMutex_);
        sleeper = dialogSleeper_;
    }
    if (!sleeper) {
        sleeper = std::make_shared<ThreadSleeper>();
    }
    if (dialogsClosed_.load()) {
        cancelDialog(ticket);  // closed for good while this one opened
    }
    while (!ticket->isClosed()) {
        sleeper->sleepMillis(dialog.pollMillis);
        if (dialog.poll && !ticket->isClosed() && dialog.poll(ticket)) {
            cancelDialog(ticket);
        }
    }
    if (dialog.refreshBefore) {
        refreshResources();
    }
    screenType_.store(dialog.mainAfterAuth && saved == VornCommand::AUTH ? VornCommandId::MAIN : saved.id());
    if (dialog.refreshAfter) {
        refreshResources();
    }
    stopAlerts();
    return ticket->await();
}

namespace {

std::int32_t answerOf(const DialogTicket::Result& result) { return result.cancelled ? 0 : result.answer; }

}  // namespace

std::int32_t WebGuiScreens::verifyDialog(const Text& text, const Text& title) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog";
    dialog.setMode = false;
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
        return DialogMarkup::dialog(escaped(text), escaped(title), std::nullopt, no.get(), ok.get(), std::nullopt);
    };
    return answerOf(runBlocking(dialog));
}

std::int32_t WebGuiScreens::verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog dialogText dialogTitle iconData";
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
        return DialogMarkup::dialog(escaped(dialogTitle), escaped(dialogText), std::nullopt, ok.get(), no.get(),
                                    htmlImage(iconData.value_or(Bytes()), ""));
    };
    return answerOf(runBlocking(dialog));
}

std::int32_t WebGuiScreens::verifyDialog(const Text& text, const Text& title, const Text& firstText,
                                           const Text& secondText) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog with custom buttons";
    dialog.setMode = false;
    dialog.mainAfterAuth = true;
    dialog.refreshAfter = true;
    dialog.build = [&] {
        const auto first = addButton(firstText.value_or(std::string()), 1, nullptr, std::string("btn btn-danger "));
        const auto second = addButton(secondText.value_or(std::string()), 0, nullptr,
                                      std::string("btn btn-gradient  btn-small modal-close"));
        return DialogMarkup::tiny(escaped(title), escaped(text), std::nullopt, first.get(), second.get(),
                                  std::nullopt);
    };
    return answerOf(runBlocking(dialog));
}

std::int32_t WebGuiScreens::verifyIcon(const Text& text, const OptBytes& iconData) {
    BlockingDialog dialog;
    dialog.log = "verifyIcon iconData";
    dialog.refreshBefore = true;
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto yes = addButton(res(&VornRes::get_yes), 1, nullptr, std::string("btn btn-gradient  btn-1 "));
        return DialogMarkup::dialog(escaped(text), std::nullopt, std::nullopt, no.get(), yes.get(),
                                    htmlImage(iconData.value_or(Bytes()), ""));
    };
    return answerOf(runBlocking(dialog));
}

std::int32_t WebGuiScreens::verifyHtmlDialog(const Text& html) {
    BlockingDialog dialog;
    dialog.log = "confirmGenericDialog";
    dialog.build = [&] {
        const auto no = addButton(res(&VornRes::get_no), 0, nullptr, std::string("btn btn-outline-gradient  btn-1  me-2"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
        // The workflow's markup, already filtered to b, i, u, br and p.
        return DialogMarkup::dialog(std::nullopt, std::nullopt, html, no.get(), ok.get(), std::nullopt);
    };
    return answerOf(runBlocking(dialog));
}

void WebGuiScreens::displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) {
    BlockingDialog dialog;
    dialog.log = "displayIconBlockingDialog";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        return DialogMarkup::dialog(escaped(dialogTitle), escaped(dialogText), std::nullopt, ok.get(), nullptr,
                                    std::nullopt);
    };
    runBlocking(dialog);
}

void WebGuiScreens::displayBlockingHtmlDialog(const Text& html) {
    BlockingDialog dialog;
    dialog.log = "displayBlockingHtmlDialog";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 0, nullptr, std::string("btn btn-gradient  btn-2 "));
        return DialogMarkup::dialog(std::nullopt, std::nullopt, html, ok.get(), nullptr, std::nullopt);
    };
    runBlocking(dialog);
}

void WebGuiScreens::displayWarning(const Text& heading, const Text& message, const Text& extra) {
    if (extra) {
        Log::d(TAG, "displayWarning");
        return;
    }
    runPages_.noteRunMessage(message);
    BlockingDialog dialog;
    dialog.log = "displayWarning";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        // One style for every card: the heading ("Warning", "Error") on top,
        // the message under it, as a run's result says it. A message of
        // several lines keeps its lines.
        Text body = escaped(message);
        if (body) {
            body = StringUtils::replace(*body, "\n", "<br>");
        }
        return DialogMarkup::dialog(escaped(heading), body, std::nullopt, ok.get(), nullptr, std::nullopt);
    };
    runBlocking(dialog);
}

void WebGuiScreens::displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) {
    BlockingDialog dialog;
    dialog.log = "displayOneTimePassword";
    dialog.build = [&] {
        const auto done = addButton(res(&VornRes::get_done), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        const auto field = [](const std::string& label, const std::string& id, const Text& value) {
            return "<dt class='fs-12 mt-2'>" + label + "</dt><dd class='fs-16 fw-bold mb-1' id='" + id + "'>" +
                   HtmlText::escape(value.value_or(std::string())) + "</dd>";
        };
        std::string body = "<dl class='text-center mb-2'>" + field(res(&VornRes::get_otp_label_login), "otp-login-name",
                                                                    loginName) +
                           field(res(&VornRes::get_otp_label_password), "otp-password", password) + "</dl>";
        // Copied in the page: the password does not come back to the program.
        body += "<button type='button' id='otp-copy' class='btn btn-outline-gradient btn-1' data-done='" +
                res(&VornRes::get_copied) + "' onclick='copyText(\"otp-password\", this)'>" + res(&VornRes::get_copy) +
                "</button>";
        return DialogMarkup::dialog(escaped(title), std::nullopt, body, done.get(), nullptr, std::nullopt);
    };
    runBlocking(dialog);
    runPages_.oneTimePasswordShown();
}

void WebGuiScreens::displayRunFailure(const Text& heading, const Text& message) {
    if (runPages_.noteFailureDuringRun(message)) {
        return;
    }
    displayWarning(heading, message, std::nullopt);
}

void WebGuiScreens::errorBlockingDialog(const Text& message) {
    runPages_.noteRunMessage(message);
    BlockingDialog dialog;
    dialog.log = "errorDialog";
    dialog.build = [&] {
        const auto ok = addButton(res(&VornRes::get_ok), 0, nullptr, std::string("btn btn-gradient  btn-2 "));
        return DialogMarkup::dialog(escaped(message), std::nullopt, std::nullopt, ok.get(), nullptr,
                                    std::string("<svg><use xlink:href='sprite.svg#icon-exclamation-circle'></use></svg>"));
    };
    runBlocking(dialog);
}

void WebGuiScreens::displayNonBlockingDialog(const Text& text, const Text& extra) {
    Log::d(TAG, "basicNonBlockingDialog");
    if (extra) {
        return;
    }
    setDisplayMode(DisplayMode::DEFAULT);
    {
        std::lock_guard lock(guiMutex_);
        setDialog(std::string());  // takes the screen: an open dialog ends
        renewButtons();
        const auto done = addButton(res(&VornRes::get_done), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        setDialog(DialogMarkup::dialog(escaped(text), std::nullopt, std::nullopt, done.get(), nullptr, std::nullopt));
    }
    refreshResources();
}

void WebGuiScreens::displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) {
    Log::d(TAG, "displayIconConfirmationNonBlocking");
    const VornCommand saved = getScreenType();
    if (saved != VornCommand::AUTH) {
        setLastScreen(saved);
    }
    screenType_.store(VornCommandId::AUTH);
    setDisplayMode(DisplayMode::AUTH);
    {
        std::lock_guard lock(guiMutex_);
        roomPicture_ = RoomPicture{text, iconData, std::string()};
        drawRoomPicture();
    }
    refreshResources();
}

void WebGuiScreens::drawRoomPicture() {
    setDialog(std::string());
    renewButtons();
    const auto cancel = addButton(res(&VornRes::get_cancel), 0, [this] {
        if (recallLink()) {
            setDialog(std::nullopt);
        }
    }, std::string("btn btn-outline-gradient  btn-2 "));
    cancel->setId(std::string("cancel"));
    const Text hint = runPages_.isOtherCodeWait() ? Text(res(&VornRes::get_working_other_code)) : std::nullopt;
    roomPicture_->markup = DialogMarkup::dialog(escaped(roomPicture_->text), std::nullopt, escaped(hint), cancel.get(),
                                                nullptr, htmlImage(roomPicture_->icon.value_or(Bytes()), ""));
    setDialog(roomPicture_->markup);
}

void WebGuiScreens::hideDialog() {
    Log::d(TAG, "hideDialog");
    cleanup();
}

std::optional<std::string> WebGuiScreens::confirmGenericTransactionWithSelection(
    const OptChars& /*spId*/, const Text& /*message*/, const std::vector<std::string>& /*choices*/) {
    const VornCommand saved = getScreenType();
    if (saved != VornCommand::AUTH) {
        setLastScreen(saved);
    }
    screenType_.store(VornCommandId::AUTH);
    setDisplayMode(DisplayMode::AUTH);
    return std::nullopt;
}

bool WebGuiScreens::isSecretName(std::string_view name) { return AsciiCase::equalsIgnoreCase(name, "password"); }

std::optional<std::string> WebGuiScreens::getText(const Text& header, const Text& text, const Text& value) {
    return getText(header, text, value, false);
}

std::optional<std::string> WebGuiScreens::getText(const Text& header, const Text& text, const Text& value,
                                                    bool secret) {
    BlockingDialog dialog;
    dialog.log = "getText";
    dialog.build = [&] {
        const auto back = addMenuButton(res(&VornRes::get_back), -1, nullptr, std::string());
        back->setId(std::string("back"));
        const auto ok = addButton(res(&VornRes::get_ok), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        ok->setType(ButtonType::TEXT);
        // One card, as the other dialogs are: its back link, heading, text and field.
        std::string out = "<div class='text-dialog__top'>" + escaped(header).value_or(std::string()) + "</div>";
        out += "<div class=''>" + escaped(text).value_or(std::string()) + "</div>";
        out += "<div class='vorn-dialog'><div style='margin-bottom: 20px;'><input type='";
        out += secret ? "password' autocomplete='off" : "url";
        out += "' class='' id='vorn-text-input' placeholder='' value='" +
               HtmlText::escape(value.value_or(std::string())) + "'></div>";
        out += ok->html() + "</div>";
        return "<div class='home-template'><div class='home-intro bg-white text-dialog'>" + back->html() + out +
               "</div></div>";
    };
    const auto result = runBlocking(dialog);
    if (result.cancelled || result.answer != 1) {
        if (!result.cancelled && result.answer == -1) {
            setScreen(VornCommand::SETTINGS);
            refreshResources();
        }
        return std::nullopt;
    }
    return result.answerStr;
}

}  // namespace vorn
