/*
 * Checks the elliptic-curve Schnorr calls of VornCryptoServices from both sides. serverSign plays
 * the signing server; schnorrSig_KDF must then recover its commitment point from e, s and the
 * public key and derive a session key with the caller's nonce r, and schnorrSigVerify hashes the
 * message again with that recovered point. The client direction is checked through the proof
 * equation, and random scalars and point encodings through their ranges and sizes. Server keys and
 * nonces are fixed, while commits and client key pairs are drawn anew on each run.
 */
#include <gtest/gtest.h>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

using test::ascii;
using test::hex;

// A test server: key xs (public G·xs) signs m with nonce k as
// e = H(m || enc(k·G)), s = (k - e·xs) mod n, s sent as two's complement.
struct ServerSignature {
    Bytes e;
    Bytes s;
    Bytes publicKey;
    EcPoint commitment;
};

ServerSignature serverSign(const EcCurve& curve, const BigInteger& xs, const BigInteger& k, const Bytes& m,
                           const char* digest) {
    const EcPoint g = curve.generator();
    const EcPoint kG = g.multiply(k);
    const Bytes e = CryptoAdapter::digestOf(digest, m, kG.getEncoded());
    // fromByteArray reads two's complement, so a digest whose first byte is 0x80 or more becomes a
    // negative number. The verifying side must read e the same way, or it would recover a
    // different point.
    const BigInteger eValue = BigInteger::fromByteArray(e);
    // The difference may be negative or far above n; mod brings it into 0..n-1. With n = 11, k =
    // 7, e = 3 and xs = 5: 7 - 15 = -8, so s = 3, and s + e·xs = 18 gives k = 7 again mod 11.
    const BigInteger s = k.subtract(eValue.multiply(xs)).mod(curve.order());
    return ServerSignature{e, s.toByteArray(), g.multiply(xs).getEncoded(), kG};
}

TEST(VornCryptoServicesSchnorr, TestServerSignaturePassesAndFailsOnOneByte) {
    // Two prime-field curves and one binary-field curve, so point arithmetic is exercised in both
    // kinds of field.
    for (const char* name : {"secp256r1", "secp384r1", "sect283k1"}) {
        SCOPED_TRACE(name);
        const EcCurve curve = *VornCryptoServices::getEcSpec(name);
        const BigInteger xs = BigInteger::fromUnsigned(hex("1f2e3d4c5b6a79881726354453627180"));
        const BigInteger k = BigInteger::fromUnsigned(hex("0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d"));
        const Bytes m = ascii("server step transcript");
        const ServerSignature sig = serverSign(curve, xs, k, m, "SHA-256");
        const SchnorrCommit commit = VornCryptoServices::genVornCommit(name);
        const SchnorrKdf kdf =
            VornCryptoServices::schnorrSig_KDF(sig.e, sig.s, commit.r, sig.publicKey, name, "SHA-256", 128);
        // The server's k is never handed over: s·G + e·X = (k - e·xs)·G + e·xs·G = k·G, so the
        // recovered point must be the commitment itself.
        EXPECT_TRUE(kdf.tV.equals(sig.commitment));
        EXPECT_TRUE(VornCryptoServices::schnorrSigVerify(sig.e, kdf.tV, m, "SHA-256"));
        Bytes changed = m;
        changed[0] ^= 0x01;
        EXPECT_FALSE(VornCryptoServices::schnorrSigVerify(sig.e, kdf.tV, changed, "SHA-256"));
        // A missing challenge is answered with false, not with an exception.
        EXPECT_FALSE(VornCryptoServices::schnorrSigVerify(std::nullopt, kdf.tV, m, "SHA-256"));
        // The session key is H(enc(T·r)) cut to 16 bytes.
        Bytes expected = CryptoAdapter::digestOf("SHA-256", sig.commitment.multiply(commit.r).getEncoded());
        expected.resize(16);
        EXPECT_EQ(kdf.sessionKey, expected);
    }
}

