#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// One node of a SOAP message tree: an element (tag name exactly as written,
// prefix included, attributes, ordered children) or a text node. A parent owns
// its children; the value of an element travels as its text child.
class SOAPElement {
public:
    using Attribute = std::pair<std::string, std::string>;
    using AttributeText = std::pair<std::string_view, std::string_view>;
    using Children = std::vector<std::unique_ptr<SOAPElement>>;

    explicit SOAPElement(std::string tagName);
    // One text child holding `text` unchanged (also when it is empty).
    SOAPElement(std::string tagName, std::string_view text);
    // One text child holding the Base64 form of `bytes`.
    SOAPElement(std::string tagName, std::span<const std::uint8_t> bytes);
    // One text child holding the decimal form of `number`.
    SOAPElement(std::string tagName, std::int64_t number);
    static std::unique_ptr<SOAPElement> textNode(std::string text);

    // Where a reader puts one tree: its nodes, their lists of children and
    // the texts of their attributes go into large blocks instead of one
    // allocation each, so that reading and dropping a tree of many small
    // nodes stays linear and close to the cost of parsing. The blocks go with
    // the last of their nodes (a node taken out of the tree keeps them), not
    // with this object.
    class Arena;
    static std::unique_ptr<SOAPElement> element(Arena& arena, std::string_view tagName);
    static std::unique_ptr<SOAPElement> textNode(Arena& arena, std::string_view text);

    // Nodes made by `new` and those of an arena are deleted alike.
    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;

    SOAPElement(const SOAPElement&) = delete;
    SOAPElement& operator=(const SOAPElement&) = delete;
    ~SOAPElement() {
        if (attributes_) {
            destroyAttributes();
        }
        if (children_) {
            destroyChildren();
        }
    }

    bool isTextElement() const noexcept { return isText_; }
    // The tag of an element; a text node has none.
    const std::string& getTagName() const;
    // The content of a text node; an element has none.
    const std::string& getText() const;

    // Appends `child` and becomes its parent; returns the child.
    SOAPElement& addChild(std::unique_ptr<SOAPElement> child) {
        if (isText_ || child->parent_ != nullptr) {
            return insertChildAt(std::move(child), getNumChildren());  // which refuses it
        }
        return adopt(std::move(child));
    }
    SOAPElement& insertChildAt(std::unique_ptr<SOAPElement> child, std::size_t index);
    // Appends a new element (a new text node) made in `arena`; returns it.
    SOAPElement& addElement(Arena& arena, std::string_view tagName);
    SOAPElement& addText(Arena& arena, std::string_view text);
    std::unique_ptr<SOAPElement> removeChildAt(std::size_t index);

    std::size_t getNumChildren() const noexcept { return children_ ? children_->size() : 0; }
    const SOAPElement& getChildAt(std::size_t index) const;
    SOAPElement& getChildAt(std::size_t index);
    const Children& getChildren() const noexcept { return children_ ? *children_ : noChildren(); }
    const SOAPElement* getParent() const noexcept { return parent_; }
    // True when the node has no children; an element holding text is not empty.
    bool isEmpty() const noexcept { return getNumChildren() == 0; }

    // Adds or replaces an attribute; a replaced one keeps its place. Constant
    // time on average, also for names a peer chose to collide, so a tree read
    // from many attributes costs linear time.
    void setAttribute(std::string name, std::string value);
    std::optional<std::string> getAttribute(std::string_view name) const;
    // Makes room for `count` attributes in all, for a reader that knows them.
    void reserveAttributes(std::size_t count);
    // setAttribute for each in order, in one pass for a reader that has them all.
    void setAttributes(std::vector<Attribute> attributes);
    // The same from texts held elsewhere, each copied once.
    void setAttributes(std::span<const AttributeText> attributes);
    // The same for an element made in `arena`, also in several parts: the
    // texts are copied into its blocks, repeats folded when the attributes
    // are first looked at, and the strings that getAttributes() shows made
    // only when they are asked for.
    void setAttributes(Arena& arena, std::span<const AttributeText> attributes);
    // In the order first set.
    const std::vector<Attribute>& getAttributes() const;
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
    // The list of children, made on first use (in `arena` when this node is
    // one of its own).
    Children& children(Arena* arena = nullptr);
    // A node of an arena (those alone are preceded by their store).
    static std::unique_ptr<SOAPElement> inArena(Arena& arena, std::string_view value, bool isText);
    struct ArenaTag {};
    SOAPElement(ArenaTag, std::string_view value, bool isText) : value_(value), isText_(isText), inArena_(true) {}
    // A node made in `arena` as the last child of this one.
    SOAPElement& addInArena(Arena& arena, std::string_view value, bool isText);
    void destroyChildren() noexcept;
    void destroyAttributes() noexcept;

