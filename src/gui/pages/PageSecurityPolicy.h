#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The Content-Security-Policy of a generated page. Nothing loads from outside
// the control scheme; scripts come only from the scheme, plus the inline
// handlers and inline scripts the page itself holds, each allowed by the
// SHA-256 of its text ('unsafe-hashes' for handlers), so a handler or script
// that outside text smuggled in does not run. Styles may also be inline;
// fonts and images may be data: URLs; the page may connect to the scheme and
// the workspace catalogue; forms, base addresses and frames are refused.
class PageSecurityPolicy {
public:
    PageSecurityPolicy() = delete;

    static constexpr std::string_view SCHEME_SOURCE = "vorndirective:";

    struct Inline {
        std::vector<std::string> handlers;  // on... attribute values, entities decoded
        std::vector<std::string> scripts;   // contents of <script> elements without src
    };

    // Reads the page's tags as a browser would for these two things; text
    // between tags is skipped, comments too, and the contents of script and
    // style elements are not read as markup.
    static Inline collect(std::string_view html);

    // "'sha256-" + Base64 of the SHA-256 of the UTF-8 text + "'".
    static std::string hashSource(std::string_view text);

    // The policy text; each distinct hash once, in page order.
    static std::string policy(const Inline& found, const std::optional<std::string>& connectOrigin);

    // <meta http-equiv="Content-Security-Policy" content="..." />
    static std::string meta(const std::string& policy);

    // "scheme://host[:port]" of an http(s) address; none for anything else.
    static std::optional<std::string> originOf(std::string_view url);
};

}  // namespace vorn
