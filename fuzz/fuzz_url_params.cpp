// Query parameters of arbitrary URLs: never raises, and no decoded value
// holds a space.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/util/CoreUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const vorn::CoreUtils::Params params = vorn::CoreUtils::retrieveURLParams(url);
    for (const auto& [name, value] : params) {
        if (value.find(' ') != std::string_view::npos || name.find('&') != std::string_view::npos) {
            std::abort();
        }
    }
    return 0;
}
