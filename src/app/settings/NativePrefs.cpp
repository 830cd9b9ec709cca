#include "app/settings/NativePrefs.h"

#include "platform/devices/DeviceManager.h"
#include "platform/storage/Preferences.h"

namespace vorn {

std::optional<std::string> NativePrefs::getAppName() {
    if (auto name = Preferences::getInstance()->get(Preferences::VORN_NAME)) {
        return name;
    }
    const auto device = DeviceManager::get();
    return device ? device->getCurrentDeviceName() : std::nullopt;
}

void NativePrefs::setAppVornName(const std::string& name) {
    const auto current = getAppName();
    if (current && *current == name) {
        return;
    }
    Preferences::getInstance()->set(Preferences::VORN_NAME, name);
}

std::int32_t NativePrefs::getAppColor() {
    return Preferences::getInstance()->getInt(Preferences::VORN_COLOR, DEFAULT_COLOR);
}

void NativePrefs::setAppVornColor(std::int32_t color) {
    if (color != getAppColor()) {
        Preferences::getInstance()->setInt(Preferences::VORN_COLOR, color);
    }
}

}  // namespace vorn
