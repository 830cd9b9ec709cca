#include "app/forms/LoginRunner.h"

#include <exception>
#include <thread>
#include <utility>

#include "app/launch/LaunchChannel.h"
#include "app/launch/VornApplication.h"
#include "app/settings/PrefsFile.h"
#include "core/ports/VornCoreEnv.h"
#include "core/run/VornCoreResult.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "gui/views/WebGuiViews.h"
#include "platform/display/Display.h"
#include "transport/LoginProcessor.h"
#include "transport/LoginProcessorHtml.h"

namespace vorn {
namespace {

// The text without control characters and blanks around it, as a view into it.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The screen saver is off while a login runs, on every path back on.
class ScreenSaverOff {
public:
    ScreenSaverOff() : display_(Display::ref.get()) {
        if (display_ && display_->isScreenSaverDisableSupported()) {
            display_->setScreenSaverEnabled(false);
        }
    }
    ~ScreenSaverOff() {
        if (display_ && display_->isScreenSaverDisableSupported()) {
            display_->setScreenSaverEnabled(true);
        }
    }
    ScreenSaverOff(const ScreenSaverOff&) = delete;
    ScreenSaverOff& operator=(const ScreenSaverOff&) = delete;

private:
    std::shared_ptr<Display> display_;
};

}  // namespace

class LoginRunner::Ended {
public:
    explicit Ended(LoginRunner& runner) : runner_(runner) {}
    // Told under the lock: a waiter may destroy the runner as soon as it wakes.
    ~Ended() {
        std::lock_guard lock(runner_.mutex_);
        --runner_.running_;
        runner_.ended_.notify_all();
    }
    Ended(const Ended&) = delete;
    Ended& operator=(const Ended&) = delete;

private:
    LoginRunner& runner_;
};

LoginRunner::LoginRunner() : LoginRunner(Body{}) {}

LoginRunner::LoginRunner(Body body) : body_(std::move(body)) {
    if (!body_) {
        body_ = [this](std::string_view url, bool qr) { (void)run(url, qr); };
    }
}

LoginRunner::~LoginRunner() { join(); }

LoginRunner& LoginRunner::shared() {
    static LoginRunner* const runner = new LoginRunner();
    return *runner;
}

bool LoginRunner::start(std::shared_ptr<SecretText> url, bool qr) {
    if (!url) {
        return false;
    }
    // One login at a time on every channel: a launch while one runs starts
    // no thread; the screens say why.
    std::shared_ptr<void> hold;
    if (const auto web = VornApplication::getWebGui()) {
        hold = web->screens().claimLogin();
        if (!hold) {
            url->wipe();  // never started
            web->screens().refuseLaunchWhileRunning(qr ? "scanned" : "handed over");
            return false;
        }
    }
    // Counted before the line: whoever saw the line finds the login running.
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    Log::d(TAG, "#processLogin: urlText=" + LogRedact::url(url->view()));
    auto body = [this, url, qr, hold = std::move(hold)]() mutable {
        const Ended ended(*this);
        // Free again when the run has ended, before it counts as ended.
        const std::shared_ptr<void> slot = std::move(hold);
        try {
            body_(url->view(), qr);
        } catch (const std::exception& error) {
            Log::e(TAG, "the login failed", error);
        }
        // The run has ended: its launch text goes, however it ended.
        url->wipe();
    };
    if (const auto display = Display::ref.get()) {
        display->startThread("Login", std::move(body));
    } else {
        std::thread(std::move(body)).detach();
    }
    return true;
}

void LoginRunner::join() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
}

std::int32_t LoginRunner::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void LoginRunner::setObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

LoginRunner::FinalSteps LoginRunner::finalSteps(const std::optional<VornFinalActionType>& action,
                                                bool hasReturnUrl) {
    FinalSteps steps;
    if (!action) {
        // A run stopped early keeps no result: the screen the workflow left.
        steps.refresh = true;
        return steps;
    }
    if (*action == VornFinalActionType::BACK_TO_READER) {
        return steps;
    }
    steps.refresh = true;
    steps.load = *action != VornFinalActionType::CLOSE_VORN && hasReturnUrl;
    return steps;
}

LoginRunner::Outcome LoginRunner::run(std::string_view url, bool qr) {
    Outcome outcome;
    const SecretText text(LaunchChannel::normalized(trimmed(url)));
    outcome.channel = LaunchChannel::of(trimmed(url), qr);
    const auto env = VornApplication::getVornCoreEnv();
    if (!env) {
        Log::e(TAG, "no core environment: the login does not start");
        return outcome;
    }
    auto processor = std::make_shared<LoginProcessorHtml>(*env);
    SecretValue<std::optional<std::string>> returnUrl;  // with the authentication key
    if (const auto web = VornApplication::getWebGui()) {
        web->screens().runPages().beginRun();
    }
    {
        ScreenSaverOff awake;
        const auto prefs = VornApplication::getPrefs();
        LoginProcessor::setVornStatus(prefs ? prefs->isOn() : true);
        outcome.started = true;
        (void)processor->startAuthentication(text.view(), outcome.channel, std::nullopt);
        returnUrl = processor->getReturnUrl();
        const auto& result = processor->getResult();
        if (result) {
            outcome.finalAction = result->getVornFinalAction();
        }
        Log::d(TAG, "finish url: " + LogRedact::url(returnUrl.get()));
        Log::d(TAG, "finish action: " +
                        (outcome.finalAction ? std::string(outcome.finalAction->name()) : std::string("null")));
    }
    const bool hasResult = processor->getResult() != nullptr;
    const auto end = Screens::RunEnd::of(hasResult, outcome.finalAction, returnUrl.get());
    FinalSteps steps = finalSteps(hasResult ? std::optional<VornFinalActionType>(
                                                  outcome.finalAction.value_or(VornFinalActionType::UNKNOWN))
                                            : std::nullopt,
                                  end.hasReturnUrl);
    const auto web = VornApplication::getWebGui();
    if (web) {
        outcome.failed = web->screens().endRun(end);
    }
    if (outcome.failed) {
        steps = FinalSteps{};
    }
    if (web && steps.load) {
        web->screens().loadPage(*returnUrl.get());
        outcome.loadedUrl = returnUrl;
    }
    if (web && steps.refresh) {
        web->refreshResources();
        outcome.refreshed = true;
    }
    Observer observer;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    if (observer) {
        observer(outcome, processor->getResult());
    }
    // The result has been used: the launch text's and the authentication
    // key's copies go now, also in the result the observer may keep.
    processor->endRun();
    return outcome;
}

}  // namespace vorn
