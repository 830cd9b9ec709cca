#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "RecordTestSupport.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/records/VornCoreBrowserVariableRecord.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreVornManagementRecord.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {
namespace {

using test::chars;
using test::expectUnsupported;
using test::fromTree;
using test::keysOf;
using test::throughText;
using test::viaText;

constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

VornCoreSecurityProfile fullProfile() {
    VornCoreSecurityProfile p;
    p.setSecurityProfileName("prof-1");
    p.setValidityTime(kMaxLong);
    p.setOrangeTime(3600);
    p.setValidityCount(kMaxInt);
    p.setOrangeCount(3);
    p.setVerificationMethod(APTypeName::AP_6_UKP3);
    p.setHashAlgorithm("SHA-256");
    p.setAsymetricKeyAlgorithm("EC");
    p.setAsymetricKeySize(256);
    p.setSignatureAlgorithm("SHA256withECDSA");
    p.setCipherTransformation("none");
    p.setRandomStringLength(32);
    p.setIdentificatorLength(32);
    p.setSecretInfoLength(16);
    p.setMethodIndex(APTypeName::AP_5_UKP2);
    p.setAuthKeyLength(24);
    p.setInitKeyAgreementAlgorithmName("ECDH");
    p.setSessionCipherTransformationName("AES/CBC/PKCS5Padding");
    p.setSymetricKeyLength(128);
    p.setHmacAlgorithmName("HmacSHA256");
    p.setSignatureCodingName("UTF-8");
    p.setAnticopyVectorLength(16);
    p.setECGenParameterSpec("secp256r1");
    p.setHomeVuxMode(HomeVuxMode::HOME_VUX_MODE_ACTIVE);
    p.setHomeVuxSpid("home.spid");
    p.setHomeVuxR3Url("https://home.example/r3");
    p.setHomeVuxGuiUrl("https://home.example/gui");
    p.setHomeVuxName("Home");
    return p;
}

void expectSameProfile(const VornCoreSecurityProfile& a, const VornCoreSecurityProfile& b) {
    EXPECT_EQ(a.getSecurityProfileName(), b.getSecurityProfileName());
    EXPECT_EQ(a.getValidityTime(), b.getValidityTime());
    EXPECT_EQ(a.getOrangeTime(), b.getOrangeTime());
    EXPECT_EQ(a.getValidityCount(), b.getValidityCount());
    EXPECT_EQ(a.getOrangeCount(), b.getOrangeCount());
    EXPECT_EQ(a.getVerificationMethod(), b.getVerificationMethod());
    EXPECT_EQ(a.getHashAlgorithm(), b.getHashAlgorithm());
    EXPECT_EQ(a.getAsymetricKeyAlgorithm(), b.getAsymetricKeyAlgorithm());
    EXPECT_EQ(a.getAsymetricKeySize(), b.getAsymetricKeySize());
    EXPECT_EQ(a.getSignatureAlgorithm(), b.getSignatureAlgorithm());
    EXPECT_EQ(a.getCipherTransformation(), b.getCipherTransformation());
    EXPECT_EQ(a.getRandomStringLength(), b.getRandomStringLength());
    EXPECT_EQ(a.getIdentificatorLength(), b.getIdentificatorLength());
    EXPECT_EQ(a.getSecretInfoLength(), b.getSecretInfoLength());
    EXPECT_EQ(a.getMethodIndex(), b.getMethodIndex());
    EXPECT_EQ(a.getAuthKeyLength(), b.getAuthKeyLength());
    EXPECT_EQ(a.getInitKeyAgreementAlgorithmName(), b.getInitKeyAgreementAlgorithmName());
    EXPECT_EQ(a.getSessionCipherTransformationName(), b.getSessionCipherTransformationName());
    EXPECT_EQ(a.getSymetricKeyLength(), b.getSymetricKeyLength());
    EXPECT_EQ(a.getHmacAlgorithmName(), b.getHmacAlgorithmName());
    EXPECT_EQ(a.getSignatureCodingName(), b.getSignatureCodingName());
    EXPECT_EQ(a.getAnticopyVectorLength(), b.getAnticopyVectorLength());
    EXPECT_EQ(a.getECGenParameterSpec(), b.getECGenParameterSpec());
    EXPECT_EQ(a.getHomeVuxMode(), b.getHomeVuxMode());
    EXPECT_EQ(a.getHomeVuxSpid(), b.getHomeVuxSpid());
    EXPECT_EQ(a.getHomeVuxR3Url(), b.getHomeVuxR3Url());
    EXPECT_EQ(a.getHomeVuxGuiUrl(), b.getHomeVuxGuiUrl());
    EXPECT_EQ(a.getHomeVuxName(), b.getHomeVuxName());
}

// ------------------------------------------------------------------ profile

TEST(VornCoreSecurityProfileTest, FreshProfileWritesTwentySevenKeysInOrder) {
    const VornCoreSecurityProfile fresh;
    const std::vector<std::string> expected{
        "securityProfileName", "validityTimeId", "orangeTimeId", "validityCountId", "orangeCountId",
        "verificationMethodString", "hashAlgorithmName", "asymetricKeyAlgorthmName", "asymetricKeyLenght",
        "signatureAlgorithmName", "cipherTransformationName", "randomStringLenght", "idLenght",
        "sharedSecretLenght", "methodIndexString", "authKeyLength", "initKeyAgreementAlgorithmName",
        "sessionCipherTransformationName", "symetricKeyLength", "hmacAlgorithmName", "signatureCodingName",
        "anticopyVectorLength", "eCGenParameterSpec", "homeVuxSpid", "homeVuxR3Url", "homeVuxGuiUrl",
        "homeVuxName"};
    EXPECT_EQ(keysOf(fresh), expected);
    const auto back = throughText(fresh);
    EXPECT_EQ(back.getHomeVuxMode(), std::optional<HomeVuxMode>(HomeVuxMode::HOME_VUX_MODE_NONE));
    EXPECT_EQ(back.getVerificationMethod(), std::optional<APTypeName>(APTypeName::AP_4_UKP));
    EXPECT_EQ(back.getMethodIndex(), APTypeName::AP_4_UKP);
    EXPECT_EQ(back.getECGenParameterSpec(), std::optional<std::string>(""));
}

TEST(VornCoreSecurityProfileTest, ProfilesRoundTripThroughText) {
    struct Row {
        const char* name;
        std::function<void(VornCoreSecurityProfile&)> change;
    };
    const std::vector<Row> rows{
        {"full", [](VornCoreSecurityProfile&) {}},
        {"limited times and counts",
         [](VornCoreSecurityProfile& p) {
             p.setValidityTime(1700000000000);
             p.setValidityCount(kMaxInt - 1);
             p.setOrangeTime(-1);
         }},
        {"absent texts",
         [](VornCoreSecurityProfile& p) {
             p.setHashAlgorithm(std::nullopt);
             p.setECGenParameterSpec(std::nullopt);
             p.setHomeVuxName(std::nullopt);
             p.setSecurityProfileName(std::nullopt);
         }},
        {"passive home mode, protocol variant 4",
         [](VornCoreSecurityProfile& p) {
             p.setHomeVuxMode(HomeVuxMode::HOME_VUX_MODE_PASSIVE);
             p.setMethodIndex(APTypeName::AP_4_UKP);
             p.setVerificationMethod(APTypeName::AP_5_UKP2);
         }},
        {"non-ASCII texts", [](VornCoreSecurityProfile& p) { p.setHomeVuxName("Dom\xC3\xA1" "c\xC3\xAD"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto p = fullProfile();
        row.change(p);
        EXPECT_EQ(keysOf(p).size(), 28u);
        expectSameProfile(p, throughText(p));
    }
}

struct LegacyRow {
    const char* name;
    std::function<void(MappedObject&)> fill;
    APTypeName verification;
    APTypeName method;
    std::int32_t authKeyLength;
};

TEST(VornCoreSecurityProfileTest, LegacyAndCaseInsensitiveVariantKeys) {
    const std::vector<LegacyRow> rows{
        {"legacy numbers 5 and 6",
         [](MappedObject& n) {
             n.add("verificationMethod", 5);
             n.add("methodIndex", 6);
         },
         APTypeName::AP_5_UKP2, APTypeName::AP_6_UKP3, 0},
        {"legacy number 7 names no variant",
         [](MappedObject& n) {
             n.add("verificationMethod", 7);
             n.add("methodIndex", 4);
         },
         APTypeName::AP_UNKNOWN, APTypeName::AP_4_UKP, 0},
        {"text in lower case, no legacy key",
         [](MappedObject& n) {
             n.add("verificationMethodString", "ucp2");
             n.add("methodIndexString", "Ucp3");
         },
         APTypeName::AP_5_UKP2, APTypeName::AP_6_UKP3, 0},
        {"unknown text reads as unknown",
         [](MappedObject& n) {
             n.add("verificationMethodString", "UCP9");
             n.add("methodIndexString", "UCP");
         },
         APTypeName::AP_UNKNOWN, APTypeName::AP_4_UKP, 0},
        {"auth key length defaults to the key size",
         [](MappedObject& n) {
             n.add("verificationMethodString", "UCP");
             n.add("methodIndexString", "UCP");
             n.add("asymetricKeyLenght", 2048);
         },
         APTypeName::AP_4_UKP, APTypeName::AP_4_UKP, 2048},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MappedObject node;
        row.fill(node);
        const auto p = fromTree<VornCoreSecurityProfile>(node);
        EXPECT_EQ(p.getVerificationMethod(), std::optional<APTypeName>(row.verification));
        EXPECT_EQ(p.getMethodIndex(), row.method);
        EXPECT_EQ(p.getAuthKeyLength(), row.authKeyLength);
    }
}

TEST(VornCoreSecurityProfileTest, UnknownVariantStoredByMapReadsBackAsUnknown) {
    // Mended: the stored form of an unknown variant (null text, no legacy
    // number) loads back instead of making the file unreadable.
    VornCoreSecurityProfile p = fullProfile();
    p.setMethodIndex(APTypeName::AP_UNKNOWN);
    p.setVerificationMethod(APTypeName::AP_UNKNOWN);
    const auto back = throughText(p);
    EXPECT_EQ(back.getMethodIndex(), APTypeName::AP_UNKNOWN);
    EXPECT_EQ(back.getVerificationMethod(), std::optional<APTypeName>(APTypeName::AP_UNKNOWN));
    EXPECT_EQ(back.getHashAlgorithm(), p.getHashAlgorithm());
}

TEST(VornCoreSecurityProfileTest, MissingBothVariantKeysFails) {
    MappedObject node;
    node.add("verificationMethodString", "UCP");
    expectUnsupported([&] { (void)fromTree<VornCoreSecurityProfile>(node); });
    MappedObject other;
    other.add("methodIndexString", "UCP");
    expectUnsupported([&] { (void)fromTree<VornCoreSecurityProfile>(other); });
}

TEST(VornCoreSecurityProfileTest, HomeModeAndCounterRules) {
    MappedObject node;
    node.add("verificationMethodString", "UCP");
    node.add("methodIndexString", "UCP");
    node.add("homeVuxModeString", "hv-active");
    EXPECT_EQ(fromTree<VornCoreSecurityProfile>(node).getHomeVuxMode(),
              std::optional<HomeVuxMode>(HomeVuxMode::HOME_VUX_MODE_ACTIVE));
    node.add("homeVuxModeString", "HV-SOMETHING");
    EXPECT_EQ(fromTree<VornCoreSecurityProfile>(node).getHomeVuxMode(),
              std::optional<HomeVuxMode>(HomeVuxMode::HOME_VUX_MODE_NONE));

    VornCoreSecurityProfile p;
    p.setValidityCount(3);
    p.incrementValidityCount();
    EXPECT_EQ(p.getValidityCount(), 2);
    p.setValidityCount(0);
    p.incrementValidityCount();
    EXPECT_EQ(p.getValidityCount(), -1);
}

// ------------------------------------------------------------------ authentication vectors

TEST(VornCoreAuthVectorTest, ItemsRoundTripThroughText) {
    struct Row {
        const char* type;
        std::int32_t index;
        OptBytes value;
    };
    const std::vector<Row> rows{{"CORE/Anticopy", 3, Bytes(32, 0xAB)},
                                {"CORE/OffLineAuth", 0, Bytes{0x00, 0xFF}},
                                {"CORE/Binding", -1, std::nullopt},
                                {"VPO/LocalFactor", std::numeric_limits<std::int32_t>::min(), Bytes()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        VornCoreAuthVector v;
        v.setType(AuthVectorType::create(std::optional<std::string_view>(row.type)));
        v.setSecondaryIndex(row.index);
        v.setAuthValue(row.value);
        const auto back = throughText(v);
        EXPECT_EQ(back.getType(), v.getType());
        EXPECT_EQ(back.getSecondaryIndex(), row.index);
        EXPECT_EQ(back.getAuthValue(), row.value);
    }
}

TEST(VornCoreAuthVectorTest, RoundTripAndLegacyForms) {
    VornCoreAuthVector v;
    v.setType(AuthVectorType::create(std::optional<std::string_view>("CORE/Anticopy")));
    ASSERT_NE(v.getType(), AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN);
    v.setSecondaryIndex(3);
    v.setAuthValue(Bytes(32, 0xAB));
    EXPECT_EQ(keysOf(v), (std::vector<std::string>{"authValue", "indexString", "secondaryIndex"}));
    const auto back = throughText(v);
    EXPECT_EQ(back.getType(), v.getType());
    EXPECT_EQ(back.getSecondaryIndex(), 3);
    EXPECT_EQ(back.getAuthValue(), v.getAuthValue());

    MappedObject legacy;
    legacy.add("index", 4);
    const auto old = fromTree<VornCoreAuthVector>(legacy);
    EXPECT_EQ(old.getType().getValue(), std::optional<std::string_view>("CORE/Anticopy"));
    EXPECT_EQ(old.getSecondaryIndex(), -1);
    EXPECT_FALSE(old.getAuthValue().has_value());

    MappedObject unknownText;
    unknownText.add("indexString", "CORE/NoSuchItem");
    EXPECT_EQ(fromTree<VornCoreAuthVector>(unknownText).getType(), AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN);

    MappedObject neither;
    neither.add("secondaryIndex", 2);
    expectUnsupported([&] { (void)fromTree<VornCoreAuthVector>(neither); });
}

TEST(VornCoreAuthVectorTest, UnknownTypeStoredByMapReadsBack) {
    // Mended: an item of unknown type is written with a null type text; it
    // reads back as unknown instead of failing the identity file.
    VornCoreAuthVector v;
    v.setAuthValue(Bytes{1, 2, 3});
    v.setSecondaryIndex(7);
    const auto back = throughText(v);
    EXPECT_EQ(back.getType(), AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN);
    EXPECT_EQ(back.getSecondaryIndex(), 7);
    EXPECT_EQ(back.getAuthValue(), v.getAuthValue());
}

// ------------------------------------------------------------------ small stored records

TEST(VornCoreBrowserVariableRecordTest, RoundTripDefaultsAndUnknownLevel) {
    VornCoreBrowserVariableRecord r;
    r.setVariableName("login");
    r.setVariableScope(chars("sp.example"));
    r.setVerificationLevel(BrowserVariableVerificationLevel::ONE_FACTOR_PROTECTION);
    r.setVariableEncryptedValue(Bytes{9, 8, 7});
    r.setKey(Bytes{1});
    r.setKeyId(42);
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"variableName", "variableScope", "verificationLevel",
                                                   "variableEncryptedValue", "key", "keyId"}));
    const auto back = throughText(r);
    EXPECT_EQ(back.getVariableName(), r.getVariableName());
    EXPECT_EQ(back.getVariableScope(), r.getVariableScope());
    EXPECT_EQ(back.getVerificationLevel(), r.getVerificationLevel());
    EXPECT_EQ(back.getVariableEncryptedValue(), r.getVariableEncryptedValue());
    EXPECT_EQ(back.getKey(), r.getKey());
    EXPECT_EQ(back.getKeyId(), 42);

    const auto noKey = throughText(VornCoreBrowserVariableRecord());
    EXPECT_FALSE(noKey.getKey().has_value());
    EXPECT_EQ(noKey.getKeyId(), std::numeric_limits<std::int64_t>::min());

    MappedObject odd;
    odd.add("verificationLevel", 77);
    EXPECT_EQ(fromTree<VornCoreBrowserVariableRecord>(odd).getVerificationLevel(),
              BrowserVariableVerificationLevel::UNKNOWN);
}

TEST(VornCoreVornManagementRecordTest, ColourIsStoredAsSignedIntAndReadBackOpaque) {
    VornCoreVornManagementRecord m;
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"vornName", "vornType", "vornColor"}));
    m.setVornName("Phone");
    m.setVornType("device-1");
    m.setVornColor(Color(0xFF0000));
    MappedObject node(m);
    EXPECT_EQ(node.getInt("vornColor"), std::optional<std::int32_t>(-65536));
    const auto back = throughText(m);
    EXPECT_EQ(back.getVornColor(), std::optional<Color>(Color(0xFF0000)));
    EXPECT_EQ(back.getVornName(), m.getVornName());

    MappedObject noColour;
    noColour.add("vornName", "x");
    VornCoreVornManagementRecord keep = m;
    keep.unmap(*viaText(noColour));
    EXPECT_EQ(keep.getVornColor(), m.getVornColor());
    EXPECT_EQ(keep.getVornName(), std::optional<std::string>("x"));

    VornCoreVornId id;
    id.setVornName("Tablet");
    VornCoreVornManagementRecord u = m;
    EXPECT_EQ(&u.doVornIdUpdate(&id), &u);
    EXPECT_EQ(u.getVornName(), std::optional<std::string>("Tablet"));
    EXPECT_EQ(u.getVornType(), m.getVornType());
    EXPECT_EQ(&u.doVornIdUpdate(nullptr), &u);
}

