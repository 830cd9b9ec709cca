#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/LaunchUrlKeeper.h"
#include "app/MainController.h"
#include "platform/Lifecycle.h"

namespace vorn {

// The application object: its lifecycle operations, run by the application
// stub on the dispatch thread, and the system's hooks with the launch-URL
// keeper. `start` starts the screen state machine on "/theme" the first time
// and resumes it later.
class VornApplication {
public:
    static constexpr const char* TAG = "VornApplication";

    VornApplication() = default;
    virtual ~VornApplication() = default;
    VornApplication(const VornApplication&) = delete;
    VornApplication& operator=(const VornApplication&) = delete;

    virtual void init(Lifecycle* context);
    virtual void start();
    virtual void stop();
    virtual void destroy();
    void invokeMainController();
    std::shared_ptr<MainController> mainController() const { return mainController_; }
    Lifecycle* context() const { return context_; }

    static void networkManagerShutdown();
    static LaunchUrlKeeper& launchUrl();

    // The system's hooks.
    static bool shouldApplicationHandleURL(const std::string& url, const std::string& caller);
    static void registerPushNotification();
    static void didFinishLaunchingWithOptions();
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();
    static void applicationDidBecomeActive();
    static void applicationWillTerminate();

protected:
    virtual std::shared_ptr<MainController> createMainController();

private:
    Lifecycle* context_ = nullptr;
    std::shared_ptr<MainController> mainController_;
    static std::atomic<bool> enteredBackground_;
    static std::atomic<bool> cameToForeground_;
};

}  // namespace vorn
