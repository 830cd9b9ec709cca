#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vocabulary/Bytes.h"

namespace vorn {

// One node of a SOAP message tree: an element (tag name exactly as written,
// prefix included, attributes, ordered children) or a text node. A parent owns
// its children; the value of an element travels as its text child.
class SOAPElement {
public:
    using Attribute = std::pair<std::string, std::string>;

    explicit SOAPElement(std::string tagName);
    // One text child holding `text` unchanged (also when it is empty).
    SOAPElement(std::string tagName, std::string_view text);
    // One text child holding the Base64 form of `bytes`.
    SOAPElement(std::string tagName, std::span<const std::uint8_t> bytes);
    // One text child holding the decimal form of `number`.
    SOAPElement(std::string tagName, std::int64_t number);
    static std::unique_ptr<SOAPElement> textNode(std::string text);

    SOAPElement(const SOAPElement&) = delete;
    SOAPElement& operator=(const SOAPElement&) = delete;
    ~SOAPElement();

    bool isTextElement() const noexcept { return isText_; }
    // The tag of an element; a text node has none.
    const std::string& getTagName() const;
    // The content of a text node; an element has none.
    const std::string& getText() const;

    // Appends `child` and becomes its parent; returns the child.
    SOAPElement& addChild(std::unique_ptr<SOAPElement> child);
    SOAPElement& insertChildAt(std::unique_ptr<SOAPElement> child, std::size_t index);
    std::unique_ptr<SOAPElement> removeChildAt(std::size_t index);

    std::size_t getNumChildren() const noexcept { return children_.size(); }
    const SOAPElement& getChildAt(std::size_t index) const;
    SOAPElement& getChildAt(std::size_t index);
    const std::vector<std::unique_ptr<SOAPElement>>& getChildren() const noexcept { return children_; }
    const SOAPElement* getParent() const noexcept { return parent_; }
    // True when the node has no children; an element holding text is not empty.
    bool isEmpty() const noexcept { return children_.empty(); }

    // Adds or replaces an attribute; a replaced one keeps its place. Constant
    // time on average, so a tree read from many attributes costs linear time.
    void setAttribute(std::string name, std::string value);
    std::optional<std::string> getAttribute(std::string_view name) const;
    // Makes room for `count` attributes in all, for a reader that knows them.
    void reserveAttributes(std::size_t count);
    // In the order first set.
    const std::vector<Attribute>& getAttributes() const noexcept { return attributes_; }
    // In the order peers see them written: that of an 11-bucket string-hash
    // table, highest bucket first, the newest name first within a bucket.
    std::vector<Attribute> attributesInWriteOrder() const;

    // The first element below this one whose tag equals `tagName` ignoring
    // ASCII case, prefix included. For each child in document order, its own
    // descendants are searched before the child itself; this node never matches.
    const SOAPElement* getElementByTagName(std::string_view tagName) const;
    // Every such element in the same order; empty when there is none.
    std::vector<const SOAPElement*> getAllElementsByTagName(std::string_view tagName) const;

    // The first text child of the element found, or absent.
    std::optional<std::string> getElementTextValue(std::string_view tagName) const;
    // That text as a decimal signed 32-bit number ("-" allowed, no "+", no
    // blanks); absent when it is none.
    std::optional<std::int32_t> getElementIntegerValue(std::string_view tagName) const;
    // That text Base64-decoded; absent when the decoder refuses it.
    OptBytes getElementByteArrayValue(std::string_view tagName) const;

    // The first text child of this element, or null.
    const SOAPElement* firstTextChild() const noexcept;

private:
    struct TextTag {};
    SOAPElement(TextTag, std::string text);

    bool isText_ = false;
    std::string value_;  // tag name of an element, content of a text node
    std::vector<Attribute> attributes_;
    // Name to position, kept once there are more than a few attributes.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> attributeIndex_;
    std::vector<std::unique_ptr<SOAPElement>> children_;
    SOAPElement* parent_ = nullptr;
};

}  // namespace vorn
