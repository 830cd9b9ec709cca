/*
 * Runs the JSON vectors of Wycheproof through the crypto services and compares each outcome with
 * the verdict in the file. A test hands runAll a file name and a callback that performs one
 * operation for one case and says whether the expected output came out. runAll loads the file,
 * leaves out the cases its filter refuses, checks the rest and returns a Tally for further checks.
 * A separate test reports the GCM cases left out. The tests share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/keys/KeyAgreement.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {
namespace {

using nlohmann::json;
using test::hex;

// The stream is checked before parsing so that a missing file fails with its path; json::parse on
// a bad stream would throw a parse error that does not say which file it was.
json load(const std::string& name) {
    const std::string path = std::string(VORN_SOURCE_DIR) + "/tests/vectors/wycheproof/" + name;
    std::ifstream in(path);
    if (!in.good()) {
        throw std::runtime_error("Wycheproof vector file missing or unreadable: " + path);
    }
    return json::parse(in);
}

// at() throws on a missing key. Inside a callback of runAll that counts as a rejection, so a wrong
// key name shows up as failing valid cases.
Bytes field(const json& test, const char* key) {
    return hex(test.at(key).get<std::string>());
}

// Cases run by verdict, and those of a shape the system never uses.
struct Tally {
    int valid = 0;
    int invalid = 0;
    int acceptable = 0;
    int skipped = 0;
};

bool always(const json&, const json&) { return true; }

// Runs every case that `applies` to the system: `accepts` answers whether the
// implementation accepted the case with the right output (any exception
// counts as a rejection). Invalid cases the system must accept are listed in
// `mustAccept` with their reason. The others are counted as skipped, never as
// passed. Each file must have run valid and invalid cases.
template <class F, class A = bool (*)(const json&, const json&)>
Tally runAll(const std::string& file, F&& accepts, A&& applies = &always, bool hasInvalid = true,
             const std::map<int, const char*>& mustAccept = {}) {
    Tally tally;
    const json doc = load(file);
    for (const json& group : doc.at("testGroups")) {
        for (const json& test : group.at("tests")) {
            if (!applies(group, test)) {
                ++tally.skipped;
                continue;
            }
            // Read outside the try block: a case without number, verdict or comment ends the test
            // with an exception instead of passing as a rejection.
            const int id = test.at("tcId").get<int>();
            const std::string result = test.at("result").get<std::string>();
            // Lives until the end of this iteration, so it also labels failures of the
            // expectations that a callback makes itself, as the GCM and ECDSA ones do.
            SCOPED_TRACE(file + " tcId " + std::to_string(id) + " " + test.at("comment").get<std::string>());
            bool accepted = false;
            try {
                accepted = accepts(group, test);
            } catch (const std::exception&) {
                accepted = false;
            }
            if (result == "valid") {
                EXPECT_TRUE(accepted);
                ++tally.valid;
            } else if (result == "invalid") {
                // Works both ways: an unlisted invalid case must be refused and a listed one must
                // be accepted, so an entry that no longer holds fails too. With the default empty
                // map, any accepted invalid case fails.
                EXPECT_EQ(accepted, mustAccept.contains(id));
                ++tally.invalid;
            } else {
                ++tally.acceptable;  // either outcome is sound
            }
        }
    }
    // Without this, a file with no groups or a filter that refuses everything would pass without
    // having checked anything.
    EXPECT_GT(tally.valid, 0) << file;
    if (hasInvalid) {
        EXPECT_GT(tally.invalid, 0) << file << ": no invalid case ran";
    }
    if (tally.skipped > 0) {
        ::testing::Test::RecordProperty("skipped_cases", tally.skipped);
        std::cout << "[ SKIPPED  ] " << file << ": " << tally.skipped << " cases of a shape not used\n";
    }
    return tally;
}

bool ecdhAccepts(const json& group, const json& test) {
    const std::string curve = group.at("curve").get<std::string>();
    const AsymmetricKey own =
        VornCryptoServices::getPrivateKeyFromECBigIntAndCurve(BigInteger::fromByteArray(field(test, "private")), curve);
    if (!own) {
        return false;
    }
    const KeyAgreement agreement("ECDH", own);
    // The comparison is part of acceptance: a valid case needs the exact shared secret, while an
    // invalid one passes if the call throws or the secret differs.
    return agreement.doFinal(field(test, "public"), false) == field(test, "shared");
}

TEST(Wycheproof, EcdhOnP256P384AndSect283k1) {
    for (const char* file : {"ecdh_secp256r1_test.json", "ecdh_secp384r1_test.json", "ecdh_sect283k1_test.json"}) {
        const Tally t = runAll(file, ecdhAccepts);
        EXPECT_EQ(t.skipped, 0) << file;
    }
}

TEST(Wycheproof, EcdhWithRawPointsAsTheThirdVariantSendsThem) {
    const Tally t = runAll("ecdh_secp256r1_ecpoint_test.json", [](const json& group, const json& test) {
        const std::string curve = group.at("curve").get<std::string>();
        const AsymmetricKey own = VornCryptoServices::getPrivateKeyFromECBigIntAndCurve(
            BigInteger::fromByteArray(field(test, "private")), curve);
        // Here the peer key comes from the bytes of a point plus the curve name, and derive is
        // called directly; ecdhAccepts hands the encoded key to KeyAgreement instead.
        const AsymmetricKey peer = VornCryptoServices::getEcdsaPublicKeyFromBytes(field(test, "public"), curve);
        return CryptoAdapter::derive(own.get(), peer.get(), false) == field(test, "shared");
    });
    EXPECT_EQ(t.skipped, 0);
}

TEST(Wycheproof, Hmac) {
    const std::pair<const char*, const char*> files[] = {
        {"hmac_sha1_test.json", "HmacSHA1"}, {"hmac_sha256_test.json", "HmacSHA256"}, {"hmac_sha512_test.json", "HmacSHA512"}};
    for (const auto& [file, name] : files) {
        const std::string algorithm = name;
        const Tally t = runAll(file, [&](const json& group, const json& test) {
            // tagSize is in bits. A 128-bit tag with HmacSHA256 gives 16, so resize keeps the
            // first 16 of the 32 MAC bytes; comparing the full MAC with a truncated tag would fail
            // valid cases.
            const auto tagBytes = static_cast<std::size_t>(group.at("tagSize").get<int>() / 8);
            Bytes mac = VornCryptoServices::doHmac(field(test, "key"), field(test, "msg"), algorithm);
            mac.resize(tagBytes);
            return VornCryptoServices::isMacEqual(mac, field(test, "tag"));
        });
        EXPECT_EQ(t.skipped, 0) << file;
    }
}

TEST(Wycheproof, AesCbcPkcs5) {
    (void)runAll("aes_cbc_pkcs5_test.json", [](const json&, const json& test) {
        const SecretKey key(SecureBytes(field(test, "key")), "AES");
        const Bytes iv = field(test, "iv");
        const Bytes msg = field(test, "msg");
        const Bytes ct = field(test, "ct");
        const Bytes plain = VornCryptoServices::symmetricDecrypt(ct, key, "AES/CBC/PKCS5Padding", iv);
        // With key and IV fixed, CBC encryption has one result, so encrypting the message again
        // must reproduce ct. The && keeps this from running when decryption already gave another
        // message.
        return plain == msg && *VornCryptoServices::symmetricEncrypt(msg, key, "AES/CBC/PKCS5Padding", iv) == ct;
    });
}

// The protection layer runs GCM only with the 16-byte IV it derives, a full
// 16-byte tag and no associated data: the cases of that shape are run, the
// others (other IV sizes, associated data) do not apply and are skipped.
bool gcmApplies(const json& group, const json& test) {
    // Sizes are in bits, so 128 means 16 bytes. They belong to the group, while aad is looked up
    // per case; it is hex text, so an empty string is zero bytes.
    return group.at("ivSize").get<int>() == 128 && group.at("tagSize").get<int>() == 128 &&
           test.at("aad").get<std::string>().empty();
}

// The file has no invalid case of that shape: each valid one is also run
// tampered (one bit of the tag, one of the ciphertext), which must be refused.
TEST(Wycheproof, AesGcmWithSixteenByteIvs) {
    int tamperedRefused = 0;
    const auto open = [](const json& test, const Bytes& sealed) {
        const SecretKey key(SecureBytes(field(test, "key")), "AES");
        return VornCryptoServices::symmetricDecrypt(sealed, key, "AES/GCM/NoPadding", field(test, "iv"));
    };
    const Tally t = runAll(
        "aes_gcm_test.json",
        [&](const json&, const json& test) {
            const SecretKey key(SecureBytes(field(test, "key")), "AES");
            const Bytes iv = field(test, "iv");
            Bytes sealed = field(test, "ct");
            const Bytes tag = field(test, "tag");
            // The service takes and returns the tag appended to the ciphertext, while the vectors
            // keep the two apart.
            sealed.insert(sealed.end(), tag.begin(), tag.end());
            const Bytes plain = open(test, sealed);
            const bool accepted = plain == field(test, "msg") &&
                                  *VornCryptoServices::symmetricEncrypt(plain, key, "AES/GCM/NoPadding", iv) == sealed;
            // The last byte lies in the 16-byte tag. Byte 0 is ciphertext, except for an empty
            // message, where sealed is the tag alone and both positions, 15 and 0, hit the tag.
            for (const std::size_t at : {sealed.size() - 1, std::size_t{0}}) {
                Bytes tampered = sealed;
                tampered[at] ^= 0x01;
                bool refused = false;
                try {
                    refused = open(test, tampered) != field(test, "msg");
                } catch (const std::exception&) {
                    refused = true;
                }
                EXPECT_TRUE(refused) << "tampered at " << at;
                tamperedRefused += refused ? 1 : 0;
            }
            return accepted;
        },
        &gcmApplies, false);
    EXPECT_GE(t.valid, 50);
    // Each case that runs adds at most two, so more than 100 means that at least 51 cases were
    // tampered with.
    EXPECT_GT(tamperedRefused, 100);
    EXPECT_GT(t.skipped, 0);
}

// The cases of other shapes, reported as skipped by name and number.
TEST(Wycheproof, AesGcmWithOtherIvSizesDoesNotApply) {
    int other = 0;
    const json doc = load("aes_gcm_test.json");
    for (const json& group : doc.at("testGroups")) {
        for (const json& test : group.at("tests")) {
            other += gcmApplies(group, test) ? 0 : 1;
        }
    }
    // Comes first because GTEST_SKIP returns at once: if the filter let everything through, the
    // test fails instead of reporting zero skipped cases.
    ASSERT_GT(other, 0);
    GTEST_SKIP() << other << " GCM cases with an IV other than 16 bytes, a shorter tag or associated data: "
                 << "the protection layer never uses that shape";
}

TEST(Wycheproof, RsaPkcs1Decryption) {
    (void)runAll("rsa_pkcs1_2048_test.json", [](const json& group, const json& test) {
        const OptBytes plain = VornCryptoServices::doAsymmetricMessageDecrypt(
            field(test, "ct"), hex(group.at("privateKeyPkcs8").get<std::string>()), "RSA", "RSA/ECB/PKCS1Padding");
        return plain == field(test, "msg");
    });
}

TEST(Wycheproof, RsaPkcs1Signatures) {
    (void)runAll("rsa_signature_2048_sha256_test.json", [](const json& group, const json& test) {
        // There is no output to compare: the answer of the signature check is itself the
        // acceptance.
        return VornCryptoServices::isMessageAsymmetricSignatureEqual(
            field(test, "msg"), field(test, "sig"), hex(group.at("publicKeyDer").get<std::string>()), "RSA",
            "SHA256withRSA", APTypeName::AP_4_UKP, "");
    });
}

TEST(Wycheproof, EcdsaP256InEncodedAndRawKeyForms) {
    (void)runAll("ecdsa_secp256r1_sha256_test.json", [](const json& group, const json& test) {
        const bool encoded = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            field(test, "msg"), field(test, "sig"), hex(group.at("publicKeyDer").get<std::string>()), "EC",
            "SHA256withECDSA", APTypeName::AP_5_UKP2, "secp256r1");
        const bool raw = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            field(test, "msg"), field(test, "sig"), hex(group.at("publicKey").at("uncompressed").get<std::string>()),
            "EC", "SHA256withECDSA", APTypeName::AP_6_UKP3, "secp256r1");
        // Both key forms, the DER encoding and the uncompressed point, must lead to the same
        // verdict. The check also covers acceptable cases, for which runAll expects nothing.
        EXPECT_EQ(encoded, raw);
        return encoded;
    });
}

}  // namespace
}  // namespace vorn
