/*
 * Checks how reference values and the shared secret are encrypted, opened, archived, accepted and
 * refused. The helpers compute the expected bytes straight with OpenSSL, so the tests do not
 * measure the program against itself. An HMAC of the shared secret gives the key, and a second one
 * over label, server id and time gives the IV. Tests then send through getSynchro() or receive
 * through getUpdate(), where the version read from a record has to be known before a value is
 * opened.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>
#include <vector>

#include "SyncFixture.h"
#include "core/factors/VornLocalFactorSecretArchiveRecord.h"
#include "crypto/ProtocolLabels.h"

namespace vorn {
namespace {

using test::SyncTest;
using test::T0;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;

// HMAC-SHA256 of the text. The buffer has room for the largest digest, so the result is cut to the
// reported length, which is 32 bytes here.
Bytes hmac(const Bytes& key, const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), out, &length);
    return Bytes(out, out + length);
}

// AES-128-CBC with the given padding, straight from OpenSSL.
Bytes aes(const Bytes& key, const Bytes& iv, const Bytes& data, bool encrypt, bool padding) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // OpenSSL receives bare pointers and reads 16 bytes from each, so key and IV must be at least
    // that long; first16() provides them.
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
    // Padding is on by default after the init call, so it is set here, before any data is
    // processed. With it off, the data length has to be a multiple of 16.
    EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
    // Padding adds up to one whole block: 32 bytes become 48. The extra 16 bytes leave room for
    // it.
    Bytes out(data.size() + 16);
    int n = 0;
    int m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    // The last block goes behind the n bytes already written. When encrypting, m is 16 with
    // padding and 0 without, and the resize below cuts the buffer to the true length.
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + m));
    return out;
}

// The input must hold at least 16 bytes; the callers pass 32-byte digests.
Bytes first16(const Bytes& b) { return Bytes(b.begin(), b.begin() + 16); }

// The key depends on the secret alone and is the same for all servers and times. What varies
// between records is the IV.
Bytes syncKey(const Bytes& secret) { return first16(hmac(secret, std::string(ProtocolLabels::SYNC))); }
// Label, server id and time are joined without a separator, the time in decimal: for sp.a at T0
// the text ends in "sp.a1600000000000".
Bytes syncIv(const Bytes& secret, const std::string& spid, std::int64_t time) {
    return first16(hmac(secret, std::string(ProtocolLabels::LOCAL_FACTOR_IV) + spid + std::to_string(time)));
}

class SyncSecretTest : public SyncTest {};

TEST_F(SyncSecretTest, ValuesEncryptUnderTheKeyAndIvOfTheirServerAndTime) {
    withSecret();
    auto m = syncManager();
    // The receiving side chooses its padding by the version it has read. The value is opened again
    // further down, so the version must be in place first.
    readCurrentVersion(*m);
    Bytes value(32);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The largest product is 31 * 7 = 217, so each of the 32 bytes fits without wrapping and
        // all differ.
        value[i] = static_cast<std::uint8_t>(i * 7);
    }
    const auto encrypted = m->getSynchro().doVornEncryption(value, test::chars("sp.a"), T0);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(encrypted->size(), 32u);
    EXPECT_EQ(*encrypted, aes(syncKey(sharedSecret()), syncIv(sharedSecret(), "sp.a", T0), value, true, false));
    // Another server or another time gives another value; the record's own pair opens it.
    EXPECT_NE(encrypted, m->getSynchro().doVornEncryption(value, test::chars("sp.b"), T0));
    EXPECT_NE(encrypted, m->getSynchro().doVornEncryption(value, test::chars("sp.a"), T0 + 1));
    EXPECT_EQ(m->getUpdate().doVornDecryption(encrypted, test::chars("sp.a"), T0, 0), value);
    // A negative time stamp is written with its sign.
    EXPECT_EQ(*m->getSynchro().doVornEncryption(value, test::chars("sp.a"), -5),
              aes(syncKey(sharedSecret()), syncIv(sharedSecret(), "sp.a", -5), value, true, false));
    // An absent value gives an absent result and no exception, even with a secret set. The next
    // test has a value but no secret, and that one throws.
    EXPECT_FALSE(m->getSynchro().doVornEncryption(std::nullopt, test::chars("sp.a"), T0));
}

TEST_F(SyncSecretTest, WithoutASecretNothingIsEncrypted) {
    auto m = syncManager();
    memoryRecord();
    EXPECT_THROW(m->getSynchro().doVornEncryption(Bytes(32, 1), test::chars("sp.a"), T0), UnsupportedOperationException);
}

TEST_F(SyncSecretTest, ThePeersVersionChoosesTheCipher) {
    withSecret();
    const Bytes value(32, 0x42);
    const Bytes key = syncKey(sharedSecret());
    const Bytes iv = syncIv(sharedSecret(), "sp.a", T0);
    struct Row {
        std::optional<std::string> version;
        bool padded;
    };
    // A record without a version is read like one from 1.1, with padding. The manager is made anew
    // for each row so that a version read in one row cannot affect the next.
    for (const Row& row : {Row{"1.1", true}, Row{"1.2", false}, Row{std::nullopt, true}}) {
        SCOPED_TRACE(row.version.value_or("none"));
        auto m = syncManager();
        auto record = std::make_shared<VornCoreActionRecord>();
        if (row.version) {
            record->addActionParameter(ObjParam::VOMP_VORN_VERSION, *row.version);
        }
        m->getUpdate().verifyVornVersion({record});
        const Bytes sent = aes(key, iv, value, true, row.padded);
        // Padding a 32-byte value adds a full block, giving 48 bytes; without it the length stays
        // 32.
        EXPECT_EQ(sent.size(), row.padded ? 48u : 32u);
        EXPECT_EQ(m->getUpdate().doVornDecryption(sent, test::chars("sp.a"), T0, 0), value);
    }
}

TEST_F(SyncSecretTest, ARecordUnderARenewedSecretOpensWithTheArchivedOne) {
    const Bytes old(32, 0x01);
    // Two archived secrets with ids 4 and 5 make sure the lookup goes by id; taking the first
    // entry would return the wrong key.
    memoryRecord().addVornSharedSecretArchiveItem(std::make_shared<VornLocalFactorSecretArchiveRecord>(Bytes(32, 9), 4));
    memoryRecord().addVornSharedSecretArchiveItem(std::make_shared<VornLocalFactorSecretArchiveRecord>(old, 5));
    withSecret(6);
    auto m = syncManager();
    readCurrentVersion(*m);
    const Bytes value(32, 0x33);
    // The last argument of doVornDecryption names the secret a value was made with. The current id
    // is 6, so 5 sends the lookup to the archive, while 7 is found in neither place.
    const Bytes sent = aes(syncKey(old), syncIv(old, "sp.a", T0), value, true, false);
    EXPECT_EQ(m->getUpdate().getVornKeyFromArchive(5), old);
    EXPECT_FALSE(m->getUpdate().getVornKeyFromArchive(7));
    EXPECT_EQ(m->getUpdate().doVornDecryption(sent, test::chars("sp.a"), T0, 5), value);
    EXPECT_THROW(m->getUpdate().doVornDecryption(sent, test::chars("sp.a"), T0, 7), UnsupportedOperationException);
    // Under an enforced delete the value is simply not there.
    run().engine().setEnforcedDelete(true);
    EXPECT_FALSE(m->getUpdate().doVornDecryption(sent, test::chars("sp.a"), T0, 7));
}

TEST_F(SyncSecretTest, AReceivedSharedSecretIsTakenOnlyWhereTheRulesAllow) {
    const Bytes linkKey(32, 0x77);
    test::FixedLink link(linkKey);
    // Builds what a peer would send: the secret encrypted under the link key, with its id and
    // version. The version is needed because verifyVornVersion reads it before the secret is
    // updated.
    const auto received = [&](const Bytes& secret, std::int64_t id) {
        auto record = std::make_shared<VornCoreActionRecord>();
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY,
                                   VornCoreMath::doLfSyncEncrypt(secret, linkKey, "HmacSHA256", "AES/CBC/NoPadding", 32,
                                                                 std::nullopt, std::numeric_limits<std::int32_t>::min(),
                                                                 "UTF-8"));
        record->addActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, std::to_string(id));
        record->addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string("1.2"));
        return VornLocalFactorUpdate::ActionRecords{record};
    };
    const Bytes other(32, 0x99);
    struct Row {
        std::string name;
        bool ownSecret;
        bool factors;
        Bytes incoming;
        RetCode result;
        Bytes kept;
        std::int64_t keptId;
    };
    // A different secret is refused just where both an own secret and factors exist, since those
    // factors depend on the secret held. The last two columns show the state afterwards: a taken
    // secret brings id 8 along, while receiving the same secret again leaves id 0.
    const std::vector<Row> rows = {
        {"the same secret again", true, true, sharedSecret(), RetCode::VORN_RC_OK, sharedSecret(), 0},
        {"another secret while factors exist", true, true, other, RetCode::VORN_RC_URM, sharedSecret(), 0},
        {"another secret and no factor", true, false, other, RetCode::VORN_RC_OK, other, 8},
        {"none set yet, factors exist", false, true, other, RetCode::VORN_RC_OK, other, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store->getLf().clear();
        memoryRecord();
        if (row.ownSecret) {
            withSecret();
        }
        if (row.factors) {
            addFactor(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, PF);
        }
        auto m = syncManager();
        const auto records = received(row.incoming, 8);
        m->getUpdate().verifyVornVersion(records);
        EXPECT_EQ(m->getUpdate().updateVornSharedSecret(run().engine(), records, &link), row.result);
        EXPECT_EQ(memoryRecord().getVornSharedSecret(), row.kept);
        EXPECT_EQ(memoryRecord().getVornSharedSecretId(), row.keptId);
    }
}

TEST_F(SyncSecretTest, TheSharedSecretNeverTravelsUnprotected) {
    withSecret();
    auto m = syncManager();
    test::FixedLink bare(std::nullopt);
    // Sending: no link key, no value.
    EXPECT_THROW(m->getSynchro().doVornPrimaryEncryption(sharedSecret(), &bare), VornSecondarySecurityException);
    // No link at all counts the same as a link without a key when sending. On the receiving side
    // below, the two cases throw different exceptions.
    EXPECT_THROW(m->getSynchro().doVornPrimaryEncryption(sharedSecret(), nullptr), VornSecondarySecurityException);
    // Receiving: a key sent in the clear (or under no link key) is refused and the secret stays.
    auto record = std::make_shared<VornCoreActionRecord>();
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, OptBytes(Bytes(32, 0x99)));
    record->addActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, std::string("3"));
    EXPECT_THROW(m->getUpdate().updateVornSharedSecret(run().engine(), {record}, &bare), VornSecondarySecurityException);
    EXPECT_THROW(m->getUpdate().updateVornSharedSecret(run().engine(), {record}, nullptr),
                 UnsupportedOperationException);
    // Neither the value nor the id 3 of the refused record may have been stored, so both are
    // checked.
    EXPECT_EQ(memoryRecord().getVornSharedSecret(), sharedSecret());
    EXPECT_EQ(memoryRecord().getVornSharedSecretId(), 0);
}

TEST_F(SyncSecretTest, ANewSharedSecretIsRandomWithIdZero) {
    memoryRecord();
    auto m = syncManager();
    m->initVornEncryption();
    const auto first = memoryRecord().getVornSharedSecret();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(memoryRecord().getVornSharedSecretId(), 0);
    // A second call replaces the secret already set and does not keep it, so the two values must
    // differ.
    m->initVornEncryption();
    EXPECT_NE(memoryRecord().getVornSharedSecret(), first);
}

}  // namespace
}  // namespace vorn
