#include "protocol/messages/SOAPElement.h"

#include <charconv>
#include <utility>

#include "protocol/messages/Base64.h"
#include "vocabulary/AsciiCase.h"
#include "vocabulary/Exception.h"
#include "vocabulary/IndexOutOfBoundsException.h"

namespace vorn {

namespace {

constexpr std::size_t kAttributeBuckets = 11;
// Up to this many attributes a scan is cheaper than an index.
constexpr std::size_t kScannedAttributes = 8;

// The string hash peers' attribute tables use: h = 31*h + unit over UTF-16
// code units, wrapping at 32 bits.
std::uint32_t utf16Hash(std::string_view text) {
    std::uint32_t h = 0;
    auto add = [&h](std::uint32_t unit) { h = h * 31u + unit; };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            add(b);  // not UTF-8: the byte stands for itself
            ++i;
            continue;
        }
        std::uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
        for (std::size_t k = 1; k < len; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            add(0xD800u + (cp >> 10));
            add(0xDC00u + (cp & 0x3FFu));
        } else {
            add(cp);
        }
        i += len;
    }
    return h;
}

const SOAPElement* findFirst(const SOAPElement& from, std::string_view tagName) {
    for (const auto& child : from.getChildren()) {
        if (child->isTextElement()) {
            continue;
        }
        if (const SOAPElement* inner = findFirst(*child, tagName)) {
            return inner;
        }
        if (AsciiCase::equalsIgnoreCase(child->getTagName(), tagName)) {
            return child.get();
        }
    }
    return nullptr;
}

void findAll(const SOAPElement& from, std::string_view tagName, std::vector<const SOAPElement*>& out) {
    for (const auto& child : from.getChildren()) {
        if (child->isTextElement()) {
            continue;
        }
        findAll(*child, tagName, out);
        if (AsciiCase::equalsIgnoreCase(child->getTagName(), tagName)) {
            out.push_back(child.get());
        }
    }
}

}  // namespace

SOAPElement::SOAPElement(std::string tagName) : value_(std::move(tagName)) {}

SOAPElement::SOAPElement(std::string tagName, std::string_view text) : value_(std::move(tagName)) {
    addChild(textNode(std::string(text)));
}

SOAPElement::SOAPElement(std::string tagName, std::span<const std::uint8_t> bytes) : value_(std::move(tagName)) {
    addChild(textNode(soap::Base64::encode(bytes)));
}

SOAPElement::SOAPElement(std::string tagName, std::int64_t number) : value_(std::move(tagName)) {
    addChild(textNode(std::to_string(number)));
}

SOAPElement::SOAPElement(TextTag, std::string text) : isText_(true), value_(std::move(text)) {}

std::unique_ptr<SOAPElement> SOAPElement::textNode(std::string text) {
    return std::unique_ptr<SOAPElement>(new SOAPElement(TextTag{}, std::move(text)));
}

SOAPElement::~SOAPElement() = default;

const std::string& SOAPElement::getTagName() const {
    if (isText_) {
        throw RuntimeException(std::string("Text elements do not have a tag name"));
    }
    return value_;
}

const std::string& SOAPElement::getText() const {
    if (!isText_) {
        throw RuntimeException(std::string("Only text elements can get text"));
    }
    return value_;
}

SOAPElement& SOAPElement::addChild(std::unique_ptr<SOAPElement> child) {
    return insertChildAt(std::move(child), children_.size());
}

