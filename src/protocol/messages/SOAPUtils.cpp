#include "protocol/messages/SOAPUtils.h"

#include <pugixml.hpp>

#include <utility>
#include <vector>

namespace vorn {

namespace {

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
    for (const auto& attribute : source.attributes()) {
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

std::unique_ptr<SOAPElement> SOAPUtils::parse(std::string_view xml) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        return nullptr;
    }
    const pugi::xml_node rootSource = document.document_element();
    if (!rootSource) {
        return nullptr;
    }
    // Copied without recursion, so that the depth check comes before any cost.
    auto root = copyElement(rootSource);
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
            switch (child.type()) {
                case pugi::node_element: {
                    if (frame.depth + 1 > MAX_DEPTH) {
                        return nullptr;
                    }
                    SOAPElement& copy = frame.target->addChild(copyElement(child));
                    pending.push_back({child, &copy, frame.depth + 1});
                    break;
                }
                case pugi::node_pcdata:
                case pugi::node_cdata:
                    frame.target->addChild(SOAPElement::textNode(child.value()));
                    break;
                default:
                    break;  // comments, processing instructions, declarations
            }
        }
    }
    return root;
}

}  // namespace vorn
