#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorn {

class ConsoleInput;
class LoginProcessor;

// vorn-cli [--store DIR] [--store-wait SECONDS] [--ca-file PEM] [--yes] [--pin CODE] [--verbose] LAUNCH|-:
// runs one launch text ("kelmar://callback?..." or its https link; "-" reads
// it from the first line of the input, before any answer) through the
// login processor and the SOAP sender, with the client wired as the program
// wires it (engine, extension objects, local factors), shows the screens'
// words on the error stream (with --verbose each exchange's server and part
// names too; a failed exchange always) and ends with the status, the final
// action and the return URL on the output stream. With --remove-server SPID
// in place of the launch it removes that server's identity as the settings'
// servers list does, and prints the status. --version and --help print on
// the output stream and end.
class VornCli {
public:
    static constexpr int SUCCESS = 0;
    static constexpr int BAD_LAUNCH = 2;     // also a bad command line
    // The server cannot be reached, its certificate is not trusted, or an exchange failed.
    static constexpr int NO_CONNECTION = 3;
    // The server or the client refused the run (a store that cannot be used included).
    static constexpr int REFUSED = 4;
    // Another program kept the identity store past the wait; nothing was
    // sent (the temporary failure of sysexits: try again).
    static constexpr int STORE_IN_USE = 75;
    // SIGTERM or SIGINT during the run: 128 plus the signal's number (143, 130).
    static constexpr int SIGNALLED = 128;

    // `args` without the program name; the personal code and the launch text
    // in them are wiped once read, and the run's own copies of the launch text
    // and of the authentication key once the outcome is printed. A signal also
    // ends a read of `in` under way.
    static int run(std::vector<std::string> args, ConsoleInput& in, std::ostream& out, std::ostream& err);
    // The same over lines of a stream.
    static int run(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err);
    // Hears of each run's end with its login processor, once the outcome is
    // printed and before the run's secrets are wiped (tests). None removes it.
    using RunObserver = std::function<void(const std::shared_ptr<LoginProcessor>& processor)>;
    static void setRunObserver(RunObserver observer);
    // Overwrites the personal code and the launch text (its keys) in the
    // process's own arguments, which every local user can read while it runs;
    // call it once they are copied.
    static void scrubArguments(int argc, char** argv);
};

}  // namespace vorn
