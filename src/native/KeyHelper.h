#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Readers of DER: lengths, and the two INTEGERs of a PKCS#1 RSAPublicKey.
// Every reader checks its bounds and answers none for what it cannot read.
class KeyHelper {
public:
    KeyHelper() = delete;

    // The definite length whose first octet is at `index`; `index` then
    // stands after the length octets. None, with `index` unchanged, for the
    // indefinite form (0x80), more than four length octets, or octets past
    // the end.
    static std::optional<std::size_t> derEncodingGetSizeFrom(std::span<const std::uint8_t> data, std::size_t& index);

    // The contents of the modulus INTEGER (its leading zero byte included)
    // and of the exponent INTEGER; none for no data or data that ends early.
    static OptBytes getPublicKeyModFromKeyData(std::span<const std::uint8_t> data);
    static OptBytes getPublicKeyExpFromKeyData(std::span<const std::uint8_t> data);
};

}  // namespace vorn
