#include "protocol/messages/SOAPUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <iterator>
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

std::unique_ptr<SOAPElement> copyElement(const pugi::xml_node& source) {
    auto element = std::make_unique<SOAPElement>(source.name());
    const auto attributes = source.attributes();
    element->reserveAttributes(static_cast<std::size_t>(std::distance(attributes.begin(), attributes.end())));
    for (const auto& attribute : attributes) {
        element->setAttribute(attribute.name(), attribute.value());
    }
    return element;
}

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
    // Copied without recursion, so that the depth check comes before any cost.
    auto root = copyElement(rootSource);
    std::size_t nodes = 1;
    struct Frame {
        pugi::xml_node source;
        SOAPElement* target;
        std::size_t depth;
    };
    std::vector<Frame> pending{{rootSource, root.get(), 1}};
    while (!pending.empty()) {
        const Frame frame = pending.back();
        pending.pop_back();
        for (const auto& child : frame.source.children()) {
            const pugi::xml_node_type type = child.type();
            if (type != pugi::node_element && type != pugi::node_pcdata && type != pugi::node_cdata) {
                continue;  // comments, processing instructions, declarations
            }
            if (++nodes > nodeCap) {
                return refused(SOAPRefusal::TOO_MANY_ELEMENTS);
            }
            if (type == pugi::node_element) {
                if (frame.depth + 1 > MAX_DEPTH) {
                    return refused(SOAPRefusal::TOO_DEEP);
                }
                SOAPElement& copy = frame.target->addChild(copyElement(child));
                pending.push_back({child, &copy, frame.depth + 1});
            } else {
                frame.target->addChild(SOAPElement::textNode(child.value()));
            }
        }
    }
    SOAPReadResult tree;
    tree.root = std::move(root);
    return tree;
}

}  // namespace vorn
