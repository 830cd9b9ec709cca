// Percent-decoding of arbitrary text: never crashes; a result that decodes
// without error is valid UTF-8 whenever the input was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "foundation/text/URLDecoder.h"
#include "foundation/text/URLEncoder.h"
#include "foundation/text/Utf8Check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const std::string decoded = vorn::URLDecoder::decode(text);
        if (vorn::Utf8Check::isValid(text) && !vorn::Utf8Check::isValid(decoded)) {
            std::abort();
        }
    } catch (const std::exception&) {
        // escapes that are no UTF-8: refused
    }
    // Encoding then decoding gives a UTF-8 text back unchanged.
    if (vorn::Utf8Check::isValid(text) && vorn::URLDecoder::decode(vorn::URLEncoder::encode(text)) != text) {
        std::abort();
    }
    return 0;
}
