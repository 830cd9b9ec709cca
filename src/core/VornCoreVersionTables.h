#pragma once

#include <array>
#include <string_view>

namespace vorn {

// The interface and parameter versions the client accepts, as the protocol
// engine lists them: 13 entries each, "UNKNOWN" first and last.
struct VornCoreVersionTables {
    static constexpr std::array<std::string_view, 13> R2_INTERFACE{
        "UNKNOWN", "1.0", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "UNKNOWN"};
    static constexpr std::array<std::string_view, 13> R3_INTERFACE{
        "UNKNOWN", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.8", "1.9", "1.10", "UNKNOWN"};
    static constexpr std::array<std::string_view, 13> SECURITY_PARAMETERS{
        "UNKNOWN", "1.0", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.2", "1.2", "UNKNOWN"};
    // Every service provider.
    static constexpr std::u16string_view SPID_WILDCARD = u"*";
};

}  // namespace vorn
