#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "protocol/messages/soap/SOAPUtils.h"

namespace vorn {
namespace {

// Sets the reader's caps for one test and puts the previous ones back.
class SOAPReaderLimitsTest : public ::testing::Test {
protected:
    void TearDown() override {
        SOAPUtils::setMaxReplyBytes(bytes_);
        SOAPUtils::setMaxReplyElements(elements_);
    }

private:
    std::size_t bytes_ = SOAPUtils::maxReplyBytes();
    std::size_t elements_ = SOAPUtils::maxReplyElements();
};

// One element "r" with `count` attributes n0="0" ... and, when asked, a
// repeat of the first name at the end.
std::string manyAttributes(std::size_t count, bool repeatFirst = false) {
    std::string xml = "<r";
    xml.reserve(count * 16);
    for (std::size_t i = 0; i < count; ++i) {
        xml += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    if (repeatFirst) {
        xml += " n0=\"again\"";
    }
    return xml + "/>";
}

// A root holding `count` empty elements: four bytes each.
std::string tinyElements(std::size_t count) {
    std::string xml = "<r>";
    xml.reserve(count * 4 + 7);
    for (std::size_t i = 0; i < count; ++i) {
        xml += "<a/>";
    }
    return xml + "</r>";
}

TEST_F(SOAPReaderLimitsTest, DefaultsAreOneMebibyteAndAGenerousNodeCount) {
    EXPECT_EQ(SOAPUtils::DEFAULT_MAX_REPLY_BYTES, std::size_t{1} << 20);
    EXPECT_EQ(SOAPUtils::maxReplyBytes(), SOAPUtils::DEFAULT_MAX_REPLY_BYTES);
    EXPECT_EQ(SOAPUtils::maxReplyElements(), SOAPUtils::DEFAULT_MAX_REPLY_ELEMENTS);
    EXPECT_GE(SOAPUtils::DEFAULT_MAX_REPLY_ELEMENTS, std::size_t{10000});
}

TEST_F(SOAPReaderLimitsTest, TextLongerThanTheCapIsRefusedBeforeReading) {
    const std::string fits = "<r>" + std::string(93, 'x') + "</r>";  // 100 bytes
    ASSERT_EQ(fits.size(), 100u);
    SOAPUtils::setMaxReplyBytes(100);
    EXPECT_NE(SOAPUtils::parse(fits), nullptr);
    const SOAPReadResult over = SOAPUtils::read(fits + " ");
    EXPECT_EQ(over.root, nullptr);
    EXPECT_EQ(over.refusal, SOAPRefusal::TOO_LARGE);
    EXPECT_EQ(over.reason(), "too large");
    // Garbage is refused for its size too, before anything looks at it.
    EXPECT_EQ(SOAPUtils::read(std::string(101, '<')).refusal, SOAPRefusal::TOO_LARGE);
}

TEST_F(SOAPReaderLimitsTest, NodesBeyondTheCapAreRefused) {
    SOAPUtils::setMaxReplyElements(10);
    // The root, four elements and five texts: ten nodes.
    const std::string ten = "<r><a>1</a><a>2</a><a>3</a><a>4</a>5</r>";
    const auto tree = SOAPUtils::parse(ten);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getNumChildren(), 5u);
    for (const std::string& xml : {std::string("<r><a>1</a><a>2</a><a>3</a><a>4</a>5<b/></r>"),
                                   std::string("<r><a>1</a><a>2</a><a>3</a><a>4</a>5<![CDATA[6]]></r>"),
                                   tinyElements(10)}) {
        SCOPED_TRACE(xml);
        const SOAPReadResult read = SOAPUtils::read(xml);
        EXPECT_EQ(read.root, nullptr);
        EXPECT_EQ(read.refusal, SOAPRefusal::TOO_MANY_ELEMENTS);
        EXPECT_EQ(read.reason(), "too many elements");
    }
    // Comments and processing instructions are not kept and do not count.
    EXPECT_NE(SOAPUtils::parse("<r><!--1--><!--2--><?p 3?><a>1</a><a>2</a><a>3</a><a>4</a>5<!--6--></r>"), nullptr);
}

TEST_F(SOAPReaderLimitsTest, AMillionTinyElementsAreRefused) {
    const std::string xml = tinyElements(1000000);
    EXPECT_EQ(SOAPUtils::read(xml).refusal, SOAPRefusal::TOO_LARGE);
    // Past a raised text cap the node cap still holds.
    SOAPUtils::setMaxReplyBytes(xml.size());
    EXPECT_EQ(SOAPUtils::read(xml).refusal, SOAPRefusal::TOO_MANY_ELEMENTS);
}

TEST_F(SOAPReaderLimitsTest, TwoHundredThousandAttributesAreRefusedOrReadInLinearTime) {
    const std::size_t count = 200000;
    const std::string xml = manyAttributes(count, true);
    EXPECT_EQ(SOAPUtils::read(xml).refusal, SOAPRefusal::TOO_LARGE);

    // With the cap raised the element is read whole; a repeated name keeps
    // its first place and takes the later value.
    SOAPUtils::setMaxReplyBytes(xml.size());
    const auto tree = SOAPUtils::parse(xml);
    ASSERT_NE(tree, nullptr);
    const auto& attributes = tree->getAttributes();
    ASSERT_EQ(attributes.size(), count);
    EXPECT_EQ(attributes.front(), SOAPElement::Attribute("n0", "again"));
    EXPECT_EQ(attributes[1], SOAPElement::Attribute("n1", "1"));
    EXPECT_EQ(attributes.back(), SOAPElement::Attribute("n199999", "199999"));
    EXPECT_EQ(tree->getAttribute("n123456"), "123456");
    EXPECT_EQ(tree->attributesInWriteOrder().size(), count);
}

}  // namespace
}  // namespace vorn
