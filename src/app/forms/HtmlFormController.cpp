/*
 * Runs the form that shows a control view above the content view of the selected tab, and ties
 * both to the web host, the tab strip, QR scanning and logins. beforeShow fetches the host and
 * binds the interface to this controller, afterShow starts waiting work, and onExit undoes the
 * bindings. View changes are posted with callSerially and hold the controller weakly. mutex_
 * covers layout_, content_ and cancel_, which are copied out before components are touched.
 * Scanned, typed and handed-over addresses all end in processLogin, which passes them to a shared
 * LoginRunner.
 */
#include "app/forms/HtmlFormController.h"

#include <exception>
#include <utility>

#include "app/settings/PrefsFile.h"
#include "app/devices/QRNativeAction.h"
#include "app/forms/StateMachineCustom.h"
#include "app/forms/UIUtils.h"
#include "app/forms/Utils.h"
#include "app/launch/VornApplication.h"
#include "app/tables/AppPersistenceFile.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/UriHelper.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"
#include "gui/screens/VornCommand.h"
#include "gui/navigation/WebClient.h"
#include "gui/views/WebGuiViews.h"
#include "gui/views/WebHost.h"
#include "platform/display/Command.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/display/Container.h"
#include "platform/devices/DeviceManager.h"
#include "platform/display/Display.h"
#include "platform/interfaces/IQRNativeCalls.h"
#include "platform/interfaces/NativeLookup.h"

