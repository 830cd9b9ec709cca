#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// An address the control page sends back: "http://vorndirective" or
// "https://vorndirective" (host exactly that, either case; no user, no port;
// an empty path or "/"), then "?" and the query. A host that only contains the
// name, or the name anywhere else in an address, is not one. Values are
// percent-decoded once, as UTF-8 ("+" a blank); blanks stay blanks.
class DirectiveUrl {
public:
    static constexpr std::string_view HOST = "vorndirective";
    // The control page's own address, the one the control view may load.
    static constexpr std::string_view PAGE = "vorndirective://vorndirective";

    // Whether the address is on the directive host, whatever follows it;
    // such an address never goes to the network.
    static bool isDirective(std::string_view url);
    // Whether it is the control page (also with a final "/").
    static bool isControlPage(std::string_view url);
    // The query of a directive address; none for any other address and for
    // one without "?".
    static std::optional<DirectiveUrl> parse(std::string_view url);

    bool has(std::string_view name) const;
    // The decoded value of the last parameter of that name; none when there is
    // none or its value is no valid UTF-8 escape.
    std::optional<std::string> get(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> params_;
};

}  // namespace vorn
