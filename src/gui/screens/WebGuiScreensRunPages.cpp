// WebGuiScreens: the pages around a run (handed to RunPages) and its locked-factor, biometric, NFC and comfort prompts.
#include "gui/screens/WebGuiScreens.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"
#include "gui/pages/DialogMarkup.h"
#include "gui/pages/UnlockTime.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "env/VornScreenPort.h"
#include "env/VornUserWorkflowHtml.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "platform/interfaces/ITouchId.h"

namespace vorn {

using webgui_detail::TAG;
using webgui_detail::escaped;

// ---- the pages around a run (RunPages)

std::string WebGuiScreens::htmlWorking() { return runPages_.htmlWorking(); }

std::string WebGuiScreens::finishHeading() { return runPages_.finishHeading(); }

std::string WebGuiScreens::htmlFinish() { return runPages_.htmlFinish(); }

void WebGuiScreens::setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& /*picture*/,
                                   const Text& providerName, const Text& name, std::int32_t /*securityLevel*/,
                                   const Text& /*guiControl*/) {
    runPages_.setupDisplay(text, status, providerName, name);
}

void WebGuiScreens::authenticationFinished(const Text& guiControl) { runPages_.authenticationFinished(guiControl); }

void WebGuiScreens::signalReplicaUse(VornCoreMessageCode /*code*/) { runPages_.linkStarted(); }

void WebGuiScreens::cancelReplicaUse() { runPages_.linkEnded(); }

void WebGuiScreens::signalReplicaFinish() { runPages_.linkEnded(); }

void WebGuiScreens::displayOtherCodeWait(bool waiting) {
    if (!runPages_.otherCodeWait(waiting)) {
        return;
    }
    {
        // The room's picture, while it still shows, says it as the working page does.
        std::lock_guard lock(guiMutex_);
        if (roomPicture_ && dialog_ == roomPicture_->markup) {
            drawRoomPicture();
        }
    }
    if (getScreenType() == VornCommand::AUTH) {
        refreshResources();
    }
}

bool WebGuiScreens::recallLink() { return runPages_.recallLink(); }

void WebGuiScreens::beginRun() { runPages_.beginRun(); }

bool WebGuiScreens::endRun(const RunEnd& end) {
    noticeUntil_.store(0);  // the run it spoke of is over
    return runPages_.endRun(end);
}

std::string WebGuiScreens::htmlScanning() {
    cleanButtons();
    return "<div class='home-template'><div class='home-intro'><div class='home-intro__top'>" +
           res(&VornRes::get_scan_qr_code) + "</div><p class='fs-14'>" + res(&VornRes::get_scan_pick_picture) +
           "</p></div></div>";
}

std::string WebGuiScreens::htmlProviderDialog(const std::optional<std::string>& image,
                                                const std::optional<std::string>& text) {
    const std::string img = image ? htmlImage(image, "") : std::string("<img src='' />");
    const std::optional<std::string> top = text ? std::optional<std::string>(HtmlText::escape(*text)) : std::nullopt;
    return DialogMarkup::dialog(top, std::nullopt, std::nullopt, nullptr, nullptr, img);
}

// ---- locked factor, biometric check, NFC

std::optional<std::string> WebGuiScreens::lockedLfDialog(const VornLocalFactorTimeLock& timeLock) {
    std::lock_guard lock(guiMutex_);
    clearPageButtons();
    // Drawn in the frame of a run's result: the screen's cancel as its heading,
    // the lock and the time it still holds, the mark of a failure, and Back.
    // Both controls only close the screen.
    const auto cancel = addButton(std::string("LOCK"), 0, nullptr, std::string());
    cancel->setId(std::string("lock"));
    const auto back = addButton(res(&VornRes::get_back), 0, nullptr, std::string("btn btn-gradient  btn-2 "));
    const std::string remaining = UnlockTime::format(timeLock.getUnlockRemainingTime(), res(&VornRes::get_day_abbr));
    return DialogMarkup::dialog(cancel->html(), res(&VornRes::get_lf_locked),
                                res(&VornRes::get_lf_time_to_unlock) + " <span id='unlock-time'>" + remaining +
                                    "</span>",
                                back.get(), nullptr,
                                std::string("<svg><use xlink:href='sprite.svg#icon-exclamation-circle'></use></svg>"));
}

void WebGuiScreens::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    if (!timeLock) {
        return;
    }
    BlockingDialog dialog;
    dialog.log = "displayLockedLf";
    dialog.refreshAfter = true;
    dialog.pollMillis = 500;
    const auto remaining = [&] {
        return UnlockTime::format(timeLock->getUnlockRemainingTime(), res(&VornRes::get_day_abbr));
    };
    std::string shown;
    dialog.build = [&] {
        shown = remaining();
        return lockedLfDialog(*timeLock).value_or(std::string());
    };
    // The page is drawn again only when the countdown has moved.
    dialog.poll = [&](const std::shared_ptr<DialogTicket>& ticket) {
        std::lock_guard lock(guiMutex_);
        if (const std::string time = remaining(); time != shown) {
            if (auto markup = lockedLfDialog(*timeLock); markup && updateDialogMarkup(ticket, *markup)) {
                shown = time;
                refreshResources();
            }
        }
        return false;
    };
    runBlocking(dialog);
}