namespace vorn {
namespace {

// Atomic, so instances made on different threads still get different names: "HtmlFC.0", "HtmlFC.1"
// and so on.
std::atomic<std::int32_t> instanceCounter{0};

// The running scan, class-wide: the application's stop ends it.
std::mutex scanMutex;
// Read and replaced under scanMutex. handleNativeScan compares its own action with this one to
// learn whether it is still the current scan.
std::shared_ptr<QRNativeAction> runningScan;

// Sets both heights: the actual one applies at once, and the preferred one is what a later layout
// pass and resetCenterArea go by.
void setHeights(Component& component, std::int32_t height) {
    component.setPreferredH(height);
    component.setHeight(height);
}

}  // namespace

// Built on the first call and kept for the process, so the build version in it is the one known at
// that moment. The control view and the content views share it.
const std::string& HtmlFormController::userAgent() {
    static const std::string agent = [] {
        const auto device = DeviceManager::get();
        return std::string(
                   "Mozilla/5.0 (iPhone; CPU iPhone OS 11_0 like Mac OS X) AppleWebKit/604.1.38 (KHTML, like Gecko) "
                   "Version/11.0 Mobile/15A356 Safari/604.1 KELMAR;") +
               (device ? device->getBuildVersion() : std::string());
    }();
    return agent;
}

HtmlFormController::HtmlFormController()
    : name_("HtmlFC." + std::to_string(instanceCounter.fetch_add(1))),
      control_(std::make_shared<Component>("BrowserComponent")) {
    Log::d(TAG, "Create instance " + name_);
    control_->setName("Control");
    // The listener list gets a raw pointer, so it must be removed before the object dies.
    // weakSelf() cannot serve here, as no shared_ptr owns the object during construction.
    MainController::addActionListener(this);
}

// onExit removes the listener as well; this covers a controller that is destroyed without having
// been exited.
HtmlFormController::~HtmlFormController() { MainController::removeActionListener(this); }

// For posted tasks and callbacks: a waiting one neither keeps the controller alive nor reaches a
// dead one, as it locks the pointer and gives up on null. Empty when no shared_ptr owns the
// object.
std::weak_ptr<HtmlFormController> HtmlFormController::weakSelf() {
    if (auto self = weak_from_this().lock()) {
        return std::static_pointer_cast<HtmlFormController>(self);
    }
    return {};
}

std::shared_ptr<WebGuiViews> HtmlFormController::gui() const { return VornApplication::getWebGui(); }

std::shared_ptr<Container> HtmlFormController::findContainer(const std::string& name) const {
    const auto form = getForm();
    if (!form) {
        return nullptr;
    }
    // Null means no form, no component of that name, or a component that is not a container;
    // callers treat the three alike.
    return std::dynamic_pointer_cast<Container>(UIUtils::findByName(name, form));
}

// The height below the title area. A form that has not been laid out reports 0, and the display's
// height stands in: with a display of 2000 and a title area preferring 120, the result is 1880.
std::int32_t HtmlFormController::formHeight() const {
    const auto form = getForm();
    std::int32_t height = form ? form->getHeight() : 0;
    if (height <= 0) {
        const auto display = Display::ref.get();
        height = display ? display->getDisplayHeight() : 0;
    }
    if (form && form->getTitleArea()) {
        height -= form->getTitleArea()->getPreferredH();
    }
    return height;
}

// Returns a copy, so the caller reads a consistent layout without holding the lock.
WebLayout HtmlFormController::getLayout() const {
    std::lock_guard lock(mutex_);
    return layout_;
}

// The returned pointer keeps the view alive even if addTab or selectTab replaces content_
// meanwhile.
std::shared_ptr<CustomBrowserComponent> HtmlFormController::getContent() const {
    std::lock_guard lock(mutex_);
    return content_;
}

// ---- lifecycle

void HtmlFormController::beforeShow() {
    // Prepares the form before it is visible: host, interface binding, control view, first tab,
    // login area. It may run again for the same form, so steps that add something first check
    // whether it is there.
    Log::d(TAG, ".beforeShow, name=" + name_);
    const auto form = getForm();
    if (!form) {
        return;
    }
    UIUtils::debugComponents(form);
    host_ = VornApplication::getWebHost();
    const auto web = gui();
    if (web) {
        web->screens().init();
        // The host is set just when it differs, so a repeated show does not hand over the same one
        // again.
        if (host_ && web->getHost() != host_) {
            web->setHost(host_);
        }
    }
    if (const auto& title = form->getTitleArea()) {
        title->setUIID("Transparent");
    }
    UIUtils::setBgColor(*form, 0);
    if (web) {
        const auto self = std::static_pointer_cast<HtmlFormController>(shared_from_this());
        // Bound before the first tab is made below, because the tab binding is what gives that tab
        // its view. onExit takes both bindings back.
        web->setForm(self);
        web->setTabViewBinding(self);
    }
    if (host_) {
        host_->setUserAgent(std::string(WebHost::CONTROL_VIEW), userAgent());
    }
    control_->setPreferredW(form->getWidth());
    UIUtils::setMargin(*control_, 0, 0, 0, 0);
    UIUtils::setPadding(*control_, 0, 0, 0, 0);
    try {
        bool present = false;
        for (std::size_t i = 0; i < form->getComponentCount(); ++i) {
            // Compares by identity, since adding the control view a second time would put it in
            // the form twice. It goes to index 0; addTab and selectTab rely on that when they
            // insert the content at index 1.
            present = present || form->getComponentAt(i) == control_;
        }
        if (!present) {
            form->addComponent(0, control_);
        }
    } catch (const std::exception& error) {
        // Logged and not passed on, so that the tab and the login area are still set up.
        Log::e(TAG, "the control view", error);
    }
    if (web) {
        if (const auto tabs = web->screens().tabStrip().getTabControl(); tabs && tabs->count() == 0) {
            // The tab binding gives the tab its view; a plain tab model does not.
            const auto tab = web->screens().tabStrip().addTab();
            if (tab && !tab->getBrowser()) {
                addTab(tab);
            }
        }
    }
    // The constant is larger than a signed 32-bit integer can hold, hence the cast: 0xFF000000 is
    // 4278190080 unsigned and -16777216 as std::int32_t.
    UIUtils::setBgColor(*form, static_cast<std::int32_t>(0xFF000000));
    try {
        initLoginArea(findContainer("LoginTab"));
    } catch (const std::exception& error) {
        Log::e(TAG, "the login area", error);
    }
}

// Safe to repeat: once the group is removed the search finds nothing. The sizes are set again in
// either case, even without a login tab.
void HtmlFormController::initLoginArea(const std::shared_ptr<Container>& loginTab) {
    if (loginTab) {
        if (const auto group = UIUtils::findByName("LoginGroup", loginTab)) {
            UIUtils::removeComponent(group);
        }
    }
    resetCenterArea();
}

// Replaces the base sizing: the login tab gets the share of the display height that the title
// area, the control view and the content view leave over. With a height of 2000, a title of 120, a
// control of 200 and no content, hh is 1680 and fh is 0.84.
void HtmlFormController::resetCenterArea() {
    const auto form = getForm();
    const auto loginTab = findContainer("LoginTab");
    const auto outer = findContainer("CentralOuterContainer");
    const auto display = Display::ref.get();
    if (!form || !loginTab || !display) {
        return;
    }
    const std::int32_t h = display->getDisplayHeight();
    const auto content = getContent();
    const std::int32_t title = form->getTitleArea() ? form->getTitleArea()->getHeight() : 0;
    const std::int32_t hh = h - title - control_->getPreferredH() - (content ? content->getPreferredH() : 0);
    // A display height of 0 gives a share of 0 instead of a division by zero.
    const float fh = h == 0 ? 0.0F : static_cast<float>(hh) / static_cast<float>(h);
    Log::d(TAG, "loginTab.getPreferredH() = " + std::to_string(loginTab->getPreferredH()));
    Log::d(TAG, "form.getTitleArea().getHeight() = " + std::to_string(title));
    Log::d(TAG, "control.getPreferredH() = " + std::to_string(control_->getPreferredH()));
    Log::d(TAG, "content.getPreferredH() = " + std::to_string(content ? content->getPreferredH() : 0));
    Log::d(TAG, "h = " + std::to_string(h));
    Log::d(TAG, "hh = " + std::to_string(hh));
    Log::d(TAG, "fw = 0.9");
    Log::d(TAG, "fh = " + std::to_string(fh));
    UIUtils::resize(*loginTab, false, 1.0, fh);
    if (outer) {
        UIUtils::setTopMargin(*outer, 1, 0);
    }
}

void HtmlFormController::afterShow() {
    Log::d(TAG, ".afterShow");
    // Set by onResume, which has already handled the waiting address. The show that follows a
    // resume therefore keeps the layout as it is; exchange clears the flag, so the show after that
    // runs in full.
    if (resumed_.exchange(false)) {
        return;
    }
    control_->setVisible(true);
    control_->setEnabled(true);
    if (const auto content = getContent()) {
        content->setEnabled(true);
        content->setVisible(true);
    }
    setLargeControl();
    const auto web = gui();
    if (web) {
        web->refreshResources();
    }
    if (const auto form = getForm()) {
        form->revalidate();
    }
    // A URL handed over while the form is shown starts at once.
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    // The listener outlives this call, so it holds the controller weakly; onExit takes it away.
    VornApplication::launchUrl().setListener([weak] {
        if (auto controller = weak.lock()) {
            controller->handlePush();
        }
    });
    // Called after the listener is in place: an address that arrived earlier is found here, and
    // one that arrives from now on reaches the listener. The other order would leave a gap between
    // the two.
    handlePush();
    // The first show of the process is a start, which brings the saved tabs
    // back as a return to the foreground does.
    static std::atomic<bool> shownBefore{false};
    const bool restored = VornApplication::isRestoredTabs() || !shownBefore.exchange(true);
    Log::d(TAG, std::string("restored ") + (restored ? "true" : "false"));
    const auto tables = VornApplication::getVornPersistence();
    const std::size_t sessions = tables ? tables->getSessions().size() : 0;
    const auto prefs = VornApplication::getPrefs();
    // Tabs come back when this show counts as a restore, a saved session exists and the stored
    // set-up value is 2; otherwise the tab made in beforeShow stays.
    if (web && restored && sessions >= 1 && prefs && prefs->getSetup() == 2) {
        web->screens().tabStrip().restoreTabSessions();
    }
    // Cleared whether or not tabs came back, so one request covers one show.
    VornApplication::setRestoredTabs(false);
    UIUtils::debugComponents(getForm());
}

void HtmlFormController::onExit() {
    Log::d(TAG, "onExit, name=" + name_);
    // The launch listener goes first, so a new address no longer reaches this controller while the
    // interface is being unbound.
    VornApplication::launchUrl().setListener(nullptr);
    MainController::removeActionListener(this);
    if (const auto web = gui()) {
        web->setTabViewBinding(nullptr);
        web->setForm(nullptr);
    }
}

void HtmlFormController::onResume() {
    Log::d(TAG, "onResume, name=" + name_);
    // Tells the next afterShow to skip its work, once.
    resumed_.store(true);
    handlePush();
    if (const auto web = gui()) {
        if (const auto tabs = web->screens().tabStrip().getTabControl()) {
            // The views of the dropped tabs go with them.
            for (const auto& [key, tab] : tabs->getTabs()) {
                if (tab && tab->getBrowser()) {
                    // Destroyed before clearTabs, since the loop reaches the views through their
                    // tabs. content_ is not changed here and may go on holding a destroyed view.
                    tab->getBrowser()->destroy();
                }
            }
            tabs->clearTabs();
        }
        const auto prefs = VornApplication::getPrefs();
        if (prefs && prefs->getSetup() == 1) {
            Log::d(TAG, "Set render screen: MAIN");
            web->screens().setScreen(VornCommand::MAIN);
        }
    }
    if (const auto form = getForm()) {
        form->revalidate();
    }
}

// ---- the views

void HtmlFormController::pushLayout() {
    // Applies the stored layout to the components and the host. Layout and view are copied in one
    // locked block so that they belong together, and the component and host calls then run without
    // the lock.
    WebLayout layout;
    std::shared_ptr<CustomBrowserComponent> content;
    {
        std::lock_guard lock(mutex_);
        layout = layout_;
        content = content_;
    }
    control_->setVisible(layout.controlVisible());
    // A hidden view is given height 0 as well, so it takes no room in the form; the stored layout
    // keeps its real height for when it is shown again.
    setHeights(*control_, layout.controlVisible() ? layout.controlHeight() : 0);
    if (content) {
        content->setVisible(layout.contentVisible());
        setHeights(*content, layout.contentVisible() ? layout.contentHeight() : 0);
    }
    if (host_) {
        host_->setLayout(layout);
    }
    if (const auto form = getForm()) {
        form->revalidate();
    }
}

// The shared path of the six layout setters below. The change is passed as a member pointer and
// applied later in the posted task, so a caller must not count on the new sizes when the call
// returns. The text is for the log alone.
void HtmlFormController::changeLayout(void (WebLayout::*change)(), const char* line) {
    Log::d(TAG, line);
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak, change] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        {
            // The form height is set before the change, so the new sizes are worked out from the
            // current one. formHeight takes no lock on mutex_, which is why it can be called here;
            // pushLayout does lock it, so this block ends first.
            std::lock_guard lock(self->mutex_);
            self->layout_.setFormHeight(self->formHeight());
            (self->layout_.*change)();
        }
        self->pushLayout();
    });
}

