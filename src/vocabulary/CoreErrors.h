#pragma once

#include <string_view>

namespace vorn {

// The fixed texts that the core's errors carry; each long text ends in one blank.
struct CoreErrors {
    static constexpr std::string_view UNSUPPORTED_FEATURE = "VORN Core - unsupported feature ";
    static constexpr std::string_view CRYPTOGRAPHIC_ERROR = "VORN Core - cryptographic error ";
    static constexpr std::string_view CRYPTO_ERR = "CRYPTO_ERR";
    static constexpr std::string_view SECONDARY_COMMUNICATION_ERROR = "VORN Core - secondary communication error ";
};

}  // namespace vorn
