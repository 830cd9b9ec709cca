#include "protocol/messages/soap/MessageFields.h"

#include "protocol/messages/parts/UnlimitedTokenType.h"
#include "protocol/messages/soap/XmlNamespaces.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

// Each limit element declares the prefixes it uses itself; "ns1" resolves to
// the service namespace through the operation element.
void MessageFields::writeLimitValue(SOAPElement& parent, std::string_view name, const std::string& value, bool time) {
    auto element = std::make_unique<SOAPElement>(std::string(name), std::string_view(value));
    element->setAttribute("xmlns:xsi", std::string(XmlNamespaces::XML_SCHEMA_INSTANCE));
    if (AsciiCase::lower(value) == UnlimitedTokenType(UnlimitedTokenType::UNLIMITED).value()) {
        element->setAttribute("xsi:type", "ns1:unlimitedTokenType");
    } else if (time) {
        element->setAttribute("xmlns:s5", std::string(XmlNamespaces::XML_SCHEMA));
        element->setAttribute("xsi:type", "s5:long");
    } else {
        element->setAttribute("xmlns:s7", std::string(XmlNamespaces::XML_SCHEMA));
        element->setAttribute("xsi:type", "s7:int");
    }
    parent.addChild(std::move(element));
}

}  // namespace vorn