void HtmlFormController::setLargeControl() { changeLayout(&WebLayout::setLargeControl, "SetLargeControl"); }
void HtmlFormController::setMediumControl() { changeLayout(&WebLayout::setMediumControl, "SetMediumControl"); }
void HtmlFormController::setSmallControl() { changeLayout(&WebLayout::setSmallControl, "SetSmallControl"); }
void HtmlFormController::displayBrowserContent() {
    changeLayout(&WebLayout::displayBrowserContent, "DisplayBrowser");
}
void HtmlFormController::hideBrowserContent() { changeLayout(&WebLayout::hideBrowserContent, "HideBrowser"); }
void HtmlFormController::hideBrowserControl() { changeLayout(&WebLayout::hideBrowserControl, "HideControl"); }

void HtmlFormController::setControlUrl(const std::string& url) {
    Log::d(TAG, ".setControlUrl " + LogRedact::url(url));
    // Copied here, so the task uses the host known at the time of the call and keeps it alive.
    // Before the first beforeShow there is no host, and the address is dropped.
    auto host = host_;
    Utils::callSerially(0, [host, url] {
        if (host) {
            host->loadUrl(std::string(WebHost::CONTROL_VIEW), url);
        }
    });
}

void HtmlFormController::setControlHtml(const std::string& html) {
    Log::d(TAG, ".setControlHtml");
    // The host loads on its own thread; the page goes there from the dispatch thread.
    auto host = host_;
    Utils::callSerially(0, [host, html] {
        if (host) {
            host->loadHtml(std::string(WebHost::CONTROL_VIEW), html);
        }
    });
}

