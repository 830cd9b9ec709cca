/*
 * Maps each platform to a fixed name and back, and looks up the one whose name the installed
 * display reports.
 */
#include "app/launch/Platform.h"

#include "platform/display/Display.h"

namespace vorn {

std::string_view Platform::getValue() const {
    switch (id_) {
        case ANDROID:
            return "and";
        case IOS:
            return "ios";
        case WP:
            return "wp8";
        case EMULATOR:
            return "win";
    }
    // Reached only by an id outside the enum, which a cast could make.
    return "";
}

const std::vector<Platform>& Platform::values() {
    static const std::vector<Platform> all = {ANDROID, IOS, WP, EMULATOR};
    return all;
}

std::optional<Platform> Platform::forName(std::string_view name) {
    for (const Platform& platform : values()) {
        // The comparison is exact, case included: "ios" is found, "iOS" is not.
        if (platform.getValue() == name) {
            return platform;
        }
    }
    return std::nullopt;
}

std::optional<Platform> Platform::getCurrent() {
    const auto display = Display::ref.get();
    if (!display) {
        return std::nullopt;
    }
    return forName(display->getPlatformName());
}

}  // namespace vorn
