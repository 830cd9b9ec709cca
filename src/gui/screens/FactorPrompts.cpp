// FactorPrompts: the comfort-factor selector, the Bluetooth screens, the locked factor, the biometric and NFC prompts.
#include "gui/screens/FactorPrompts.h"

#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "env/VornUserWorkflowHtml.h"
#include "foundation/lang/VornRes.h"
#include "foundation/log/Log.h"
#include "gui/pages/DialogMarkup.h"
#include "gui/pages/UnlockTime.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/ScreenContext.h"
#include "platform/interfaces/ITouchId.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto escaped = &ScreenContext::escaped;
using BlockingDialog = DialogDesk::BlockingDialog;

namespace {

// A reader's prompt: its Cancel (with that action, when given), the title and the text.
std::string promptMarkup(ScreenContext& context, HtmlButton::Action cancel, const FactorPrompts::Text& title,
                         const FactorPrompts::Text& text) {
    // Registers a button, so it belongs inside a build function. Without an action a tap answers
    // the ticket and ends the wait; with one, the action runs and the dialog stays open until
    // something else closes it.
    std::string out = context.addButton(std::string(), 0, std::move(cancel), std::string())->html();
    out += "<div class=' '>" + escaped(title).value_or(std::string()) + "</div>";
    out += "<div class=' '>" + escaped(text).value_or(std::string()) + "</div>";
    return out;
}

}  // namespace

// ---- locked factor, biometric check, NFC

std::optional<std::string> FactorPrompts::lockedLfDialog(const VornLocalFactorTimeLock& timeLock) {
    // Runs both inside build and inside the countdown's poll, which already holds this mutex on
    // the same thread, so guiMutex() has to allow locking again by its holder.
    std::lock_guard lock(context_.guiMutex());
    context_.clearPageButtons();
    // Drawn in the frame of a run's result: the screen's cancel as its heading,
    // the lock and the time it still holds, the mark of a failure, and Back.
    // Both controls only close the screen.
    const auto cancel = context_.addButton(std::string("LOCK"), 0, nullptr, std::string());
    cancel->setId(std::string("lock"));
    const auto back =
        context_.addButton(context_.res(&VornRes::get_back), 0, nullptr, std::string("btn btn-gradient  btn-2 "));
    const std::string remaining =
        UnlockTime::format(timeLock.getUnlockRemainingTime(), context_.res(&VornRes::get_day_abbr));
    return DialogMarkup::dialog(cancel->html(), context_.res(&VornRes::get_lf_locked),
                                context_.res(&VornRes::get_lf_time_to_unlock) + " <span id='unlock-time'>" + remaining +
                                    "</span>",
                                back.get(), nullptr,
                                std::string("<svg><use xlink:href='sprite.svg#icon-exclamation-circle'></use></svg>"));
}

// No time lock means no dialog. The lambdas refer to locals of this function, which works because
// runBlocking returns only after the wait is over.
void FactorPrompts::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    if (!timeLock) {
        return;
    }
    BlockingDialog dialog;
    dialog.log = "displayLockedLf";
    dialog.refreshAfter = true;
    dialog.pollMillis = 500;
    const auto remaining = [&] {
        return UnlockTime::format(timeLock->getUnlockRemainingTime(), context_.res(&VornRes::get_day_abbr));
    };
    std::string shown;
    dialog.build = [&] {
        // Read before the markup, which formats the time once more. If the countdown moves between
        // the two, the page is ahead of shown, and the next poll draws one extra time instead of
        // missing a step.
        shown = remaining();
        return lockedLfDialog(*timeLock).value_or(std::string());
    };
    // The page is drawn again only when the countdown has moved.
    dialog.poll = [&](const std::shared_ptr<DialogTicket>& ticket) {
        std::lock_guard lock(context_.guiMutex());
        if (const std::string time = remaining(); time != shown) {
            // updateDialogMarkup refuses when this ticket is no longer the open one; then shown
            // stays as it was and no refresh is asked for.
            if (auto markup = lockedLfDialog(*timeLock); markup && dialogs_.updateDialogMarkup(ticket, *markup)) {
                shown = time;
                binding_.refreshResources();
            }
        }
        return false;
    };
    dialogs_.runBlocking(dialog);
}

