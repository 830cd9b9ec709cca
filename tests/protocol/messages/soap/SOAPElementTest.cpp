#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/messages/soap/SOAPElement.h"
#include "protocol/messages/soap/SOAPUtils.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

std::unique_ptr<SOAPElement> parse(const std::string& xml) {
    auto root = SOAPUtils::parse(xml);
    EXPECT_NE(root, nullptr) << xml;
    return root;
}

// The search: each child's inside before the child, prefix included, ASCII case ignored.
TEST(SOAPElementTest, SearchTable) {
    struct Row {
        const char* name;
        const char* xml;
        const char* tag;
        std::optional<std::string> first;  // text of the first match
        std::vector<std::string> all;      // texts of every match, in order
    } rows[] = {
        {"earlier sibling's inside wins", "<a><b>1</b><c><b>2</b></c></a>", "b", "1", {"1", "2"}},
        {"nested wins over later direct child", "<a><c><b>2</b></c><b>1</b></a>", "b", "2", {"2", "1"}},
        {"inner before outer", "<a><b><b>2</b></b></a>", "b", "2", {"2", std::string()}},
        {"start node never matches", "<b><x>1</x></b>", "b", std::nullopt, {}},
        {"prefix is part of the name", "<a><ns1:version>1</ns1:version></a>", "version", std::nullopt, {}},
        {"prefixed name found whole", "<a><ns1:version>1</ns1:version></a>", "ns1:version", "1", {"1"}},
        {"letter case ignored", "<a><VERSION>7</VERSION></a>", "version", "7", {"7"}},
        {"letter case ignored in the prefix too", "<a><NS1:Ii1>x</NS1:Ii1></a>", "ns1:ii1", "x", {"x"}},
        {"any depth", "<a><b><c><d><e>deep</e></d></c></b></a>", "e", "deep", {"deep"}},
        {"no match", "<a><b>1</b></a>", "z", std::nullopt, {}},
        {"element without text", "<a><b></b></a>", "b", std::nullopt, {std::string()}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto root = parse(row.xml);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getElementTextValue(row.tag), row.first);
        std::vector<std::string> texts;
        for (const SOAPElement* found : root->getAllElementsByTagName(row.tag)) {
            const SOAPElement* text = found->firstTextChild();
            texts.push_back(text ? text->getText() : std::string());
        }
        EXPECT_EQ(texts, row.all);
    }
}

TEST(SOAPElementTest, SearchFromTheOuterMatchFindsTheInnerOne) {
    auto root = parse("<a><b><b>2</b></b></a>");
    const SOAPElement* outer = &root->getChildAt(0);
    EXPECT_EQ(outer->getElementTextValue("b"), "2");
    const auto all = root->getAllElementsByTagName("b");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &outer->getChildAt(0));
    EXPECT_EQ(all[1], outer);
}

TEST(SOAPElementTest, IntegerReaderTable) {
    struct Row {
        const char* name;
        const char* xml;
        std::optional<std::int32_t> value;
    } rows[] = {
        {"plain", "<a><n>42</n></a>", 42},
        {"zero", "<a><n>0</n></a>", 0},
        {"negative", "<a><n>-17</n></a>", -17},
        {"smallest", "<a><n>-2147483648</n></a>", INT32_MIN},
        {"largest", "<a><n>2147483647</n></a>", INT32_MAX},
        {"leading plus", "<a><n>+5</n></a>", std::nullopt},
        {"leading blank", "<a><n> 5</n></a>", std::nullopt},
        {"trailing blank", "<a><n>5 </n></a>", std::nullopt},
        {"decimal point", "<a><n>5.0</n></a>", std::nullopt},
        {"too large", "<a><n>2147483648</n></a>", std::nullopt},
        {"too small", "<a><n>-2147483649</n></a>", std::nullopt},
        {"digits then letter", "<a><n>12a</n></a>", std::nullopt},
        {"minus alone", "<a><n>-</n></a>", std::nullopt},
        {"empty element", "<a><n></n></a>", std::nullopt},
        {"self-closed element", "<a><n/></a>", std::nullopt},
        {"missing", "<a><m>1</m></a>", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto root = parse(row.xml);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getElementIntegerValue("n"), row.value);
    }
}

