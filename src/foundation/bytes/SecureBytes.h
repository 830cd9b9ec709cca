#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// A move-only byte buffer for secrets: wiped with OPENSSL_cleanse when cleared,
// replaced or destroyed. Never streamed or logged.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size);
    explicit SecureBytes(std::span<const std::uint8_t> data);
    explicit SecureBytes(Bytes&& data);  // takes the bytes and wipes the source
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;
    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    ~SecureBytes();

    std::uint8_t* data() noexcept { return data_.data(); }
    const std::uint8_t* data() const noexcept { return data_.data(); }
    std::size_t size() const noexcept { return data_.size(); }
    bool empty() const noexcept { return data_.empty(); }
    std::span<const std::uint8_t> view() const noexcept { return data_; }
    std::span<std::uint8_t> mutableView() noexcept { return data_; }

    // An explicit copy, for the places that must hand the secret on.
    SecureBytes clone() const;
    void clear() noexcept;

    // Wipes a buffer that held a secret.
    static void wipe(std::span<std::uint8_t> data) noexcept;
    static void wipe(Bytes& data) noexcept;
    // Wipes a text that held a secret, its whole buffer (a short text moved
    // away leaves its characters behind), and empties it.
    static void wipe(std::string& text) noexcept;
    // A secret's slot takes a new value (none empties it). The old bytes are
    // zeroed where they stand and the new ones written into the same buffer
    // where they fit, so no byte of the old secret is left behind, there or
    // in a buffer given back; the value's own copy is zeroed too.
    static void replace(OptBytes& slot, OptBytes value);

private:
    Bytes data_;
};

}  // namespace vorn
