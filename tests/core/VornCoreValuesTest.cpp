/*
 * Checks an authentication result in which the last setter wins, a login record that shares no
 * storage with its callers, and the Schnorr helpers that take curve, digest and key length from a
 * security profile. The Schnorr test computes the signer's e and s by hand from the lower-level
 * crypto services, then passes them to VornCoreMath to derive a session key and verify the
 * signature. curveProfile builds the profiles it uses.
 */
#include <gtest/gtest.h>

#include "core/protocol/VornCoreAuthVectorResult.h"
#include "core/VornCoreMath.h"
#include "core/records/VornCoreOffLineLoginData.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {
namespace {

// The calls are member function pointers replayed in order on a new result, so the empty list
// checks the default, which does not count as success.
TEST(VornCoreValuesTest, AuthVectorResultLastSetterDecides) {
    struct Row {
        const char* name;
        std::vector<void (VornCoreAuthVectorResult::*)()> calls;
        bool success;
    };
    const std::vector<Row> rows{
        {"new result", {}, false},
        {"locked", {&VornCoreAuthVectorResult::setLocked}, false},
        {"failure", {&VornCoreAuthVectorResult::setFailure}, false},
        {"success", {&VornCoreAuthVectorResult::setSuccess}, true},
        {"success then locked", {&VornCoreAuthVectorResult::setSuccess, &VornCoreAuthVectorResult::setLocked}, false},
        {"failure then success", {&VornCoreAuthVectorResult::setFailure, &VornCoreAuthVectorResult::setSuccess}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreAuthVectorResult r;
        for (auto call : row.calls) {
            (r.*call)();
        }
        EXPECT_EQ(r.isSuccess(), row.success);
    }
}

TEST(VornCoreValuesTest, OffLineLoginDataKeepsItsOwnProviderCopy) {
    VornCoreOffLineLoginData data;
    CharArray spid = VornCoreChars::fromUtf8(std::string_view("sp"));
    data.setSpid(spid);
    // One write goes to the array passed in, the next to the array handed out; shared storage in
    // either direction would change the stored "sp".
    spid[0] = u'x';
    auto got = data.getSpid();
    (*got)[1] = u'y';
    EXPECT_EQ(data.getSpid(), OptChars(VornCoreChars::fromUtf8(std::string_view("sp"))));
}

VornCoreSecurityProfile curveProfile(const char* curve, std::int32_t keyBits) {
    VornCoreSecurityProfile p;
    p.setECGenParameterSpec(curve);
    p.setHashAlgorithm("SHA-256");
    p.setSymetricKeyLength(keyBits);
    return p;
}

TEST(VornCoreValuesTest, SchnorrWrappersTakeCurveDigestAndKeyLengthFromTheProfile) {
    EXPECT_ANY_THROW((void)VornCoreMath::genVornCommit(VornCoreSecurityProfile()));

    const auto profile = curveProfile("secp256r1", 256);
    const auto serverKey = VornCoreMath::genKeyPair(profile);
    const auto curve = *EcCurve::byName("secp256r1");
    EXPECT_TRUE(curve.multiplyGenerator(*serverKey.getSk()).equals(*serverKey.getPk()));

    const auto commit = VornCoreMath::genVornCommit(profile);
    const auto k = VornCryptoServices::genVornCommit("secp256r1");
    const Bytes message{1, 2, 3};
    Bytes hashed = message;
    const Bytes encT = k.t.getEncoded();
    hashed.insert(hashed.end(), encT.begin(), encT.end());
    const Bytes e = *VornCryptoServices::doDigest(hashed, "SHA-256");
    // With s = r - e*sk mod n, s*G + e*pk equals r*G, the commitment hashed into e, so the check
    // works without knowing r.
    const BigInteger s = k.r.subtract(BigInteger::fromByteArray(e).multiply(*serverKey.getSk())).mod(curve.order());

    const auto kdf = VornCoreMath::schnorrSig_KDF(e, s.toByteArray(), *commit.getR(), serverKey.getPk()->getEncoded(),
                                                  profile);
    EXPECT_EQ(kdf.getSessionKey()->size(), 32u);
    EXPECT_TRUE(VornCoreMath::schnorrSigVerify(e, *kdf.getT_v(), message, profile));
    // A missing digest gives false rather than an exception.
    EXPECT_FALSE(VornCoreMath::schnorrSigVerify(std::nullopt, *kdf.getT_v(), message, profile));

    // The inputs are the same except for the key length: 128 bits give 16 bytes, which must be the
    // first half of the 32-byte key above.
    const auto kdf128 = VornCoreMath::schnorrSig_KDF(e, s.toByteArray(), *commit.getR(),
                                                     serverKey.getPk()->getEncoded(), curveProfile("secp256r1", 128));
    EXPECT_EQ(*kdf128.getSessionKey(), Bytes(kdf.getSessionKey()->begin(), kdf.getSessionKey()->begin() + 16));
}

}  // namespace
}  // namespace vorn
