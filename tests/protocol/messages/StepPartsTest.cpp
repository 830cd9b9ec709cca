#include <gtest/gtest.h>

#include <string>

#include "foundation/text/Base64.h"
#include "protocol/messages/server/AokType.h"
#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/parts/EncryptedObjectParameterType.h"
#include "protocol/messages/client/ErrorEnvType.h"
#include "protocol/messages/server/ErrorMessageType.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/client/Ic1RType.h"
#include "protocol/messages/server/Ic1Type.h"
#include "protocol/messages/client/Ic2RType.h"
#include "protocol/messages/server/Ic2Type.h"
#include "protocol/messages/client/Ic3RType.h"
#include "protocol/messages/server/Ic3Type.h"
#include "protocol/messages/client/Ie1RType.h"
#include "protocol/messages/server/Ie1Type.h"
#include "protocol/messages/client/Ie2RType.h"
#include "protocol/messages/server/Ie2Type.h"
#include "protocol/messages/client/Ii1RType.h"
#include "protocol/messages/server/Ii1Type.h"
#include "protocol/messages/client/Ii2RType.h"
#include "protocol/messages/server/Ii2Type.h"
#include "protocol/messages/client/Ii3RType.h"
#include "protocol/messages/server/Ii3Type.h"
#include "protocol/messages/client/Iu1RType.h"
#include "protocol/messages/server/Iu1Type.h"
#include "protocol/messages/client/Iu2RType.h"
#include "protocol/messages/server/Iu2Type.h"
#include "protocol/messages/parts/MgmtVornType.h"
#include "protocol/messages/parts/ModuleInfoType.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/client/Rc1RType.h"
#include "protocol/messages/server/Rc1Type.h"
#include "protocol/messages/client/Ri1RType.h"
#include "protocol/messages/server/Ri1Type.h"
#include "protocol/messages/client/Ri2RType.h"
#include "protocol/messages/server/Ri2Type.h"
#include "protocol/messages/server/Ri3Type.h"
#include "protocol/messages/server/Sx1RType.h"
#include "protocol/messages/client/Sx1Type.h"
#include "protocol/messages/server/Sx2RType.h"
#include "protocol/messages/client/Sx2Type.h"
#include "protocol/messages/server/Sx3RType.h"
#include "protocol/messages/client/Sx3Type.h"
#include "protocol/messages/client/SxwType.h"
#include "protocol/messages/server/SxwrType.h"
#include "protocol/messages/client/Xu1RType.h"
#include "protocol/messages/server/Xu1Type.h"
#include "protocol/messages/client/Xu2RType.h"
#include "protocol/messages/server/Xu2Type.h"
#include "protocol/messages/client/XuwType.h"
#include "protocol/messages/server/XuwrType.h"
#include "MessageTestSupport.h"