// The view is looked up when the task runs, not when it is posted, so the address goes to the
// content view shown at that moment. addTab depends on this: it stores its new view first and then
// calls here.
void HtmlFormController::setContentUrl(const std::string& url) {
    Log::d(TAG, ".setContentUrl " + LogRedact::url(url));
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak, url] {
        try {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            Log::d(TAG, ".runnable set content url " + LogRedact::url(url));
            if (const auto content = self->getContent()) {
                content->setURL(url);
                content->revalidate();
            }
            if (const auto form = self->getForm()) {
                form->revalidate();
            }
            Log::d(TAG, ".runnable done");
        } catch (const std::exception& error) {
            Log::e(TAG, "setContentUrl", error);
        }
    });
}

void HtmlFormController::setContentHtml(const std::string& html) {
    Log::d(TAG, ".setContentHtml");
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak, html] {
        const auto self = weak.lock();
        if (!self) {
            // The controller is gone, and its views have no further use for the page.
            return;
        }
        if (const auto content = self->getContent()) {
            content->setPage(html);
        }
        if (const auto form = self->getForm()) {
            form->revalidate();
        }
    });
}

std::optional<std::string> HtmlFormController::getContentUrl() const {
    // None stands both for no content view and for a view without an address.
    const auto content = getContent();
    return content ? content->getUrl() : std::nullopt;
}

std::optional<std::string> HtmlFormController::getContentTitle() const {
    const auto content = getContent();
    return content ? std::optional<std::string>(content->getTitle()) : std::nullopt;
}

void HtmlFormController::executeScript(const std::string& script) {
    if (const auto content = getContent()) {
        content->execute(script);
    }
}

void HtmlFormController::clearContentCache() {
    if (host_) {
        // Cookies go together with the cache, so a site that keeps its session in a cookie forgets
        // it here, and browserReload has the same effect.
        host_->clearCookiesAndCache();
    }
}

void HtmlFormController::browserReload() {
    // Cleared before the reload, so the page is fetched anew instead of coming from the cache.
    clearContentCache();
    if (const auto content = getContent(); content && host_) {
        host_->reload(content->getView());
    }
}

OptBytes HtmlFormController::getContentCertificate() const {
    const auto content = getContent();
    // content_ can still hold a view that closeTab or onResume destroyed, so the destroyed state
    // is tested before the host is asked.
    if (!content || !host_ || content->isDestroyed()) {
        return std::nullopt;
    }
    return host_->getCertificate(content->getView());
}

// ---- tabs

std::shared_ptr<CustomBrowserComponent> HtmlFormController::createContent(const std::string& tabId) {
    // Builds a tab's view and wires its events but neither adds it to the form nor makes it
    // current; addTab and selectTab do that. The host registers its view under the tab id first,
    // and the component then refers to it by the same id.
    Log::d(TAG, ".createContent");
    if (host_) {
        host_->addContentView(tabId);
    }
    auto view = std::make_shared<CustomBrowserComponent>(host_, tabId);
    if (const auto web = gui()) {
        view->setWebClient(std::make_shared<WebClient>(web->screens(), view, false));
    }
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    // The listeners are stored in the view itself; a strong pointer in them would make the view
    // own itself and never be freed.
    std::weak_ptr<CustomBrowserComponent> weakView = view;
    view->addWebEventListener(WebHost::ON_LOAD, [weak, weakView](const WebHost::ViewId&, const std::string& url) {
        const auto self = weak.lock();
        const auto shown = weakView.lock();
        if (self && shown) {
            self->pageLoaded(shown, url);
        }
    });
    view->addWebEventListener(WebHost::ON_START, [weak, weakView](const WebHost::ViewId&, const std::string& url) {
        Log::d(TAG, "1Page start: " + LogRedact::url(url));
        // A view that has shown a page is selected again as it was left.
        if (const auto shown = weakView.lock()) {
            shown->setLoaded(true);
        }
        // Until the page has loaded (hideSpinner) or failed.
        ConnectionManager::get()->startSpinner();
        if (const auto self = weak.lock()) {
            // A load that begins after the user went back to the main screen
            // (the welcome one, until the set-up is done) stays behind it, in its tab.
            const auto web = self->gui();
            const auto shown =
                web ? std::optional<VornCommand>(web->screens().context().getScreenType()) : std::nullopt;
            // Compared as an optional: without an interface it is empty, which differs from both
            // screens, so the content is shown in that case too.
            if (shown != VornCommand::MAIN && shown != VornCommand::WELCOME) {
                self->setSmallControl();
                self->displayBrowserContent();
            }
        }
    });
    view->addWebEventListener(WebHost::ON_ERROR, [weak, weakView](const WebHost::ViewId&, const std::string&) {
        Log::d(TAG, "1Page error: ");
        // Stopped before the weak pointers are tested, so the spinner that the page start switched
        // on ends even when the controller or the view is gone.
        ConnectionManager::get()->stopSpinner();
        const auto self = weak.lock();
        const auto shown = weakView.lock();
        if (self && shown) {
            self->pageFailed(shown);
        }
    });
    view->addWebEventListener(WebHost::ON_TITLE,
                              [weak, weakView](const WebHost::ViewId&, const std::string& title) {
                                  const auto self = weak.lock();
                                  const auto shown = weakView.lock();
                                  if (self && shown) {
                                      self->pageTitled(shown, title);
                                  }
                              });
    view->addWebEventListener(WebHost::ON_MESSAGE, [](const WebHost::ViewId&, const std::string&) {
        Log::d(TAG, "1Page message: ");
    });
    view->setUserAgent(userAgent());
    const auto form = getForm();
    if (form) {
        // The view is not in the form yet, so it takes its width from the form here instead of
        // waiting for a layout pass.
        view->setPreferredW(form->getWidth());
        view->setWidth(form->getWidth());
    }
    UIUtils::setMargin(*view, 0, 0, 0, 0);
    UIUtils::setPadding(*view, 0, 0, 0, 0);
    view->setEnabled(true);
    view->setVisible(true);
    return view;
}

