// RunPages: the working and result pages of a run and how its end is shown.
#include "gui/screens/RunPages.h"

#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "env/VornScreenPort.h"
#include "foundation/lang/VornRes.h"
#include "foundation/log/Log.h"
#include "foundation/text/HtmlText.h"
#include "gui/pages/DialogMarkup.h"
#include "gui/screens/ScreenContext.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;

// ---- the pages around a run

std::string RunPages::htmlWorking() {
    flow_.cleanButtons();
    context_.setDisplayMode(binding_, DisplayMode::AUTH);
    // Under the spinner, what it waits for, and the run's Cancel while a
    // login runs (a task of the settings ends by itself).
    // While a link waits for the user at the other device, the page sends them there.
    // While another program holds the store, the page says so.
    const auto words = storeWait_.load()   ? &VornRes::get_working_store
                       : otherCode_.load() ? &VornRes::get_working_other_code
                                           : &VornRes::get_working_server;
    std::string below =
        "<p class='fs-14 text-center mt-3' id='working-text' role='status'>" + context_.res(words) + "</p>";
    if (underway_.load()) {
        const auto cancel = context_.addButton(context_.res(&VornRes::get_cancel), 0, [this] {
            cancelled_.store(true);
            // A wait for another program's store ends now, as a signal ends it,
            // not when the other program lets go; the run then sends nothing.
            if (storeWait_.load()) {
                VornCoreStore::endWaitsUnderWay();
            }
            if (!recallLink()) {
                VornCorePublic::cancelAll();
            }
        }, std::string("btn btn-outline-gradient  btn-1 "));
        cancel->setId(std::string("working-cancel"));
        below += cancel->html();
    }
    return "<div class='app-container d-flex flex-column align-items-center justify-content-center' "
           "style='min-height: 90vh;'>"
           "<svg viewBox='0 0 100 100' width='200' height='200' style='margin: 0px auto;'>"
           "<defs><linearGradient id='Gradient' x1='50%' y1='0%' x2='50%' y2='100%'>"
           "<stop offset='0%' stop-color='#99B2FF'>"
           "<animate attributeName='stop-color' values='#99B2FF;#91E2F2;#99B2FF' dur='1s' repeatCount='indefinite'/>"
           "</stop>"
           "<stop offset='100%' stop-color='#91E2F2'>"
           "<animate attributeName='stop-color' values='#91E2F2;#99B2FF;#91E2F2' dur='2s' repeatCount='indefinite'/>"
           "</stop>"
           "</linearGradient></defs>"
           "<circle class='loading-bar__circle' cx='50' cy='50' r='30' fill='none'/>"
           "<circle class='loading-bar__circle-inner' cx='50' cy='50' r='15'/>"
           "</svg>" + below + "</div>";
}

namespace {

bool passedStatus(std::optional<VornProcessStatus> status) {
    return status == VornProcessStatus::Green || status == VornProcessStatus::Orange;
}

}  // namespace

std::string RunPages::finishHeading() {
    if (passedStatus(getProcessStatus())) {
        return context_.res(&VornRes::get_done);
    }
    // One the user declined (here or on the other device of a link) is no
    // error: it says what was not done, neutrally.
    const auto table = context_.getVornRes();
    const bool declined = table && table->saysDeclined(context_.getMainStatus());
    return context_.res(declined ? &VornRes::get_declined : &VornRes::get_error);
}

std::string RunPages::htmlFinish() {
    flow_.cleanButtons();
    // The card has the window, as a dialog has: beside a tab's page the
    // control view is a strip that would cut it and its Done off.
    context_.setDisplayMode(binding_, DisplayMode::AUTH);
    const bool passed = passedStatus(getProcessStatus());
    const std::string icon = passed ? "<svg><use xlink:href='sprite.svg#icon-checkmark-circle'></use></svg>"
                                    : "<svg><use xlink:href='sprite.svg#icon-exclamation-circle'></use></svg>";
    if (!context_.getMainStatus()) {
        context_.setMainStatus(std::string());
    }
    const auto done =
        context_.addButton(context_.res(&VornRes::get_done), 0, [this] { leaveResult(); }, std::string("btn btn-gradient  btn-2 "));
    // A run that went wrong is headed as the error it is, not as done.
    const std::string message = context_.getMainStatus().value_or("");
    const std::string top = finishHeading();
    const bool declined = top == context_.res(&VornRes::get_declined);
    return DialogMarkup::dialog(top, HtmlText::escape(message), std::nullopt, done.get(), nullptr,
                                declined ? std::string("<svg><use xlink:href='sprite.svg#icon-info-circle'></use></svg>")
                                         : icon);
}