namespace vorn {
namespace {

using test::words;

// Child order, names and kinds of every part, as the exchanges list them:
// t text, b bytes, n repeated text, v repeated component, and the components
// k public key, x extension-object payload, p security parameters, m
// management data (all written as nested elements).
struct OrderRow {
    const char* type;
    const char* fields;
    std::string (*readAndWrite)(const std::string&, const std::string&);
};

// A sample element of each kind, its text distinct per field so that a field
// read from the wrong element shows.
std::string sample(const std::string& name, char kind) {
    const std::string bytes = Base64::encode(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    auto wrap = [&](const std::string& inner) { return "<" + name + ">" + inner + "</" + name + ">"; };
    switch (kind) {
        case 't':
            return wrap("v-" + name);
        case 'b':
            return wrap(bytes);
        case 'k':
            return wrap("<KeyValue>" + bytes + "</KeyValue>");
        case 'x':
            return wrap("<version>1.0</version><objectParameters><parameterName>" + bytes +
                        "</parameterName></objectParameters><objectParameters><parameterValue>AQID"
                        "</parameterValue></objectParameters>");
        case 'p':
            return wrap("<version>2.0</version><idLength>16</idLength>");
        case 'v':
            if (name == "objectParameters") {
                return wrap("<parameterName>" + bytes + "</parameterName>") +
                       wrap("<parameterValue>AQID</parameterValue>");
            }
            return wrap("<index>VPO/LocalFactor</index><value>" + bytes + "</value>") +
                   wrap("<index>VPO/LocalFactor##2</index>");
        case 'm':
            return wrap("<version>1.0</version><vornName>" + bytes + "</vornName><vornSkin>AQID</vornSkin>");
        case 'n':
            return wrap("v1-" + name) + wrap("v2-" + name);
    }
    return "?";
}

template <class T>
std::string readAndRender(const std::string& elementName, const std::string& xml) {
    return test::render(test::readPart<T>(xml), elementName);
}

// Any part read by the generic reader and written back by the generic writer.
template <class T>
std::string readAndWrite(const std::string& elementName, const std::string& xml) {
    auto root = SOAPUtils::parse(xml);
    EXPECT_NE(root, nullptr) << xml;
    T part;
    MessageFields::read(part, root.get());
    return test::render(part, elementName);
}

// The text of one element per field of `fields`, in that order or reversed.
std::string samples(const std::string& fields, bool reversed) {
    std::string out;
    for (const auto& word : words(fields)) {
        const std::string one = sample(word.substr(0, word.size() - 2), word.back());
        out = reversed ? one + out : out + one;
    }
    return out;
}

// Every part, client or server, written as its exchange orders the children:
// the part read from one element per field in reversed order and written
// again gives every element back, in table order.
TEST(StepPartsTest, EveryTypeHasTheChildOrderOfItsExchange) {
    const OrderRow rows[] = {
        {"Ie1RType", "statusVorn:t uid:b rs2:b dhpuk1:k vornInputType:t vornCommit:b", &readAndWrite<Ie1RType>},
        {"Ie2RType", "statusVorn:t uid:b mgmtVorn:m vornInputType:t authenticationVector:v sZ:b", &readAndWrite<Ie2RType>},
        {"Ii1RType", "statusVorn:t sPar:p uidVorn:b uipk:k euipk:b rs2:b dhpuk1:k dhpuk2:k vornInputType:t", &readAndWrite<Ii1RType>},
        {"Ii2RType", "statusVorn:t uid:b uidVorn:b uipk:k mgmtVorn:m vornInputType:t extObject:x authenticationVector:v sZ:b", &readAndWrite<Ii2RType>},
        {"Ii3RType", "statusVorn:t extObject:x authenticationVector:v sZ:b", &readAndWrite<Ii3RType>},
        {"Ri1RType", "statusVorn:t sPar:p uidVorn:b uids:b uipk:k euipk:b rs2:b dhpuk1:k dhpuk2:k vornInputType:t oldUid:b", &readAndWrite<Ri1RType>},
        {"Ri2RType", "statusVorn:t uid:b uidVorn:b uipk:k mgmtVorn:m vornInputType:t extObject:x authenticationVector:v sZ:b", &readAndWrite<Ri2RType>},
        {"Iu1RType", "statusVorn:t uid:b rs2:b dhpuk1:k vornInputType:t vornCommit:b", &readAndWrite<Iu1RType>},
        {"Iu2RType", "statusVorn:t uid:b mgmtVorn:m vornInputType:t extObject:x authenticationVector:v sZ:b userProof:b", &readAndWrite<Iu2RType>},
        {"Ic1RType", "statusVorn:t sParn:p uid:b rs2:b dhpuk1:k vornInputType:t vornCommit:b newVornCommit:b", &readAndWrite<Ic1RType>},
        {"Ic2RType", "statusVorn:t uid:b uidVornn:b uipkn:k euipkn:b signItem:b extObject:x authenticationVector:v sZ:b newSZ:b", &readAndWrite<Ic2RType>},
        {"Ic3RType", "statusVorn:t uid:b mgmtVorn:m vornInputType:t extObject:x authenticationVector:v sZ:b", &readAndWrite<Ic3RType>},
        {"Rc1RType", "statusVorn:t sParn:p uid:b rs2:b dhpuk1:k vornInputType:t vornCommit:b newVornCommit:b", &readAndWrite<Rc1RType>},
        {"Xu1RType", "statusVorn:t uid:b rs2:b dhpuk1:k vornInputType:t vornCommit:b", &readAndWrite<Xu1RType>},
        {"Xu2RType", "statusVorn:t uid:b extObjectName:n extObject:x mgmtVorn:m vornInputType:t authenticationVector:v sZ:b", &readAndWrite<Xu2RType>},
        {"XuwType", "statusVorn:t extObject:x authenticationVector:v sZ:b", &readAndWrite<XuwType>},
        {"Sx1Type", "spId:t", &readAndWrite<Sx1Type>},
        {"Sx2Type", "statusVorn:t uid:b rs2:b dhpuk1:k vornCommit:b", &readAndWrite<Sx2Type>},
        {"Sx3Type", "statusVorn:t uid:b extObject:x authenticationVector:v sZ:b", &readAndWrite<Sx3Type>},
        {"SxwType", "statusVorn:t extObject:x authenticationVector:v sZ:b", &readAndWrite<SxwType>},
        {"PubKeyType", "KeyName:t KeyValue:b MgmtData:t PGPData:t RetrievalMethod:t SPKIData:t X509Data:t", &readAndWrite<PubKeyType>},
        {"ExtObjectType", "version:t objectParameters:v", &readAndWrite<ExtObjectType>},
        {"EncryptedObjectParameterType", "version:t parameterName:b parameterValue:b parameterSecondaryValue:b", &readAndWrite<EncryptedObjectParameterType>},
        {"AuthenticationVectorType", "version:t index:t value:b", &readAndWrite<AuthenticationVectorType>},
        {"MgmtVornType", "version:t vornName:b vornType:b vornColor:b vornSkin:b", &readAndWrite<MgmtVornType>},
        {"ErrorEnvType", "status:t", &readAndWrite<ErrorEnvType>},
        {"ErrorMessageType", "statusVux:t returnStatus:t vornReturnName:t", &readAndWrite<ErrorMessageType>},
        {"AokType", "returnStatus:t vornReturnName:t extObject:x sY:b", &readAndWrite<AokType>},
        {"ModuleInfoType", "technologyName:t moduleName:t moduleVersion:t moduleStatus:t", &readAndWrite<ModuleInfoType>},
        {"Ie1Type", "spId:t", &readAndWrite<Ie1Type>},
        {"Ie2Type", "spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndWrite<Ie2Type>},
        {"Ii1Type", "sPar:p spId:t uidSp:b sppuk:k esppuk:b dhpuk1:k displayNameSp:t displayIconSp:b homeUrl:t", &readAndWrite<Ii1Type>},
        {"Ii2Type", "statusSp:t spId:t uidSp:b sppuk:k eX:b dhpuk2:k extObject:x sY:b schnorrE:b", &readAndWrite<Ii2Type>},
        {"Ii3Type", "returnStatus:t statusSp:t spId:t extObject:x sY:b vornReturnName:t", &readAndWrite<Ii3Type>},
        {"Ri1Type", "sPar:p spId:t uidSp:b sppuk:k esppuk:b dhpuk1:k displayNameSp:t displayIconSp:b homeUrl:t", &readAndWrite<Ri1Type>},
        {"Ri2Type", "statusSp:t spId:t uidSp:b sppuk:k eX:b dhpuk2:k sY:b schnorrE:b", &readAndWrite<Ri2Type>},
        {"Ri3Type", "returnStatus:t statusSp:t spId:t extObject:x sY:b vornReturnName:t", &readAndWrite<Ri3Type>},
        {"Iu1Type", "spId:t", &readAndWrite<Iu1Type>},
        {"Iu2Type", "spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndWrite<Iu2Type>},
        {"Ic1Type", "sParn:p spId:t dhpuk1:k", &readAndWrite<Ic1Type>},
        {"Ic2Type", "statusSp:t spId:t uidSpn:b sppukn:k esppukn:b signItem:b displayNameSp:t displayIconSp:b homeUrl:t extObject:x eX:b dhpuk2:k sY:b newSY:b schnorrE:b newSchnorrE:b", &readAndWrite<Ic2Type>},
        {"Ic3Type", "statusSp:t spId:t extObject:x sY:b", &readAndWrite<Ic3Type>},
        {"Rc1Type", "sParn:p spId:t", &readAndWrite<Rc1Type>},
        {"Xu1Type", "spId:t exMethod:t extObjectName:t", &readAndWrite<Xu1Type>},
        {"Xu2Type", "spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndWrite<Xu2Type>},
        {"XuwrType", "statusSp:t extObject:x authenticationVector:v sY:b", &readAndWrite<XuwrType>},
        {"Sx1RType", "spId:t", &readAndWrite<Sx1RType>},
        {"Sx2RType", "statusSp:t spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndWrite<Sx2RType>},
        {"Sx3RType", "statusSp:t extObject:x authenticationVector:v sY:b", &readAndWrite<Sx3RType>},
        {"SxwrType", "statusSp:t extObject:x authenticationVector:v sY:b", &readAndWrite<SxwrType>},
        {"ErrorMessageType", "statusVux:t returnStatus:t vornReturnName:t", &readAndWrite<ErrorMessageType>},
        {"AokType", "returnStatus:t vornReturnName:t extObject:x sY:b", &readAndWrite<AokType>},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const std::string name = "part";
        const std::string written = row.readAndWrite(name, "<" + name + ">" + samples(row.fields, true) + "</" + name + ">");
        EXPECT_EQ(written, "<" + name + ">" + samples(row.fields, false) + "</" + name + ">");
    }
}

// Every element of a server part is read, whatever order the server sends
// them in: the part read from the reversed children and written back by the
// generic writer gives the children in table order.
TEST(StepPartsTest, ServerPartsReadEveryElementInAnyOrder) {
    struct Row {
        const char* element;
        const char* fields;
        std::string (*readAndRender)(const std::string&, const std::string&);
    } rows[] = {
        {"ie1", "spId:t", &readAndRender<Ie1Type>},
        {"ie2", "spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndRender<Ie2Type>},
        {"ii1", "sPar:p spId:t uidSp:b sppuk:k esppuk:b dhpuk1:k displayNameSp:t displayIconSp:b homeUrl:t", &readAndRender<Ii1Type>},
        {"ii2", "statusSp:t spId:t uidSp:b sppuk:k eX:b dhpuk2:k extObject:x sY:b schnorrE:b", &readAndRender<Ii2Type>},
        {"ii3", "returnStatus:t statusSp:t spId:t extObject:x sY:b vornReturnName:t", &readAndRender<Ii3Type>},
        {"ri1", "sPar:p spId:t uidSp:b sppuk:k esppuk:b dhpuk1:k displayNameSp:t displayIconSp:b homeUrl:t", &readAndRender<Ri1Type>},
        {"ri2", "statusSp:t spId:t uidSp:b sppuk:k eX:b dhpuk2:k sY:b schnorrE:b", &readAndRender<Ri2Type>},
        {"ri3", "returnStatus:t statusSp:t spId:t extObject:x sY:b vornReturnName:t", &readAndRender<Ri3Type>},
        {"iu1", "spId:t", &readAndRender<Iu1Type>},
        {"iu2", "spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndRender<Iu2Type>},
        {"ic1", "sParn:p spId:t dhpuk1:k", &readAndRender<Ic1Type>},
        {"ic2", "statusSp:t spId:t uidSpn:b sppukn:k esppukn:b signItem:b displayNameSp:t displayIconSp:b homeUrl:t extObject:x eX:b dhpuk2:k sY:b newSY:b schnorrE:b newSchnorrE:b", &readAndRender<Ic2Type>},
        {"ic3", "statusSp:t spId:t extObject:x sY:b", &readAndRender<Ic3Type>},
        {"rc1", "sParn:p spId:t", &readAndRender<Rc1Type>},
        {"xu1", "spId:t exMethod:t extObjectName:t", &readAndRender<Xu1Type>},
        {"xu2", "spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndRender<Xu2Type>},
        {"xuwr", "statusSp:t extObject:x authenticationVector:v sY:b", &readAndRender<XuwrType>},
        {"sx1r", "spId:t", &readAndRender<Sx1RType>},
        {"sx2r", "statusSp:t spId:t extObject:x eX:b dhpuk2:k sY:b schnorrE:b", &readAndRender<Sx2RType>},
        {"sx3r", "statusSp:t extObject:x authenticationVector:v sY:b", &readAndRender<Sx3RType>},
        {"sxwr", "statusSp:t extObject:x authenticationVector:v sY:b", &readAndRender<SxwrType>},
        {"errorMessage", "statusVux:t returnStatus:t vornReturnName:t", &readAndRender<ErrorMessageType>},
        {"aok", "returnStatus:t vornReturnName:t extObject:x sY:b", &readAndRender<AokType>},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.element);
        std::string forward;
        std::string reversed;
        for (const auto& word : words(row.fields)) {
            const std::string one = sample(word.substr(0, word.size() - 2), word.back());
            forward += one;
            reversed = one + reversed;
        }
        const std::string name = row.element;
        EXPECT_EQ(row.readAndRender(name, "<" + name + ">" + reversed + "</" + name + ">"),
                  "<" + name + ">" + forward + "</" + name + ">");
    }
}

// Empty or partial server parts: what is not sent stays unset, whatever the
// part.
TEST(StepPartsTest, EmptyAndPartialServerPartsLeaveTheRestUnset) {
    struct Row {
        const char* name;
        const char* element;
        const char* xml;
        const char* read;  // the part written back by the generic writer
        std::string (*readAndRender)(const std::string&, const std::string&);
    } rows[] = {
        {"empty ii1", "ii1", "<ii1/>", "<ii1></ii1>", &readAndRender<Ii1Type>},
        {"empty ri1", "ri1", "<ri1></ri1>", "<ri1></ri1>", &readAndRender<Ri1Type>},
        {"empty ie1", "ie1", "<ie1/>", "<ie1></ie1>", &readAndRender<Ie1Type>},
        {"iu1 without spId", "iu1", "<iu1><other>x</other></iu1>", "<iu1></iu1>", &readAndRender<Iu1Type>},
        {"empty xu1", "xu1", "<xu1/>", "<xu1></xu1>", &readAndRender<Xu1Type>},
        {"empty sx1r", "sx1r", "<sx1r/>", "<sx1r></sx1r>", &readAndRender<Sx1RType>},
        {"iu2 with spId and sY only", "iu2", "<iu2><sY>AQID</sY><spId>sp</spId></iu2>",
         "<iu2><spId>sp</spId><sY>AQID</sY></iu2>", &readAndRender<Iu2Type>},
        {"xu2 with spId and sY only", "xu2", "<xu2><sY>AQID</sY><spId>sp</spId></xu2>",
         "<xu2><spId>sp</spId><sY>AQID</sY></xu2>", &readAndRender<Xu2Type>},
        {"ic1 without dhpuk1", "ic1", "<ic1><spId>sp</spId><sParn><version>2</version></sParn></ic1>",
         "<ic1><sParn><version>2</version></sParn><spId>sp</spId></ic1>", &readAndRender<Ic1Type>},
        {"sx2r whose statusSp says ERR is read alike", "sx2r", "<sx2r><statusSp>ERR</statusSp><spId>sp</spId></sx2r>",
         "<sx2r><statusSp>ERR</statusSp><spId>sp</spId></sx2r>", &readAndRender<Sx2RType>},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.readAndRender(row.element, row.xml), row.read);
    }
}

}  // namespace
}  // namespace vorn
