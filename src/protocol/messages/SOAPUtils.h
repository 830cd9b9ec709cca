#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "protocol/messages/SOAPElement.h"

namespace vorn {

// The XML text form of message trees, both ways.
class SOAPUtils {
public:
    // Deeper documents are refused: no message nests more than a few levels.
    static constexpr std::size_t MAX_DEPTH = 64;

    // The node's XML text: start and end tag for every element, attributes in
    // write order, "&" and "<" escaped (and '"' in attribute values), nothing
    // between tags and no declaration.
    static std::string elementToString(const SOAPElement& node);

    // The document's first root element, tags exactly as written, entity
    // references decoded, text and CDATA as text children; null when the text
    // is no well-formed XML or nests deeper than MAX_DEPTH.
    static std::unique_ptr<SOAPElement> parse(std::string_view xml);
};

}  // namespace vorn
