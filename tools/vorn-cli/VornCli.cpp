#include "VornCli.h"

#include <algorithm>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "CliArguments.h"
#include "ConsoleGui.h"
#include "ConsoleInput.h"
#include "app/launch/LaunchChannel.h"
#include "app/launch/VornInitAction.h"
#include "app/tables/AppPersistenceFile.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreRunEngine.h"
#include "env/VornCorePublic.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/bytes/SecretText.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/lang/VornRes.h"
#include "foundation/text/UriHelper.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoards.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/devices/DeviceManager.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/devices/HeadlessConnectionManager.h"
#include "platform/devices/LocalDeviceManager.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/storage/Storage.h"
#include "platform/run/TerminationSignals.h"
#include "transport/BindingCore.h"
#include "transport/ExchangeObserver.h"
#include "transport/HttpClient.h"
#include "transport/LoginProcessorHtml.h"
#include "transport/LaunchTexts.h"
#include "transport/TransportSettings.h"

namespace vorn {

namespace {

constexpr std::string_view PIN = CliArguments::PIN;
constexpr std::string_view STORE_WAIT = CliArguments::STORE_WAIT;
constexpr std::string_view REMOVE_SERVER = CliArguments::REMOVE_SERVER;
// In place of the launch text: its first line of standard input.
constexpr std::string_view FROM_INPUT = "-";
// The longest wait for another program that has the store.
constexpr std::int64_t MAX_STORE_WAIT_SECONDS = 600;

struct Options {
    Options() = default;
    Options(const Options&) = default;
    Options& operator=(const Options&) = default;
    // Every copy wipes its code and its launch text (the request's keys).
    ~Options() {
        if (pin) {
            SecureBytes::wipe(*pin);
        }
        SecureBytes::wipe(launch);
    }

    std::optional<std::string> store;
    std::optional<std::string> caFile;
    bool yes = false;
    std::optional<std::string> pin;
    std::int64_t storeWaitMillis = VornCoreStore::LOCK_WAIT_MILLIS;
    std::string launch;
    // In place of a launch: the server whose identity leaves this store.
    std::optional<std::string> removeServer;
    // The exchanges' trace on the error stream.
    bool verbose = false;
    bool help = false;
    bool version = false;
};

// Whole seconds from 0 to the longest wait.
std::optional<std::int64_t> secondsOf(const std::string& text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), digit)) {
        return std::nullopt;
    }
    const std::int64_t seconds = std::stoll(text);
    return seconds <= MAX_STORE_WAIT_SECONDS ? std::optional<std::int64_t>(seconds) : std::nullopt;
}

void usage(std::ostream& err) {
    err << "usage: vorn-cli [--store DIR] [--store-wait SECONDS] [--ca-file PEM] [--yes] [--pin CODE] [--verbose] "
           "LAUNCH|-\n"
           "       vorn-cli [--store DIR] [--store-wait SECONDS] [--ca-file PEM] [--yes] [--pin CODE] [--verbose]\n"
           "                --remove-server SPID\n"
           "       vorn-cli --version | --help\n"
           "  LAUNCH               a \"kelmar://callback?...\" launch text or its https link, at most 8192 bytes\n"
           "  -                    the launch text is the first line of standard input (not echoed), in no "
           "process's arguments\n"
           "  --store DIR          the store folder (default $XDG_DATA_HOME/vorn-cli, else ~/.local/share/vorn-cli)\n"
           "  --store-wait SECONDS how long to wait while another program uses the store (default 5, at most 600)\n"
           "  --ca-file PEM        certificate authorities trusted besides the system's\n"
           "  --yes                answer every question yes\n"
           "  --pin CODE           the personal code when the server asks for it (else read from standard input)\n"
           "  --remove-server SPID in place of LAUNCH: remove your identity at server SPID (asked first)\n"
           "  --verbose            each exchange's address and parameter names on the error stream\n"
           "  --version            the version and build number\n"
           "  --help               these lines\n"
           "exit status: 0 success, 2 bad launch text, 3 server unreachable, its certificate not trusted or\n"
           "             transport failed, 4 run refused (or the store cannot be used),\n"
           "             75 the identity store is in use by another program (nothing sent; try again),\n"
           "             130 or 143 ended by SIGINT or SIGTERM (the run cancelled, the store written as it left it)\n";
}

