#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/VornProcessStatus.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/protocol/VornFinalActionType.h"

namespace vorn {
class VornScreenPort;

// A run's end as the screens show it: the working page, the result page and
// where it leads back, the failure's text, the status the run's display
// recorded, and the local link's Cancel on the working page. It owns the
// state from a run's start to the user leaving its result: the screen the
// run began on, whether it failed, was cancelled or was a settings task, the
// personal code it dropped, and the last warning it showed.
class RunPages {
public:
    using Text = std::optional<std::string>;

    // What a run's caller knows once the run has returned.
    struct RunEnd {
        bool hasResult = false;
        std::optional<VornFinalActionType> finalAction;
        bool hasReturnUrl = false;

        // A return address counts when it is not empty.
        static RunEnd of(bool hasResult, std::optional<VornFinalActionType> finalAction,
                         const std::optional<std::string>& returnUrl) {
            return RunEnd{hasResult, finalAction, returnUrl && !returnUrl->empty()};
        }
    };

    // The status and the failure's text are read and changed under the
    // screens' GUI lock.
    RunPages(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow)
        : context_(context), binding_(binding), flow_(flow) {}

    // The spinner shown while a run works (display mode AUTH), with the
    // run's Cancel while a login runs.
    std::string htmlWorking();
    // The result of a run, with the window to itself (display mode AUTH),
    // also over a tab's page: a check mark for Green and Orange, else an
    // exclamation mark; the main status as title; Done goes back to MAIN,
    // after a failed run or a settings task to where the run started (see
    // beginRun).
    std::string htmlFinish();
    // The result page's heading: done, not done (a run the user declined) or
    // the error it is.
    std::string finishHeading();
    // A dialog of a Base64 picture (an empty one when none) and a text.
    std::string htmlProviderDialog(const Text& image, const Text& text);
    // What the workflow's display of a process says, and its end.
    void setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& providerName,
                      const Text& name);
    void authenticationFinished(const Text& guiControl);

    // Before a run: the screen its failure leads back to (the one shown now,
    // unless that is a run's own screen) and a clean slate for its status.
    // The tab's page is led back to only `fromTabsPage`, when a launch link
    // on it started the run; any other run that fails there leads home.
    void beginRun(bool fromTabsPage = false);
    // After a run returned, on any thread: true when it ended without a
    // success (RunEnd as the facade documents it).
    bool endRun(const RunEnd& end);
    // A task the settings started: its result leads back to them. A
    // heading names the task on the card that tells its outcome.
    void beginSettingsTask(Text heading = std::nullopt);
    // The card that tells a result (its text, Done): headed by the settings
    // task it ends, else as a result page is; once shown, the task's outcome
    // is told. Its Done leaves as the result page's does.
    std::string cardHeading();
    void cardShown();
    void leaveResult();
    // Whether the settings task's own screen told the outcome (cleared).
    bool takeOutcomeTold() { return outcomeTold_.exchange(false); }
    // The settings task's one-time password was shown: Done leads back to
    // where the task began, with no result page between.
    void oneTimePasswordShown();
    // A warning or error shown: the text a failed run's result page shows
    // when the run's own end gave none.
    void noteRunMessage(const Text& message);
    // During a run a failure is only noted (true): its result page tells it.
    bool noteFailureDuringRun(const Text& message);
    // A screen is shown: one of the user's own ends what a run's end left.
    void screenShown(VornCommand screen);

    bool isRunFailed() const { return failed_.load(); }
    VornCommand getRunOrigin() const { return origin_.load(); }
    // The run dropped the personal code the user had when it began.
    bool factorGone() const { return factorGone_.load(); }
    std::optional<VornProcessStatus> getProcessStatus() const;
    void setProcessStatus(std::optional<VornProcessStatus> status);

    // The local link under way, from its first screen until its run ends.
    void linkStarted() { linkUnderway_.store(true); }
    void linkEnded() {
        linkUnderway_.store(false);
        otherCode_.store(false);
    }
    // The link waits for the personal code entered on the other device: the
    // working page says so. True when that changed what the page says.
    bool otherCodeWait(bool waiting) { return otherCode_.exchange(waiting) != waiting; }
    bool isOtherCodeWait() const { return otherCode_.load(); }
    // A request waits for another program to let the store go: the working
    // page says so. True when that changed what the page says.
    bool storeWait(bool waiting) { return storeWait_.exchange(waiting) != waiting; }
    // The user cancelled the run on its working page.
    bool isCancelled() const { return cancelled_.load(); }
    // Recalls the local link under way; false when none is.
    bool recallLink();

private:
    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    std::atomic<VornCommandId> origin_{VornCommandId::MAIN};
    std::atomic<bool> failed_{false};
    // Between beginRun and endRun: a run whose end is shown as its result.
    std::atomic<bool> underway_{false};
    // A task of the settings: its result page leads back to origin_ in
    // every case; once its own screen told the outcome (the one-time
    // password), its Done goes back there at once, with no result page.
    std::atomic<bool> settingsTask_{false};
    // The user cancelled the run on its working page.
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> linkUnderway_{false};
    std::atomic<bool> otherCode_{false};
    std::atomic<bool> storeWait_{false};
    // The user had a personal code when the run began; the run dropped it
    // (an erase of its last identity), which the next pages say.
    std::atomic<bool> factorBefore_{false};
    std::atomic<bool> factorGone_{false};
    std::atomic<bool> outcomeTold_{false};
    // Guarded by context_.guiMutex().
    std::optional<VornProcessStatus> processStatus_;
    std::optional<std::string> runMessage_;  // the last warning or error a run showed
    std::optional<std::string> taskHeading_;  // the settings task's name
};

}  // namespace vorn
