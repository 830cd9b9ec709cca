#include "native/gtk/VornDesktop.h"

#include <gtk/gtk.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/forms/HtmlFormController.h"
#include "app/launch/VornApplication.h"
#include "app/launch/VornApplicationStub.h"
#include "app/gtk/GtkDisplay.h"
#include "app/gtk/GtkModalDialog.h"
#include "crypto/entropy/EntropySeed.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/log/IExceptionListener.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/text/HtmlText.h"
#include "foundation/util/LaunchArguments.h"
#include "foundation/log/Log.h"
#include "gui/gtk/GtkUiThread.h"
#include "gui/gtk/GtkWebHost.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"
#include "gui/views/WebGuiViews.h"
#include "core/VornCoreChars.h"
#include "core/ports/VornCoreEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/run/VornCoreResult.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "native/DesktopResources.h"
#include "native/LinuxNatives.h"
#include "native/ProcessStartTime.h"
#include "native/gtk/GtkActivityIndicator.h"
#include "native/gtk/GtkDownloads.h"
#include "native/gtk/GtkFolderPicker.h"
#include "native/gtk/GtkImageGallery.h"
#include "native/gtk/GtkScanPictureSource.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/log/FixedReleaseFlag.h"
#include "platform/display/FolderPicker.h"
#include "platform/display/ImageGallery.h"
#include "platform/run/LifecycleDriver.h"
#include "platform/display/ModalDialog.h"
#include "platform/run/ProcessHardening.h"
#include "platform/run/ProgramEntry.h"
#include "platform/run/StartupSteps.h"
#include "platform/storage/Preferences.h"
#include "platform/log/ReleaseFlag.h"
#include "platform/display/ScanPictureSource.h"
#include "platform/storage/StoragePreferences.h"
#include "platform/log/StreamLogSink.h"
#include "transport/TransportSettings.h"

#ifndef VORN_APP_ID
#define VORN_APP_ID "invalid.vorn.Vorn"
#endif

namespace vorn {
namespace {

// The window's size in the platform preferences.
constexpr std::string_view WINDOW_WIDTH = "windowWidth";
constexpr std::string_view WINDOW_HEIGHT = "windowHeight";

// When main began, for the first-screen line where /proc cannot tell when the process did.
gint64 processBegan = 0;

// Waits for the fonts and one frame; the length of the page's text.
constexpr const char* FIRST_SCREEN_SHOWN =
    "await document.fonts.ready;"
    "await new Promise(function (done) { requestAnimationFrame(function () { setTimeout(done, 0); }); });"
    "return document.body ? document.body.innerText.length : 0;";

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// Two spellings of one folder (a link, a relative part) are one store.
bool sameStore(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(a, ignored) == std::filesystem::weakly_canonical(b, ignored);
}

// The arguments of a start handed over; they may hold a launch text, so
// GLib's copy is wiped before it is freed, and the caller's copies wipe
// themselves.
struct HandedArguments {
    std::vector<std::string> args;
    ~HandedArguments() {
        for (std::string& arg : args) {
            SecureBytes::wipe(arg);
        }
    }
};

void argumentsOf(GApplicationCommandLine* commandLine, HandedArguments& into) {
    int count = 0;
    gchar** argv = g_application_command_line_get_arguments(commandLine, &count);
    into.args.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (int i = 1; i < count; ++i) {
        into.args.emplace_back(argv[i]);
    }
    for (int i = 0; i < count; ++i) {
        SecureBytes::wipe(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(argv[i]), std::strlen(argv[i])));
    }
    g_strfreev(argv);
}

}  // namespace

VornDesktop::VornDesktop(DesktopOptions options) : options_(std::move(options)) {}

VornDesktop::~VornDesktop() {
    if (application_ != nullptr) {
        g_object_unref(application_);
    }
}

