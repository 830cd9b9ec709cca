#pragma once

#include <cstdint>
#include <span>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Big integers on the wire: big-endian, minimal two's-complement, as peers
// send them. A leading 0x00 is kept when the top bit of a positive value is
// set; zero is one 0x00 byte.
class TwosComplement {
public:
    struct Value {
        bool negative = false;
        Bytes magnitude;  // big-endian, no leading zero bytes; empty for zero
    };

    // Minimal form of the value `negative ? -magnitude : magnitude`; the
    // magnitude may carry leading zero bytes.
    static Bytes encode(std::span<const std::uint8_t> magnitude, bool negative = false);
    static Bytes fromInt64(std::int64_t value);

    // Sign and magnitude of a two's-complement array; an empty array throws
    // IllegalArgumentException("Zero length BigInteger").
    static Value decode(std::span<const std::uint8_t> twos);

    // The same value in minimal form.
    static Bytes minimal(std::span<const std::uint8_t> twos);
};

}  // namespace vorn
