/*
 * Checks the client's VornCoreMath and the test peer's PeerCrypto separately against one table of
 * named hex values, instead of letting one side verify what the other produced. A test takes its
 * inputs and expected results from the table through hex() and its algorithms from profile(). What
 * one side produces is often the other side's input: the peer test must reproduce the signature
 * pair schnorr.e and schnorr.s that the client test starts from, and the client test must
 * reproduce the proofs that the peer test accepts. The tests share no changing state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "PeerCrypto.h"
#include "vectors/ProtocolVectorFile.h"
#include "core/run/VornCoreEngine.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/VornCoreMath.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/protocol/VornCoreUkpY.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/BigInteger.h"
#include "crypto/curves/EcCurve.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {
namespace {

// The reference values of vectors/protocol_vectors.py, computed outside the
// client and the peer: both must reproduce them.
class ProtocolVectors : public ::testing::Test {
protected:
    // Runs once before the tests of a suite, and again for the derived label suite, so a missing
    // table shows as one plain failure naming the file. ASSERT_FALSE needs a function returning
    // void.
    static void SetUpTestSuite() { ASSERT_FALSE(values().empty()) << "protocol-vectors.txt"; }

    static const std::map<std::string, std::string>& values() { return test::protocolVectors(); }
    static Bytes hex(const std::string& name) { return test::protocolVectorBytes(name); }

    // HmacSHA256, AES/CBC/PKCS5Padding with 128-bit keys, SHA-256, UTF-8, secp256r1.
    static VornCoreSecurityProfile profile() {
        // Returned by value, so a test may change its own copy, as the label test does with the
        // key agreement name, without affecting the others.
        VornCoreSecurityProfile p;
        p.setMethodIndex(APTypeName::AP_6_UKP3);
        p.setHmacAlgorithmName(std::string("HmacSHA256"));
        p.setSessionCipherTransformationName(std::string("AES/CBC/PKCS5Padding"));
        p.setSymetricKeyLength(128);
        p.setHashAlgorithm(std::string("SHA-256"));
        p.setSignatureCodingName(std::string("UTF-8"));
        p.setECGenParameterSpec(std::string("secp256r1"));
        // The length comes from the table, so it stays in step with auth.key. at() throws when the
        // entry is missing, which fails the test instead of running it with a length of zero.
        p.setAuthKeyLength(std::stoi(values().at("auth.length")));
        return p;
    }

    static const EcCurve& curve() {
        // Looked up on the first call and kept for the whole run. The result is dereferenced
        // unchecked, so the name must be one that byName knows.
        static const EcCurve c = *EcCurve::byName("secp256r1");
        return c;
    }
};

TEST_F(ProtocolVectors, ClientSessionCipherAndVectorMac) {
    const auto p = profile();
    const Bytes key = hex("session.key");
    // Both directions start from the same plain text but have a cipher vector each: the client
    // must produce clientCipher1 and read serverCipher1. The peer's test does the reverse with the
    // same last argument, 1.
    EXPECT_EQ(VornCoreMath::doSessionUkpEncryptMessage(hex("session.plain"), key, p, 1), hex("session.clientCipher1"));
    EXPECT_EQ(VornCoreMath::doSessionUkpDecryptMessage(hex("session.serverCipher1"), key, p, 1), hex("session.plain"));
    EXPECT_EQ(VornCoreMath::doSessionUkpSign(hex("session.vectorValue"), key, p), hex("session.vectorMac"));
}

TEST_F(ProtocolVectors, ClientDerivedSecrets) {
    const auto p = profile();
    const Bytes key = hex("session.key");
    EXPECT_EQ(VornCoreMath::doUkpAnticopyKey(key, p), hex("anticopy.key"));
    EXPECT_EQ(VornCoreMath::doUkpAnticopyKey(key, p, 2), hex("anticopy.key2"));
    // The value is the plain SHA-256 of the anticopy key, so it depends on the key vector checked
    // two lines above.
    EXPECT_EQ(VornCoreMath::getHash(hex("anticopy.key"), "SHA-256"), hex("anticopy.value"));
    // Longer than the HMAC: filled with zero bytes.
    const Bytes auth = VornCoreMath::doUkpAuthKey(key, p);
    EXPECT_EQ(auth, hex("auth.key"));
    // HmacSHA256 gives 32 bytes, so the last 8 of these 40 are the filling.
    EXPECT_EQ(auth.size(), 40u);
}

TEST_F(ProtocolVectors, ClientSchnorrKeyDerivationAndCheck) {
    const auto p = profile();
    // The client has only the signature pair, its own r and the server's public key here. From
    // them it must reach the session key that the peer's test computes from k and the commit
    // point.
    const auto kdf = VornCoreMath::schnorrSig_KDF(hex("schnorr.e"), hex("schnorr.s"),
                                                  BigInteger::fromByteArray(hex("schnorr.r")),
                                                  hex("schnorr.serverKey"), p);
    EXPECT_EQ(kdf.getSessionKey(), hex("schnorr.sessionKey"));
    // T_v is optional, and the lines below dereference it; the assertion ends the test before that
    // when there is none.
    ASSERT_TRUE(kdf.getT_v());
    EXPECT_EQ(kdf.getT_v()->getEncoded(), hex("schnorr.tv"));
    EXPECT_TRUE(VornCoreMath::schnorrSigVerify(hex("schnorr.e"), *kdf.getT_v(), hex("schnorr.serverTranscript"), p));
    Bytes other = hex("schnorr.serverTranscript");
    // Flips the lowest bit of the last byte, so the transcript keeps its length and differs in a
    // single bit. The signature must then fail.
    other.back() ^= 1;
    EXPECT_FALSE(VornCoreMath::schnorrSigVerify(hex("schnorr.e"), *kdf.getT_v(), other, p));
}

TEST_F(ProtocolVectors, ClientSchnorrProofInItsTwoEncodings) {
    const auto p = profile();
    for (const std::string name : {"proof.topBit", "proof.short"}) {
        SCOPED_TRACE(name);
        // Both messages are proved with the same r and x, so the message alone decides how long s
        // comes out.
        const auto proof = VornCoreMath::schnorrVornProof(hex(name + ".message"),
                                                          BigInteger::fromByteArray(hex("schnorr.r")),
                                                          hex("proof.x"), p);
        // Ends the whole test, not just this round: if the first name yields no s, the second is
        // not tried.
        ASSERT_TRUE(proof.getS());
        EXPECT_EQ(proof.getS()->toByteArray(), hex(name + ".s"));
    }
    // toByteArray writes a signed number in as few bytes as possible. A 32-byte s with its top bit
    // set would read as negative, so a 0x00 goes in front and makes 33 bytes.
    EXPECT_EQ(hex("proof.topBit.s").size(), 33u);
    EXPECT_EQ(hex("proof.topBit.s")[0], 0x00);
    // An s with leading zero bytes loses them and comes out below 32 bytes. These three checks
    // keep the vectors on their two edge cases if the table is ever regenerated.
    EXPECT_LT(hex("proof.short.s").size(), 32u);
}

TEST_F(ProtocolVectors, PeerSessionCipherAndVectorMac) {
    const auto p = profile();
    const Bytes key = hex("session.key");
    const std::string t = "AES/CBC/PKCS5Padding";
    EXPECT_EQ(PeerCrypto::decryptFromClient(hex("session.clientCipher1"), key, p, t, 1), hex("session.plain"));
    EXPECT_EQ(PeerCrypto::encryptToClient(hex("session.plain"), key, p, t, 1), hex("session.serverCipher1"));
    EXPECT_EQ(PeerCrypto::sessionMac(hex("session.vectorValue"), key, p), hex("session.vectorMac"));
}

TEST_F(ProtocolVectors, PeerDerivedSecrets) {
    const auto p = profile();
    const Bytes key = hex("session.key");
    // std::nullopt stands for the client's call without a number; both must give anticopy.key,
    // while the number 2 gives a different key on both sides.
    EXPECT_EQ(PeerCrypto::anticopyKey(key, p, std::nullopt), hex("anticopy.key"));
    EXPECT_EQ(PeerCrypto::anticopyKey(key, p, 2), hex("anticopy.key2"));
    EXPECT_EQ(PeerCrypto::digest(hex("anticopy.key"), p), hex("anticopy.value"));
    EXPECT_EQ(PeerCrypto::authKey(key, p), hex("auth.key"));
}

TEST_F(ProtocolVectors, PeerSchnorrSignatureAndProofCheck) {
    const auto p = profile();
    const BigInteger k = BigInteger::fromByteArray(hex("schnorr.k"));
    const EcPoint commit = curve().decodePoint(hex("schnorr.commit"));
    EXPECT_EQ(PeerCrypto::schnorrSessionKey(k, commit, p), hex("schnorr.sessionKey"));
    // Signing must give exactly these e and s, which works because k is passed in from the table
    // and not drawn at random.
    const auto signature = PeerCrypto::schnorrSign(hex("schnorr.serverTranscript"), k,
                                                   BigInteger::fromByteArray(hex("schnorr.serverScalar")), curve(), p);
    EXPECT_EQ(signature.e, hex("schnorr.e"));
    EXPECT_EQ(signature.s, hex("schnorr.s"));
    const EcPoint clientKey = curve().decodePoint(hex("proof.publicKey"));
    for (const std::string name : {"proof.topBit", "proof.short"}) {
        SCOPED_TRACE(name);
        // s goes in as the raw bytes of the table, so the peer has to accept the 33-byte form as
        // well as the one shorter than 32.
        EXPECT_TRUE(PeerCrypto::schnorrProofHolds(hex(name + ".message"), hex(name + ".s"), clientKey, commit,
                                                  curve(), p));
    }
    // Each half is valid in its own pair, but the s of one message must not pass for the other.
    EXPECT_FALSE(PeerCrypto::schnorrProofHolds(hex("proof.short.message"), hex("proof.topBit.s"), clientKey, commit,
                                               curve(), p));
}

// The new-key transcripts of a change: each side's own label, then the whole
// transcript of the exchange.
Bytes newKeyTranscript(std::string_view label, const Bytes& transcript) {
    // The label goes in before the transcript, and both sides must keep that order to arrive at
    // the same value.
    VornCoreUkpY y;
    y.update(Bytes(label.begin(), label.end()));
    y.update(transcript);
    return y.getY();
}

TEST_F(ProtocolVectors, ClientChecksTheServersNewKeyAndProvesItsOwn) {
    const auto p = profile();
    const Bytes yPrime = newKeyTranscript(ProtocolLabels::SERVER_NEW_KEY, hex("newkey.y"));
    EXPECT_EQ(yPrime, hex("newkey.yPrime"));
    // The verification below needs the T_v recovered here from this signature, so the derivation
    // has to come first.
    const auto kdf = VornCoreMath::schnorrSig_KDF(hex("newkey.serverE"), hex("newkey.serverS"),
                                                  BigInteger::fromByteArray(hex("schnorr.r")),
                                                  hex("schnorr.serverKey"), p);
    ASSERT_TRUE(kdf.getT_v());
    EXPECT_TRUE(VornCoreMath::schnorrSigVerify(hex("newkey.serverE"), *kdf.getT_v(), yPrime, p));
    // The same signature does not hold over Y without the label, nor under the client's label.
    EXPECT_FALSE(VornCoreMath::schnorrSigVerify(hex("newkey.serverE"), *kdf.getT_v(), hex("newkey.y"), p));
    EXPECT_FALSE(VornCoreMath::schnorrSigVerify(hex("newkey.serverE"), *kdf.getT_v(),
                                                newKeyTranscript(ProtocolLabels::CLIENT_NEW_KEY, hex("newkey.y")), p));

    const Bytes zPrime = newKeyTranscript(ProtocolLabels::CLIENT_NEW_KEY, hex("newkey.z"));
    EXPECT_EQ(zPrime, hex("newkey.zPrime"));
    const auto proof = VornCoreMath::schnorrVornProof(zPrime, BigInteger::fromByteArray(hex("schnorr.r")),
                                                      hex("proof.x"), p);
    ASSERT_TRUE(proof.getS());
    EXPECT_EQ(proof.getS()->toByteArray(), hex("newkey.clientS"));
}

TEST_F(ProtocolVectors, PeerSignsTheNewKeyAndChecksTheClientsProof) {
    const auto p = profile();
    // Uses the same k and server scalar as the first signature test; only the signed transcript
    // differs, which is why e and s have vectors of their own.
    const auto signature = PeerCrypto::schnorrSign(hex("newkey.yPrime"), BigInteger::fromByteArray(hex("schnorr.k")),
                                                   BigInteger::fromByteArray(hex("schnorr.serverScalar")), curve(), p);
    EXPECT_EQ(signature.e, hex("newkey.serverE"));
    EXPECT_EQ(signature.s, hex("newkey.serverS"));
    const EcPoint clientKey = curve().decodePoint(hex("proof.publicKey"));
    const EcPoint commit = curve().decodePoint(hex("schnorr.commit"));
    EXPECT_TRUE(PeerCrypto::schnorrProofHolds(hex("newkey.zPrime"), hex("newkey.clientS"), clientKey, commit,
                                              curve(), p));
    // The proof was made over zPrime, so it must fail over the bare transcript z, without the
    // client's label.
    EXPECT_FALSE(PeerCrypto::schnorrProofHolds(hex("newkey.z"), hex("newkey.clientS"), clientKey, commit, curve(), p));
}

// Every label of the derivations that no other vector pins: a changed letter
// would leave client and peer agreeing while stored identities and deployed
// servers stop matching.
class ProtocolLabelVectors : public ProtocolVectors {
protected:
    // Copies just the characters of the label, with no terminating zero, as newKeyTranscript does.
    static Bytes label(std::string_view text) { return Bytes(text.begin(), text.end()); }
};

TEST_F(ProtocolLabelVectors, SecretsDerivedByTheirLabels) {
    const Bytes secret = hex("labels.secret");
    EXPECT_EQ(VornCoreMath::getMeetingRoomId(secret, "HmacSHA256", "UTF-8"), hex("labels.meetingRoom"));
    EXPECT_EQ(VornCoreMath::getLinkSecondarySecret(secret, "HmacSHA256", "UTF-8"), hex("labels.localLink"));
    EXPECT_EQ(VornCoreMath::doLfInitSecret(secret, "HmacSHA256", "UTF-8", 128), hex("labels.localFactor"));
    EXPECT_EQ(VornCoreMath::doReplicaInitSecret(secret, "HmacSHA256", "UTF-8", 128), hex("labels.replica"));
    VornCoreExtObjectProfile offLine;
    offLine.setOffLineReferenceHmacAlgorithmName(std::string("HmacSHA256"));
    offLine.setOffLineReferenceCodingName(std::string("UTF-8"));
    EXPECT_EQ(VornCoreMath::doOffLineInitSecret(secret, offLine), hex("labels.offLine"));
    auto p = profile();
    p.setInitKeyAgreementAlgorithmName(std::string("ECDH/AES/CBC/PKCS5Padding"));
    // The result is optional, so the expected bytes are wrapped as well; a call that returns
    // nothing then counts as a mismatch.
    EXPECT_EQ(VornCoreMath::doInitUkpSign(hex("labels.initTranscript"), secret, p), OptBytes(hex("labels.initSignature")));
    // The peer's replica factor comes from the same label.
    EXPECT_EQ(PeerCrypto::replicaInitSecret(secret, p), hex("labels.replica"));
}

TEST_F(ProtocolLabelVectors, LocalProtectionUnderEachKindsIvSecret) {
    const Bytes secret = hex("labels.secret");
    const Bytes plain = hex("local.plain");
    // The name selects the table entry, so "hwCheck" reads local.hwCheck.cipher, and it also
    // labels a failure.
    struct Row {
        const char* name;
        Bytes ivSecret;
    };
    const Row rows[] = {
        {"offLine", VornCoreEngine::offLineLabel()},
        {"hwCheck", VornCoreEngine::hwCheckLabel()},
        {"cryptoObject", label(ProtocolLabels::CRYPTO_OBJECT_IV)},
        {"browserVariable", label(ProtocolLabels::BROWSER_VARIABLE_IV)},
    };
    // Plain text, secret and algorithms stay the same in every round, so the IV secret is the only
    // input that tells the four ciphers apart.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = std::string("local.") + row.name + ".cipher";
        EXPECT_EQ(VornCoreMath::getLocalEncryptMessage(plain, secret, "HmacSHA256", "AES/CBC/PKCS5Padding", 128,
                                                       "UTF-8", row.ivSecret),
                  OptBytes(hex(name)));
        // Decrypts the table's cipher, not the one just produced, so a fault shared by both
        // directions can't cancel itself out.
        EXPECT_EQ(VornCoreMath::getLocalDecryptMessage(hex(name), secret, "HmacSHA256", "AES/CBC/PKCS5Padding", 128,
                                                       "UTF-8", row.ivSecret),
                  OptBytes(plain));
    }
}

}  // namespace
}  // namespace vorn
