// DialogDesk: the open dialog, its answers, the queue of blocking dialogs, the questions and cards.
#include "gui/screens/DialogDesk.h"

#include "foundation/log/Log.h"
#include "foundation/text/HtmlText.h"
#include "foundation/text/StringUtils.h"
#include "foundation/lang/VornRes.h"
#include "gui/pages/DialogMarkup.h"
#include "gui/screens/BackgroundTasks.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenContext.h"
#include "platform/run/ThreadSleeper.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto escaped = &ScreenContext::escaped;

// ---- the open dialog

std::optional<std::string> DialogDesk::getDialog() const {
    std::lock_guard lock(context_.guiMutex());
    return dialog_;
}

void DialogDesk::closeOpenDialog(bool answered) {
    std::lock_guard lock(context_.guiMutex());
    dialog_.reset();
    if (!openTicket_) {
        return;
    }
    DialogTicket::Result result;
    if (answered) {
        result.answer = answer_.load();
        result.answerStr = answerStr_;
        result.byteResponse = byteResponse_;
        result.byteResponseCount = byteResponseCount_.load();
        result.cancelled = false;
    }
    openTicket_->close(std::move(result));
    openTicket_.reset();
}

void DialogDesk::setDialog(std::optional<std::string> markup) {
    std::lock_guard lock(context_.guiMutex());
    if (!markup) {
        closeOpenDialog(false);
        return;
    }
    if (openTicket_) {
        closeOpenDialog(false);  // a dialog nobody waits for takes the screen
    }
    dialog_ = std::move(markup);
}

std::shared_ptr<DialogTicket> DialogDesk::openDialog(const std::function<std::string()>& build) {
    std::lock_guard lock(context_.guiMutex());
    closeOpenDialog(false);
    context_.renewButtons();
    answer_.store(0);
    answerStr_.reset();
    byteResponse_.reset();
    byteResponseCount_.store(0);
    std::string markup = build();
    context_.buttonsBuilt();
    dialog_ = std::move(markup);
    openTicket_ = std::make_shared<DialogTicket>();
    return openTicket_;
}

bool DialogDesk::updateDialogMarkup(const std::shared_ptr<DialogTicket>& ticket, std::string markup) {
    std::lock_guard lock(context_.guiMutex());
    if (!ticket || ticket != openTicket_) {
        return false;
    }
    dialog_ = std::move(markup);
    return true;
}

void DialogDesk::cancelDialog(const std::shared_ptr<DialogTicket>& ticket) {
    std::lock_guard lock(context_.guiMutex());
    if (ticket && ticket == openTicket_) {
        closeOpenDialog(false);
    } else if (ticket) {
        ticket->close(DialogTicket::Result());
    }
}

void DialogDesk::closeDialogsForGood() {
    closed_.store(true);
    closeOpenDialog(false);
}

// ---- blocking dialogs

void DialogDesk::setDialogSleeper(std::shared_ptr<Sleeper> sleeper) {
    std::lock_guard lock(context_.guiMutex());
    sleeper_ = std::move(sleeper);
}

VornCommand DialogDesk::showAuth(bool setMode) {
    const VornCommand saved = context_.getScreenType();
    if (saved != VornCommand::AUTH) {
        context_.setLastScreen(saved);
    }
    context_.setScreenType(VornCommand::AUTH);
    if (setMode) {
        context_.setDisplayMode(binding_, DisplayMode::AUTH);
    }
    return saved;
}

// Dialogs block pool workers while they wait: one worker stays free for the
// button actions of the open dialog.
static_assert(DialogQueue::MAX_WAITING + 1 < static_cast<std::int64_t>(BackgroundTasks::WORKERS));

void DialogDesk::startAlerts() {
    binding_.initSoundPlay();
    binding_.initVibration();
}

void DialogDesk::stopAlerts() {
    binding_.cancelSoundPlay();
    binding_.cancelVibration();
}

