/*
 * Drives the application's lifecycle and holds the services that the rest of the program looks up.
 * init() installs logging, error handling and device data, start() builds settings, storage and
 * texts and then creates or resumes the main controller, and the hooks react to background,
 * foreground and termination. The services sit in one locator behind a mutex, reached through the
 * static getters and setters, while the launch URL has a keeper of its own. The content functions
 * fetch pages and assets from the installed web interface and give empty results when there is
 * none.
 */
#include "app/launch/VornApplication.h"

#include <exception>
#include <mutex>

#include "app/forms/HtmlFormController.h"
#include "app/settings/Localization.h"
#include "app/settings/PrefsFile.h"
#include "app/forms/Utils.h"
#include "app/tables/AppPersistenceFile.h"
#include "core/convertors/StandardBindingConvertor.h"
#include "core/ports/VornCoreEnv.h"
#include "core/convertors/VornCoreStandardValueConvertor.h"
#include "core/ports/VornCoreSystemIO.h"
#include "env/DeviceIdentification.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/log/DialogExceptionListener.h"
#include "foundation/log/IExceptionListener.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/lang/LangTables.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/WebGuiViews.h"
#include "gui/views/WebHost.h"
#include "platform/devices/DeviceManager.h"
#include "platform/display/Display.h"
#include "platform/display/ModalDialog.h"
#include "platform/log/ReleaseFlag.h"
#include "platform/run/ThreadSleeper.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/storage/Storage.h"
#include "transport/HttpClient.h"