void HtmlFormController::pageLoaded(const std::shared_ptr<CustomBrowserComponent>& view, const std::string& url) {
    // Recorded before the interface is looked up, so the view knows its address even when the rest
    // is skipped.
    view->setUrl(url);
    Log::d(TAG, "1Page loaded: " + LogRedact::url(url));
    const auto web = gui();
    if (!web) {
        return;
    }
    (void)web->screens().contentAddresses().checkSiteCertificate(std::optional<std::string>(url));
    // The address checks come before the history entry and the refresh, so whatever they change is
    // already in place when the interface is drawn.
    web->screens().contentAddresses().checkServerCommands(url);
    web->screens().checkHiding(url);
    if (const auto client = view->getWebClient()) {
        client->hideSpinner();
    }
    // A page the program wrote into the view (about:blank) keeps the entry
    // of the address it stands for.
    if (const auto tab = tabOf(*web, *view); tab && url != "about:blank") {
        // An absent title is recorded as "".
        tab->addHistory(view->getTitle(), url, true);
    }
    web->refreshResources();
    // Stored after addHistory, so the saved session includes the page that has just loaded.
    web->screens().tabStrip().storeTabSessions();
}

// Finds the tab through the id kept in the view, not through the selection, so events of a view in
// the background reach their own tab. Null when the view has no id or the tab is no longer listed.
std::shared_ptr<Tab> HtmlFormController::tabOf(WebGuiViews& web, const CustomBrowserComponent& view) {
    const auto tabs = web.screens().tabStrip().getTabControl();
    const auto tabId = view.getTabId();
    return tabs && tabId ? tabs->getTab(*tabId) : nullptr;
}

// Tells two endings apart by asking the host for a load error: with one, the error is shown in the
// view; without one, the load counts as stopped and the tab's unconfirmed entry is dropped.
void HtmlFormController::pageFailed(const std::shared_ptr<CustomBrowserComponent>& view) {
    const auto web = gui();
    if (!web) {
        return;
    }
    // A page that could not be had: the tab keeps its address, its view says why.
    if (const auto error = host_ ? host_->getLoadError(view->getView()) : std::nullopt) {
        web->showLoadError(view->getView(), *error);
        return;
    }
    // A load that was stopped: the view still shows the page before, and so
    // do the bar and the tab.
    if (const auto tab = tabOf(*web, *view); tab && tab->dropUnconfirmed()) {
        web->refreshResources();
    }
}

void HtmlFormController::pageTitled(const std::shared_ptr<CustomBrowserComponent>& view, const std::string& title) {
    const auto web = gui();
    // The engine clears the title as the next page comes in: the entry of
    // the page before keeps its own.
    if (!web || title.empty()) {
        return;
    }
    // A tab without a current entry has nothing the title could belong to, so the title is
    // ignored.
    if (const auto tab = tabOf(*web, *view); tab && tab->getCurrent()) {
        tab->setTitle(title);
        web->screens().tabStrip().titleBrowserHistory(title, tab->getUrl());
        web->refreshResources();
        // Saved again because the title can arrive after pageLoaded has stored the session.
        web->screens().tabStrip().storeTabSessions();
    }
}