TEST(SOAPElementTest, ByteReaderGivesAbsentForWhatTheDecoderRefuses) {
    struct Row {
        const char* name;
        const char* xml;
        OptBytes value;
    } rows[] = {
        {"plain", "<a><b>AQID</b></a>", Bytes{1, 2, 3}},
        {"padded", "<a><b>/w==</b></a>", Bytes{0xFF}},
        {"white space anywhere", "<a><b> AQ\nI\tD\r\n</b></a>", Bytes{1, 2, 3}},
        {"blanks only", "<a><b>   </b></a>", std::nullopt},
        {"character outside the alphabet", "<a><b>AQ-D</b></a>", std::nullopt},
        {"length not a multiple of four", "<a><b>AQIDB</b></a>", std::nullopt},
        {"fewer than four characters", "<a><b>AQI</b></a>", std::nullopt},
        {"character above 127", "<a><b>AQ\xC3\xA9" "D</b></a>", std::nullopt},
        {"empty element", "<a><b></b></a>", std::nullopt},
        {"element with child only", "<a><b><c>AQID</c></b></a>", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto root = parse(row.xml);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getElementByteArrayValue("b"), row.value);
    }
}

TEST(SOAPElementTest, ValueConstructorsHoldOneTextChild) {
    const SOAPElement text("t", std::string_view(""));
    ASSERT_EQ(text.getNumChildren(), 1u) << "an empty text still makes a text node";
    EXPECT_TRUE(text.getChildAt(0).isTextElement());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(SOAPUtils::elementToString(SOAPElement("n", std::int64_t{-2147483648LL})), "<n>-2147483648</n>");
    EXPECT_EQ(SOAPUtils::elementToString(SOAPElement("b", std::span<const std::uint8_t>(Bytes{1, 2, 3}))), "<b>AQID</b>");
    EXPECT_EQ(SOAPUtils::elementToString(SOAPElement("b", std::span<const std::uint8_t>(Bytes{}))), "<b></b>");
}

TEST(SOAPElementTest, EmptyBytesReadBackThroughTextAsAbsent) {
    SOAPElement root("a");
    root.addChild(std::make_unique<SOAPElement>("b", std::span<const std::uint8_t>(Bytes{})));
    EXPECT_EQ(root.getElementTextValue("b"), "") << "in memory the empty text node is there";
    EXPECT_EQ(root.getElementByteArrayValue("b"), std::nullopt) << "fewer than four characters";
    auto back = parse(SOAPUtils::elementToString(root));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->getChildAt(0).isEmpty());
    EXPECT_EQ(back->getElementTextValue("b"), std::nullopt);
    EXPECT_EQ(back->getElementByteArrayValue("b"), std::nullopt);
}

TEST(SOAPElementTest, TreeErrorsCarryTheirMessages) {
    auto expectError = [](const std::function<void()>& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no error for " << message;
        } catch (const RuntimeException& e) {
            EXPECT_EQ(e.getMessage(), message);
        }
    };
    auto text = SOAPElement::textNode("x");
    expectError([&] { text->setAttribute("a", "b"); }, "Text elements cannot have attributes");
    expectError([&] { text->addChild(std::make_unique<SOAPElement>("c")); }, "Text elements cannot have children");
    expectError([&] { (void)text->getTagName(); }, "Text elements do not have a tag name");
    SOAPElement element("e");
    expectError([&] { (void)element.getText(); }, "Only text elements can get text");
}

TEST(SOAPElementTest, ANodeKeepsItsFirstParent) {
    SOAPElement first("first");
    SOAPElement second("second");
    SOAPElement& child = first.addChild(std::make_unique<SOAPElement>("child"));
    try {
        second.addChild(std::unique_ptr<SOAPElement>(&child));
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.getMessage(), std::string("An Element can't have two parents."));
    }
    EXPECT_EQ(child.getParent(), &first);
    EXPECT_EQ(first.getNumChildren(), 1u);
    EXPECT_TRUE(second.isEmpty());
}

