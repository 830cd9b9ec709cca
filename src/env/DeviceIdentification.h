#pragma once

#include <optional>
#include <string>

namespace vorn {

// The text that describes this installation's device to the servers:
// "manufacturer=..##model=..##product=..##usb=..##os=.." and, when set,
// "##buildversion=.." and "##buildnumber=..". Absent values are written
// "null". The operating system and the build texts are process-wide, set
// once at start-up.
class DeviceIdentification {
public:
    DeviceIdentification();

    static DeviceIdentification newInstance() { return DeviceIdentification(); }

    void setManufacturer(std::optional<std::string> v) { manufacturer_ = std::move(v); }
    void setModel(std::optional<std::string> v) { model_ = std::move(v); }
    void setProduct(std::optional<std::string> v) { product_ = std::move(v); }
    std::string stringValue();
    std::string serialize() { return stringValue(); }

    // Clears the flags, then marks the system as iOS.
    static void setiOS();
    static void setBuildVersion(std::optional<std::string> v);
    static void setBuildNumber(std::optional<std::string> v);
    static void unsetAll();

private:
    static std::optional<std::string> currentOs();

    std::optional<std::string> manufacturer_;
    std::optional<std::string> model_;
    std::optional<std::string> product_;
    std::optional<std::string> usb_ = std::string("no");
    std::optional<std::string> os_;
};

}  // namespace vorn
