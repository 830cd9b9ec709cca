/*
 * Builds the key-store tags of an RSA pair from the application identifier, with one suffix shared
 * by both tags.
 */
#include "native/RsaHelper.h"

#include <cstdio>

#ifndef VORN_APP_ID
#define VORN_APP_ID "invalid.vorn.Vorn"
#endif

namespace vorn {

RsaHelper::RsaHelper() : privateTag_(basePrivateTag()), publicTag_(basePublicTag()) {}

std::string RsaHelper::basePrivateTag() { return std::string(VORN_APP_ID) + ".privatekey"; }

std::string RsaHelper::basePublicTag() { return std::string(VORN_APP_ID) + ".publickey"; }

std::string RsaHelper::timeSuffix(std::int64_t millis) {
    char text[48];
    // The value 1500 gives "1500.000000".
    std::snprintf(text, sizeof text, "%f", static_cast<double>(millis));
    return text;
}

void RsaHelper::retag(std::int64_t millis) {
    const std::string suffix = timeSuffix(millis);
    // Starts from the base tag, so a second call replaces the earlier suffix.
    privateTag_ = basePrivateTag() + suffix;
    publicTag_ = basePublicTag() + suffix;
}

}  // namespace vorn
