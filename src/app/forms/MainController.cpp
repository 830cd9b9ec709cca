/*
 * Puts the application's screens on the state machine: it supplies a controller for each form,
 * lays fixed colours over the theme and reacts when the application resumes or stops. The instance
 * slot and the listener list are process-wide and share one lock, which is held only to read or
 * change them. Start-up comes through initVars and registerControllers, and the machine becomes
 * the instance only after its first form is shown. A resume queues the move to the main form on
 * the dispatch thread and then tells the listeners from a copy of the list.
 */
#include "app/forms/MainController.h"

#include <algorithm>
#include <mutex>

#include "app/forms/AppFormController.h"
#include "app/forms/HtmlFormController.h"
#include "app/launch/Platform.h"
#include "app/forms/SplashFormController.h"
#include "app/forms/UIUtils.h"
#include "app/launch/VornApplication.h"
#include "core/records/Color.h"
#include "foundation/log/Log.h"
#include "platform/display/Display.h"
#include "platform/display/UIManager.h"

namespace vorn {
namespace {

// Guards both the instance slot and the listener list. The mutex is not recursive, so nothing that
// may come back to addActionListener, removeActionListener or getInstance may run while it is
// held.
std::mutex& stateMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the slot itself, so callers hold stateMutex for as long as they use it.
std::shared_ptr<MainController>& instanceSlot() {
    static std::shared_ptr<MainController> instance;
    return instance;
}

// Holds plain pointers and owns none of them: a listener has to be removed before it is destroyed.
// Callers hold stateMutex.
std::vector<MainController::ActionListener*>& listeners() {
    static std::vector<MainController::ActionListener*> list;
    return list;
}

}  // namespace

std::shared_ptr<MainController> MainController::getInstance() {
    std::lock_guard lock(stateMutex());
    return instanceSlot();
}

void MainController::clearInstance() {
    std::shared_ptr<MainController> dropped;
    std::lock_guard lock(stateMutex());
    dropped.swap(instanceSlot());
    // declared before the lock, so it dies after the unlock: its controllers leave the listener list
}

void MainController::becomeInstance() {
    Log::d(TAG, "Create new instance");
    std::lock_guard lock(stateMutex());
    // shared_from_this needs a machine already owned by a shared_ptr, so this cannot move into a
    // constructor.
    instanceSlot() = std::static_pointer_cast<MainController>(shared_from_this());
}

void MainController::initVars(const std::shared_ptr<Resources>& resources) {
    StateMachineCustom::initVars(resources);
    const auto platform = Platform::getCurrent();
    Log::d(TAG, "Init vars on platform: " + (platform ? std::string(platform->getValue()) : std::string("null")));
    resetBackground(resources, true);
    printInfo();
}

void MainController::registerControllers() {
    // The keys have to equal the form names in the screen resource.
    registerController("InitSplash", [] { return std::make_shared<SplashFormController>(); });
    registerController("HtmlForm", [] { return std::make_shared<HtmlFormController>(); });
}

std::string MainController::getFirstFormName() { return "InitSplash"; }

void MainController::beforeShow(Form& form) {
    StateMachineCustom::beforeShow(form);
    // The status-bar band of a phone has no counterpart on a desktop.
}

std::shared_ptr<FormController> MainController::getController() { return StateMachineCustom::getController(); }

// Serves only the overload that takes a root; the base's overload without one searches by itself
// and does not come through here.
std::shared_ptr<Component> MainController::findScanButton(const std::shared_ptr<Component>& root) {
    return UIUtils::findByName("ScanButton", root);
}

std::shared_ptr<Component> MainController::findCentralContainer(const std::shared_ptr<Component>& root) {
    return UIUtils::findByName("CentralContainer", root);
}

void MainController::onHtmlForm_LoginButtonAction(Component&, ActionEvent&) {
    getController<LoginButtonHandler>().loginButtonCmd();
}

void MainController::onResume() {
    Log::d(TAG, "onResume()");
    Log::d(TAG, "VornApplication.interrupted: false");
    auto display = Display::ref.get();
    const std::optional<std::string> current = display ? display->getCurrentFormName() : std::nullopt;
    // No display, no named current form and the splash all count as start-up still running. With
    // "InitSplash" current the call ends here; with "HtmlForm" it goes on. Moving on earlier would
    // show the main form before the splash thread's wiring is done.
    if (!current || *current == getFirstFormName()) {
        Log::d(TAG, "onResume ignored: start-up has not finished");
        return;
    }
    // Weak, so that a queued event does not keep the machine alive; if the machine is gone by
    // then, the event does nothing.
    std::weak_ptr<MainController> self = std::static_pointer_cast<MainController>(shared_from_this());
    auto showMain = [self] {
        if (auto machine = self.lock()) {
            machine->next("HtmlForm");
        }
    };
    if (display) {
        display->callSerially(showMain);
    }
    std::vector<ActionListener*> heard;
    {
        std::lock_guard lock(stateMutex());
        // Copied under the lock and called after it is released, so a listener may add or remove
        // listeners from its onResume without a deadlock.
        heard = listeners();
    }
    if (!heard.empty()) {
        Log::d(TAG, "Listeners count: " + std::to_string(heard.size()));
        for (ActionListener* listener : heard) {
            listener->onResume();
        }
    }
}

void MainController::onStop() {
    Log::d(TAG, "onStop()");
    auto display = Display::ref.get();
    Log::d(TAG, "Current form " + (display ? display->getCurrentFormName().value_or("null") : std::string("null")));
    VornApplication::networkManagerShutdown();
    Log::d(TAG, "onStop finish");
}

void MainController::willRotateToInterfaceOrientation() {
    if (auto display = Display::ref.get()) {
        display->callSerially([] {});
    }
}

void MainController::didRotateFromInterfaceOrientation() {
    if (auto display = Display::ref.get()) {
        display->callSerially([display] { (void)(display->getCurrentFormName() == "HtmlForm"); });
    }
}

UICallback& MainController::getUiCallback() {
    // Built on the first call; the language makes that initialisation thread-safe, so stateMutex
    // is not needed.
    static UICallback callback;
    return callback;
}

void MainController::addActionListener(ActionListener* listener) {
    std::lock_guard lock(stateMutex());
    // Null and duplicates are ignored. Search and insertion share one hold of the lock, so two
    // threads adding the same listener cannot both insert it.
    if (listener != nullptr && std::find(listeners().begin(), listeners().end(), listener) == listeners().end()) {
        listeners().push_back(listener);
    }
}

void MainController::removeActionListener(ActionListener* listener) {
    std::lock_guard lock(stateMutex());
    std::erase(listeners(), listener);
}

std::size_t MainController::listenerCount() {
    std::lock_guard lock(stateMutex());
    return listeners().size();
}

// None means resetBackground skips the colour overlay; a subclass that names a theme turns it on.
std::optional<std::string> MainController::colorThemeName() const { return std::nullopt; }

// The order matters: the full theme first, the colour theme over it, the fixed colours last, since
// these start from the styles the themes have left in the manager.
void MainController::resetBackground(const std::shared_ptr<Resources>& resources, bool full) {
    UIManager& manager = UIManager::getInstance();
    if (full && resources) {
        manager.setThemeProps(resources->getTheme("Theme"));
    }
    if (std::optional<std::string> colorTheme = colorThemeName(); colorTheme && resources) {
        manager.addThemeProps(resources->getTheme(*colorTheme));
    }
    const std::int32_t black = Color(0x000000).getRGB();  // opaque
    const std::int32_t white = Color(0xFFFFFF).getRGB();
    for (const char* uiid : {"Tab", "Tabs"}) {
        // Starts from the unselected style, so a selected tab looks like an unselected one apart
        // from its black text; what the theme gave for the selected state is replaced.
        Style style = manager.getComponentStyle(uiid);
        style.setFgColor(black);
        manager.setComponentSelectedStyle(uiid, style);
    }
    for (const char* uiid : {"BackCommand", "TitleCommand", "MenuBar"}) {
        // Unlike the tabs, each state keeps its own style here and only the text colour changes.
        Style unselected = manager.getComponentStyle(uiid);
        unselected.setFgColor(white);
        manager.setComponentStyle(uiid, unselected);
        Style selected = manager.getComponentSelectedStyle(uiid);
        selected.setFgColor(white);
        manager.setComponentSelectedStyle(uiid, selected);
    }
}

void MainController::printInfo() const {
    auto display = Display::ref.get();
    if (!display) {
        return;
    }
    Log::d(TAG, "Display: " + std::to_string(display->getDisplayWidth()) + "x" +
                    std::to_string(display->getDisplayHeight()));
    Log::d(TAG, "Density: " + std::to_string(display->getDeviceDensity()));
    Log::d(TAG, std::string("Is tablet: ") + (display->isTablet() ? "true" : "false"));
    Log::d(TAG, "Platform name: " + display->getPlatformName());
}

}  // namespace vorn