TEST(SOAPElementTest, AttributeWriteOrderTable) {
    struct Row {
        std::vector<std::string> set;
        std::vector<std::string> written;
    } rows[] = {
        {{"xmlns:soapenv", "xmlns:xsd", "xmlns:xsi"}, {"xmlns:xsi", "xmlns:soapenv", "xmlns:xsd"}},
        {{"xmlns:xsi", "xmlns:xsd", "xmlns:soapenv"}, {"xmlns:xsi", "xmlns:soapenv", "xmlns:xsd"}},
        {{"xmlns:ns1"}, {"xmlns:ns1"}},
        {{"xmlns:xsi", "xmlns:s5", "xsi:type"}, {"xsi:type", "xmlns:xsi", "xmlns:s5"}},
        {{"xsi:type", "xmlns:s5", "xmlns:xsi"}, {"xsi:type", "xmlns:xsi", "xmlns:s5"}},
        {{"xmlns:xsi", "xmlns:s7", "xsi:type"}, {"xsi:type", "xmlns:xsi", "xmlns:s7"}},
        {{"xmlns:xsi", "xsi:type"}, {"xsi:type", "xmlns:xsi"}},
        {{"xsi:type", "xmlns:xsi"}, {"xsi:type", "xmlns:xsi"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set.front());
        SOAPElement element("e");
        for (const auto& name : row.set) {
            element.setAttribute(name, "v");
        }
        std::vector<std::string> written;
        for (const auto& attribute : element.attributesInWriteOrder()) {
            written.push_back(attribute.first);
        }
        EXPECT_EQ(written, row.written);
    }
}

TEST(SOAPElementTest, SettingAnAttributeAgainReplacesItsValue) {
    SOAPElement element("e");
    element.setAttribute("a", "1");
    element.setAttribute("a", "2");
    EXPECT_EQ(SOAPUtils::elementToString(element), "<e a=\"2\"></e>");
}

// Past a handful of attributes the element keeps an index: the same rules hold
// on both sides of that point.
TEST(SOAPElementTest, ManyAttributesKeepTheirPlacesAndValues) {
    for (const std::size_t count : {std::size_t{3}, std::size_t{8}, std::size_t{9}, std::size_t{40}}) {
        SCOPED_TRACE(count);
        SOAPElement element("e");
        for (std::size_t i = 0; i < count; ++i) {
            element.setAttribute("a" + std::to_string(i), "v" + std::to_string(i));
        }
        element.setAttribute("a0", "first again");
        element.setAttribute("a" + std::to_string(count - 1), "last again");
        element.setAttribute("late", "x");
        ASSERT_EQ(element.getAttributes().size(), count + 1);
        EXPECT_EQ(element.getAttributes().front(), SOAPElement::Attribute("a0", "first again"));
        EXPECT_EQ(element.getAttributes()[count - 1],
                  SOAPElement::Attribute("a" + std::to_string(count - 1), "last again"));
        EXPECT_EQ(element.getAttributes().back(), SOAPElement::Attribute("late", "x"));
        EXPECT_EQ(element.getAttribute("a1"), count > 2 ? std::optional<std::string>("v1") : std::nullopt);
        EXPECT_EQ(element.getAttribute("late"), "x");
        EXPECT_EQ(element.getAttribute("missing"), std::nullopt);
        EXPECT_EQ(element.attributesInWriteOrder().size(), count + 1);
    }
}

TEST(SOAPElementTest, TextFormEscapesAndReadsBack) {
    SOAPElement root("ns1:root");
    root.setAttribute("q", "a\"b&c<d");
    root.addChild(std::make_unique<SOAPElement>("t", std::string_view("x & y < z > \"w\"")));
    root.addChild(std::make_unique<SOAPElement>("empty"));
    const std::string text = SOAPUtils::elementToString(root);
    EXPECT_EQ(text,
              "<ns1:root q=\"a&quot;b&amp;c&lt;d\"><t>x &amp; y &lt; z > \"w\"</t><empty></empty></ns1:root>");
    auto back = parse(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTagName(), "ns1:root");
    EXPECT_EQ(back->getAttribute("q"), "a\"b&c<d");
    EXPECT_EQ(back->getElementTextValue("t"), "x & y < z > \"w\"");
    EXPECT_TRUE(back->getChildAt(1).isEmpty());
}

TEST(SOAPElementTest, ReaderTable) {
    struct Row {
        const char* name;
        std::string xml;
        SOAPRefusal refusal;
    } rows[] = {
        {"declaration and white space between tags", "<?xml version=\"1.0\"?>\n<a>\n  <b>1</b>\n</a>\n",
         SOAPRefusal::NONE},
        {"comments and processing instructions are dropped", "<a><!-- c --><?pi x?><b>1</b></a>", SOAPRefusal::NONE},
        {"CDATA is text", "<a><b><![CDATA[1]]></b></a>", SOAPRefusal::NONE},
        {"entities decoded", "<a><b>&#49;</b></a>", SOAPRefusal::NONE},
        {"empty text", "", SOAPRefusal::NOT_XML},
        {"blanks only", " \r\n\t", SOAPRefusal::NOT_XML},
        {"not XML", "hello", SOAPRefusal::NOT_XML},
        {"mismatched tags", "<a><b>1</c></a>", SOAPRefusal::NOT_XML},
        {"end tag without start", "</a><b>1</b>", SOAPRefusal::NOT_XML},
        {"attribute without quotes", "<a x=1><b>1</b></a>", SOAPRefusal::NOT_XML},
        {"unclosed element", "<a><b>1</b>", SOAPRefusal::TRUNCATED},
        {"stops inside a tag", "<a><b>1</b", SOAPRefusal::TRUNCATED},
        {"stops inside an attribute", "<a x=\"1", SOAPRefusal::TRUNCATED},
        {"only a declaration", "<?xml version=\"1.0\"?>", SOAPRefusal::TRUNCATED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SOAPReadResult read = SOAPUtils::read(row.xml);
        EXPECT_EQ(read.refusal, row.refusal);
        ASSERT_EQ(read.root != nullptr, row.refusal == SOAPRefusal::NONE);
        EXPECT_EQ(static_cast<bool>(read), row.refusal == SOAPRefusal::NONE);
        if (read.root) {
            EXPECT_EQ(read.root->getTagName(), "a");
            EXPECT_EQ(read.root->getElementTextValue("b"), "1");
            EXPECT_TRUE(read.reason().empty());
        } else {
            EXPECT_FALSE(read.reason().empty());
            EXPECT_EQ(SOAPUtils::parse(row.xml), nullptr);
        }
    }
}

TEST(SOAPElementTest, EveryRefusalHasItsOwnReason) {
    const std::pair<SOAPRefusal, std::string_view> reasons[] = {
        {SOAPRefusal::NOT_XML, "not XML"},
        {SOAPRefusal::TRUNCATED, "truncated"},
        {SOAPRefusal::TOO_DEEP, "too deep"},
        {SOAPRefusal::TOO_LARGE, "too large"},
        {SOAPRefusal::TOO_MANY_ELEMENTS, "too many elements"},
    };
    for (const auto& [refusal, text] : reasons) {
        SOAPReadResult result;
        result.refusal = refusal;
        EXPECT_EQ(result.reason(), text);
    }
}

// A document nested `levels` deep: "a", then c elements, then "b" holding 1.
std::string nested(std::size_t levels) {
    std::string xml = "<a>";
    for (std::size_t i = 2; i < levels; ++i) xml += "<c>";
    xml += "<b>1</b>";
    for (std::size_t i = 2; i < levels; ++i) xml += "</c>";
    return xml + "</a>";
}

TEST(SOAPElementTest, DocumentsNestedTooDeepAreRefused) {
    auto deepest = SOAPUtils::parse(nested(SOAPUtils::MAX_DEPTH));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->getElementTextValue("b"), "1");
    EXPECT_EQ(SOAPUtils::read(nested(SOAPUtils::MAX_DEPTH + 1)).refusal, SOAPRefusal::TOO_DEEP);
    EXPECT_EQ(SOAPUtils::read(nested(100000)).refusal, SOAPRefusal::TOO_DEEP);
}

// Every text cut short of the whole document is refused as truncated (the
// empty one as no XML at all), whichever construct the cut falls in.
TEST(SOAPElementTest, EveryPrefixOfADocumentIsRefusedAsTruncated) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"e\"><soapenv:Body>"
        "<ns1:r xmlns:ns1=\"n\" a='q'><version>1.1</version><!-- note --><?pi x?><iu1><spId>s&amp;p</spId>"
        "<e/></iu1><![CDATA[x]]></ns1:r></soapenv:Body></soapenv:Envelope>";
    ASSERT_EQ(SOAPUtils::parse(xml)->getElementTextValue("spId"), "s&p");
    EXPECT_EQ(SOAPUtils::read(std::string_view()).refusal, SOAPRefusal::NOT_XML);
    for (std::size_t n = 1; n < xml.size(); ++n) {
        const SOAPReadResult read = SOAPUtils::read(std::string_view(xml).substr(0, n));
        EXPECT_EQ(read.root, nullptr) << n;
        EXPECT_EQ(read.refusal, SOAPRefusal::TRUNCATED) << xml.substr(0, n);
    }
}