std::optional<Options> parse(std::vector<std::string>& args) {
    Options options;
    bool haveLaunch = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--store" && hasValue) {
            options.store = args[++i];
        } else if (arg == STORE_WAIT && hasValue) {
            const std::optional<std::int64_t> seconds = secondsOf(args[++i]);
            if (!seconds) {
                return std::nullopt;
            }
            options.storeWaitMillis = *seconds * 1000;
        } else if (arg == "--ca-file" && hasValue) {
            options.caFile = args[++i];
        } else if (arg == "--yes") {
            options.yes = true;
        } else if (arg == REMOVE_SERVER && hasValue && !options.removeServer) {
            options.removeServer = args[++i];
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == PIN && hasValue) {
            options.pin = args[++i];
            SecureBytes::wipe(args[i]);
        } else if (!arg.starts_with("--") && !haveLaunch) {
            options.launch = arg;
            SecureBytes::wipe(args[i]);
            haveLaunch = true;
        } else {
            return std::nullopt;
        }
    }
    if (options.help || options.version) {
        return options;
    }
    // One thing to do: a launch, or a removal.
    return haveLaunch != options.removeServer.has_value() ? std::optional<Options>(options) : std::nullopt;
}

// The store folder: a missing one is made by the storage, private to the
// user (its parents here). One there already is left as the user set it: one
// they may not write (made read-only, or on a read-only mount) is refused,
// never opened up behind their back; the storage narrows one that others may
// enter. The reason, when refused.
std::optional<std::string> prepareStore(const std::string& directory) {
    std::filesystem::path path = std::filesystem::path(directory).lexically_normal();
    if (!path.has_filename() && path.has_parent_path()) {
        path = path.parent_path();
    }
    std::error_code missing;
    // A link is the storage's to refuse as one, whatever folder it leads to.
    if (std::filesystem::is_symlink(path, missing)) {
        return std::nullopt;
    }
    if (!std::filesystem::exists(path, missing)) {
        if (path.has_parent_path()) {
            std::filesystem::create_directories(path.parent_path());
        }
        return std::nullopt;
    }
    const std::filesystem::perms mode = std::filesystem::status(path).permissions();
    const auto owner = std::filesystem::perms::owner_all;
    if ((mode & owner) != owner || ::access(path.c_str(), R_OK | W_OK | X_OK) != 0) {
        const int why = (mode & owner) != owner ? EACCES : errno;
        return "the store folder " + directory + " cannot be written (" + std::strerror(why) +
               "): it is left as it is and nothing was run; make it writable or name another with --store";
    }
    return std::nullopt;
}

std::string defaultStore() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        return std::string(data) + "/vorn-cli";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share/vorn-cli";
    }
    return ".vorn-cli";
}

// Each exchange as one line, server, what went and what came back, when
// asked for (--verbose); a failed one always.
class ProgressPrinter : public ExchangeObserver {
public:
    ProgressPrinter(std::ostream& err, bool verbose) : err_(err), verbose_(verbose) {}

    void onExchange(const ExchangeReport& report) override {
        std::lock_guard lock(mutex_);
        if (!report.ok) {
            failed_ = true;
        } else if (!verbose_) {
            return;
        }
        err_ << "vorn-cli: " << report.url << " " << report.operation;
        if (verbose_) {
            err_ << " [" << join(report.sent) << "]";
        }
        if (report.ok) {
            err_ << " -> [" << join(report.received) << "]";
        } else {
            err_ << " failed: " << report.failure.value_or("no reply");
        }
        err_ << std::endl;
    }
    bool anyFailed() const {
        std::lock_guard lock(mutex_);
        return failed_;
    }

private:
    static std::string join(const std::vector<std::string>& names) {
        std::string out;
        for (const auto& name : names) {
            out += (out.empty() ? "" : " ") + name;
        }
        return out;
    }

