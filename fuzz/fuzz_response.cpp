// Arbitrary bytes as a server's reply: read into the response root, then
// written back, which walks every part that was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/soap/SOAPUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tree = vorn::SOAPUtils::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    vorn::KELMARresponse response;
    response.deserialize(tree.get());
    (void)vorn::SOAPUtils::elementToString(*vorn::MessageFields::write(response, "r"));
    if (tree) {
        (void)vorn::SOAPUtils::elementToString(*tree);
    }
    return 0;
}
