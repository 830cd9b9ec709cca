/*
 * Drives the crypto object through whole runs: a test queues an action record on the engine,
 * dispatches it through xu2, then checks the reply, the engine status and the records held by the
 * identity. Most tests begin with an Init under the name "keys", which leaves a management object
 * at index 0 and the crypto object at index 1; later requests reach the stored object by that same
 * name. All steps of a test share one engine and one identity, so output is cleared between
 * requests, and each fresh() is followed by a new identity. OpenSSL plays the server, encrypting
 * under the public keys that the object hands out.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/VornCoreMath.h"
#include "objects/crypto/VornCoreCryptoObjectSettings.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn::test {
namespace {

using namespace shorthand;

const EOPTypeName CRYPTO{EOPTypeName::EOP_TYPE_1_CRYPTO};

// Encrypts like a server that holds only the public key (X.509 bytes), with PKCS#1 v1.5 padding.
Bytes encryptUnder(const Bytes& publicKey, const Bytes& plain) {
    // d2i_PUBKEY advances the pointer it is given, so it gets this local copy.
    const unsigned char* p = publicKey.data();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_PUBKEY(nullptr, &p, static_cast<long>(publicKey.size())),
                                                            EVP_PKEY_free);
    // EXPECT is used throughout because gtest's fatal ASSERT macros need a function returning
    // void; a failure is recorded and execution goes on.
    EXPECT_TRUE(key);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                    EVP_PKEY_CTX_free);
    EXPECT_EQ(EVP_PKEY_encrypt_init(ctx.get()), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), 1);
    // The first call, with no output buffer, only reports the largest size needed: 128 bytes for a
    // 1024-bit key. The second call reads length as the buffer's capacity and overwrites it with
    // the bytes written, which the final resize applies. The v1.5 padding takes at least 11 bytes,
    // so such a key accepts at most 117 bytes of plain text.
    std::size_t length = 0;
    EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), nullptr, &length, plain.data(), plain.size()), 1);
    Bytes out(length);
    EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), out.data(), &length, plain.data(), plain.size()), 1);
    out.resize(length);
    return out;
}

// The encrypted private key that a decryption request carries beside its ciphertext.
void withPrivateKey(VornCoreActionRecord& request, const Bytes& encryptedPrivateKey) {
    // The private key travels as the secondary byte value of the same parameter that holds the
    // ciphertext. The request must already be queued, and only the first matching parameter is
    // changed.
    for (const auto& p : request.getParameters()) {
        if (p->getParameterName() == VornObjectParameter::VOMP_SYNC_CRYPTO_KEYS) {
            p->setByteParameterSecondaryValue(encryptedPrivateKey);
            return;
        }
    }
    ADD_FAILURE() << "no key parameter";
}

// Fixture for requests on one crypto object. It starts each test with a new identity and gives
// every request built by cryptoRequest the same object name.
class CryptoTest : public ObjectRunFixture {
protected:
    CryptoTest() { source = runIdentity(); }

    void xu2(VornObjectMethod method) { objects().xu2(CRYPTO, method, *source, engine()); }
    std::shared_ptr<VornCoreActionRecord> cryptoRequest(VornObjectMethod method, std::initializer_list<Param> parameters) {
        auto record = action(CRYPTO, method, parameters);
        record->setObjectName(chars("keys"));
        return record;
    }
    // Inits a new object and answers its key pairs (public, encrypted private).
    std::vector<std::pair<Bytes, Bytes>> initWithKeys(const std::string& count, const std::string& size = "1024") {
        // The numbers are passed as text, like the other profile values. A count of "0" makes the
        // object and its object key but no key pairs, which suits tests that need only the stored
        // object.
        request({cryptoRequest(ObjMethod::VOM_INIT, {{ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "RSA"},
                                             {ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, size},
                                             {ObjParam::VO_PROF_CIPHER_ALGORITHM, "RSA/ECB/PKCS1Padding"},
                                             {ObjParam::VOMP_CRYPTO_GENERATE_KEYS, count}})});
        xu2(ObjMethod::VOM_INIT);
        return pairs();
    }
    // Keeps the order of the reply. An absent byte value becomes an empty one, so a missing half
    // shows up in a comparison instead of throwing here.
    std::vector<std::pair<Bytes, Bytes>> pairs() {
        std::vector<std::pair<Bytes, Bytes>> out;
        for (const auto& p : reply().getParameters(ObjParam::VOMP_SYNC_CRYPTO_KEYS)) {
            out.emplace_back(p->getByteParameterValue().value_or(Bytes{}),
                             p->getByteParameterSecondaryValue().value_or(Bytes{}));
        }
        return out;
    }
    // A later request of the run on the stored object.
    void next(VornObjectMethod method, std::initializer_list<Param> parameters) {
        // Without this, parameters of the previous reply could satisfy the checks on the next one.
        // The status is not set here; a test that depends on it sets it back itself.
        engine().cleanOutputActionRecord();
        request({cryptoRequest(method, parameters)});
    }
    // Looks the index up again at each call, so the result follows whatever identity source holds
    // at that moment.
    std::shared_ptr<VornCoreExtObjectRecord> object() const {
        return source->getExtObjectRecord(VornCoreMath::findExtObject(std::nullopt, CRYPTO, ObjMethod::VOM_READ, source.get()));
    }

    // The identity the requests run against. It is replaced after each fresh(), and objects made
    // under the former one are then no longer reached through it.
    std::shared_ptr<VornCoreIdRecord> source;
};

TEST_F(CryptoTest, InitMakesTheObjectAndTheRequestedKeyPairs) {
    const auto keys = initWithKeys("3");
    EXPECT_EQ(text(reply().getObjectName()), "keys");
    // Fatal, because the lines below index into keys.
    ASSERT_EQ(keys.size(), 3U);
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VOMP_R_STATUS)), "OK");
    // The whole reply is compared in order: one name, three key entries and one status make five.
    EXPECT_EQ(names(reply()), (std::vector<std::string>{"VoPar##ObjectName", "Crypto##SyncKeys", "Crypto##SyncKeys",
                                                        "Crypto##SyncKeys", "Return_Status"}));
    EXPECT_NE(keys[0].first, keys[1].first);
    // The object key is 32 random bytes; the management object was initialised too.
    ASSERT_TRUE(object()->getCryptoKey());
    EXPECT_EQ(object()->getCryptoKey()->size(), 32U);
    EXPECT_EQ(source->getExtObjectProfile(0)->getExtObjectType(), MGMT);
    EXPECT_EQ(source->getExtObjectProfile(1)->getOffLineLocalEncryptionAlgorithm(), "AES/CBC/PKCS5Padding");

    // An Init of the stored object has nothing to do and makes no keys; an implicit one says nothing.
    fresh();
    source = runIdentity();
    // With no pairs to make, the reply holds the name alone, without a status.
    initWithKeys("0");
    EXPECT_EQ(names(reply()), (std::vector<std::string>{"VoPar##ObjectName"}));
    // Kept to show that neither kind of repeated Init replaces the object key. A new key could no
    // longer open the encrypted private keys already handed out.
    const auto key = object()->getCryptoKey();
    // A second core of the same run, with its own engine and object set but the same identity. The
    // references below point into it, so again has to stay alive while they are used.
    auto again = run->newVornCore();
    auto& other = VornCoreExtObjectSet::of(VornCoreEnginePort::of(again->getEngine()).getExtObjects());
    auto& otherEngine = VornCoreEnginePort::of(again->getEngine());
    otherEngine.addActionInputRecord(cryptoRequest(ObjMethod::VOM_INIT, {{ObjParam::VOMP_CRYPTO_GENERATE_KEYS, "2"}}));
    other.xu2(CRYPTO, ObjMethod::VOM_INIT, *source, again->getEngine());
    EXPECT_EQ(otherEngine.getStatusVorn(), RetCode::VORN_RC_NTD);
    EXPECT_TRUE(otherEngine.getActionOutputRecord().isClearEmpty());
    // Clears the status left by the explicit Init, so that the check after implicitInit shows what
    // that call itself leaves.
    otherEngine.setStatusVorn(RetCode::VORN_RC_OK);
    EXPECT_TRUE(other.implicitInit(CRYPTO, *source, again->getEngine()));
    EXPECT_EQ(otherEngine.getStatusVorn(), RetCode::VORN_RC_OK);
    EXPECT_EQ(object()->getCryptoKey(), key);
}

// What a server encrypts under a handed-out public key comes back in the clear.
TEST_F(CryptoTest, DecryptOpensAServersCiphertextWithTheReturnedKey) {
    const auto keys = initWithKeys("2");
    ASSERT_EQ(keys.size(), 2U);
    // The zero byte in the middle shows that the value is handled as bytes: treated as a C string,
    // it would end after the six letters.
    const Bytes secret = {'t', 'a', 'r', 'g', 'e', 't', 0x00, 0xFF};
    const Bytes ciphertext = encryptUnder(keys[1].first, secret);

    next(ObjMethod::VOM_AUTHENTICATED_DECRYPT, {{ObjParam::VOMP_SYNC_CRYPTO_KEYS, std::nullopt, std::nullopt, ciphertext}});
    withPrivateKey(*engine().getActionInputRecord(), keys[1].second);
    xu2(ObjMethod::VOM_AUTHENTICATED_DECRYPT);
    EXPECT_EQ(reply().getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY), secret);
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VOMP_R_STATUS)), "OK");

    // The other pair's private key does not open it; a changed encrypted private key fails alike.
    struct Row {
        const char* name;
        Bytes privateKey;
    };
    Bytes flipped = keys[1].second;
    // XOR with 1 changes the byte whatever its value, so the result always differs from the key
    // that was handed out.
    flipped[20] ^= 0x01;
    const std::vector<Row> rows = {{"another pair's key", keys[0].second}, {"one byte flipped", flipped}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        next(ObjMethod::VOM_AUTHENTICATED_DECRYPT, {{ObjParam::VOMP_SYNC_CRYPTO_KEYS, std::nullopt, std::nullopt, ciphertext}});
        withPrivateKey(*engine().getActionInputRecord(), row.privateKey);
        // Caught by hand because the message is checked as well as the type. An exception of
        // another type escapes and fails the test.
        try {
            xu2(ObjMethod::VOM_AUTHENTICATED_DECRYPT);
            ADD_FAILURE() << "decrypted";
        } catch (const VornSecondarySecurityException& error) {
            EXPECT_TRUE(error.hasMessage(CoreErrors::CRYPTO_ERR)) << error.what();
        }
        EXPECT_FALSE(reply().isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY));
    }

    // Without a ciphertext the answer carries no value.
    next(ObjMethod::VOM_AUTHENTICATED_DECRYPT, {});
    xu2(ObjMethod::VOM_AUTHENTICATED_DECRYPT);
    // Presence and value are checked apart: here the parameter is in the reply with an empty
    // value, while after a failed decryption it is absent.
    EXPECT_TRUE(reply().isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY));
    EXPECT_FALSE(reply().getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY));
}

// One method works in both directions, chosen by the parameter present: a clear target key comes
// back encrypted, an encrypted one comes back clear.
TEST_F(CryptoTest, TargetKeyRoundTripAndDecryptFirstWithBoth) {
    initWithKeys("0");
    // Seventeen bytes is one more than an AES block, so a result cut or filled up to whole blocks
    // would not equal the target.
    const Bytes target = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    next(ObjMethod::VOM_AUTHENTICATED_READ_KEY, {{ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2, std::nullopt, std::nullopt, target}});
    xu2(ObjMethod::VOM_AUTHENTICATED_READ_KEY);
    const auto sealed = reply().getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2);
    ASSERT_TRUE(sealed);
    EXPECT_NE(*sealed, target);
    EXPECT_FALSE(reply().isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2));

    // Both parameters are sent, with the one-byte clear value 9 as a decoy. Had the clear value
    // been taken, the reply would carry an encrypted key and both checks below would fail.
    next(ObjMethod::VOM_AUTHENTICATED_READ_KEY, {{ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2, std::nullopt, std::nullopt, sealed},
                                         {ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2, std::nullopt, std::nullopt, Bytes{9}}});
    xu2(ObjMethod::VOM_AUTHENTICATED_READ_KEY);
    EXPECT_EQ(reply().getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY2), target);
    EXPECT_FALSE(reply().isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2));
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VOMP_R_STATUS)), "OK");

    // With neither parameter there is no direction to choose, and the request is refused.
    next(ObjMethod::VOM_AUTHENTICATED_READ_KEY, {});
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_AUTHENTICATED_READ_KEY); });
}

// A factor method verifies first and answers in the same reply.
TEST_F(CryptoTest, FactorMethodsVerifyThenAnswer) {
    initWithKeys("0");
    // Drops what the Init logged, so the entry found later comes from the factor method.
    world.factorLog.clear();
    next(ObjMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF,
         {{ObjParam::VOMP_CRYPTO_GENERATE_KEYS, "1"}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}, {ObjParam::VO_PAR_WAITING_DELAY, "0"}});
    xu2(ObjMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF);
    EXPECT_TRUE(logged("cleanLocalFactorBufferMultiuse"));
    bool postponed = false;
    // Searches the whole list, so other postponed work and its order do not matter.
    for (const auto& pair : engine().postponed()) {
        postponed = postponed || (pair.first == MGMT && pair.second == ObjMethod::VOM_INIT);
    }
    EXPECT_TRUE(postponed);
    // The Init made no pairs and next() cleared the output, so this one pair was made by the
    // factor method.
    EXPECT_EQ(pairs().size(), 1U);
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VOMP_R_STATUS)), "OK");
}

// Requests the crypto layer cannot serve are refused before anything is
// made, sent or kept.
TEST_F(CryptoTest, KeyRequestsBeyondTheBoundsAreRefused) {
    struct Row {
        const char* name;
        std::string algorithm;
        std::string size;
        std::string count;
    };
    // The first three rows keep RSA and exceed one number each; the last two change the algorithm.
    // A single pair of 4097 bits is refused, so the size bound holds whatever the count.
    const std::vector<Row> rows = {
        {"17 pairs", "RSA", "1024", "17"},
        {"16384 bits", "RSA", "16384", "1"},
        {"4097 bits", "RSA", "4097", "1"},
        {"a key algorithm without a cipher", "EC", "256", "1"},
        {"no algorithm", "", "1024", "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row ends with a stored object. Without a new run and identity, the next Init would
        // find that object and have nothing to do.
        fresh();
        source = runIdentity();
        request({cryptoRequest(ObjMethod::VOM_INIT, {{ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, row.algorithm},
                                             {ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, row.size},
                                             {ObjParam::VOMP_CRYPTO_GENERATE_KEYS, row.count}})});
        expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_INIT); });
        EXPECT_FALSE(reply().isActionParameter(ObjParam::VOMP_SYNC_CRYPTO_KEYS));
        EXPECT_FALSE(reply().isActionParameter(ObjParam::VOMP_R_STATUS));
        // The refusal kept no object of that name: the Init within the bounds makes its keys.
        engine().cleanOutputActionRecord();
        EXPECT_EQ(initWithKeys("1").size(), 1U);
        EXPECT_EQ(source->getLastExtObjectIndex(), 1) << "the management object and one crypto object";
        engine().cleanOutputActionRecord();
        request({cryptoRequest(ObjMethod::VOM_READ, {})});
        xu2(ObjMethod::VOM_READ);
        // NEO is the status for a name that matches no object, and also for one that two objects
        // share, so any other status means the name leads to one object.
        EXPECT_NE(engine().getStatusVorn(), RetCode::VORN_RC_NEO);
    }
    // The bound is a setting.
    auto settings = std::make_shared<VornCoreCryptoObjectSettings>();
    settings->maxGeneratedKeys = 17;
    // The setting is static and outlives the test, so it is put back to null at the end; otherwise
    // later tests in the same process would run with 17. It is set before the new run is built.
    VornCoreCryptoObjectSettings::ref.set(settings);
    fresh();
    source = runIdentity();
    EXPECT_EQ(initWithKeys("17", "512").size(), 17U);
    VornCoreCryptoObjectSettings::ref.set(nullptr);
}

TEST_F(CryptoTest, MissingObjects) {
    next(ObjMethod::VOM_AUTHENTICATED_DECRYPT, {});
    identity("sp.elsewhere", std::string(kA));
    // An identity with objects but none of this type.
    auto management = std::make_shared<VornCoreExtObjectProfile>();
    management->setExtObjectType(MGMT);
    source->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), management);
    for (const VornObjectMethod method : {ObjMethod::VOM_READ, ObjMethod::VOM_REFRESH_ENCRYPTION_KEYS, ObjMethod::VOM_AUTHENTICATED_DECRYPT,
                                          ObjMethod::VOM_AUTHENTICATED_READ_KEY}) {
        SCOPED_TRACE(method.name());
        // Each pass leaves NEO behind. Without the reset, the check of the following pass would
        // succeed on the old status.
        engine().setStatusVorn(RetCode::VORN_RC_OK);
        next(method, {{ObjParam::VOMP_CRYPTO_GENERATE_KEYS, "1"}});
        xu2(method);
        EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NEO);
    }
    // Deleting what is not there reports NTD, not NEO as the methods above do.
    next(ObjMethod::VOM_DELETE, {});
    xu2(ObjMethod::VOM_DELETE);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NTD);
}

// An Init of a name two objects share is answered and makes neither a third
// record of the name nor keys; an Init with no Init record of the type in the
// run is malformed.
TEST_F(CryptoTest, InitOfASharedNameAddsNoObject) {
    // These take indexes 0, 1 and 2, so a last index of 2 after the Init means nothing was added;
    // a third "keys" record would make it 3.
    addObject(*source, MGMT);
    addObject(*source, CRYPTO, "keys");
    addObject(*source, CRYPTO, "keys");
    initWithKeys("1");
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NEO);
    EXPECT_TRUE(reply().isClearEmpty());
    EXPECT_EQ(source->getLastExtObjectIndex(), 2);
    EXPECT_FALSE(objects().crypto().isNewObject());

    fresh();
    source = runIdentity();
    // The queued record is a Read of the right type while the dispatched method is Init, so the
    // run has no matching record to work from.
    request({cryptoRequest(ObjMethod::VOM_READ, {{ObjParam::VOMP_CRYPTO_GENERATE_KEYS, "1"}})});
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_INIT); });
    // An index of -1 means the identity holds no objects: not even the management object was made.
    EXPECT_EQ(source->getLastExtObjectIndex(), -1);
}

// Two installations sharing a shared secret: one's synchronisation record
// gives the other the same object key, under an identity made for it.
TEST_F(CryptoTest, TwoInstallationsShareTheObjectKey) {
    // The secret and its id are set before the synchronisation record is written, since that
    // record names the id and the receiver must hold the same secret.
    factors().secret = Bytes(32, 0x5A);
    factors().secretId = 7;
    const auto keys = initWithKeys("1");
    const auto key = object()->getCryptoKey();
    engine().cleanOutputActionRecord();
    objects().doSynchronize(CRYPTO, *source, engine(), -1);
    ASSERT_EQ(engine().outputs().size(), 1U);
    // A duplicate, so that later edits to sync leave the engine's own output alone.
    const auto sync = std::make_shared<VornCoreActionRecord>(engine().outputs()[0]->duplicate());
    EXPECT_EQ(text(sync->getCharActionParameter(ObjParam::VOMP_REPLICA_REMOTE_VUX)), "sp.source");
    EXPECT_EQ(text(sync->getCharActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID)), "7");
    // The record does not carry the object key as it stands; the receiver recovers it, as the
    // comparison on the made record shows.
    EXPECT_NE(sync->getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_VORN_KEY), key);

    // The other installation: its own store, the same shared secret, no identity at that server.
    ObjectWorld second;
    second.factors.secret = factors().secret;
    second.factors.secretId = 7;
    ScriptedRun other(second);
    // The same content is delivered twice in one update. The identity still ends with a last index
    // of 1, so the repeat adds no second crypto object.
    auto copy = std::make_shared<VornCoreActionRecord>(sync->duplicate());
    VornCoreExtObjectSet::of(other.engine().getExtObjects())
        .doUpdate(CRYPTO, *VornCoreIdRecord::newIdRecord(), other.getEngine(), {sync, copy}, nullptr);
    // The update was given a blank identity record; the result is found in the run's memory under
    // the server name taken from the synchronisation record.
    const auto made = other.getMemory().findRecord(chars("sp.source"), 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID);
    ASSERT_EQ(made->getLastExtObjectIndex(), 1);
    EXPECT_EQ(made->getExtObjectProfile(0)->getExtObjectType(), MGMT);
    EXPECT_EQ(made->getExtObjectProfile(1)->getExtObjectType(), CRYPTO);
    EXPECT_EQ(made->getExtObjectRecord(1)->getCryptoKey(), key);
    EXPECT_EQ(made->getExtObjectProfile(1)->getCipherTransformationName(), "RSA/ECB/PKCS1Padding");

    // The key opens what the first installation handed out.
    const Bytes secret = {42, 43, 44};
    // Both the public key and the encrypted private key come from the first installation, so this
    // succeeds only if the second holds the same object key.
    other.engine().setInput({cryptoRequest(ObjMethod::VOM_AUTHENTICATED_DECRYPT,
                                           {{ObjParam::VOMP_SYNC_CRYPTO_KEYS, std::nullopt, std::nullopt,
                                             encryptUnder(keys[0].first, secret)}})});
    withPrivateKey(*other.engine().getActionInputRecord(), keys[0].second);
    VornCoreExtObjectSet::of(other.engine().getExtObjects())
        .xu2(CRYPTO, ObjMethod::VOM_AUTHENTICATED_DECRYPT, *made, other.getEngine());
    EXPECT_EQ(other.engine().getActionOutputRecord().getByteActionParameter(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY), secret);

    // A record naming no single server is malformed.
    sync->getParameters().erase(sync->getParameters().begin() + 4);
    expectRefusedBeforeAnything([&] {
        VornCoreExtObjectSet::of(other.engine().getExtObjects())
            .doUpdate(CRYPTO, *made, other.getEngine(), {sync}, nullptr);
    });
}

}  // namespace
}  // namespace vorn::test
