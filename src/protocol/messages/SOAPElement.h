#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

    // Where a reader puts the nodes of one tree: large blocks instead of one
    // allocation per node, so that reading and dropping a tree of many small
    // nodes stays linear. The blocks go with the last of their nodes (a node
    // taken out of the tree keeps them), not with this object.
    class Arena;
    static std::unique_ptr<SOAPElement> element(Arena& arena, std::string_view tagName);
    static std::unique_ptr<SOAPElement> textNode(Arena& arena, std::string_view text);

    // Nodes made by `new` and those of an arena are deleted alike.
    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;

    SOAPElement(const SOAPElement&) = delete;
    SOAPElement& operator=(const SOAPElement&) = delete;
    ~SOAPElement();

    bool isTextElement() const noexcept { return isText_; }
    // The tag of an element; a text node has none.
    const std::string& getTagName() const;
    // The content of a text node; an element has none.
    const std::string& getText() const;

    // Appends `child` and becomes its parent; returns the child.
    SOAPElement& addChild(std::unique_ptr<SOAPElement> child) {
        if (isText_ || child->parent_ != nullptr) {
            return insertChildAt(std::move(child), children_.size());  // which refuses it
        }
        child->parent_ = this;
        return *children_.emplace_back(std::move(child));
    }
    SOAPElement& insertChildAt(std::unique_ptr<SOAPElement> child, std::size_t index);
    // Appends a new element (a new text node) made in `arena`; returns it.
    SOAPElement& addElement(Arena& arena, std::string_view tagName);
    SOAPElement& addText(Arena& arena, std::string_view text);
    std::unique_ptr<SOAPElement> removeChildAt(std::size_t index);

    std::size_t getNumChildren() const noexcept { return children_.size(); }
    const SOAPElement& getChildAt(std::size_t index) const;
    SOAPElement& getChildAt(std::size_t index);
    const std::vector<std::unique_ptr<SOAPElement>>& getChildren() const noexcept { return children_; }
    const SOAPElement* getParent() const noexcept { return parent_; }
    // True when the node has no children; an element holding text is not empty.
    bool isEmpty() const noexcept { return children_.empty(); }

    // Adds or replaces an attribute; a replaced one keeps its place. Constant
    // time on average, also for names a peer chose to collide, so a tree read
    // from many attributes costs linear time.
    void setAttribute(std::string name, std::string value);
    std::optional<std::string> getAttribute(std::string_view name) const;
    // Makes room for `count` attributes in all, for a reader that knows them.
    void reserveAttributes(std::size_t count);
    // setAttribute for each in order, in one pass for a reader that has them all.
    void setAttributes(std::vector<Attribute> attributes);
    // In the order first set.
    const std::vector<Attribute>& getAttributes() const noexcept;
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
    // Appends a child that no element holds yet.
    SOAPElement& adopt(std::unique_ptr<SOAPElement> child);
    // A node of an arena (those alone are preceded by their store).
    static std::unique_ptr<SOAPElement> inArena(Arena& arena, std::string_view value, bool isText);
    struct ArenaTag {};
    SOAPElement(ArenaTag, std::string_view value, bool isText) : value_(value), isText_(isText), inArena_(true) {}

    // The attributes in the order first set and, once there are more than a
    // few, an open-addressing index of their names: made only for an element
    // that has attributes, so that a tree of many small nodes stays small.
    struct Attributes;
    Attributes& attributes();

    std::string value_;  // tag name of an element, content of a text node
    std::vector<std::unique_ptr<SOAPElement>> children_;
    SOAPElement* parent_ = nullptr;
    Attributes* attributes_ = nullptr;  // owned; a plain pointer so that construction stays inline
    bool isText_ = false;
    bool inArena_ = false;
};

class SOAPElement::Arena {
public:
    Arena();
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

private:
    friend class SOAPElement;
    struct Store;
    // Every node of an arena is preceded by its store (one of its own by null).
    static constexpr std::size_t HEADER = sizeof(void*);

    void* allocate(std::size_t size) {
        const std::size_t bytes = HEADER + ((size + HEADER - 1) & ~(HEADER - 1));
        if (budget_ == 0 || static_cast<std::size_t>(end_ - next_) < bytes) {
            refill(bytes);
        }
        char* raw = next_;
        next_ += bytes;
        --budget_;
        *reinterpret_cast<Store**>(raw) = store_;
        return raw + HEADER;
    }
    // A block with room for `bytes` more, and a budget.
    void refill(std::size_t bytes);
    // The node last allocated was not made after all: its count goes back.
    void unmade() noexcept { ++budget_; }

    Store* store_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    // Nodes already counted in the store but not yet made.
    std::size_t budget_ = 0;
};

inline std::unique_ptr<SOAPElement> SOAPElement::inArena(Arena& arena, std::string_view value, bool isText) {
    void* raw = arena.allocate(sizeof(SOAPElement));
    try {
        return std::unique_ptr<SOAPElement>(::new (raw) SOAPElement(ArenaTag{}, value, isText));
    } catch (...) {
        arena.unmade();
        throw;
    }
}

inline std::unique_ptr<SOAPElement> SOAPElement::element(Arena& arena, std::string_view tagName) {
    return inArena(arena, tagName, false);
}

inline std::unique_ptr<SOAPElement> SOAPElement::textNode(Arena& arena, std::string_view text) {
    return inArena(arena, text, true);
}

inline SOAPElement& SOAPElement::adopt(std::unique_ptr<SOAPElement> child) {
    if (isText_) {
        return insertChildAt(std::move(child), children_.size());  // which refuses it
    }
    child->parent_ = this;
    return *children_.emplace_back(std::move(child));
}

inline SOAPElement& SOAPElement::addElement(Arena& arena, std::string_view tagName) {
    return adopt(element(arena, tagName));
}

inline SOAPElement& SOAPElement::addText(Arena& arena, std::string_view text) { return adopt(textNode(arena, text)); }

}  // namespace vorn