TEST(VornCoreEventRecordTest, KeysAndTypeRules) {
    VornCoreEventRecord e(chars("ev-1"), 1234, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC, 3);
    EXPECT_FALSE(e.getSpid().has_value());
    EXPECT_FALSE(e.isConfirmed());
    EXPECT_EQ(keysOf(e), (std::vector<std::string>{"id", "spid", "timeStamp", "index", "type", "confirmed"}));
    EXPECT_EQ(MappedObject(e).getString("type"), std::optional<std::string>("LF_SYNC"));
    const auto back = throughText(e);
    EXPECT_EQ(back.getId(), e.getId());
    EXPECT_EQ(back.getTimeStamp(), 1234);
    EXPECT_EQ(back.getIndex(), 3);
    EXPECT_EQ(back.getType(), VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC);

    struct Row {
        const char* name;
        std::optional<std::string> type;
        VornCoreEventType expected;
    };
    const std::vector<Row> rows{
        {"lower case", "lf_sync", VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC},
        {"hyphen", "LF-SYNC", VornCoreEventType::VORN_EVENT_TYPE_UNKNOWN},
        {"empty", "", VornCoreEventType::VORN_EVENT_TYPE_UNKNOWN},
        {"missing key", std::nullopt, VornCoreEventType::VORN_EVENT_TYPE_UNKNOWN},
        {"css sync", "BROWSER_CSS_SYNC", VornCoreEventType::VORN_EVENT_TYPE_BROWSER_CSS_SYNC},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MappedObject node;
        if (row.type) {
            node.add("type", *row.type);
        }
        VornCoreEventRecord r(chars("x"), 5, VornCoreEventType::VORN_EVENT_TYPE_VUX_DELETE, 9);
        r.setConfirmed(true);
        r.unmap(*viaText(node));
        EXPECT_EQ(r.getType(), row.expected);
        EXPECT_TRUE(r.isConfirmed());
        EXPECT_EQ(r.getIndex(), 9);
        EXPECT_EQ(r.getTimeStamp(), 5);
    }
    EXPECT_EQ(VornCoreEventType::create(std::optional<std::string_view>("BROWSER_CSS_SYNC")).ordinal(), 6);
}

