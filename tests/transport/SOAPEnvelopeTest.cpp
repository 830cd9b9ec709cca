/*
 * Checks the exact text that SOAPMessage produces for KELMAR request and binding messages, and
 * reads it back. Tests fill message parts through their setters, turn them into an envelope with
 * SOAPMessage::of and compare it with a golden file or with text assembled by operation(). The
 * fixture first puts a fixed service namespace in place, as that setting is process-wide and
 * appears in the operation element. Whole texts are compared, so element order, prefixes and empty
 * elements count. Header handling is tested separately, without an envelope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GoldenFiles.h"
#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/parts/EmptyType.h"
#include "protocol/messages/client/ErrorEnvType.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/parts/EncryptedObjectParameterType.h"
#include "protocol/messages/parts/KELMARbinding.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/MgmtVornType.h"
#include "protocol/messages/parts/ModuleInfoType.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "transport/SOAPBody.h"
#include "transport/SOAPMessage.h"
#include "transport/SOAPMessageHeader.h"
#include "transport/ServiceNamespace.h"

namespace vorn {
namespace {

constexpr const char* kService = "urn:vorn:test:service";
// The attribute order and the empty header, written as an opening and a closing tag, are part of
// the expectation, since whole texts are compared.
constexpr const char* kEnvelopeStart =
    "<soapenv:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soapenv:Header></soapenv:Header><soapenv:Body>";
constexpr const char* kEnvelopeEnd = "</soapenv:Body></soapenv:Envelope>";

class SOAPEnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ServiceNamespace::get();
        ServiceNamespace::set(kService);
    }
    void TearDown() override { ServiceNamespace::set(saved_); }

    // Wraps the content in the namespaced operation element and the fixed envelope. The content
    // goes in unescaped, so callers pass ready XML, with byte values already in Base64.
    static std::string operation(const std::string& name, const std::string& content) {
        return std::string(kEnvelopeStart) + "<ns1:" + name + " xmlns:ns1=\"" + kService + "\">" + content + "</ns1:" +
               name + ">" + kEnvelopeEnd;
    }

private:
    std::string saved_;
};

std::shared_ptr<PubKeyType> key(Bytes value) {
    auto k = std::make_shared<PubKeyType>();
    k->setKeyValue(std::move(value));
    return k;
}

// An empty value builds an item that has an index but no value, as fullRequest() does for the
// vector of its Iu2R part.
std::shared_ptr<AuthenticationVectorType> vectorItem(const std::string& index, std::optional<Bytes> value) {
    auto item = std::make_shared<AuthenticationVectorType>();
    item->setVersion(std::string("1.0"));
    item->setIndex(index);
    item->setValue(std::move(value));
    return item;
}

std::shared_ptr<ModuleInfoType> module(const char* name, const char* status) {
    auto info = std::make_shared<ModuleInfoType>();
    info->setTechnologyName(std::string("KELMAR"));
    info->setModuleName(std::string(name));
    info->setModuleVersion(std::string("V2.5"));
    info->setModuleStatus(std::string(status));
    return info;
}

// One request with several step parts, set out of order.
KELMARrequest fullRequest() {
    KELMARrequest request;
    auto wait = std::make_shared<XuwType>();
    wait->setStatusVorn(std::string("OK"));
    // The getter returns a reference, so the assignment replaces the whole list. The null entry
    // leaves a gap in the list, whose treatment the golden text settles.
    wait->getAuthenticationVector() = {vectorItem("VPO/LocalFactor", Bytes{0x01}), nullptr};
    // A leading zero byte and a byte above 0x7F would suffer from a conversion that drops zeros or
    // takes bytes as signed.
    wait->setSZ(Bytes{0x00, 0x80, 0x01});
    request.setXuw(wait);

    auto use = std::make_shared<Iu2RType>();
    use->setStatusVorn(std::string("OK"));
    use->setUid(Bytes{0xDE, 0xAD, 0xBE, 0xEF});
    auto management = std::make_shared<MgmtVornType>();
    management->setVersion(std::string("1.0"));
    management->setVornName(Bytes{0x10, 0x20});
    use->setMgmtVorn(management);
    use->setVornInputType(std::string("QR"));
    auto objects = std::make_shared<ExtObjectType>();
    objects->setVersion(std::string("1.0"));
    auto parameter = std::make_shared<EncryptedObjectParameterType>();
    parameter->setParameterName(Bytes{'n', 'a', 'm', 'e'});
    parameter->setParameterValue(Bytes{0xFF, 0xFE});
    objects->getObjectParameters().push_back(parameter);
    use->setExtObject(objects);
    use->getAuthenticationVector().push_back(vectorItem("VPO/LocalFactor##2", std::nullopt));
    use->setSZ(Bytes{0x7F, 0x01});
    request.setIu2R(use);

    auto init = std::make_shared<Ii1RType>();
    init->setStatusVorn(std::string("OK"));
    auto parameters = std::make_shared<SecurityParametersType>();
    parameters->setVersion(std::string("1.1"));
    parameters->setIdLength(16);
    parameters->setValidityTimeID(std::string("unlimited"));
    parameters->setExpirationCountdownTimeID(std::string("3600000"));
    parameters->setValidityCountID(std::string("5"));
    parameters->setExpirationCountdownUsesID(std::string("Unlimited"));
    parameters->setVerificationMethodName(std::string("UCP3"));
    parameters->setSessionKeyLength(0);
    init->setSPar(parameters);
    init->setDhpuk1(key(Bytes{0x04, 0x01, 0x02}));
    init->setVornInputType(std::string("URI"));
    request.setIi1R(init);

    request.setSx1(std::make_shared<Sx1Type>());
    // The ampersand and the less-than sign are special in XML; TheRequestReadsBackThroughXml
    // expects these six bytes back unchanged.
    request.setAuthId(Bytes{'a', 'u', 't', 'h', '&', '<'});
    request.setVersion(std::string("1.1"));
    auto error = std::make_shared<ErrorEnvType>();
    error->setStatus(std::string("ERR"));
    request.setErrorMessage(error);
    return request;
}

TEST_F(SOAPEnvelopeTest, FullRequestMatchesItsGoldenText) {
    const SOAPMessage message = SOAPMessage::of(fullRequest());
    ASSERT_NE(message.getSmHeader(), nullptr);
    EXPECT_EQ(message.getSmHeader()->getContentType(), "application/soap+xml; charset=UTF-8");
    EXPECT_EQ(message.envelopeText(), test::readGolden("request-steps.xml"));
}

TEST_F(SOAPEnvelopeTest, BindingRequestsMatchTheirGoldenTexts) {
    KELMARbinding opening;
    opening.getModuleInfo() = {module("VP2", "active"), nullptr, module("VORN", "active")};
    opening.setVpPublicKey(key(Bytes{0x30, 0x81, 0x9F}));
    opening.setVornInputType(std::string("URI"));
    opening.setBindingId(Bytes{0x01, 0x02, 0x03, 0x04});
    opening.setVersion(std::string("1.1"));
    const SOAPMessage message = SOAPMessage::of(opening);
    EXPECT_EQ(message.getSmHeader()->getContentType(), "application/soap+xml; charset=UTF-8");
    EXPECT_EQ(message.envelopeText(), test::readGolden("binding-open.xml"));

    KELMARbinding polling;
    polling.setWait(std::make_shared<EmptyType>());
    polling.setBindingId(Bytes{0x01, 0x02, 0x03, 0x04});
    polling.setVersion(std::string("1.1"));
    // The setters ran in the order wait, binding id, version, yet the text has version first and
    // wait last. The binding id is Base64: 01 02 03 fills AQID and the remaining 04 becomes BA
    // with two padding signs. An EmptyType still yields an opening and a closing wait tag.
    EXPECT_EQ(SOAPMessage::of(polling).envelopeText(),
              operation("KELMARbinding", "<version>1.1</version><bindingId>AQIDBA==</bindingId><wait></wait>"));
}

TEST_F(SOAPEnvelopeTest, EmptyAndErrorOnlyRequests) {
    const std::string empty = SOAPMessage::of(KELMARrequest()).envelopeText();
    EXPECT_EQ(empty, operation("KELMARrequest", ""));
    EXPECT_EQ(empty.find('\n'), std::string::npos);
    // With position 0, rfind can match only at the very start, so this fails if anything, such as
    // a declaration, precedes the envelope tag.
    EXPECT_NE(empty.rfind("<soapenv:Envelope ", 0), std::string::npos) << "no XML declaration";

    KELMARrequest errorOnly;
    auto error = std::make_shared<ErrorEnvType>();
    error->setStatus(std::string("UV"));
    errorOnly.setErrorMessage(error);
    EXPECT_EQ(SOAPMessage::of(errorOnly).envelopeText(),
              operation("KELMARrequest", "<errorMessage><status>UV</status></errorMessage>"));
}

// The setters run in exactly the reverse of the expected order, so the names come out right only
// if the order is the message's own and not that of the calls. The 23 fields set here add one name
// each, so a dropped or moved field changes the string.
TEST_F(SOAPEnvelopeTest, EveryRequestFieldInTableOrder) {
    KELMARrequest request;
    request.setErrorMessage(std::make_shared<ErrorEnvType>());
    request.setSxw(std::make_shared<SxwType>());
    request.setSx3(std::make_shared<Sx3Type>());
    request.setSx2(std::make_shared<Sx2Type>());
    request.setSx1(std::make_shared<Sx1Type>());
    request.setXuw(std::make_shared<XuwType>());
    request.setXu2R(std::make_shared<Xu2RType>());
    request.setXu1R(std::make_shared<Xu1RType>());
    request.setIe2R(std::make_shared<Ie2RType>());
    request.setIe1R(std::make_shared<Ie1RType>());
    request.setRc1R(std::make_shared<Rc1RType>());
    request.setIc3R(std::make_shared<Ic3RType>());
    request.setIc2R(std::make_shared<Ic2RType>());
    request.setIc1R(std::make_shared<Ic1RType>());
    request.setIu2R(std::make_shared<Iu2RType>());
    request.setIu1R(std::make_shared<Iu1RType>());
    request.setRi2R(std::make_shared<Ri2RType>());
    request.setRi1R(std::make_shared<Ri1RType>());
    request.setIi3R(std::make_shared<Ii3RType>());
    request.setIi2R(std::make_shared<Ii2RType>());
    request.setIi1R(std::make_shared<Ii1RType>());
    request.setAuthId(Bytes{1});
    request.setVersion(std::string("1"));
    const SOAPMessage message = SOAPMessage::of(request);
    // Child 0 of the envelope is the header and child 1 the body, whose first child is the
    // operation element. The reference points into message, which has to stay alive while it is
    // used.
    const SOAPElement& op = message.getsEnvelope()->getSOAPEnvelopeElement().getChildAt(1).getChildAt(0);
    std::string names;
    for (const auto& child : op.getChildren()) {
        names += child->getTagName() + ' ';
    }
    EXPECT_EQ(names,
              "version authId ii1r ii2r ii3r ri1r ri2r iu1r iu2r ic1r ic2r ic3r rc1r ie1r ie2r xu1r xu2r xuw sx1 sx2 "
              "sx3 sxw errorMessage ");
}

TEST_F(SOAPEnvelopeTest, BodyDefaultsAndMimeHeaders) {
    // An empty operation name falls back to KELMARrequest, so both rounds expect the same element.
    for (const char* name : {"", "KELMARrequest"}) {
        SOAPBody body(name);
        EXPECT_EQ(body.getOperationElement().getTagName(), "ns1:KELMARrequest");
        EXPECT_EQ(body.getOperationElement().getAttribute("xmlns:ns1"), kService);
    }
    SOAPMessageHeader header;
    header.addMimeHeader(" Content-Type ", "text/plain");
    header.addMimeHeader("SOAPAction", "x");
    EXPECT_EQ(header.getMimeExtraHeader().size(), 1u);
    EXPECT_EQ(header.getMimeExtraHeader().count("SOAPAction"), 1u);
    // The header kept out of the extra ones does not become the content type either; that stays
    // unset.
    EXPECT_EQ(header.getContentType(), std::nullopt);
}

// Only the content type itself, in any case and with any surrounding blanks,
// is kept out of the extra headers.
TEST_F(SOAPEnvelopeTest, ContentTypeHeadersAreRecognisedPastSurroundingBlanks) {
    // The stored flag tells whether the header should end up among the extra ones. Spaces, tabs
    // and line breaks are ignored at either end, but a blank inside the name, as in "content
    // type", makes it a different header. An empty name is stored as well.
    struct Row {
        const char* name;
        bool stored;
    } rows[] = {
        {"content-type", false},     {"Content-Type", false},     {" Content-Type ", false},
        {"\tcontent-type\t", false}, {"\r\nCONTENT-TYPE\n", false}, {" \t content-type", false},
        {"content-type2", true},     {"content type", true},      {"content-\ttype", true},
        {"x-content-type", true},    {"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SOAPMessageHeader header;
        header.addMimeHeader(row.name, "text/plain");
        // The lookup uses the name exactly as given, and the size check rules out an entry under a
        // trimmed form.
        EXPECT_EQ(header.getMimeExtraHeader().count(row.name), row.stored ? 1u : 0u);
        EXPECT_EQ(header.getMimeExtraHeader().size(), row.stored ? 1u : 0u);
        EXPECT_EQ(header.getContentType(), std::nullopt);
    }
}

// Writes, parses and writes again: the second text must equal the first, so order, attributes and
// empty elements have to survive parsing. validityTimeID sits deep inside the security parameters
// and is still found from the root.
TEST_F(SOAPEnvelopeTest, TheRequestReadsBackThroughXml) {
    const std::string text = SOAPMessage::of(fullRequest()).envelopeText();
    auto tree = SOAPUtils::parse(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getElementByteArrayValue("authId"), (Bytes{'a', 'u', 't', 'h', '&', '<'}));
    EXPECT_EQ(tree->getElementTextValue("validityTimeID"), "unlimited");
    EXPECT_EQ(SOAPUtils::elementToString(*tree), text);
}

}  // namespace
}  // namespace vorn