    // The attributes in the order first set and, once there are more than a
    // few, an open-addressing index of their names: made only for an element
    // that has attributes, so that a tree of many small nodes stays small.
    struct Attributes;
    Attributes& attributes();

    static const Children& noChildren() noexcept {
        static const Children* const none = new Children;  // never ended: trees may outlive static objects
        return *none;
    }

    std::string value_;  // tag name of an element, content of a text node
    SOAPElement* parent_ = nullptr;
    // Plain pointers, null until used, so that a leaf stays small and its
    // construction inline; both owned, and in the node's arena when marked so.
    Children* children_ = nullptr;
    Attributes* attributes_ = nullptr;
    bool isText_ = false;
    bool inArena_ = false;
    bool childrenInArena_ = false;
    bool attributesInArena_ = false;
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

    // Nodes and the parts that go with them fill a block from its start,
    // texts from its end, so that neither needs padding for the other.
    void* allocate(std::size_t size) {
        const std::size_t bytes = HEADER + ((size + HEADER - 1) & ~(HEADER - 1));
        if (budget_ == 0 || static_cast<std::size_t>(end_ - next_) < bytes) {
            refill(bytes, true);
        }
        char* raw = next_;
        next_ += bytes;
        --budget_;
        *reinterpret_cast<Store**>(raw) = store_;
        return raw + HEADER;
    }
    // Room for a part of a node (its list of children, its attributes), which
    // goes with the node: no store before it, no count of its own.
    void* allocatePart(std::size_t size) {
        const std::size_t bytes = (size + HEADER - 1) & ~(HEADER - 1);
        if (static_cast<std::size_t>(end_ - next_) < bytes) {
            refill(bytes, false);
        }
        char* raw = next_;
        next_ += bytes;
        return raw;
    }
    // A copy of `text` that lives as long as the blocks.
    std::string_view copy(std::string_view text) {
        const std::size_t bytes = text.size();
        if (static_cast<std::size_t>(end_ - next_) < bytes) {
            return copyLarge(text);
        }
        end_ -= bytes;
        copyBytes(end_, text.data(), bytes);
        return {end_, bytes};
    }
    // Copies of a name and its value, side by side.
    AttributeText copy(const AttributeText& text) {
        const std::size_t name = text.first.size();
        const std::size_t bytes = name + text.second.size();
        if (static_cast<std::size_t>(end_ - next_) < bytes) {
            return {copy(text.first), copy(text.second)};
        }
        end_ -= bytes;
        copyBytes(end_, text.first.data(), name);
        copyBytes(end_ + name, text.second.data(), text.second.size());
        return {{end_, name}, {end_ + name, text.second.size()}};
    }
    // Short texts (most names and values) without a call: two overlapping
    // moves cover every byte.
    static void copyBytes(char* to, const char* from, std::size_t bytes) {
        if (bytes > 16) {
            std::memcpy(to, from, bytes);
        } else if (bytes >= 8) {
            move<8>(to, from);
            move<8>(to + bytes - 8, from + bytes - 8);
        } else if (bytes >= 4) {
            move<4>(to, from);
            move<4>(to + bytes - 4, from + bytes - 4);
        } else if (bytes > 0) {
            to[0] = from[0];
            to[bytes >> 1] = from[bytes >> 1];
            to[bytes - 1] = from[bytes - 1];
        }
    }
    template <std::size_t N>
    static void move(char* to, const char* from) {
        char part[N];
        std::memcpy(part, from, N);
        std::memcpy(to, part, N);
    }
    std::string_view copyLarge(std::string_view text);
    // A block with room for `bytes` more, and a budget when `counted`.
    void refill(std::size_t bytes, bool counted);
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
        return insertChildAt(std::move(child), getNumChildren());  // which refuses it
    }
    Children& list = children_ ? *children_ : children();
    child->parent_ = this;
    return *list.emplace_back(std::move(child));
}

// Inline whole: it is the reader's step for every node.
__attribute__((always_inline)) inline SOAPElement& SOAPElement::addInArena(Arena& arena, std::string_view value,
                                                                         bool isText) {
    if (isText_) {
        return adopt(inArena(arena, value, isText));  // which refuses it
    }
    Children& list = children_ ? *children_ : children(&arena);
    std::unique_ptr<SOAPElement> child = inArena(arena, value, isText);
    child->parent_ = this;
    return *list.emplace_back(std::move(child));
}

inline SOAPElement& SOAPElement::addElement(Arena& arena, std::string_view tagName) {
    return addInArena(arena, tagName, false);
}

inline SOAPElement& SOAPElement::addText(Arena& arena, std::string_view text) {
    return addInArena(arena, text, true);
}

}  // namespace vorn
