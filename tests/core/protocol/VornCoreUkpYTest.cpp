#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/protocol/VornCoreTextCoding.h"
#include "core/protocol/VornCoreUkpY.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {
namespace {

Bytes ascii(std::string_view s) { return Bytes(s.begin(), s.end()); }

VornCoreSecurityProfile coding(const char* name) {
    VornCoreSecurityProfile p;
    p.setSignatureCodingName(name);
    return p;
}

VornCoreSecurityProfile populated() {
    VornCoreSecurityProfile p;
    p.setSecurityProfileName("never in a transcript");
    p.setValidityTime(std::numeric_limits<std::int64_t>::max());
    p.setOrangeTime(3600);
    p.setValidityCount(std::numeric_limits<std::int32_t>::max());
    p.setOrangeCount(3);
    p.setVerificationMethod(APTypeName::AP_6_UKP3);
    p.setHashAlgorithm("sha-256");
    p.setAsymetricKeyAlgorithm("EC");
    p.setAsymetricKeySize(256);
    p.setSignatureAlgorithm("SHA256withECDSA");
    p.setCipherTransformation("none");
    p.setRandomStringLength(32);
    p.setIdentificatorLength(32);
    p.setSecretInfoLength(99);
    p.setMethodIndex(APTypeName::AP_5_UKP2);
    p.setAuthKeyLength(24);
    p.setInitKeyAgreementAlgorithmName("ECDH");
    p.setSessionCipherTransformationName("AES/CBC/PKCS5Padding");
    p.setSymetricKeyLength(128);
    p.setHmacAlgorithmName("HmacSHA256");
    p.setSignatureCodingName("UTF-8");
    p.setAnticopyVectorLength(77);
    p.setECGenParameterSpec("secp256r1");
    p.setHomeVuxMode(HomeVuxMode::HOME_VUX_MODE_ACTIVE);
    p.setHomeVuxSpid("home.spid");
    p.setHomeVuxR3Url("https://home.example/r3");
    p.setHomeVuxGuiUrl("https://home.example/gui");
    p.setHomeVuxName("Home");
    return p;
}

class FakeLocalProfile : public VornCoreLocalSecurityProfile {
public:
    std::int64_t getValidityTimeId() const override { return 0; }
    std::int64_t getOrangeTimeId() const override { return 0; }
    std::int32_t getValidityCountId() const override { return 0; }
    std::int32_t getOrangeCountId() const override { return 0; }
    std::int32_t getAsymetricKeyLenght() const override { return 0; }
    std::int32_t getRandomStringLenght() const override { return 0; }
    std::int32_t getSymetricKeyLength() const override { return 0; }
    std::optional<std::string> getLocalFactorHashMethod() const override { return "SHA-256"; }
    std::int32_t getLocalFactorHashMethodRandomLength() const override { return 8; }
    std::int32_t getReplicaKeyLenght() const override { return 5; }
};

class FakeLocalFactors : public VornCoreLocalFactorPort {
public:
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    VornCoreMemory& getCoreMemory() override { throw std::logic_error("not used"); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return local_; }

private:
    FakeLocalProfile local_;
};

const std::string kItems1to13 = "32unlimited3600unlimited3UCP3SHA-256EC256SHA256WITHECDSANONE3224";

TEST(VornCoreUkpYTest, FreshProfileGivesElevenBytes) {
    VornCoreUkpY y;
    const VornCoreSecurityProfile fresh;
    y.update(&fresh, coding("UTF-8"));
    EXPECT_EQ(y.getY(), ascii("00000UCP000"));
}

TEST(VornCoreUkpYTest, PopulatedProfileInTheThreeForms) {
    const auto p = populated();
    const auto utf8 = coding("UTF-8");
    VornCoreUkpY current;
    current.update(&p, utf8);
    EXPECT_EQ(current.getY(),
              ascii(kItems1to13 + "ECDHAES/CBC/PKCS5PADDINGSECP256R1128HMACSHA256UTF-8HV-ACTIVEHOME.SPID"
                                  "HTTPS://HOME.EXAMPLE/R3HTTPS://HOME.EXAMPLE/GUIHome"));

    VornCoreUkpY old1;
    old1.updateLegacyOfferedProfile(&p, utf8);
    EXPECT_EQ(old1.getY(), ascii("LAC" + kItems1to13 + "UCP24" + "ECDHAES/CBC/PKCS5PADDING"));

    VornCoreUkpY old2;
    FakeLocalFactors lf;
    old2.updateLegacyClientProfile(&p, utf8, lf);
    EXPECT_EQ(old2.getY(), ascii("LAC" + kItems1to13 + "5" + "ECDHAES/CBC/PKCS5PADDING"));
}

TEST(VornCoreUkpYTest, ProfileItemRules) {
    struct Row {
        const char* name;
        std::function<void(VornCoreSecurityProfile&)> change;
        std::string expected;
    };
    const std::vector<Row> rows{
        {"unknown method contributes no text",
         [](VornCoreSecurityProfile& p) { p.setVerificationMethod(APTypeName::AP_UNKNOWN); }, "00000000"},
        {"UCP2 method", [](VornCoreSecurityProfile& p) { p.setVerificationMethod(APTypeName::AP_5_UKP2); },
         "00000UCP2000"},
        {"validity unlimited, count 5",
         [](VornCoreSecurityProfile& p) {
             p.setValidityTime(std::numeric_limits<std::int64_t>::max());
             p.setValidityCount(5);
         },
         "0unlimited050UCP000"},
        {"symmetric key length 128 only when positive",
         [](VornCoreSecurityProfile& p) { p.setSymetricKeyLength(128); }, "00000UCP000128"},
        {"negative numbers keep their sign", [](VornCoreSecurityProfile& p) { p.setOrangeCount(-3); },
         "0000-3UCP000"},
        {"home name keeps its case", [](VornCoreSecurityProfile& p) { p.setHomeVuxName("Home"); },
         "00000UCP000Home"},
        {"curve absent", [](VornCoreSecurityProfile& p) { p.setECGenParameterSpec(std::nullopt); }, "00000UCP000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreSecurityProfile p;
        row.change(p);
        VornCoreUkpY y;
        y.update(&p, coding("UTF-8"));
        EXPECT_EQ(y.getY(), ascii(row.expected));
    }
}

TEST(VornCoreUkpYTest, BlocksAndNullArguments) {
    const auto utf8 = coding("UTF-8");
    VornCoreUkpY y;
    EXPECT_TRUE(y.getY().empty());
    y.update(OptBytes());
    y.update(static_cast<const VornCoreSecurityProfile*>(nullptr), utf8);
    y.update(static_cast<const std::vector<std::shared_ptr<VornCoreAuthVector>>*>(nullptr), utf8);
    y.update(static_cast<const VornCoreEncryptedVornManagementRecord*>(nullptr));
    y.update(OptChars(), utf8);
    y.updateInputType(VornInputType::VORN_INP_TYPE_UNKNOWN, utf8);
    EXPECT_TRUE(y.getY().empty());

    auto anticopy = AuthVectorType::create(std::optional<std::string_view>("CORE/Anticopy"));
    auto plain = std::make_shared<VornCoreAuthVector>();
    plain->setType(anticopy);
    plain->setAuthValue(Bytes{0x01});
    auto indexed = std::make_shared<VornCoreAuthVector>();
    indexed->setType(anticopy);
    indexed->setSecondaryIndex(3);
    indexed->setAuthValue(Bytes{0x02});
    auto noIndex = std::make_shared<VornCoreAuthVector>();
    noIndex->setType(anticopy);
    noIndex->setSecondaryIndex(std::numeric_limits<std::int32_t>::min());
    const std::vector<std::shared_ptr<VornCoreAuthVector>> items{plain, nullptr, indexed, noIndex};
    y.update(&items, utf8);
    Bytes expected = ascii("CORE/ANTICOPY");
    expected.push_back(0x01);
    const Bytes second = ascii("CORE/ANTICOPY##3");
    expected.insert(expected.end(), second.begin(), second.end());
    expected.push_back(0x02);
    const Bytes third = ascii("CORE/ANTICOPY");
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(y.getY(), expected);

    VornCoreUkpY params;
    auto parameter = std::make_shared<VornCoreExtObjectEncryptedMethodParameter>();
    parameter->setParameterName(Bytes{0xA1});
    parameter->setParameterValue(Bytes{0xB2});
    parameter->setParameterSecondaryValue(Bytes{0xC3});
    auto single = std::make_shared<VornCoreExtObjectEncryptedMethodParameter>();
    single->setParameterValue(Bytes{0xD4});
    const std::vector<std::shared_ptr<VornCoreExtObjectEncryptedMethodParameter>> list{parameter, single};
    params.update(&list);
    EXPECT_EQ(params.getY(), (Bytes{0xA1, 0xB2, 0xB2, 0xD4}));

    VornCoreUkpY mgmt;
    VornCoreEncryptedVornManagementRecord record;
    record.setVornName(Bytes{1});
    record.setVornColor(Bytes{3});
    mgmt.update(&record).updateStatus(VornReturnCode::VORN_RC_OK, "UTF-8");
    EXPECT_EQ(mgmt.getY(), (Bytes{1, 3, 'O', 'K'}));

    const Bytes a = mgmt.getY();
    const Bytes b = mgmt.getY();
    EXPECT_EQ(a, b);
    EXPECT_NE(a.data(), b.data());
}

TEST(VornCoreTextCodingTest, CharsetsReplacementAndUpperCase) {
    struct Row {
        const char* name;
        const char* text;
        const char* charset;
        Bytes expected;
    };
    const std::vector<Row> rows{
        {"utf-8 passes through", "\xC3\xA9", "UTF-8", {0xC3, 0xA9}},
        {"charset names ignore case", "A", "utf-8", {'A'}},
        {"latin-1 holds e-acute", "\xC3\xA9", "ISO-8859-1", {0xE9}},
        {"latin-1 replaces the euro sign", "\xE2\x82\xAC", "ISO-8859-1", {'?'}},
        {"ascii replaces e-acute", "a\xC3\xA9", "US-ASCII", {'a', '?'}},
        {"utf-16 writes a byte-order mark, big-endian", "A", "UTF-16", {0xFE, 0xFF, 0x00, 'A'}},
        {"utf-16le", "A", "UTF-16LE", {'A', 0x00}},
        {"utf-16, an empty text has no byte-order mark", "", "UTF-16", {}},
        {"malformed utf-8 becomes a question mark", "\xFF" "b", "UTF-8", {'?', 'b'}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VornCoreTextCoding::encode(row.text, row.charset), row.expected);
    }
    try {
        (void)VornCoreTextCoding::encode("x", "EBCDIC-XYZ");
        FAIL();
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::UNSUPPORTED_FEATURE));
    }
    EXPECT_EQ(VornCoreTextCoding::toUpperCase("sha-256"), "SHA-256");
    EXPECT_EQ(VornCoreTextCoding::toUpperCase("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(VornCoreTextCoding::toUpperCase("\xC3\xBC" "ber"), "\xC3\x9C" "BER");
    EXPECT_EQ(VornCoreTextCoding::toUpperCase("title"), "TITLE");  // no Turkish dotted capital I

    // A transcript in the profile's coding.
    VornCoreUkpY y;
    y.update("\xC3\xA9", coding("ISO-8859-1"));
    EXPECT_EQ(y.getY(), (Bytes{0xE9}));
}

// Character arrays with a surrogate that has no partner: no set can write it,
// so it becomes the set's replacement, exactly as the peer encodes it.
// The empty curve name appends no bytes, whatever the coding.
TEST(VornCoreUkpYTest, FreshProfileInUtf16HasNoMarkForTheEmptyCurveName) {
    VornCoreUkpY y;
    const VornCoreSecurityProfile fresh;
    y.update(&fresh, coding("UTF-16"));
    // Each appended text is encoded on its own, so each carries its own mark.
    Bytes expected;
    for (const std::string text : {"0", "0", "0", "0", "0", "UCP", "0", "0", "0"}) {
        expected.push_back(0xFE);
        expected.push_back(0xFF);
        for (const char c : text) {
            expected.push_back(0x00);
            expected.push_back(static_cast<std::uint8_t>(c));
        }
    }
    EXPECT_EQ(y.getY(), expected);
}

TEST(VornCoreUkpYTest, LoneSurrogatesInCharacterArrays) {
    struct Row {
        const char* name;
        CharArray chars;
        const char* charset;
        Bytes expected;
    };
    const std::vector<Row> rows{
        {"utf-8, lone high", {u'a', 0xD800, u'b'}, "UTF-8", {'a', '?', 'b'}},
        {"utf-8, lone low at the end", {u'a', 0xDC00}, "utf8", {'a', '?'}},
        {"utf-8, reversed pair", {0xDC00, 0xD800}, "UTF-8", {'?', '?'}},
        {"utf-8, complete pair", {0xD83D, 0xDE00}, "UTF-8", {0xF0, 0x9F, 0x98, 0x80}},
        {"latin-1, lone high", {u'a', 0xD800}, "ISO-8859-1", {'a', '?'}},
        {"utf-16be keeps the replacement character", {0xD800}, "UTF-16BE", {0xFF, 0xFD}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreUkpY y;
        y.update(OptChars(row.chars), std::string_view(row.charset));
        EXPECT_EQ(y.getY(), row.expected);
        VornCoreUkpY viaProfile;
        viaProfile.update(OptChars(row.chars), coding(row.charset));
        EXPECT_EQ(viaProfile.getY(), row.expected);
    }
}

}  // namespace
}  // namespace vorn
