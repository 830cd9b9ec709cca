/*
 * Turns the platform's lifecycle callbacks into calls on a single main controller and keeps a
 * launch URL between callbacks. The first start creates the controller; later starts resume it,
 * since stop leaves it in place. The URL keeper and the two background flags are static, so they
 * are shared across the process.
 */
#include "app/VornApplication.h"

#include "foundation/Log.h"
#include "foundation/LogRedact.h"
#include "platform/Display.h"

namespace vorn {
namespace {

// Also gives "false" when there is no display yet.
std::string onEdt() {
    auto display = Display::ref.get();
    return display && display->isEdt() ? "true" : "false";
}

std::string kept() {
    // The log names the kept URL only with its secrets masked.
    LaunchUrlKeeper& keeper = VornApplication::launchUrl();
    return keeper.holdsUrl() ? "(kept)" : "null";
}

}  // namespace

std::atomic<bool> VornApplication::enteredBackground_{false};
std::atomic<bool> VornApplication::cameToForeground_{false};

// The local static is built on first use, so a URL can be kept before init has run.
LaunchUrlKeeper& VornApplication::launchUrl() {
    static LaunchUrlKeeper keeper;
    return keeper;
}

void VornApplication::init(Lifecycle* context) {
    Log::d(TAG, "Application inits, onEdt? " + onEdt());
    context_ = context;
    if (auto display = Display::ref.get()) {
        display->setProperty("BrowserComponent.useWKWebView", "true");
    }
}

void VornApplication::start() {
    Log::d(TAG, "Application starts, url=" + kept());
    invokeMainController();
}

void VornApplication::invokeMainController() {
    Log::d(TAG, "Invoke main controller");
    if (!mainController_) {
        mainController_ = createMainController();
    } else {
        mainController_->onResume();
    }
}

std::shared_ptr<MainController> VornApplication::createMainController() {
    return MainController::create<MainController>("/theme");
}

void VornApplication::stop() {
    Log::d(TAG, "Application stops, onEdt: " + onEdt());
    networkManagerShutdown();
    if (mainController_) {
        mainController_->onStop();
    }
}

void VornApplication::destroy() { Log::d(TAG, "Application is destroyed, onEdt: " + onEdt()); }

void VornApplication::networkManagerShutdown() { Log::d(TAG, "Network manager shutdown"); }

// The answer is whatever the keeper returns for this URL; the log gets only the redacted form.
bool VornApplication::shouldApplicationHandleURL(const std::string& url, const std::string& caller) {
    Log::d(TAG, "ShouldApplicationHandleURL, url: " + LogRedact::url(url) + ", caller: " + caller);
    return launchUrl().keep(url);
}

void VornApplication::registerPushNotification() {}

void VornApplication::didFinishLaunchingWithOptions() { Log::d(TAG, "DidFinishLaunchingWithOptions"); }

void VornApplication::applicationDidEnterBackground() {
    Log::d(TAG, "ApplicationDidEnterBackground");
    // Resetting this flag first starts a new round trip: background then foreground leaves both
    // flags true until the application becomes active.
    cameToForeground_ = false;
    enteredBackground_ = true;
    // A URL kept before this point does not survive into the next activation.
    launchUrl().clear();
}

void VornApplication::applicationWillEnterForeground() {
    Log::d(TAG, "ApplicationWillEnterForeground");
    cameToForeground_ = true;
}

void VornApplication::applicationDidBecomeActive() {
    // Log before the resets below, or both flags would always read false. An activation with no
    // background entry since the last one logs didApplicationEnterBackground=false.
    Log::d(TAG, "ApplicationDidBecomeActive, url=" + kept() + ", didApplicationEnterBackground=" +
                    (enteredBackground_ ? "true" : "false") + ", didApplicationEnterForeground=" +
                    (cameToForeground_ ? "true" : "false"));
    enteredBackground_ = false;
    cameToForeground_ = false;
}

void VornApplication::applicationWillTerminate() {
    Log::d(TAG, "ApplicationWillTerminate");
    launchUrl().clear();
}

}  // namespace vorn