// Gives the tab a new view and makes it the current content. The form, the controller and the tab
// are checked inside the task, since the first two may be gone by then; a null tab is ignored.
void HtmlFormController::addTab(const std::shared_ptr<Tab>& tab) {
    Log::d(TAG, ".addTab, " + LogRedact::url(tab ? tab->getUrl() : std::nullopt));
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak, tab] {
        const auto self = weak.lock();
        const auto form = self ? self->getForm() : nullptr;
        if (!self || !form || !tab) {
            return;
        }
        if (const auto old = self->getContent()) {
            // Taken out of the form but not destroyed: the old view still belongs to its tab, and
            // selectTab can put it back.
            form->removeComponent(old);
        }
        auto view = self->createContent(tab->getIndex());
        view->setTabId(tab->getIndex());
        {
            std::lock_guard lock(self->mutex_);
            self->content_ = view;
        }
        // The content goes behind the control view at index 0. The minimum keeps the index valid
        // in an empty form: with 0 components it is 0, with one or more it is 1.
        form->addComponent(std::min<std::size_t>(1, form->getComponentCount()), view);
        view->revalidate();
        form->revalidate();
        tab->setBrowser(view);
        if (self->host_) {
            self->host_->selectContentView(tab->getIndex());
        }
        // A shadow tab's page loads when the tab is first selected.
        if (const auto url = tab->getUrl(); url && !url->empty() && !tab->isShadow()) {
            // Marked before the load is posted, so that a selectTab in between does not load the
            // same address again.
            view->setLoaded(true);
            self->setContentUrl(*url);
        }
    });
}

// Swaps the form's content for the tab's view, creating that view if the tab has none. Selecting
// the tab already shown takes its view out and puts it back at the same place.
void HtmlFormController::selectTab(const std::shared_ptr<Tab>& tab) {
    Log::d(TAG, ".selectTab, " + LogRedact::url(tab ? tab->getUrl() : std::nullopt));
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak, tab] {
        const auto self = weak.lock();
        const auto form = self ? self->getForm() : nullptr;
        if (!self || !form || !tab) {
            return;
        }
        if (!tab->getBrowser()) {
            // A shadow tab gets its view when first selected.
            auto made = self->createContent(tab->getIndex());
            made->setTabId(tab->getIndex());
            tab->setBrowser(made);
        }
        if (const auto old = self->getContent()) {
            form->removeComponent(old);
        }
        const auto view = tab->getBrowser();
        {
            // The lock covers the assignment alone; the form and host calls around it run without
            // it.
            std::lock_guard lock(self->mutex_);
            self->content_ = view;
        }
        form->addComponent(std::min<std::size_t>(1, form->getComponentCount()), view);
        if (self->host_) {
            self->host_->selectContentView(view->getView());
        }
        const auto web = self->gui();
        // Shown as it was left: a view that never loaded a page loads the
        // tab's once; a shadow tab's the interface loads once it has cleared
        // the mark.
        if (!view->isLoaded() && !tab->isShadow()) {
            // Marked before loading, so selecting the tab again while the page is still coming in
            // does not start a second load.
            view->setLoaded(true);
            if (const auto url = tab->getUrl(); url && web) {
                // After the view's selection, which the host carries out in turn.
                if (self->host_) {
                    // The task may run after this function has returned, so it holds its own copy
                    // of the address and shares ownership of the interface.
                    self->host_->runOnUiThread([web, address = *url] { web->screens().loadPage(address); });
                } else {
                    web->screens().loadPage(*url);
                }
            }
        }
        view->revalidate();
        form->revalidate();
        if (web) {
            web->refreshResources();
        }
    });
}

// Handles the view alone; the tab stays in its list until the caller removes it. A tab that never
// got a view needs nothing here.
void HtmlFormController::closeTab(const std::shared_ptr<Tab>& tab) {
    Log::d(TAG, ".closeTab, " + LogRedact::url(tab ? tab->getUrl() : std::nullopt));
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak, tab] {
        const auto self = weak.lock();
        const auto form = self ? self->getForm() : nullptr;
        if (!self || !form || !tab || !tab->getBrowser()) {
            return;
        }
        // Out of the form before it is destroyed, so that the layout pass does not meet a
        // destroyed view.
        form->removeComponent(tab->getBrowser());
        form->revalidate();
        tab->getBrowser()->destroy();
    });
}

// ---- scanning

void HtmlFormController::startScan() {
    // Chooses between two ways of scanning: a scanner without a preview runs over the present
    // screen, and one with a preview first gets the room of both web views.
    Log::d(TAG, "StartScan");
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const auto qr = NativeLookup::create<IQRNativeCalls>(IQRNativeCalls::NAME);
        if (qr && qr->isSupported() && !qr->showsPreview()) {
            // No camera view to make room for: the window keeps its screen
            // while the user picks or pastes the picture.
            self->camera_.reset();
            // camera_ is cleared above because handleNativeScan passes it to the action; a
            // container left from an earlier scan would be used otherwise.
            self->handleNativeScan(qr, nullptr);
            return;
        }
        self->hideBrowserContent();
        self->hideBrowserControl();
        if (const auto form = self->getForm()) {
            form->revalidate();
        }
        // Also reached when there is no scanner or it is not supported: the scan area opens with
        // its cancel command, and scan() then skips the native part.
        self->scan(qr);
    });
}

void HtmlFormController::stopScan() {
    Log::d(TAG, "StopScan");
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    Utils::callSerially(0, [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // The running scan is told to stop before its area is hidden. finishScanner also comes
        // this way after a scan has ended by itself.
        self->ifScanningRelease();
        if (const auto loginTab = self->findContainer("LoginTab")) {
            loginTab->setVisible(false);
            loginTab->revalidate();
        }
        if (const auto form = self->getForm()) {
            form->revalidate();
        }
    });
}

