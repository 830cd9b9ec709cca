#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The form of an address that may be kept: in a tab's back list, the
// browsing history or the saved tabs. The login parameters authId, authKey,
// bindingKey and LocalLinkSecret (names compared ignoring ASCII case) are
// taken out with their values, wherever a parameter may start: after "?",
// "&" or "#", also in an address nested in a value, raw or percent-encoded
// once ("%3F", "%26", "%23", "%3D"). A value runs to the next separator of
// its own kind. What is left keeps its order; an empty query or fragment
// left behind loses its "?" or "#".
class RecordedUrl {
public:
    RecordedUrl() = delete;

    static std::string strip(std::string_view url);
    static std::optional<std::string> stripOptional(const std::optional<std::string>& url);

    static bool isLoginParameter(std::string_view name);
};

}  // namespace vorn
