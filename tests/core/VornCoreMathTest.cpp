/*
 * Checks the static helpers of VornCoreMath against fixed expectations, mostly as tables of rows
 * run in a loop. The groups go from merging and dating security profiles through validity,
 * versions, names and extension object lookup to one-time passwords, delays, derived secrets and
 * message protection. Clock, random source, sleeper and handlers are not passed as arguments, so
 * tests that depend on them install replacements through scope objects that must stay alive during
 * the calls. Expected ciphertexts and HMAC values come from direct VornCryptoServices calls, which
 * pins the labels and parameters VornCoreMath picks rather than the algorithms themselves.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "CoreTestSupport.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreVornId.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/records/MappedObject.h"
#include "platform/run/RecordingSleeper.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {
namespace {

using test::ClockScope;
using test::HandlersScope;
using test::RandomScope;
using test::supports;
using test::chars;
using test::expectUnsupported;

// Stands for "unlimited" in time fields. It takes no part in arithmetic: a limited value wins over
// it in a merge, and a time that would overflow ends up here.
constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();
// The same "unlimited" sentinel for 32-bit counts. findExtObject also returns this value, with
// another meaning: no stored entry exists, but a static type can serve the method.
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// ------------------------------------------------------------------ profile merge

struct MergeRow {
    const char* name;
    std::int32_t serverCount;
    std::optional<std::int32_t> localCount;  // absent: no local profile
    // The smaller of the two counts plus one, where an unlimited side is ignored: server 10 and
    // local 5 give 6, server 10 and local unlimited give 11. Two unlimited counts stay unlimited,
    // since adding one to the sentinel would overflow.
    std::int32_t expectedCount;
    std::int64_t serverOrange;
    std::int64_t localOrange;
    // The larger of the two limited times, so 3600 against 7200 gives 7200. An unlimited side
    // yields to a limited one: 3600 against kMaxLong stays 3600, and a server at kMaxLong takes
    // the local 1800.
    std::int64_t expectedOrange;
};

// Runs the merge of server and local limits for one method and checks that fields outside the two
// merged limits arrive as the server set them.
TEST(VornCoreMathProfileTest, FinalSecurityParametersMergeLimits) {
    const std::vector<MergeRow> rows{
        {"server 10, local 5", 10, 5, 6, 3600, 7200, 7200},
        {"server 10, local unlimited", 10, kMaxInt, 11, 3600, kMaxLong, 3600},
        {"both unlimited", kMaxInt, kMaxInt, kMaxInt, kMaxLong, kMaxLong, kMaxLong},
        {"no local profile", 10, std::nullopt, 11, 3600, 0, 3600},
        {"local orange unlimited", 10, 20, 11, kMaxLong, 1800, 1800},
        // Mended: one below the sentinel plus one stays limited.
        {"server one below unlimited, no local", kMaxInt - 1, std::nullopt, kMaxInt - 1, 1, 0, 1},
        {"one below unlimited against unlimited", kMaxInt - 1, kMaxInt, kMaxInt - 1, 1, 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreSecurityProfile server;
        server.setIdentificatorLength(32);
        server.setValidityCount(row.serverCount);
        server.setOrangeTime(row.serverOrange);
        server.setOrangeCount(3);
        server.setValidityTime(500);
        server.setAuthKeyLength(16);
        server.setHashAlgorithm("SHA-256");
        VornCoreSecurityProfile local;
        // The fallback 0 is not seen by the merge, because a row without a local count passes a
        // null pointer instead of this profile.
        local.setValidityCount(row.localCount.value_or(0));
        local.setOrangeTime(row.localOrange);
        // The local orange count and validity time are unlimited here, so the expected 3 and 500
        // can come from the server profile alone.
        local.setOrangeCount(kMaxInt);
        local.setValidityTime(kMaxLong);
        const auto f = VornCoreMath::getFinalSecurityParameters(APTypeName::AP_5_UKP2, server,
                                                                row.localCount ? &local : nullptr);
        EXPECT_EQ(f->getValidityCount(), row.expectedCount);
        EXPECT_EQ(f->getOrangeTime(), row.expectedOrange);
        EXPECT_EQ(f->getOrangeCount(), 3);
        EXPECT_EQ(f->getValidityTime(), 500);
        // The requested method is written to both the method index and the verification method,
        // although neither was set on the server profile.
        EXPECT_EQ(f->getMethodIndex(), APTypeName::AP_5_UKP2);
        EXPECT_EQ(f->getVerificationMethod(), std::optional<APTypeName>(APTypeName::AP_5_UKP2));
        EXPECT_EQ(f->getIdentificatorLength(), 32);
        EXPECT_EQ(f->getAuthKeyLength(), 16);
        EXPECT_EQ(f->getHashAlgorithm(), std::optional<std::string>("SHA-256"));
        EXPECT_FALSE(f->getSecurityProfileName().has_value());
    }
}

// Covers fields that the limit table leaves out, and the refusal of AP_UNKNOWN, for which no
// parameters can be built.
TEST(VornCoreMathProfileTest, AnticopyLengthKeyLengthsAndUnknownMethod) {
    VornCoreSecurityProfile server;
    server.setAsymetricKeySize(2048);
    server.setSymetricKeyLength(128);
    // A server profile that sets no anticopy vector length yields 0; once the server sets 16, that
    // value is carried over.
    EXPECT_EQ(VornCoreMath::getFinalSecurityParameters(APTypeName::AP_4_UKP, server, nullptr)->getAnticopyVectorLength(), 0);
    server.setAnticopyVectorLength(16);
    VornCoreSecurityProfile local;
    local.setSymetricKeyLength(256);
    // A local 0 must not wipe out the server's 2048, while the local 256 replaces the server's
    // shorter 128 for the symmetric key.
    local.setAsymetricKeySize(0);
    const auto f = VornCoreMath::getFinalSecurityParameters(APTypeName::AP_4_UKP, server, &local);
    EXPECT_EQ(f->getAnticopyVectorLength(), 16);
    EXPECT_EQ(f->getSymetricKeyLength(), 256);
    EXPECT_EQ(f->getAsymetricKeySize(), 2048);
    expectUnsupported([&] { (void)VornCoreMath::getFinalSecurityParameters(APTypeName::AP_UNKNOWN, server, nullptr); });
}

// Local profile with a distinct, fixed answer for most getters, so that a value copied into the
// wrong field of the result shows up in the assertions.
class LocalProfile : public VornCoreLocalSecurityProfile {
public:
    std::int64_t getValidityTimeId() const override { return 86400; }
    std::int64_t getOrangeTimeId() const override { return 3600; }
    std::int32_t getValidityCountId() const override { return 1000; }
    std::int32_t getOrangeCountId() const override { return 10; }
    std::int32_t getAsymetricKeyLenght() const override { return 2048; }
    std::int32_t getRandomStringLenght() const override { return 32; }
    std::int32_t getSymetricKeyLength() const override { return 256; }
    std::optional<std::string> getLocalFactorHashMethod() const override { return "SHA-256"; }
    std::int32_t getLocalFactorHashMethodRandomLength() const override { return 8; }
    std::int32_t getReplicaKeyLenght() const override { return 5; }
};

// Builds parameters from the local profile alone. The method decides which fields are filled, and
// an unknown method is refused with an exception.
TEST(VornCoreMathProfileTest, LocalControlByMethod) {
    const LocalProfile local;
    const auto p4 = VornCoreMath::getSecurityParametersLocalControl(local, APTypeName::AP_4_UKP);
    EXPECT_EQ(p4->getAsymetricKeySize(), 2048);
    EXPECT_EQ(p4->getSymetricKeyLength(), 256);
    EXPECT_EQ(p4->getValidityCount(), 1000);
    EXPECT_EQ(p4->getMethodIndex(), APTypeName::AP_4_UKP);
    const auto p6 = VornCoreMath::getSecurityParametersLocalControl(local, APTypeName::AP_6_UKP3);
    // The local profile offers 2048, but AP_6_UKP3 must leave the asymmetric key size at 0 and
    // take the random string length instead.
    EXPECT_EQ(p6->getAsymetricKeySize(), 0);
    EXPECT_EQ(p6->getRandomStringLength(), 32);
    expectUnsupported([&] { (void)VornCoreMath::getSecurityParametersLocalControl(local, APTypeName::AP_UNKNOWN); });
}

// Turns relative seconds into absolute milliseconds on a clock fixed at 1000000. Validity is
// counted forward from now, while the orange time is counted back from the end of validity.
TEST(VornCoreMathProfileTest, AbsoluteTimes) {
    ClockScope clock(1000000);
    struct Row {
        const char* name;
        std::int64_t validity;
        std::int64_t orange;
        std::int64_t expectedValidity;
        std::int64_t expectedOrange;
    };
    // With validity 100 and orange 30, the end is 1000000 + 100 * 1000 = 1100000 and orange starts
    // at 1100000 - 30 * 1000 = 1070000. Without an end there is nothing to count back from, so
    // unlimited validity makes orange unlimited too. kMaxLong / 10 fits as seconds but not once
    // multiplied by 1000.
    const std::vector<Row> rows{
        {"relative seconds", 100, 30, 1100000, 1070000},
        {"unlimited validity", kMaxLong, 30, kMaxLong, kMaxLong},
        {"unlimited orange", 100, kMaxLong, 1100000, kMaxLong},
        // Mended: a huge relative time saturates to unlimited instead of wrapping.
        {"overflowing validity", kMaxLong / 10, 30, kMaxLong, kMaxLong},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreSecurityProfile p;
        p.setValidityTime(row.validity);
        p.setOrangeTime(row.orange);
        p.setHashAlgorithm("SHA-1");
        const auto a = VornCoreMath::getAbsoluteTimeSecurityParameters(p);
        EXPECT_EQ(a->getValidityTime(), row.expectedValidity);
        EXPECT_EQ(a->getOrangeTime(), row.expectedOrange);
        // Fields that hold no time must survive the conversion unchanged.
        EXPECT_EQ(a->getHashAlgorithm(), p.getHashAlgorithm());
    }
}

TEST(VornCoreMathProfileTest, KnownCryptoNames) {
    struct Row {
        std::optional<std::string> name;
        bool known;
    };
    // An absent, empty or "none" name counts as known, since it asks for no algorithm. Comparison
    // is case-sensitive, which is why SHA256WithRSA fails where SHA256withRSA passes.
    // Transformations are judged by their parts: an empty part is tolerated, but the XTS mode is
    // enough to refuse a name that starts with AES.
    const std::vector<Row> rows{
        {std::nullopt, true}, {"", true}, {"none", true}, {"AES/CBC/PKCS5Padding", true},
        {"SHA256withRSA", true}, {"SHA256WithRSA", false}, {"AES//CBC", true}, {"AES/XTS/NoPadding", false},
        {"SHA224", false}, {"secp256r1", true}, {"Blowfish", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.value_or("<null>"));
        EXPECT_EQ(VornCoreMath::isKnownCryptoName(row.name), row.known);
    }
}

// The configured method is returned only if the profile can support it; otherwise the answer is
// AP_UNKNOWN, not an exception. A null profile gives the same answer.
TEST(VornCoreMathProfileTest, AuthMethodAsksTheProfileRulesLast) {
    EXPECT_EQ(VornCoreMath::getAuthMethod(nullptr), APTypeName::AP_UNKNOWN);
    VornCoreSecurityProfile p;
    p.setVerificationMethod(APTypeName::AP_5_UKP2);
    p.setIdentificatorLength(32);
    p.setSessionCipherTransformationName("AES/XTS/NoPadding");
    EXPECT_EQ(VornCoreMath::getAuthMethod(&p), APTypeName::AP_UNKNOWN);
    p.setSessionCipherTransformationName("AES/CBC/PKCS5Padding");
    // Key length, HMAC and hash complete the profile, so that the next change, the identifier
    // length going from 32 to 0, is the single difference between acceptance and refusal.
    p.setSymetricKeyLength(128);
    p.setHmacAlgorithmName("HmacSHA256");
    p.setHashAlgorithm("SHA-256");
    EXPECT_EQ(VornCoreMath::getAuthMethod(&p), APTypeName::AP_5_UKP2);
    p.setIdentificatorLength(0);  // the method's own check refuses it
    EXPECT_EQ(VornCoreMath::getAuthMethod(&p), APTypeName::AP_UNKNOWN);
}

// ------------------------------------------------------------------ validity

TEST(VornCoreMathValidityTest, CountsAndTimes) {
    // Absolute times in the rows are compared with this fixed now of 5000. Equality still counts
    // as within the limit, both for validity and for orange.
    ClockScope clock(5000);
    struct Row {
        const char* name;
        std::int64_t validityTime;
        std::int64_t orangeTime;
        std::int32_t count;
        std::int32_t orangeCount;
        bool valid;
        bool inRange;
        bool orange;
    };
    // Three independent answers per row. Validity needs a count of at least 0 and a time not yet
    // past; the range check also wants a count of 5 or more. Orange starts when the count falls
    // below the orange count, so 2 under 3 warns but 2 at 2 does not, or when the orange time has
    // passed. An orange count of kMaxInt switches the count warning off, or else a count of 5
    // would already be orange.
    const std::vector<Row> rows{
        {"count 0 still valid", kMaxLong, kMaxLong, 0, kMaxInt, true, false, false},
        {"count -1 invalid", kMaxLong, kMaxLong, -1, kMaxInt, false, false, false},
        {"count 5 in range", kMaxLong, kMaxLong, 5, kMaxInt, true, true, false},
        {"count 4 out of range", kMaxLong, kMaxLong, 4, kMaxInt, true, false, false},
        {"unlimited count", kMaxLong, kMaxLong, kMaxInt, kMaxInt, true, true, false},
        {"count 2 under orange 3", kMaxLong, kMaxLong, 2, 3, true, false, true},
        {"count 2 at orange 2", kMaxLong, kMaxLong, 2, 2, true, false, false},
        {"time at the limit still valid", 5000, 5000, 10, kMaxInt, true, true, false},
        {"time past the limit", 4999, 4000, 10, kMaxInt, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreSecurityProfile p;
        p.setValidityTime(row.validityTime);
        p.setOrangeTime(row.orangeTime);
        p.setValidityCount(row.count);
        p.setOrangeCount(row.orangeCount);
        EXPECT_EQ(VornCoreMath::isUidValid(p), row.valid);
        EXPECT_EQ(VornCoreMath::isUidInValidityRange(p), row.inRange);
        // Orange does not imply valid: in the last row, orange time 4000 has passed and the answer
        // stays true even though the identity has expired at 4999.
        EXPECT_EQ(VornCoreMath::isUidOrange(p), row.orange);
    }
}

TEST(VornCoreMathValidityTest, FullUid) {
    VornCoreSecurityProfile p;
    p.setIdentificatorLength(5);
    // Each half supplies length / 2 bytes, here 5 / 2 = 2, so the 9 is dropped. The byte left over
    // by the odd length stays 0.
    EXPECT_EQ(VornCoreMath::getFullUid(Bytes{1, 2, 9}, Bytes{3, 4}, p), (Bytes{1, 2, 3, 4, 0}));
    p.setIdentificatorLength(8);
    // Length 8 needs four bytes from each half. The second half has one, and a short half raises
    // an exception instead of being padded.
    EXPECT_THROW((void)VornCoreMath::getFullUid(Bytes{1, 2, 3, 4}, Bytes{5}, p), IndexOutOfBoundsException);
}

// ------------------------------------------------------------------ versions and comparisons

TEST(VornCoreMathVersionTest, VersionTables) {
    struct Row {
        std::optional<std::string> version;
        bool r2;
        bool r3;
        bool spar;
    };
    // An absent version and "unknown" pass the three checks. The R2 check stops after 1.1, the R3
    // check begins at 1.1 and accepts further 1.x versions including 1.10, and the SPar check
    // takes 1.0 to 1.2. The 1.10 row would fail if versions were compared as decimal numbers in
    // the SPar or R2 check, where 1.10 equals 1.1.
    const std::vector<Row> rows{
        {std::nullopt, true, true, true}, {"1.0", true, false, true}, {"1.1", true, true, true},
        {"1.2", false, true, true},       {"1.9", false, true, false}, {"1.10", false, true, false},
        {"unknown", true, true, true},    {"2.0", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version.value_or("<null>"));
        EXPECT_EQ(VornCoreMath::isR2InterfaceVersionValid(row.version), row.r2);
        EXPECT_EQ(VornCoreMath::isR3InterfaceVersionValid(row.version), row.r3);
        EXPECT_EQ(VornCoreMath::isSParVersionValid(row.version), row.spar);
    }
    // Whatever follows an underscore is ignored, so "4.0_anything" is judged as "4.0".
    for (const char* v : {"4.0", "3.1", "3.1_NONE", "4.0_anything"}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(VornCoreMath::isVornStoreVersionValid(v));
    }
    // The part before the underscore must match in full: "4" is not completed to "4.0", and "_4.0"
    // has an empty part there.
    for (const char* v : {"3.0", "4", "_4.0", ""}) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(VornCoreMath::isVornStoreVersionValid(v));
    }
    EXPECT_FALSE(VornCoreMath::isVornStoreOther("4.0"));
    // The second number must be greater than the first. Zero and an equal number are refused.
    EXPECT_FALSE(VornCoreMath::isSwUpgradeAcceptable(5, 0));
    EXPECT_TRUE(VornCoreMath::isSwUpgradeAcceptable(5, 6));
    EXPECT_FALSE(VornCoreMath::isSwUpgradeAcceptable(6, 6));
}

// The comparisons differ in case handling and in how they treat absent values, so one cannot be
// swapped for another without changing results.
TEST(VornCoreMathVersionTest, ProviderAndNameComparisons) {
    EXPECT_TRUE(VornCoreMath::isSpidEqual(chars("SP.example"), chars("sp.EXAMPLE")));
    // Two absent identifiers do not match, so a missing SPID cannot pass for the owner of a record
    // without one. Object names, below, treat two absent values as equal.
    EXPECT_FALSE(VornCoreMath::isSpidEqual(std::nullopt, std::nullopt));
    // The star in the second argument matches any SPID. Apart from that the comparison is exact,
    // including case, unlike isSpidEqual.
    EXPECT_TRUE(VornCoreMath::isSpidIncluded(chars("anything"), chars("*")));
    EXPECT_FALSE(VornCoreMath::isSpidIncluded(chars("SP"), chars("sp")));
    EXPECT_TRUE(VornCoreMath::isSpidIncluded(chars("sp"), chars("sp")));
    EXPECT_TRUE(VornCoreMath::isExtObjectNameEqual(std::nullopt, std::nullopt));
    EXPECT_FALSE(VornCoreMath::isExtObjectNameEqual(chars("a"), std::nullopt));
    EXPECT_FALSE(VornCoreMath::isExtObjectNameEqual(chars("a"), chars("A")));

    VornCoreIdRecord record;
    record.getVornMgmt()->setVornName("Phone");
    record.getVornMgmt()->setVornColor(Color(0x00FF00));
    VornCoreVornId id;
    // Without a received identity there is nothing to compare, so the answer is "not changed".
    EXPECT_FALSE(VornCoreMath::isVornIdChanged(nullptr, record));
    // Fields left unset in the received identity are skipped; otherwise the stored name "Phone"
    // would already count as a change.
    EXPECT_FALSE(VornCoreMath::isVornIdChanged(&id, record));
    // Differs from the stored 0x00FF00 in the top byte alone, which must not count as a change of
    // colour.
    id.setVornColor(Color(static_cast<std::int32_t>(0xFF00FF00u)));
    EXPECT_FALSE(VornCoreMath::isVornIdChanged(&id, record));
    // The record holds no type, so a type that is now present counts as a change.
    id.setVornType("tablet");
    EXPECT_TRUE(VornCoreMath::isVornIdChanged(&id, record));
    // With no stored management data, an identity that carries values counts as changed, while a
    // null identity still does not.
    record.setVornMgmt(nullptr);
    EXPECT_TRUE(VornCoreMath::isVornIdChanged(&id, record));
    EXPECT_FALSE(VornCoreMath::isVornIdChanged(nullptr, record));
}

// ------------------------------------------------------------------ extension objects

std::shared_ptr<VornCoreExtObjectProfile> profileOf(EOPTypeName type) {
    auto p = std::make_shared<VornCoreExtObjectProfile>();
    p->setExtObjectType(type);
    return p;
}

// An absent name leaves the record's object name unset, which is not the same as setting an empty
// one.
std::shared_ptr<VornCoreExtObjectRecord> recordNamed(std::optional<std::string_view> name) {
    auto r = std::make_shared<VornCoreExtObjectRecord>();
    if (name) {
        r->setObjectName(chars(*name));
    }
    return r;
}

// Looks up an extension object by name, type and method. The result is an index into the record's
// entries or one of three special values, and callers must sort those out before using it as an
// index.
TEST(VornCoreMathExtObjectTest, FindExtObjectTable) {
    using ObjType = EOPTypeName;
    using ObjMethod = VornObjectMethod;
    // Crypto serves Delete, browser control alone serves IdentityLink, the
    // template serves Init.
    HandlersScope handlers({supports(ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE),
                            supports(ObjType::EOP_TYPE_3_BROWSER_CONTROL, ObjMethod::VOM_IDENTITY_LINK),
                            supports(ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT)});
    VornCoreIdRecord empty;
    VornCoreIdRecord twoCrypto;
    twoCrypto.addExtObjectRecord(recordNamed("a"), profileOf(ObjType::EOP_TYPE_1_CRYPTO));
    twoCrypto.addExtObjectRecord(recordNamed("b"), profileOf(ObjType::EOP_TYPE_1_CRYPTO));
    // The template goes in first, so the crypto entry sits at index 1. A lookup that returned the
    // first entry regardless of type would give 0 and fail.
    VornCoreIdRecord oneCrypto;
    oneCrypto.addExtObjectRecord(recordNamed("t"), profileOf(ObjType::EOP_TYPE_2_TEMPLATE));
    oneCrypto.addExtObjectRecord(recordNamed("a"), profileOf(ObjType::EOP_TYPE_1_CRYPTO));
    VornCoreIdRecord templateOnly;
    templateOnly.addExtObjectRecord(recordNamed("t"), profileOf(ObjType::EOP_TYPE_2_TEMPLATE));

    struct Row {
        const char* name;
        const VornCoreIdRecord* record;
        OptChars objectName;
        EOPTypeName type;
        VornObjectMethod method;
        std::int32_t expected;
    };
    // -1 means nothing was found, kMaxInt that the record has no entries but a static type serves
    // the method, and the smallest 32-bit value that several entries fit and no name settles the
    // choice. The kMaxInt answer depends on the record being empty: with a template entry present,
    // the browser control lookup gives -1. Static types ignore the name, so "zzz" still finds the
    // crypto entry, whereas a template is found by its name. The name "A" finds the entry named
    // "a".
    const std::vector<Row> rows{
        {"no record", nullptr, std::nullopt, ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE, -1},
        {"no entries, static type serves", &empty, std::nullopt, ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE, kMaxInt},
        {"no entries, browser control serves", &empty, std::nullopt, ObjType::EOP_TYPE_3_BROWSER_CONTROL,
         ObjMethod::VOM_IDENTITY_LINK, kMaxInt},
        {"no entries, nobody serves", &empty, std::nullopt, ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_UNKNOWN, -1},
        {"two crypto entries, empty name", &twoCrypto, CharArray(), ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE,
         std::numeric_limits<std::int32_t>::min()},
        {"one crypto entry", &oneCrypto, std::nullopt, ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE, 1},
        {"by name with any type", &oneCrypto, chars("A"), ObjType::EOP_TYPE_UNKNOWN, ObjMethod::VOM_DELETE, 1},
        {"static type ignores the name", &oneCrypto, chars("zzz"), ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE, 1},
        {"template needs its name", &oneCrypto, chars("zzz"), ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT, -1},
        {"browser-only method with a template entry", &templateOnly, std::nullopt, ObjType::EOP_TYPE_3_BROWSER_CONTROL,
         ObjMethod::VOM_IDENTITY_LINK, -1},
        {"static entry present, no match", &oneCrypto, std::nullopt, ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VornCoreMath::findExtObject(row.objectName, row.type, row.method, row.record), row.expected);
    }
    // An entry with an IDO type is not an extension object. Finding one in the record raises an
    // exception instead of being skipped.
    VornCoreIdRecord identityObject;
    identityObject.addExtObjectRecord(recordNamed("s"), profileOf(ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO));
    expectUnsupported([&] {
        (void)VornCoreMath::findExtObject(std::nullopt, ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_DELETE, &identityObject);
    });
    expectUnsupported([] { (void)VornCoreMath::isStaticType(ObjType::IDO_TYPE_LOCAL_FACTOR_LINK); });
    EXPECT_FALSE(VornCoreMath::isStaticType(ObjType::EOP_TYPE_2_TEMPLATE));
    EXPECT_TRUE(VornCoreMath::isStaticType(ObjType::EOP_TYPE_3_BROWSER_CONTROL));
}

// Execution is allowed to the record's own SPID, or to another SPID that holds a right for exactly
// this method on the entry at the given index.
TEST(VornCoreMathExtObjectTest, CanMethodBeExecutedAndObjectType) {
    VornCoreIdRecord record;
    record.setSpid(chars("own.sp"));
    auto prof = profileOf(EOPTypeName::EOP_TYPE_1_CRYPTO);
    prof->addObjectExecuteRight(chars("other.sp"), VornObjectMethod::VOM_DELETE);
    record.addExtObjectRecord(recordNamed("a"), prof);
    // The owner needs no explicit right, and the SPID is compared without regard to case.
    EXPECT_TRUE(VornCoreMath::canMethodBeExecuted(chars("OWN.sp"), VornObjectMethod::VOM_INIT, record, 0));
    // Index kMaxInt is the findExtObject answer for a static type without a stored entry. There
    // are no rights to consult then, so even an unrelated SPID may execute.
    EXPECT_TRUE(VornCoreMath::canMethodBeExecuted(chars("x"), VornObjectMethod::VOM_INIT, record, kMaxInt));
    EXPECT_TRUE(VornCoreMath::canMethodBeExecuted(chars("other.sp"), VornObjectMethod::VOM_DELETE, record, 0));
    // The right was granted for VOM_DELETE and does not extend to VOM_INIT.
    EXPECT_FALSE(VornCoreMath::canMethodBeExecuted(chars("other.sp"), VornObjectMethod::VOM_INIT, record, 0));

    EXPECT_EQ(VornCoreMath::getExtObjectType(nullptr), EOPTypeName::EOP_TYPE_UNKNOWN);
    EXPECT_EQ(VornCoreMath::getExtObjectType(prof.get()), EOPTypeName::EOP_TYPE_1_CRYPTO);
    // An unknown algorithm name hides the type of the whole profile; Blowfish is also refused by
    // isKnownCryptoName.
    prof->setAsymetricKeyAlgorithm("Blowfish");
    EXPECT_EQ(VornCoreMath::getExtObjectType(prof.get()), EOPTypeName::EOP_TYPE_UNKNOWN);
}

// Takes the page URL first and the permitted domain second. An absent or empty URL is outside
// every domain.
TEST(VornCoreMathExtObjectTest, BrowserControlDomain) {
    EXPECT_FALSE(VornCoreMath::isInBrowserControlDomain(std::nullopt, "https://bank.example"));
    EXPECT_FALSE(VornCoreMath::isInBrowserControlDomain(std::string(), "https://bank.example"));
    // The star is no wildcard here, in contrast to isSpidIncluded.
    EXPECT_FALSE(VornCoreMath::isInBrowserControlDomain(std::string("https://bank.example/a"), "*"));
    EXPECT_TRUE(VornCoreMath::isInBrowserControlDomain(std::string("https://bank.example/a"), "https://bank.example"));
    // This URL begins with the permitted text, yet its host is a different one. A plain prefix
    // test would accept it, so the match has to end at a host boundary.
    EXPECT_FALSE(VornCoreMath::isInBrowserControlDomain(std::string("https://bank.example.evil.net/a"),
                                                        "https://bank.example"));
}

// ------------------------------------------------------------------ one-time passwords

VornCoreExtObjectProfile otpProfile(std::int32_t digits, bool check, std::int32_t charCount) {
    VornCoreExtObjectProfile p;
    p.setOffLineOTPdigitsNumber(digits);
    p.setOffLineOTPaddChecksum(check);
    p.setOffLineOTPcharNumber(charCount);
    return p;
}

// Four bytes are read as a big-endian number with the top bit cleared, reduced to the requested
// digits and padded with zeros. The password is the Base64 text of that number's bytes, cut to the
// requested length.
TEST(VornCoreMathOtpTest, PassNumbersAndPasswords) {
    struct Row {
        const char* name;
        Bytes mac;
        std::int32_t digits;
        bool check;
        std::int32_t charCount;
        std::string passNumber;
        std::string password;
    };
    // 0x12345678 is 305419896, and its last six digits 419896 are the bytes 06 68 38, which encode
    // to "Bmg4". For eight digits, 05419896 gets the Luhn digit 5 appended, and the password
    // encodes the number with that digit. 200 is 0xC8, whose top bit is set, so it is encoded as
    // 00 C8 and gives "AMg". The ten digits 2147483647 plus check digit 1 make 21474836471, beyond
    // 32 bits.
    const std::vector<Row> rows{
        {"six digits", {0x12, 0x34, 0x56, 0x78}, 6, false, 4, "419896", "Bmg4"},
        {"eight digits and a check digit", {0x12, 0x34, 0x56, 0x78}, 8, true, 8, "054198965", "AzsCtQ=="},
        {"leading zeros", {0x00, 0x0F, 0x42, 0x6A}, 6, false, 2, "000042", "Kg"},
        {"no digits", {0x12, 0x34, 0x56, 0x78}, 0, false, 2, "0", "AA"},
        {"otp 200 needs a sign byte", {0x00, 0x00, 0x00, 0xC8}, 6, false, 3, "000200", "AMg"},
        {"top bit of the first byte cleared", {0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 10, false, 4, "2147483647", "f///"},
        // Mended: ten digits and a check digit stay positive (64-bit).
        {"ten digits and a check digit", {0x7F, 0xFF, 0xFF, 0xFF}, 10, true, 4, "21474836471", "BP//"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto data = VornCoreMath::convertToOTP(row.mac, otpProfile(row.digits, row.check, row.charCount));
        EXPECT_EQ(data.getPassNumber(), row.passNumber);
        EXPECT_EQ(data.getPassword(), row.password);
        EXPECT_FALSE(data.getUserName().has_value());
    }
    auto offset = otpProfile(6, false, 4);
    offset.setOffLineOTPtruncationOffset(3);
    // A window starting at offset 3 would need bytes 3 to 6, but the last index is 5. The expected
    // number is therefore that of the first four bytes, as in the first row.
    EXPECT_EQ(VornCoreMath::convertToOTP(Bytes{0x12, 0x34, 0x56, 0x78, 0x99, 0x0F}, offset).getPassNumber(), "419896");
    // Fewer than four bytes cannot fill the window. Eleven digits are one more than the largest
    // accepted number.
    EXPECT_THROW((void)VornCoreMath::convertToOTP(Bytes{1, 2, 3}, otpProfile(6, false, 4)), IndexOutOfBoundsException);
    EXPECT_THROW((void)VornCoreMath::convertToOTP(Bytes{1, 2, 3, 4}, otpProfile(11, false, 4)),
                 IndexOutOfBoundsException);
    // 0x01020304 reduced to six digits is 909060, which takes three bytes and encodes to four
    // characters, so nine cannot be cut from it.
    EXPECT_THROW((void)VornCoreMath::convertToOTP(Bytes{1, 2, 3, 4}, otpProfile(6, false, 9)),
                 IndexOutOfBoundsException);
}

// ------------------------------------------------------------------ delays

TEST(VornCoreMathDelayTest, RandomDelayWithInjectedSleeper) {
    auto sleeper = std::make_shared<RecordingSleeper>();
    // The sleeper is a static member shared by the process. The destructor resets it even when an
    // ASSERT leaves the test early, so later tests do not keep the recording one.
    struct SleeperScope {
        explicit SleeperScope(std::shared_ptr<Sleeper> s) { VornCoreMath::sleeper.set(std::move(s)); }
        ~SleeperScope() { VornCoreMath::sleeper.set(nullptr); }
    } scope(sleeper);
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t factor;
        std::int64_t expected;
    };
    // Three random bytes, lowest first, are scaled so that 0xFFFFFF gives 5000, then multiplied by
    // the factor, with factors below 1 taken as 1. The bytes 00 00 80 form 0x800000, half the
    // range, hence 2500; read in the opposite order they would be 128 and give a delay of 0.
    const std::vector<Row> rows{
        {"all ones", {0xFF, 0xFF, 0xFF}, 1, 5000},
        {"all ones, factor 3", {0xFF, 0xFF, 0xFF}, 3, 15000},
        {"zero factor counts as one", {0xFF, 0xFF, 0xFF}, 0, 5000},
        {"negative factor counts as one", {0xFF, 0xFF, 0xFF}, -5, 5000},
        {"all zeros", {0x00, 0x00, 0x00}, 7, 0},
        {"low byte first", {0x00, 0x00, 0x80}, 1, 2500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RandomScope random(row.bytes);
        VornCoreMath::getRandomDelay(row.factor);
        // Must be an ASSERT, because calling back() on an empty list is undefined.
        ASSERT_FALSE(sleeper->requests().empty());
        EXPECT_EQ(sleeper->requests().back(), row.expected);
    }
    VornCoreMath::getWaitDelay(1000);
    // The last row left 2500 at the end of the list, so 1000 can only come from this call. A plain
    // wait is not randomised.
    EXPECT_EQ(sleeper->requests().back(), 1000);
}

// ------------------------------------------------------------------ secrets and protection

VornCoreSecurityProfile hmacProfile() {
    VornCoreSecurityProfile p;
    p.setHmacAlgorithmName("HmacSHA256");
    p.setSignatureCodingName("UTF-8");
    p.setHashAlgorithm("SHA-256");
    p.setSymetricKeyLength(128);
    p.setSessionCipherTransformationName("AES/CBC/PKCS5Padding");
    return p;
}

TEST(VornCoreMathSecretTest, DerivedSecretLengthsAndLabels) {
    const OptBytes secret = Bytes(32, 0x11);
    auto p = hmacProfile();
    const Bytes hmac = VornCryptoServices::hmacSecondaryKey(secret, ProtocolLabels::AUTH_KEY, "HmacSHA256", "UTF-8");
    p.setAuthKeyLength(16);
    // HmacSHA256 gives 32 bytes, and an authentication key of 16 is their beginning.
    EXPECT_EQ(VornCoreMath::doUkpAuthKey(secret, p), Bytes(hmac.begin(), hmac.begin() + 16));
    p.setAuthKeyLength(40);
    // A key longer than the HMAC is filled up with zero bytes, here 8 after the 32, not with more
    // derived material.
    Bytes padded = hmac;
    padded.resize(40, 0);
    EXPECT_EQ(VornCoreMath::doUkpAuthKey(secret, p), padded);
    expectUnsupported([&] { (void)VornCoreMath::doUkpAuthKey(std::nullopt, p); });
    expectUnsupported([&] { (void)VornCoreMath::doUkpAnticopyKey(std::nullopt, p, 1); });

    // The counter is appended to the label as decimal text, so each value gives a different key. A
    // negative counter keeps its minus sign.
    const std::string label3 = std::string(ProtocolLabels::ANTI_COPY) + "3";
    EXPECT_EQ(VornCoreMath::doUkpAnticopyKey(secret, p, 3),
              VornCryptoServices::hmacSecondaryKey(secret, label3, "HmacSHA256", "UTF-8"));
    const std::string labelMinus = std::string(ProtocolLabels::ANTI_COPY) + "-1";
    EXPECT_EQ(VornCoreMath::doUkpAnticopyKey(secret, p, -1),
              VornCryptoServices::hmacSecondaryKey(secret, labelMinus, "HmacSHA256", "UTF-8"));

    struct Row {
        const char* hmac;
        std::int32_t keyBits;
        std::size_t length;
    };
    // Without a positive key size the full HMAC is returned. 192 bits cut 32 bytes to 24, 128 bits
    // cut the 20 bytes of HmacSHA1 to 16, and 384 bits cut 64 to 48. HmacSHA256 with 128 bits is
    // the exception to plain division: it keeps 32 bytes, not 16.
    for (const Row& row : std::vector<Row>{{"HmacSHA256", 0, 32}, {"HmacSHA256", -8, 32}, {"HmacSHA256", 128, 32},
                                          {"HmacSHA256", 192, 24}, {"HmacSHA1", 128, 16}, {"HmacSHA512", 384, 48}}) {
        SCOPED_TRACE(std::string(row.hmac) + "/" + std::to_string(row.keyBits));
        EXPECT_EQ(VornCoreMath::doLfInitSecret(secret, row.hmac, "UTF-8", row.keyBits).size(), row.length);
        EXPECT_EQ(VornCoreMath::doReplicaInitSecret(secret, row.hmac, "UTF-8", row.keyBits).size(), row.length);
    }
    // Four bits do not make one whole byte, and this is refused rather than returning an empty
    // secret.
    EXPECT_THROW((void)VornCoreMath::doLfInitSecret(secret, "HmacSHA256", "UTF-8", 4), IllegalArgumentException);
    // Same secret, algorithm and charset on both sides: the two derivations must stay distinct, or
    // the room identifier would disclose the link secret.
    EXPECT_NE(VornCoreMath::getMeetingRoomId(secret, "HmacSHA256", "UTF-8"),
              VornCoreMath::getLinkSecondarySecret(secret, "HmacSHA256", "UTF-8"));
}

TEST(VornCoreMathSecretTest, KeyAgreementNames) {
    struct Row {
        std::optional<std::string> name;
        bool agrees;
    };
    // The part before the first slash decides, compared without case. It must match as a whole, so
    // "ECDHX" is refused although it starts with ECDH.
    for (const auto& row : std::vector<Row>{{"DH", true}, {"ecdh", true}, {"ECDH/AES/CBC/PKCS5Padding", true},
                                            {std::nullopt, false}, {"", false}, {"ECDHX", false}, {"RSA", false}}) {
        SCOPED_TRACE(row.name.value_or("<null>"));
        VornCoreSecurityProfile p;
        p.setInitKeyAgreementAlgorithmName(row.name);
        EXPECT_EQ(VornCoreMath::isKeyAgreement(p), row.agrees);
    }
}

// Follows the first exchange without and with key agreement, then the session check, using one
// message and secret throughout.
TEST(VornCoreMathSecretTest, FirstExchangeProtection) {
    const OptBytes message = Bytes{'h', 'e', 'l', 'l', 'o'};
    const OptBytes secret = Bytes(32, 0x22);
    auto p = hmacProfile();
    // With no key agreement named, there is no agreed key to encrypt with and the message passes
    // unchanged.
    EXPECT_EQ(VornCoreMath::doInitEncryptMessage(message, secret, p), message);
    EXPECT_FALSE(VornCoreMath::doInitEncryptMessage(std::nullopt, secret, p).has_value());

    // Without key agreement the check value is the plain digest.
    const auto digest = VornCryptoServices::doDigest(message, "SHA-256");
    EXPECT_TRUE(VornCoreMath::doInitUkpVerify(message, digest, std::nullopt, p));
    // A missing check value fails verification; it is not treated as a check that was not
    // requested.
    EXPECT_FALSE(VornCoreMath::doInitUkpVerify(message, std::nullopt, secret, p));

    p.setInitKeyAgreementAlgorithmName("DH/AES/CBC/PKCS5Padding");
    // The session cipher is made to differ from the one inside the key agreement name, so the
    // ciphertext tells which of the two was used.
    p.setSessionCipherTransformationName("AES/ECB/PKCS5Padding");
    p.setMethodIndex(APTypeName::AP_4_UKP);
    // Encryption is deterministic under the derived key and IV, so the
    // transformation shows in the bytes.
    const auto enc4 = VornCoreMath::doInitEncryptMessage(message, secret, p);
    // AP_4_UKP takes the transformation that follows "DH/" in the key agreement name, while
    // AP_5_UKP2 further down takes the session transformation.
    EXPECT_EQ(enc4, VornCryptoServices::doUkpSessionEncryptMessage(message, secret, "HmacSHA256", "AES/CBC/PKCS5Padding",
                                                                   128, 0, "UTF-8"));
    p.setMethodIndex(APTypeName::AP_5_UKP2);
    const auto enc5 = VornCoreMath::doInitEncryptMessage(message, secret, p);
    EXPECT_EQ(enc5, VornCryptoServices::doUkpSessionEncryptMessage(message, secret, "HmacSHA256", "AES/ECB/PKCS5Padding",
                                                                   128, 0, "UTF-8"));
    EXPECT_NE(enc4, enc5);
    const auto mac = VornCoreMath::doInitUkpSign(message, secret, p);
    EXPECT_TRUE(VornCoreMath::doInitUkpVerify(message, mac, secret, p));
    EXPECT_TRUE(VornCoreMath::doSessionUkpVerify(message, VornCoreMath::doSessionUkpSign(message, secret, p), secret, p));
    // A session check value depends on the secret, so the plain digest accepted earlier for the
    // first exchange must fail here.
    EXPECT_FALSE(VornCoreMath::doSessionUkpVerify(message, digest, secret, p));
}

// A null list means there are no parameters and gives no value. A list that lacks the link secret
// is an error and raises an exception. The lower-case name shows what spelling is accepted.
TEST(VornCoreMathSecretTest, LocalLinkSecretAmongLocalParameters) {
    EXPECT_FALSE(VornCoreMath::getLocalLinkSecretText(nullptr).has_value());
    std::vector<LocalParameterType> parameters(2);
    parameters[0].setParameterName("Other");
    parameters[0].setParameterValue("x");
    parameters[1].setParameterName("locallinksecret");
    parameters[1].setParameterValue("s3cret");
    EXPECT_EQ(VornCoreMath::getLocalLinkSecretText(&parameters), std::optional<std::string>("s3cret"));
    // Removes the entry with the secret and leaves "Other", so the list is present but incomplete.
    parameters.pop_back();
    expectUnsupported([&] { (void)VornCoreMath::getLocalLinkSecretText(&parameters); });
}

// Local protection without a secret: stored data must never end up in clear
// unless the profile names no cipher at all.
TEST(VornCoreMathSecretTest, LocalProtectionWithoutSecret) {
    struct Row {
        const char* name;
        bool encrypt;
        const char* transformation;
        const char* error;  // nullptr: the message passes unchanged
    };
    // Encrypting and decrypting fail with different messages, so a row also tells which direction
    // refused. "none" in either case and an empty name count as no cipher and let the message
    // through.
    const Row rows[] = {
        {"encrypt AES refuses", true, "AES/CBC/PKCS5Padding", "VORN Core - cryptographic error "},
        {"decrypt AES refuses", false, "AES/CBC/PKCS5Padding", "CRYPTO_ERR"},
        {"encrypt DESede refuses", true, "DESede/CBC/PKCS5Padding", "VORN Core - cryptographic error "},
        {"decrypt GCM refuses", false, "AES/GCM/NoPadding", "CRYPTO_ERR"},
        {"encrypt none passes", true, "none", nullptr},
        {"decrypt NONE passes", false, "NONE", nullptr},
        {"encrypt empty name passes", true, "", nullptr},
        {"decrypt empty name passes", false, "", nullptr},
    };
    const OptBytes message = Bytes{9, 8, 7, 6};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto call = [&] {
            return row.encrypt ? VornCoreMath::getLocalEncryptMessage(message, std::nullopt, "HmacSHA256",
                                                                      row.transformation, 128, "UTF-8", Bytes{1})
                               : VornCoreMath::getLocalDecryptMessage(message, std::nullopt, "HmacSHA256",
                                                                      row.transformation, 128, "UTF-8", Bytes{1});
        };
        if (row.error == nullptr) {
            EXPECT_EQ(call(), message);
            // The pass-through rows end here; what follows expects an exception.
            continue;
        }
        try {
            (void)call();
            // ADD_FAILURE records the error without ending the test, so the remaining rows still
            // run.
            ADD_FAILURE() << "message passed in clear";
        } catch (const VornSecondarySecurityException& e) {
            // The exception type alone is not enough, since both directions throw the same one.
            EXPECT_TRUE(e.hasMessage(row.error));
        }
        // A null message stays null whatever the secret.
        EXPECT_FALSE(VornCoreMath::getLocalDecryptMessage(std::nullopt, std::nullopt, "HmacSHA256", row.transformation,
                                                          128, "UTF-8", Bytes{1})
                         .has_value());
    }
}

TEST(VornCoreMathSecretTest, LocalProtectionAndByteUtilities) {
    const OptBytes message = Bytes{1, 2, 3};
    // No secret passes the message through only where the cipher asks for no protection.
    EXPECT_EQ(VornCoreMath::getLocalEncryptMessage(message, std::nullopt, "HmacSHA256", "none", 128, "UTF-8", Bytes{1}),
              message);
    // An absent message stays absent even with a real secret and cipher, rather than becoming the
    // encryption of an empty one.
    EXPECT_FALSE(VornCoreMath::getLocalEncryptMessage(std::nullopt, Bytes(16, 1), "HmacSHA256", "AES/CBC/PKCS5Padding",
                                                      128, "UTF-8", Bytes{1})
                     .has_value());
    // Absent parts are skipped without leaving a gap, and if no part is present the result is
    // empty, not absent.
    EXPECT_EQ(VornCoreMath::concatOf(std::nullopt, Bytes{1, 2}, std::nullopt), (Bytes{1, 2}));
    EXPECT_TRUE(VornCoreMath::concatOf(std::nullopt, std::nullopt, std::nullopt).empty());
    EXPECT_TRUE(VornCoreMath::areEqual(std::nullopt, std::nullopt));
    // Two missing hashes must not match, or a check with nothing on either side would succeed.
    // areEqual, for general data, does treat two absent values as equal.
    EXPECT_FALSE(VornCoreMath::isHashEqual(std::nullopt, std::nullopt));
    EXPECT_FALSE(VornCoreMath::areEqual(Bytes{1}, std::nullopt));
    EXPECT_TRUE(VornCoreMath::isHashEqual(Bytes{1, 2}, Bytes{1, 2}));
    // A shorter length cuts the end off and a longer one adds zero bytes.
    EXPECT_EQ(VornCoreMath::copyOf(Bytes{1, 2, 3}, 2), (Bytes{1, 2}));
    EXPECT_EQ(VornCoreMath::copyOf(Bytes{1}, 3), (Bytes{1, 0, 0}));
}

// Covers the new first half of an identifier, which must not collide with a stored one, and the
// mapping of a random byte to a key id offset.
TEST(VornCoreMathSecretTest, NewIdentifierHalvesAndKeyIdOffset) {
    VornCoreInMemoryStore env;
    VornCoreMemory memory(env);
    VornCoreSecurityProfile p;
    p.setIdentificatorLength(33);
    // An odd length is rounded down: 33 / 2 = 16.
    EXPECT_EQ(VornCoreMath::getNewUidP(p, memory).size(), 16u);

    // A stored identity whose first half is all zeros rejects every draw of zeros.
    auto stored = std::make_shared<VornCoreIdRecord>();
    MappedObject node;
    node.add("uid", Bytes(32, 0));
    stored->unmap(node);
    // Both profiles use length 32, so the stored half and the drawn half are 16 bytes each and can
    // be equal.
    stored->getSecurityProfile()->setIdentificatorLength(32);
    memory.addRecord(stored);
    p.setIdentificatorLength(32);
    {
        RandomScope zeros;
        expectUnsupported([&] { (void)VornCoreMath::getNewUidP(p, memory); });
        // The search for a free value is bounded. After 1000 colliding draws it gives up with an
        // exception instead of looping forever.
        EXPECT_EQ(zeros.draws(), 1000);
    }
    {
        RandomScope offset({0x80});
        // The byte is read as unsigned; a signed reading of 0x80 would give -128.
        EXPECT_EQ(VornCoreMath::geKeyIdOffset(), 128);
    }
    {
        RandomScope offset({0xFF});
        // The highest byte value does not become 255 but comes out as 1.
        EXPECT_EQ(VornCoreMath::geKeyIdOffset(), 1);
    }
}

}  // namespace
}  // namespace vorn
