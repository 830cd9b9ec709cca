/*
 * Checks how the value convertors turn protocol texts, bytes and elements into core values and
 * back: size limits, text lookups, and fields that exist only at certain version indexes. The
 * tests go through global holders, which use a default convertor until another is installed, so a
 * test that installs one has to reset the holder before it ends. Many tests loop over a table
 * whose rows give an input and either the expected value or a refusal. Received elements are often
 * built as XML text and parsed, so they pass through the same reading step as a server's answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "RunTestSupport.h"
#include "core/convertors/BindingConvertor.h"
#include "core/convertors/StandardBindingConvertor.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/convertors/VornCoreStandardValueConvertor.h"

namespace vorn {
namespace {

using test::expectUnsupported;
using Text = std::optional<std::string>;

// These refer to the holders and not to a convertor, so a call through R5 reaches whichever
// convertor is installed at that moment. The holder tests below depend on this.
const VornCoreValueConvertor::Holder& R5 = VornCoreValueConvertor::ref;
const BindingConvertor::Holder& BC = BindingConvertor::ref;

// Counts copies, not bytes: a two-byte unit repeated 10000 times gives a string of 20000 bytes.
std::string repeat(std::string_view unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// --------------------------------------------------------------- size bounds

struct Bound {
    // Shown by SCOPED_TRACE, so a failure tells which conversion broke its limit.
    const char* name;
    std::function<void(std::size_t)> convert;  // converts a value of n units
    // The largest accepted n; limit + 1 must be refused.
    std::size_t limit;
};

// The table behind the limit test. A conversion with a size limit is covered by adding a row here.
std::vector<Bound> bounds() {
    // Both adapters turn a conversion into a function of the size alone. The text is plain ASCII,
    // so n letters are n bytes and also n UTF-16 units, and the row's limit can be compared
    // directly.
    const auto text = [](auto op) { return [op](std::size_t n) { op(Text(repeat("a", n))); }; };
    const auto bytes = [](auto op) { return [op](std::size_t n) { op(OptBytes(Bytes(n, 7))); }; };
    // doVornExtObjectName has the tighter limit of 1000; the other rows share 10000.
    return {
        {"doVornSpId", text([](const Text& t) { R5.doVornSpId(t); }), 10000},
        {"doVornVersion", text([](const Text& t) { R5.doVornVersion(t); }), 10000},
        {"doVornSpDisplayName", text([](const Text& t) { R5.doVornSpDisplayName(t); }), 10000},
        {"doVornUriName", text([](const Text& t) { R5.doVornUriName(t); }), 10000},
        {"doVornReturnName", text([](const Text& t) { R5.doVornReturnName(t); }), 10000},
        {"doVornExtObjectName", text([](const Text& t) { R5.doVornExtObjectName(t); }), 1000},
        {"doVornSignedItem", bytes([](const OptBytes& b) { R5.doVornSignedItem(b); }), 10000},
        {"doVornAuthid", bytes([](const OptBytes& b) { R5.doVornAuthid(b); }), 10000},
        {"doVornEnX", bytes([](const OptBytes& b) { R5.doVornEnX(b); }), 10000},
        {"doVornPubKey",
         [](std::size_t n) {
             // This conversion takes a pointer to an element and not the bytes, so the adapters
             // above do not fit. The size under test is that of the key value inside.
             PubKeyType key;
             key.setKeyValue(Bytes(n, 1));
             R5.doVornPubKey(&key);
         },
         10000},
        {"doVpUrl", text([](const Text& t) { BC.doVpUrl(t); }), 10000},
        {"doVpVersion", text([](const Text& t) { BC.doVpVersion(t); }), 10000},
        {"doVpEnX", bytes([](const OptBytes& b) { BC.doVpEnX(b); }), 10000},
        {"doVpSignedItem", bytes([](const OptBytes& b) { BC.doVpSignedItem(b); }), 10000},
    };
}

TEST(VornCoreConvertorTest, EveryBoundedValueIsAcceptedAtItsLimitAndRefusedOneBeyond) {
    for (const auto& b : bounds()) {
        SCOPED_TRACE(b.name);
        // Trying the limit and the value just above it catches both a shifted limit and a
        // comparison that leaves the limit itself out.
        EXPECT_NO_THROW(b.convert(b.limit));
        expectUnsupported([&] { b.convert(b.limit + 1); });
    }
}

// The accepted texts here are about 20000 bytes long for a limit of 10000, so a convertor that
// counted bytes would refuse them.
TEST(VornCoreConvertorTest, TextBoundsCountUtf16UnitsNotBytes) {
    // U+00E9 is two bytes and one unit; U+1F600 four bytes and two units.
    EXPECT_EQ(R5.doVornSpId(repeat("\xC3\xA9", 10000))->size(), 10000u);
    expectUnsupported([] { R5.doVornSpId(repeat("\xC3\xA9", 10001)); });
    // 5000 characters of two units make exactly 10000 units. Adding one "a" gives 10001, which
    // crosses the limit by a single unit.
    EXPECT_EQ(R5.doVornReturnName(repeat("\xF0\x9F\x98\x80", 5000))->size(), 10000u);
    expectUnsupported([] { R5.doVornReturnName(repeat("\xF0\x9F\x98\x80", 5000) + "a"); });
    // The same step at the smaller limit: 500 characters are 1000 units and pass, and one more
    // letter is refused.
    EXPECT_NO_THROW(R5.doVornExtObjectName(repeat("\xF0\x9F\x98\x80", 500)));
    expectUnsupported([] { R5.doVornExtObjectName(repeat("\xF0\x9F\x98\x80", 500) + "a"); });
    EXPECT_NO_THROW(BC.doVpVersion(repeat("\xF0\x9F\x98\x80", 5000)));
    // 5001 characters are 10002 units; a count by characters would still accept them.
    expectUnsupported([] { BC.doVpVersion(repeat("\xF0\x9F\x98\x80", 5001)); });
}

TEST(VornCoreConvertorTest, AnIconIsBoundedFarAboveTheOtherValues) {
    // 10001 bytes is one more than doVornEnX or doVornSignedItem accept, so passing here shows
    // that the icon does not share their limit.
    EXPECT_EQ(R5.doVornSpDisplayIcon(Bytes(10001, 3))->size(), 10001u);
    // 1001 units is one over the limit of doVornExtObjectName, which shows that the display name
    // is not held to that one.
    EXPECT_EQ(R5.doVornSpDisplayName(repeat("n", 1001))->size(), 1001u);
}

TEST(VornCoreConvertorTest, AbsentFieldsStayAbsentAndAnEmptyAuthIdReadsAsAbsent) {
    EXPECT_FALSE(R5.doVornSpId(std::nullopt));
    EXPECT_FALSE(R5.doVornVersion(std::nullopt));
    EXPECT_FALSE(R5.doVornAuthid(std::nullopt));
    // An auth id of no bytes is treated like a missing one, while a single byte is already kept.
    // Code that gets a value back can therefore count on at least one byte.
    EXPECT_FALSE(R5.doVornAuthid(Bytes{}));
    EXPECT_EQ(R5.doVornAuthid(Bytes{9}), OptBytes(Bytes{9}));
    EXPECT_FALSE(R5.doVornPubKey(nullptr));
    // A missing key gives no element at all, and not an element with an empty key value.
    EXPECT_FALSE(R5.doR5PubKey(std::nullopt));
    EXPECT_FALSE(BC.doR3PubKey(std::nullopt));
    EXPECT_EQ(R5.doR5PubKey(Bytes{1, 2})->getKeyValue(), OptBytes(Bytes{1, 2}));
    EXPECT_EQ(*R5.doVornSpId(std::string("sp")), test::chars("sp"));
    // The way back to protocol text restores the same characters, and an absent value stays absent
    // in that direction too.
    EXPECT_EQ(R5.doR5SpId(test::chars("sp")), Text("sp"));
    EXPECT_FALSE(R5.doR5SpId(std::nullopt));
}

// --------------------------------------------------------------- lookups

TEST(VornCoreConvertorTest, StatusTextsFindTheirCodeIgnoringAsciiCase) {
    // Matching is on the whole text apart from ASCII case: a leading space is not trimmed away. An
    // absent text reads as VORN_RC_UNKNOWN, but the word UNKNOWN is refused, so that code cannot
    // be asked for by name.
    struct Case {
        Text text;
        std::optional<VornReturnCode> code;  // none: refused
    } cases[] = {
        {std::nullopt, VornReturnCode::VORN_RC_UNKNOWN},
        {"ERR", VornReturnCode::VORN_RC_ERR},
        {"err", VornReturnCode::VORN_RC_ERR},
        {"wBk", VornReturnCode::VUX_RC_WAIT_FOR_BINDING_KEY_TLS},
        {"CC_OUR", VornReturnCode::VORN_CC_OPEN_URL},
        {"LI", VornReturnCode::VUX_RC_LI},
        {"NOPE", std::nullopt},
        {"", std::nullopt},
        {"UNKNOWN", std::nullopt},
        {" ERR", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        // Three lookups, two on R5 and one on BC, have to agree on all rows. std::function gives
        // the lambdas, which have different types, one common element type for the array.
        const std::function<VornReturnCode(const Text&)> ops[] = {
            [](const Text& t) { return R5.doVornStatusSP(t); },
            [](const Text& t) { return R5.doVornStatusVORN(t); },
            [](const Text& t) { return BC.doVpStatusSP(t); },
        };
        for (const auto& op : ops) {
            if (c.code) {
                EXPECT_EQ(op(c.text), *c.code);
            } else {
                expectUnsupported([&] { op(c.text); });
            }
        }
    }
}

TEST(VornCoreConvertorTest, MethodTextsFindTheirMethodOrAreRefused) {
    // The same rule as for the status texts: absent means unknown, and a text that matches no
    // method is refused instead of being mapped to unknown.
    EXPECT_EQ(R5.doVornExMethod(std::nullopt), VornObjectMethod::VOM_UNKNOWN);
    EXPECT_EQ(R5.doVornExMethod(std::string("verifylf")), VornObjectMethod::VOM_VERIFY_LF);
    EXPECT_EQ(R5.doVornExMethod(std::string("SmsProofing")), VornObjectMethod::VOM_SMS_PROOFING);
    expectUnsupported([] { R5.doVornExMethod(std::string("NoSuchMethod")); });
}

TEST(VornCoreConvertorTest, InputTypesAndTheClientsOwnVersions) {
    // The R5 conversion leaves the field out for an unknown input type, whereas the BC conversion
    // below returns a text in both cases.
    EXPECT_FALSE(R5.doR5VornInputType(VornInputType::VORN_INP_TYPE_UNKNOWN));
    EXPECT_EQ(R5.doR5VornInputType(VornInputType::VORN_INP_TYPE_QR_CODE), Text("QR"));
    EXPECT_EQ(BC.doR3VornInputType(VornInputType::VORN_INP_TYPE_QR_CODE), "QR");
    EXPECT_EQ(BC.doR3VornInputType(VornInputType::VORN_INP_TYPE_UNKNOWN), "");
    // The version differs by interface: 1.9 for R3, but 1.1 for R2 and the local one.
    // TestRunDriver sends the first of these in its opening request.
    EXPECT_EQ(R5.doR5R3InterfaceVersion(), "1.9");
    EXPECT_EQ(R5.doR5R2InterfaceVersion(), "1.1");
    EXPECT_EQ(R5.doR5LocalInterfaceVersion(), "1.1");
    EXPECT_EQ(R5.doR5StatusVORN(VornReturnCode::VORN_RC_USSP), "USSP");
}

TEST(VornCoreConvertorTest, BindingInterfaceVersionsByIndex) {
    // Each text covers a run of indexes: 1.0 is checked at 3 and 5, and 1.3 at 10 and 11. The rows
    // 2 and 12 lie just outside the known range on either side and give UNKNOWN.
    const std::pair<int, const char*> table[] = {{0, "UNKNOWN"}, {2, "UNKNOWN"}, {3, "1.0"}, {5, "1.0"}, {6, "1.1"},
                                                 {8, "1.2"},     {10, "1.3"},    {11, "1.3"}, {12, "UNKNOWN"}};
    for (const auto& [index, version] : table) {
        EXPECT_EQ(BC.doR3BindingInterfaceVersion(index), version) << index;
    }
}

TEST(VornCoreConvertorTest, AnErrorRequestCarriesOnlyTheStatus) {
    // The whole text is compared, so an additional field such as a version or an auth id would
    // fail the test. The second request comes from a StandardBindingConvertor made on the spot,
    // not through BC.
    for (const std::shared_ptr<KELMARrequest>& request : {R5.doErrorMessage(VornReturnCode::VORN_RC_ERR),
                                StandardBindingConvertor().doR3ErrorMessage(VornReturnCode::VORN_RC_ERR)}) {
        EXPECT_EQ(test::xml(*request), "<request><errorMessage><status>ERR</status></errorMessage></request>");
    }
}

// --------------------------------------------------------------- holder

// Records the arrays it was handed, to show what the forwarders pass.
class PeekingConvertor : public VornCoreStandardValueConvertor {
public:
    // Mutable because the conversions that fill it are const. The pointers serve for comparing
    // addresses and must not be followed later, since an array made for one call is gone once that
    // call returns.
    mutable std::vector<const Bytes*> seen;
    OptBytes doR5Uid(const OptBytes& uid) const override {
        // An absent value is recorded as null, so the call still takes a place in the list and the
        // positions match the order of calls.
        seen.push_back(uid ? &*uid : nullptr);
        return uid;
    }
    OptBytes doVornEnX(const OptBytes& enX) const override {
        seen.push_back(enX ? &*enX : nullptr);
        return enX;
    }
};

TEST(VornCoreConvertorTest, CopyingForwardersNeverHandTheCallersArrayOn) {
    auto peeking = std::make_shared<PeekingConvertor>();
    // From here on, calls through R5 reach the peeking convertor.
    VornCoreValueConvertor::ref.set(peeking);
    OptBytes mine = Bytes{1, 2, 3};
    // Kept so that the test can later change mine and see whether the converted value follows.
    const OptBytes converted = R5.doR5Uid(mine);
    R5.doVornEnX(mine);
    // The absent value takes the third place in seen, as a null pointer.
    R5.doR5Uid(std::nullopt);
    // Puts the default back before the first check. A failing ASSERT leaves the test at once, and
    // the peeking convertor would otherwise stay installed for the tests that follow.
    VornCoreValueConvertor::ref.set(nullptr);
    (*mine)[0] = 99;
    // mine starts with 99 by now. The converted value still starts with 1, so the two share no
    // storage.
    EXPECT_EQ(converted, OptBytes(Bytes{1, 2, 3}));
    // Must hold before the entries are read by index below, hence ASSERT and not EXPECT.
    ASSERT_EQ(peeking->seen.size(), 3u);
    // A different address proves that the convertor was given a copy and not the caller's own
    // array.
    EXPECT_NE(peeking->seen[0], &*mine);
    EXPECT_NE(peeking->seen[1], &*mine);
    EXPECT_EQ(peeking->seen[2], nullptr);
}

TEST(VornCoreConvertorTest, BothHoldersWorkBeforeAnythingIsInstalled) {
    // Neither holder has had anything set in this test, so a non-null result has to come from the
    // default.
    EXPECT_NE(VornCoreValueConvertor::ref.get(), nullptr);
    EXPECT_NE(BindingConvertor::ref.get(), nullptr);
    auto installed = std::make_shared<PeekingConvertor>();
    VornCoreValueConvertor::ref.set(installed);
    // EXPECT lets the test go on after a failure, so the reset in the next line is still reached.
    EXPECT_EQ(VornCoreValueConvertor::ref.get(), installed);
    VornCoreValueConvertor::ref.set(nullptr);
}

// --------------------------------------------------------------- security parameters

SecurityParametersType limits(Text time, Text orangeTime, Text count, Text orangeCount) {
    // The element as read from a server.
    std::string xml = "<sPar>";
    // An absent value writes no tag at all, so the parsed element lacks the field, as when a
    // server leaves it out.
    const auto add = [&](const char* tag, const Text& v) {
        if (v) xml += std::string("<") + tag + ">" + *v + "</" + tag + ">";
    };
    add("validityTimeID", time);
    add("expirationCountdownTimeID", orangeTime);
    add("validityCountID", count);
    add("expirationCountdownUsesID", orangeCount);
    // Present in all rows because reading at index 10 refuses an element without it, which would
    // hide the reason a row is meant to test.
    add("symetricKeyLength", std::string("128"));
    xml += "</sPar>";
    auto root = SOAPUtils::parse(xml);
    SecurityParametersType element;
    element.deserialize(root.get());
    return element;
}

TEST(VornCoreConvertorTest, ValidityLimitsReadWithInclusiveBoundsAndUnlimitedWords) {
    // The profile has no separate flag for "unlimited"; these constants stand for it.
    constexpr auto maxTime = VornCoreSecurityProfile::UNLIMITED_TIME;
    constexpr auto maxCount = VornCoreSecurityProfile::UNLIMITED_COUNT;
    // A refused row has one bad value beside a good one, so the refusal can be put down to the bad
    // one. The upper limits are inclusive: 3153600000 passes and 3153600001 does not. A plus sign
    // is accepted, but a minus sign, a leading space and hexadecimal are not. 4294967296 is 2 to
    // the power 32 and would become 0 if cut to 32 bits; it must be refused, not wrapped.
    struct Case {
        Text time, count;
        std::optional<std::pair<std::int64_t, std::int32_t>> read;  // none: refused
    } cases[] = {
        {"unlimited", "UNLIMITED", std::pair{maxTime, maxCount}},
        {"Infinity", "infinity", std::pair{maxTime, maxCount}},
        {"3153600000", "1000000000", std::pair{std::int64_t{3153600000}, 1000000000}},
        {"0", "0", std::pair{std::int64_t{0}, 0}},
        {"+5", "+7", std::pair{std::int64_t{5}, 7}},
        {"3153600001", "1", std::nullopt},
        {"1", "1000000001", std::nullopt},
        {"-1", "1", std::nullopt},
        {"1", "-1", std::nullopt},
        {" 1", "1", std::nullopt},
        {"1", "0x10", std::nullopt},
        {"99999999999999999999", "1", std::nullopt},
        {"1", "4294967296", std::nullopt},
        {std::nullopt, "1", std::nullopt},
        {"1", std::nullopt, std::nullopt},
        {"unlimitedx", "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.value_or("<absent>") + " / " + c.count.value_or("<absent>"));
        // The same text fills the validity limit and its orange counterpart, so the accepted rows
        // check that both are read by the same rules.
        const auto element = limits(c.time, c.time, c.count, c.count);
        if (c.read) {
            // The element outlives the call, which takes it by pointer. Index 10 is used
            // throughout because the rows test the limits, not the version.
            const auto profile = R5.doVornSecurityProfile(&element, 10);
            EXPECT_EQ(profile->getValidityTime(), c.read->first);
            EXPECT_EQ(profile->getOrangeTime(), c.read->first);
            EXPECT_EQ(profile->getValidityCount(), c.read->second);
            EXPECT_EQ(profile->getOrangeCount(), c.read->second);
        } else {
            expectUnsupported([&] { R5.doVornSecurityProfile(&element, 10); });
        }
    }
}

VornCoreSecurityProfile fullProfile() {
    VornCoreSecurityProfile p;
    // Time and count are unlimited while their orange counterparts are finite, so one written
    // element shows both the word and plain digits.
    p.setValidityTime(VornCoreSecurityProfile::UNLIMITED_TIME);
    p.setOrangeTime(86400);
    p.setValidityCount(VornCoreSecurityProfile::UNLIMITED_COUNT);
    p.setOrangeCount(3);
    p.setVerificationMethod(APTypeName::AP_5_UKP2);
    p.setHashAlgorithm(std::string("SHA-256"));
    p.setAsymetricKeyAlgorithm(std::string("EC"));
    p.setSignatureAlgorithm(std::string("SHA256withECDSA"));
    p.setCipherTransformation(std::string("AES/CBC/PKCS5Padding"));
    p.setIdentificatorLength(32);
    p.setAsymetricKeySize(256);
    p.setRandomStringLength(16);
    p.setAuthKeyLength(24);
    p.setInitKeyAgreementAlgorithmName(std::string("ECDH"));
    p.setSessionCipherTransformationName(std::string("AES/GCM/NoPadding"));
    p.setSymetricKeyLength(128);
    p.setHmacAlgorithmName(std::string("HmacSHA256"));
    p.setSignatureCodingName(std::string("UTF-8"));
    // The anti-copy length, the curve and the home server are set so that the writing test can
    // prove they are left out; if they were unset, their absence would show nothing.
    p.setAnticopyVectorLength(10);
    p.setECGenParameterSpec(std::string("secp256r1"));
    p.setHomeVuxSpid(std::string("home"));
    return p;
}

// The written element as its child names, so presence per index is visible.
std::string written(int index) {
    const auto profile = fullProfile();
    // Null is returned for a null profile, but here the profile is set, so the element can be used
    // without a check.
    const auto element = R5.doR5SecurityParam(&profile, index);
    return SOAPUtils::elementToString(*element->serialize("sPar"));
}

TEST(VornCoreConvertorTest, WrittenSecurityParametersFollowTheVersionIndex) {
    // Two switches overlap. The length fields start at index 2 and the legacy fields stop after 9,
    // so indexes 2 to 9 write both groups. Rows 1 and 2 and rows 9 and 10 sit on either side of
    // the two changes.
    struct Case {
        int index;
        const char* version;
        bool legacyTriple;  // securityLevel LAC, sessionKeyLength 0, replicaKeyLength 5
        bool lengths;       // idLength and the session names
    } cases[] = {
        {0, "UNKNOWN", true, false}, {1, "1.0", true, false}, {2, "1.1", true, true}, {3, "1.1", true, true},
        {5, "1.1", true, true},      {9, "1.1", true, true},  {10, "1.2", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string xml = written(c.index);
        // Searching with the surrounding marks matches a whole element value, so a version that
        // appears inside a longer text does not count.
        EXPECT_NE(xml.find(std::string(">") + c.version + "</"), std::string::npos) << xml;
        // Comparing presence with the expected flag checks both directions: the field must be
        // there in the true rows and missing in the false ones.
        EXPECT_EQ(xml.find(">LAC</") != std::string::npos, c.legacyTriple) << xml;
        EXPECT_EQ(xml.find("replicaKeyLength") != std::string::npos, c.legacyTriple) << xml;
        EXPECT_EQ(xml.find("sessionKeyLength") != std::string::npos, c.legacyTriple) << xml;
        EXPECT_EQ(xml.find("idLength") != std::string::npos, c.lengths) << xml;
        EXPECT_EQ(xml.find("ECDH") != std::string::npos, c.lengths) << xml;
        // This name is also the tail of asymetricKeyLength, so the rows for indexes 0 and 1
        // require both names to be missing.
        EXPECT_EQ(xml.find("symetricKeyLength") != std::string::npos, c.lengths) << xml;
        // Never written: the anti-copy length, the curve and the home server.
        EXPECT_EQ(xml.find("anticopyVectorLength"), std::string::npos);
        EXPECT_EQ(xml.find("secp256r1"), std::string::npos);
        // Matches the value as well as a tag name beginning with it, so neither may be written.
        EXPECT_EQ(xml.find("home"), std::string::npos);
        // The unlimited constants go out as a word that the reader accepts, not as a large number.
        // The finite 86400 stays in digits, and AP_5_UKP2 is written as UCP2.
        EXPECT_NE(xml.find(">unlimited<"), std::string::npos);
        EXPECT_NE(xml.find(">86400<"), std::string::npos);
        EXPECT_NE(xml.find(">UCP2<"), std::string::npos);
    }
}

// A received element with every field, home server included.
SecurityParametersType receivedElement(const std::string& extra = "") {
    // The method name is in lower case and must still be found. The anti-copy length is 100, the
    // largest value accepted, as the range test below shows with 101.
    const std::string xml =
        "<sPar><version>1.2</version><idLength>32</idLength><validityTimeID>unlimited</validityTimeID>"
        "<expirationCountdownTimeID>100</expirationCountdownTimeID><validityCountID>5</validityCountID>"
        "<expirationCountdownUsesID>1</expirationCountdownUsesID><verificationMethodName>ucp3</verificationMethodName>"
        "<hashAlgorithmName>SHA-256</hashAlgorithmName><asymetricKeyLength>256</asymetricKeyLength>"
        "<initKeyAgreementAlgorithmName>ECDH</initKeyAgreementAlgorithmName>"
        "<symetricKeyLength>128</symetricKeyLength><hmacAlgorithmName>HmacSHA256</hmacAlgorithmName>"
        "<anticopyVectorLength>100</anticopyVectorLength><ecGenParameterSpec>secp256r1</ecGenParameterSpec>"
        "<homeVuxSpId>home</homeVuxSpId><homeVuxMode>hv-active</homeVuxMode>" +
        extra + "</sPar>";
    auto root = SOAPUtils::parse(xml);
    SecurityParametersType element;
    element.deserialize(root.get());
    return element;
}

TEST(VornCoreConvertorTest, ReadSecurityParametersFollowTheVersionIndex) {
    const auto element = receivedElement();
    // The session fields start at index 2, the anti-copy length at 3, and the home server at 10.
    // The curve is not read at 3 but is at 5. The element is the same in all rows, so a difference
    // can come from the index alone.
    struct Case {
        int index;
        bool session, anticopy, curve, home;
    } cases[] = {{0, false, false, false, false}, {1, false, false, false, false}, {2, true, false, false, false},
                 {3, true, true, false, false},   {5, true, true, true, false},    {9, true, true, true, false},
                 {10, true, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto p = R5.doVornSecurityProfile(&element, c.index);
        // Reading fills the verification method but leaves the method index unknown.
        EXPECT_EQ(p->getMethodIndex(), APTypeName::AP_UNKNOWN);
        EXPECT_EQ(p->getVerificationMethod(), std::optional<APTypeName>(APTypeName::AP_6_UKP3));
        // Read even at index 0, although the writing side leaves idLength out below index 2.
        EXPECT_EQ(p->getIdentificatorLength(), 32);
        EXPECT_EQ(p->getValidityTime(), VornCoreSecurityProfile::UNLIMITED_TIME);
        EXPECT_EQ(p->getOrangeTime(), 100);
        EXPECT_EQ(p->getAsymetricKeySize(), 256);
        EXPECT_EQ(p->getHashAlgorithm(), Text("SHA-256"));
        // A number that is not read at this index stays 0, while the session names stay absent, so
        // code below index 2 cannot tell a length of 0 from one that was left out.
        EXPECT_EQ(p->getSymetricKeyLength(), c.session ? 128 : 0);
        EXPECT_EQ(p->getInitKeyAgreementAlgorithmName().has_value(), c.session);
        EXPECT_EQ(p->getHmacAlgorithmName().has_value(), c.session);
        EXPECT_EQ(p->getAnticopyVectorLength(), c.anticopy ? 100 : 0);
        EXPECT_EQ(p->getECGenParameterSpec(), Text(c.curve ? "secp256r1" : ""));
        EXPECT_EQ(p->getHomeVuxSpid().has_value(), c.home);
        // Spelling out both optional types is needed because a conditional must have one type for
        // its two arms.
        EXPECT_EQ(p->getHomeVuxMode(), c.home ? std::optional<HomeVuxMode>(HomeVuxMode::HOME_VUX_MODE_ACTIVE)
                                              : std::optional<HomeVuxMode>());
    }
}

TEST(VornCoreConvertorTest, ReadSecurityParametersRefuseOutOfRangeAndOverlongFields) {
    // A field that is not read at an index is not checked there either: an anti-copy length of 101
    // fails at index 3 but passes at 2. The limits differ by field, with 10000 for the id, random
    // string and auth key and 100000 for the key lengths. The last row is no refusal: an unknown
    // verification method is tolerated, unlike an unknown status text.
    struct Case {
        const char* xml;
        int index;
        bool refused;
    } cases[] = {
        {"<anticopyVectorLength>101</anticopyVectorLength>", 3, true},
        {"<anticopyVectorLength>101</anticopyVectorLength>", 2, false},  // not read below 3
        {"<idLength>10001</idLength>", 0, true},
        {"<idLength>-1</idLength>", 0, true},
        {"<asymetricKeyLength>100001</asymetricKeyLength>", 0, true},
        {"<randomStringLength>10001</randomStringLength>", 0, true},
        {"<authKeyLength>10000</authKeyLength>", 0, false},
        {"<symetricKeyLength>100001</symetricKeyLength>", 2, true},
        {"<symetricKeyLength>100001</symetricKeyLength>", 1, false},  // not read below 2
        {"<verificationMethodName>nonsense</verificationMethodName>", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xml) + " at " + std::to_string(c.index));
        // The case's field comes first, so it wins over the full element's own.
        auto root = SOAPUtils::parse(std::string("<sPar>") + c.xml +
                                     "<validityTimeID>1</validityTimeID><expirationCountdownTimeID>1"
                                     "</expirationCountdownTimeID><validityCountID>1</validityCountID>"
                                     "<expirationCountdownUsesID>1</expirationCountdownUsesID>"
                                     "<symetricKeyLength>16</symetricKeyLength></sPar>");
        SecurityParametersType element;
        element.deserialize(root.get());
        if (c.refused) {
            expectUnsupported([&] { R5.doVornSecurityProfile(&element, c.index); });
        } else {
            // An accepted row must also yield a profile, since null is what a missing element
            // gives.
            EXPECT_NE(R5.doVornSecurityProfile(&element, c.index), nullptr);
        }
    }
}

TEST(VornCoreConvertorTest, NamesInSecurityParametersAreBoundedAtAThousandUnits) {
    // Both sides of the limit: 1000 units are accepted and 1001 refused. The name is the part that
    // changes; the four validity limits and the key length are there because reading needs them.
    for (const auto& [length, refused] : {std::pair{1000, false}, std::pair{1001, true}}) {
        const auto element = receivedElement();
        auto root = SOAPUtils::parse("<sPar><hashAlgorithmName>" + repeat("h", static_cast<std::size_t>(length)) +
                                     "</hashAlgorithmName><validityTimeID>1</validityTimeID>"
                                     "<expirationCountdownTimeID>1</expirationCountdownTimeID>"
                                     "<validityCountID>1</validityCountID><expirationCountdownUsesID>1"
                                     "</expirationCountdownUsesID><symetricKeyLength>16</symetricKeyLength></sPar>");
        SecurityParametersType named;
        named.deserialize(root.get());
        if (refused) {
            expectUnsupported([&] { R5.doVornSecurityProfile(&named, 10); });
        } else {
            // The full length has to come back, so a name at the limit is not shortened.
            EXPECT_EQ(R5.doVornSecurityProfile(&named, 10)->getHashAlgorithm()->size(), 1000u);
        }
    }
}

TEST(VornCoreConvertorTest, AnElementWithoutSymmetricKeyLengthFailsFromIndexTwo) {
    auto root = SOAPUtils::parse("<sPar><validityTimeID>1</validityTimeID><expirationCountdownTimeID>1"
                                 "</expirationCountdownTimeID><validityCountID>1</validityCountID>"
                                 "<expirationCountdownUsesID>1</expirationCountdownUsesID></sPar>");
    SecurityParametersType element;
    element.deserialize(root.get());
    // Below index 2 the key length is not read, so its absence does no harm. From 2 on it is
    // required, which is why the other tests put one into their elements.
    EXPECT_NE(R5.doVornSecurityProfile(&element, 1), nullptr);
    expectUnsupported([&] { R5.doVornSecurityProfile(&element, 2); });
    // Null in gives null out in both directions and is not a refusal, so callers can pass an
    // optional element straight through.
    EXPECT_EQ(R5.doVornSecurityProfile(nullptr, 10), nullptr);
    EXPECT_EQ(R5.doR5SecurityParam(nullptr, 10), nullptr);
}

TEST(VornCoreConvertorTest, ProfileRoundTripAtTheClientsIndex) {
    const auto profile = fullProfile();
    const auto element = R5.doR5SecurityParam(&profile, 10);
    // Goes through the XML text, not the element object, so the written names and formats have to
    // match what the reader expects.
    auto root = SOAPUtils::parse(SOAPUtils::elementToString(*element->serialize("sPar")));
    SecurityParametersType read;
    read.deserialize(root.get());
    const auto back = R5.doVornSecurityProfile(&read, 10);
    // The unlimited constant is written as a word and has to come back as the same constant. The
    // curve, the anti-copy length and the home server are not compared because they are not
    // written.
    EXPECT_EQ(back->getValidityTime(), profile.getValidityTime());
    EXPECT_EQ(back->getOrangeTime(), profile.getOrangeTime());
    EXPECT_EQ(back->getValidityCount(), profile.getValidityCount());
    EXPECT_EQ(back->getOrangeCount(), profile.getOrangeCount());
    EXPECT_EQ(back->getVerificationMethod(), profile.getVerificationMethod());
    EXPECT_EQ(back->getSessionCipherTransformationName(), profile.getSessionCipherTransformationName());
    EXPECT_EQ(back->getSymetricKeyLength(), profile.getSymetricKeyLength());
}

// --------------------------------------------------------------- gated elements

TEST(VornCoreConvertorTest, ManagementActionAndVectorElementsExistFromIndexThree) {
    // One small value of each kind is enough, since the loop asks whether an element is produced,
    // not what it holds.
    VornCoreEncryptedVornManagementRecord mgmt;
    mgmt.setVornName(Bytes{1});
    VornCoreValueConvertor::EncryptedParameters none;
    VornCoreAuthVector vector;
    vector.setType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    for (int index : {0, 1, 2, 3, 5, 9, 10, 11, 12}) {
        SCOPED_TRACE(index);
        // The range has an upper end too: indexes 3 to 11 produce the elements, and 12 gives
        // nothing, just like 2.
        const bool present = index >= 3 && index <= 11;
        EXPECT_EQ(R5.doR5MgmtVorn(&mgmt, index) != nullptr, present);
        // The list is empty and still gives an element. It takes a null list, as in the check
        // after the loop, to get none.
        EXPECT_EQ(R5.doR5EncryptedAction(&none, index) != nullptr, present);
        EXPECT_EQ(R5.doR5AuthVectorItem(&vector, index) != nullptr, present);
    }
    EXPECT_EQ(R5.doR5MgmtVorn(nullptr, 10), nullptr);
    EXPECT_EQ(R5.doR5EncryptedAction(nullptr, 10), nullptr);
    EXPECT_EQ(R5.doR5AuthVectorItem(nullptr, 10), nullptr);
}

TEST(VornCoreConvertorTest, EncryptedActionsKeepOrderAndAnEmptyElementReadsAsAnEmptyList) {
    // a has a name and a value, b just a name, so the expected text shows both the order and how a
    // missing value is written.
    VornCoreExtObjectEncryptedMethodParameter a;
    a.setParameterName(Bytes{1});
    a.setParameterValue(Bytes{2});
    VornCoreExtObjectEncryptedMethodParameter b;
    b.setParameterName(Bytes{3});
    const VornCoreValueConvertor::EncryptedParameters list{a, b};
    const auto element = R5.doR5EncryptedAction(&list, 10);
    // Bytes are written as Base64, so the single byte 1 becomes AQ==. The second parameter has no
    // value and its tag is left out, not written empty.
    EXPECT_EQ(SOAPUtils::elementToString(*element->serialize("extObject")),
              "<extObject><version>1.0</version><objectParameters><parameterName>AQ==</parameterName>"
              "<parameterValue>Ag==</parameterValue></objectParameters><objectParameters><parameterName>Aw=="
              "</parameterName></objectParameters></extObject>");
    // Reading already works at index 2, while the element is written from 3 on; at index 1 the
    // same element is ignored.
    const auto back = R5.doVornEncryptedAction(element.get(), 2);
    // Guards the accesses by index below, which need a list with two entries.
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].getParameterValue(), OptBytes(Bytes{2}));
    EXPECT_FALSE((*back)[1].getParameterSecondaryValue());
    EXPECT_FALSE(R5.doVornEncryptedAction(element.get(), 1));

    const VornCoreValueConvertor::EncryptedParameters empty;
    const auto emptyElement = R5.doR5EncryptedAction(&empty, 10);
    EXPECT_EQ(SOAPUtils::elementToString(*emptyElement->serialize("extObject")),
              "<extObject><version>1.0</version></extObject>");
    // An element without parameters reads as a present but empty list, which callers can tell
    // apart from the absent result at index 1.
    ExtObjectType received;
    const auto read = R5.doVornEncryptedAction(&received, 10);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
}

TEST(VornCoreConvertorTest, VectorIndexCarriesTheSecondaryIndexAfterDoubleHash) {
    VornCoreAuthVector vector;
    vector.setType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    vector.setSecondaryIndex(2);
    vector.setAuthValue(Bytes{5, 6});
    const auto element = R5.doR5AuthVectorItem(&vector, 10);
    // The type's text comes first, then the separator and the secondary index in decimal. The
    // reader splits it the same way and returns type and 2 separately.
    EXPECT_EQ(element->getIndex(), Text("VPO/LocalFactor##2"));
    const auto back = R5.doVornAuthVectorItem(element.get(), 10);
    EXPECT_EQ(back->getType(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    EXPECT_EQ(back->getSecondaryIndex(), 2);
    EXPECT_EQ(back->getAuthValue(), OptBytes(Bytes{5, 6}));

    // -1 stands for "no secondary index": no separator is written, and a text without one reads
    // back as -1.
    vector.setSecondaryIndex(-1);
    const auto plain = R5.doR5AuthVectorItem(&vector, 10);
    EXPECT_EQ(plain->getIndex(), Text("VPO/LocalFactor"));
    EXPECT_EQ(R5.doVornAuthVectorItem(plain.get(), 10)->getSecondaryIndex(), -1);
}

TEST(VornCoreConvertorTest, ReceivedVectorItems) {
    // The type is matched ignoring case and the number may carry a plus sign, so ##+3 gives 3.
    // Once the separator is there, a number has to follow. An absent index is accepted as the
    // unknown type, but a text naming no known type is refused. The last two rows put the value's
    // limit at 10000 bytes inclusive.
    struct Case {
        Text index;
        std::size_t valueLength;
        std::optional<std::pair<AuthVectorType, int>> read;  // none: refused
    } cases[] = {
        {std::nullopt, 1, std::pair{AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN), -1}},
        {"vpo/localfactor##+3", 1, std::pair{AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR), 3}},
        {"VPO/LocalFactor##", 1, std::nullopt},
        {"VPO/LocalFactor##x", 1, std::nullopt},
        {"NO/Item", 1, std::nullopt},
        {"VPO/LocalFactor", 10000, std::pair{AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR), -1}},
        {"VPO/LocalFactor", 10001, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index.value_or("<absent>"));
        AuthenticationVectorType element;
        element.setIndex(c.index);
        element.setValue(Bytes(c.valueLength, 1));
        if (c.read) {
            const auto v = R5.doVornAuthVectorItem(&element, 10);
            EXPECT_EQ(v->getType(), c.read->first);
            EXPECT_EQ(v->getSecondaryIndex(), c.read->second);
        } else {
            expectUnsupported([&] { R5.doVornAuthVectorItem(&element, 10); });
        }
    }
    AuthenticationVectorType any;
    // Below index 2 the item is ignored and null comes back. From 2 on, even an item with nothing
    // set gives a vector, though writing starts at index 3.
    EXPECT_EQ(R5.doVornAuthVectorItem(&any, 1), nullptr);
    EXPECT_NE(R5.doVornAuthVectorItem(&any, 2), nullptr);
}

// --------------------------------------------------------------- local parameters

TEST(VornCoreConvertorTest, LocalParametersAreFoundIgnoringCaseOrRefused) {
    const auto made = R5.doR5LocalParameter(LCParamName::LC_LOCAL_LINK_SECRET, Text("s3"));
    ASSERT_TRUE(made);
    // The unknown name has no text to write, so no parameter is made, even though a value is
    // given.
    EXPECT_FALSE(R5.doR5LocalParameter(LCParamName::LC_PARAM_UNKNOWN, Text("x")));
    // Stands first in the list, so the search has to pass over an entry that does not match.
    LocalParameterType other;
    other.setParameterName(std::string("Other"));
    other.setParameterValue(std::string("o"));
    LocalParameterType shouting = *made;
    // The name is changed to upper case in a copy, so that finding it shows that case is ignored.
    shouting.setParameterName(AsciiCase::upper(*made->getParameterName()));
    const VornCoreValueConvertor::LocalParameters list{other, shouting};
    EXPECT_EQ(R5.doVornLocalParameterValue(LCParamName::LC_LOCAL_LINK_SECRET, &list), Text("s3"));
    const VornCoreValueConvertor::LocalParameters empty;
    // An empty list is refused because the wanted parameter is missing from it, while a null list
    // means that there were no parameters and gives an absent value.
    expectUnsupported([&] { R5.doVornLocalParameterValue(LCParamName::LC_LOCAL_LINK_SECRET, &empty); });
    EXPECT_FALSE(R5.doVornLocalParameterValue(LCParamName::LC_LOCAL_LINK_SECRET, nullptr));

    // This overload takes the name as free text, so it needs no entry among the known parameter
    // names. Name and value come back unchanged.
    const auto pair = R5.doR5LocalParameter(test::chars("name"), test::chars("value"));
    EXPECT_EQ(pair->getParameterName(), Text("name"));
    EXPECT_EQ(R5.doVornLocalParameterValue(&*pair), test::chars("value"));
    EXPECT_EQ(R5.doVornLocalParameterName(&*pair), test::chars("name"));
    // A parameter needs a name: a value alone gives none.
    EXPECT_FALSE(R5.doR5LocalParameter(std::nullopt, test::chars("v")));
    EXPECT_FALSE(R5.doVornLocalParameterName(nullptr));
}

}  // namespace
}  // namespace vorn
