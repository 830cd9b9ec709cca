#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Answers whether OpenSSL can supply a working engine for an algorithm a
// security profile names, by trial. Each answer is cached for the process
// under a service key ("MessageDigest.SHA-256", "KeyPairGenerator.EC/secp256r1",
// "Cipher.AES/CBC/PKCS5Padding/256", ...). Accepted sizes: EC 192, 224, 239,
// 256, 384, 521 (or a named curve), RSA 512 bits and more, AES 128/192/256,
// DESede 112/168, DES 56/64; only EC and RSA key pairs are offered, so what
// is answered supported can also be generated.
class JceProviderControl {
public:
    JceProviderControl() = delete;

    static bool isEngineClassNameForHash(const std::optional<std::string>& name);
    static bool isEngineClassNameForKeyPair(const std::optional<std::string>& algorithm, std::int32_t keySize,
                                            const std::optional<std::string>& curveName);
    static bool isEngineClassNameForCipher(const std::optional<std::string>& transformation);
    static bool isEngineClassNameForCipher(const std::optional<std::string>& transformation, std::int32_t keySize);
    static bool isEngineClassNameForHMac(const std::optional<std::string>& name);
    static bool isEngineClassNameForKeyAgreement(const std::optional<std::string>& name);
    static bool isEngineClassNameForSignature(const std::optional<std::string>& name);

    // For tests: the cached answer of a service key (absent: never asked),
    // and the number of trials run so far.
    static std::optional<bool> cachedAnswer(std::string_view serviceKey);
    static std::size_t trialCount();
};

}  // namespace vorn
