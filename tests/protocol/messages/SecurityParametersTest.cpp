#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "MessageTestSupport.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "protocol/messages/parts/UnlimitedTokenType.h"

namespace vorn {
namespace {

using test::readPart;
using test::render;

constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

// All thirty fields, read from elements in reversed order and written back:
// the wire order, each field's kind (texts, decimal integers, limits typed as
// a long time or an int count) and its exact element name.
TEST(SecurityParametersTest, WireOrderAndKinds) {
    const std::pair<const char*, char> fields[] = {
        {"version", 't'}, {"idLength", 'i'}, {"validityTimeID", 'T'}, {"expirationCountdownTimeID", 'T'},
        {"validityCountID", 'C'}, {"expirationCountdownUsesID", 'C'}, {"securityLevel", 't'},
        {"verificationMethodName", 't'}, {"hashAlgorithmName", 't'}, {"asymetricKeyAlgorthmName", 't'},
        {"asymetricKeyLength", 'i'}, {"signatureAlgorithmName", 't'}, {"cipherTransformationName", 't'},
        {"randomStringLength", 'i'}, {"authKeyLength", 'i'}, {"authKeyTranportMethodName", 't'},
        {"replicaKeyLength", 'i'}, {"initKeyAgreementAlgorithmName", 't'}, {"sessionCipherTransformationName", 't'},
        {"symetricKeyLength", 'i'}, {"hmacAlgorithmName", 't'}, {"sessionKeyLength", 'i'},
        {"signatureCodingName", 't'}, {"anticopyVectorLength", 'i'}, {"ecGenParameterSpec", 't'},
        {"homeVuxSpId", 't'}, {"homeVuxR3Uri", 't'}, {"homeVuxUserGuiUri", 't'}, {"homeVuxName", 't'},
        {"homeVuxMode", 't'},
    };
    std::string written;
    std::string reversed;
    int n = 0;
    for (const auto& [name, kind] : fields) {
        const std::string tag = name;
        const std::string value = kind == 't' ? "v-" + tag : std::to_string(++n);
        std::string attributes;
        if (kind == 'T') {
            attributes = std::string(" xsi:type=\"s5:long\" xmlns:xsi=\"") + kXsi + "\" xmlns:s5=\"" + kXsd + "\"";
        } else if (kind == 'C') {
            attributes = std::string(" xsi:type=\"s7:int\" xmlns:xsi=\"") + kXsi + "\" xmlns:s7=\"" + kXsd + "\"";
        }
        written += "<" + tag + attributes + ">" + value + "</" + tag + ">";
        reversed = "<" + tag + ">" + value + "</" + tag + ">" + reversed;
    }
    EXPECT_EQ(render(readPart<SecurityParametersType>("<sPar>" + reversed + "</sPar>"), "sPar"),
              "<sPar>" + written + "</sPar>");
}

TEST(SecurityParametersTest, LimitsAreTypedByTheirValue) {
    struct Row {
        const char* name;
        void (SecurityParametersType::*set)(std::optional<std::string>);
        const char* value;
        std::string element;
    } rows[] = {
        {"token in a time", &SecurityParametersType::setValidityTimeID, "unlimited",
         std::string("<validityTimeID xsi:type=\"ns1:unlimitedTokenType\" xmlns:xsi=\"") + kXsi +
             "\">unlimited</validityTimeID>"},
        {"token in any case keeps its case", &SecurityParametersType::setValidityCountID, "UNLIMITED",
         std::string("<validityCountID xsi:type=\"ns1:unlimitedTokenType\" xmlns:xsi=\"") + kXsi +
             "\">UNLIMITED</validityCountID>"},
        {"mixed-case token", &SecurityParametersType::setExpirationCountdownUsesID, "Unlimited",
         std::string("<expirationCountdownUsesID xsi:type=\"ns1:unlimitedTokenType\" xmlns:xsi=\"") + kXsi +
             "\">Unlimited</expirationCountdownUsesID>"},
        {"number in a time", &SecurityParametersType::setValidityTimeID, "3600",
         std::string("<validityTimeID xsi:type=\"s5:long\" xmlns:xsi=\"") + kXsi + "\" xmlns:s5=\"" + kXsd +
             "\">3600</validityTimeID>"},
        {"number in the countdown time", &SecurityParametersType::setExpirationCountdownTimeID, "60",
         std::string("<expirationCountdownTimeID xsi:type=\"s5:long\" xmlns:xsi=\"") + kXsi + "\" xmlns:s5=\"" +
             kXsd + "\">60</expirationCountdownTimeID>"},
        {"number in a count", &SecurityParametersType::setValidityCountID, "5",
         std::string("<validityCountID xsi:type=\"s7:int\" xmlns:xsi=\"") + kXsi + "\" xmlns:s7=\"" + kXsd +
             "\">5</validityCountID>"},
        {"empty text is typed as a number", &SecurityParametersType::setExpirationCountdownUsesID, "",
         std::string("<expirationCountdownUsesID xsi:type=\"s7:int\" xmlns:xsi=\"") + kXsi + "\" xmlns:s7=\"" +
             kXsd + "\"></expirationCountdownUsesID>"},
        {"other text is typed as a number", &SecurityParametersType::setValidityTimeID, "infinity",
         std::string("<validityTimeID xsi:type=\"s5:long\" xmlns:xsi=\"") + kXsi + "\" xmlns:s5=\"" + kXsd +
             "\">infinity</validityTimeID>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SecurityParametersType parameters;
        (parameters.*row.set)(std::string(row.value));
        EXPECT_EQ(render(parameters, "sPar"), "<sPar>" + row.element + "</sPar>");
    }
}

TEST(SecurityParametersTest, LimitsReadBackAsTheirText) {
    SecurityParametersType written;
    written.setVersion(std::string("1.1"));
    written.setValidityTimeID(std::string("unlimited"));
    written.setExpirationCountdownTimeID(std::string("3600"));
    written.setValidityCountID(std::string("Unlimited"));
    written.setExpirationCountdownUsesID(std::string("5"));
    const auto back = readPart<SecurityParametersType>(SOAPUtils::elementToString(*written.serialize("sParn")));
    EXPECT_EQ(back.getVersion(), "1.1");
    EXPECT_EQ(back.getValidityTimeID(), "unlimited");
    EXPECT_EQ(back.getExpirationCountdownTimeID(), "3600");
    EXPECT_EQ(back.getValidityCountID(), "Unlimited");
    EXPECT_EQ(back.getExpirationCountdownUsesID(), "5");
}

TEST(SecurityParametersTest, TypeAttributesPlayNoPartInReading) {
    const auto parameters = readPart<SecurityParametersType>(
        "<sPar xmlns:xsi=\"x\"><validityCountID xsi:type=\"s7:int\">unlimited</validityCountID>"
        "<expirationCountdownUsesID xsi:type=\"ns1:unlimitedTokenType\">42</expirationCountdownUsesID></sPar>");
    EXPECT_EQ(parameters.getValidityCountID(), "unlimited");
    EXPECT_EQ(parameters.getExpirationCountdownUsesID(), "42");
}

TEST(SecurityParametersTest, ABadIntegerLeavesOnlyItsFieldUnset) {
    const auto parameters = readPart<SecurityParametersType>(
        "<sPar><version>2</version><idLength>12a</idLength><asymetricKeyLength>256</asymetricKeyLength>"
        "<symetricKeyLength>-1</symetricKeyLength><authKeyTranportMethodName>m</authKeyTranportMethodName>"
        "<homeVuxMode>HV-ACTIVE</homeVuxMode></sPar>");
    EXPECT_EQ(parameters.getIdLength(), std::nullopt);
    EXPECT_EQ(parameters.getVersion(), "2");
    EXPECT_EQ(parameters.getAsymetricKeyLength(), 256);
    EXPECT_EQ(parameters.getSymetricKeyLength(), -1);
    EXPECT_EQ(parameters.getHomeVuxMode(), "HV-ACTIVE");
    EXPECT_EQ(render(parameters, "sPar"),
              "<sPar><version>2</version><asymetricKeyLength>256</asymetricKeyLength>"
              "<authKeyTranportMethodName>m</authKeyTranportMethodName><symetricKeyLength>-1</symetricKeyLength>"
              "<homeVuxMode>HV-ACTIVE</homeVuxMode></sPar>")
        << "the unused transport-method name is kept";
    EXPECT_EQ(render(readPart<SecurityParametersType>("<sPar><other>1</other></sPar>"), "sPar"), "<sPar></sPar>");
}

TEST(SecurityParametersTest, TheUnlimitedToken) {
    EXPECT_EQ(UnlimitedTokenType(UnlimitedTokenType::UNLIMITED).value(), "unlimited");
    EXPECT_EQ(UnlimitedTokenType::values().size(), 1u);
}

}  // namespace
}  // namespace vorn