TEST(VornCoreExtObjectRecordsTest, ProfileAndRecordRoundTrip) {
    VornCoreExtObjectProfile prof;
    prof.setExtObjectType(EOPTypeName::EOP_TYPE_1_CRYPTO);
    prof.setAsymetricKeyAlgorithm("RSA");
    prof.setAsymetricKeySize(2048);
    prof.setOffLineOTPdigitsNumber(8);
    prof.setOffLineOTPaddChecksum(true);
    prof.setOffLineTransactionTemplate("Pay {0} to {1}/ok");
    prof.addObjectExecuteRight(chars("*"), VornObjectMethod::VOM_DELETE);
    prof.setObjectLocalExecuteRight(chars("7"), VornObjectMethod::VOM_INIT);
    const auto back = throughText(prof);
    EXPECT_EQ(back.getExtObjectType(), prof.getExtObjectType());
    EXPECT_EQ(back.getAsymetricKeySize(), 2048);
    EXPECT_EQ(back.getOffLineOTPdigitsNumber(), 8);
    EXPECT_TRUE(back.isOffLineOTPaddChecksum());
    EXPECT_EQ(back.getOffLineTransactionTemplate(), prof.getOffLineTransactionTemplate());
    EXPECT_EQ(back.getOffLineReferenceHmacAlgorithmName(), std::optional<std::string>("HmacSHA256"));
    EXPECT_EQ(back.getOffLineLocalEncryptionKeyLength(), 128);
    EXPECT_TRUE(back.isObjectExecuteRight(chars("any.sp"), VornObjectMethod::VOM_DELETE));
    EXPECT_FALSE(back.isObjectExecuteRight(chars("any.sp"), VornObjectMethod::VOM_INIT));
    EXPECT_EQ(back.getEnabledRights().size(), 2u);

    VornCoreExtObjectRecord rec;
    rec.setObjectName(chars("wallet"));
    rec.setCryptoKey(Bytes{5, 6});
    rec.getEncryptedBrowserVariables().push_back(std::make_shared<VornCoreBrowserVariableRecord>());
    const auto recBack = throughText(rec);
    EXPECT_EQ(recBack.getObjectName(), rec.getObjectName());
    EXPECT_EQ(recBack.getCryptoKey(), rec.getCryptoKey());
    EXPECT_EQ(recBack.getLastVuxSyncTimeStamp(), std::numeric_limits<std::int64_t>::min());
    ASSERT_EQ(const_cast<VornCoreExtObjectRecord&>(recBack).getEncryptedBrowserVariables().size(), 1u);
}

