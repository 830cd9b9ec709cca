#include "foundation/bytes/SecretText.h"

#include <cstdint>
#include <span>

namespace vorn {

SecretText::SecretText(std::string_view text)
    : bytes_(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {}

SecretText::SecretText(std::string&& text) : SecretText(std::string_view(text)) { SecureBytes::wipe(text); }

}  // namespace vorn
