/*
 * Gives tests a CryptoProfile whose answers are set through the constructor, so key algorithm,
 * size, curve and key agreement can be varied, or left null, for each case.
 */
#pragma once

#include "crypto/keys/CryptoProfile.h"

namespace vorn::test {

struct TestProfile : CryptoProfile {
    std::optional<std::string> keyAlgorithm;
    std::int32_t keySize = 0;
    std::optional<std::string> curve;
    std::optional<std::string> agreement;

    // The agreement name defaults to null, so cases without a key agreement can omit it.
    TestProfile(std::optional<std::string> alg, std::int32_t size, std::optional<std::string> c,
                std::optional<std::string> ka = std::nullopt)
        : keyAlgorithm(std::move(alg)), keySize(size), curve(std::move(c)), agreement(std::move(ka)) {}
    std::optional<std::string> getAsymetricKeyAlgorithm() const override { return keyAlgorithm; }
    std::int32_t getAsymetricKeySize() const override { return keySize; }
    std::optional<std::string> getECGenParameterSpec() const override { return curve; }
    std::optional<std::string> getInitKeyAgreementAlgorithmName() const override { return agreement; }
};

}  // namespace vorn::test
