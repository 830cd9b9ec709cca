// vorn-cli: one launch text through the client (see VornCli.h); the main the
// program's shared object exports to its entry (main.cpp).
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <openssl/crypto.h>

#include "ConsoleInput.h"
#include "VornCli.h"
#include "platform/run/ProcessHardening.h"
#include "transport/BindingCore.h"

extern "C" int vorn_program_main(int argc, char** argv) {
    // Before anything is read: the launch text may already carry a key.
    if (!vorn::ProcessHardening::forbidCoreDumps()) {
        std::cerr << "vorn-cli: the process cannot be kept out of core dumps\n";
        return vorn::VornCli::REFUSED;
    }
    // The process ends with the command: OpenSSL's tables go with it, not
    // one by one at exit.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    // The binding key takes longer to make than everything before the first
    // request: started first, it is ready by then.
    vorn::BindingCore::powerOn();
    std::vector<std::string> args(argv + 1, argv + argc);
    vorn::VornCli::scrubArguments(argc, argv);
    // The return URL printed carries the authentication key: standard output
    // keeps no copy of it in a buffer of its own.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Read by descriptor, so that a signal also ends a wait for the user's answer.
    vorn::ConsoleInput input(STDIN_FILENO);
    return vorn::VornCli::run(std::move(args), input, std::cout, std::cerr);
}
