/*
 * Cleans a launch text and tells from its flags which input channel it came by. Both functions
 * work on the text alone and keep no state.
 */
#include "app/launch/LaunchChannel.h"

#include <optional>

namespace vorn {

namespace {

bool hasFlag(std::string_view text, std::string_view flag) {
    // The search starts at index 1, so a text that is just "&push=1" has no flag while "x&push=1"
    // has one.
    return text.size() > 1 && text.find(flag, 1) != std::string_view::npos;
}

}  // namespace

std::string LaunchChannel::normalized(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n\f\v");
    std::string out(text.substr(first, last - first + 1));
    constexpr std::string_view kDev = "kelmar-dev://";
    constexpr std::string_view kPlain = "kelmar://";
    // A text that starts otherwise is left alone, even if the development scheme occurs further
    // in.
    if (out.starts_with(kDev)) {
        // Each replacement shortens the text by 4 characters (13 to 9), and the search goes on
        // right behind the new scheme.
        for (std::size_t at = out.find(kDev); at != std::string::npos; at = out.find(kDev, at + kPlain.size())) {
            out.replace(at, kDev.size(), kPlain);
        }
    }
    return out;
}

VornInputType LaunchChannel::of(std::string_view text, bool scanned) {
    std::optional<VornInputType> explicitChannel;
    // These three checks are not chained, so a later match overwrites an earlier one:
    // "x&type=app&type=qr" is native.
    if (hasFlag(text, "&type=qr")) {
        explicitChannel = VornInputType::VORN_INP_TYPE_IOS_QR_CODE;
    }
    if (hasFlag(text, "&type=web")) {
        explicitChannel = VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA;
    }
    if (hasFlag(text, "&type=app")) {
        explicitChannel = VornInputType::VORN_INP_TYPE_IOS_NATIVE;
    }
    if (explicitChannel) {
        return *explicitChannel;
    }
    if (hasFlag(text, "&push=1")) {
        return VornInputType::VORN_INP_TYPE_IOS_PUSH_NOTIFICATION;
    }
    if (hasFlag(text, "&eqr=1")) {
        return VornInputType::VORN_INP_TYPE_IOS_NATIVE;
    }
    return scanned ? VornInputType::VORN_INP_TYPE_IOS_QR_CODE : VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA;
}

}  // namespace vorn
