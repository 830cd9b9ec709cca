#include "native/DesktopOptions.h"

#include "foundation/UriHelper.h"

namespace vorn {

std::optional<DesktopOptions> DesktopOptions::parse(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions options;
    error.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        std::optional<std::string>* target = nullptr;
        if (arg == "--store") {
            target = &options.store;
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
            error = "not a launch URL";
            return std::nullopt;
        }
        options.launch = arg;
    }
    return options;
}

std::string DesktopOptions::usage() {
    return "usage: vorn [--store DIR] [--ca-file PEM] [LAUNCH]\n"
           "  --store DIR    the client's identity file and tables (default ~/.local/share/vorn)\n"
           "  --ca-file PEM  a certificate authority trusted besides the system's, in the web views\n"
           "                 for loopback hosts only\n"
           "  LAUNCH         a launch URL; a running program takes it over\n";
}

std::string DesktopOptions::defaultStore(const std::optional<std::string>& xdgDataHome,
                                         const std::optional<std::string>& home) {
    // An XDG directory counts only when absolute.
    if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
        return *xdgDataHome + "/vorn";
    }
    return (home && !home->empty() ? *home : std::string(".")) + "/.local/share/vorn";
}

}  // namespace vorn