// Attributes read in one pass follow the rules of setting them one by one: a
// repeated name keeps its first place and takes the last value; on both sides
// of the point where an index is kept.
TEST(SOAPElementTest, AttributesReadAtOnceFollowTheRulesOfOneByOne) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{8}, std::size_t{9}, std::size_t{300}}) {
        SCOPED_TRACE(count);
        std::vector<SOAPElement::Attribute> given;
        for (std::size_t i = 0; i < count; ++i) {
            given.emplace_back("a" + std::to_string(i % (count / 2 + 1)), "v" + std::to_string(i));
        }
        given.emplace_back("a0", "last");
        SOAPElement oneByOne("e");
        std::string xml = "<e";
        for (const auto& [name, value] : given) {
            oneByOne.setAttribute(name, value);
            xml += " " + name + "=\"" + value + "\"";
        }
        SOAPElement atOnce("e");
        atOnce.setAttributes(given);
        EXPECT_EQ(atOnce.getAttributes(), oneByOne.getAttributes());
        const auto read = parse(xml + "/>");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getAttributes(), oneByOne.getAttributes());
        EXPECT_EQ(read->getAttribute("a0"), "last");
        EXPECT_EQ(read->getAttribute("missing"), std::nullopt);
        // Set afterwards, one by one, on top of what was read.
        read->setAttribute("a0", "again");
        read->setAttribute("late", "x");
        EXPECT_EQ(read->getAttributes().front(), SOAPElement::Attribute("a0", "again"));
        EXPECT_EQ(read->getAttributes().back(), SOAPElement::Attribute("late", "x"));
    }
}