int VornDesktop::main(int argc, char** argv) {
    processBegan = g_get_monotonic_time();
    if (std::getenv("VORN_FIRST_SCREEN") != nullptr) {
        StartupSteps::begin(ProcessStartTime::millisSinceStart().value_or(0));
        StartupSteps::reached("main");
    }
    // Before anything is read: a launch text may already carry a key.
    if (!ProcessHardening::forbidCoreDumps()) {
        std::cerr << "vorn: the process cannot be kept out of core dumps\n";
        return 1;
    }
    // Before the bus: the launch text leaves the arguments every local user
    // can read; the program and a running one get the copies.
    LaunchArguments arguments(argc, argv);
    std::string error;
    std::optional<DesktopOptions> options = DesktopOptions::parse(arguments.args(), error);
    if (!options) {
        // Refused here, so nothing reaches a running program.
        std::cerr << "vorn: " << error << "\n" << DesktopOptions::usage();
        return DesktopOptions::EXIT_USAGE;
    }
    // Answered here, by this process alone: nothing starts, nothing reaches a running program.
    if (options->help || options->version) {
        std::cout << (options->help ? DesktopOptions::usage() : DesktopOptions::versionLine());
        return DesktopOptions::EXIT_OK;
    }
    VornDesktop desktop(std::move(*options));
    return desktop.run(arguments.argc(), arguments.argv());
}

int VornDesktop::run(int argc, char** argv) {
    const std::string id = DesktopOptions::applicationId(VORN_APP_ID, options_.instance);
    application_ = gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(application_, "startup", G_CALLBACK(&VornDesktop::onStartup), this);
    g_signal_connect(application_, "command-line", G_CALLBACK(&VornDesktop::onCommandLine), this);
    // Registered first: the program that is the running one has parsed its
    // arguments already, so GLib is given its name alone and makes no copy of
    // the launch text, which would be freed unwiped. A start that hands over
    // passes them all on the bus and ends.
    if (g_get_prgname() == nullptr && argc > 0) {
        gchar* name = g_path_get_basename(argv[0]);
        g_set_prgname(name);
        g_free(name);
    }
    int given = argc;
    GError* notRegistered = nullptr;
    if (g_application_register(G_APPLICATION(application_), nullptr, &notRegistered) &&
        !g_application_get_is_remote(G_APPLICATION(application_))) {
        given = std::min(argc, 1);
        // Nor are the copies of the arguments needed any more: the launch
        // text is in the options until the keeper takes it.
        for (int i = 1; i < argc; ++i) {
            if (ProgramEntry::holdsLaunchText(argv[i])) {
                SecureBytes::wipe(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(argv[i]), std::strlen(argv[i])));
            }
        }
    }
    g_clear_error(&notRegistered);
    const int status = g_application_run(G_APPLICATION(application_), given, argv);
    finish();
    if (failure_) {
        std::cerr << "vorn: start-up failed: " << *failure_ << "\n";
        return status == 0 ? 1 : status;
    }
    return status;
}

void VornDesktop::onStartup(GApplication* application, void* /*data*/) {
    // Only the primary gets here, with GTK initialised on this thread.
    StartupSteps::reached("toolkit");
    GtkUiThread::adoptCurrentThread();
    if (g_application_get_dbus_connection(application) == nullptr) {
        std::cerr << "vorn: no session bus: this program runs alone and takes no launch texts from others\n";
    }
}

int VornDesktop::onCommandLine(GApplication* /*application*/, GApplicationCommandLine* commandLine, void* data) {
    auto* self = static_cast<VornDesktop*>(data);
    if (g_application_command_line_get_is_remote(commandLine)) {
        return self->handOver(commandLine);
    }
    if (!self->started_) {
        self->started_ = true;
        try {
            self->start();
        } catch (const std::exception& error) {
            std::cerr << "vorn: start-up failed: " << error.what() << "\n";
            g_application_quit(G_APPLICATION(self->application_));
            return 1;
        }
    }
    return DesktopOptions::EXIT_OK;
}

int VornDesktop::handOver(GApplicationCommandLine* commandLine) {
    std::string error;
    HandedArguments handed;
    argumentsOf(commandLine, handed);
    const std::optional<DesktopOptions> options = DesktopOptions::parse(handed.args, error);
    if (!options) {
        // The other start checks first; this is for one that did not.
        g_application_command_line_printerr(commandLine, "vorn: %s\n", error.c_str());
        return DesktopOptions::EXIT_USAGE;
    }
    if (!driver_ || driver_->isTerminated()) {
        g_application_command_line_printerr(commandLine, "vorn: the running program is ending\n");
        return 1;
    }
    // A start that names another store is not for this program: its launch
    // would reach the wrong identities. One that names none is for the running one.
    if (options->store) {
        const char* cwd = g_application_command_line_get_cwd(commandLine);
        const std::string asked = DesktopOptions::storePath(options->store, cwd == nullptr ? std::string("/") : cwd,
                                                            std::nullopt, std::nullopt);
        if (!sameStore(asked, store_)) {
            g_application_command_line_printerr(
                commandLine,
                "vorn: the program running in this session keeps its store in %s, not in %s; nothing was handed "
                "over (start another program with --instance NAME)\n",
                store_.c_str(), asked.c_str());
            return DesktopOptions::EXIT_OTHER_STORE;
        }
    }
    if (options->launch) {
        driver_->handOverUrl(*options->launch);
    }
    if (host_ && host_->window() != nullptr) {
        gtk_window_present(host_->window());
    }
    return DesktopOptions::EXIT_OK;
}

