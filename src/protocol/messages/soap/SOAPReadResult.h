#pragma once

#include <memory>
#include <string_view>

#include "protocol/messages/soap/SOAPElement.h"

namespace vorn {

// Why a text gave no message tree.
enum class SOAPRefusal {
    NONE,
    NOT_XML,            // no element at all, or markup that is broken before the end
    TRUNCATED,          // the text stops inside the document
    TOO_DEEP,           // elements nested deeper than SOAPUtils::MAX_DEPTH
    TOO_LARGE,          // longer than SOAPUtils::maxReplyBytes()
    TOO_MANY_ELEMENTS,  // more nodes than SOAPUtils::maxReplyElements()
};

// The outcome of reading a text: the root, or why there is none. The reason
// names only the kind of fault, never the text's content, so it can be logged.
struct SOAPReadResult {
    std::unique_ptr<SOAPElement> root;
    SOAPRefusal refusal = SOAPRefusal::NONE;

    explicit operator bool() const noexcept { return root != nullptr; }
    // "not XML", "truncated", "too deep", "too large", "too many elements";
    // empty for a tree.
    std::string_view reason() const noexcept;
};

}  // namespace vorn