// A read tree lives in blocks of its own: a node taken out of it outlives the
// rest, and nodes made elsewhere mix with it.
TEST(SOAPElementTest, ANodeTakenOutOfAReadTreeOutlivesIt) {
    auto root = parse("<a><b x='1'><c>text</c></b><d/></a>");
    ASSERT_NE(root, nullptr);
    root->addChild(std::make_unique<SOAPElement>("e", std::string_view("made")));
    std::unique_ptr<SOAPElement> kept = root->removeChildAt(0);
    root.reset();
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getAttribute("x"), "1");
    EXPECT_EQ(kept->getElementTextValue("c"), "text");
    SOAPElement holder("h");
    holder.addChild(std::move(kept));
    EXPECT_EQ(SOAPUtils::elementToString(holder), "<h><b x=\"1\"><c>text</c></b></h>");
}

// A read element keeps its attributes as they were read until they are looked
// at: threads that look at once all see them folded the same way.
TEST(SOAPElementTest, ThreadsLookingAtOnceSeeTheSameAttributes) {
    for (const std::size_t count : {std::size_t{5}, std::size_t{200}}) {
        SCOPED_TRACE(count);
        std::string xml = "<e";
        for (std::size_t i = 0; i < count; ++i) {
            xml += " a" + std::to_string(i % (count - 2)) + "=\"" + std::to_string(i) + "\"";
        }
        const auto read = parse(xml + "/>");
        ASSERT_NE(read, nullptr);
        const SOAPElement& element = *read;
        std::vector<std::vector<SOAPElement::Attribute>> seen(4);
        std::vector<std::optional<std::string>> first(4);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < seen.size(); ++t) {
            threads.emplace_back([&, t] {
                // Half look up one name first, half ask for the whole list first.
                if (t % 2 == 0) {
                    first[t] = element.getAttribute("a0");
                    seen[t] = element.getAttributes();
                } else {
                    seen[t] = element.getAttributes();
                    first[t] = element.getAttribute("a0");
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(seen[0].size(), count - 2);
        EXPECT_EQ(seen[0].front(), SOAPElement::Attribute("a0", std::to_string(count - 2)));
        EXPECT_EQ(seen[0].back(), SOAPElement::Attribute("a" + std::to_string(count - 3), std::to_string(count - 3)));
        for (std::size_t t = 0; t < seen.size(); ++t) {
            EXPECT_EQ(seen[t], seen[0]) << t;
            EXPECT_EQ(first[t], std::to_string(count - 2)) << t;
        }
        EXPECT_EQ(element.attributesInWriteOrder().size(), count - 2);
    }
}

// Blocks of trees that are gone serve the next trees; those of a tree with a
// node still held do not.
TEST(SOAPElementTest, ANodeHeldFromAReadTreeKeepsItsTextsWhileOtherTreesComeAndGo) {
    auto first = parse("<a><b x='kept-value' y='2'><c>kept text</c></b></a>");
    ASSERT_NE(first, nullptr);
    std::unique_ptr<SOAPElement> held = first->removeChildAt(0);
    first.reset();
    for (int round = 0; round < 20; ++round) {
        std::string xml = "<r>";
        for (int i = 0; i < 2000; ++i) {
            xml += "<n v='overwritten-" + std::to_string(i) + "'>filler filler filler</n>";
        }
        auto other = parse(xml + "</r>");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->getChildAt(1999).getAttribute("v"), "overwritten-1999");
    }
    EXPECT_EQ(held->getTagName(), "b");
    EXPECT_EQ(held->getAttribute("x"), "kept-value");
    EXPECT_EQ(held->getAttribute("y"), "2");
    EXPECT_EQ(held->getElementTextValue("c"), "kept text");
}

// Texts of any length are read whole, beside short ones, also when one is
// larger than the blocks a tree starts with.
TEST(SOAPElementTest, LongAttributeValuesAndTextsAreReadWhole) {
    for (const std::size_t length : {std::size_t{15}, std::size_t{16}, std::size_t{5000}, std::size_t{300000}}) {
        SCOPED_TRACE(length);
        std::string value(length, 'v');
        value.front() = 'f';
        value.back() = 'l';
        const std::string xml = "<a s='1' long='" + value + "' t='2'><b>" + value + "</b><c u='3'/></a>";
        const auto read = parse(xml);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getAttribute("s"), "1");
        EXPECT_EQ(read->getAttribute("long"), value);
        EXPECT_EQ(read->getAttribute("t"), "2");
        EXPECT_EQ(read->getElementTextValue("b"), value);
        EXPECT_EQ(read->getChildAt(1).getAttribute("u"), "3");
        EXPECT_EQ(SOAPUtils::elementToString(*read),
                  "<a t=\"2\" s=\"1\" long=\"" + value + "\"><b>" + value + "</b><c u=\"3\"></c></a>");
    }
}

// Names of every length are read whole, element and attribute names alike,
// around the length the reader counts without a call.
TEST(SOAPElementTest, NamesOfAnyLengthAreReadWhole) {
    for (const std::size_t length : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                                     std::size_t{31}, std::size_t{32}, std::size_t{33}, std::size_t{200}}) {
        SCOPED_TRACE(length);
        std::string name(length, 'n');
        name.front() = 'f';
        name.back() = 'l';
        const std::string prefixed = "p:" + name;
        const auto read = parse("<" + prefixed + " " + name + "='v' k='w'><" + name + "/>t</" + prefixed + ">");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getTagName(), prefixed);
        EXPECT_EQ(read->getAttributes(), (std::vector<SOAPElement::Attribute>{{name, "v"}, {"k", "w"}}));
        ASSERT_EQ(read->getNumChildren(), 2u);
        EXPECT_EQ(read->getChildAt(0).getTagName(), name);
        EXPECT_EQ(read->getChildAt(1).getText(), "t");
        EXPECT_NE(read->getElementByTagName(name), nullptr);
    }
}

// A read element without attributes takes them like any other; one with
// attributes takes changes on top of what was read.
TEST(SOAPElementTest, ReadElementsTakeAttributesSetLater) {
    auto read = parse("<a><b/><c k='1' l='2'/></a>");
    ASSERT_NE(read, nullptr);
    SOAPElement& bare = read->getChildAt(0);
    bare.setAttribute("n", "v");
    EXPECT_EQ(bare.getAttribute("n"), "v");
    SOAPElement& some = read->getChildAt(1);
    some.setAttribute("l", "changed");
    some.setAttribute("m", "3");
    EXPECT_EQ(some.getAttributes(), (std::vector<SOAPElement::Attribute>{{"k", "1"}, {"l", "changed"}, {"m", "3"}}));
    EXPECT_EQ(SOAPUtils::elementToString(*read), "<a><b n=\"v\"></b><c m=\"3\" l=\"changed\" k=\"1\"></c></a>");
}

}  // namespace
}  // namespace vorn
