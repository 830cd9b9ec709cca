#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageTestSupport.h"
#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/client/Ic1RType.h"
#include "protocol/messages/client/Ic2RType.h"
#include "protocol/messages/client/Ic3RType.h"
#include "protocol/messages/client/Ie1RType.h"
#include "protocol/messages/client/Ie2RType.h"
#include "protocol/messages/client/Ii1RType.h"
#include "protocol/messages/server/Ii1Type.h"
#include "protocol/messages/client/Ii2RType.h"
#include "protocol/messages/client/Ii3RType.h"
#include "protocol/messages/client/Iu1RType.h"
#include "protocol/messages/client/Iu2RType.h"
#include "protocol/messages/parts/MgmtVornType.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/client/Rc1RType.h"
#include "protocol/messages/client/Ri1RType.h"
#include "protocol/messages/client/Ri2RType.h"
#include "protocol/messages/server/Ri2Type.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "protocol/messages/client/Sx1Type.h"
#include "protocol/messages/client/Sx2Type.h"
#include "protocol/messages/client/Sx3Type.h"
#include "protocol/messages/client/SxwType.h"
#include "protocol/messages/client/Xu2RType.h"
#include "protocol/messages/client/XuwType.h"

namespace vorn {
namespace {

using test::childNames;
using test::words;

const Bytes kBytes{1, 2, 3};

std::shared_ptr<PubKeyType> key() {
    auto k = std::make_shared<PubKeyType>();
    k->setKeyValue(kBytes);
    return k;
}

std::shared_ptr<AuthenticationVectorType> item(const std::string& index) {
    auto i = std::make_shared<AuthenticationVectorType>();
    i->setIndex(index);
    return i;
}

template <class T>
std::vector<std::string> children(const T& part, const char* name) {
    return childNames(*part.serialize(name));
}

// Every setter called, in an order other than the wire order: the children
// still come in the order of the exchange.
TEST(ClientPartsTest, EverySettableFieldInWireOrder) {
    Iu2RType iu2r;
    iu2r.setSZ(kBytes);
    iu2r.getAuthenticationVector() = {item("a"), nullptr, item("b")};
    iu2r.setExtObject(std::make_shared<ExtObjectType>());
    iu2r.setVornInputType(std::string("QR"));
    iu2r.setMgmtVorn(std::make_shared<MgmtVornType>());
    iu2r.setUid(kBytes);
    iu2r.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(iu2r, "iu2r"),
              words("statusVorn uid mgmtVorn vornInputType extObject authenticationVector authenticationVector sZ"));

    Ii2RType ii2r;
    ii2r.setSZ(kBytes);
    ii2r.getAuthenticationVector() = {item("a"), nullptr, item("b")};
    ii2r.setExtObject(std::make_shared<ExtObjectType>());
    ii2r.setVornInputType(std::string("QR"));
    ii2r.setMgmtVorn(std::make_shared<MgmtVornType>());
    ii2r.setUipk(key());
    ii2r.setUidVorn(kBytes);
    ii2r.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(ii2r, "ii2r"), words("statusVorn uidVorn uipk mgmtVorn vornInputType extObject "
                                            "authenticationVector authenticationVector sZ"));