void RunPages::setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& providerName,
                            const Text& name) {
    context_.setMainStatus(text);
    context_.setDisplayName(name);
    context_.setProviderName(providerName);
    setProcessStatus(status);
    if (status == VornProcessStatus::Working) {
        flow_.setScreen(VornCommand::AUTH);
    }
    binding_.refreshResources();
}

void RunPages::authenticationFinished(const Text& guiControl) {
    if (guiControl) {
        if (context_.getScreenType() == VornCommand::AUTH) {
            flow_.setScreen(VornCommand::MAIN);
            binding_.refreshResources();
        }
        return;
    }
    if (settingsTask_.load()) {
        // A task of the settings (the one-time password) says how it ended
        // on its own screen, or on the result page once it has returned.
        binding_.refreshResources();
        return;
    }
    if (context_.getScreenType() == VornCommand::SCAN) {
        context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
    } else if (context_.getLastScreen() == VornCommand::MYVORN) {
        flow_.setScreen(VornCommand::MYVORN);
        context_.setDisplayMode(binding_, DisplayMode::BROWSER);
    } else {
        flow_.setScreen(flow_.setupStep() == 1 ? VornCommand::WELCOME : VornCommand::FINISH);
    }
    binding_.refreshResources();
}

// ---- a run's end

namespace {

bool runScreen(VornCommand screen) {
    return screen == VornCommand::AUTH || screen == VornCommand::FINISH || screen == VornCommand::WORKING;
}

bool successful(const RunPages::RunEnd& end) {
    if (!end.hasResult || !end.hasReturnUrl || !end.finalAction) {
        return false;
    }
    const VornFinalActionType action = *end.finalAction;
    return action != VornFinalActionType::ERROR_PROCESSOR_CONTROL && action != VornFinalActionType::NOTHING_TO_DO &&
           action != VornFinalActionType::UNKNOWN;
}

}  // namespace

bool RunPages::recallLink() {
    if (!linkUnderway_.load()) {
        return false;
    }
    const auto workflow = binding_.getWorkflow();
    if (!workflow) {
        return false;
    }
    // The link's next round tells the room, which tells the other side.
    workflow->setRecallConfirmReplica(true);
    return true;
}

void RunPages::beginRun(bool fromTabsPage) {
    const VornCommand now = context_.getScreenType();
    // Begun on a run's own screen, it leads back where the run before would have.
    VornCommand origin = runScreen(now) ? getRunOrigin() : now;
    // The scan's chooser or camera closed as its code was taken: a way back
    // there would show its hint with nothing to choose from. The tab's page is
    // this run's only when its launch link started it; else it is the user's
    // or the last run's page (its "signed in"), which this run's end is not.
    if (origin == VornCommand::SCAN || (origin == VornCommand::BROWSER && !fromTabsPage)) {
        origin = VornCommand(VornCommand::MAIN);
    }
    origin_.store(origin.id());
    failed_.store(false);
    settingsTask_.store(false);
    cancelled_.store(false);
    linkUnderway_.store(false);
    otherCode_.store(false);
    storeWait_.store(false);
    factorGone_.store(false);
    factorBefore_.store(flow_.personalFactorExists());
    underway_.store(true);
    std::lock_guard lock(context_.guiMutex());
    processStatus_.reset();
    runMessage_.reset();
}

