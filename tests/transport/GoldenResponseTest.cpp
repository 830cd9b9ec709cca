#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "GoldenFiles.h"
#include "protocol/messages/parts/KELMARbindingResponse.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/soap/SOAPUtils.h"

namespace vorn {
namespace {

// A copy without attributes: they play no part in reading.
std::unique_ptr<SOAPElement> withoutAttributes(const SOAPElement& node) {
    if (node.isTextElement()) {
        return SOAPElement::textNode(node.getText());
    }
    auto copy = std::make_unique<SOAPElement>(node.getTagName());
    for (const auto& child : node.getChildren()) {
        copy->addChild(withoutAttributes(*child));
    }
    return copy;
}

std::string plain(const SOAPElement& node) { return SOAPUtils::elementToString(*withoutAttributes(node)); }

std::unique_ptr<SOAPElement> parseGolden(const std::string& name) {
    auto tree = SOAPUtils::parse(test::readGolden(name));
    EXPECT_NE(tree, nullptr) << name;
    return tree;
}

// The server's operation element, as it sent it.
const SOAPElement& operationOf(const SOAPElement& envelope) {
    return envelope.getChildAt(envelope.getNumChildren() - 1).getChildAt(0);
}

// A server's reply with every part, every part with every element: read back
// and written again in table order, it equals what the server sent.
TEST(GoldenResponseTest, EveryPartAndFieldOfAServerReplyIsRead) {
    auto tree = parseGolden("response-all-parts.xml");
    ASSERT_NE(tree, nullptr);
    KELMARresponse response;
    response.deserialize(tree.get());
    const SOAPElement& op = operationOf(*tree);
    EXPECT_EQ(plain(*MessageFields::write(response, op.getTagName())), plain(op));

    EXPECT_EQ(response.getVersion(), "1.1");
    EXPECT_EQ(response.getAuthId(), (Bytes{'a', 'u', 't', 'h', '-', '0', '0', '0', '1'}));
    ASSERT_NE(response.getIi1(), nullptr);
    ASSERT_NE(response.getIi1()->getSPar(), nullptr);
    const auto& parameters = *response.getIi1()->getSPar();
    EXPECT_EQ(parameters.getValidityTimeID(), "unlimited");
    EXPECT_EQ(parameters.getExpirationCountdownTimeID(), "86400000");
    EXPECT_EQ(parameters.getValidityCountID(), "1000");
    EXPECT_EQ(parameters.getIdLength(), 16);
    EXPECT_EQ(parameters.getHomeVuxMode(), "HV-ACTIVE");
    EXPECT_EQ(response.getIi1()->getDisplayNameSp(), "Example Bank");
    ASSERT_NE(response.getXuwr(), nullptr);
    ASSERT_EQ(response.getXuwr()->getAuthenticationVector().size(), 2u);
    EXPECT_EQ(response.getXuwr()->getAuthenticationVector()[1]->getIndex(), "VPO/LocalFactor##2");
    ASSERT_NE(response.getAok(), nullptr);
    ASSERT_NE(response.getAok()->getExtObject(), nullptr);
    EXPECT_EQ(response.getAok()->getExtObject()->getObjectParameters().size(), 2u);
    ASSERT_NE(response.getErrorMessage(), nullptr);
    EXPECT_EQ(response.getErrorMessage()->getStatusVux(), "NAU");
    ASSERT_NE(response.getSx3R(), nullptr);
    ASSERT_NE(response.getXu1(), nullptr);
    EXPECT_EQ(response.getXu1()->getExMethod(), "Read");
}

TEST(GoldenResponseTest, RepliesWithoutThePartsReadAsEmpty) {
    for (const char* name : {"response-prefixed.xml", "response-fault.xml"}) {
        SCOPED_TRACE(name);
        auto tree = parseGolden(name);
        ASSERT_NE(tree, nullptr);
        KELMARresponse response;
        response.deserialize(tree.get());
        EXPECT_EQ(plain(*MessageFields::write(response, "r")), "<r></r>");
    }
}

TEST(GoldenResponseTest, BindingResponse) {
    auto tree = parseGolden("binding-response.xml");
    ASSERT_NE(tree, nullptr);
    KELMARbindingResponse response;
    response.deserialize(tree.get());
    EXPECT_EQ(plain(*MessageFields::write(response, "ns1:KELMARbindingResponse")), plain(operationOf(*tree)));
    EXPECT_EQ(response.getVersion(), "1.1");
    EXPECT_EQ(response.getReturnUri(), "https://shop.example/return?x=1&y=2");
    EXPECT_EQ(response.getStatusSp(), "SLP");
    EXPECT_EQ(response.getReturnStatus(), "OK");
    EXPECT_EQ(response.getEX(), (Bytes{0, 1, 2, 3, 4}));
    EXPECT_EQ(response.getSY(), (Bytes{9, 9, 9}));
    EXPECT_NE(response.getErrorMessage(), nullptr) << "an empty error element still counts";
}

// Cut short anywhere before its root ends, a reply is refused as truncated
// (as no XML while nothing of the markup has come) and fills nothing.
TEST(GoldenResponseTest, EveryPrefixOfAReplyIsRefusedAsTruncated) {
    for (const auto& [name, stride] : {std::pair{"binding-response.xml", 1}, std::pair{"response-all-parts.xml", 7}}) {
        SCOPED_TRACE(name);
        const std::string text = test::readGolden(name);
        const std::size_t end = text.rfind('>') + 1;
        ASSERT_NE(SOAPUtils::parse(text), nullptr);
        ASSERT_NE(SOAPUtils::parse(std::string_view(text).substr(0, end)), nullptr);
        std::size_t refused = 0;
        for (std::size_t n = 0; n < end; n += static_cast<std::size_t>(stride)) {
            const std::string_view prefix = std::string_view(text).substr(0, n);
            const SOAPReadResult read = SOAPUtils::read(prefix);
            ASSERT_EQ(read.root, nullptr) << n;
            const SOAPRefusal expected =
                prefix.find('<') == std::string_view::npos ? SOAPRefusal::NOT_XML : SOAPRefusal::TRUNCATED;
            ASSERT_EQ(read.refusal, expected) << n;
            KELMARresponse response;
            response.deserialize(read.root.get());
            EXPECT_EQ(SOAPUtils::elementToString(*MessageFields::write(response, "r")),
                      SOAPUtils::elementToString(*MessageFields::write(KELMARresponse(), "r")));
            KELMARbindingResponse binding;
            binding.deserialize(read.root.get());
            ++refused;
        }
        EXPECT_GT(refused, 100U);
    }
}

}  // namespace
}  // namespace vorn
