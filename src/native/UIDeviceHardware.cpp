/*
 * Identifies the machine and turns hardware identifiers into readable model names. One path reads
 * an identifier from the firmware's product file and falls back to the kernel's machine name;
 * another looks a given identifier up in a fixed table. The two are independent: a caller passes
 * the result of the first to the second if it wants a model name. The host name is read
 * separately, straight from the system. No state is kept between calls.
 */
#include "native/UIDeviceHardware.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <utility>

namespace vorn {
namespace {

// In lookup order: the first row with the identifier wins.
constexpr std::pair<std::string_view, std::string_view> MODELS[] = {
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "iPhone 4"},
        {"iPhone3,3", "Verizon iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5 (GSM)"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5C (GSM)"},
        {"iPhone5,4", "iPhone 5C (GSM+CDMA)"},
        {"iPhone6,1", "iPhone 5S (GSM)"},
        {"iPhone6,2", "iPhone 5S (GSM+CDMA)"},
        {"iPhone7,1", "iPhone 6+"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s+"},
        {"iPhone8,4", "iPhone SE"},
        {"iPhone9,1", "iPhone 7"},
        {"iPhone9,3", "iPhone 7"},
        {"iPhone9,2", "iPhone 7+"},
        {"iPhone9,4", "iPhone 7+"},
        {"iPhone10,1", "iPhone 8"},
        {"iPhone10,4", "iPhone 8"},
        {"iPhone10,2", "iPhone 8+"},
        {"iPhone10,5", "iPhone 8+"},
        {"iPhone10,3", "iPhone X"},
        {"iPhone10,6", "iPhone X"},
        {"iPhone11,8", "iPhone XR"},
        {"iPhone11,2", "iPhone XS"},
        {"iPhone11,4", "iPhone XS MAX"},
        {"iPhone11,6", "iPhone XS MAX"},
        {"iPhone12,1", "iPhone 11"},
        {"iPhone12,3", "iPhone 11 Pro"},
        {"iPhone12,5", "iPhone 11 Pro Max"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,4", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad2,6", "iPad Mini (GSM)"},
        {"iPad2,7", "iPad Mini (GSM+CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (GSM+CDMA)"},
        {"iPad3,3", "iPad 3 (GSM)"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4 (GSM)"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"iPad4,1", "iPad Air (WiFi)"},
        {"iPad4,2", "iPad Air (Cellular)"},
        {"iPad4,3", "iPad Air"},
        {"iPad4,4", "iPad Mini 2G (WiFi)"},
        {"iPad4,5", "iPad Mini 2G (Cellular)"},
        {"iPad4,6", "iPad Mini 2G"},
        {"iPad4,7", "iPad Mini 3"},
        {"iPad4,8", "iPad Mini 3"},
        {"iPad4,9", "iPad Mini 3"},
        {"iPad5,1", "iPad Mini 4 (WiFi)"},
        {"iPad5,2", "iPad Mini 4 (LTE)"},
        {"iPad5,3", "iPad Air 2"},
        {"iPad5,4", "iPad Air 2"},
        {"iPad6,3", "iPad Pro 9.7"},
        {"iPad6,4", "iPad Pro 9.7"},
        {"iPad6,7", "iPad Pro 12.9"},
        {"iPad6,8", "iPad Pro 12.9"},
        {"iPad6,11", "iPad (5th Gen)"},
        {"iPad6,12", "iPad (5th Gen)"},
        {"iPad7,5", "iPad (6th Gen)"},
        {"iPad7,6", "iPad (6th Gen)"},
        {"iPad7,1", "iPad Pro 12.9 (2nd Gen)"},
        {"iPad7,2", "iPad Pro 12.9 (2nd Gen)"},
        {"iPad7,3", "iPad Pro 10.5"},
        {"iPad7,4", "iPad Pro 10.5"},
        {"iPad7,11", "iPad 7th Gen 10.2-inch (WiFi)"},
        {"iPad7,12", "iPad 7th Gen 10.2-inch (WiFi+Cellular)"},
        {"iPad8,1", "iPad Pro 3rd Gen (11 inch, WiFi)"},
        {"iPad8,2", "iPad Pro 3rd Gen (11 inch, 1TB, WiFi)"},
        {"iPad8,3", "iPad Pro 3rd Gen (11 inch, WiFi+Cellular)"},
        {"iPad8,4", "iPad Pro 3rd Gen (11 inch, 1TB, WiFi+Cellular)"},
        {"iPad8,5", "iPad Pro 3rd Gen (12.9 inch, WiFi)"},
        {"iPad8,6", "iPad Pro 3rd Gen (12.9 inch, 1TB, WiFi)"},
        {"iPad8,7", "iPad Pro 3rd Gen (12.9 inch, WiFi+Cellular)"},
        {"iPad8,8", "iPad Pro 3rd Gen (12.9 inch, 1TB, WiFi+Cellular)"},
        {"iPad11,1", "iPad mini 5th Gen (WiFi)"},
        {"iPad11,2", "iPad mini 5th Gen"},
        {"iPad11,3", "iPad Air 3rd Gen (WiFi)"},
        {"iPad11,4", "iPad Air 3rd Gen"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
};

// Strips blanks and line ends from both ends. Text made only of these gives an empty string, which
// the caller takes as no name at all.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    // For "  X1 \r" first is 2 and last is 3, so the length is 3 - 2 + 1 = 2 and "X1" remains.
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string UIDeviceHardware::platformString(std::string_view hardwareId) {
    // A plain scan from the top: "iPhone9,3" ends at its row with "iPhone 7", while "iPhone99,1"
    // passes every row and is returned as it came.
    for (const auto& [id, model] : MODELS) {
        if (id == hardwareId) {
            return std::string(model);
        }
    }
    return std::string(hardwareId);
}

std::string UIDeviceHardware::platform(const std::string& productNameFile) {
    std::ifstream in(productNameFile);
    std::string line;
    // A file that cannot be opened and one without any content both fail here and lead to the
    // kernel's name; neither is reported as an error.
    if (in && std::getline(in, line)) {
        line = trimmed(std::move(line));
        // A first line of blanks counts as no product name, so callers don't get an empty
        // identifier.
        if (!line.empty()) {
            return line;
        }
    }
    struct utsname names {};
    if (::uname(&names) == 0) {
        // On a 64-bit PC this gives "Linux x86_64". The prefix keeps it from matching the table's
        // "x86_64" row, so platformString returns it unchanged instead of "Simulator".
        return std::string("Linux ") + names.machine;
    }
    return "Linux";
}

std::optional<std::string> UIDeviceHardware::deviceName() {
    std::array<char, 256> name{};
    // One byte less than the array is offered, and the array starts zeroed, so the last byte stays
    // zero and the text is terminated even when a name fills all 255 bytes. An empty name is
    // treated like a failed call.
    if (::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') {
        return std::nullopt;
    }
    // Copies up to the first zero byte, not the whole array.
    return std::string(name.data());
}

}  // namespace vorn