TEST(VornCryptoServicesSchnorr, SessionKeyCuts) {
    const char* name = "secp256r1";
    const EcCurve curve = *VornCryptoServices::getEcSpec(name);
    const ServerSignature sig = serverSign(curve, BigInteger(12345), BigInteger(67890), ascii("m"), "SHA-256");
    const BigInteger r(424242);
    const Bytes h = CryptoAdapter::digestOf("SHA-256", sig.commitment.multiply(r).getEncoded());
    struct Row {
        std::int32_t bits;
        std::size_t length;
    };
    // The length is bits / 8 in whole bytes: 128 gives 16, and 7 gives 0. 512 asks for 64 bytes
    // although SHA-256 yields 32, so bytes 32 to 63 must be zero.
    for (const Row row : {Row{128, 16}, Row{512, 64}, Row{7, 0}, Row{0, 0}}) {
        SCOPED_TRACE(row.bits);
        const SchnorrKdf kdf = VornCryptoServices::schnorrSig_KDF(sig.e, sig.s, r, sig.publicKey, name, "SHA-256", row.bits);
        ASSERT_EQ(kdf.sessionKey.size(), row.length);
        for (std::size_t i = 0; i < row.length; ++i) {
            EXPECT_EQ(kdf.sessionKey[i], i < h.size() ? h[i] : 0);
        }
    }
    EXPECT_THROW(VornCryptoServices::schnorrSig_KDF(sig.e, sig.s, r, sig.publicKey, name, "SHA-256", -8),
                 IllegalArgumentException);
    EXPECT_THROW(VornCryptoServices::schnorrSig_KDF(Bytes{}, sig.s, r, sig.publicKey, name, "SHA-256", 128),
                 IllegalArgumentException);
}

TEST(VornCryptoServicesSchnorr, ProofEquationHoldsAlsoForNegativeChallenges) {
    const char* name = "secp256r1";
    const EcCurve curve = *VornCryptoServices::getEcSpec(name);
    const EcPoint g = curve.generator();
    const SchnorrKeyPair pair = VornCryptoServices::genKeyPair(name);
    bool sawNegative = false;
    bool sawPositive = false;
    // The messages are fixed, so the signs of their digests, and with them the number of rounds,
    // are the same on each run; only commits and the key pair change.
    for (int i = 0; i < 64 && !(sawNegative && sawPositive); ++i) {
        const Bytes message = ascii("client proof " + std::to_string(i));
        const SchnorrCommit commit = VornCryptoServices::genVornCommit(name);
        const SchnorrProof proof =
            VornCryptoServices::schnorrVornProof(message, commit.r, pair.privateKey.toByteArray(), name, "SHA-256");
        // Unlike in serverSign, e is here the digest of the message alone, read with its sign.
        EXPECT_EQ(proof.e, BigInteger::fromByteArray(CryptoAdapter::digestOf("SHA-256", message)));
        // s must land in 0..n-1 even when e is negative, so the reduction may not leave a negative
        // remainder.
        EXPECT_GE(proof.s.signum(), 0);
        EXPECT_LT(proof.s.compareTo(curve.order()), 0);
        // s·G + e·X = T
        EXPECT_TRUE(g.multiply(proof.s).add(pair.publicKey.multiply(proof.e)).equals(commit.t));
        (proof.e.isNegative() ? sawNegative : sawPositive) = true;
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawPositive);
}

TEST(VornCryptoServicesSchnorr, RandomScalarsAndEncodings) {
    for (const char* name : {"secp256r1", "sect283k1"}) {
        SCOPED_TRACE(name);
        const EcCurve curve = *VornCryptoServices::getEcSpec(name);
        for (int i = 0; i < 100; ++i) {
            const BigInteger r = VornCryptoServices::genRandomInQ(curve);
            ASSERT_EQ(r.signum(), 1);
            ASSERT_LT(r.compareTo(curve.order()), 0);
        }
        const SchnorrKeyPair pair = VornCryptoServices::genKeyPair(name);
        EXPECT_TRUE(pair.publicKey.equals(curve.generator().multiply(pair.privateKey)));
        const Bytes enc = pair.publicKey.getEncoded();
        // Uncompressed form is 0x04, then X and Y at full field width: 1 + 2 × 32 = 65 bytes for
        // secp256r1 and 1 + 2 × 36 = 73 for sect283k1.
        EXPECT_EQ(enc.size(), 1 + 2 * curve.fieldBytes());
        EXPECT_EQ(enc[0], 0x04);
    }
    EXPECT_FALSE(VornCryptoServices::getEcSpec("").has_value());
    EXPECT_FALSE(VornCryptoServices::getEcSpec("nosuchcurve").has_value());
    EXPECT_TRUE(VornCryptoServices::getEcSpec("secp256r1").has_value());
}

}  // namespace
}  // namespace vorn