void VornDesktop::start() {
    // The log goes to standard error; debug lines only for a test run (the
    // application turns them on unless the build counts as a release).
    LogSink::ref.set(std::make_shared<StreamLogSink>());
    Log::setImpl(std::make_shared<PlatformLog>());
#ifdef VORN_TEST_HOOKS
    if (options_.testResult) {
        ReleaseFlag::ref.set(std::make_shared<FixedReleaseFlag>(false));
    }
#endif
    std::error_code noCwd;
    const std::string store = DesktopOptions::storePath(options_.store, std::filesystem::current_path(noCwd).string(),
                                                        environment("XDG_DATA_HOME"), environment("HOME"));
    store_ = store;
    // The storage makes the folder, private to the user, or takes the one
    // there; one the user made read-only is refused, not opened up again.
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());

    auto settings = std::make_shared<TransportSettings>();
    settings->caFile = options_.caFile;
    TransportSettings::ref.set(settings);

    const auto storage = std::make_shared<DirectoryStorage>(store);
    Preferences::ref.set(std::make_shared<StoragePreferences>(storage));
    LinuxNatives::installKeychain();
    VornApplication::setEntropySources([](EntropySeed& pool) { LinuxNatives::addDeviceSeeds(pool); });
    // An error is a log line in every build: a run's failure ends on its
    // result page, and a developer's dialog would hold the login thread
    // (and every later launch) until someone closed it.
    VornApplication::setErrorListener(std::make_shared<IExceptionListener>());
    VornApplication::setStorage(storage);
    std::error_code noPath;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", noPath);
    VornApplication::setResources(std::make_shared<DesktopResources>(
        DesktopResources::locate(program, VORN_BUILT_TEXTS_DIR, VORN_BUILT_ASSETS_DIR, VORN_BUILT_PICTURES_DIR)));

    display_ = std::make_shared<GtkDisplay>();
    Display::ref.set(display_);
    ModalDialog::ref.set(std::make_shared<GtkModalDialog>([this]() -> GtkWindow* {
        return host_ ? host_->window() : nullptr;
    }));
    FolderPicker::ref.set(std::make_shared<GtkFolderPicker>());
    // The question and the chooser in the language the screens show.
    ScanPictureSource::ref.set(std::make_shared<GtkScanPictureSource>([]() -> std::shared_ptr<VornRes> {
        const auto gui = VornApplication::getWebGui();
        return gui ? gui->screens().context().getVornRes() : VornApplication::getVornRes();
    }));
    ImageGallery::ref.set(std::make_shared<GtkImageGallery>());

    GtkWebHost::Options hostOptions;
    hostOptions.dataDirectory = store + "/web";
    // Two programs side by side tell which installation each window is.
    if (options_.instance) {
        hostOptions.title = "Vorn – " + *options_.instance;
    }
    // The size the window had when the program last ended.
    const auto preferences = Preferences::ref.get();
    hostOptions.width = std::max(hostOptions.minimumWidth, preferences->getInt(WINDOW_WIDTH, hostOptions.width));
    hostOptions.height = std::max(hostOptions.minimumHeight, preferences->getInt(WINDOW_HEIGHT, hostOptions.height));
#ifdef VORN_TEST_HOOKS
    // A test of a server that never answers need not wait the whole time-out.
    if (const auto timeout = environment("VORN_TEST_LOAD_TIMEOUT_MS")) {
        hostOptions.loadTimeout = std::chrono::milliseconds(std::stol(*timeout));
    }