SOAPElement& SOAPElement::insertChildAt(std::unique_ptr<SOAPElement> child, std::size_t index) {
    if (isText_) {
        throw RuntimeException(std::string("Text elements cannot have children"));
    }
    if (child->parent_ != nullptr) {
        // The caller still holds a node another element owns; leave both trees as they are.
        (void)child.release();
        throw RuntimeException(std::string("An Element can't have two parents."));
    }
    if (index > children_.size()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    child->parent_ = this;
    auto it = children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    return **it;
}

std::unique_ptr<SOAPElement> SOAPElement::removeChildAt(std::size_t index) {
    if (index >= children_.size()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    auto child = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    return child;
}

const SOAPElement& SOAPElement::getChildAt(std::size_t index) const {
    if (index >= children_.size()) {
        throw IndexOutOfBoundsException(std::string("Index: ") + std::to_string(index));
    }
    return *children_[index];
}

SOAPElement& SOAPElement::getChildAt(std::size_t index) {
    return const_cast<SOAPElement&>(std::as_const(*this).getChildAt(index));
}

void SOAPElement::setAttribute(std::string name, std::string value) {
    if (isText_) {
        throw RuntimeException(std::string("Text elements cannot have attributes"));
    }
    if (attributeIndex_) {
        const auto [it, added] = attributeIndex_->try_emplace(name, attributes_.size());
        if (!added) {
            attributes_[it->second].second = std::move(value);
            return;
        }
        attributes_.emplace_back(std::move(name), std::move(value));
        return;
    }
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = std::move(value);
            return;
        }
    }
    attributes_.emplace_back(std::move(name), std::move(value));
    if (attributes_.size() > kScannedAttributes) {
        reserveAttributes(attributes_.size() * 2);
    }
}

void SOAPElement::reserveAttributes(std::size_t count) {
    attributes_.reserve(count);
    if (count <= kScannedAttributes) {
        return;
    }
    if (!attributeIndex_) {
        attributeIndex_ = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        for (std::size_t i = 0; i < attributes_.size(); ++i) {
            attributeIndex_->emplace(attributes_[i].first, i);
        }
    }
    attributeIndex_->reserve(count);
}

std::optional<std::string> SOAPElement::getAttribute(std::string_view name) const {
    if (attributeIndex_) {
        const auto it = attributeIndex_->find(std::string(name));
        if (it == attributeIndex_->end()) {
            return std::nullopt;
        }
        return attributes_[it->second].second;
    }
    for (const auto& attribute : attributes_) {
        if (attribute.first == name) {
            return attribute.second;
        }
    }
    return std::nullopt;
}

std::vector<SOAPElement::Attribute> SOAPElement::attributesInWriteOrder() const {
    std::vector<std::size_t> bucketOf(attributes_.size());
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
        bucketOf[i] = (utf16Hash(attributes_[i].first) & 0x7FFFFFFFu) % kAttributeBuckets;
    }
    std::vector<Attribute> out;
    out.reserve(attributes_.size());
    for (std::size_t bucket = kAttributeBuckets; bucket-- > 0;) {
        for (std::size_t i = attributes_.size(); i-- > 0;) {
            if (bucketOf[i] == bucket) {
                out.push_back(attributes_[i]);
            }
        }
    }
    return out;
}

const SOAPElement* SOAPElement::getElementByTagName(std::string_view tagName) const {
    return findFirst(*this, tagName);
}

std::vector<const SOAPElement*> SOAPElement::getAllElementsByTagName(std::string_view tagName) const {
    std::vector<const SOAPElement*> out;
    findAll(*this, tagName, out);
    return out;
}

const SOAPElement* SOAPElement::firstTextChild() const noexcept {
    for (const auto& child : children_) {
        if (child->isText_) {
            return child.get();
        }
    }
    return nullptr;
}

std::optional<std::string> SOAPElement::getElementTextValue(std::string_view tagName) const {
    const SOAPElement* found = getElementByTagName(tagName);
    if (found == nullptr) {
        return std::nullopt;
    }
    const SOAPElement* text = found->firstTextChild();
    if (text == nullptr) {
        return std::nullopt;
    }
    return text->value_;
}

std::optional<std::int32_t> SOAPElement::getElementIntegerValue(std::string_view tagName) const {
    const auto text = getElementTextValue(tagName);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto [end, ec] = std::from_chars(first, last, value, 10);
    if (ec != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

OptBytes SOAPElement::getElementByteArrayValue(std::string_view tagName) const {
    const auto text = getElementTextValue(tagName);
    if (!text) {
        return std::nullopt;
    }
    // White space is skipped anywhere, as peers break long values; fewer than
    // four significant characters, or any character outside the alphabet,
    // gives no value rather than made-up bytes.
    try {
        return soap::Base64::decode(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace vorn
