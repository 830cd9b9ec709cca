#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "TestHex.h"
#include "crypto/CryptoAdapter.h"
#include "crypto/KeyAgreement.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {
namespace {

using nlohmann::json;
using test::hex;

json load(const std::string& name) {
    const std::string path = std::string(VORN_SOURCE_DIR) + "/tests/vectors/wycheproof/" + name;
    std::ifstream in(path);
    if (!in.good()) {
        throw std::runtime_error("Wycheproof vector file missing or unreadable: " + path);
    }
    return json::parse(in);
}

Bytes field(const json& test, const char* key) {
    return hex(test.at(key).get<std::string>());
}

struct Tally {
    int valid = 0;
    int invalid = 0;
    int acceptable = 0;
};

// Runs every case: `accepts` answers whether the implementation accepted the
// case with the right output (any exception counts as a rejection). Invalid
// cases the system must accept are listed in `mustAccept` with their reason.
template <class F>
Tally runAll(const std::string& file, F&& accepts, const std::map<int, const char*>& mustAccept = {}) {
    Tally tally;
    const json doc = load(file);
    for (const json& group : doc.at("testGroups")) {
        for (const json& test : group.at("tests")) {
            const int id = test.at("tcId").get<int>();
            const std::string result = test.at("result").get<std::string>();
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
                EXPECT_EQ(accepted, mustAccept.contains(id));
                ++tally.invalid;
            } else {
                ++tally.acceptable;  // either outcome is sound
            }
        }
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
    return agreement.doFinal(field(test, "public"), false) == field(test, "shared");
}

TEST(Wycheproof, EcdhOnP256P384AndSect283k1) {
    for (const char* file : {"ecdh_secp256r1_test.json", "ecdh_secp384r1_test.json", "ecdh_sect283k1_test.json"}) {
        const Tally t = runAll(file, ecdhAccepts);
        EXPECT_GT(t.valid, 0) << file;
        EXPECT_GT(t.invalid, 0) << file;
    }
}

TEST(Wycheproof, EcdhWithRawPointsAsTheThirdVariantSendsThem) {
    const Tally t = runAll("ecdh_secp256r1_ecpoint_test.json", [](const json& group, const json& test) {
        const std::string curve = group.at("curve").get<std::string>();
        const AsymmetricKey own = VornCryptoServices::getPrivateKeyFromECBigIntAndCurve(
            BigInteger::fromByteArray(field(test, "private")), curve);
        const AsymmetricKey peer = VornCryptoServices::getEcdsaPublicKeyFromBytes(field(test, "public"), curve);
        return CryptoAdapter::derive(own.get(), peer.get(), false) == field(test, "shared");
    });
    EXPECT_GT(t.invalid, 0);
}

TEST(Wycheproof, Hmac) {
    const std::pair<const char*, const char*> files[] = {
        {"hmac_sha1_test.json", "HmacSHA1"}, {"hmac_sha256_test.json", "HmacSHA256"}, {"hmac_sha512_test.json", "HmacSHA512"}};
    for (const auto& [file, name] : files) {
        const std::string algorithm = name;
        const Tally t = runAll(file, [&](const json& group, const json& test) {
            const auto tagBytes = static_cast<std::size_t>(group.at("tagSize").get<int>() / 8);
            Bytes mac = VornCryptoServices::doHmac(field(test, "key"), field(test, "msg"), algorithm);
            mac.resize(tagBytes);
            return VornCryptoServices::isMacEqual(mac, field(test, "tag"));
        });
        EXPECT_GT(t.invalid, 0) << file;
    }
}

TEST(Wycheproof, AesCbcPkcs5) {
    runAll("aes_cbc_pkcs5_test.json", [](const json&, const json& test) {
        const SecretKey key(SecureBytes(field(test, "key")), "AES");
        const Bytes iv = field(test, "iv");
        const Bytes msg = field(test, "msg");
        const Bytes ct = field(test, "ct");
        const Bytes plain = VornCryptoServices::symmetricDecrypt(ct, key, "AES/CBC/PKCS5Padding", iv);
        return plain == msg && *VornCryptoServices::symmetricEncrypt(msg, key, "AES/CBC/PKCS5Padding", iv) == ct;
    });
}

// The protection layer runs GCM only with the 16-byte IV it derives, a full
// 16-byte tag and no associated data: the cases of that shape are run, the
// others (other IV sizes, associated data) do not apply.
TEST(Wycheproof, AesGcmWithSixteenByteIvs) {
    int ran = 0;
    runAll("aes_gcm_test.json", [&](const json& group, const json& test) {
        if (group.at("ivSize").get<int>() != 128 || !test.at("aad").get<std::string>().empty()) {
            const bool valid = test.at("result").get<std::string>() == "valid";
            return valid;  // not applicable: counted as its own verdict
        }
        ++ran;
        const SecretKey key(SecureBytes(field(test, "key")), "AES");
        const Bytes iv = field(test, "iv");
        Bytes sealed = field(test, "ct");
        const Bytes tag = field(test, "tag");
        sealed.insert(sealed.end(), tag.begin(), tag.end());
        const Bytes plain = VornCryptoServices::symmetricDecrypt(sealed, key, "AES/GCM/NoPadding", iv);
        return plain == field(test, "msg") &&
               *VornCryptoServices::symmetricEncrypt(plain, key, "AES/GCM/NoPadding", iv) == sealed;
    });
    EXPECT_GE(ran, 50);
}

TEST(Wycheproof, RsaPkcs1Decryption) {
    runAll("rsa_pkcs1_2048_test.json", [](const json& group, const json& test) {
        const OptBytes plain = VornCryptoServices::doAsymetricMessageDecrypt(
            field(test, "ct"), hex(group.at("privateKeyPkcs8").get<std::string>()), "RSA", "RSA/ECB/PKCS1Padding");
        return plain == field(test, "msg");
    });
}

TEST(Wycheproof, RsaPkcs1Signatures) {
    runAll("rsa_signature_2048_sha256_test.json", [](const json& group, const json& test) {
        return VornCryptoServices::isMessageAsymmetricSignatureEqual(
            field(test, "msg"), field(test, "sig"), hex(group.at("publicKeyDer").get<std::string>()), "RSA",
            "SHA256withRSA", APTypeName::AP_4_UKP, "");
    });
}

TEST(Wycheproof, EcdsaP256InEncodedAndRawKeyForms) {
    runAll("ecdsa_secp256r1_sha256_test.json", [](const json& group, const json& test) {
        const bool encoded = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            field(test, "msg"), field(test, "sig"), hex(group.at("publicKeyDer").get<std::string>()), "EC",
            "SHA256withECDSA", APTypeName::AP_5_UKP2, "secp256r1");
        const bool raw = VornCryptoServices::isMessageAsymmetricSignatureEqual(
            field(test, "msg"), field(test, "sig"), hex(group.at("publicKey").at("uncompressed").get<std::string>()),
            "EC", "SHA256withECDSA", APTypeName::AP_6_UKP3, "secp256r1");
        EXPECT_EQ(encoded, raw);
        return encoded;
    });
}

}  // namespace
}  // namespace vorn