DialogTicket::Result DialogDesk::runBlocking(const BlockingDialog& dialog) {
    Log::d(TAG, dialog.log);
    if (closed_.load()) {
        return DialogTicket::Result{};
    }
    const std::optional<DialogQueue::Turn> turn = queue_.take();
    if (!turn) {
        Log::d(TAG, std::string(dialog.log) + ": too many dialogs waiting: answered cancel");
        return DialogTicket::Result{};
    }
    const VornCommand saved = showAuth(dialog.setMode);
    startAlerts();
    const auto ticket = openDialog(dialog.build);
    binding_.refreshResources();
    std::shared_ptr<Sleeper> sleeper;
    {
        std::lock_guard lock(context_.guiMutex());
        sleeper = sleeper_;
    }
    if (!sleeper) {
        sleeper = std::make_shared<ThreadSleeper>();
    }
    if (closed_.load()) {
        cancelDialog(ticket);  // closed for good while this one opened
    }
    std::int64_t sinceWatched = 0;
    while (!ticket->isClosed()) {
        sleeper->sleepMillis(dialog.pollMillis);
        if (dialog.poll && !ticket->isClosed() && dialog.poll(ticket)) {
            cancelDialog(ticket);
        }
        sinceWatched += dialog.pollMillis;
        std::function<bool()> watch;
        if (linkWatched_.load()) {
            std::lock_guard lock(context_.guiMutex());
            if (linkWatch_ && sinceWatched >= linkWatchMillis_) {
                watch = linkWatch_;
            }
        }
        // The link's other side ended it: what asks here is answered for nobody.
        if (watch && !ticket->isClosed()) {
            sinceWatched = 0;
            if (watch()) {
                cancelDialog(ticket);
            }
        }
    }
    if (dialog.refreshBefore) {
        binding_.refreshResources();
    }
    if (dialog.mainAfterAuth && saved == VornCommand::AUTH) {
        context_.setScreenType(VornCommand::MAIN);
    } else {
        context_.setScreenType(saved);
    }
    DialogTicket::Result result = ticket->await();
    // An answered question leaves the page at once: while the run goes on
    // its buttons would still look as if they counted.
    if (dialog.refreshAfter || (!dialog.refreshBefore && !result.cancelled)) {
        binding_.refreshResources();
    }
    stopAlerts();
    return result;
}

void DialogDesk::watchLinkWait(std::function<bool()> ended, std::int64_t everyMillis) {
    std::lock_guard lock(context_.guiMutex());
    linkWatch_ = std::move(ended);
    linkWatchMillis_ = everyMillis;
    linkWatched_.store(static_cast<bool>(linkWatch_));
}

DialogTicket::Result DialogDesk::runBlocking(std::string_view log, std::function<std::string()> build,
                                             bool refreshAfter) {
    BlockingDialog dialog;
    dialog.log = log;
    dialog.refreshAfter = refreshAfter;
    dialog.build = std::move(build);
    return runBlocking(dialog);
}

// ---- answers

void DialogDesk::setAnswerStr(std::optional<std::string> text) {
    stopAlerts();
    std::lock_guard lock(context_.guiMutex());
    answerStr_ = std::move(text);
}

std::optional<std::string> DialogDesk::getAnswerStr() const {
    std::lock_guard lock(context_.guiMutex());
    return answerStr_;
}

OptBytes DialogDesk::getByteResponse() const {
    std::lock_guard lock(context_.guiMutex());
    return byteResponse_;
}

void DialogDesk::setByteResponse(OptBytes value) {
    std::lock_guard lock(context_.guiMutex());
    byteResponse_ = std::move(value);
}

void DialogDesk::resetByteResponse() {
    std::lock_guard lock(context_.guiMutex());
    byteResponse_.reset();
    byteResponseCount_.store(0);
}

void DialogDesk::addByteAnswer(const OptBytes& value) {
    stopAlerts();
    std::lock_guard lock(context_.guiMutex());
    const Bytes& bytes = value ? *value : Bytes();
    if (!byteResponse_) {
        byteResponse_ = bytes;
        byteResponseCount_.store(1);
    } else {
        byteResponse_->insert(byteResponse_->end(), bytes.begin(), bytes.end());
        byteResponseCount_.fetch_add(1);
    }
    const Bytes& divider = CodeScreens::pictureDivider();
    byteResponse_->insert(byteResponse_->end(), divider.begin(), divider.end());
}