// Starts the platform's check, then keeps a prompt open while polling its status once a second.
// The outcome is taken from status and not from runBlocking's result, because a poll that returns
// true closes the ticket as cancelled even after a successful check.
std::int32_t FactorPrompts::htmlFingerprintTouchId(const Text& title, const Text& text) {
    const auto touch = ITouchId::create();
    if (!touch || !touch->isSupported()) {
        Log::d(TAG, "htmlFingerprintTouchId: no biometric check");
        return ITouchId::STATUS_OTHER_FAILURE;
    }
    touch->authenticate(title.value_or(text.value_or(std::string())));
    std::int32_t status = ITouchId::STATUS_OPEN;
    BlockingDialog dialog;
    dialog.log = "htmlFingerprintTouchId";
    dialog.pollMillis = 1000;
    dialog.build = [&] { return promptMarkup(context_, nullptr, title, text); };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        try {
            status = touch->getStatus();
        } catch (const std::exception&) {
            // A status that cannot be read ends the prompt as a failure; otherwise the exception
            // would leave the poll.
            status = ITouchId::STATUS_OTHER_FAILURE;
        }
        // The screen does not change while the prompt is open.
        return status != ITouchId::STATUS_OPEN;
    };
    dialogs_.runBlocking(dialog);
    // Callers never see the open or fallback status: both become cancelled, and a value not listed
    // here becomes another failure.
    switch (status) {
        case ITouchId::STATUS_OPEN:  // the user left the screen
        case ITouchId::STATUS_CANCELLED:
        case ITouchId::STATUS_FALLBACK:
            return ITouchId::STATUS_CANCELLED;
        case ITouchId::STATUS_AUTHENTICATED:
        case ITouchId::STATUS_FAILED:
            return status;
        default:
            return ITouchId::STATUS_OTHER_FAILURE;
    }
}

// The tag is read inside the first poll: verifyNfc() returns, its value is kept and true closes
// the dialog, whatever came back. That closes the ticket as cancelled, so the secret travels in
// the captured local. It stays none when the dialog ends before that poll.
OptBytes FactorPrompts::htmlNfc(const Text& title, const Text& text) {
    OptBytes secret;
    BlockingDialog dialog;
    dialog.log = "htmlNfc";
    dialog.pollMillis = 0;
    // This Cancel has an action, so its tap leaves the dialog open and calls cancelVerifyNfc() on
    // another task, which can run while the poll is still inside verifyNfc(); the dialog goes once
    // that call returns.
    dialog.build = [&] { return promptMarkup(context_, [this] { binding_.cancelVerifyNfc(); }, title, text); };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        secret = binding_.verifyNfc();
        return true;
    };
    dialogs_.runBlocking(dialog);
    return secret;
}

// ---- comfort factors

namespace {

TrustedMarkup technologyIcon(LocalFactorTechnology technology) {
    switch (technology) {
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>touch id</title><g id='touch-id'>"
                "<path d='M14 30c0-8 4-14 10-14s10 6 10 14'/><path d='M19 34c0-6 2-12 5-12s5 6 5 12'/>"
                "<path d='M24 28v10'/></g></svg>");
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_FACE_ID:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>face id</title><g id='face-id'>"
                "<path d='M8 16V8h8M32 8h8v8M40 32v8h-8M16 40H8v-8'/><path d='M18 20v3M30 20v3M24 20v8h-2'/>"
                "<path d='M18 32c4 3 8 3 12 0'/></g></svg>");
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>nfc</title><g id='nfc'>"
                "<rect x='10' y='10' width='28' height='28' rx='4'/><path d='M18 30V18l12 12V18'/></g></svg>");
        case LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE:
            return TrustedMarkup::literal(
                "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>bluetooth</title><g id='bluetooth'>"
                "<path d='M16 16l16 16-8 8V8l8 8-16 16'/></g></svg>");
        default:
            return TrustedMarkup();
    }
}

TrustedMarkup headsetIcon() {
    return TrustedMarkup::literal(
        "<svg viewBox='0 0 48 48' stroke='#fff' fill='none'><title>bluetooth</title><g id='bluetooth'>"
        "<path d='M8 30v-6a16 16 0 0 1 32 0v6'/><rect x='6' y='28' width='8' height='12' rx='2'/>"
        "<rect x='34' y='28' width='8' height='12' rx='2'/><path d='M20 18l8 8-4 4V14l4 4-8 8'/></g></svg>");
}

}  // namespace

