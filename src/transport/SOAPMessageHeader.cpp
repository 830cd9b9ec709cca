#include "transport/SOAPMessageHeader.h"

#include "vocabulary/base/AsciiCase.h"

namespace vorn {

namespace {
// Blanks are the space and every control character below it (tab, CR, LF...).
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}
}  // namespace

void SOAPMessageHeader::addMimeHeader(const std::string& name, const std::string& value) {
    if (AsciiCase::equalsIgnoreCase(trimBlanks(name), "content-type")) {
        return;
    }
    mimeExtraHeader_[name] = value;
}

}  // namespace vorn