std::int32_t WebGuiScreens::htmlFingerprintTouchId(const Text& title, const Text& text, const Text& /*factorName*/) {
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
    dialog.build = [&] {
        std::string out = createCancelButton(std::string(), nullptr);
        out += "<div class=' '>" + escaped(title).value_or(std::string()) + "</div>";
        out += "<div class=' '>" + escaped(text).value_or(std::string()) + "</div>";
        return out;
    };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        try {
            status = touch->getStatus();
        } catch (const std::exception&) {
            status = ITouchId::STATUS_OTHER_FAILURE;
        }
        // The screen does not change while the prompt is open.
        return status != ITouchId::STATUS_OPEN;
    };
    runBlocking(dialog);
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

OptBytes WebGuiScreens::htmlNfc(const Text& title, const Text& text, const Text& /*factorName*/) {
    OptBytes secret;
    BlockingDialog dialog;
    dialog.log = "htmlNfc";
    dialog.pollMillis = 0;
    dialog.build = [&] {
        std::string out = createCancelButton(std::string(), [this] { cancelVerifyNfc(); });
        out += "<div class=' '>" + escaped(title).value_or(std::string()) + "</div>";
        out += "<div class=' '>" + escaped(text).value_or(std::string()) + "</div>";
        return out;
    };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        secret = verifyNfc();
        return true;
    };
    runBlocking(dialog);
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

std::shared_ptr<VornLocalFactorExchange> WebGuiScreens::invokeLocalFactorTechnologySelector(
    const Text& /*title*/, const Text& /*text*/, const Text& /*detail*/,
    const std::vector<LocalFactorTechnology>& technologies) {
    BlockingDialog dialog;
    dialog.log = "invokeLocalFactorTechnologySelector";
    dialog.pollMillis = getSelectorPollMillis();
    dialog.build = [&] {
        std::string out;
        for (std::size_t i = 0; i < technologies.size(); ++i) {
            const auto answer = static_cast<std::int32_t>(i);
            auto icon = addButton(std::string(), answer, nullptr, std::string());
            icon->setIcon(technologyIcon(technologies[i]));
            HtmlButton name(std::string(technologies[i].getStringValue().value_or("")), answer, ButtonType::NUMBER,
                            "");
            out += "<div class=''><div class=''>" + icon->html() + "</div><div class=''>" + name.html() +
                   "</div></div>";
        }
        return out;
    };
    const auto result = runBlocking(dialog);
    if (result.cancelled || result.answer < 0 || result.answer >= static_cast<std::int32_t>(technologies.size())) {
        return nullptr;
    }
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    exchange->setLocalFactorTechnologyIndex(technologies[static_cast<std::size_t>(result.answer)]);
    exchange->setLfType(LocalFactorIndex::COMFORT_FACTOR);
    return exchange;
}

std::string WebGuiScreens::htmlRenderBtList() {
    std::lock_guard lock(guiMutex_);
    pinButtons_.clear();
    std::string out = "<div class=''><div class=''>";
    const auto devices = getBtList();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto& device = devices[i];
        const auto n = static_cast<std::int32_t>(i);
        // Ids by list place: a device's name is outside text.
        const std::string id = "device-" + std::to_string(i);
        auto icon = addPinButton(n, id, device->getUuid(), ButtonType::SELECTION);
        icon->setText(std::string());
        icon->setIcon(device->getType() == 1 ? headsetIcon() : technologyIcon(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE));
        auto name = addPinButton(n, id, device->getUuid(), ButtonType::SELECTION);
        name->setText(device->getName().value_or(std::string()));
        out += "<div class=''><div class=''>" + icon->html() + "</div><div class=''>" + name->html() + "</div></div>";
    }
    out += "</div></div>";
    return out;
}

OptBytes WebGuiScreens::htmlBluetoothSelector() {
    initBtListening();
    std::size_t listed = 0;
    BlockingDialog dialog;
    dialog.log = "htmlBluetoothSelector";
    dialog.pollMillis = 1000;
    dialog.build = [&] {
        return "<div class=' '>" + res(&VornRes::get_lf_bt_select_device_desc) + "</div><div class=' '>" +
               res(&VornRes::get_lf_bt_select_device) + "</div>/*BTLIST*/";
    };
    // Drawn again when more devices are found.
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        const std::size_t now = getBtList().size();
        if (now != listed) {
            listed = now;
            refreshResources();
        }
        return false;
    };
    const auto result = runBlocking(dialog);
    destroyBtListening();
    if (result.cancelled) {
        return std::nullopt;
    }
    return result.byteResponse;
}

OptBytes WebGuiScreens::htmlBluetoothConfirm(const Text& expectedDigest, const Text& /*title*/, const Text& /*text*/,
                                               const Text& /*factorName*/) {
    initBtListening();
    OptBytes found;
    BlockingDialog dialog;
    dialog.log = "htmlBluetooth";
    dialog.pollMillis = 1000;
    dialog.build = [&] {
        return addButton(res(&VornRes::get_cancel), 0, nullptr, std::string("btn btn-secondary  btn-1 "))->html();
    };
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        if (!expectedDigest) {
            return false;
        }
        for (const auto& device : getBtList()) {
            if (device && device->getUuid() && VornUserWorkflowHtml::doHexDigest(device->getUuid()) == expectedDigest) {
                found = device->getUuid();
                return true;
            }
        }
        return false;
    };
    runBlocking(dialog);
    destroyBtListening();
    return found;
}

}  // namespace vorn
