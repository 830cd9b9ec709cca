#pragma once

#include <string_view>

namespace vorn {

// The check a server address named by another server passes before the core
// sends anything to it: an absolute http or https URL with a host, without
// user information, blanks or control characters, with a port (if any) of
// 1 to 65535. The transport's own URL check is the same rule over a full
// URL parser; this one serves the core, which links no HTTP library.
class VornCoreServerAddress {
public:
    static bool isAcceptable(std::string_view url);
};

}  // namespace vorn
