#include <gtest/gtest.h>

#include <string>

#include "MessageTestSupport.h"
#include "protocol/messages/KELMARresponse.h"

namespace vorn {
namespace {

using test::describe;

KELMARresponse read(const std::string& body) {
    return test::readPart<KELMARresponse>("<Envelope><Header/><Body><op>" + body + "</op></Body></Envelope>");
}

TEST(ResponseRootTest, FieldsInReadingOrder) {
    EXPECT_EQ(describe<KELMARresponse>(),
              "version:t authId:b ii1:c ii2:c ii3:c ri1:c ri2:c ri3:c iu1:c iu2:c ic1:c ic2:c ic3:c rc1:c ie1:c ie2:c "
              "xu1:c xu2:c xuwr:c sx1r:c sx2r:c sx3r:c sxwr:c errorMessage:c aok:c");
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