    Ri2RType ri2r;
    ri2r.setSZ(kBytes);
    ri2r.getAuthenticationVector() = {item("a"), item("b")};
    ri2r.setExtObject(std::make_shared<ExtObjectType>());
    ri2r.setVornInputType(std::string("QR"));
    ri2r.setMgmtVorn(std::make_shared<MgmtVornType>());
    ri2r.setUipk(key());
    ri2r.setUidVorn(kBytes);
    ri2r.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(ri2r, "ri2r"), words("statusVorn uidVorn uipk mgmtVorn vornInputType extObject "
                                            "authenticationVector authenticationVector sZ"));

    Ic2RType ic2r;
    ic2r.setNewSZ(kBytes);
    ic2r.setSZ(kBytes);
    ic2r.getAuthenticationVector() = {item("a"), nullptr};
    ic2r.setExtObject(std::make_shared<ExtObjectType>());
    ic2r.setUipkn(key());
    ic2r.setUidVornn(kBytes);
    ic2r.setUid(kBytes);
    ic2r.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(ic2r, "ic2r"),
              words("statusVorn uid uidVornn uipkn extObject authenticationVector sZ newSZ"));

    Ic3RType ic3r;
    ic3r.setSZ(kBytes);
    ic3r.getAuthenticationVector() = {item("a")};
    ic3r.setExtObject(std::make_shared<ExtObjectType>());
    ic3r.setVornInputType(std::string("URI"));
    ic3r.setMgmtVorn(std::make_shared<MgmtVornType>());
    ic3r.setUid(kBytes);
    ic3r.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(ic3r, "ic3r"),
              words("statusVorn uid mgmtVorn vornInputType extObject authenticationVector sZ"));

    Xu2RType xu2r;
    xu2r.setSZ(kBytes);
    xu2r.getAuthenticationVector() = {item("a")};
    xu2r.setVornInputType(std::string("QR"));
    xu2r.setMgmtVorn(std::make_shared<MgmtVornType>());
    xu2r.setExtObject(std::make_shared<ExtObjectType>());
    xu2r.getExtObjectName() = {"KELMAR###VORN-MGMT", "TEMPLATE"};
    xu2r.setUid(kBytes);
    xu2r.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(xu2r, "xu2r"), words("statusVorn uid extObjectName extObjectName extObject mgmtVorn "
                                            "vornInputType authenticationVector sZ"));
    EXPECT_EQ(xu2r.serialize("xu2r")->getChildAt(3).getElementTextValue("extObjectName"), std::nullopt);
    EXPECT_EQ(xu2r.serialize("xu2r")->getChildAt(2).firstTextChild()->getText(), "KELMAR###VORN-MGMT");

    XuwType xuw;
    xuw.setSZ(kBytes);
    xuw.getAuthenticationVector() = {item("a"), nullptr, item("b")};
    xuw.setExtObject(std::make_shared<ExtObjectType>());
    xuw.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(xuw, "xuw"), words("statusVorn extObject authenticationVector authenticationVector sZ"));

    Sx3Type sx3;
    sx3.setSZ(kBytes);
    sx3.getAuthenticationVector() = {item("a"), nullptr, item("b")};
    sx3.setExtObject(std::make_shared<ExtObjectType>());
    sx3.setUid(kBytes);
    sx3.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(sx3, "sx3"), words("statusVorn uid extObject authenticationVector authenticationVector sZ"));

    Ii3RType ii3r;
    ii3r.setSZ(kBytes);
    ii3r.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(ii3r, "ii3r"), words("statusVorn sZ"));
}

// The shapes the engine and the authentication method build for each variant.
TEST(ClientPartsTest, FirstRepliesByVariant) {
    Ie1RType ucp3;
    ucp3.setVornCommit(kBytes);
    ucp3.setVornInputType(std::string("QR"));
    ucp3.setUid(kBytes);
    ucp3.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(ucp3, "ie1r"), words("statusVorn uid vornInputType vornCommit"));

    Iu1RType statusOnly;
    statusOnly.setStatusVorn(std::string("USP"));
    EXPECT_EQ(SOAPUtils::elementToString(*statusOnly.serialize("iu1r")), "<iu1r><statusVorn>USP</statusVorn></iu1r>");

    Ii1RType duplicate;
    duplicate.setUidVorn(kBytes);
    duplicate.setStatusVorn(std::string("DI"));
    EXPECT_EQ(children(duplicate, "ii1r"), words("statusVorn uidVorn"));

    Ic1RType change;  // present variant UCP, new profile UCP3
    change.setNewVornCommit(kBytes);
    change.setRs2(kBytes);
    change.setUid(kBytes);
    change.setSParn(std::make_shared<SecurityParametersType>());
    change.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(change, "ic1r"), words("statusVorn sParn uid rs2 newVornCommit"));

    Rc1RType rechange;  // copied from the change reply
    rechange.setStatusVorn(change.getStatusVorn());
    rechange.setSParn(change.getSParn());
    rechange.setUid(change.getUid());
    rechange.setRs2(change.getRs2());
    rechange.setNewVornCommit(change.getNewVornCommit());
    EXPECT_EQ(children(rechange, "rc1r"), children(change, "ic1r"));

    Ri1RType renew;
    renew.setOldUid(kBytes);
    renew.setVornInputType(std::string("QR"));
    renew.setDhpuk1(key());
    renew.setSPar(std::make_shared<SecurityParametersType>());
    renew.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(renew, "ri1r"), words("statusVorn sPar dhpuk1 vornInputType oldUid"));

    Sx2Type secondary;
    secondary.setVornCommit(kBytes);
    secondary.setUid(kBytes);
    secondary.setStatusVorn(std::string("OK"));
    EXPECT_EQ(children(secondary, "sx2"), words("statusVorn uid vornCommit"));
}

