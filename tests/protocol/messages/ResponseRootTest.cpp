#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "MessageTestSupport.h"
#include "protocol/messages/parts/KELMARresponse.h"

namespace vorn {
namespace {


KELMARresponse read(const std::string& body) {
    return test::readPart<KELMARresponse>("<Envelope><Header/><Body><op>" + body + "</op></Body></Envelope>");
}

// Every child of the response is read wherever it stands, and written back in
// the reading order: version, authId, the server parts, errorMessage, aok.
TEST(ResponseRootTest, FieldsInReadingOrder) {
    const std::pair<const char*, const char*> children[] = {
        {"version", "1.1"}, {"authId", "AQID"}, {"ii1", "spId"}, {"ii2", "spId"}, {"ii3", "spId"},
        {"ri1", "spId"}, {"ri2", "spId"}, {"ri3", "spId"}, {"iu1", "spId"}, {"iu2", "spId"},
        {"ic1", "spId"}, {"ic2", "spId"}, {"ic3", "spId"}, {"rc1", "spId"}, {"ie1", "spId"},
        {"ie2", "spId"}, {"xu1", "spId"}, {"xu2", "spId"}, {"xuwr", "statusSp"}, {"sx1r", "spId"},
        {"sx2r", "spId"}, {"sx3r", "statusSp"}, {"sxwr", "statusSp"}, {"errorMessage", "statusVux"},
        {"aok", "returnStatus"},
    };
    std::string forward;
    std::string reversed;
    for (const auto& [name, inner] : children) {
        const std::string tag = name;
        const std::string value = tag == "version" || tag == "authId"
                                      ? std::string(inner)
                                      : "<" + std::string(inner) + ">v-" + tag + "</" + std::string(inner) + ">";
        const std::string element = "<" + tag + ">" + value + "</" + tag + ">";
        forward += element;
        reversed = element + reversed;
    }
    EXPECT_EQ(test::render(read(reversed), "r"), "<r>" + forward + "</r>");
}

TEST(ResponseRootTest, TheFirstVersionInSearchOrderWins) {
    const auto late = read("<ii1><sPar><version>SP-1</version></sPar></ii1><version>1.1</version>");
    EXPECT_EQ(late.getVersion(), "SP-1") << "the parameters' version comes first";
    ASSERT_NE(late.getIi1(), nullptr);
    ASSERT_NE(late.getIi1()->getSPar(), nullptr);
    EXPECT_EQ(late.getIi1()->getSPar()->getVersion(), "SP-1");
    EXPECT_EQ(read("<ii1><sPar><version>SP-1</version></sPar></ii1>").getVersion(), "SP-1");
    EXPECT_EQ(read("<version>1.1</version><ii1><sPar><version>SP-1</version></sPar></ii1>").getVersion(), "1.1");
    const auto inHeader = test::readPart<KELMARresponse>(
        "<Envelope><Header><authId>AQID</authId></Header><Body><op><authId>BAUG</authId></op></Body></Envelope>");
    EXPECT_EQ(inHeader.getAuthId(), (Bytes{1, 2, 3})) << "the header is searched too";
}

TEST(ResponseRootTest, ReadingTable) {
    struct Row {
        const char* name;
        const char* body;
        std::string parts;  // the response written back by the generic writer
    } rows[] = {
        {"parts directly in the body, any operation name", "<iu1><spId>sp</spId></iu1>",
         "<r><iu1><spId>sp</spId></iu1></r>"},
        {"empty aok is present", "<aok/>", "<r><aok></aok></r>"},
        {"error and step part both read", "<errorMessage><statusVux>ERR</statusVux></errorMessage><ie1/>",
         "<r><ie1></ie1><errorMessage><statusVux>ERR</statusVux></errorMessage></r>"},
        {"two step parts both read", "<xu1><spId>a</spId></xu1><iu1><spId>b</spId></iu1>",
         "<r><iu1><spId>b</spId></iu1><xu1><spId>a</spId></xu1></r>"},
        {"names in other letter case", "<VERSION>2</VERSION><AuthID>AQID</AuthID><IU1><SPID>sp</SPID></IU1>",
         "<r><version>2</version><authId>AQID</authId><iu1><spId>sp</spId></iu1></r>"},
        {"prefixed elements are not read", "<ns1:version>2</ns1:version><ns1:ii1><ns1:spId>sp</ns1:spId></ns1:ii1>",
         "<r></r>"},
        {"unreadable values stay unset", "<version/><authId>A</authId><aok><sY>A</sY></aok>", "<r><aok></aok></r>"},
        {"unknown elements ignored", "<foo><bar>1</bar></foo>", "<r></r>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(test::render(read(row.body), "r"), row.parts);
    }
}

TEST(ResponseRootTest, EmptyOrMissingTreeLeavesEverythingUnset) {
    KELMARresponse response;
    response.deserialize(nullptr);
    EXPECT_EQ(test::render(response, "r"), "<r></r>");
    EXPECT_EQ(test::render(test::readPart<KELMARresponse>("<Envelope/>"), "r"), "<r></r>");
}

TEST(ResponseRootTest, ResponsesBuiltWithoutAServer) {
    KELMARresponse response;
    auto wait = std::make_shared<XuwrType>();
    wait->setSY(Bytes{1, 2, 3});
    response.setXuwr(wait);
    auto init = std::make_shared<Ii1Type>();
    init->setSpId(std::string("sp"));
    response.setIi1(init);
    EXPECT_EQ(test::render(response, "r"), "<r><ii1><spId>sp</spId></ii1><xuwr><sY>AQID</sY></xuwr></r>");
}

}  // namespace
}  // namespace vorn
