#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The application's user agent as a value the web engine takes: it accepts
// only products ("name/version") and comments ("(...)") as a header allows,
// so the trailing "KELMAR;" and the version become one comment,
// "(KELMAR;<version>)", the two still side by side for a server that looks
// for them. Characters a header or a comment cannot hold are dropped.
class UserAgentHeader {
public:
    static constexpr std::string_view MARK = "KELMAR;";

    static std::string engineValue(std::string_view agent);
};

}  // namespace vorn
