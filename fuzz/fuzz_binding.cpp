// Arbitrary bytes as a server's answers to the posts of the proxy binding of
// one launch request (BindingRig.h): the first answer is also read and
// written back as the message it is, then the whole exchange runs through
// the binding's facade and its control.
//
// Input: the first byte picks the channel and the launch's values
// (BindingExchange), the rest are the answers, separated by lines "--".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "BindingRig.h"
#include "protocol/messages/parts/KELMARbindingResponse.h"
#include "protocol/messages/soap/SOAPUtils.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view replies(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto tree = vorn::SOAPUtils::parse(vorn::fuzz::splitBlocks(replies).front());
    vorn::KELMARbindingResponse response;
    response.deserialize(tree.get());
    (void)vorn::SOAPUtils::elementToString(*vorn::MessageFields::write(response, "r"));

    const vorn::fuzz::BindingExchange exchange(data[0], replies);
    // Every outcome reaches the environment, and a QR code shown is taken down.
    check(!exchange.env.results.empty() || !exchange.env.messages.empty());
    check(exchange.env.qrShown == exchange.env.qrCleared);
    return 0;
}
