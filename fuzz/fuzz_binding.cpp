// Arbitrary bytes as a server's answer to a binding request.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/messages/parts/KELMARbindingResponse.h"
#include "protocol/messages/soap/SOAPUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto tree = vorn::SOAPUtils::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    vorn::KELMARbindingResponse response;
    response.deserialize(tree.get());
    (void)vorn::SOAPUtils::elementToString(*vorn::MessageFields::write(response, "r"));
    return 0;
}
