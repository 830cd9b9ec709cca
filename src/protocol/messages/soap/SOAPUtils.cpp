#include "protocol/messages/soap/SOAPUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <array>
#include <span>
#include <atomic>
#include <utility>
#include <vector>

namespace vorn {

namespace {

std::atomic<std::size_t> replyBytes{SOAPUtils::DEFAULT_MAX_REPLY_BYTES};
std::atomic<std::size_t> replyNodes{SOAPUtils::DEFAULT_MAX_REPLY_ELEMENTS};

SOAPReadResult refused(SOAPRefusal refusal) {
    SOAPReadResult result;
    result.refusal = refusal;
    return result;
}

// A text that stops inside the markup the reader failed on was cut short;
// one that fails with more markup after the fault is broken.
SOAPRefusal refusalOf(const pugi::xml_parse_result& result, std::string_view xml) {
    switch (result.status) {
        case pugi::status_out_of_memory:
            return SOAPRefusal::TOO_LARGE;
        case pugi::status_no_document_element:
            // Nothing, plain text, or only a declaration or comments so far.
            return xml.find('<') == std::string_view::npos ? SOAPRefusal::NOT_XML : SOAPRefusal::TRUNCATED;
        default:
            break;
    }
    const std::size_t offset = result.offset < 0 ? 0 : static_cast<std::size_t>(result.offset);
    const std::string_view rest = xml.substr(std::min(offset + 1, xml.size()));
    return rest.find('>') == std::string_view::npos ? SOAPRefusal::TRUNCATED : SOAPRefusal::NOT_XML;
}

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            default:
                out += c;
        }
    }
}

void write(std::string& out, const SOAPElement& node) {
    if (node.isTextElement()) {
        appendEscaped(out, node.getText(), false);
        return;
    }
    out += '<';
    out += node.getTagName();
    for (const auto& [name, value] : node.attributesInWriteOrder()) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value, true);
        out += '"';
    }
    out += '>';
    for (const auto& child : node.getChildren()) {
        write(out, *child);
    }
    out += "</";
    out += node.getTagName();
    out += '>';
}

// A name pugixml holds: most are short, and counted here without a call.
std::string_view nameOf(const char* name) {
    for (std::size_t length = 0; length < 16; ++length) {
        if (name[length] == '\0') {
            return {name, length};
        }
    }
    return {name, 16 + std::strlen(name + 16)};
}

// Copies the nodes below the root in document order, with pugixml's own walk
// (no recursion, no call per step between nodes); stops at the first node
// past a cap, so that the depth check comes before any cost of the deep part.
// Names and texts are read from pugixml's tree once and copied once.
class TreeCopy : public pugi::xml_tree_walker {
public:
    TreeCopy(SOAPElement::Arena& arena, SOAPElement& root, std::size_t nodeCap)
        : arena_(arena), nodeCap_(nodeCap), path_(SOAPUtils::MAX_DEPTH + 1, nullptr) {
        path_[0] = &root;
    }

    bool for_each(pugi::xml_node& node) override {
        // Read with the default options, the tree keeps elements and texts
        // alone (no comments, instructions, declarations or doctype), and of
        // those only elements have a name: one call tells them apart.
        const char* const name = node.name();
        if (*name != '\0') {
            if (++nodes_ > nodeCap_) {
                return refuse(SOAPRefusal::TOO_MANY_ELEMENTS);
            }
            // The walk counts from 0 below the root, which is at depth 1.
            const auto depth = static_cast<std::size_t>(this->depth()) + 1;
            if (depth + 1 > SOAPUtils::MAX_DEPTH) {
                return refuse(SOAPRefusal::TOO_DEEP);
            }
            SOAPElement& copy = path_[depth - 1]->addElement(arena_, nameOf(name));
            if (const pugi::xml_attribute first = node.first_attribute()) {
                copyAttributes(copy, first);
            }
            path_[depth] = &copy;  // what lies deeper is overwritten before it is read
            return true;
        }
        return copyText(node);
    }

    void copyAttributesOf(SOAPElement& element, pugi::xml_node source) {
        if (const pugi::xml_attribute first = source.first_attribute()) {
            copyAttributes(element, first);
        }
    }

    SOAPRefusal refusal = SOAPRefusal::NONE;

private:
    bool refuse(SOAPRefusal why) {
        refusal = why;
        return false;
    }

    __attribute__((noinline)) bool copyText(pugi::xml_node& node) {
        const pugi::xml_node_type type = node.type();
        if (type != pugi::node_pcdata && type != pugi::node_cdata) {
            return true;  // none is kept with these options; skipped should one be
        }
        if (++nodes_ > nodeCap_) {
            return refuse(SOAPRefusal::TOO_MANY_ELEMENTS);
        }
        const auto depth = static_cast<std::size_t>(this->depth()) + 1;
        path_[depth - 1]->addText(arena_, node.value());
        return true;
    }

    // A part's worth at a time.
    __attribute__((noinline)) void copyAttributes(SOAPElement& element, pugi::xml_attribute first) {
        pugi::xml_attribute a = first;
        while (a) {
            std::size_t count = 0;
            for (; a && count < kPart; a = a.next_attribute()) {
                part_[count++] = {nameOf(a.name()), a.value()};
            }
            element.setAttributes(arena_, std::span(part_.data(), count));
        }
    }

    static constexpr std::size_t kPart = 64;
    SOAPElement::Arena& arena_;
    const std::size_t nodeCap_;
    std::size_t nodes_ = 1;
    // The element at each depth on the way to the current node.
    std::vector<SOAPElement*> path_;
    // Attributes of the element at hand, as pugixml holds them.
    std::array<SOAPElement::AttributeText, kPart> part_;
};

}  // namespace

std::string SOAPUtils::elementToString(const SOAPElement& node) {
    std::string out;
    write(out, node);
    return out;
}

std::size_t SOAPUtils::maxReplyBytes() noexcept {
    return replyBytes.load();
}

void SOAPUtils::setMaxReplyBytes(std::size_t bytes) noexcept {
    replyBytes.store(bytes);
}

std::size_t SOAPUtils::maxReplyElements() noexcept {
    return replyNodes.load();
}

void SOAPUtils::setMaxReplyElements(std::size_t nodes) noexcept {
    replyNodes.store(nodes);
}

std::unique_ptr<SOAPElement> SOAPUtils::parse(std::string_view xml) {
    return read(xml).root;
}

SOAPReadResult SOAPUtils::read(std::string_view xml) {
    return read(xml, maxReplyBytes(), maxReplyElements());
}

SOAPReadResult SOAPUtils::read(std::string_view xml, std::size_t maxBytes, std::size_t nodeCap) {
    if (xml.size() > maxBytes) {
        return refused(SOAPRefusal::TOO_LARGE);
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        return refused(refusalOf(result, xml));
    }
    const pugi::xml_node rootSource = document.document_element();
    if (!rootSource) {
        return refused(SOAPRefusal::NOT_XML);
    }
    SOAPElement::Arena arena;
    auto root = SOAPElement::element(arena, rootSource.name());
    TreeCopy copy(arena, *root, nodeCap);
    copy.copyAttributesOf(*root, rootSource);
    pugi::xml_node walked = rootSource;
    if (!walked.traverse(copy) && copy.refusal != SOAPRefusal::NONE) {
        return refused(copy.refusal);
    }
    SOAPReadResult tree;
    tree.root = std::move(root);
    return tree;
}

}  // namespace vorn
