/*
 * Joins the screens to the web host that shows them: it loads the screens' assets, renders the
 * control view, loads pages into the current content view and decides navigations. setHost() ties
 * a host's scheme and navigation handlers to this object, and close() unties them before the
 * screens are shut down. The host, the form, the tab binding and the navigation clients share
 * hostMutex_, the core environment has envMutex_, and the Bluetooth and alert state has btMutex_.
 * Methods copy a pointer under its lock and use the object afterwards, so a call that blocks or
 * comes back here does not meet a held lock.
 */
#include "gui/views/WebGuiViews.h"

#include "gui/views/CustomBrowserComponent.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/ViewTabControl.h"
#include "gui/views/WebHostTabViews.h"

#include <exception>
#include <utility>

#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/lang/VornRes.h"
#include "gui/screens/ScreenContext.h"
#include "platform/devices/ConnectionManager.h"
#include "foundation/log/LogRedact.h"
#include "gui/screens/VornDirectiveScheme.h"
#include "platform/devices/DeviceManager.h"
#include "platform/display/Display.h"
#include "platform/run/StartupSteps.h"
#include "platform/storage/ResourceLoader.h"
#include "transport/LoginProcessorHtml.h"

namespace vorn {
namespace {

constexpr auto resText = &ScreenContext::resText;

constexpr std::string_view TAG = "WebGuiCN1";
constexpr std::string_view SCREENS_TAG = ScreenContext::LOG_TAG;

// A missing asset is logged and given back as none. The constructor puts an empty text or entry in
// its place, so the interface starts without it.
std::optional<std::string> readAsset(const ResourceLoader& resources, const std::string& name) {
    auto bytes = resources.read(name);
    if (!bytes) {
        Log::e(TAG, "missing asset " + name);
    }
    return bytes;
}

// The languages besides English that the local pages are written in, as the text table names them.
constexpr std::string_view TRANSLATED_LANGUAGES[] = {"cz", "sk"};

// The language of the table's current texts; English when it is none of the pages'.
std::string_view languageOf(const std::shared_ptr<VornRes>& texts) {
    const auto current = texts ? texts->getLangTable() : nullptr;
    const auto tables = texts ? texts->getLangTables() : nullptr;
    for (const std::string_view language : TRANSLATED_LANGUAGES) {
        // The current table is matched against the table of each translated language. Without
        // texts, or with a table that is neither of the two, the loop finds nothing and English is
        // used.
        if (current && tables && tables->getLangTable(language) == current) {
            return language;
        }
    }
    return "en";
}

OptBytes toBytes(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return Bytes(text->begin(), text->end());
}

}  // namespace

// The constructor reads this list by position: 0 to 2 are style sheets, 3 and 4 scripts, 5 to 8
// fonts, 9 to 11 images and 12 the sprite. An entry added or moved here needs the constructor's
// indexes changed with it.
const std::vector<std::string>& WebGuiViews::assetNames() {
    static const std::vector<std::string> names = {
        "/style.css",          "/style2.css",           "/style_ios.css",    "/jquery.js",
        "/vorn.js",            "/poppins_medium.ttf",   "/poppins_semibold.ttf", "/poppins_bold.ttf",
        "/poppins_italic.ttf", "/bcg_home_0.jpg",       "/bcg_home_in.jpg",  "/bcg_home_2.png",
        "/sprite.svg"};
    return names;
}

WebGuiViews::WebGuiViews(const ResourceLoader& resources, const MakeScreens& make)
    : screens_(make ? make(*this) : std::make_unique<Screens>(*this)) {
    // The screens were made from this object before this body ran, so a make function finds
    // neither the assets nor the tab control in place yet.
    auto& assets = screens_->context().assets();
    const auto& names = assetNames();
    std::string css;
    for (std::size_t i = 0; i < 3; ++i) {
        // The sheets are joined in list order. Of two rules with equal weight the later one wins
        // in CSS, so the order decides how the page looks.
        css += readAsset(resources, names[i]).value_or(std::string());
    }
    assets.setFileCss(std::move(css));
    assets.setFilejQuery(readAsset(resources, names[3]).value_or(std::string()));
    assets.setFileJs(readAsset(resources, names[4]).value_or(std::string()));
    // A missing font or image keeps its place with an empty entry.
    for (std::size_t i = 5; i < 12; ++i) {
        auto bytes = toBytes(readAsset(resources, names[i]));
        if (i < 9) {
            assets.addFileFont(bytes ? std::move(bytes) : Bytes());
        } else {
            assets.addFileImg(bytes ? std::move(bytes) : Bytes());
        }
    }
    assets.setFileSprite(readAsset(resources, names[12]).value_or(std::string()));
    assets.setFileGuide("en", readAsset(resources, "/guide.html").value_or(std::string()));
    for (const std::string_view language : TRANSLATED_LANGUAGES) {
        // English files carry no suffix and the others do: "cz" gives "/guide-cz.html" and
        // "/licences-cz.html".
        const std::string suffix = "-" + std::string(language) + ".html";
        assets.setFileGuide(language, readAsset(resources, "/guide" + suffix).value_or(std::string()));
        assets.setFileLicences(language, readAsset(resources, "/licences" + suffix).value_or(std::string()));
    }
    assets.setFileLicences("en", readAsset(resources, "/licences.html").value_or(std::string()));
    // Each tab its own content view: the tab set tells the views' binding
    // (the main form's, once it is attached) of every change.
    screens_->tabStrip().setTabControl(std::make_shared<ViewTabControl>(screens_.get(), [this] {
        // Looked up at each call and not captured, so a binding set after construction is found,
        // and after close() the result is null.
        std::lock_guard lock(hostMutex_);
        return tabViews_;
    }));
}

WebGuiViews::~WebGuiViews() { close(); }

// Takes the object down in a fixed order: the discovery thread, the host's handlers, the screens,
// then the core environment. The thread and the handlers use this object and its screens, so they
// have to be finished before the screens go.
void WebGuiViews::close() {
    // The destructor calls close() again. The exchange lets the first call do the work and turns
    // later ones into nothing, even from two threads.
    if (closed_.exchange(true)) {
        return;
    }
    stopDiscovery();
    // Released outside the lock: the host's end waits for its thread, which
    // may be deciding a navigation under this lock.
    std::shared_ptr<WebHost> host;
    std::map<WebHost::ViewId, std::shared_ptr<CustomBrowserComponent>> clients;
    {
        std::lock_guard lock(hostMutex_);
        // Swapped into a local, so the clients end with the function and not under hostMutex_.
        clients.swap(looseClients_);
        tabViews_.reset();
        form_.reset();
        controlClient_.reset();
        host = std::move(host_);
        host_.reset();
    }
    unbind(host);
    screens_->cleanup();  // a thread waiting in a dialog gets its answer and can end
    screens_->context().shutdown();
    std::shared_ptr<VornCoreEnv> env;
    {
        std::lock_guard lock(envMutex_);
        // Moved out, so that the environment, if this was its last owner, is destroyed after
        // envMutex_ is released.
        env = std::move(coreEnv_);
        coreEnv_.reset();
    }
}

// ---- the host

void WebGuiViews::unbind(const std::shared_ptr<WebHost>& host) {
    if (!host) {
        return;
    }
    host->setSchemeHandler(nullptr);
    host->setNavigationHandler(nullptr);
    // A call that had taken a handler before runs on the UI thread: wait for it.
    if (!host->isUiThread()) {
        host->runOnUiThreadAndWait([] {});
    }
}

void WebGuiViews::setHost(std::shared_ptr<WebHost> host) {
    if (host) {
        // The handlers hold a bare pointer to this object, so a host must be unbound before the
        // object goes. They are installed before the host is stored, so a host taken from
        // getHost() already answers.
        host->setSchemeHandler([this](const WebHost::ViewId& view, const std::string& url) {
            return VornDirectiveScheme::answer(*screens_, view, url);
        });
        host->setNavigationHandler([this](const WebHost::ViewId& view, const WebHost::Navigation& navigation) {
            return view == WebHost::CONTROL_VIEW ? decideControl(navigation.url) : decideContent(view, navigation);
        });
    }
    std::shared_ptr<WebHost> before;
    {
        std::lock_guard lock(hostMutex_);
        before = std::exchange(host_, std::move(host));
        // If the same host is set again, it must not be unbound below, as that would remove the
        // handlers installed just above.
        if (before == host_) {
            before.reset();
        }
    }
    unbind(before);
}

std::shared_ptr<Screens> WebGuiViews::screensOf(const std::shared_ptr<WebGuiViews>& gui) {
    // The result points to the screens but shares ownership of the whole object, so whoever holds
    // the screens keeps their owner alive as well.
    return gui ? std::shared_ptr<Screens>(gui, gui->screens_.get()) : nullptr;
}

std::shared_ptr<WebHost> WebGuiViews::getHost() const {
    std::lock_guard lock(hostMutex_);
    return host_;
}

void WebGuiViews::setForm(std::shared_ptr<MainFormPort> form) {
    std::lock_guard lock(hostMutex_);
    form_ = std::move(form);
}

std::shared_ptr<MainFormPort> WebGuiViews::getHtmlFormController() const {
    std::shared_ptr<MainFormPort> form;
    {
        std::lock_guard lock(hostMutex_);
        form = form_;
    }
    if (!form) {
        Log::e(TAG, "formController is null!");
    }
    return form;
}

void WebGuiViews::startScan() {
    if (const auto form = getHtmlFormController()) {
        form->startScan();
    }
}

void WebGuiViews::takeCode(const std::string& text) {
    if (const auto form = getHtmlFormController()) {
        form->takeCode(text);
    }
}

void WebGuiViews::stopScan() {
    if (const auto form = getHtmlFormController()) {
        form->stopScan();
    }
}

// Logs when there is no host and returns null, so callers still have to test the result. Where a
// missing host is not worth a log line, getHost() is used instead.
std::shared_ptr<WebHost> WebGuiViews::requireHost() const {
    auto host = getHost();
    if (!host) {
        Log::e(TAG, "formController is null!");
    }
    return host;
}

std::optional<WebHost::ViewId> WebGuiViews::contentView() const {
    const auto host = requireHost();
    return host ? host->currentContentView() : std::nullopt;
}

bool WebGuiViews::decideControl(const std::string& url) {
    std::shared_ptr<WebClientControl> client;
    {
        std::lock_guard lock(hostMutex_);
        if (!controlClient_) {
            // Made at the first decision and kept until close(). The decision itself is taken
            // after the lock is released, since it may lead back to methods that need hostMutex_.
            controlClient_ = std::make_shared<WebClientControl>(*screens_, true);
        }
        client = controlClient_;
    }
    return client->shouldNavigate(url);
}

// The client of the tab's own browser comes first. A view without such a tab gets a client made
// here and kept under the view's id, so later navigations of that view meet the same client.
std::shared_ptr<WebClient> WebGuiViews::contentClient(const WebHost::ViewId& view) {
    if (const auto tabs = screens_->tabStrip().getTabControl()) {
        if (const auto tab = tabs->getTab(view); tab && tab->getBrowser()) {
            if (auto client = tab->getBrowser()->getWebClient()) {
                return client;
            }
        }
    }
    // Held through the lookup and the creation, so two calls for one view cannot make two clients.
    std::lock_guard lock(hostMutex_);
    auto& browser = looseClients_[view];
    if (!browser) {
        browser = std::make_shared<CustomBrowserComponent>(host_, view);
        browser->setWebClient(std::make_shared<WebClient>(*screens_, browser, false));
    }
    return browser->getWebClient();
}

bool WebGuiViews::decideContent(const WebHost::ViewId& view, const WebHost::Navigation& navigation) {
    return contentClient(view)->shouldNavigate(navigation.url, navigation);
}

void WebGuiViews::useTabViews() {
    // The binding gets the host set at this moment, so setHost() has to come first.
    setTabViewBinding(std::make_shared<WebHostTabViews>(*screens_, getHost()));
    screens_->tabStrip().setTabControl(std::make_shared<ViewTabControl>(screens_.get(), [this] {
        std::lock_guard lock(hostMutex_);
        return tabViews_;
    }));
}

void WebGuiViews::setTabViewBinding(std::shared_ptr<TabViewBinding> binding) {
    std::lock_guard lock(hostMutex_);
    tabViews_ = std::move(binding);
}

void WebGuiViews::openExternalPage(const std::string& url, std::function<void()> closed) {
    if (const auto host = requireHost()) {
        host->openExternalView(url, std::move(closed));
    }
}

bool WebGuiViews::decideContent(const std::string& url) {
    const auto view = contentView();
    // Without a current content view the decision is made for the view id "0".
    return decideContent(view.value_or(std::string("0")), WebHost::Navigation{url, false});
}

// ---- rendering

bool WebGuiViews::isSimulator() const {
#ifdef VORN_TEST_HOOKS
    // True only with test hooks built in, when a Display is installed and it has no code scanner.
    // Without a Display the answer is false.
    const auto display = Display::ref.get();
    return display && !display->hasCodeScanner();
#else
    return false;
#endif
}

// Shows the control view's current screen. A simulator gets the rendered page as text, otherwise
// the view loads the page by its address. manageStyle() and manageJs() follow the same choice:
// they write the styles and script into the page for a simulator and link them otherwise.
void WebGuiViews::refreshResources() {
    Log::d(SCREENS_TAG, ".refreshResources");
    StartupSteps::reached("page asked");
    const auto host = requireHost();
    if (!host) {
        return;
    }
    if (isSimulator()) {
        host->loadHtml(std::string(WebHost::CONTROL_VIEW), screens_->renderScreen());
        return;
    }
    host->loadUrl(std::string(WebHost::CONTROL_VIEW), std::string(CONTROL_PAGE));
}

std::string WebGuiViews::manageStyle() {
    if (isSimulator()) {
        return "<style>" + screens_->context().assets().getFileCss() + "</style>";
    }
    return screens_->linkedStyle();
}

std::string WebGuiViews::manageJs() {
    if (isSimulator()) {
        return "<script type='text/javascript'>" + screens_->context().assets().getFileJs().value_or(std::string()) +
               "</script>";
    }
    return screens_->linkedJs();
}

// ---- layout and pages

void WebGuiViews::setDisplayMode(DisplayMode mode) {
    if (const auto host = requireHost()) {
        host->applyDisplayMode(mode);
    }
}

void WebGuiViews::hideBrowser() {
    Log::d(SCREENS_TAG, ".hideBrowser");
    setDisplayMode(DisplayMode::DEFAULT);
}

// Tries the program's own pages first, and these need no connection test. Any other address is
// tested, then loaded or replaced by the page that says it was not found. In each case the control
// view is refreshed at the end, so it matches the new content.
void WebGuiViews::loadContent(const std::string& address) {
    Log::d(SCREENS_TAG, ".loadPage " + LogRedact::url(address));
    if (const auto local = localPage(address)) {
        showLocalPage(address, *local);
        refreshResources();
        return;
    }
    // With no test installed, every address counts as reachable.
    const bool reachable = !connectionTest_ || connectionTest_(address);
    if (reachable) {
        const auto host = requireHost();
        const auto view = contentView();
        if (host && view) {
            host->loadUrl(*view, address);
        }
    } else {
        setPageNotFound();
    }
    // The view's own load shows the indicator from here on.
    ConnectionManager::get()->stopSpinner();
    refreshResources();
}

namespace {

// A plain page of the program's own in a content view: a heading and lines.
std::string messagePage(const std::string& title, const std::vector<std::string>& lines) {
    // The title and the lines are plain text and are escaped here, once. They can hold an address
    // or a reason that came from outside, which must not act as markup, and callers must not
    // escape them first.
    std::string page = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + HtmlText::escape(title) +
                       "</title><meta name='viewport' content='width=device-width'></head>"
                       "<body style='font-family: system-ui, sans-serif; font-size: 100%; margin: 2rem; "
                       "color: #222; overflow-wrap: anywhere'><div id='main-content'><h1>" +
                       HtmlText::escape(title) + "</h1>";
    for (const std::string& line : lines) {
        page += "<p>" + HtmlText::escape(line) + "</p>";
    }
    return page + "</div></body></html>";
}

}  // namespace

std::string WebGuiViews::pageNotFoundHtml() const {
    const auto table = screens_->context().getVornRes();
    return messagePage(resText(table, &VornRes::get_page_not_found_title),
                       {resText(table, &VornRes::get_page_not_found_text)});
}

// Gives plain text, as it also goes to the main page in showLoadError(). The escaping is left to
// messagePage().
std::string WebGuiViews::loadErrorText(const WebHost::LoadError& error) const {
    const auto table = screens_->context().getVornRes();
    // Starts with the general text, so a failure without a case of its own still gets one.
    std::optional<std::string> (VornRes::*text)() const = &VornRes::get_load_error_other;
    switch (error.failure) {
        case WebHost::LoadFailure::NAME_NOT_FOUND:
            text = &VornRes::get_load_error_name_not_found;
            break;
        case WebHost::LoadFailure::CONNECTION_REFUSED:
            text = &VornRes::get_load_error_refused;
            break;
        case WebHost::LoadFailure::UNTRUSTED_CERTIFICATE:
            text = &VornRes::get_load_error_untrusted;
            break;
        case WebHost::LoadFailure::TIMED_OUT:
            text = &VornRes::get_load_error_timed_out;
            break;
        case WebHost::LoadFailure::OTHER:
            break;
    }
    // Without a host name the whole address fills the text's "%s". With the host example.org, a
    // text such as "No answer from %s" becomes "No answer from example.org".
    const std::string host = error.host.empty() ? error.url : error.host;
    return StringUtils::replace(resText(table, text), "%s", host);
}

std::string WebGuiViews::loadErrorHtml(const WebHost::LoadError& error) const {
    const auto table = screens_->context().getVornRes();
    std::vector<std::string> lines{loadErrorText(error)};
    // The engine's own reason is added only when no specific text fits. A timeout therefore gives
    // two paragraphs, and an unclassified failure with a reason gives three.
    if (error.failure == WebHost::LoadFailure::OTHER && !error.reason.empty()) {
        lines.push_back(error.reason);
    }
    lines.push_back(resText(table, &VornRes::get_load_error_hint));
    return messagePage(resText(table, &VornRes::get_load_error_title), lines);
}

void WebGuiViews::showLoadError(const WebHost::ViewId& view, const WebHost::LoadError& error) {
    Log::d(TAG, "the page did not load: " + LogRedact::url(error.url));
    // The main page is asked first. If it takes the failure as that of joining a workspace, the
    // view gets no error page and the control view is not refreshed here.
    if (screens_->mainPage().workspaceJoinFailed(error.host, loadErrorText(error))) {
        return;
    }
    if (const auto host = getHost()) {
        host->showErrorPage(view, error.url, loadErrorHtml(error));
    }
    refreshResources();
}

std::optional<std::string> WebGuiViews::localPage(const std::string& address) const {
    const ScreenContext& context = screens_->context();
    const std::string_view language = languageOf(context.getVornRes());
    // The address has to match exactly, so one with a trailing slash or a path is not local. The
    // conditional yields a temporary string, which the const reference keeps alive to the end of
    // the function.
    const std::string& page =
        address == "https://" + context.getSupportAddress()    ? context.assets().getFileGuide(language)
        : address == "https://" + context.getLicencesAddress() ? context.assets().getFileLicences(language)
                                                               : std::string();
    // An asset that was missing at the start is an empty text. It counts as no local page, and
    // loadContent() then treats the address like any other.
    if (page.empty()) {
        return std::nullopt;
    }
    return page;
}

// Expects an address that localPage() accepted: whatever is not the guide's address is titled as
// the licences. Without a host or a current content view nothing is shown or recorded.
void WebGuiViews::showLocalPage(const std::string& address, const std::string& html) {
    const auto host = requireHost();
    const auto view = contentView();
    if (!host || !view) {
        return;
    }
    // The page is written into the view: the tab keeps the link's address,
    // titled in the interface's language, and the view's blank address is not
    // recorded.
    const bool guide = address == "https://" + screens_->context().getSupportAddress();
    const std::string title =
        resText(screens_->context().getVornRes(), guide ? &VornRes::get_guide : &VornRes::get_menu_opensource);
    if (const auto tabs = screens_->tabStrip().getTabControl()) {
        if (const auto tab = tabs->getCurrent()) {
            // If the text table has no title, the one in the page itself is used.
            tab->addHistory(title.empty() ? pageTitle(html) : std::optional<std::string>(title), address, true);
        }
    }
    host->loadHtml(*view, html);
}

// Finds only a lower-case title tag without attributes, and gives none if the opening or the
// closing tag is missing. The opening tag is 7 characters long: with it at 0 and the closing tag
// at 12, the title starts at 7 and has 12 - 0 - 7 = 5 characters.
std::optional<std::string> WebGuiViews::pageTitle(const std::string& html) {
    const std::size_t open = html.find("<title>");
    const std::size_t close = open == std::string::npos ? open : html.find("</title>", open);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return html.substr(open + 7, close - open - 7);
}

void WebGuiViews::setPageNotFound() {
    const auto host = requireHost();
    const auto view = contentView();
    if (host && view) {
        host->loadHtml(*view, pageNotFoundHtml());
    }
}

void WebGuiViews::loadMyVorn(const std::string& path) {
    const auto link = getMyVornAddressLink();
    const auto host = requireHost();
    const auto view = contentView();
    if (link && host && view) {
        // The path is appended as it is, so the slash between the two has to come from the link or
        // the path.
        host->loadUrl(*view, *link + path);
    }
    refreshResources();
}

std::optional<std::string> WebGuiViews::getContentUrl() {
    const auto host = requireHost();
    const auto view = contentView();
    return host && view ? host->getUrl(*view) : std::nullopt;
}

void WebGuiViews::browserReload() {
    // Cleared before the reload, so the page is not simply taken from the cache again. The call
    // names no view, so it concerns the host as a whole.
    clearContentCache();
    const auto host = requireHost();
    if (const auto view = contentView(); host && view) {
        host->reload(*view);
    }
}

void WebGuiViews::browserBookmark() {
    try {
        const auto host = requireHost();
        const auto view = contentView();
        if (!host || !view) {
            return;
        }
        screens_->mainPage().addBookmark(host->getUrl(*view), host->getTitle(*view), std::nullopt);
    } catch (const std::exception& error) {
        // A bookmark that cannot be added is logged, and the exception does not reach the caller.
        Log::e(TAG, "browserBookmark", error);
    }
}

// ---- device services

std::string WebGuiViews::getVersion() {
    const auto device = DeviceManager::get();
    if (!device) {
        // Without a device the result is a single blank, not an empty string.
        return " ";
    }
    // The version and, after it, the build: "1.0 (1)".
    const std::string build = device->getBuildNumber();
    return device->getBuildVersion() + (build.empty() ? std::string() : " (" + build + ")");
}

void WebGuiViews::setCoreEnv(std::shared_ptr<VornCoreEnv> env) {
    std::lock_guard lock(envMutex_);
    coreEnv_ = std::move(env);
}

std::shared_ptr<VornCoreEnv> WebGuiViews::coreEnv() const {
    std::lock_guard lock(envMutex_);
    return coreEnv_;
}

std::shared_ptr<LoginProcessor> WebGuiViews::getLoginProcessor() const {
    const auto env = coreEnv();
    if (!env) {
        Log::e(TAG, "no core environment");
        return nullptr;
    }
    return std::make_shared<LoginProcessorHtml>(*env);
}

std::shared_ptr<VornScreenPort> WebGuiViews::getWorkflow() const {
    // A workflow given to the screen context takes precedence. Otherwise the environment's io
    // object is used if it is also a VornScreenPort, and the result is null if it is not or no
    // environment is set.
    if (auto given = screens_->context().givenWorkflow()) {
        return given;
    }
    const auto env = coreEnv();
    return env ? std::dynamic_pointer_cast<VornScreenPort>(env->ioPtr()) : nullptr;
}

void WebGuiViews::executeSrcipt(const std::string& script) {
    const auto host = requireHost();
    if (const auto view = contentView(); host && view) {
        host->executeScript(*view, script);
    }
}

void WebGuiViews::clearContentCache() {
    if (const auto host = getHost()) {
        host->clearCookiesAndCache();
    }
}

OptBytes WebGuiViews::getBrowserCertificate() {
    const auto host = getHost();
    if (!host) {
        return std::nullopt;
    }
    const auto view = host->currentContentView();
    return view ? host->getCertificate(*view) : std::nullopt;
}

// ---- Bluetooth

void WebGuiViews::setBluetoothDiscovery(std::function<std::shared_ptr<BluetoothDiscovery>()> factory) {
    std::lock_guard lock(btMutex_);
    btFactory_ = std::move(factory);
}

// ---- alerts

void WebGuiViews::setUserAlert(std::shared_ptr<UserAlert> alert) {
    std::lock_guard lock(btMutex_);
    alert_ = std::move(alert);
}

// Calls one method of the alert, chosen by the member pointer. The alert is copied first, so
// btMutex_ is not held while it plays or vibrates, and without an alert nothing happens.
void WebGuiViews::withAlert(void (UserAlert::*action)()) {
    std::shared_ptr<UserAlert> alert;
    {
        std::lock_guard lock(btMutex_);
        alert = alert_;
    }
    if (alert) {
        ((*alert).*action)();
    }
}

void WebGuiViews::initSoundPlay() { withAlert(&UserAlert::playSound); }
void WebGuiViews::initVibration() { withAlert(&UserAlert::vibrateStart); }
void WebGuiViews::cancelSoundPlay() { withAlert(&UserAlert::stopSound); }
void WebGuiViews::cancelVibration() { withAlert(&UserAlert::vibrateStop); }

void WebGuiViews::setBluetoothCache(std::shared_ptr<BluetoothCache> cache) {
    std::lock_guard lock(btMutex_);
    btCache_ = std::move(cache);
}

OptBytes WebGuiViews::seenBluetoothDevice(const std::optional<std::string>& expectedDigest) {
    std::shared_ptr<BluetoothCache> cache;
    {
        std::lock_guard lock(btMutex_);
        cache = btCache_;
    }
    return cache ? cache->checkDevice(expectedDigest) : std::nullopt;
}

// btThreadMutex_ is held through the join, so a start and a stop cannot touch the thread object
// together. btMutex_ must be free by then, because the discovery's callback takes it and the join
// would never end. The join also needs run() to return after stop(). Do not call this from the
// discovery thread, which cannot join itself.
void WebGuiViews::stopDiscovery() {
    std::lock_guard threadLock(btThreadMutex_);
    std::shared_ptr<BluetoothDiscovery> action;
    {
        std::lock_guard lock(btMutex_);
        action = std::move(btAction_);
        // Cleared before the stop, so devices still reported from now on fail the callback's
        // comparison and are dropped.
        btAction_.reset();
    }
    if (action) {
        action->stop();
    }
    if (btThread_.joinable()) {
        btThread_.join();
    }
}

void WebGuiViews::initBtListening() {
    // An earlier discovery is ended first, so at most one is active. Its devices stay in the list
    // until destroyBtListening().
    stopDiscovery();
    std::lock_guard threadLock(btThreadMutex_);
    std::shared_ptr<BluetoothDiscovery> action;
    {
        std::lock_guard lock(btMutex_);
        // The factory runs under btMutex_ and must not call methods here that take it. If there is
        // no factory or it returns null, no thread is started.
        if (!btFactory_ || !(action = btFactory_())) {
            Log::d(TAG, "initBtListening: no Bluetooth discovery");
            return;
        }
        // Stored before the thread starts, as the callback accepts devices only from the action
        // stored here.
        btAction_ = action;
    }
    btThread_ = std::thread([this, action] {
        action->run([this, action](const std::vector<std::shared_ptr<DeviceInfo>>& devices) {
            Log::d(SCREENS_TAG, "New detected devices: " + std::to_string(devices.size()));
            std::shared_ptr<BluetoothCache> cache;
            {
                std::lock_guard lock(btMutex_);
                if (btAction_ != action) {
                    return;  // a stopped discovery adds nothing
                }
                // Devices are appended as reported, so one seen in two reports is in the list
                // twice.
                btList_.insert(btList_.end(), devices.begin(), devices.end());
                cache = btCache_;
            }
            if (cache) {
                // The cache is updated after the lock is released and gets just the new report,
                // not the whole list.
                cache->updateDevices(devices);
            }
        });
    });
}

void WebGuiViews::destroyBtListening() {
    // The stop comes first. A discovery still running could otherwise add devices after the list
    // was cleared.
    stopDiscovery();
    std::lock_guard lock(btMutex_);
    btList_.clear();
}

std::vector<std::shared_ptr<DeviceInfo>> WebGuiViews::getBtList() const {
    std::lock_guard lock(btMutex_);
    return btList_;
}

}  // namespace vorn
