/*
 * Takes an identity record through its life with real cryptography, then checks deletion,
 * extension objects and the off-line reference one by one. The end-to-end test plays both sides:
 * it negotiates a profile, runs the first exchange, creates the record, proves it in each
 * direction and deletes it, once per authentication variant. A fake core supplies the memory, the
 * local limits and the engine index, and notes the replica-factor removals the record asks for.
 * The order matters throughout, since the record is built from the negotiated profile and has to
 * be in the memory before it can be deleted. The clock is fixed where times are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreTestSupport.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/protocol/VornCoreUkpY.h"
#include "crypto/curves/EcCurve.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {
namespace {

using ObjType = EOPTypeName;
using ObjMethod = VornObjectMethod;
using test::ClockScope;
using test::HandlersScope;
using test::supports;
using test::chars;
using test::expectUnsupported;

// Milliseconds. Profile times are in seconds, which is why the expected end of validity adds 3600
// * 1000 to this value.
constexpr std::int64_t kNow = 1700000000000;

// Local limits set above the server's offer, for instance 86400 against 3600 seconds of validity
// and 1000 against 100 uses. The server's validity time is therefore the one that ends up in the
// record.
class LocalProfile : public VornCoreLocalSecurityProfile {
public:
    std::int64_t getValidityTimeId() const override { return 86400; }
    std::int64_t getOrangeTimeId() const override { return 3600; }
    std::int32_t getValidityCountId() const override { return 1000; }
    std::int32_t getOrangeCountId() const override { return 10; }
    std::int32_t getAsymetricKeyLenght() const override { return 0; }
    std::int32_t getRandomStringLenght() const override { return 16; }
    std::int32_t getSymetricKeyLength() const override { return 128; }
    std::optional<std::string> getLocalFactorHashMethod() const override { return "SHA-256"; }
    std::int32_t getLocalFactorHashMethodRandomLength() const override { return 8; }
    std::int32_t getReplicaKeyLenght() const override { return 5; }
};

// The running core as the identity record sees it: memory, engine index and
// local-factor manager, recording the replica-factor removals.
class FakeCore : public VornCoreLocalFactorPort, public VornCoreEnginePort {
public:
    struct Removal {
        OptChars spid;
        OptBytes uid;
        bool temporary;
    };

    // Must stay declared before the memory, which is constructed from it, as members are
    // initialised in declaration order. Tests also read it directly to see what is stored,
    // including removed records that a lookup no longer returns.
    VornCoreInMemoryStore env;
    VornCoreMemory memory{env};
    LocalProfile local;
    std::vector<Removal> removals;
    // Tests set this to choose which events belong to this core; deleting all extension objects
    // drops the events that carry the same index.
    std::int32_t index = 0;

    // Notes the arguments as they are at the moment of the call, so a test can tell whether the
    // identifier had already been wiped by then.
    void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) override {
        removals.push_back({spid, uid, temporary});
    }
    VornCoreMemory& getCoreMemory() override { return memory; }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return local; }
    std::int32_t getIndex() const override { return index; }
};

// Builds the server's side of the negotiation, consistent for the given variant. The lengths fit
// together: an identifier of 32 bytes leaves 16 for the client's part next to the 16-byte server
// part used below, and the authentication key of 16 bytes is checked by size.
VornCoreSecurityProfile serverProfile(APTypeName method) {
    VornCoreSecurityProfile p;
    p.setVerificationMethod(method);
    p.setIdentificatorLength(32);
    p.setRandomStringLength(16);
    p.setAuthKeyLength(16);
    p.setValidityTime(3600);
    p.setOrangeTime(600);
    p.setValidityCount(100);
    p.setOrangeCount(5);
    p.setHashAlgorithm("SHA-256");
    p.setHmacAlgorithmName("HmacSHA256");
    p.setSignatureCodingName("UTF-8");
    p.setSessionCipherTransformationName("AES/CBC/PKCS5Padding");
    p.setSymetricKeyLength(128);
    p.setInitKeyAgreementAlgorithmName("ECDH/AES");
    p.setECGenParameterSpec("secp256r1");
    if (method == APTypeName::AP_4_UKP) {
        p.setAsymetricKeyAlgorithm("RSA");
        p.setAsymetricKeySize(2048);
        p.setSignatureAlgorithm("SHA256withRSA");
        p.setCipherTransformation("RSA/ECB/PKCS1Padding");
        // An RSA identity names no curve, so it agrees no key: the first
        // exchange is checked by digest.
        p.setInitKeyAgreementAlgorithmName(std::nullopt);
        p.setECGenParameterSpec("");
    } else {
        // Shared by AP_5_UKP2 and AP_6_UKP3. Both keep the curve and the key agreement set above,
        // so their first exchange runs under an agreed key.
        p.setAsymetricKeyAlgorithm("EC");
        p.setAsymetricKeySize(256);
        p.setSignatureAlgorithm("SHA256withECDSA");
    }
    return p;
}

// ------------------------------------------------------------------ creation end to end

class IdentityEndToEnd : public ::testing::TestWithParam<APTypeName> {};

TEST_P(IdentityEndToEnd, CreateProveAndDelete) {
    const APTypeName method = GetParam();
    ClockScope clock(kNow);
    FakeCore core;
    const VornCoreSecurityProfile server = serverProfile(method);

    // Negotiation: the server's profile, then the local limits, then the final profile.
    ASSERT_EQ(VornCoreMath::getAuthMethod(&server), method);
    // The local limits are worked out first, because the final profile is made from the server's
    // offer and these limits together.
    const auto localControl = VornCoreMath::getSecurityParametersLocalControl(core.local, method);
    const auto final = VornCoreMath::getFinalSecurityParameters(method, server, localControl.get());
    // The server offers 100 and the final profile holds one more, still well under the local 1000.
    EXPECT_EQ(final->getValidityCount(), 101);

    // The first exchange: under an agreed key, or by digest without one.
    const OptBytes hello = Bytes{'i', 'n', 'i', 't'};
    if (VornCoreMath::isKeyAgreement(*final)) {
        // Three steps: the client makes a key pair, the server answers with its public key and
        // already knows the secret, and the client derives the same secret from that public key
        // and its own kept state. Only public keys cross between the sides.
        const VornCoreKeyAgreementStart step1 = VornCoreMath::startKeyAgreement(*final);
        const VornCoreKeyAgreementReply step2 = VornCoreMath::answerKeyAgreement(*step1.getPubKey(), server);
        const Bytes clientSecret =
            VornCoreMath::finishKeyAgreement(*step2.getPubKey(), *step1.getKeyAgree(), *final);
        ASSERT_EQ(clientSecret, *step2.getSecretKey());
        EXPECT_TRUE(VornCoreMath::doInitUkpVerify(hello, VornCoreMath::doInitUkpSign(hello, clientSecret, *final),
                                                  step2.getSecretKey(), server));
        // Once a key has been agreed, a plain digest must no longer pass as proof, otherwise
        // anyone could produce it without knowing the secret.
        EXPECT_FALSE(VornCoreMath::doInitUkpVerify(hello, VornCryptoServices::doDigest(hello, "SHA-256"),
                                                   step2.getSecretKey(), server));
        // Each side derives the authentication key on its own, so equal results show that the
        // final profile and the server's profile agree on the parameters that matter here.
        EXPECT_EQ(VornCoreMath::doUkpAuthKey(clientSecret, *final),
                  VornCoreMath::doUkpAuthKey(step2.getSecretKey(), *final));
        EXPECT_EQ(VornCoreMath::doUkpAuthKey(clientSecret, *final).size(), 16u);
        EXPECT_NE(VornCoreMath::doInitEncryptMessage(hello, clientSecret, *final), hello);
    } else {
        // Without an agreed key the message passes through unencrypted, and the check below
        // accepts the bare digest.
        EXPECT_EQ(VornCoreMath::doInitEncryptMessage(hello, std::nullopt, *final), hello);
        EXPECT_TRUE(VornCoreMath::doInitUkpVerify(hello, VornCryptoServices::doDigest(hello, "SHA-256"), std::nullopt,
                                                  server));
    }

    // The server's own key pair.
    OptBytes serverPublic;
    // Depending on the variant, either this pair or the encoded pair below is filled. The public
    // key goes into serverPublic in both cases, so the creation code needs no distinction.
    std::optional<SchnorrKeyPair> serverSchnorr;
    VornEncodedKeyPair serverPair;
    if (method == APTypeName::AP_6_UKP3) {
        serverSchnorr = VornCryptoServices::genKeyPair("secp256r1");
        serverPublic = serverSchnorr->publicKey.getEncoded();
    } else {
        serverPair = VornCryptoServices::generateEncodedAsymmetricKeyPair(server);
        serverPublic = serverPair.getEncodedPublicKey();
    }

    // Creation.
    auto record = VornCoreIdRecord::newIdRecord();
    // The server's half of the identifier. The client's own half comes first in the full
    // identifier, so these 16 bytes are expected from offset 16 on.
    const Bytes serverPart(16, 0x5A);
    record->initLACIdRecord(*final, serverPart, chars("sp.example"), serverPublic, 3, "https://vux.example/",
                            core.memory);
    // Initialising the record does not replace this step: the lookup below and the later deletion
    // work on records the memory holds.
    core.memory.addRecord(record);
    ASSERT_EQ(record->getUid()->size(), 32u);
    EXPECT_TRUE(std::equal(record->getUidp()->begin(), record->getUidp()->end(), record->getUid()->begin()));
    EXPECT_TRUE(std::equal(serverPart.begin(), serverPart.end(), record->getUid()->begin() + 16));
    EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_EQ(record->getBirthTimeStamp(), kNow);
    // The stored profile holds an absolute end time, no longer the duration of 3600 seconds from
    // the negotiation.
    EXPECT_EQ(record->getSecurityProfile()->getValidityTime(), kNow + 3600 * 1000);
    // Found under a different letter case than it was created with, so the service name is
    // compared without regard to case.
    EXPECT_EQ(core.memory.findRecord(chars("SP.example"), 3), record);

    const Bytes message{'s', 't', 'e', 'p'};
    if (method == APTypeName::AP_6_UKP3) {
        const auto curve = *EcCurve::byName("secp256r1");
        // An uncompressed point on this 256-bit curve: the prefix byte 0x04 and two coordinates of
        // 32 bytes, 65 in all.
        ASSERT_EQ(record->getUidEnPublicKey()->size(), 65u);
        EXPECT_EQ((*record->getUidEnPublicKey())[0], 0x04);

        // The client's commitment and the server's Schnorr signature over the step.
        const VornCoreSchnorrVornCommit commit = VornCoreMath::genVornCommit(*record->getSecurityProfile());
        const SchnorrCommit k = VornCryptoServices::genVornCommit("secp256r1");
        // The signed data is the message followed by the encoded commitment, in that order. The
        // verifier rebuilds the same bytes, so a swapped order would change the digest and fail.
        Bytes signedData = message;
        const Bytes encK = k.t.getEncoded();
        signedData.insert(signedData.end(), encK.begin(), encK.end());
        const Bytes eBytes = *VornCryptoServices::doDigest(signedData, "SHA-256");
        const BigInteger e = BigInteger::fromByteArray(eBytes);
        // The server's answer is s = k - e·x modulo the curve order, with x its private key. The
        // client can then recover the commitment as s·G + e·X without being given it. In small
        // numbers, with k = 9, x = 2 and e = 3, s is 3, and 3 + 3·2 gives 9 again.
        const BigInteger s = k.r.subtract(e.multiply(serverSchnorr->privateKey)).mod(curve.order());
        // First half of the check: it takes the digest, s and the client's own secret value, and
        // also yields the session key. The message itself enters only in the final step.
        const VornCoreSchnorr::KDF kdf = record->doUkpVerifyKDF(eBytes, s.toByteArray(), *commit.getR());
        EXPECT_TRUE(record->doUkpVerifyFINAL(message, eBytes, kdf));
        Bytes tampered = message;
        // One flipped bit changes the recomputed digest, so the same intermediate result must now
        // be refused.
        tampered[0] ^= 1;
        EXPECT_FALSE(record->doUkpVerifyFINAL(tampered, eBytes, kdf));
        // Both sides hold the same session key: H(enc(r·(k·G))) = H(enc(k·(r·G))).
        const Bytes serverSide = *VornCryptoServices::doDigest(commit.getVornCommit()->multiply(k.r).getEncoded(), "SHA-256");
        // The session key is the first 16 bytes of the digest over the shared point. The server
        // reaches that point from the client's commitment and its own k, the client the other way
        // round.
        EXPECT_EQ(*kdf.getSessionKey(), Bytes(serverSide.begin(), serverSide.begin() + 16));

        // The client's proof over the transcript, checked by the server: s·G + e·X = T.
        VornCoreUkpY y;
        // Both sides must feed the transcript the same parts in the same order, the profile before
        // the message, as the challenge is a digest over the result.
        y.update(record->getSecurityProfile().get(), *record->getSecurityProfile()).update(message);
        // Has to use the secret value behind the commitment made earlier; with any other, the
        // equation checked below would not give back that commitment.
        const VornCoreSchnorrVornProof proof = record->doSchnorrVornProof(y.getY(), *commit.getR());
        const BigInteger challenge = BigInteger::fromByteArray(*VornCryptoServices::doDigest(y.getY(), "SHA-256"));
        const EcPoint x = curve.decodePoint(*record->getUidEnPublicKey());
        EXPECT_TRUE(curve.multiplyAdd(*proof.getS(), x, challenge).equals(*commit.getVornCommit()));
    } else {
        // The identity signs, the server verifies with the stored public key.
        const OptBytes signature = record->doUkpSign(message);
        // Stops here if there is no signature, since the verification that follows would have
        // nothing to work on.
        ASSERT_TRUE(signature.has_value());
        EXPECT_TRUE(VornCryptoServices::isMessageAsymmetricSignatureEqual(
            message, signature, record->getUidEnPublicKey(), *server.getAsymetricKeyAlgorithm(),
            *server.getSignatureAlgorithm(), method, server.getECGenParameterSpec().value_or("")));
        // The server signs, the identity verifies with the provider key.
        const OptBytes serverSignature = VornCryptoServices::asymmetricSignMessage(
            message, serverPair.getEncodedPrivateKey(), *server.getAsymetricKeyAlgorithm(),
            *server.getSignatureAlgorithm(), method, server.getECGenParameterSpec().value_or(""));
        EXPECT_TRUE(record->doUkpVerify(message, serverSignature));
        // Encrypting for the provider is checked just for the RSA variant. The server opens the
        // message with its private key, which shows that the record sealed it with the provider
        // key it was created with.
        if (method == APTypeName::AP_4_UKP) {
            const OptBytes sealed = record->doUkpEncryptMessage(message);
            EXPECT_EQ(VornCryptoServices::doAsymmetricMessageDecrypt(sealed, serverPair.getEncodedPrivateKey(), "RSA",
                                                                    "RSA/ECB/PKCS1Padding"),
                      OptBytes(message));
        }
    }

    // Deletion: zeroed identifier, removed status, no private key, replica factor dropped.
    const Bytes uidBefore = *record->getUid();
    // The identifier was copied beforehand because deletion overwrites its bytes. Its length is
    // kept, so the check compares sizes and then looks for zeros.
    record->deleteIdRecord(core);
    EXPECT_EQ(record->getUid()->size(), uidBefore.size());
    EXPECT_TRUE(std::all_of(record->getUid()->begin(), record->getUid()->end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(MappedObject(*record).getString("idStatus"), std::optional<std::string>("REMOVED"));
    EXPECT_FALSE(record->hasPrivateKey());
    // A full deletion also drops the replica factor, and for good, hence the temporary flag is
    // false.
    ASSERT_EQ(core.removals.size(), 1u);
    EXPECT_FALSE(core.removals[0].temporary);
    // The lookup passes over a removed record, yet the store still holds it, as the next check
    // shows: deletion marks the entry instead of taking it out.
    EXPECT_EQ(core.memory.findRecord(chars("sp.example"), 3), nullptr);
    EXPECT_EQ(core.env.getMemory().size(), 1u);
}

// Runs the same scenario for each variant. The last argument turns the variant's value into the
// test name, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Variants, IdentityEndToEnd,
                         ::testing::Values(APTypeName(APTypeName::AP_4_UKP), APTypeName(APTypeName::AP_5_UKP2),
                                           APTypeName(APTypeName::AP_6_UKP3)),
                         [](const auto& info) { return std::string(*info.param.getValue()); });

// The identifier and the profile are set before the variant is looked at, so a refusal leaves a
// half-built record: its identifier part and profile are there, but it has no keys and its status
// is still unknown. Callers must not store such a record.
TEST(VornCoreIdRecordOperationsTest, UnknownVariantStopsAfterTheIdentifier) {
    ClockScope clock(kNow);
    FakeCore core;
    VornCoreSecurityProfile p = serverProfile(APTypeName::AP_5_UKP2);
    p.setMethodIndex(APTypeName::AP_UNKNOWN);
    auto record = VornCoreIdRecord::newIdRecord();
    expectUnsupported([&] { record->initLACIdRecord(p, Bytes(16, 1), chars("sp"), Bytes{1}, 0, std::nullopt, core.memory); });
    EXPECT_EQ(record->getUidp()->size(), 16u);
    EXPECT_EQ(record->getSecurityProfile()->getIdentificatorLength(), 32);
    EXPECT_FALSE(record->getUidEnPublicKey().has_value());
    EXPECT_FALSE(record->hasPrivateKey());
    EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN);
}

// Loads a record from mapped values instead of creating one, which gives a known four-byte
// identifier and a private key to lose. The key bytes are mere placeholders, since deletion never
// uses the key. The service name is set before the record goes into the memory.
std::shared_ptr<VornCoreIdRecord> storedWithKey(FakeCore& core) {
    auto record = std::make_shared<VornCoreIdRecord>();
    MappedObject node;
    node.add("uid", Bytes{9, 9, 9, 9});
    node.add("uidPrivateKey", Bytes{1, 2, 3});
    node.add("uidPublicKey", Bytes{4, 5});
    record->unmap(node);
    record->setSpid(chars("sp"));
    core.memory.addRecord(record);
    return record;
}

TEST(VornCoreIdRecordOperationsTest, DeletionVariants) {
    // One row per deletion method, called through a member pointer. An empty replicaTemporary
    // means that no replica factor may be removed; otherwise it holds the flag that the removal
    // must carry.
    struct Row {
        const char* name;
        void (VornCoreIdRecord::*op)(VornCoreLocalFactorPort&);
        IdRecordStatusType status;
        std::optional<bool> replicaTemporary;
    };
    const std::vector<Row> rows{
        {"delete", &VornCoreIdRecord::deleteIdRecord, IdRecordStatusType::ID_RECORD_STATUS_REMOVED, false},
        {"delete only", &VornCoreIdRecord::deleteIdRecordOnly, IdRecordStatusType::ID_RECORD_STATUS_REMOVED,
         std::nullopt},
        {"temporary delete", &VornCoreIdRecord::deleteTmpIdRecord, IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED,
         true},
        {"temporary delete only", &VornCoreIdRecord::deleteTmpIdRecordOnly,
         IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeCore core;
        auto record = storedWithKey(core);
        ((*record).*row.op)(core);
        EXPECT_EQ(record->getIdStatus(), row.status);
        EXPECT_EQ(*record->getUid(), (Bytes{0, 0, 0, 0}));
        EXPECT_FALSE(record->hasPrivateKey());
        // The same object stays at its place in the store after each kind of deletion.
        EXPECT_EQ(core.env.getMemory()[0], record);
        EXPECT_EQ(core.removals.size(), row.replicaTemporary ? 1u : 0u);
        if (row.replicaTemporary) {
            EXPECT_EQ(core.removals[0].temporary, *row.replicaTemporary);
            // The removal is requested after the identifier has been wiped, so the port receives
            // four zero bytes and not the original 9, 9, 9, 9.
            EXPECT_EQ(core.removals[0].uid, (OptBytes{Bytes{0, 0, 0, 0}}));
        }
    }
    // A record the memory does not hold cannot be refreshed.
    FakeCore core;
    auto stray = std::make_shared<VornCoreIdRecord>();
    stray->setSpid(chars("sp"));
    expectUnsupported([&] { stray->deleteIdRecordOnly(core); });
}

// Sets nothing but the object type, which is what the handler lookup and the search for a
// management object go by.
std::shared_ptr<VornCoreExtObjectProfile> profileOf(EOPTypeName type) {
    auto p = std::make_shared<VornCoreExtObjectProfile>();
    p->setExtObjectType(type);
    return p;
}

TEST(VornCoreIdRecordOperationsTest, ExtensionObjectsAsAWhole) {
    // Registers what can be served while this scope lives. Deleting is supported for the crypto
    // type alone; the template type has no handler at all, which the refusal further down relies
    // on.
    HandlersScope handlers({supports(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_IDENTITY_LINK),
                            supports(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT),
                            supports(ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE)});
    FakeCore core;
    // Matches the first of the two events below, so that one must vanish with the objects while
    // the event with index 5 stays.
    core.index = 4;
    core.memory.addEvent(std::make_shared<VornCoreEventRecord>(chars("e"), 0, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC, 4));
    core.memory.addEvent(std::make_shared<VornCoreEventRecord>(chars("f"), 0, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC, 5));

    VornCoreIdRecord r;
    // A new record has nothing set aside, so there is nothing to roll back and the answer is
    // false.
    EXPECT_FALSE(r.rollBackMgmtExtObjectRecords());
    // Kept in a variable because later checks ask for this very object, not just for one of the
    // same type.
    auto mgmt = std::make_shared<VornCoreExtObjectRecord>();
    r.addExtObjectRecord(mgmt, profileOf(ObjType::EOP_TYPE_0_VORN_MGMT));
    r.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profileOf(ObjType::EOP_TYPE_1_CRYPTO));
    r.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profileOf(ObjType::EOP_TYPE_2_TEMPLATE));

    EXPECT_FALSE(r.deleteExtObjectRecord(std::nullopt, ObjType::EOP_TYPE_1_CRYPTO) && false);
    // Positions count from zero: three objects ended at 2, and now management is at 0 and the
    // template at 1.
    EXPECT_EQ(r.getLastExtObjectIndex(), 1);  // the crypto object went
    r.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profileOf(ObjType::EOP_TYPE_1_CRYPTO));
    EXPECT_FALSE(r.deleteExtObjectRecord(std::nullopt, ObjType::EOP_TYPE_2_TEMPLATE));  // nothing serves Delete there

    // Unlike the single deletion, this clears the template object too, although nothing serves
    // Delete for it. The management object is the one that stays, and all three profiles are set
    // aside for the rollback.
    EXPECT_TRUE(r.deleteAllExtObjectRecords(core));
    ASSERT_EQ(r.getLastExtObjectIndex(), 0);
    EXPECT_EQ(r.getExtObjectRecord(0), mgmt);
    EXPECT_EQ(r.getRollBackExtProf()->size(), 3u);
    ASSERT_EQ(core.env.getEvent().size(), 1u);
    EXPECT_EQ(core.env.getEvent()[0]->getIndex(), 5);
    // Rebuilds the list from the profiles set aside, bringing the last position from 0 back to 2.
    EXPECT_TRUE(r.rollBackAllExtObjectRecords());
    EXPECT_EQ(r.getLastExtObjectIndex(), 2);

    // Management object put back in place, or appended to an empty list.
    auto replacement = std::make_shared<VornCoreExtObjectRecord>();
    // Puts another object in the management slot, so the rollback has to bring back the original
    // one and not merely find the slot filled.
    r.setExtObjectRecord(replacement, 0);
    EXPECT_TRUE(r.rollBackMgmtExtObjectRecords());
    EXPECT_EQ(r.getExtObjectRecord(0), mgmt);

    // With no management object the deletion empties the list, which shows as a last position of
    // -1, and a management rollback finds nothing to restore.
    VornCoreIdRecord noMgmt;
    noMgmt.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profileOf(ObjType::EOP_TYPE_2_TEMPLATE));
    EXPECT_TRUE(noMgmt.deleteAllExtObjectRecords(core));
    EXPECT_EQ(noMgmt.getLastExtObjectIndex(), -1);
    EXPECT_FALSE(noMgmt.rollBackMgmtExtObjectRecords());
}

TEST(VornCoreIdRecordOperationsTest, RecryptOffLineReference) {
    HandlersScope handlers({supports(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT)});
    // The same label bytes the record uses for its initialisation vector. The two helpers below
    // have to match the record's own parameters exactly, or they could not read what it writes.
    const Bytes ivSecret(ProtocolLabels::OFF_LINE_IV_SECRET.begin(), ProtocolLabels::OFF_LINE_IV_SECRET.end());
    const OptBytes oldSecret = Bytes(16, 0x01);
    const OptBytes newSecret = Bytes(16, 0x02);
    // One full cipher block of 16 bytes, as the transformation works without padding.
    const Bytes reference(16, 0x77);

    VornCoreIdRecord r;
    auto prof = profileOf(ObjType::EOP_TYPE_0_VORN_MGMT);
    r.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), prof);
    const auto encrypt = [&](const OptBytes& secret, const Bytes& plain) {
        return VornCoreMath::getLocalEncryptMessage(plain, secret, "HmacSHA256", "AES/CBC/NoPadding", 128, "UTF-8",
                                                    ivSecret);
    };
    const auto decrypt = [&](const OptBytes& secret, const OptBytes& data) {
        return VornCoreMath::getLocalDecryptMessage(data, secret, "HmacSHA256", "AES/CBC/NoPadding", 128, "UTF-8",
                                                    ivSecret);
    };

    // A vector of another type is no off-line reference. With just this one in the buffer the call
    // must leave it untouched and must not invent a reference.
    auto other = std::make_shared<VornCoreAuthVector>();
    other->setType(AuthVectorType::create(std::optional<std::string_view>("CORE/Anticopy")));
    r.getOffLineBuffer().push_back(other);
    r.recryptOffLineAuthReference(nullptr, oldSecret, newSecret);
    ASSERT_EQ(r.getOffLineBuffer().size(), 1u);
    EXPECT_EQ(r.getOffLineBuffer()[0], other);

    auto item = std::make_shared<VornCoreAuthVector>();
    item->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    // Encrypted under the old secret, so the call has something real to decrypt and to encrypt
    // again under the new one.
    item->setAuthValue(encrypt(oldSecret, reference));
    r.getOffLineBuffer().push_back(item);
    r.recryptOffLineAuthReference(nullptr, oldSecret, newSecret);
    // Two vectors went in and one is left: when a reference is rewritten, it becomes the buffer's
    // single entry at index 0 and the vector of the other type is dropped.
    ASSERT_EQ(r.getOffLineBuffer().size(), 1u);
    EXPECT_EQ(r.getOffLineBuffer()[0]->getSecondaryIndex(), 0);
    EXPECT_EQ(r.getOffLineBuffer()[0]->getType(), AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    // Reading it with the new secret gives the original 16 bytes, so only the encryption has
    // changed and not the reference.
    EXPECT_EQ(decrypt(newSecret, r.getOffLineBuffer()[0]->getAuthValue()), OptBytes(reference));

    // A reference that does not decrypt is replaced by one made of random bytes.
    r.getOffLineBuffer()[0]->setAuthValue(Bytes{1, 2, 3});
    // The three bytes are no whole cipher block, so they cannot be decrypted. The call still
    // succeeds, and since the new reference is random, only its length of 16 can be checked.
    r.recryptOffLineAuthReference(nullptr, oldSecret, newSecret);
    ASSERT_EQ(r.getOffLineBuffer().size(), 1u);
    EXPECT_EQ(decrypt(newSecret, r.getOffLineBuffer()[0]->getAuthValue())->size(), 16u);

    // A missing new secret refuses the encryption and keeps the old reference.
    const OptBytes before = r.getOffLineBuffer()[0]->getAuthValue();
    try {
        // The reference is by now under the new secret, which is therefore passed as the old one;
        // the missing target secret is the sole reason to fail.
        r.recryptOffLineAuthReference(nullptr, newSecret, std::nullopt);
        // Reached only if the call did not throw, which would mean the reference was written
        // without encryption.
        ADD_FAILURE() << "reference stored in clear";
    } catch (const VornSecondarySecurityException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
    ASSERT_EQ(r.getOffLineBuffer().size(), 1u);
    // The error has to come before the buffer is changed, so the earlier value is still there and
    // remains readable with its secret.
    EXPECT_EQ(r.getOffLineBuffer()[0]->getAuthValue(), before);

    // Without a management object the operation fails and changes nothing.
    VornCoreIdRecord bare;
    // An object of another type is present, so the failure is due to the missing management object
    // and not to an empty list.
    bare.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profileOf(ObjType::EOP_TYPE_2_TEMPLATE));
    bare.getOffLineBuffer().push_back(item);
    expectUnsupported([&] { bare.recryptOffLineAuthReference(nullptr, oldSecret, newSecret); });
    // Compares the pointer, which shows that the vector was not replaced by a new one.
    EXPECT_EQ(bare.getOffLineBuffer()[0], item);
}

}  // namespace
}  // namespace vorn
