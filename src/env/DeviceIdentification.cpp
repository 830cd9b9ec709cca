#include "env/DeviceIdentification.h"

#include <mutex>

#include "vocabulary/client/VornType.h"

namespace vorn {

namespace {

struct SystemFlags {
    bool windows = false;
    bool tsWindows = false;
    bool mac = false;
    bool iOS = false;
    bool android = false;
    bool unix = false;
    bool unknown = true;
    std::optional<std::string> buildVersion;
    std::optional<std::string> buildNumber;
};

std::mutex& flagsMutex() {
    static std::mutex mutex;
    return mutex;
}

SystemFlags& flags() {
    static SystemFlags shared;
    return shared;
}

std::optional<std::string> valueOf(VornType type) {
    const auto value = type.getValue();
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

DeviceIdentification::DeviceIdentification() : os_(currentOs()) {}

std::optional<std::string> DeviceIdentification::currentOs() {
    std::lock_guard lock(flagsMutex());
    const SystemFlags& f = flags();
    if (f.tsWindows) {
        return valueOf(VornType::VT_TS_WINDOWS);
    }
    if (f.windows) {
        return valueOf(VornType::VT_WINDOWS);
    }
    if (f.mac) {
        return valueOf(VornType::VT_OSX);
    }
    if (f.iOS) {
        return valueOf(VornType::VT_IOS);
    }
    if (f.android) {
        return valueOf(VornType::VT_ANDROID);
    }
    if (f.unix) {
        return valueOf(VornType::VT_UNIX);
    }
    return valueOf(VornType::UNKNOWN);
}

std::string DeviceIdentification::stringValue() {
    os_ = currentOs();
    const auto show = [](const std::optional<std::string>& v) { return v ? *v : std::string("null"); };
    std::string out = "manufacturer=" + show(manufacturer_) + "##model=" + show(model_) + "##product=" +
                      show(product_) + "##usb=" + show(usb_) + "##os=" + show(os_);
    std::lock_guard lock(flagsMutex());
    if (flags().buildVersion) {
        out += "##buildversion=" + *flags().buildVersion;
    }
    if (flags().buildNumber) {
        out += "##buildnumber=" + *flags().buildNumber;
    }
    return out;
}

void DeviceIdentification::unsetAll() {
    std::lock_guard lock(flagsMutex());
    SystemFlags& f = flags();
    f.windows = f.tsWindows = f.mac = f.iOS = f.android = f.unix = f.unknown = false;
}

void DeviceIdentification::setiOS() {
    unsetAll();
    std::lock_guard lock(flagsMutex());
    flags().iOS = true;
}

void DeviceIdentification::setBuildVersion(std::optional<std::string> v) {
    std::lock_guard lock(flagsMutex());
    flags().buildVersion = std::move(v);
}

void DeviceIdentification::setBuildNumber(std::optional<std::string> v) {
    std::lock_guard lock(flagsMutex());
    flags().buildNumber = std::move(v);
}

}  // namespace vorn
