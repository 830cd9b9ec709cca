// A whole run of the client whose server replies are the fuzzer's bytes: the
// public entry, the run driver, the protocol engine and the extension
// objects over a store in memory. The operations on a held identity first
// get one from the test peer; from then on each request is answered by the
// next block of the input, and a request past the last block finds the
// connection broken.
//
// Input: a first line naming the operation ("init", "reinit", "open",
// "change", "rechange", "erase", "exuse", "secondary"), then the replies,
// separated by lines "--". The seeds are replies of the test peer, which
// the client accepts whole (see RunRig.h), so the fuzzer reaches every
// step of each exchange.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "RunRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::fuzz;
    installRunPorts();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line = input.find('\n');
    if (line == std::string_view::npos) {
        return 0;
    }
    const RunOperation* op = runOperation(input.substr(0, line));
    if (!op) {
        return 0;
    }
    input.remove_prefix(line + 1);
    std::vector<std::string_view> replies;
    for (;;) {
        const std::size_t at = input.find("\n--\n");
        replies.push_back(input.substr(0, at));
        if (at == std::string_view::npos) {
            break;
        }
        input.remove_prefix(at + 4);
    }
    FuzzRandom::restart();
    RunClient client(runSetup(*op));
    client.play(*op, scriptSender(std::move(replies), client.url()));
    return 0;
}