    mutable std::mutex mutex_;
    std::ostream& err_;
    const bool verbose_;
    bool failed_ = false;
};

// The services the run reaches through installed holders, for the life of
// one command (tests run the command in process, one after another).
class Installation {
public:
    Installation(std::shared_ptr<const TransportSettings> settings, std::shared_ptr<Storage> storage,
                 std::shared_ptr<ExchangeObserver> observer) {
        TransportSettings::ref.set(std::move(settings));
        ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>());
        Storage::ref.set(storage);
        DeviceManager::ref.set(std::make_shared<LocalDeviceManager>(storage, LocalDeviceManager::Texts{}));
        ExchangeObserver::ref.set(std::move(observer));
        VornInitAction::installRunServices();
        if (!VornProxyBindingControl::isPoweredOn()) {
            BindingCore::powerOn();
        }
    }
    ~Installation() {
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        ExchangeObserver::ref.set(nullptr);
        DeviceManager::ref.set(nullptr);
        Storage::ref.set(nullptr);
        ConnectionManager::ref.set(nullptr);
        TransportSettings::ref.set(nullptr);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
};

// The exit status a warning the user was told decides, if any.
std::optional<int> warnedStatus(const ConsoleGui& gui, const VornRes& res) {
    const auto is = [&](const std::string& warning, std::optional<std::string> (VornRes::*key)() const) {
        const std::optional<std::string> text = (res.*key)();
        return text && *text == warning;
    };
    for (const std::string& warning : gui.warnings()) {
        if (is(warning, &VornRes::get_store_in_use)) {
            return VornCli::STORE_IN_USE;
        }
        if (is(warning, &VornRes::get_qr_error)) {
            return VornCli::BAD_LAUNCH;
        }
        // A server whose certificate is not trusted is one the transport
        // failed to reach.
        if (is(warning, &VornRes::get_connection_error) || is(warning, &VornRes::get_reason_failure_comm_error) ||
            is(warning, &VornRes::get_certificate_error)) {
            return VornCli::NO_CONNECTION;
        }
    }
    return std::nullopt;
}

// The exit status from what the user was told and what came back.
int outcomeOf(std::int32_t started, const ConsoleGui& gui, const ProgressPrinter& progress, const VornRes& res,
              const LoginProcessor& processor) {
    if (const std::optional<int> warned = warnedStatus(gui, res)) {
        return *warned;
    }
    if (started == 0) {
        return gui.warnings().empty() ? VornCli::BAD_LAUNCH : VornCli::REFUSED;
    }
    if (progress.anyFailed()) {
        return VornCli::NO_CONNECTION;
    }
    if (!gui.warnings().empty() || gui.finished() != true || !processor.getResult()) {
        return VornCli::REFUSED;
    }
    return VornCli::SUCCESS;
}

const char* statusText(int code) {
    switch (code) {
        case VornCli::SUCCESS:
            return "OK";
        case VornCli::BAD_LAUNCH:
            return "bad launch text";
        case VornCli::NO_CONNECTION:
            return "no connection";
        case VornCli::STORE_IN_USE:
            return "store in use";
        default:
            return "refused";
    }
}

// The text table's and the pictures' folders: the installed programs', else the build tree's.
struct ResourceFolders {
    std::filesystem::path texts;
    std::filesystem::path pictures;
};

ResourceFolders resourceFolders() {
    std::error_code noPath;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", noPath);
    if (const std::optional<std::filesystem::path> shared = DirectoryResourceLoader::installedBeside(program)) {
        return {*shared, *shared};
    }
    return {VORN_RESOURCE_DIR, VORN_PICTURE_DIR};
}

std::mutex observerMutex;

VornCli::RunObserver& observerSlot() {
    static VornCli::RunObserver observer;
    return observer;
}