#endif
    // The control view's engine process starts with the window, while the
    // application wires itself, not after it.
    hostOptions.startControlEngineEarly = true;
    host_ = std::make_shared<GtkWebHost>(hostOptions);
    StartupSteps::reached("window");
    gtk_window_set_application(host_->window(), application_);
    indicator_ = std::make_shared<GtkActivityIndicator>(host_->window());
    if (options_.caFile) {
        // The web views fail on TLS errors; this authority counts for loopback hosts only.
        host_->trustAuthorityForLoopbackHosts(*options_.caFile);
    }
    downloads_ = std::make_unique<GtkDownloads>(host_->contentSession(), FolderPicker::ref.get());
    keyedDownloads_ = std::make_unique<GtkDownloads>(host_->keyedSession(), FolderPicker::ref.get());
    VornApplication::setWebHost(host_);
#ifdef VORN_TEST_HOOKS
    installTestHooks();
#endif
    if (environment("VORN_FIRST_SCREEN")) {
        reportFirstScreen();
    }

    LinuxNatives::Settings natives;
    natives.webHost = [host = std::weak_ptr<GtkWebHost>(host_)]() -> std::shared_ptr<WebHost> { return host.lock(); };
    natives.indicator = [indicator = std::weak_ptr<GtkActivityIndicator>(indicator_)](bool active) {
        if (const auto shown = indicator.lock()) {
            shown->setActive(active);
        }
    };
    VornApplicationStub::registerNatives(std::nullopt, LinuxNatives::factories(storage, natives));

    stub_ = std::make_shared<VornApplicationStub>();
    driver_ = std::make_unique<LifecycleDriver>(display_, stub_);
    display_->watchTerminationSignals(*driver_);
    display_->watchWindow(host_->window(), *driver_);

    // The application's end (a signal, the window's close) quits the main loop.
    g_application_hold(G_APPLICATION(application_));
    exitWatcher_ = std::thread([this, display = display_, application = application_] {
        display->waitForExit();
#ifdef VORN_TEST_HOOKS
        stopProbe();  // while the main loop still answers its evaluation
#endif
        GtkUiThread::post([application] { g_application_quit(G_APPLICATION(application)); });
    });

    driver_->launch(options_.launch);
    // The keeper holds the text now, in its own wiped buffer.
    options_.wipeLaunch();
    writeResult("started: yes");
}

void VornDesktop::finish() {
    if (!driver_) {
        return;
    }
    display_->unwatchTerminationSignals();
    if (!driver_->isTerminated()) {
        driver_->terminate();
    }
    driver_->runUntilExit();
    if (exitWatcher_.joinable()) {
        exitWatcher_.join();
    }
    // The task that asked to exit may still be queued.
    display_->callSeriallyAndWait([] {});
    failure_ = display_->getFailure();
#ifdef VORN_TEST_HOOKS
    stopProbe();
    HtmlFormController::setLoginObserver(nullptr);
#endif
    HtmlFormController::joinLogins();
    driver_.reset();
    stub_.reset();
    downloads_.reset();
    keyedDownloads_.reset();
    rememberWindowSize();
    indicator_.reset();
    host_.reset();
    ImageGallery::ref.set(nullptr);
    ScanPictureSource::ref.set(nullptr);
    FolderPicker::ref.set(nullptr);
    ModalDialog::ref.set(nullptr);
    Display::ref.set(nullptr);
    display_.reset();
    VornApplication::resetLocator();
    TransportSettings::ref.set(nullptr);
    writeResult("ended: yes");
}

