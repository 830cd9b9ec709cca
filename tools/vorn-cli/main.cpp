// vorn-cli: one launch text through the client; see VornCli.h.
#include <iostream>
#include <string>
#include <vector>

#include "VornCli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return vorn::VornCli::run(args, std::cin, std::cout, std::cerr);
}
