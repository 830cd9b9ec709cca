/*
 * Wires the shared services together in eleven numbered steps and publishes them through the
 * application's locator. The order follows the dependencies: the disc carries the tables, the web
 * user interface supplies the screens for the workflow, the workflow and disc go into the store,
 * and store and workflow make the core environment. Only then are the run services installed and
 * the store switched on. An exception at any step ends the sequence, and `success_` is written
 * only at the very end.
 */
#include "app/launch/VornInitAction.h"

#include <exception>
#include <mutex>

#include "app/devices/BTCacheBinding.h"
#include "app/devices/MediaAlert.h"
#include "app/settings/PrefsFile.h"
#include "app/forms/Utils.h"
#include "app/launch/VornApplication.h"
#include "app/tables/AppPersistenceFile.h"
#include "core/run/VornCore.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnv.h"
#include "crypto/random/CryptoProvider.h"
#include "crypto/entropy/EntropySeed.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDisc.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"
#include "gui/tabs/TabControl.h"
#include "gui/views/WebGuiViews.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoards.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/devices/DeviceManager.h"
#include "platform/run/StartupSteps.h"
#include "platform/storage/ResourceLoader.h"
#include "transport/BindingCore.h"
#include "transport/LaunchTexts.h"
#include "transport/VornSenderHttp.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

// Guards `factory`, which may be replaced while another thread creates an action.
std::mutex factoryMutex;
VornInitAction::Factory factory;

// A resource loader that has nothing, for a program that gave none.
class NoResources : public ResourceLoader {
public:
    std::optional<std::string> read(std::string_view) const override { return std::nullopt; }
};

}  // namespace

// The factory runs with the lock held, so it must not itself call `create` or `setFactory`: the
// mutex is not recursive.
std::unique_ptr<VornInitAction> VornInitAction::create() {
    std::lock_guard lock(factoryMutex);
    return factory ? factory() : std::make_unique<VornInitAction>();
}

// An empty function brings back the default action.
void VornInitAction::setFactory(Factory made) {
    std::lock_guard lock(factoryMutex);
    factory = std::move(made);
}

void VornInitAction::installRunServices() {
    VornCoreEngine::install();
    VornCoreExtObjectSet::install();
    VornLocalFactorMain::install(nullptr);
}

void VornInitAction::run() {
    StartupSteps::reached("wiring");
    try {
        // Called inside the try block, so a standard exception thrown here ends the wiring just as
        // a failure of the step itself would.
        beforeStep(1);
        VornCryptoServices::setRandomProvider(std::make_shared<CryptoProvider>());

        beforeStep(2);
        if (const auto sources = VornApplication::getEntropySources()) {
            sources(*EntropySeed::getInstance());
        }

        beforeStep(3);
        const auto disc = VornApplication::getVornDisc();
        // Tables, pictures, workflow and store are all built on the disc, so without one the
        // wiring stops here through the catch below.
        if (!disc) {
            throw RuntimeException("no storage disc");
        }
        auto tables = std::make_shared<AppPersistenceFile>(disc);
        VornApplication::setVornPersistenceFile(tables);

        beforeStep(4);
        // The identifier's characters are copied as they are, one byte each, and reach the disc
        // before the store is built on it.
        const std::string uuid = DeviceManager::get()->getUUID();
        disc->setTokenIdentification(Bytes(uuid.begin(), uuid.end()));

        beforeStep(5);
        std::shared_ptr<const ResourceLoader> resources = VornApplication::getResources();
        // The pointer is dereferenced just below and shared with the picture processor in step 6,
        // so it must not stay null.
        if (!resources) {
            resources = std::make_shared<NoResources>();
        }
        auto gui = std::make_shared<WebGuiViews>(*resources);
        VornApplication::setWebGui(gui);
        const auto res = VornApplication::getVornRes();
        // The screens get their texts, tables and settings before a host is attached, so they are
        // filled by the time views can appear.
        gui->screens().context().setVornRes(res);
        gui->screens().context().setPersistence(VornApplication::getVornPersistence());
        gui->setPrefsRecord(VornApplication::getPrefs());
        gui->setBluetoothCache(std::make_shared<BTCacheBinding>());
        gui->setUserAlert(std::make_shared<MediaAlert>());
        // The views from now on: a warning of the store below must be seen and answered.
        if (const auto host = VornApplication::getWebHost()) {
            gui->setHost(host);
        }
        // A tab control already present is kept. A new one gets the bare address of the screens,
        // which belong to `gui`.
        if (!gui->screens().tabStrip().getTabControl()) {
            gui->screens().tabStrip().setTabControl(std::make_shared<TabControl>(&gui->screens()));
        }

        beforeStep(6);
        auto pictures = std::make_shared<ImageProcessorHtml>(resources, disc);
        auto boards = std::make_shared<PictureBoards>(pictures);
        auto workflow = std::make_shared<VornUserWorkflowDevice>(WebGuiViews::screensOf(gui), boards, disc,
                                                                 VornApplication::getVornPersistence(),
                                                                 VornApplication::getVornRes());
        workflow->setLaunchText([](const VornCoreInput& input) { return LaunchTexts::inputToString(input); });
        VornUserWorkflowDevice::DeviceHooks device;
        // Waits for the main form; the result is dropped, so the hook returns normally whatever
        // the wait reports.
        device.mainFormShown = [] { (void)Utils::waitForForm(std::string("HtmlForm")); };
        workflow->setDeviceHooks(std::move(device));
        VornApplication::setWorkflow(workflow);

        beforeStep(7);
        auto store = std::make_shared<VornCoreStore>(disc, workflow, VornApplication::getVornBuildParams(), boards);
        // Another program on the same folder (the command line) may change the tables too.
        store->shareWith(VornApplication::getVornPersistence());
        VornApplication::setVornStore(store);

        beforeStep(8);
        // Environment and workflow need each other: the workflow goes in at construction, and the
        // environment is handed back to it two lines down. The workflow therefore has to exist
        // first.
        auto env = std::make_shared<VornCoreEnv>(store, workflow);
        VornApplication::setVornCoreEnv(env);
        workflow->setVornCoreEnv(*env);
        gui->setCoreEnv(env);

        beforeStep(9);
        BindingCore::powerOn();

        beforeStep(10);
        // Installed before the temporary core below is constructed; that core is destroyed at the
        // end of its own statement.
        installRunServices();
        { VornCore(0, *env, std::make_shared<VornSenderHttp>(std::string())); }

        beforeStep(11);
        // Zero still counts as success: 0 or 5 gives true, -1 gives false. The "wired" step is
        // reported in either case.
        const std::int32_t loaded = store->switchOn();
        StartupSteps::reached("wired");
        Log::d(TAG, "switchOn: " + std::to_string(loaded));
        success_.store(loaded >= 0);
    } catch (const std::exception& error) {
        // The error goes no further than the log. Later steps are skipped, what earlier steps put
        // in the locator stays there, and `success_` keeps its previous value.
        Log::e(TAG, "start-up wiring failed", error);
    }
}

}  // namespace vorn