bool RunPages::endRun(const RunEnd& end) {
    underway_.store(false);
    otherCode_.store(false);
    if (factorBefore_.exchange(false) && !flow_.personalFactorExists()) {
        factorGone_.store(true);
    }
    const auto status = getProcessStatus();
    if (status == VornProcessStatus::Green || status == VornProcessStatus::Orange) {
        return false;
    }
    // Without its own end on the screens, the result tells: an internal
    // browser's run never sends one.
    if (status != VornProcessStatus::Red && successful(end)) {
        return false;
    }
    std::optional<std::string> text;
    if (cancelled_.exchange(false)) {
        // The user ended it: no error, what was not done.
        const auto table = context_.getVornRes();
        text = table ? table->get_reason_failure_not_accept_user() : std::nullopt;
    }
    if (!text) {
        std::lock_guard lock(context_.guiMutex());
        const auto main = context_.getMainStatus();
        if (status == VornProcessStatus::Red && main && !main->empty()) {
            text = main;
        } else if (runMessage_) {
            text = runMessage_;
        }
    }
    if (!text) {
        const auto table = context_.getVornRes();
        text = table ? table->get_reason_failure_general_error() : std::nullopt;
    }
    Log::d(TAG, "endRun: failed");
    {
        std::lock_guard lock(context_.guiMutex());
        flow_.closeOpenDialog(false);
        context_.renewButtons();
        context_.setMainStatus(text);
        processStatus_ = VornProcessStatus::Red;
    }
    flow_.setScreen(VornCommand::FINISH);
    failed_.store(true);
    binding_.refreshResources();
    return true;
}

void RunPages::leaveResult() {
    const VornCommand after =
        isRunFailed() || settingsTask_.load() ? getRunOrigin() : VornCommand(VornCommand::MAIN);
    settingsTask_.store(false);
    flow_.setScreen(after);
    binding_.refreshResources();
}

std::string RunPages::cardHeading() {
    {
        std::lock_guard lock(context_.guiMutex());
        if (settingsTask_.load() && taskHeading_) {
            return *taskHeading_;
        }
    }
    return finishHeading();
}

void RunPages::cardShown() {
    if (settingsTask_.load()) {
        outcomeTold_.store(true);
    }
}

void RunPages::beginSettingsTask(Text heading) {
    {
        std::lock_guard lock(context_.guiMutex());
        taskHeading_ = std::move(heading);
    }
    origin_.store(VornCommandId::SETTINGS);
    failed_.store(false);
    outcomeTold_.store(false);
    settingsTask_.store(true);
}

void RunPages::oneTimePasswordShown() {
    if (settingsTask_.load()) {
        // Told: Done leads back to where the task began, with no card between.
        outcomeTold_.store(true);
        flow_.setScreen(getRunOrigin());
        binding_.refreshResources();
    }
}

void RunPages::noteRunMessage(const Text& message) {
    if (!message || message->empty()) {
        return;
    }
    std::lock_guard lock(context_.guiMutex());
    runMessage_ = message;
}

bool RunPages::noteFailureDuringRun(const Text& message) {
    if (!underway_.load()) {
        return false;
    }
    noteRunMessage(message);
    return true;
}

void RunPages::screenShown(VornCommand screen) {
    if (screen != VornCommand::FINISH) {
        failed_.store(false);
    }
    // A screen of the user's own ends what a run's end left: a settings
    // task's way back, the note on its personal code.
    if (screen != VornCommand::FINISH && screen != VornCommand::AUTH && screen != VornCommand::WORKING) {
        settingsTask_.store(false);
        if (screen != VornCommand::BROWSER) {
            factorGone_.store(false);
        }
    }
}

std::optional<VornProcessStatus> RunPages::getProcessStatus() const {
    std::lock_guard lock(context_.guiMutex());
    return processStatus_;
}

void RunPages::setProcessStatus(std::optional<VornProcessStatus> status) {
    std::lock_guard lock(context_.guiMutex());
    processStatus_ = std::move(status);
}

std::string RunPages::htmlProviderDialog(const Text& image, const Text& text) {
    const std::string img = image ? context_.htmlImage(image, "") : std::string("<img src='' />");
    const Text top = text ? Text(HtmlText::escape(*text)) : std::nullopt;
    return DialogMarkup::dialog(top, std::nullopt, std::nullopt, nullptr, nullptr, img);
}

}  // namespace vorn
