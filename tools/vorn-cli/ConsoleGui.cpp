#include "ConsoleGui.h"

#include "foundation/text/Base64.h"
#include "localfactor/boards/PictureKeyboardEntry.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

namespace {

std::string show(const std::optional<std::string>& text) {
    return text.value_or("");
}

}  // namespace

ConsoleGui::ConsoleGui(std::ostream& err, ConsoleInput& in, bool yes, std::shared_ptr<VornLocalTablesPort> tables,
                       std::optional<std::string> pin)
    : err_(err), in_(in), yes_(yes), tables_(std::move(tables)) {
    if (pin) {
        pin_ = SecureBytes(Bytes(pin->begin(), pin->end()));
        SecureBytes::wipe(*pin);
    }
}

void ConsoleGui::setPersonalCode(std::optional<std::string> pin) {
    std::lock_guard lock(mutex_);
    pin_.reset();
    if (pin) {
        pin_ = SecureBytes(Bytes(pin->begin(), pin->end()));
        SecureBytes::wipe(*pin);
    }
}

std::vector<std::string> ConsoleGui::warnings() const {
    std::lock_guard lock(mutex_);
    return warnings_;
}

std::optional<bool> ConsoleGui::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void ConsoleGui::setTexts(std::shared_ptr<const VornRes> texts) {
    std::lock_guard lock(mutex_);
    texts_ = std::move(texts);
}

void ConsoleGui::flushHeading() { line(std::string()); }

void ConsoleGui::line(const std::string& text, bool headingFirst) {
    std::lock_guard lock(mutex_);
    if (heading_ && headingFirst) {
        err_ << "vorn-cli: " << *heading_ << std::endl;
        heading_.reset();
    }
    if (!text.empty()) {
        err_ << "vorn-cli: " << text << std::endl;
    }
}

std::int32_t ConsoleGui::ask(const std::string& question) {
    if (yes_) {
        line(question + " yes");
        return 1;
    }
    std::lock_guard lock(mutex_);
    err_ << "vorn-cli: " << question << " [y/N] " << std::flush;
    const std::optional<std::string> answer = in_.line();
    if (!answer) {
        return 0;
    }
    const std::string lower = AsciiCase::lower(*answer);
    return lower == "y" || lower == "yes" ? 1 : 0;
}

std::optional<SecureBytes> ConsoleGui::personalCode(const std::string& question) {
    std::optional<SecureBytes> given;
    {
        std::lock_guard lock(mutex_);
        if (pin_) {
            given = SecureBytes(pin_->view());
        }
    }
    if (given) {
        line(question + " (given)");
        return given;
    }
    std::lock_guard lock(mutex_);
    err_ << "vorn-cli: " << question << ": " << std::flush;
    std::optional<std::string> entered = in_.secretLine();
    // The line the user ended is not echoed either.
    err_ << std::endl;
    if (!entered) {
        return std::nullopt;
    }
    SecureBytes code(Bytes(entered->begin(), entered->end()));
    SecureBytes::wipe(*entered);
    return code;
}

VornGuiPrefs ConsoleGui::getPrefs() {
    VornGuiPrefs prefs;
    prefs.appName = std::string("vorn-cli");
    return prefs;
}

void ConsoleGui::setMainStatus(const Text& status, const Text& /*detail*/) {
    if (!status) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (texts_ && status == texts_->get_error() && !heading_) {
            heading_ = status;
            return;
        }
    }
    line(*status);
}

void ConsoleGui::setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& /*picture*/,
                              const Text& providerName, const Text& /*name*/, std::int32_t /*securityLevel*/,
                              const Text& /*guiControl*/) {
    bool declined = false;
    {
        std::lock_guard lock(mutex_);
        if (status == VornProcessStatus::Green || status == VornProcessStatus::Orange) {
            finished_ = true;
        } else if (status == VornProcessStatus::Red || status == VornProcessStatus::KO) {
            finished_ = false;
        }
        declined = texts_ && texts_->saysDeclined(text);
        if (declined && heading_) {
            heading_ = texts_->get_declined();
        }
    }
    if (providerName) {
        line("provider " + *providerName, false);  // the heading goes with its text
    }
    if (declined) {
        line(*text);
    } else if (text) {
        line(*text + (status ? " (" + status->toString() + ")" : ""));
    }
}

void ConsoleGui::authenticationFinished(const Text& /*returnUrl*/) {
    // The return URL carries the auth key: the command's result shows it once, here nothing does.
}

void ConsoleGui::displayWarning(const Text& heading, const Text& topLine, const Text& other) {
    if (other) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        warnings_.push_back(show(topLine));
    }
    line(show(heading) + ": " + show(topLine));
}

void ConsoleGui::displayNonBlockingDialog(const Text& text, const Text& other) {
    if (!other) {
        line(show(text));
    }
}

void ConsoleGui::errorBlockingDialog(const Text& text) {
    line("error: " + show(text));
}

std::int32_t ConsoleGui::verifyHtmlDialog(const Text& html) {
    return ask(show(html));
}

std::int32_t ConsoleGui::verifyDialog(const Text& text, const Text& heading) {
    return ask(show(heading) + ": " + show(text));
}

