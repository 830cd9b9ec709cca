#include "protocol/messages/soap/TwosComplement.h"

#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

namespace {

std::span<const std::uint8_t> stripZeros(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] == 0) {
        ++i;
    }
    return bytes.subspan(i);
}

// In place: value := 2^(8n) - value, over n bytes.
void negate(Bytes& bytes) {
    unsigned carry = 1;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        const unsigned v = static_cast<std::uint8_t>(~bytes[i]) + carry;
        bytes[i] = static_cast<std::uint8_t>(v);
        carry = v >> 8;
    }
}

}  // namespace

Bytes TwosComplement::encode(std::span<const std::uint8_t> magnitude, bool negative) {
    const auto m = stripZeros(magnitude);
    if (m.empty()) {
        return Bytes{0x00};
    }
    if (!negative) {
        Bytes out;
        out.reserve(m.size() + 1);
        if (m[0] & 0x80) {
            out.push_back(0x00);
        }
        out.insert(out.end(), m.begin(), m.end());
        return out;
    }
    // -m fits in n bytes when m <= 2^(8n-1), that is unless the top bit is set
    // with any other bit beside it.
    bool exactPowerOfTwo = m[0] == 0x80;
    for (std::size_t i = 1; exactPowerOfTwo && i < m.size(); ++i) {
        exactPowerOfTwo = m[i] == 0;
    }
    Bytes out;
    if ((m[0] & 0x80) && !exactPowerOfTwo) {
        out.push_back(0x00);
    }
    out.insert(out.end(), m.begin(), m.end());
    negate(out);
    return out;
}

Bytes TwosComplement::fromInt64(std::int64_t value) {
    const bool negative = value < 0;
    // Magnitude through unsigned arithmetic, so INT64_MIN does not overflow.
    std::uint64_t mag = negative ? (~static_cast<std::uint64_t>(value) + 1u) : static_cast<std::uint64_t>(value);
    Bytes bytes(8);
    for (int i = 7; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mag & 0xFF);
        mag >>= 8;
    }
    return encode(bytes, negative);
}

TwosComplement::Value TwosComplement::decode(std::span<const std::uint8_t> twos) {
    if (twos.empty()) {
        throw IllegalArgumentException(std::string("Zero length BigInteger"));
    }
    Value value;
    value.negative = (twos[0] & 0x80) != 0;
    Bytes bytes(twos.begin(), twos.end());
    if (value.negative) {
        negate(bytes);
    }
    const auto m = stripZeros(bytes);
    value.magnitude.assign(m.begin(), m.end());
    return value;
}

Bytes TwosComplement::minimal(std::span<const std::uint8_t> twos) {
    const Value v = decode(twos);
    return encode(v.magnitude, v.negative);
}

}  // namespace vorn