// ------------------------------------------------------------------ identity record

std::shared_ptr<VornCoreIdRecord> fullRecord() {
    auto r = std::make_shared<VornCoreIdRecord>();
    MappedObject node;
    node.add("uid", Bytes{1, 2, 3, 4});
    node.add("uidp", Bytes{1, 2});
    node.add("spid", "sp.example");
    node.add("uidPublicKey", Bytes{4, 4});
    node.add("uidPrivateKey", Bytes{5, 5});
    node.add("spPublicKey", Bytes{6, 6});
    node.add("index", 2);
    node.add("vuxUrl", "https://vux.example/");
    node.add("idStatus", "ON");
    node.add("offLineLoginName", "name");
    node.add("offLineLoginNumber", "0042");
    node.add("birthTimeStamp", std::int64_t{1700000000000});
    node.add("swVersion", 12);
    node.add("enforcedHomeVuxInitFlag", true);
    r->unmap(node);
    r->setsProf(std::make_shared<VornCoreSecurityProfile>(fullProfile()));
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    vector->setAuthValue(Bytes{7});
    r->getOffLineBuffer().push_back(vector);
    r->getAnticopyBuffer().push_back(vector);
    r->getHwCheckBuffer().push_back(vector);
    auto prof = std::make_shared<VornCoreExtObjectProfile>();
    prof->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    r->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), prof);
    r->getVornMgmt()->setVornName("Phone");
    return r;
}

