#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vorn {

// Tests on texts from outside (scanned codes, URLs) and the URL of an
// identity server's protocol endpoint.
class UriHelper {
public:
    UriHelper() = delete;

    static constexpr std::string_view CALLBACK_PREFIX = "kelmar://callback";
    static constexpr std::string_view R3_PATH = "/VUX/services/R3";
    // The client's store listings: the Android store address and the App
    // Store path fragment.
    static constexpr std::array<std::string_view, 2> STORE_LINKS = {
        "play.google.com/store/apps/details?id=com.kelmar.vorn",
        "/app/kelmar-vorn/id1000000000",
    };

    // Whether the text contains the callback prefix anywhere (case-sensitive).
    static bool isUriValid(std::string_view uri);
    // Whether the text contains one of the store links anywhere.
    static bool containsUriWebsite(std::string_view uri);
    // The URL itself when the endpoint path occurs in it after its first
    // character; otherwise the URL with the path appended.
    static std::string constructVuxR3Url(std::string_view url);
};

}  // namespace vorn
