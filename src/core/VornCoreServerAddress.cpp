#include "core/VornCoreServerAddress.h"

#include <cstdint>

#include "vocabulary/AsciiCase.h"

namespace vorn {

namespace {

bool hasControlOrBlank(std::string_view text) {
    for (const unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

bool isPort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) {
        return false;
    }
    std::int32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

}  // namespace

bool VornCoreServerAddress::isAcceptable(std::string_view url) {
    if (url.empty() || hasControlOrBlank(url)) {
        return false;
    }
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return false;
    }
    const std::string scheme = AsciiCase::lower(url.substr(0, separator));
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    const std::string_view rest = url.substr(separator + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
        return false;
    }
    std::string_view host = authority;
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && (after.front() != ':' || !isPort(after.substr(1)))) {
            return false;
        }
        return true;
    }
    const std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos) {
        if (!isPort(host.substr(colon + 1))) {
            return false;
        }
        host = host.substr(0, colon);
    }
    return !host.empty() && host.find(':') == std::string_view::npos;
}

}  // namespace vorn
