#pragma once

#include <string_view>

namespace vorn {

// The fixed namespace names of the SOAP messages; the service namespace itself
// is a setting of the transport.
struct XmlNamespaces {
    static constexpr std::string_view SOAP_ENVELOPE = "http://www.w3.org/2003/05/soap-envelope";
    static constexpr std::string_view XML_SCHEMA = "http://www.w3.org/2001/XMLSchema";
    static constexpr std::string_view XML_SCHEMA_INSTANCE = "http://www.w3.org/2001/XMLSchema-instance";
};

}  // namespace vorn
