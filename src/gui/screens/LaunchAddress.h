#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The addresses the control and the content views both read: the load link
// of a page's button and the launch URL of a login.
class LaunchAddress {
public:
    static bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);
    // The target of a load link ("https://load?target", also with "/" before
    // the "?"), or none when the address is no load link.
    static std::optional<std::string> loadTarget(std::string_view url);
    // A launch URL counts at the start of the address or right after the
    // last "?INNER_URI=" marker; the address is cut to it.
    static std::optional<std::string> launchUrl(std::string_view url);
    // A launch text typed or pasted into an address bar, blanks around it
    // dropped: the launch URL it is, else none.
    static std::optional<std::string> typedLaunchUrl(std::string_view typed);
};

}  // namespace vorn
