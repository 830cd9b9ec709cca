// Keys the crypto layer keeps between calls are the keys of the bytes asked
// for: by curve and encoding, never another's, and a refused encoding stays
// refused however often it comes.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "crypto/errors/CryptoOperationException.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {
namespace {

Bytes ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(KeptKeys, APointsKeyAlwaysChecksItsOwnSignaturesOnly) {
    const Bytes data = ascii("the final transcript");
    struct Signer {
        SchnorrKeyPair pair;
        Bytes point;
        OptBytes signature;
    };
    std::vector<Signer> signers;
    for (int i = 0; i < 3; ++i) {
        Signer s{VornCryptoServices::genKeyPair("secp256r1"), {}, {}};
        s.point = s.pair.publicKey.getEncoded();
        s.signature = VornCryptoServices::asymmetricSignMessage(data, s.pair.privateKey.toByteArray(), "EC",
                                                                "SHA256withECDSA", APTypeName::AP_6_UKP3, "secp256r1");
        ASSERT_TRUE(s.signature.has_value());
        signers.push_back(std::move(s));
    }
    // Each point asked for several times, the others in between: every
    // answer is that point's key.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < signers.size(); ++i) {
            for (std::size_t j = 0; j < signers.size(); ++j) {
                SCOPED_TRACE(std::to_string(round) + ": key " + std::to_string(i) + ", signature " + std::to_string(j));
                EXPECT_EQ(VornCryptoServices::isMessageAsymmetricSignatureEqual(
                              data, signers[j].signature, signers[i].point, "EC", "SHA256withECDSA",
                              APTypeName::AP_6_UKP3, "secp256r1"),
                          i == j);
            }
        }
    }
    // The same point on another curve is no key of that curve.
    EXPECT_THROW(VornCryptoServices::getEcdsaPublicKeyFromBytes(signers[0].point, "secp384r1"),
                 CryptoOperationException);
}

TEST(KeptKeys, ARefusedPointStaysRefusedAfterAGoodOneWasKept) {
    const Bytes good = VornCryptoServices::genKeyPair("secp256r1").publicKey.getEncoded();
    Bytes offCurve = good;
    offCurve.back() ^= 0x01;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_NE(VornCryptoServices::getEcdsaPublicKeyFromBytes(good, "secp256r1").get(), nullptr);
        EXPECT_THROW(VornCryptoServices::getEcdsaPublicKeyFromBytes(offCurve, "secp256r1"), CryptoOperationException);
        EXPECT_THROW(VornCryptoServices::getEcdsaPublicKeyFromBytes(Bytes{0x00}, "secp256r1"),
                     CryptoOperationException);
    }
}

// A peer's fresh agreement key is used, not kept: two agreements with
// different peers each give that peer's secret.
TEST(KeptKeys, FreshAgreementKeysGiveEachPeerItsOwnSecret) {
    struct Profile : CryptoProfile {
        std::optional<std::string> getAsymetricKeyAlgorithm() const override { return "EC"; }
        std::int32_t getAsymetricKeySize() const override { return 0; }
        std::optional<std::string> getECGenParameterSpec() const override { return std::string("secp256r1"); }
        std::optional<std::string> getInitKeyAgreementAlgorithmName() const override {
            return "ECDH/TlsPremasterSecret";
        }
    } profile;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const KeyAgreementStart first = VornCryptoServices::startKeyAgreement(profile);
        const KeyAgreementReply second = VornCryptoServices::answerKeyAgreement(first.publicKey, profile);
        EXPECT_EQ(VornCryptoServices::finishKeyAgreement(second.publicKey, *first.keyAgreement,
                                                                "ECDH/TlsPremasterSecret"),
                  second.secret);
    }
}

}  // namespace
}  // namespace vorn
