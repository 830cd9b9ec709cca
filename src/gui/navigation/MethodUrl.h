#pragma once

#include <string_view>

namespace vorn {

// Whether a page lies under the address of a server method: the same scheme,
// host and port (scheme and host in any letter case), then the method's path
// as a prefix that ends at a segment boundary ("/app" covers "/app",
// "/app/x", "/app?q" and "/app#f", not "/app-other"). Only http and https
// addresses match; a method address with user information matches nothing.
class MethodUrl {
public:
    MethodUrl() = delete;

    enum class PathCase { EXACT, IGNORED };

    static bool covers(std::string_view methodUrl, std::string_view pageUrl, PathCase pathCase = PathCase::EXACT);
};

}  // namespace vorn
