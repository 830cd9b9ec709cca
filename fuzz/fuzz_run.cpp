// A whole run of the client over its real transport against the test peer
// behind a loopback responder: the public entry, the run driver, the
// protocol engine, the extension objects and the local-factor manager over a
// store in memory. The input is a plan (see RunWireRig.h): the operation, the
// peer's setup, which the peer proves with its own signatures, what the user
// types, and how each reply is written over HTTP. An operation on a held
// identity first gets one from the same peer, over the same wire.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RunWireRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::fuzz;
    WireRun::install();
    auto plan = parsePlan(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!plan) {
        return 0;
    }
    WireRun run(std::move(*plan));
    run.play();
    return 0;
}