// Lays out the scan area and then runs the native scan. The named containers may be missing from
// the form, in which case the steps that need them are left out.
void HtmlFormController::scan(std::shared_ptr<IQRNativeCalls> qr) {
    setSmallControl();
    const auto main = findContainer("LoginMainContainer");
    const auto scanner =
        main ? std::dynamic_pointer_cast<Container>(UIUtils::findByName("CentralContainer", main)) : nullptr;
    if (scanner) {
        if (const auto button = UIUtils::findByName("ScanButton", scanner)) {
            button->setVisible(false);
        }
    }
    camera_ = findContainer("RealLogin");
    if (camera_) {
        if (const auto form = getForm()) {
            camera_->setWidth(form->getWidth());
        }
        camera_->setHeight(formHeight() - getLayout().controlHeight());
    }
    if (const auto loginTab = findContainer("LoginTab")) {
        loginTab->setVisible(true);
        initLoginArea(loginTab);
    }
    Log::d(TAG, "scannerContainer name: " + (scanner ? scanner->getName().value_or("null") : std::string("null")));
    // Puts up a first cancel command for the time before the native scan; handleNativeScan
    // replaces it with one that stops the scan.
    handleOpeningScan(scanner);
    if (qr && qr->isSupported()) {
        handleNativeScan(qr, scanner);
    }
}

void HtmlFormController::handleOpeningScan(const std::shared_ptr<Container>& /*scanner*/) {
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    auto cancel = std::make_shared<Command>("cancel", [weak](ActionEvent&) {
        Log::d(TAG, "Opening camera - cancel command");
        if (const auto self = weak.lock()) {
            std::shared_ptr<Command> current;
            {
                std::lock_guard lock(self->mutex_);
                // The handler looks the command up when pressed. Capturing the command in its own
                // handler would make it own itself and never be freed.
                current = self->cancel_;
            }
            if (const auto form = self->getForm(); form && current) {
                self->removeCommands(*form, {current});
            }
        }
    });
    {
        std::lock_guard lock(mutex_);
        cancel_ = cancel;
    }
    if (const auto form = getForm()) {
        // addCommands shows the command just where the form has a visible title, in portrait or on
        // a tablet; elsewhere cancel_ is set but no command appears.
        addCommands(*form, {cancel});
    }
}

// Runs one scan from start to end: swaps the cancel command, starts the action, waits for it,
// clears the scan area and then acts on the text or the status. A null scanner means there is no
// preview to clear.
void HtmlFormController::handleNativeScan(const std::shared_ptr<IQRNativeCalls>& qr,
                                          const std::shared_ptr<Container>& scanner) {
    const auto form = getForm();
    const auto preview = scanner
                             ? std::dynamic_pointer_cast<Container>(UIUtils::findByName("ScanPreviewContainer", scanner))
                             : nullptr;
    std::shared_ptr<Command> old;
    {
        std::lock_guard lock(mutex_);
        // Copied out so that the form is changed without the lock held.
        old = cancel_;
    }
    if (form && old) {
        removeCommands(*form, {old});
    }
    std::weak_ptr<HtmlFormController> weak = weakSelf();
    auto cancel = std::make_shared<Command>("cancel", [weak](ActionEvent&) {
        Log::d(TAG, "QR cancel command");
        if (const auto self = weak.lock()) {
            // Asks the action to stop; the clearing up is left to this method once its wait ends.
            self->ifScanningRelease();
        }
    });
    {
        std::lock_guard lock(mutex_);
        cancel_ = cancel;
    }
    if (form) {
        addCommands(*form, {cancel});
    }
    auto action = std::make_shared<QRNativeAction>(qr, camera_);
    {
        std::lock_guard lock(scanMutex);
        // Made known before the action starts, so a stop that comes early already finds it. A scan
        // that was still registered is replaced and its text will not be taken.
        runningScan = action;
    }
    UIUtils::debugComponents(form);
    if (const auto display = Display::ref.get()) {
        // The method goes on after run() has returned, so status and result are read once the wait
        // is over. Without a display the action runs directly on the calling thread.
        display->invokeAndBlock([action] { action->run(); });
    } else {
        action->run();
    }
    Log::d(TAG, "After native scan, " + std::to_string(action->getStatus()));
    // Done before the result is looked at, so the scan area is cleared whatever the outcome.
    finishScanner(scanner, preview, cancel);
    std::optional<std::string> text;
    {
        std::lock_guard lock(scanMutex);
        // If another scan has taken the place of this one, its text is dropped, and one that
        // should no longer count starts no login.
        if (runningScan == action) {
            text = action->getResult();
            if (text) {
                runningScan.reset();
            }
        }
    }
    if (text) {
        takeScannedText(*text);
        SecureBytes::wipe(*text);  // the login holds its own copy
        return;
    }
    Log::d(TAG, "Native result null");
    // A picture without a code gets a message of its own, unlike a code with the wrong content,
    // which takeScannedText refuses.
    if (action->getStatus() == IQRNativeCalls::NO_CODE) {
        refuseScan(&VornRes::get_qr_no_code);
        return;
    }
    // 2: still scanning when the wait ended (time-out or stop); a picture the
    // user did not pick (its chooser cancelled) ends the scan the same way.
    if (action->getStatus() == 2 || (action->getStatus() == IQRNativeCalls::CANCELLED && !qr->showsPreview())) {
        if (const auto web = gui()) {
            web->screens().codes().stopScan();
            // Back to the main screen, as there is nothing to tell the user. Other statuses
            // without a text leave the interface's screen as it is.
            web->screens().setScreen(VornCommand::MAIN);
            web->refreshResources();
        }
    }
}

