#pragma once

#include <atomic>

#include "app/forms/AppFormController.h"

namespace vorn {

// The controller of the first form, "InitSplash": once the form is on
// screen it runs the start-up wiring on a thread of its own ("Splash screen
// Async") and moves to "HtmlForm"; a failed wiring shows the error dialog and
// ends the application.
class SplashFormController : public AppFormController {
public:
    static constexpr const char* TAG = "SplashFormController";
    static constexpr const char* THREAD_NAME = "Splash screen Async";

    void beforeShow() override;
    bool allowBackTo() override { return false; }
    bool allowBackFrom() override { return false; }

    // The form's show event: starts the splash thread, once.
    void actionPerformed();
    // The splash thread: waits for the form (at most 5000 ms), then has the
    // dispatch thread run processSplash and the move to the main form.
    void run();
    // On the dispatch thread: the wiring under invoke-and-block; false (after
    // the dialog and the exit request) when it failed.
    bool processSplash();

private:
    std::atomic<bool> started_{false};
};

}  // namespace vorn
