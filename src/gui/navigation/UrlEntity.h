#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// A URL taken apart into the part before its query and the query's
// parameters, which can be read, tested, removed and put together again.
// Parsing never fails: only a text with exactly one non-empty piece on each
// side of its "?" has parameters; pieces of the query split at "&" (empty ones
// dropped), each at its first "="; a value is URL-decoded (a "+" becomes a
// blank) and then every blank becomes "+". A piece that cannot be decoded ends
// the parse, keeping what came before it.
class UrlEntity {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;  // in query order

    static UrlEntity parse(std::optional<std::string_view> text);

    const std::optional<std::string>& getUrl() const { return url_; }
    const std::string& getPrefix() const { return prefix_; }
    const Params& getParams() const { return params_; }
    Params& getParams() { return params_; }
    std::optional<std::string> getParam(std::string_view name) const;
    bool containsParam(std::string_view name) const;
    void removeParam(std::string_view name);

    // The prefix, then "?" or "&" before each parameter as name "=" and the
    // value URL-encoded (A-Z a-z 0-9 - . _ ~ kept).
    std::string stringValue() const;

private:
    void put(std::string name, std::string value);

    std::optional<std::string> url_;
    std::string prefix_;
    Params params_;
};

}  // namespace vorn
