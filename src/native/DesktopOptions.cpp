#include "native/DesktopOptions.h"

#include <filesystem>

#include "app/launch/LaunchChannel.h"
#include "foundation/bytes/SecretText.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/text/UriHelper.h"
#include "transport/LaunchTexts.h"

namespace vorn {
namespace {

// One element of a bus name: a letter, then letters, digits or underscores.
bool validInstance(const std::string& name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || name.size() > 32 || !letter(name.front())) {
        return false;
    }
    for (const char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<DesktopOptions> DesktopOptions::parse(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions options;
    error.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        std::optional<std::string>* target = nullptr;
        if (arg == "--store") {
            target = &options.store;
        } else if (arg == "--instance") {
            target = &options.instance;
        } else if (arg == "--ca-file") {
            target = &options.caFile;
#ifdef VORN_TEST_HOOKS
        } else if (arg == "--test-script") {
            target = &options.testScript;
        } else if (arg == "--test-result") {
            target = &options.testResult;
        } else if (arg == "--test-page") {
            target = &options.testPage;
#endif
        }
        if (target != nullptr) {
            if (!hasValue || args[i + 1].empty()) {
                error = "option " + arg + " needs a value";
                return std::nullopt;
            }
            *target = args[++i];
            if (target == &options.instance && !validInstance(*options.instance)) {
                error = "an instance is named by 1 to 32 letters, digits or underscores, starting with a letter";
                return std::nullopt;
            }
            continue;
        }
        if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? options.help : options.version) = true;
            continue;
        }
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (options.launch) {
            error = "only one launch text may be given";
            return std::nullopt;
        }
        // The same test the launch-URL keeper applies.
        if (!UriHelper::isUriValid(arg)) {
            error = arg.size() > UriHelper::LAUNCH_TEXT_BOUND
                        ? "not a launch URL: longer than " + std::to_string(UriHelper::LAUNCH_TEXT_BOUND) + " bytes"
                        : "not a launch URL";
            return std::nullopt;
        }
        // One the login would refuse as a bad launch text is refused here,
        // as the command line refuses it.
        if (!LaunchTexts::isRequest(SecretText(LaunchChannel::normalized(arg)).view())) {
            error = "a bad launch text: it names nothing, or gives twice where to connect or what it proves";
            return std::nullopt;
        }
        options.launch = arg;
    }
    return options;
}

void DesktopOptions::wipeLaunch() noexcept {
    if (launch) {
        SecureBytes::wipe(*launch);
        launch.reset();
    }
}

std::string DesktopOptions::usage() {
    return "usage: vorn [--instance NAME] [--store DIR] [--ca-file PEM] [LAUNCH]\n"
           "       vorn --version | --help\n"
           "  --instance NAME  a program of its own beside the default one, with its own store\n"
           "  --store DIR      the store folder (default $XDG_DATA_HOME/vorn, else ~/.local/share/vorn)\n"
           "  --ca-file PEM    a certificate authority trusted besides the system's (web views: loopback only)\n"
           "  --version        the version and build number\n"
           "  --help           these lines\n"
           "  LAUNCH           a launch URL of at most 8192 bytes; a running program takes it over\n";
}

std::string DesktopOptions::versionLine() { return "vorn " VORN_VERSION " (build " VORN_BUILD_NUMBER ")\n"; }

std::string DesktopOptions::defaultStore(const std::optional<std::string>& xdgDataHome,
                                         const std::optional<std::string>& home) {
    // An XDG directory counts only when absolute.
    if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
        return *xdgDataHome + "/vorn";
    }
    return (home && !home->empty() ? *home : std::string(".")) + "/.local/share/vorn";
}

std::string DesktopOptions::storePath(const std::optional<std::string>& store, const std::string& workingDirectory,
                                      const std::optional<std::string>& xdgDataHome,
                                      const std::optional<std::string>& home) {
    std::filesystem::path path(store ? *store : defaultStore(xdgDataHome, home));
    if (path.is_relative()) {
        path = std::filesystem::path(workingDirectory) / path;
    }
    std::string text = path.lexically_normal().string();
    // One spelling with or without a closing slash.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

std::string DesktopOptions::applicationId(const std::string& base, const std::optional<std::string>& instance) {
    return instance ? base + "." + *instance : base;
}

}  // namespace vorn