void VornDesktop::rememberWindowSize() {
    const auto preferences = Preferences::ref.get();
    if (!host_ || host_->window() == nullptr || !preferences) {
        return;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(host_->window(), &width, &height);
    if (width > 0 && height > 0) {
        preferences->setInt(WINDOW_WIDTH, width);
        preferences->setInt(WINDOW_HEIGHT, height);
    }
}

#ifdef VORN_TEST_HOOKS
void VornDesktop::installTestHooks() {
    if (options_.testScript) {
        std::ifstream in(*options_.testScript, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            throw std::runtime_error("the test script cannot be read");
        }
        // After every load of the control view, on the GTK thread.
        host_->addWebEventListener(
            WebHost::ViewId(WebHost::CONTROL_VIEW), WebHost::ON_LOAD,
            [host = std::weak_ptr<GtkWebHost>(host_), script = text.str()](const WebHost::ViewId& view,
                                                                           const std::string&) {
                if (auto shown = host.lock()) {
                    shown->executeScript(view, script);
                }
            });
    }
    if (options_.testPage) {
        host_->addWebEventListener(WebHost::ViewId(WebHost::CONTROL_VIEW), WebHost::ON_LOAD,
                                   [this](const WebHost::ViewId&, const std::string&) { wakeProbe(); });
        // What the indicator shows is written too, when it changes.
        indicator_->setChanged([this](bool) { wakeProbe(); });
        probe_ = std::thread([this] { probePages(); });
    }
    if (options_.testResult) {
        HtmlFormController::setLoginObserver(
            [this](const HtmlFormController::LoginOutcome& outcome, const std::shared_ptr<VornCoreResult>& result) {
                const bool completed = outcome.started && result != nullptr && result->getAuthKey().has_value();
                std::string lines = std::string("final action: ") +
                                    (outcome.finalAction ? std::string(outcome.finalAction->name()) : "none");
                if (completed) {
                    // A digest only: the key itself never leaves the program.
                    const Bytes& key = *result->getAuthKey();
                    unsigned char digest[SHA256_DIGEST_LENGTH];
                    SHA256(key.data(), key.size(), digest);
                    static const char* hex = "0123456789abcdef";
                    std::string text;
                    for (unsigned char byte : digest) {
                        text += hex[byte >> 4];
                        text += hex[byte & 15];
                    }
                    lines += "\nauth key sha256: " + text;
                }
                lines += std::string("\nstatus: ") + (completed ? "OK" : "refused");
                // What the identity store holds after the run: each identity's server and state.
                if (const auto env = VornApplication::getVornCoreEnv()) {
                    VornCoreStoreEnv& store = env->getStore();
                    std::lock_guard guard(store.getStoreLock());
                    std::string held;
                    for (const auto& record : store.getMemory()) {
                        if (record) {
                            held += (held.empty() ? "" : " ") + VornCoreChars::toUtf8(record->getSpid()).value_or("") +
                                    "=" + std::string(record->getIdStatus().name());
                        }
                    }
                    lines += "\nidentities: " + held;
                }
                writeResult(lines);
            });
    }
}
#endif

#ifdef VORN_TEST_HOOKS
void VornDesktop::probePages() {
    // The page's text, whether each of the bar's five buttons leads anywhere
    // and where it is drawn, the address field's text, focus and centre, how
    // wide and high the page is laid out, where each link, button and field is
    // drawn (its id, text, title and centre), which element has the focus and
    // whether the page is laid out for good, numbered. Also written every
    // quarter second, since typing changes the page without a load.
    static const std::string script =
        "(function () {"
        "  var bar = [];"
        "  var barSpots = [];"
        "  var buttons = document.querySelectorAll('.app-button');"
        "  for (var i = 0; i < buttons.length && bar.length < 5; i++) {"
        "    var b = buttons[i];"
        "    if (b.classList.contains('tabsbar__tab')) { continue; }"
        "    bar.push(!(b.hasAttribute('disabled') || b.classList.contains('disabled')));"
        "    var spot = b.getBoundingClientRect();"
        "    barSpots.push({x: spot.left + spot.width / 2, y: spot.top + spot.height / 2});"
        "  }"
        "  var field = document.getElementById('vorn-search');"
        "  var box = field ? field.getBoundingClientRect() : null;"
        // The controls a user may click, with their centres and the command
        // each runs, and the one that has the focus with how it is drawn.
        "  var controls = [];"
        "  var all = document.querySelectorAll('a, button, input, textarea, [onclick], [role=button], [tabindex]');"
        "  for (var j = 0; j < all.length && controls.length < 200; j++) {"
        "    var c = all[j]; var r = c.getBoundingClientRect();"
        "    if (r.width === 0 || r.height === 0) { continue; }"
        "    var to = ((c.getAttribute('onclick') || '') + ' ' + (c.getAttribute('href') || '')).match(/command=([A-Z_]+)/);"
        "    controls.push({tag: c.tagName, id: c.id, cls: String(c.className && c.className.baseVal !== undefined"
        "      ? c.className.baseVal : c.className), text: (c.innerText || c.value || '').trim().slice(0, 60),"
        "      call: (c.getAttribute('onclick') || c.getAttribute('href') || ''), command: to ? to[1] : '',"
        "      x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height});"
        "  }"
        "  var a = document.activeElement;"
        "  var focus = null;"
        "  if (a && a !== document.body) {"
        "    var s = getComputedStyle(a); var ar = a.getBoundingClientRect();"
        "    var holder = a.closest('.addressbar');"
        "    focus = {tag: a.tagName, id: a.id, cls: String(a.className), text: (a.innerText || a.value || '').trim().slice(0, 60),"
        "      call: (a.getAttribute('onclick') || a.getAttribute('href') || ''), x: ar.left + ar.width / 2,"
        "      y: ar.top + ar.height / 2, h: ar.height, inBar: !!a.closest('.bg-black'),"
        "      outline: s.outlineStyle + ' ' + s.outlineWidth,"
        "      shadow: holder ? getComputedStyle(holder).boxShadow : s.boxShadow};"
        "  }"
        "  var targets = [];"
        "  var nodes = document.querySelectorAll('a, button, input');"
        "  for (var j = 0; j < nodes.length; j++) {"
        "    var n = nodes[j], r = n.getBoundingClientRect();"
        "    if (r.width > 0 && r.height > 0 && getComputedStyle(n).visibility !== 'hidden') {"
        // A picture's mark, the same on every installation that shows it.
        "      var img = n.querySelector('img'), pic = '';"
        "      if (img && img.src) { var h = 0;"
        "        for (var q = 0; q < img.src.length; q++) { h = (h * 31 + img.src.charCodeAt(q)) | 0; } pic = String(h); }"
        "      targets.push({id: n.id || '', text: (n.innerText || n.value || '').trim().slice(0, 80),"
        "                    title: n.getAttribute('title') || n.getAttribute('aria-label') || '', picture: pic,"
        "                    length: typeof n.value === 'string' ? n.value.length : 0,"
        "                    x: r.left + r.width / 2, y: r.top + r.height / 2});"
        "    }"
        "  }"
        "  var active = document.activeElement;"
        "  return JSON.stringify({text: document.body ? document.body.innerText : '', bar: bar,"
        "    width: window.innerWidth, height: window.innerHeight, scrollWidth: document.documentElement.scrollWidth,"
        // How far the page is scrolled and how tall it is, and where the bar lies in the view.
        "    scrollY: window.scrollY, scrollHeight: document.documentElement.scrollHeight,"
        "    barBox: (function (e) { if (!e) { return null; } var r = e.getBoundingClientRect();"
        "      return {top: r.top, bottom: r.bottom}; })(document.querySelector('.bg-black')),"
        "    targets: targets, barSpots: barSpots,"
        "    working: !!document.querySelector('.loading-bar__circle'),"
        // Laid out for good: its styles, pictures and fonts are in.
        "    ready: document.readyState === 'complete' && (!document.fonts || document.fonts.status === 'loaded'),"
        "    focused: !active || active === document.body ? '' : active.id ||"
        "      (function (r) { return active.tagName + '@' + Math.round(r.left) + ',' + Math.round(r.top); })"
        "      (active.getBoundingClientRect()),"
        "    search: field ? {value: field.value, focused: document.activeElement === field,"
        "             x: box.left + box.width / 2, y: box.top + box.height / 2} : null,"
        "    controls: controls, focus: focus"
        "  });"
        "})()";
    const std::shared_ptr<GtkWebHost> host = host_;
    // Tells a reader whether two looks saw one probe or two.
    std::uint64_t written = 0;
    for (;;) {
        {
            std::unique_lock lock(probeMutex_);
            probeWake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return probeWanted_ || probeStopped_; });
            if (probeStopped_) {
                return;
            }
            probeWanted_ = false;
        }
        const auto page = host->evaluate(WebHost::ViewId(WebHost::CONTROL_VIEW), script, std::chrono::seconds(2));
        if (!page) {
            continue;
        }
        const auto content = host->currentContentView();
        const auto url = content ? host->getUrl(*content) : std::nullopt;
        // What the shown content view holds, and how wide it lays its page out.
        static const std::string contentScript =
            "JSON.stringify({title: document.title, text: document.body ? document.body.innerText.slice(0, 2000) : '',"
            " width: window.innerWidth, scrollWidth: document.documentElement.scrollWidth,"
            " height: window.innerHeight, address: String(location.href)})";
        const auto shownContent = content ? host->evaluate(*content, contentScript, std::chrono::seconds(2)) : std::nullopt;
        bool progress = false;
        int width = 0;
        int height = 0;
        int allocatedWidth = 0;
        int allocatedHeight = 0;
        GtkUiThread::runAndWait([&] {
            progress = indicator_->isShown();
            gtk_window_get_default_size(host->window(), &width, &height);
            allocatedWidth = gtk_widget_get_width(GTK_WIDGET(host->window()));
            allocatedHeight = gtk_widget_get_height(GTK_WIDGET(host->window()));
        });
        const auto gui = VornApplication::getWebGui();
        // Whole or not at all: the reader never sees half a file.
        const std::string temporary = *options_.testPage + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << "content: " << url.value_or("") << "\nprogress: " << (progress ? "shown" : "hidden")
                << "\nwindow: " << width << "x" << height << "\nallocated: " << allocatedWidth << "x" << allocatedHeight
                << "\nprobe: " << ++written << "\npage: " << *page << "\n";
            out << "shown: " << shownContent.value_or("null") << "\n";
            // The tabs as the interface holds them, in their order.
            std::string tabs = "[";
            if (const auto set = gui ? gui->screens().tabStrip().getTabControl() : nullptr) {
                for (const auto& [key, tab] : set->getTabs()) {
                    tabs += std::string(tabs.size() > 1 ? ", " : "") + "{\"key\": \"" + HtmlText::scriptString(key) +
                            "\", \"url\": \"" + HtmlText::scriptString(tab->getUrl().value_or("")) +
                            "\", \"title\": \"" + HtmlText::scriptString(tab->getTitle().value_or("")) +
                            "\", \"current\": " + (set->isCurrent(*tab) ? "true" : "false") + "}";
                }
            }
            out << "tabs: " << tabs << "]\n";
            // The address field's text and caret as the client holds them.
            out << "typed: {\"text\": \""
                << HtmlText::scriptString(gui ? gui->screens().topBar().getSearchText() : std::string())
                << "\", \"position\": " << (gui ? gui->screens().topBar().getSearchPosition() : 0) << "}\n";
        }
        std::error_code ignored;
        std::filesystem::rename(temporary, *options_.testPage, ignored);
    }
}