void DialogDesk::cleanup() {
    {
        std::lock_guard lock(context_.guiMutex());
        closeOpenDialog(false);
        context_.renewButtons();
    }
    binding_.refreshResources();
}

void DialogDesk::processButton(std::int32_t answer) {
    std::lock_guard lock(context_.guiMutex());
    const auto button = context_.pressedButton(answer, false);
    if (button && button->getAction()) {
        binding_.invokeLater(button->getAction());
        return;
    }
    closeOpenDialog(true);
}

void DialogDesk::processSelection(std::int32_t answer) {
    std::lock_guard lock(context_.guiMutex());
    const auto button = context_.pressedButton(answer, true);
    if (!button) {
        closeOpenDialog(true);
        return;
    }
    setByteResponse(button->getValue());
    if (button->getAction()) {
        binding_.invokeLater(button->getAction());
    } else {
        closeOpenDialog(true);
    }
}

// ---- the questions and cards

namespace {

std::int32_t answerOf(const DialogTicket::Result& result) { return result.cancelled ? 0 : result.answer; }

// A button of the registry with a text of the table, without an action.
std::shared_ptr<HtmlButton> tableButton(ScreenContext& context, std::optional<std::string> (VornRes::*getter)() const,
                                        std::int32_t answer, const char* css) {
    return context.addButton(context.res(getter), answer, nullptr, std::string(css));
}

constexpr const char* NO_CSS = "btn btn-outline-gradient  btn-1  me-2";
constexpr const char* OK_CSS = "btn btn-gradient  btn-1  me-2";
constexpr const char* CARD_CSS = "btn btn-gradient  btn-2 ";

// A question with No (0) and a yes button of the table (1), registered in
// that order; `markup` lays them out. 0 when it was closed from outside.
std::int32_t yesOrNo(DialogDesk& desk, ScreenContext& context, DialogDesk::BlockingDialog dialog,
                     std::optional<std::string> (VornRes::*yes)() const, const char* yesCss,
                     const std::function<std::string(const HtmlButton* no, const HtmlButton* yes)>& markup) {
    dialog.build = [&] {
        const auto noButton = tableButton(context, &VornRes::get_no, 0, NO_CSS);
        const auto yesButton = tableButton(context, yes, 1, yesCss);
        return markup(noButton.get(), yesButton.get());
    };
    return answerOf(desk.runBlocking(dialog));
}

}  // namespace

std::int32_t DialogDesk::verifyDialog(const Text& text, const Text& title) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog";
    dialog.setMode = false;
    return yesOrNo(*this, context_, dialog, &VornRes::get_ok, OK_CSS, [&](const HtmlButton* no, const HtmlButton* ok) {
        return DialogMarkup::dialog(escaped(text), escaped(title), std::nullopt, no, ok, std::nullopt);
    });
}

std::int32_t DialogDesk::verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog dialogText dialogTitle iconData";
    return yesOrNo(*this, context_, dialog, &VornRes::get_ok, OK_CSS, [&](const HtmlButton* no, const HtmlButton* ok) {
        return DialogMarkup::dialog(escaped(dialogTitle), escaped(dialogText), std::nullopt, ok, no,
                                    context_.htmlImage(iconData.value_or(Bytes()), ""));
    });
}

std::int32_t DialogDesk::verifyDialog(const Text& text, const Text& title, const Text& firstText,
                                      const Text& secondText) {
    BlockingDialog dialog;
    dialog.log = "verifyDialog with custom buttons";
    dialog.setMode = false;
    dialog.mainAfterAuth = true;
    dialog.refreshAfter = true;
    dialog.build = [&] {
        const auto first =
            context_.addButton(firstText.value_or(std::string()), 1, nullptr, std::string("btn btn-danger "));
        const auto second = context_.addButton(secondText.value_or(std::string()), 0, nullptr,
                                            std::string("btn btn-gradient  btn-small modal-close"));
        return DialogMarkup::tiny(escaped(title), escaped(text), std::nullopt, first.get(), second.get(),
                                  std::nullopt);
    };
    return answerOf(runBlocking(dialog));
}