VornCli::RunObserver runObserver() {
    std::lock_guard lock(observerMutex);
    return observerSlot();
}

// The removal of one server's identity, as the settings' servers list makes it.
int removeServer(const std::string& spid, const VornCoreEnv& env, const std::shared_ptr<AppPersistenceFile>& tables,
                 const ConsoleGui& gui, const VornRes& res, const std::atomic<int>& signalled, std::ostream& out) {
    std::shared_ptr<VornProviderRecord> provider = tables->getProviderBySpId(spid);
    if (!provider) {
        provider = std::make_shared<VornProviderRecord>();
        provider->setName(spid);
    }
    const auto processor = std::make_shared<LoginProcessorHtml>(env);
    LoginProcessor::setVornStatus(true);
    const bool kept = processor->deleteSP(provider);
    tables->stop();
    if (const int number = signalled.load(); number != 0) {
        out << "status: ended by signal " << number << "\n" << std::flush;
        return VornCli::SIGNALLED + number;
    }
    // A store another program holds is tried again, as for a launch; a
    // removal the user declined or the server refused is not.
    const int code = kept ? (warnedStatus(gui, res) == VornCli::STORE_IN_USE ? VornCli::STORE_IN_USE : VornCli::REFUSED)
                          : VornCli::SUCCESS;
    out << "status: " << statusText(code) << "\n" << std::flush;
    return code;
}

}  // namespace

void VornCli::setRunObserver(RunObserver observer) {
    std::lock_guard lock(observerMutex);
    observerSlot() = std::move(observer);
}

void VornCli::scrubArguments(int argc, char** argv) {
    // Read as the parser reads them, so that only the code and the launch text are touched.
    ProgramEntry::blankSecrets(argc, argv, CliArguments::RULES);
}

int VornCli::run(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    ConsoleInput input(in);
    return run(std::move(args), input, out, err);
}