// Lets the user pick a technology, with its place in the list as the answer; null when the dialog
// was cancelled.
std::shared_ptr<VornLocalFactorExchange> FactorPrompts::invokeLocalFactorTechnologySelector(
    const std::vector<LocalFactorTechnology>& technologies) {
    BlockingDialog dialog;
    dialog.log = "invokeLocalFactorTechnologySelector";
    dialog.pollMillis = SELECTOR_POLL_MILLIS;
    dialog.build = [&] {
        std::string out;
        for (std::size_t i = 0; i < technologies.size(); ++i) {
            const auto answer = static_cast<std::int32_t>(i);
            auto icon = context_.addButton(std::string(), answer, nullptr, std::string());
            icon->setIcon(technologyIcon(technologies[i]));
            // The name is not registered with the context, yet a tap on it works: a number without
            // a registered action answers the open dialog. Icon and name of the second row both
            // answer 1.
            HtmlButton name(std::string(technologies[i].getStringValue().value_or("")), answer, ButtonType::NUMBER,
                            "");
            out += "<div class=''><div class=''>" + icon->html() + "</div><div class=''>" + name.html() +
                   "</div></div>";
        }
        return out;
    };
    const auto result = dialogs_.runBlocking(dialog);
    // A cancelled result also carries answer 0, the index of the first technology, so the number
    // alone cannot tell them apart. With three technologies 0 to 2 pass and 3 is rejected; with an
    // empty list nothing passes.
    if (result.cancelled || result.answer < 0 || result.answer >= static_cast<std::int32_t>(technologies.size())) {
        return nullptr;
    }
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    exchange->setLocalFactorTechnologyIndex(technologies[static_cast<std::size_t>(result.answer)]);
    exchange->setLfType(LocalFactorIndex::COMFORT_FACTOR);
    return exchange;
}

// Draws the devices known at this moment. It registers its buttons afresh on each call, and a tap
// on one makes the device's UUID the byte answer, which htmlBluetoothSelector returns.
std::string FactorPrompts::htmlRenderBtList() {
    std::lock_guard lock(context_.guiMutex());
    context_.clearPinButtons();
    std::string out = "<div class=''><div class=''>";
    const auto devices = binding_.getBtList();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto& device = devices[i];
        const auto n = static_cast<std::int32_t>(i);
        // Ids by list place: a device's name is outside text.
        const std::string id = "device-" + std::to_string(i);
        // Icon and name share number, id and UUID, so either tap selects the same device; the
        // third one gets 2 and device-2.
        auto icon = context_.addPinButton(n, id, device->getUuid(), ButtonType::SELECTION);
        icon->setText(std::string());
        icon->setIcon(device->getType() == 1
                          ? headsetIcon()
                          : technologyIcon(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE));
        auto name = context_.addPinButton(n, id, device->getUuid(), ButtonType::SELECTION);
        name->setText(device->getName().value_or(std::string()));
        out += "<div class=''><div class=''>" + icon->html() + "</div><div class=''>" + name->html() + "</div></div>";
    }
    out += "</div></div>";
    return out;
}

OptBytes FactorPrompts::htmlBluetoothSelector() {
    binding_.initBtListening();
    std::size_t listed = 0;
    BlockingDialog dialog;
    dialog.log = "htmlBluetoothSelector";
    dialog.pollMillis = 1000;
    dialog.build = [&] {
        // The markup holds a marker and no devices, so a changed list needs only a refresh and no
        // updateDialogMarkup.
        return "<div class=' '>" + context_.res(&VornRes::get_lf_bt_select_device_desc) + "</div><div class=' '>" +
               context_.res(&VornRes::get_lf_bt_select_device) + "</div>/*BTLIST*/";
    };
    // Drawn again when more devices are found.
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        const std::size_t now = binding_.getBtList().size();
        if (now != listed) {
            listed = now;
            binding_.refreshResources();
        }
        return false;
    };
    const auto result = dialogs_.runBlocking(dialog);
    binding_.destroyBtListening();
    if (result.cancelled) {
        return std::nullopt;
    }
    return result.byteResponse;
}

// Looks for the device whose UUID has the expected digest. One that was already seen is returned
// at once, with no dialog and no listening; otherwise the device list is checked once a second
// until a match, Cancel or a close from outside.
OptBytes FactorPrompts::htmlBluetoothConfirm(const Text& expectedDigest) {
    if (OptBytes seen = binding_.seenBluetoothDevice(expectedDigest)) {
        return seen;
    }
    binding_.initBtListening();
    OptBytes found;
    BlockingDialog dialog;
    dialog.log = "htmlBluetooth";
    dialog.pollMillis = 1000;
    dialog.build = [&] {
        return context_.addButton(context_.res(&VornRes::get_cancel), 0, nullptr, std::string("btn btn-secondary  btn-1 "))
            ->html();
    };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        // Without a digest nothing can match, so the dialog stays until Cancel or a close from
        // outside and the result is none.
        if (!expectedDigest) {
            return false;
        }
        for (const auto& device : binding_.getBtList()) {
            if (device && device->getUuid() && VornUserWorkflowHtml::doHexDigest(device->getUuid()) == expectedDigest) {
                found = device->getUuid();
                return true;
            }
        }
        return false;
    };
    dialogs_.runBlocking(dialog);
    binding_.destroyBtListening();
    // Not taken from the ticket: a match closes the dialog through poll, which counts as cancelled
    // and carries no bytes.
    return found;
}

}  // namespace vorn
