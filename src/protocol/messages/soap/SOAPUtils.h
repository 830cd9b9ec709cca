#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "protocol/messages/soap/SOAPElement.h"
#include "protocol/messages/soap/SOAPReadResult.h"

namespace vorn {

// The XML text form of message trees, both ways, and the reader's caps.
class SOAPUtils {
public:
    // Deeper documents are refused: no message nests more than a few levels.
    static constexpr std::size_t MAX_DEPTH = 64;
    static constexpr std::size_t DEFAULT_MAX_REPLY_BYTES = std::size_t{1} << 20;
    // Real replies hold a few hundred nodes at most.
    static constexpr std::size_t DEFAULT_MAX_REPLY_ELEMENTS = 100000;

    // The longest text the reader accepts; the HTTP layer reads no longer
    // reply body either. Process-wide; start-up and tests set it.
    static std::size_t maxReplyBytes() noexcept;
    static void setMaxReplyBytes(std::size_t bytes) noexcept;
    // The most nodes (elements and text pieces) a read tree may hold.
    static std::size_t maxReplyElements() noexcept;
    static void setMaxReplyElements(std::size_t nodes) noexcept;

    // The node's XML text: start and end tag for every element, attributes in
    // write order, "&" and "<" escaped (and '"' in attribute values), nothing
    // between tags and no declaration.
    static std::string elementToString(const SOAPElement& node);

    // The document's first root element, tags exactly as written, entity
    // references decoded, text and CDATA as text children; or, for a text
    // that is no well-formed XML, is cut short, nests deeper than MAX_DEPTH or
    // exceeds a cap, no tree and the reason. The cost is linear in the text.
    static SOAPReadResult read(std::string_view xml);
    // The same with caps of the caller's own (a server reading requests).
    static SOAPReadResult read(std::string_view xml, std::size_t maxBytes, std::size_t maxElements);
    // The root of read(xml), null on any refusal.
    static std::unique_ptr<SOAPElement> parse(std::string_view xml);
};

}  // namespace vorn
