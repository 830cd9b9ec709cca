#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageTestSupport.h"
#include "protocol/messages/server/AokType.h"
#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/parts/EmptyType.h"
#include "protocol/messages/parts/EncryptedObjectParameterType.h"
#include "protocol/messages/client/ErrorEnvType.h"
#include "protocol/messages/server/ErrorMessageType.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/server/Ii3Type.h"
#include "protocol/messages/client/Iu2RType.h"
#include "protocol/messages/server/Iu2Type.h"
#include "protocol/messages/parts/LocalRequestType.h"
#include "protocol/messages/parts/LocalResponseType.h"
#include "protocol/messages/parts/MgmtVornType.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "protocol/messages/server/XuwrType.h"

namespace vorn {
namespace {

using test::readPart;
using test::render;

std::shared_ptr<AuthenticationVectorType> vectorItem(const std::string& index) {
    auto item = std::make_shared<AuthenticationVectorType>();
    item->setIndex(index);
    return item;
}

// Writing: set fields are written whatever their value, unset ones never.
TEST(MessageModelTest, ListsSkipNullEntriesAndEmptyListsWriteNothing) {
    Iu2RType part;
    part.getAuthenticationVector() = {vectorItem("a"), nullptr, vectorItem("b")};
    EXPECT_EQ(part.serialize("iu2r")->getNumChildren(), 2u);
    EXPECT_EQ(render(part, "iu2r"),
              "<iu2r><authenticationVector><index>a</index></authenticationVector>"
              "<authenticationVector><index>b</index></authenticationVector></iu2r>");
    Iu2RType empty;
    (void)empty.getAuthenticationVector();
    EXPECT_EQ(render(empty, "iu2r"), "<iu2r></iu2r>");
}

TEST(MessageModelTest, ZeroAndEmptyValuesAreWritten) {
    SecurityParametersType parameters;
    parameters.setIdLength(0);
    parameters.setAuthKeyLength(-5);
    parameters.setVersion(std::string());
    EXPECT_EQ(render(parameters, "sPar"),
              "<sPar><version></version><idLength>0</idLength><authKeyLength>-5</authKeyLength></sPar>");
}

TEST(MessageModelTest, AnEmptyTextReadsBackThroughXmlAsUnset) {
    SecurityParametersType written;
    written.setVersion(std::string());
    written.setHashAlgorithmName(std::string("SHA-256"));
    const auto back = readPart<SecurityParametersType>(SOAPUtils::elementToString(*written.serialize("sPar")));
    EXPECT_EQ(back.getVersion(), std::nullopt);
    EXPECT_EQ(back.getHashAlgorithmName(), "SHA-256");
}

// Reading: the first element of a name in search order wins, wherever it lies.
TEST(MessageModelTest, ReaderLookupTable) {
    struct Row {
        const char* name;
        const char* xml;
        std::optional<std::string> statusSp;
    } rows[] = {
        {"direct child", "<ii3><statusSp>OK</statusSp></ii3>", "OK"},
        {"only inside a component", "<ii3><extObject><statusSp>IN</statusSp></extObject></ii3>", "IN"},
        {"nested in an earlier sibling wins over a later direct child",
         "<ii3><extObject><statusSp>IN</statusSp></extObject><statusSp>OUT</statusSp></ii3>", "IN"},
        {"two direct children: the first", "<ii3><statusSp>A</statusSp><statusSp>B</statusSp></ii3>", "A"},
        {"letter case ignored", "<ii3><STATUSSP>UP</STATUSSP></ii3>", "UP"},
        {"prefixed name is another name", "<ii3><ns1:statusSp>P</ns1:statusSp></ii3>", std::nullopt},
        {"without text", "<ii3><statusSp/></ii3>", std::nullopt},
        {"empty part", "<ii3/>", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readPart<Ii3Type>(row.xml).getStatusSp(), row.statusSp);
    }
}

TEST(MessageModelTest, AListTakesEveryElementOfItsName) {
    auto record = readPart<XuwrType>(
        "<xuwr><authenticationVector><index>a</index></authenticationVector>"
        "<statusSp>OK</statusSp><authenticationVector><index>b</index></authenticationVector></xuwr>");
    ASSERT_EQ(record.getAuthenticationVector().size(), 2u);
    EXPECT_EQ(record.getAuthenticationVector()[0]->getIndex(), "a");
    EXPECT_EQ(record.getAuthenticationVector()[1]->getIndex(), "b");
    auto none = readPart<XuwrType>("<xuwr><statusSp>OK</statusSp></xuwr>");
    EXPECT_TRUE(none.getAuthenticationVector().empty()) << "no element: the getter gives a new empty list";
}

TEST(MessageModelTest, UnreadableBytesLeaveTheFieldUnset) {
    struct Row {
        const char* name;
        const char* sY;
        OptBytes value;
    } rows[] = {
        {"Base64", "AQID", Bytes{1, 2, 3}},
        {"fewer than four characters", "AQI", std::nullopt},
        {"character above code 127", "AQI\xC3\xA9", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto part = readPart<Iu2Type>(std::string("<iu2><spId>sp</spId><sY>") + row.sY + "</sY></iu2>");
        EXPECT_EQ(part.getSY(), row.value);
        EXPECT_EQ(part.getSpId(), "sp");
    }
}

TEST(MessageModelTest, AnEmptyComponentElementGivesAComponentWithNothingSet) {
    const auto ack = readPart<AokType>("<aok><extObject/></aok>");
    ASSERT_NE(ack.getExtObject(), nullptr);
    EXPECT_EQ(render(*ack.getExtObject(), "extObject"), "<extObject></extObject>");
    EXPECT_EQ(ack.getReturnStatus(), std::nullopt);
    EXPECT_EQ(ack.getVornReturnName(), std::nullopt);
    EXPECT_EQ(ack.getSY(), std::nullopt);
}

// Keys, extension objects and action parameters.
TEST(MessageModelTest, AKeyIsWrittenWithItsValueAlone) {
    PubKeyType key;
    key.setKeyValue(Bytes{0x04, 0x01, 0x02});
    EXPECT_EQ(SOAPUtils::elementToString(*key.serialize("dhpuk1")), "<dhpuk1><KeyValue>BAEC</KeyValue></dhpuk1>");
    PubKeyType named;
    named.deserialize(SOAPUtils::parse("<sppuk><KeyName>k</KeyName></sppuk>").get());
    EXPECT_EQ(named.getKeyValue(), std::nullopt);
    PubKeyType broken;
    broken.deserialize(SOAPUtils::parse("<sppuk><KeyValue>A?</KeyValue></sppuk>").get());
    EXPECT_EQ(broken.getKeyValue(), std::nullopt);
}

TEST(MessageModelTest, ExtensionObjectPayloads) {
    ExtObjectType payload;
    payload.setVersion(std::string("1.0"));
    auto parameter = std::make_shared<EncryptedObjectParameterType>();
    parameter->setParameterName(Bytes{1});
    parameter->setParameterValue(Bytes{2});
    payload.getObjectParameters() = {parameter, nullptr, parameter};
    EXPECT_EQ(SOAPUtils::elementToString(*payload.serialize("extObject")),
              "<extObject><version>1.0</version>"
              "<objectParameters><parameterName>AQ==</parameterName><parameterValue>Ag==</parameterValue></objectParameters>"
              "<objectParameters><parameterName>AQ==</parameterName><parameterValue>Ag==</parameterValue></objectParameters>"
              "</extObject>");
    ExtObjectType empty;
    (void)empty.getObjectParameters();
    EXPECT_EQ(SOAPUtils::elementToString(*empty.serialize("extObject")), "<extObject></extObject>");

    ExtObjectType received;
    received.deserialize(SOAPUtils::parse(
        "<extObject><version>1.0</version><x><objectParameters><parameterName>AQ==</parameterName>"
        "</objectParameters></x></extObject>").get());
    ASSERT_EQ(received.getObjectParameters().size(), 1u) << "found at any depth";
    EXPECT_EQ(received.getObjectParameters()[0]->getParameterName(), Bytes{1});
    EXPECT_EQ(received.getObjectParameters()[0]->getParameterSecondaryValue(), std::nullopt);
    ExtObjectType bare;
    bare.deserialize(SOAPUtils::parse("<extObject><version>1.0</version></extObject>").get());
    EXPECT_TRUE(bare.getObjectParameters().empty());
}

TEST(MessageModelTest, ManagementDataNeverCarriesASkin) {
    MgmtVornType management;
    management.setVersion(std::string("1"));
    management.setVornName(Bytes{1});
    management.setVornType(Bytes{2});
    management.setVornColor(Bytes{3});
    EXPECT_EQ(SOAPUtils::elementToString(*management.serialize("mgmtVorn")),
              "<mgmtVorn><version>1</version><vornName>AQ==</vornName><vornType>Ag==</vornType>"
              "<vornColor>Aw==</vornColor></mgmtVorn>");
}

// Error, acknowledgement and empty parts.
TEST(MessageModelTest, ErrorAcknowledgementAndEmptyParts) {
    EXPECT_EQ(SOAPUtils::elementToString(*ErrorEnvType().serialize("errorMessage")), "<errorMessage></errorMessage>");
    ErrorEnvType error;
    error.setStatus(std::string("ERR"));
    EXPECT_EQ(SOAPUtils::elementToString(*error.serialize("errorMessage")),
              "<errorMessage><status>ERR</status></errorMessage>");
    EXPECT_EQ(SOAPUtils::elementToString(*EmptyType().serialize("wait")), "<wait></wait>");

    const auto serverError = readPart<ErrorMessageType>("<errorMessage><x/></errorMessage>");
    EXPECT_EQ(serverError.getStatusVux(), std::nullopt);
    EXPECT_EQ(serverError.getReturnStatus(), std::nullopt);
    EXPECT_EQ(serverError.getVornReturnName(), std::nullopt);
    const auto full = readPart<ErrorMessageType>(
        "<errorMessage><vornReturnName>r</vornReturnName><statusVux>NAU</statusVux><returnStatus>ERR</returnStatus>"
        "</errorMessage>");
    EXPECT_EQ(full.getStatusVux(), "NAU");
    EXPECT_EQ(full.getReturnStatus(), "ERR");
    EXPECT_EQ(full.getVornReturnName(), "r");

    const auto onlyObjects = readPart<AokType>("<aok><extObject><version>1</version></extObject></aok>");
    ASSERT_NE(onlyObjects.getExtObject(), nullptr);
    EXPECT_EQ(onlyObjects.getReturnStatus(), std::nullopt);
    EXPECT_EQ(onlyObjects.getVornReturnName(), std::nullopt);
    EXPECT_EQ(onlyObjects.getSY(), std::nullopt);
}

TEST(MessageModelTest, LocalParametersAreKeptInCallOrder) {
    LocalRequestType request;
    EXPECT_FALSE(request.localParameters().has_value()) << "no parameter: no array at all";
    for (const char* name : {"a", "b", "c"}) {
        auto parameter = std::make_shared<LocalParameterType>();
        parameter->setParameterName(std::string(name));
        request.addLocalParameters(parameter);
    }
    request.addLocalParameters(nullptr);
    ASSERT_TRUE(request.localParameters().has_value());
    ASSERT_EQ(request.localParameters()->size(), 4u);
    EXPECT_EQ((*request.localParameters())[0]->getParameterName(), "a");
    EXPECT_EQ((*request.localParameters())[2]->getParameterName(), "c");
    EXPECT_EQ((*request.localParameters())[3], nullptr);
}

TEST(MessageModelTest, ALocalResponseHoldsItsFourValuesUnsetAtFirst) {
    LocalResponseType response;
    EXPECT_EQ(response.version(), std::nullopt);
    EXPECT_EQ(response.vuxUrl(), std::nullopt);
    EXPECT_EQ(response.localIndex(), std::nullopt);
    EXPECT_FALSE(response.localParameters().has_value());
    response.setVersion(std::string("1.1"));
    response.setVuxUrl(std::string("https://h/VUX"));
    response.setLocalIndex(std::string("KELMAR###VORN-MGMT/localLink"));
    response.setLocalParameters(std::vector<std::shared_ptr<LocalParameterType>>{nullptr});
    EXPECT_EQ(response.version(), "1.1");
    EXPECT_EQ(response.vuxUrl(), "https://h/VUX");
    EXPECT_EQ(response.localIndex(), "KELMAR###VORN-MGMT/localLink");
    ASSERT_TRUE(response.localParameters().has_value());
    EXPECT_EQ(response.localParameters()->size(), 1u);
}

}  // namespace
}  // namespace vorn
