#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/launch/LaunchUrlKeeper.h"
#include "app/forms/MainController.h"
#include "platform/run/Lifecycle.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class EntropySeed;
class IExceptionListener;
class PrefsFile;
class ResourceLoader;
class Storage;
class VornBuildParams;
class VornCoreEnv;
class VornCoreStore;
class AppPersistenceFile;
class VornRes;
class VornStoreDisc;
class VornUserWorkflowDevice;
class WebGuiViews;
class WebHost;

// The application object: its lifecycle operations, run by the application
// stub on the dispatch thread, the system's hooks with the launch-URL keeper,
// and the service locator through which the rest of the client reaches the
// shared services. `start` starts the screen state machine on "/theme" the
// first time and resumes it later.
//
// The locator's fields are set by the start (build parameters, disc,
// settings, texts: anew each time), by the start-up wiring (tables, web user
// interface, workflow, store, core environment: once) and by the program
// (resources, storage, web views, entropy sources: before the first start).
// Each is read under one lock; absent until set.
class VornApplication {
public:
    static constexpr const char* TAG = "VornApplication";
    // The network time-out the client's requests use.
    static constexpr std::int32_t NETWORK_TIMEOUT_MILLIS = 10000;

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
    std::shared_ptr<MainController> getControllerInstance() const { return mainController_; }
    Lifecycle* context() const { return context_; }
    static VornApplication* getInstance();

    static void networkManagerShutdown();
    static std::int32_t getNetworkTimeout();
    // Stops a running camera scan of the main form.
    static void close();
    static LaunchUrlKeeper& launchUrl();

    // ---- the system's hooks
    static bool shouldApplicationHandleURL(const std::string& url, const std::string& caller);
    static void registerPushNotification();
    static void didFinishLaunchingWithOptions();
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();
    static void applicationDidBecomeActive();
    static void applicationWillTerminate();
    static void willRotateToInterfaceOrientation();
    static void didRotateFromInterfaceOrientation();
    static void checkRestoredTabs();

    // ---- the content of the control view's scheme, from the web user interface
    static std::string getWebGuiScreen();
    static std::string getWebGuiScreenMainSearch(const std::string& url);
    static std::string getWebGuiFileCss();
    static std::string getWebGuiFileJs();
    static std::string getWebGuiFilejQuery();
    static std::string getWebGuiFileSprite();
    // Fonts 0 to 3 and images 0 to 2; none out of range or without a web user interface.
    static OptBytes getWebGuiFileFont(std::size_t index);
    static OptBytes getWebGuiFileImage(std::size_t index);

    // ---- the service locator
    static std::shared_ptr<VornUserWorkflowDevice> getWorkflow();
    static void setWorkflow(std::shared_ptr<VornUserWorkflowDevice> workflow);
    static std::shared_ptr<WebGuiViews> getWebGui();
    static void setWebGui(std::shared_ptr<WebGuiViews> gui);
    static std::shared_ptr<VornCoreEnv> getVornCoreEnv();
    static void setVornCoreEnv(std::shared_ptr<VornCoreEnv> env);
    static std::shared_ptr<VornCoreStore> getVornStore();
    static void setVornStore(std::shared_ptr<VornCoreStore> store);
    static std::shared_ptr<AppPersistenceFile> getVornPersistence();
    static void setVornPersistenceFile(std::shared_ptr<AppPersistenceFile> tables);
    static std::shared_ptr<VornBuildParams> getVornBuildParams();
    static void setVornBuildParams(std::shared_ptr<VornBuildParams> params);
    static std::shared_ptr<VornStoreDisc> getVornDisc();
    static void setVornDisc(std::shared_ptr<VornStoreDisc> disc);
    static std::shared_ptr<PrefsFile> getPrefs();
    static void setPrefs(std::shared_ptr<PrefsFile> prefs);
    static std::shared_ptr<VornRes> getVornRes();
    static void setVornRes(std::shared_ptr<VornRes> res);
    // The kept launch URL (a look, not a take: the main form takes it from
    // the keeper, so it starts one authentication).
    static std::shared_ptr<const SecretText> getUrl();
    // Leaves the kept URL as it is.
    static void setUrl() {}
    // No push service on this platform: always none.
    static std::optional<std::string> getPushId() { return std::nullopt; }
    static bool isRestoredTabs();
    static void setRestoredTabs(bool restored);

    // ---- what the program gives the application before its first start
    // The application's bundled resources ("/res.dat", "/theme" assets, web assets).
    static std::shared_ptr<const ResourceLoader> getResources();
    static void setResources(std::shared_ptr<const ResourceLoader> resources);
    // The storage the disc writes to; none: the installed one.
    static std::shared_ptr<Storage> getStorage();
    static void setStorage(std::shared_ptr<Storage> storage);
    // The web views of the main form.
    static std::shared_ptr<WebHost> getWebHost();
    static void setWebHost(std::shared_ptr<WebHost> host);
    // Adds the device's entropy sources to the pool (the session identifier,
    // then the motion sensors); none adds nothing.
    using EntropySources = std::function<void(EntropySeed& pool)>;
    static EntropySources getEntropySources();
    static void setEntropySources(EntropySources sources);
    // The error listener `init` installs; none installs the device's, which
    // shows each error in a dialog outside a release build.
    static std::shared_ptr<IExceptionListener> getErrorListener();
    static void setErrorListener(std::shared_ptr<IExceptionListener> listener);
    // Forgets every field of the locator and the instance (tests, the end).
    static void resetLocator();

protected:
    virtual std::shared_ptr<MainController> createMainController();
    // Reads "/res.dat" into a new text table, English selected; none when it
    // cannot be read (logged).
    virtual std::shared_ptr<VornRes> loadTexts();

private:
    Lifecycle* context_ = nullptr;
    std::shared_ptr<MainController> mainController_;
    static std::atomic<bool> enteredBackground_;
    static std::atomic<bool> cameToForeground_;
};

// The build's constants: the release switch and the device model.
class Constants {
public:
    Constants() = delete;
    // The installed release flag (a release build without one).
    static bool isRelease();
    // "Emulator" in the simulator, else the device's model; asked once.
    static std::string getModel();
    static void resetModel();
};

}  // namespace vorn
