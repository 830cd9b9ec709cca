#pragma once

#include <string>
#include <string_view>

#include "vocabulary/client/VornInputType.h"

namespace vorn {

// The channel a launch text came by, read from its flags, and the text as
// the login processor takes it.
class LaunchChannel {
public:
    LaunchChannel() = delete;

    // Trimmed of surrounding white space; the development scheme
    // "kelmar-dev://" becomes "kelmar://" throughout.
    static std::string normalized(std::string_view text);

    // "&type=qr", "&type=web" and "&type=app" name the channel (a later one in
    // this list wins); without one "&push=1" means a push notification, then
    // "&eqr=1" the native channel, then a scanned text the QR channel, else
    // the URI channel. Flags count from the second character on.
    static VornInputType of(std::string_view text, bool scanned);
};

}  // namespace vorn