std::int32_t DialogDesk::verifyIcon(const Text& text, const OptBytes& iconData) {
    BlockingDialog dialog;
    dialog.log = "verifyIcon iconData";
    dialog.refreshBefore = true;
    return yesOrNo(*this, context_, dialog, &VornRes::get_yes, "btn btn-gradient  btn-1 ",
                   [&](const HtmlButton* no, const HtmlButton* yes) {
                       return DialogMarkup::dialog(escaped(text), std::nullopt, std::nullopt, no, yes,
                                                   context_.htmlImage(iconData.value_or(Bytes()), ""));
                   });
}

std::int32_t DialogDesk::verifyHtmlDialog(const Text& html) {
    BlockingDialog dialog;
    dialog.log = "confirmGenericDialog";
    return yesOrNo(*this, context_, dialog, &VornRes::get_ok, OK_CSS, [&](const HtmlButton* no, const HtmlButton* ok) {
        // The workflow's markup, already filtered to b, i, u, br and p.
        return DialogMarkup::dialog(std::nullopt, std::nullopt, html, no, ok, std::nullopt);
    });
}

void DialogDesk::displayIconBlockingDialog(const Text& dialogText, const Text& dialogTitle) {
    BlockingDialog dialog;
    dialog.log = "displayIconBlockingDialog";
    dialog.build = [&] {
        const auto ok = tableButton(context_, &VornRes::get_ok, 1, CARD_CSS);
        return DialogMarkup::dialog(escaped(dialogTitle), escaped(dialogText), std::nullopt, ok.get(), nullptr,
                                    std::nullopt);
    };
    runBlocking(dialog);
}

void DialogDesk::displayBlockingHtmlDialog(const Text& html) {
    BlockingDialog dialog;
    dialog.log = "displayBlockingHtmlDialog";
    dialog.build = [&] {
        const auto ok = tableButton(context_, &VornRes::get_ok, 0, CARD_CSS);
        return DialogMarkup::dialog(std::nullopt, std::nullopt, html, ok.get(), nullptr, std::nullopt);
    };
    runBlocking(dialog);
}