TEST(ClientPartsTest, AnUnsetSecondaryOpeningIsAnEmptyElement) {
    EXPECT_EQ(SOAPUtils::elementToString(*Sx1Type().serialize("sx1")), "<sx1></sx1>");
}

TEST(ClientPartsTest, ValuesAreWrittenAsTheirWireText) {
    Iu1RType part;
    part.setStatusVorn(std::string("OK"));
    part.setUid(Bytes{0xFB, 0xFF});
    part.setDhpuk1(key());
    EXPECT_EQ(SOAPUtils::elementToString(*part.serialize("iu1r")),
              "<iu1r><statusVorn>OK</statusVorn><uid>+/8=</uid><dhpuk1><KeyValue>AQID</KeyValue></dhpuk1></iu1r>");
}

// Server parts the re-init and init read.
TEST(ClientPartsTest, InitAndReinitServerPartsEdgeCases) {
    const auto empty = test::readPart<Ii1Type>("<ii1/>");
    EXPECT_EQ(test::render(empty, "ii1"), "<ii1></ii1>");
    const auto emptyParameters = test::readPart<Ii1Type>("<ii1><sPar/><spId>sp</spId><homeUrl>h</homeUrl></ii1>");
    ASSERT_NE(emptyParameters.getSPar(), nullptr) << "an empty sPar is still present";
    EXPECT_EQ(test::render(emptyParameters, "ii1"), "<ii1><sPar></sPar><spId>sp</spId><homeUrl>h</homeUrl></ii1>");
    const auto ri2 = test::readPart<Ri2Type>("<ri2><spId>sp</spId><extObject><version>1</version></extObject></ri2>");
    EXPECT_EQ(test::render(ri2, "ri2"), "<ri2><spId>sp</spId></ri2>") << "no extObject in a re-init's second step";
}

// Null entries of an authentication-vector list are skipped by every reply
// that carries one; a list created but left empty writes nothing.
template <class T>
std::vector<std::string> withVectorList(const char* name, bool empty) {
    T part;
    auto& list = part.getAuthenticationVector();
    if (!empty) {
        list = {item("a"), nullptr, item("b")};
    }
    part.setSZ(kBytes);
    return children(part, name);
}

TEST(ClientPartsTest, NullAuthenticationVectorEntriesAreSkippedEverywhere) {
    struct Row {
        const char* name;
        std::vector<std::string> (*withList)(const char*, bool);
    } rows[] = {
        {"ie2r", &withVectorList<Ie2RType>}, {"ii3r", &withVectorList<Ii3RType>},
        {"ic2r", &withVectorList<Ic2RType>}, {"ic3r", &withVectorList<Ic3RType>},
        {"sxw", &withVectorList<SxwType>},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.withList(row.name, false), words("authenticationVector authenticationVector sZ"));
        EXPECT_EQ(row.withList(row.name, true), words("sZ"));
    }
}

}  // namespace
}  // namespace vorn
