/*
 * Answers questions about URLs by case-sensitive substring searches for the header's constants,
 * without parsing the URL.
 */
#include "foundation/text/UriHelper.h"

namespace vorn {

bool UriHelper::isUriValid(std::string_view uri) {
    return uri.size() <= LAUNCH_TEXT_BOUND && uri.find(CALLBACK_PREFIX) != std::string_view::npos;
}

bool UriHelper::containsUriWebsite(std::string_view uri) {
    for (const std::string_view link : STORE_LINKS) {
        if (uri.find(link) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::string UriHelper::constructVuxR3Url(std::string_view url) {
    const std::size_t at = url.find(R3_PATH);
    // A match at 0 has no server address in front of it and counts as absent.
    if (at != std::string_view::npos && at >= 1) {
        return std::string(url);
    }
    return std::string(url) + std::string(R3_PATH);
}

}  // namespace vorn