void VornDesktop::wakeProbe() {
    std::lock_guard lock(probeMutex_);
    probeWanted_ = true;
    probeWake_.notify_all();
}

void VornDesktop::stopProbe() {
    {
        std::lock_guard lock(probeMutex_);
        probeStopped_ = true;
        probeWake_.notify_all();
    }
    if (probe_.joinable()) {
        probe_.join();
    }
}
#endif

void VornDesktop::reportFirstScreen() {
    host_->addWebEventListener(WebHost::ViewId(WebHost::CONTROL_VIEW), WebHost::ON_START,
                               [](const WebHost::ViewId&, const std::string&) { StartupSteps::reached("page started"); });
    host_->addWebEventListener(
        WebHost::ViewId(WebHost::CONTROL_VIEW), WebHost::ON_LOAD,
        [this, host = std::weak_ptr<GtkWebHost>(host_)](const WebHost::ViewId& view, const std::string&) {
            const auto shown = host.lock();
            if (!shown || firstScreenShown_) {
                return;
            }
            StartupSteps::reached("page loaded");
            shown->callAsync(view, FIRST_SCREEN_SHOWN, [this](std::optional<std::string> length) {
                if (firstScreenShown_ || !length || *length == "0") {
                    return;  // not shown yet: a later load tells
                }
                firstScreenShown_ = true;
                StartupSteps::reached("first screen");
                StartupSteps::end();
                // From the process's start, so that the loading before main counts.
                const std::int64_t shownAfter = ProcessStartTime::millisSinceStart().value_or(
                    (g_get_monotonic_time() - processBegan) / 1000);
                std::cerr << "first screen shown " << shownAfter << std::endl;
            });
        });
}

void VornDesktop::writeResult(const std::string& line) {
#ifdef VORN_TEST_HOOKS
    if (options_.testResult) {
        std::ofstream out(*options_.testResult, std::ios::app);
        out << line << "\n";
    }
#else
    (void)line;
#endif
}

}  // namespace vorn