namespace vorn {
namespace {

std::string onEdt() {
    auto display = Display::ref.get();
    return display && display->isEdt() ? "true" : "false";
}

// How long an ending program lets a link under way tell its room that it
// ends, and how often it looks whether the link's run is over.
constexpr std::int64_t FAREWELL_MILLIS = 5000;
// With these two values the wait makes at most 5000 / 50 = 100 sleeps.
constexpr std::int64_t FAREWELL_LOOK_MILLIS = 50;

// Waits, off the dispatch thread (which keeps serving the run's screens),
// until no run holds the run lock or the bound has passed.
void awaitTheRunsEnd() {
    const auto wait = [] {
        const auto installed = VornCorePublic::sleeper.get();
        // Stands in when no sleeper is installed, so the wait works in either case.
        ThreadSleeper own;
        Sleeper& sleeper = installed ? *installed : own;
        // The lock is looked at before each sleep, so with no run under way the wait ends at once.
        // `waited` adds up the sleeps asked for, not the time measured.
        for (std::int64_t waited = 0; VornCorePublic::isAuthLocked() && waited < FAREWELL_MILLIS;
             waited += FAREWELL_LOOK_MILLIS) {
            sleeper.sleepMillis(FAREWELL_LOOK_MILLIS);
        }
    };
    if (const auto display = Display::ref.get()) {
        display->invokeAndBlock(wait);
    } else {
        wait();
    }
}

std::string keptForLog() {
    // Peeks, so logging does not use up the URL, and logs it only in redacted form.
    const auto url = VornApplication::getUrl();
    return url ? LogRedact::url(url->view()) : std::string("null");
}

// The locator's fields, under one lock.
struct Locator {
    std::mutex mutex;
    // Not owned: init() sets it and resetLocator() clears it, so the application object must stay
    // alive as long as others may ask for it.
    VornApplication* instance = nullptr;
    std::shared_ptr<VornUserWorkflowDevice> workflow;
    std::shared_ptr<WebGuiViews> webGui;
    std::shared_ptr<VornCoreEnv> coreEnv;
    std::shared_ptr<VornCoreStore> store;
    std::shared_ptr<AppPersistenceFile> tables;
    std::shared_ptr<VornBuildParams> params;
    std::shared_ptr<VornStoreDisc> disc;
    std::shared_ptr<PrefsFile> prefs;
    std::shared_ptr<VornRes> res;
    std::shared_ptr<const ResourceLoader> resources;
    std::shared_ptr<Storage> storage;
    std::shared_ptr<WebHost> webHost;
    VornApplication::EntropySources entropySources;
    std::shared_ptr<IExceptionListener> errorListener;
    bool restoredTabs = false;
    std::int32_t networkTimeout = 0;
};

Locator& locator() {
    // Built on first use, which C++ makes thread-safe, so it does not depend on the order in which
    // static objects of other files are set up.
    static Locator state;
    return state;
}

// Returns a copy made under the lock. A caller that got a shared pointer keeps its service alive
// even if another thread replaces or resets the field meanwhile.
template <class T>
T read(T Locator::*field) {
    Locator& state = locator();
    std::lock_guard lock(state.mutex);
    return state.*field;
}

// The old value is released during the assignment, with the lock held. If this was its last owner
// its destructor runs there, so it must not call back into the locator, whose mutex is not
// recursive.
template <class T>
void write(T Locator::*field, T value) {
    Locator& state = locator();
    std::lock_guard lock(state.mutex);
    state.*field = std::move(value);
}

// The files kept out of the device's backup, by their names in storage.
std::vector<std::optional<std::string>> backupExcluded(const VornBuildParams& params) {
    // The settings file is the one the settings record is written to.
    return {params.getVornFileFullName(),         params.getVornSecondaryFileFullName(),
            params.getVornProvidersFileFullName(), params.getVornProvidersFileFullNameOld(),
            params.getVornHistoryFileFullName(),  std::string(PrefsFile::SETTINGS_FILE)};
}

}  // namespace

// Both flags only feed the log line in applicationDidBecomeActive(). They are atomic, so the hooks
// that set and read them need no lock.
std::atomic<bool> VornApplication::enteredBackground_{false};
std::atomic<bool> VornApplication::cameToForeground_{false};

LaunchUrlKeeper& VornApplication::launchUrl() {
    static LaunchUrlKeeper keeper;
    return keeper;
}

VornApplication* VornApplication::getInstance() { return read(&Locator::instance); }

// ---- lifecycle

void VornApplication::init(Lifecycle* context) {
    // The log comes first, so that the lines written by the following steps already go to it.
    Log::setImpl(std::make_shared<PlatformLog>());
    std::shared_ptr<IExceptionListener> listener = getErrorListener();
    // A listener given through setErrorListener() has to be there before init() to be installed
    // here; without one, errors go to the dialog listener.
    ExceptionListener::setImpl(listener ? std::move(listener) : std::make_shared<DialogExceptionListener>());
    Log::setDebug(!Constants::isRelease());
    Log::d(TAG, "Application inits, onEdt? " + onEdt());
    context_ = context;
    // From here on getInstance() answers, which the static rotation hooks rely on.
    write(&Locator::instance, this);
    if (auto display = Display::ref.get()) {
        display->setProperty("BrowserComponent.useWKWebView", "true");
        // The handler is handed to the display, so a shared pointer in it would let the display
        // keep itself alive. If the display is gone by then, the placeholders are logged instead.
        display->addEdtErrorHandler([weak = std::weak_ptr<Display>(display)](Display::EdtError& error) {
            error.consume();
            const auto shown = weak.lock();
            Log::d("Exception in AppName version " +
                   (shown ? shown->getProperty("AppVersion", "Unknown") : std::string("Unknown")));
            Log::d("OS " + (shown ? shown->getPlatformName() : std::string()));
            Log::d("Error " + error.message());
            const auto form = shown ? shown->getCurrentFormName() : std::nullopt;
            Log::d("Current Form " + form.value_or("null"));
        });
    }
    write(&Locator::networkTimeout, NETWORK_TIMEOUT_MILLIS);
    DeviceIdentification::setiOS();
    const auto device = DeviceManager::get();
    // Without a device the version and the number are passed on as absent, not as empty text.
    DeviceIdentification::setBuildVersion(device ? std::optional<std::string>(device->getBuildVersion())
                                                 : std::nullopt);
    DeviceIdentification::setBuildNumber(device ? std::optional<std::string>(device->getBuildNumber())
                                                : std::nullopt);
    Log::d(TAG, "push device id: " + getPushId().value_or("null"));
}

std::shared_ptr<VornRes> VornApplication::loadTexts() {
    const auto resources = getResources();
    // A missing resource loader and an unreadable table end the same way: null, and the caller
    // goes on without new texts.
    const auto text = resources ? resources->read(LangTables::RESOURCE) : std::nullopt;
    if (!text) {
        Log::e(TAG, "the text table \"/res.dat\" cannot be read");
        return nullptr;
    }
    // A damaged table must not stop the start, so an exception from parsing is logged and turned
    // into null.
    try {
        auto res = std::make_shared<VornRes>(std::make_shared<const LangTables>(LangTables::load(*text)));
        res->setLang("en");
        return res;
    } catch (const std::exception& error) {
        Log::e(TAG, "the text table cannot be read", error);
        return nullptr;
    }
}

void VornApplication::start() {
    Log::d(TAG, "Application starts, url=" + keptForLog());
    // The order matters from here on: the disc is built from the parameters and the storage, and
    // the controller comes last so that it finds all services in place. The storage itself has to
    // be set before start(), since it is only read here.
    VornCoreSystemIO::ref.set(std::make_shared<VornCoreSystemClock>());
    VornCoreValueConvertor::ref.set(std::make_shared<VornCoreStandardValueConvertor>());
    BindingConvertor::ref.set(std::make_shared<StandardBindingConvertor>());
    auto params = std::make_shared<VornBuildParamsInstalled>();
    setVornBuildParams(params);
    auto storage = getStorage();
    setVornDisc(storage ? std::make_shared<VornStoreDiscPlatform>(params, storage)
                        : std::make_shared<VornStoreDiscPlatform>(params));
    setPrefs(PrefsFile::loadSettings());
    // When loading fails, the texts already in the locator, if there are any, stay in use.
    if (auto res = loadTexts()) {
        setVornRes(std::move(res));
    }
    Localization::getInstance().init();
    invokeMainController();
}

void VornApplication::invokeMainController() {
    Log::d(TAG, "Invoke main controller");
    // The first start() creates the controller; a start() after stop() finds it still there and
    // resumes it.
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
    // Only writes a log line; no connection is closed by it.
    networkManagerShutdown();
    if (mainController_) {
        mainController_->onStop();
    }
    close();
}

// Leaves the controller and the locator as they are; emptying the locator is up to resetLocator().
void VornApplication::destroy() {
    Log::d(TAG, "Application is destroyed, onEdt: " + onEdt());
    close();
}

// Reached from both stop() and destroy(), so it runs twice when the one follows the other.
void VornApplication::close() { HtmlFormController::stopRunningScan(); }

void VornApplication::networkManagerShutdown() { Log::d(TAG, "Network manager shutdown"); }

std::int32_t VornApplication::getNetworkTimeout() { return read(&Locator::networkTimeout); }

// ---- hooks

bool VornApplication::shouldApplicationHandleURL(const std::string& url, const std::string& caller) {
    Log::d(TAG, "ShouldApplicationHandleURL, url: " + LogRedact::url(url) + ", caller: " + caller);
    // The answer tells whether the URL was kept; one that is not valid as a launch URL leaves an
    // earlier one in place.
    return launchUrl().keep(url);
}

void VornApplication::registerPushNotification() {
    if (const auto device = DeviceManager::get()) {
        device->registerPushNotification();
    }
}

void VornApplication::didFinishLaunchingWithOptions() { Log::d(TAG, "DidFinishLaunchingWithOptions"); }

void VornApplication::applicationDidEnterBackground() {
    Log::d(TAG, "ApplicationDidEnterBackground");
    // The foreground flag is reset first, so a round that starts now cannot show the one left from
    // an earlier round.
    cameToForeground_ = false;
    enteredBackground_ = true;
    // A launch URL nobody has taken yet is wiped here and does not start anything after the
    // return.
    launchUrl().clear();
    const auto device = DeviceManager::get();
    // Needs both the disc, which knows the file names, and the device, which does the marking;
    // without either the step is left out.
    if (const auto disc = getVornDisc(); disc && device) {
        if (const auto params = disc->getVornParams()) {
            for (const auto& name : backupExcluded(*params)) {
                // Some names are optional, and an absent one has no file to mark.
                if (name) {
                    (void)device->addSkipBackupAttributeToItemAtPath("/cn1storage/" + *name);
                }
            }
        }
    }
    if (device) {
        // Paired with initMotionData() on the way back to the foreground.
        device->stopMotionData();
    }
    if (const auto gui = getWebGui()) {
        // Stored now, since the system may end a program in the background without another call.
        gui->screens().tabStrip().storeTabSessions();
    }
}

void VornApplication::applicationWillEnterForeground() {
    Log::d(TAG, "ApplicationWillEnterForeground");
    cameToForeground_ = true;
    if (const auto device = DeviceManager::get()) {
        device->initMotionData();
    }
    checkRestoredTabs();
}

void VornApplication::checkRestoredTabs() {
    // Stays false unless there is both a web interface and a table file with at least one stored
    // session, so an old true is overwritten as well.
    bool restored = false;
    // The tables the web user interface was given are the locator's.
    if (getWebGui()) {
        if (const auto tables = getVornPersistence()) {
            restored = !tables->getSessions().empty();
        }
    }
    setRestoredTabs(restored);
}

void VornApplication::applicationDidBecomeActive() {
    // Logged before the flags are cleared. After a trip through the background both read true;
    // after a mere interruption, with neither hook called, both read false.
    Log::d(TAG, "ApplicationDidBecomeActive, url=" + keptForLog() + ", didApplicationEnterBackground=" +
                    (enteredBackground_ ? "true" : "false") + ", didApplicationEnterForeground=" +
                    (cameToForeground_ ? "true" : "false"));
    enteredBackground_ = false;
    cameToForeground_ = false;
}

void VornApplication::applicationWillTerminate() {
    Log::d(TAG, "ApplicationWillTerminate");
    // Wiped first, so that no new authentication can start from it while the program ends.
    launchUrl().clear();
    // A desktop ends without going to the background first: the open tabs
    // are saved here too, and every table write still pending is done. A run
    // waiting for an answer gets cancel, so its thread can end; so does a
    // run waiting for its server, and the exchange it waits on, and a wait
    // for the store.
    const auto gui = getWebGui();
    // A link under way is recalled as its Cancel recalls it: its next round
    // tells the room, so the other device ends at its next look instead of
    // waiting out the room's silence. Its open question or keyboard answers
    // cancel below, which the link tells the room too.
    const bool linking = gui && gui->screens().runPages().recallLink();
    // Comes after the recall above, so a link whose question is closed here already knows that it
    // was recalled.
    if (gui) {
        gui->screens().dialogs().closeDialogsForGood();
    }
    // The native dialog is separate from the dialogs of the web interface, so each kind has to be
    // closed on its own.
    if (const auto dialog = ModalDialog::ref.get()) {
        dialog->closeForGood();
    }
    // This wait has to come before cancelAll() and the abort of the exchanges, which would cut off
    // the very exchange that carries the farewell. Other runs get no such delay.
    if (linking) {
        Log::d(TAG, "ApplicationWillTerminate: the link under way tells its room");
        awaitTheRunsEnd();
    }
    // From here on nothing is waited for politely: runs, HTTP exchanges and waits for the store
    // are told to end, including a link that outlasted the bound.
    VornCorePublic::cancelAll();
    HttpClient::abortExchangesUnderWay();
    VornCoreStore::endWaitsUnderWay();
    // The sessions are stored before the tables stop, so that their write is among those still
    // carried out.
    if (gui) {
        gui->screens().tabStrip().storeTabSessions();
    }
    if (const auto tables = getVornPersistence()) {
        tables->stop();
    }
}

void VornApplication::willRotateToInterfaceOrientation() {
    // A rotation may come before init() or before the first start(), when there is no instance or
    // no controller yet; it is then ignored.
    if (auto* app = getInstance(); app && app->mainController_) {
        app->mainController_->willRotateToInterfaceOrientation();
    }
}

void VornApplication::didRotateFromInterfaceOrientation() {
    if (auto* app = getInstance(); app && app->mainController_) {
        app->mainController_->didRotateFromInterfaceOrientation();
    }
}

// ---- the scheme's content

std::string VornApplication::getWebGuiScreen() {
    // The local shared pointer keeps the interface alive while the screen is rendered, even if
    // resetLocator() runs on another thread.
    const auto gui = getWebGui();
    return gui ? gui->screens().renderScreen() : std::string();
}

std::string VornApplication::getWebGuiScreenMainSearch(const std::string& url) {
    const auto gui = getWebGui();
    return gui ? gui->screens().mainPage().htmlMainSearch(url) : std::string();
}

std::string VornApplication::getWebGuiFileCss() {
    const auto gui = getWebGui();
    return gui ? gui->screens().context().assets().getFileCss() : std::string();
}

std::string VornApplication::getWebGuiFileJs() {
    const auto gui = getWebGui();
    // The script may be absent, unlike the style sheet; the caller sees empty text in that case.
    return gui ? gui->screens().context().assets().getFileJs().value_or(std::string()) : std::string();
}

std::string VornApplication::getWebGuiFilejQuery() {
    const auto gui = getWebGui();
    return gui ? gui->screens().context().assets().getFilejQuery() : std::string();
}

std::string VornApplication::getWebGuiFileSprite() {
    const auto gui = getWebGui();
    return gui ? gui->screens().context().assets().getFileSprite() : std::string();
}

OptBytes VornApplication::getWebGuiFileFont(std::size_t index) {
    const auto gui = getWebGui();
    // Valid are 0 to 3. The index is unsigned, so a negative number turned into one is huge and is
    // refused here as well.
    if (!gui || index > 3) {
        return std::nullopt;
    }
    return gui->screens().context().assets().getFileFont(index);
}

OptBytes VornApplication::getWebGuiFileImage(std::size_t index) {
    const auto gui = getWebGui();
    // Valid are 0 to 2; index 3, still good for a font, gives nothing here.
    if (!gui || index > 2) {
        return std::nullopt;
    }
    return gui->screens().context().assets().getFileImg(index);
}

// ---- the locator

std::shared_ptr<VornUserWorkflowDevice> VornApplication::getWorkflow() { return read(&Locator::workflow); }
// The setters replace one service each and do not tell those who already hold the old one. Passing
// null takes the service out.
void VornApplication::setWorkflow(std::shared_ptr<VornUserWorkflowDevice> workflow) {
    write(&Locator::workflow, std::move(workflow));
}
std::shared_ptr<WebGuiViews> VornApplication::getWebGui() { return read(&Locator::webGui); }
void VornApplication::setWebGui(std::shared_ptr<WebGuiViews> gui) { write(&Locator::webGui, std::move(gui)); }
std::shared_ptr<VornCoreEnv> VornApplication::getVornCoreEnv() { return read(&Locator::coreEnv); }
void VornApplication::setVornCoreEnv(std::shared_ptr<VornCoreEnv> env) { write(&Locator::coreEnv, std::move(env)); }
std::shared_ptr<VornCoreStore> VornApplication::getVornStore() { return read(&Locator::store); }
void VornApplication::setVornStore(std::shared_ptr<VornCoreStore> store) { write(&Locator::store, std::move(store)); }
std::shared_ptr<AppPersistenceFile> VornApplication::getVornPersistence() { return read(&Locator::tables); }
void VornApplication::setVornPersistenceFile(std::shared_ptr<AppPersistenceFile> tables) {
    write(&Locator::tables, std::move(tables));
}
std::shared_ptr<VornBuildParams> VornApplication::getVornBuildParams() { return read(&Locator::params); }
void VornApplication::setVornBuildParams(std::shared_ptr<VornBuildParams> params) {
    write(&Locator::params, std::move(params));
}
std::shared_ptr<VornStoreDisc> VornApplication::getVornDisc() { return read(&Locator::disc); }
void VornApplication::setVornDisc(std::shared_ptr<VornStoreDisc> disc) { write(&Locator::disc, std::move(disc)); }
std::shared_ptr<PrefsFile> VornApplication::getPrefs() { return read(&Locator::prefs); }
void VornApplication::setPrefs(std::shared_ptr<PrefsFile> prefs) { write(&Locator::prefs, std::move(prefs)); }
std::shared_ptr<VornRes> VornApplication::getVornRes() { return read(&Locator::res); }
void VornApplication::setVornRes(std::shared_ptr<VornRes> res) { write(&Locator::res, std::move(res)); }
// Comes from the launch URL keeper, not from the locator, so resetLocator() does not affect it.
std::shared_ptr<const SecretText> VornApplication::getUrl() { return launchUrl().peek(); }
bool VornApplication::isRestoredTabs() { return read(&Locator::restoredTabs); }
void VornApplication::setRestoredTabs(bool restored) { write(&Locator::restoredTabs, restored); }
std::shared_ptr<const ResourceLoader> VornApplication::getResources() { return read(&Locator::resources); }
void VornApplication::setResources(std::shared_ptr<const ResourceLoader> resources) {
    write(&Locator::resources, std::move(resources));
}
std::shared_ptr<Storage> VornApplication::getStorage() { return read(&Locator::storage); }
void VornApplication::setStorage(std::shared_ptr<Storage> storage) { write(&Locator::storage, std::move(storage)); }
std::shared_ptr<WebHost> VornApplication::getWebHost() { return read(&Locator::webHost); }
void VornApplication::setWebHost(std::shared_ptr<WebHost> host) { write(&Locator::webHost, std::move(host)); }
VornApplication::EntropySources VornApplication::getEntropySources() { return read(&Locator::entropySources); }
void VornApplication::setEntropySources(EntropySources sources) {
    write(&Locator::entropySources, std::move(sources));
}
std::shared_ptr<IExceptionListener> VornApplication::getErrorListener() { return read(&Locator::errorListener); }
void VornApplication::setErrorListener(std::shared_ptr<IExceptionListener> listener) {
    write(&Locator::errorListener, std::move(listener));
}

// Empties the locator's fields under a single lock, so no other thread sees half of them gone. The
// launch URL, the background flags and the cached device model are kept elsewhere and stay.
void VornApplication::resetLocator() {
    Locator& state = locator();
    // A unique_lock, as it has to be released before the function ends.
    std::unique_lock lock(state.mutex);
    state.instance = nullptr;
    state.workflow.reset();
    // Moved to a local so that the interface outlives the lock and is closed, and perhaps
    // destroyed, without it.
    std::shared_ptr<WebGuiViews> gui = std::move(state.webGui);
    state.webGui.reset();
    state.coreEnv.reset();
    state.store.reset();
    state.tables.reset();
    state.params.reset();
    state.disc.reset();
    state.prefs.reset();
    state.res.reset();
    state.resources.reset();
    state.storage.reset();
    state.webHost.reset();
    // An empty function, the same state as before any sources were set.
    state.entropySources = nullptr;
    state.errorListener.reset();
    state.restoredTabs = false;
    state.networkTimeout = 0;
    lock.unlock();
    // The interface and the environment hold each other: closing it breaks
    // the ring. Outside the lock, as closing may reach back into the locator.
    if (gui) {
        gui->close();
    }
}

// ---- constants

bool Constants::isRelease() { return ReleaseFlag::current(); }

namespace {
// Guards the cached model name, which is empty until it is first asked for.
std::mutex modelMutex;
std::optional<std::string> model;
}  // namespace

std::string Constants::getModel() {
    std::lock_guard lock(modelMutex);
    // The first answer is kept, whatever it is: asked before a device is installed, it is empty
    // text and stays so until resetModel() is called.
    if (!model) {
        if (Utils::isEmulator()) {
            model = "Emulator";
        } else {
            const auto device = DeviceManager::get();
            model = device ? device->getCurrentDeviceModel() : std::string();
        }
    }
    return *model;
}

void Constants::resetModel() {
    std::lock_guard lock(modelMutex);
    // The next getModel() looks the name up again, which is needed after another device or display
    // has been installed.
    model.reset();
}

}  // namespace vorn
