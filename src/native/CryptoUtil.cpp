#include "native/CryptoUtil.h"

#include <array>
#include <string>

#include "foundation/text/Base64.h"
#include "foundation/log/Log.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

constexpr const char* TAG = "CryptoUtil";

// AlgorithmIdentifier of rsaEncryption with a NULL parameter.
constexpr std::array<std::uint8_t, 15> RSA_ALGORITHM = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                                         0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};

std::size_t lengthOctets(std::size_t length) { return length < 128 ? 1 : length < 256 ? 2 : 3; }

void writeLength(Bytes& out, std::size_t length) {
    if (length < 128) {
        out.push_back(static_cast<std::uint8_t>(length));
    } else if (length < 256) {
        out.push_back(0x81);
        out.push_back(static_cast<std::uint8_t>(length));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    }
}

}  // namespace

OptBytes CryptoUtil::generateRSAPublicKeyWithModulus(std::span<const std::uint8_t> modulus,
                                                     const OptBytes& exponent) {
    const Bytes e = exponent.value_or(Bytes{0x01, 0x00, 0x01});
    if (modulus.empty() || e.empty() || e.size() >= 128 || modulus.size() >= 0xFFF0) {
        return std::nullopt;
    }
    const bool pad = (modulus[0] & 0x80) != 0;
    const std::size_t m = modulus.size() + (pad ? 1 : 0);
    const std::size_t c = 1 + lengthOctets(m) + m + 2 + e.size();
    if (c > 0xFFFF) {
        return std::nullopt;
    }
    const std::size_t total = 1 + lengthOctets(c) + c;
    Bytes out;
    out.reserve(total);
    out.push_back(0x30);
    writeLength(out, c);
    out.push_back(0x02);
    writeLength(out, m);
    if (pad) {
        out.push_back(0x00);
    }
    out.insert(out.end(), modulus.begin(), modulus.end());
    out.push_back(0x02);
    out.push_back(static_cast<std::uint8_t>(e.size()));
    out.insert(out.end(), e.begin(), e.end());
    if (out.size() != total) {
        Log::d(TAG, "lengths mismatch: index = " + std::to_string(out.size()) + ", lenTotal = " + std::to_string(total));
        return std::nullopt;
    }
    return out;
}

OptBytes CryptoUtil::stripPublicKeyHeader(std::span<const std::uint8_t> data) {
    if (data.size() < 2 || data[0] != 0x30) {
        return std::nullopt;
    }
    std::size_t i = data[1] <= 0x80 ? 2 : 2 + (data[1] - 0x80u);
    if (i > data.size() || data.size() - i < RSA_ALGORITHM.size() + 2) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < RSA_ALGORITHM.size(); ++k) {
        if (data[i + k] != RSA_ALGORITHM[k]) {
            return std::nullopt;
        }
    }
    i += RSA_ALGORITHM.size();
    if (data[i] != 0x03) {
        return std::nullopt;
    }
    const std::uint8_t l = data[i + 1];
    const std::size_t start = l <= 0x80 ? i + 2 : i + 2 + (l - 0x80u);
    if (start >= data.size() || data[start] != 0x00) {
        return std::nullopt;
    }
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(start + 1), data.end());
}

OptBytes CryptoUtil::publicKeyFromPem(std::string_view pem) {
    constexpr std::string_view BEGIN = "-----BEGIN PUBLIC KEY-----";
    constexpr std::string_view END = "-----END PUBLIC KEY-----";
    std::string body;
    bool inside = false;
    bool kept = false;
    bool ended = false;
    std::size_t from = 0;
    while (from <= pem.size() && !ended) {
        const std::size_t to = std::min(pem.find('\n', from), pem.size());
        const std::string_view line = pem.substr(from, to - from);
        if (!inside && line == BEGIN) {
            inside = true;
        } else if (inside && line == END) {
            ended = true;
        } else if (inside) {
            body += line;
            kept = true;
        }
        from = to + 1;
    }
    if (!kept) {
        return std::nullopt;
    }
    try {
        return stripPublicKeyHeader(Base64::decode(body));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace vorn
