#include "foundation/text/RecordedUrl.h"

#include <array>
#include <cstddef>

#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

bool isEncoded(std::string_view text, std::size_t pos, std::string_view escape) {
    return pos + 3 <= text.size() && AsciiCase::equalsIgnoreCase(text.substr(pos, 3), escape);
}

// The length of a separator at `pos` (0 when none): "?", "&", "#" raw, or
// their escapes once encoded.
std::size_t separatorAt(std::string_view text, std::size_t pos, bool encoded) {
    if (pos >= text.size()) {
        return 0;
    }
    const char c = text[pos];
    if (c == '?' || c == '&' || c == '#') {
        return 1;
    }
    if (encoded && (isEncoded(text, pos, "%3F") || isEncoded(text, pos, "%26") || isEncoded(text, pos, "%23"))) {
        return 3;
    }
    return 0;
}

bool isAmpersand(std::string_view separator) { return separator == "&" || AsciiCase::equalsIgnoreCase(separator, "%26"); }

}  // namespace

bool RecordedUrl::isLoginParameter(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kNames = {"authId", "authKey", "bindingKey", "LocalLinkSecret"};
    for (const std::string_view known : kNames) {
        if (AsciiCase::equalsIgnoreCase(name, known)) {
            return true;
        }
    }
    return false;
}

std::string RecordedUrl::strip(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The separator written last, so a parameter dropped right after "?"
    // hands the "?" to the one that follows instead of its "&".
    std::string_view pending;
    bool inQuery = false;
    bool nameMayStart = false;
    bool removed = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (nameMayStart) {
            nameMayStart = false;
            std::size_t end = i;
            while (end < text.size() && isNameChar(text[end])) {
                ++end;
            }
            const bool rawEquals = end < text.size() && text[end] == '=';
            const bool encodedEquals = !rawEquals && isEncoded(text, end, "%3D");
            if (end > i && (rawEquals || encodedEquals) && isLoginParameter(text.substr(i, end - i))) {
                std::size_t stop = end + (rawEquals ? 1 : 3);
                while (stop < text.size() && text[stop] != '&' && text[stop] != '#' &&
                       !(encodedEquals && separatorAt(text, stop, true) == 3)) {
                    ++stop;
                }
                removed = true;
                i = stop;
                const std::size_t next = separatorAt(text, i, encodedEquals);
                if (isAmpersand(pending)) {
                    out.resize(out.size() - pending.size());
                } else if (next > 0 && isAmpersand(text.substr(i, next))) {
                    // The "?" or "#" before stays for the next parameter.
                    i += next;
                    nameMayStart = true;
                    continue;
                } else {
                    out.resize(out.size() - pending.size());
                }
                pending = {};
                continue;
            }
        }
        if (text[i] == '?' || text[i] == '#') {
            inQuery = true;
        }
        const std::size_t sep = inQuery ? separatorAt(text, i, true) : 0;
        if (sep > 0) {
            pending = text.substr(i, sep);
            out.append(pending);
            i += sep;
            nameMayStart = true;
            continue;
        }
        pending = {};
        out.push_back(text[i]);
        ++i;
    }
    return removed ? out : std::string(text);
}

std::optional<std::string> RecordedUrl::stripOptional(const std::optional<std::string>& url) {
    if (!url) {
        return std::nullopt;
    }
    return strip(std::string_view(*url));
}

}  // namespace vorn