void DialogDesk::displayWarning(const Text& heading, const Text& message, const Text& extra) {
    if (extra) {
        Log::d(TAG, "displayWarning");
        return;
    }
    runPages_.noteRunMessage(message);
    BlockingDialog dialog;
    dialog.log = "displayWarning";
    dialog.build = [&] {
        const auto ok = tableButton(context_, &VornRes::get_ok, 1, CARD_CSS);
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

void DialogDesk::displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) {
    BlockingDialog dialog;
    dialog.log = "displayOneTimePassword";
    dialog.build = [&] {
        const auto done = tableButton(context_, &VornRes::get_done, 1, CARD_CSS);
        const auto field = [](const std::string& label, const std::string& id, const Text& value) {
            return "<dt class='fs-12 mt-2'>" + label + "</dt><dd class='fs-16 fw-bold mb-1' id='" + id + "'>" +
                   HtmlText::escape(value.value_or(std::string())) + "</dd>";
        };
        std::string body = "<dl class='text-center mb-2'>" +
                           field(context_.res(&VornRes::get_otp_label_login), "otp-login-name", loginName) +
                           field(context_.res(&VornRes::get_otp_label_password), "otp-password", password) + "</dl>";
        // Copied in the page: the password does not come back to the program.
        body += "<button type='button' id='otp-copy' class='btn btn-outline-gradient btn-1' data-done='" +
                context_.res(&VornRes::get_copied) + "' onclick='copyText(\"otp-password\", this)'>" +
                context_.res(&VornRes::get_copy) + "</button>";
        return DialogMarkup::dialog(escaped(title), std::nullopt, body, done.get(), nullptr, std::nullopt);
    };
    runBlocking(dialog);
    runPages_.oneTimePasswordShown();
}

void DialogDesk::displayRunFailure(const Text& heading, const Text& message) {
    if (runPages_.noteFailureDuringRun(message)) {
        return;
    }
    displayWarning(heading, message, std::nullopt);
}

void DialogDesk::errorBlockingDialog(const Text& message) {
    runPages_.noteRunMessage(message);
    BlockingDialog dialog;
    dialog.log = "errorDialog";
    dialog.build = [&] {
        const auto ok = tableButton(context_, &VornRes::get_ok, 0, CARD_CSS);
        return DialogMarkup::dialog(escaped(message), std::nullopt, std::nullopt, ok.get(), nullptr,
                                    std::string("<svg><use xlink:href='sprite.svg#icon-exclamation-circle'></use></svg>"));
    };
    runBlocking(dialog);
}

void DialogDesk::displayNonBlockingDialog(const Text& text, const Text& extra) {
    Log::d(TAG, "basicNonBlockingDialog");
    if (extra) {
        return;
    }
    context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
    {
        std::lock_guard lock(context_.guiMutex());
        setDialog(std::string());  // takes the screen: an open dialog ends
        context_.renewButtons();
        // Nobody waits for this card: its Done leaves it as a result page's does.
        const auto done = context_.addButton(context_.res(&VornRes::get_done), 1, [this] {
            setDialog(std::nullopt);
            runPages_.leaveResult();
        }, std::string(CARD_CSS));
        done->setId(std::string("card-done"));
        setDialog(DialogMarkup::dialog(escaped(runPages_.cardHeading()), escaped(text), std::nullopt, done.get(),
                                       nullptr, std::nullopt));
    }
    runPages_.cardShown();
    binding_.refreshResources();
}

void DialogDesk::displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) {
    Log::d(TAG, "displayIconConfirmationNonBlocking");
    showAuth(true);
    {
        std::lock_guard lock(context_.guiMutex());
        roomPicture_ = RoomPicture{text, iconData, std::string()};
        drawRoomPicture();
    }
    binding_.refreshResources();
}

void DialogDesk::drawRoomPicture() {
    setDialog(std::string());
    context_.renewButtons();
    const auto cancel = context_.addButton(context_.res(&VornRes::get_cancel), 0, [this] {
        if (runPages_.recallLink()) {
            setDialog(std::nullopt);
        }
    }, std::string("btn btn-outline-gradient  btn-2 "));
    cancel->setId(std::string("cancel"));
    const Text hint = runPages_.isOtherCodeWait() ? Text(context_.res(&VornRes::get_working_other_code)) : std::nullopt;
    roomPicture_->markup = DialogMarkup::dialog(escaped(roomPicture_->text), std::nullopt, escaped(hint), cancel.get(),
                                                nullptr, context_.htmlImage(roomPicture_->icon.value_or(Bytes()), ""));
    setDialog(roomPicture_->markup);
}

void DialogDesk::redrawRoomPicture() {
    std::lock_guard lock(context_.guiMutex());
    if (roomPicture_ && dialog_ == roomPicture_->markup) {
        drawRoomPicture();
    }
}

std::optional<std::string> DialogDesk::confirmGenericTransactionWithSelection() {
    showAuth(true);
    return std::nullopt;
}

bool DialogDesk::isSecretName(std::string_view name) { return AsciiCase::equalsIgnoreCase(name, "password"); }

std::optional<std::string> DialogDesk::getText(const Text& header, const Text& text, const Text& value, bool secret) {
    BlockingDialog dialog;
    dialog.log = "getText";
    dialog.build = [&] {
        const auto back = context_.addMenuButton(context_.res(&VornRes::get_back), -1, nullptr, std::string());
        back->setId(std::string("back"));
        const auto ok = tableButton(context_, &VornRes::get_ok, 1, CARD_CSS);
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
            flow_.setScreen(VornCommand::SETTINGS);
            binding_.refreshResources();
        }
        return std::nullopt;
    }
    return result.answerStr;
}

}  // namespace vorn
