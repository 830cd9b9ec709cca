#include "transport/SOAPMessageHeader.h"

#include "vocabulary/AsciiCase.h"

namespace vorn {

namespace {
std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
}  // namespace

void SOAPMessageHeader::addMimeHeader(const std::string& name, const std::string& value) {
    if (AsciiCase::equalsIgnoreCase(trimBlanks(name), "content-type")) {
        return;
    }
    mimeExtraHeader_[name] = value;
}

}  // namespace vorn
