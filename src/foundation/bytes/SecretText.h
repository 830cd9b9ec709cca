#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/bytes/SecureBytes.h"

namespace vorn {

// A text that carries a secret (a launch text with its keys, a return
// address with the authentication key) in a self-wiping buffer: its bytes
// are wiped when it is wiped, replaced or destroyed, and a text it takes
// over is wiped in its place. The buffer is made once and never grows, so
// no copy of the text is left behind by a reallocation. Move-only; holders
// that share one text share it by pointer, so that one wipe reaches all.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text);
    // Takes the text and wipes the source.
    explicit SecretText(std::string&& text);
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&&) noexcept = default;
    SecretText& operator=(SecretText&&) noexcept = default;
    ~SecretText() = default;

    std::string_view view() const noexcept {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }
    std::size_t size() const noexcept { return bytes_.size(); }
    bool empty() const noexcept { return bytes_.empty(); }

    // An explicit copy, for a holder that keeps the text past its giver.
    SecretText clone() const { return SecretText(view()); }
    // Wipes the bytes; the text is empty from then on.
    void wipe() noexcept { bytes_.clear(); }

private:
    SecureBytes bytes_;
};

}  // namespace vorn