std::int32_t ConsoleGui::verifyDialog(const Text& message, const Text& title, const Text& /*yesText*/,
                                      const Text& /*noText*/) {
    return ask(show(title) + ": " + show(message));
}

std::int32_t ConsoleGui::verifyIcon(const Text& text, const OptBytes& /*iconData*/) {
    return ask(show(text));
}

std::int32_t ConsoleGui::verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& /*iconData*/) {
    return ask(show(dialogTitle) + ": " + show(dialogText));
}

void ConsoleGui::displayIconConfirmationNonBlocking(const Text& text, const OptBytes& /*iconData*/) {
    line(show(text));
}

void ConsoleGui::displayIconBlockingDialog(const Text& heading, const Text& topLine) {
    line(show(heading) + ": " + show(topLine));
}

void ConsoleGui::displayBlockingHtmlDialog(const Text& html) {
    line(show(html));
}

void ConsoleGui::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& /*timeLock*/) {
    line("the local factor is locked for a while");
}

void ConsoleGui::hideQRCode() {
    line("the QR code is gone");
}

void ConsoleGui::htmlWaitingReplicaDialog(const Text& text, const OptBytes& /*code*/, VornScreenPort& /*workflow*/) {
    line(show(text));
}

void ConsoleGui::displayQRCode(const Text& /*qrText*/, std::function<void()> /*cancelAction*/) {
    // The text holds the binding key: nothing of it goes to the stream.
    line("a QR code for another installation is shown; the server waits for it");
}

std::optional<std::string> ConsoleGui::confirmGenericTransactionWithSelection(
    const OptChars& /*spId*/, const Text& message, const std::vector<std::string>& choices) {
    if (choices.empty() || ask(show(message) + " (" + choices.front() + ")") != 1) {
        return std::nullopt;
    }
    return choices.front();
}

OptBytes ConsoleGui::getReplicaStory(std::int32_t, std::int32_t, const std::vector<OptBytes>&) {
    line("replica codes cannot be entered here");
    return std::nullopt;
}

OptBytes ConsoleGui::createReplicaStory(std::int32_t, std::int32_t, const std::vector<OptBytes>&) {
    line("replica codes cannot be created here");
    return std::nullopt;
}

std::shared_ptr<VornLocalFactorExchange> ConsoleGui::invokeLocalFactorTechnologySelector(
    const Text& title, const Text&, const Text&, const std::vector<LocalFactorTechnology>&) {
    line(show(title) + ": no local factor can be chosen here");
    return nullptr;
}

OptBytes ConsoleGui::htmlBluetoothConfirm(const Text&, const Text&, const Text&, const Text&) {
    return std::nullopt;
}

OptBytes ConsoleGui::htmlBluetoothSelector() {
    return std::nullopt;
}

std::int32_t ConsoleGui::htmlFingerprintTouchId(const Text&, const Text&, const Text&) {
    return 0;
}

OptBytes ConsoleGui::htmlNfc(const Text&, const Text&, const Text&) {
    return std::nullopt;
}

OptBytes ConsoleGui::getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text&,
                                          const Text& factorName, std::int32_t mode) {
    PictureKeyboardEntry entry = PictureKeyboardEntry::of(board, mode == 1);
    using Target = PictureKeyboardEntry::SwitchTarget;
    // A new factor is made on the PIN keyboard; a stored one is entered on the
    // board it was made on, whose pictures tell which key each one is.
    if (entry.getSwitchTarget() == Target::PIN_BOARD && entry.isSwitchShown()) {
        entry.switchBoard();
    }
    const auto layout = entry.getPinLayout();
    if (!layout) {
        line(show(title) + ": this factor is on a picture keyboard, which cannot be shown here");
        return std::nullopt;
    }
    const std::optional<SecureBytes> code = personalCode(show(title) + " " + show(factorName) + ": personal code");
    if (!code || code->size() == 0) {
        entry.cancel();
        return std::nullopt;
    }
    for (const std::uint8_t key : code->view()) {
        const std::size_t pin = PIN_KEYS.find(static_cast<char>(key));
        if (pin == std::string_view::npos || pin >= layout->size()) {
            entry.cancel();
            line("a personal code takes only the keys " + std::string(PIN_KEYS.substr(0, layout->size())));
            return std::nullopt;
        }
        entry.press((*layout)[pin]);
    }
    const std::optional<SecureBytes> secret = entry.finish();
    if (!secret) {
        return std::nullopt;
    }
    return Bytes(secret->view().begin(), secret->view().end());
}

void ConsoleGui::storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) {
    if (picture) {
        provider->setImage(Base64::encode(*picture));
    }
    if (tables_) {
        tables_->insertOrUpdateProvider(provider);
    }
}

void ConsoleGui::updateBrowserControl(const OptChars&, const Text&, const Text&) {}

void ConsoleGui::wipe() {
    line("the identity container was reset");
}

void ConsoleGui::signalReplicaUse(VornCoreMessageCode code) {
    line("replica: " + code.toString());
}

void ConsoleGui::enforceHomeVux(const OptChars&, const Text&) {}

}  // namespace vorn