int VornCli::run(std::vector<std::string> args, ConsoleInput& in, std::ostream& out, std::ostream& err) {
    std::optional<Options> options = parse(args);
    if (!options) {
        usage(err);
        return BAD_LAUNCH;
    }
    if (options->help) {
        usage(out);
        return SUCCESS;
    }
    if (options->version) {
        out << "vorn-cli " VORN_VERSION " (build " VORN_BUILD_NUMBER ")\n";
        return SUCCESS;
    }
    // SIGTERM and SIGINT end the run as the user's recall does: the run's own
    // cancel, the exchange it waits on is dropped, a wait for the store or for
    // the user's answer ends unanswered; the store is then written as the run
    // left it. A step the server has not seen yet still sends its request
    // first (the run's cancel waits for it). A second signal ends the process
    // at once.
    std::atomic<int> signalled{0};
    const TerminationSignals signals([&signalled, &in](int number) {
        if (signalled.exchange(number) != 0) {
            std::_Exit(SIGNALLED + number);
        }
        VornCorePublic::cancelAll();
        HttpClient::abortExchangesUnderWay();
        VornCoreStore::endWaitsUnderWay();
        in.interrupt();
    });
    // The text table is the longest read before the first request and needs
    // nothing else: it is read while the rest is set up.
    const ResourceFolders folders = resourceFolders();
    std::future<std::shared_ptr<VornRes>> texts = std::async(std::launch::async, [&folders] {
        return VornRes::fromResource(DirectoryResourceLoader(folders.texts));
    });
    if (options->launch == FROM_INPUT) {
        // Given this way, the text is in no process's arguments.
        // A byte past the bound is enough to refuse it: the rest is not read.
        std::optional<std::string> line = in.secretLine(UriHelper::LAUNCH_TEXT_BOUND + 1);
        if (const int number = signalled.load(); number != 0) {
            if (line) {
                SecureBytes::wipe(*line);
            }
            out << "status: ended by signal " << number << "\n";
            return SIGNALLED + number;
        }
        if (!line || line->empty()) {
            err << "vorn-cli: no launch text on standard input\n";
            usage(err);
            return BAD_LAUNCH;
        }
        options->launch.swap(*line);
        SecureBytes::wipe(*line);
    }
    try {
        const std::string directory = options->store.value_or(defaultStore());
        if (const std::optional<std::string> refusal = prepareStore(directory)) {
            err << "vorn-cli: " << *refusal << "\n";
            return REFUSED;
        }

        auto settings = std::make_shared<TransportSettings>();
        settings->caFile = options->caFile;
        const auto storage = std::make_shared<DirectoryStorage>(directory);
        const auto progress = std::make_shared<ProgressPrinter>(err, options->verbose);
        const Installation installation(settings, storage, progress);

        const auto params = std::make_shared<VornBuildParamsInstalled>();
        const auto disc = std::make_shared<VornStoreDiscPlatform>(params, storage);
        const auto tables = std::make_shared<AppPersistenceFile>(disc);
        tables->load();
        std::shared_ptr<VornRes> res = texts.get();
        if (!res) {
            err << "vorn-cli: the text table cannot be read from " << folders.texts.string() << "\n";
            return REFUSED;
        }
        const auto gui = std::make_shared<ConsoleGui>(err, in, options->yes, tables, std::move(options->pin));
        gui->setTexts(res);
        if (options->pin) {
            SecureBytes::wipe(*options->pin);  // what the move left
        }
        // The keyboards' built-in pictures, for a personal factor on the PIN keyboard.
        const auto pictures = std::make_shared<ImageProcessorHtml>(
            std::make_shared<DirectoryResourceLoader>(folders.pictures), disc);
        const auto boards = std::make_shared<PictureBoards>(pictures);
        const auto workflow = std::make_shared<VornUserWorkflowDevice>(gui, boards, disc, tables, res);
        const auto store = std::make_shared<VornCoreStore>(disc, workflow, params, boards);
        store->shareWith(tables);
        store->setLockWaitMillis(options->storeWaitMillis);
        store->setWaitNotice(
            [&err] { err << "vorn-cli: the identity store is in use by another program; waiting" << std::endl; });
        const VornCoreEnv env(store, workflow);
        workflow->setVornCoreEnv(env);
        workflow->setLaunchText([](const VornCoreInput& input) { return LaunchTexts::inputToString(input); });
        if (store->switchOn() < 0) {
            err << "vorn-cli: the identity file in " << directory << " cannot be read\n";
            return REFUSED;
        }

        if (options->removeServer) {
            return removeServer(*options->removeServer, env, tables, *gui, *res, signalled, out);
        }
        const SecretText text(LaunchChannel::normalized(options->launch));
        SecureBytes::wipe(options->launch);
        const VornInputType channel = LaunchChannel::of(text.view(), false);
        const auto processor = std::make_shared<LoginProcessorHtml>(env);
        LoginProcessor::setVornStatus(true);
        const std::int32_t started = signalled.load() == 0 ? processor->startAuthentication(text.view(), channel) : 0;
        tables->stop();
        gui->flushHeading();

        if (const int number = signalled.load(); number != 0) {
            out << "status: ended by signal " << number << "\n";
            return SIGNALLED + number;
        }
        const int code = outcomeOf(started, *gui, *progress, *res, *processor);
        const auto& result = processor->getResult();
        out << "status: " << statusText(code) << "\n";
        out << "final action: "
            << (result && result->getVornFinalAction() ? result->getVornFinalAction()->name() : std::string("none"))
            << "\n";
        out << "return URL: ";
        if (const auto& url = processor->getReturnUrl()) {
            out << *url;
        } else {
            out << "none";
        }
        out << "\n" << std::flush;
        if (const RunObserver observer = runObserver()) {
            observer(processor);
        }
        // Printed: the run's copies of the launch text and of the key go.
        processor->endRun();
        return code;
    } catch (const std::exception& error) {
        err << "vorn-cli: " << error.what() << "\n";
        return REFUSED;
    }
}

}  // namespace vorn
