#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// Tests on texts from outside (scanned codes, URLs) and the URL of an
// identity server's protocol endpoint.
class UriHelper {
public:
    UriHelper() = delete;

    static constexpr std::string_view CALLBACK_PREFIX = "kelmar://callback";
    // The longest launch text taken, in bytes, on every channel: the largest
    // QR code holds 4296 characters, a real launch text a few hundred; a
    // longer one is a bad launch text, refused before anything is made of it.
    static constexpr std::size_t LAUNCH_TEXT_BOUND = 8192;
    static constexpr std::string_view R3_PATH = "/VUX/services/R3";
    // The client's store listings: the Android store address and the App
    // Store path fragment.
    static constexpr std::array<std::string_view, 2> STORE_LINKS = {
        "play.google.com/store/apps/details?id=com.kelmar.vorn",
        "/app/kelmar-vorn/id1000000000",
    };

    // Whether the text is a launch URL as outside texts give one: it contains
    // the callback prefix anywhere (case-sensitive) and is within the bound.
    static bool isUriValid(std::string_view uri);
    // Whether the text contains one of the store links anywhere.
    static bool containsUriWebsite(std::string_view uri);
    // The URL itself when the endpoint path occurs in it after its first
    // character; otherwise the URL with the path appended.
    static std::string constructVuxR3Url(std::string_view url);
};

}  // namespace vorn
