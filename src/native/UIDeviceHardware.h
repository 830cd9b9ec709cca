#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// What the machine is: its hardware identifier and the model name for it.
class UIDeviceHardware {
public:
    UIDeviceHardware() = delete;

    // The model name for a hardware identifier, matched exactly (letter case
    // counts); an identifier the table does not know comes back unchanged.
    static std::string platformString(std::string_view hardwareId);

    // The machine's identifier: the product name the firmware gives (the
    // first line of `productNameFile`, trimmed), else "Linux " followed by
    // the kernel's machine name.
    static std::string platform(const std::string& productNameFile = "/sys/class/dmi/id/product_name");
    // The host name; none when the system gives none.
    static std::optional<std::string> deviceName();
};

}  // namespace vorn