TEST(VornCoreIdRecordTest, FreshRecordWritesTwentyOneKeys) {
    const VornCoreIdRecord fresh;
    const std::vector<std::string> expected{
        "uid", "uidp", "spid", "uidPublicKey", "uidPrivateKey", "spPublicKey", "sProf", "extData", "extProf",
        "index", "vornMgmt", "anticopyBuffer", "hwCheckBuffer", "vuxUrl", "idStatus", "offLineBuffer",
        "offLineLoginName", "offLineLoginNumber", "birthTimeStamp", "swVersion", "enforcedHomeVuxInitFlag"};
    EXPECT_EQ(keysOf(fresh), expected);
    MappedObject node(fresh);
    EXPECT_TRUE(node.getFromMap("uid")->isNull());
    EXPECT_TRUE(node.getFromMap("spid")->isNull());
    EXPECT_TRUE(node.getFromMap("idStatus")->isNull());
    EXPECT_EQ(node.getLong("birthTimeStamp"), std::optional<std::int64_t>(std::numeric_limits<std::int64_t>::min()));
    EXPECT_TRUE(node.getFromMap("sProf")->isObject());
    EXPECT_TRUE(node.getFromMap("extData")->isSequence());
}

TEST(VornCoreIdRecordTest, FullRecordRoundTripsThroughText) {
    const auto r = fullRecord();
    const auto back = throughText(*r);
    EXPECT_EQ(back.getUid(), r->getUid());
    EXPECT_EQ(back.getUidp(), r->getUidp());
    EXPECT_EQ(back.getSpid(), r->getSpid());
    EXPECT_EQ(back.getUidEnPublicKey(), r->getUidEnPublicKey());
    EXPECT_TRUE(back.hasPrivateKey());
    EXPECT_EQ(back.getSpEnPublicKey(), r->getSpEnPublicKey());
    expectSameProfile(*back.getSecurityProfile(), *r->getSecurityProfile());
    EXPECT_EQ(back.getLastExtObjectIndex(), 0);
    EXPECT_EQ(back.getExtObjectProfile(0)->getExtObjectType(),
              std::optional<EOPTypeName>(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
    EXPECT_EQ(back.getIndex(), 2);
    EXPECT_EQ(back.getVornMgmt()->getVornName(), std::optional<std::string>("Phone"));
    EXPECT_EQ(back.getAnticopyBuffer().size(), 1u);
    EXPECT_EQ(back.getHwCheckBuffer().size(), 1u);
    ASSERT_EQ(back.getOffLineBuffer().size(), 1u);
    EXPECT_EQ(back.getOffLineBuffer()[0]->getAuthValue(), (OptBytes{Bytes{7}}));
    EXPECT_EQ(back.getVuxUrl(), r->getVuxUrl());
    EXPECT_EQ(back.getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_EQ(back.getOffLineLoginName(), r->getOffLineLoginName());
    EXPECT_EQ(back.getOffLineLoginNumber(), r->getOffLineLoginNumber());
    EXPECT_EQ(back.getBirthTimeStamp(), 1700000000000);
    EXPECT_EQ(back.getSwVersion(), 12);
    EXPECT_TRUE(back.isEnforcedHomeVuxInitFlag());
    EXPECT_FALSE(back.getRollBackExtProf().has_value());
}

TEST(VornCoreIdRecordTest, StatusAndMissingKeyRules) {
    struct Row {
        const char* name;
        std::optional<std::string> status;
        IdRecordStatusType expected;
    };
    const std::vector<Row> rows{
        {"missing status becomes unknown", std::nullopt, IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN},
        {"lower case", "tmp_removed", IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED},
        {"other stored status", "OFF", IdRecordStatusType::ID_RECORD_STATUS_OFF},
        {"empty identifier", "EMPTY_CID", IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID},
        {"unknown text", "SLEEPING", IdRecordStatusType::ID_RECORD_STATUS_UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreIdRecord r;
        r.setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        r.setVuxUrl("https://kept.example/");
        MappedObject node;
        if (row.status) {
            node.add("idStatus", *row.status);
        }
        r.unmap(*viaText(node));
        EXPECT_EQ(r.getIdStatus(), row.expected);
        EXPECT_EQ(r.getVuxUrl(), std::optional<std::string>("https://kept.example/"));
    }
}

TEST(VornCoreIdRecordTest, RecordWithUnknownVariantProfileStillLoads) {
    auto r = fullRecord();
    r->getSecurityProfile()->setMethodIndex(APTypeName::AP_UNKNOWN);
    const auto back = throughText(*r);
    EXPECT_EQ(back.getSecurityProfile()->getMethodIndex(), APTypeName::AP_UNKNOWN);
    expectUnsupported([&] { (void)back.getSpEnPublicKey(); });
}

TEST(VornCoreIdRecordTest, ExtensionObjectListOperations) {
    VornCoreIdRecord r;
    EXPECT_EQ(r.getLastExtObjectIndex(), -1);
    EXPECT_EQ(r.getExtObjectRecord(-1), nullptr);
    EXPECT_EQ(r.getExtObjectRecord(0), nullptr);
    EXPECT_EQ(r.getExtObjectProfile(-1), nullptr);
    EXPECT_EQ(r.getExtObjectProfile(0), nullptr);

    VornCoreIdRecord target;
    auto own = std::make_shared<VornCoreExtObjectRecord>();
    target.addExtObjectRecord(own, std::make_shared<VornCoreExtObjectProfile>());
    EXPECT_EQ(&r.copyExtObjectRecords(target), &target);
    EXPECT_EQ(target.getExtObjectRecord(0), own);

    auto shared = std::make_shared<VornCoreExtObjectRecord>();
    r.addExtObjectRecord(shared, std::make_shared<VornCoreExtObjectProfile>());
    r.addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::make_shared<VornCoreExtObjectProfile>());
    r.copyExtObjectRecords(target);
    EXPECT_EQ(target.getLastExtObjectIndex(), 1);
    EXPECT_EQ(target.getExtObjectRecord(0), shared);
    EXPECT_EQ(target.getExtObjectProfile(1), r.getExtObjectProfile(1));
}

TEST(VornCoreIdRecordTest, UpdateVuxUrl) {
    VornCoreIdRecord r;
    r.updateVuxUrl(std::nullopt);
    EXPECT_FALSE(r.getVuxUrl().has_value());
    r.updateVuxUrl("https://A.example/");
    EXPECT_EQ(r.getVuxUrl(), std::optional<std::string>("https://A.example/"));
    r.updateVuxUrl("https://a.EXAMPLE/");
    EXPECT_EQ(r.getVuxUrl(), std::optional<std::string>("https://A.example/"));
    r.updateVuxUrl(std::nullopt);
    EXPECT_EQ(r.getVuxUrl(), std::optional<std::string>("https://A.example/"));
    r.updateVuxUrl("https://b.example/");
    EXPECT_EQ(r.getVuxUrl(), std::optional<std::string>("https://b.example/"));
}

}  // namespace
}  // namespace vorn
