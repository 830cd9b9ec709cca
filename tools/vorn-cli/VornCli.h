#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vorn {

class ConsoleInput;

// vorn-cli [--store DIR] [--store-wait SECONDS] [--ca-file PEM] [--yes] [--pin CODE] LAUNCH|-:
// runs one launch text ("kelmar://callback?..." or its https link; "-" reads
// it from the first line of the input, before any answer) through the
// login processor and the SOAP sender, with the client wired as the program
// wires it (engine, extension objects, local factors), shows progress on the
// error stream (each exchange's server and part names) and ends with the
// status, the final action and the return URL on the output stream.
class VornCli {
public:
    static constexpr int SUCCESS = 0;
    static constexpr int BAD_LAUNCH = 2;     // also a bad command line
    static constexpr int NO_CONNECTION = 3;  // the server cannot be reached, or an exchange failed
    static constexpr int REFUSED = 4;        // the server or the client refused the run
    // Another program kept the identity store past the wait; nothing was
    // sent (the temporary failure of sysexits: try again).
    static constexpr int STORE_IN_USE = 75;
    // SIGTERM or SIGINT during the run: 128 plus the signal's number (143, 130).
    static constexpr int SIGNALLED = 128;

    // `args` without the program name; the personal code in them is wiped
    // once read. A signal also ends a read of `in` under way.
    static int run(std::vector<std::string> args, ConsoleInput& in, std::ostream& out, std::ostream& err);
    // The same over lines of a stream.
    static int run(std::vector<std::string> args, std::istream& in, std::ostream& out, std::ostream& err);
    // Overwrites the personal code and the launch text (its keys) in the
    // process's own arguments, which every local user can read while it runs;
    // call it once they are copied.
    static void scrubArguments(int argc, char** argv);
};

}  // namespace vorn