// Shared by scanned and typed codes. The callback mark may stand anywhere in the text, so the
// whole text must also be a valid URI before a login starts; "hello" fails the first test and is
// refused with the general QR message.
void HtmlFormController::takeScannedText(const std::string& text) {
    if (text.find("kelmar://callback") != std::string::npos && UriHelper::isUriValid(text)) {
        processLogin(text, true);
    } else {
        refuseScan(&VornRes::get_qr_error);
    }
}

void HtmlFormController::takeCode(const std::string& text) {
    // The code itself stays out of the log.
    Log::d(TAG, "A typed code");
    takeScannedText(text);
}

// The reason is passed as a pointer to a resource getter, so the wording is fetched here from the
// interface's current resources. Without resources the texts are empty optionals and the warning
// is still requested.
void HtmlFormController::refuseScan(std::optional<std::string> (VornRes::*reason)() const) {
    Log::d(TAG, "The picture starts nothing");
    const auto web = gui();
    if (!web) {
        return;
    }
    web->screens().codes().stopScan();
    const auto res = web->screens().context().getVornRes();
    // Used to fill the captures of the task below, which happens before the task is handed over;
    // the task then holds finished texts and no reference to res.
    const auto text = [&](std::optional<std::string> (VornRes::*getter)() const) {
        return res ? ((*res).*getter)() : std::nullopt;
    };
    // The dialog waits for the user: not on the dispatch thread. "Error" on
    // top and why under it, as a run's failed end says it.
    web->invokeLater([web, heading = text(&VornRes::get_error), message = text(reason)] {
        web->screens().displayWarning(heading, message, std::nullopt);
        // The warning gives the screen back without drawing it: drawn here,
        // else its OK leaves the warning shown.
        web->refreshResources();
    });
}

void HtmlFormController::finishScanner(const std::shared_ptr<Container>& scanner,
                                       const std::shared_ptr<Container>& preview,
                                       const std::shared_ptr<Command>& cancel) {
    Log::d(TAG, "Finish scanner");
    const auto form = getForm();
    // The user may have moved to another form while the scan was waiting. Its components are then
    // left alone, and stopScan is not posted either.
    if (!form || form->getName() != std::optional<std::string>(FORM_NAME)) {
        return;
    }
    if (cancel) {
        form->removeCommand(cancel);
    }
    if (preview) {
        // Emptied, so the next scan starts with a bare preview container.
        preview->removeAll();
    }
    const auto loginTab = findContainer("LoginTab");
    if (loginTab) {
        if (const auto peer = UIUtils::findByUUID("Peer", loginTab)) {
            // The component is taken out of the login tab before stopScan hides that tab, and both
            // layouts are renewed for the gap it leaves.
            UIUtils::removeComponent(peer);
            loginTab->revalidate();
            form->revalidate();
        }
    }
    stopScan();
    if (loginTab) {
        loginTab->revalidate();
    }
    if (scanner) {
        scanner->revalidate();
    }
}

void HtmlFormController::ifScanningRelease() { stopRunningScan(); }

// Does nothing when no scan is registered. The pointer is copied under the lock and stop() called
// outside it, so a slow stop does not hold up handleNativeScan, which needs scanMutex to take its
// result.
void HtmlFormController::stopRunningScan() {
    std::shared_ptr<QRNativeAction> action;
    {
        std::lock_guard lock(scanMutex);
        action = runningScan;
    }
    if (action) {
        action->stop();
    }
}

// ---- logins

void HtmlFormController::loginButtonCmd() {
    // A form without the input field gives an empty text, which is passed on like any other. The
    // login is marked in the same way as a scanned one.
    const auto input = UIUtils::findByName("URLInput", getForm());
    const std::string text = input ? input->getText() : std::string();
    processLogin(text, true);
}

// Called by the launch listener, afterShow and onResume. Taking the address empties the store, so
// whichever comes first starts the login and the others find nothing.
void HtmlFormController::handlePush() {
    // Taken, not looked at: a later show or resume does not start it again.
    if (auto url = VornApplication::launchUrl().take()) {
        Log::d(TAG, "Url: " + LogRedact::url(url->view()));
        VornApplication::setUrl();
        // The presence of the conversation property decides the flag; its value is not looked at.
        // The address is moved, so it must not be used after this line, and the log line above
        // comes first.
        processLogin(std::move(url), containsConversationProperty(QR_KEY));
    }
}

// Wraps the text in a SecretText of its own, so handleNativeScan can wipe its string as soon as
// this returns.
void HtmlFormController::processLogin(std::string_view url, bool qr) {
    processLogin(std::make_shared<SecretText>(url), qr);
}

// The common end of the typed, scanned and handed-over ways into a login. The result of start() is
// discarded, so a caller does not learn from here whether the login began.
void HtmlFormController::processLogin(std::shared_ptr<SecretText> url, bool qr) {
    (void)LoginRunner::shared().start(std::move(url), qr);
}

// The runner is shared by the process, so the observer, the join and the count concern logins
// started through any controller, not just the one on screen.
void HtmlFormController::setLoginObserver(LoginObserver observer) {
    LoginRunner::shared().setObserver(std::move(observer));
}

void HtmlFormController::joinLogins() { LoginRunner::shared().join(); }

std::int32_t HtmlFormController::runningLogins() { return LoginRunner::shared().running(); }

}  // namespace vorn
