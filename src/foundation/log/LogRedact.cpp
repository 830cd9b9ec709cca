/*
 * Copies a URL in one pass from left to right and masks secret values on the way. After each
 * separator the scan tries to read a name followed by an equals sign, raw or encoded. If the name
 * is secret, the name and equals sign are copied and the value is skipped; otherwise the text is
 * copied as it stands. No state is kept between calls.
 */
#include "foundation/log/LogRedact.h"

#include <array>
#include <cstddef>

#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// "%3F", "%26", "%23" or "%3D" (either case) at `pos`.
bool isEncoded(std::string_view text, std::size_t pos, std::string_view escape) {
    // The length test guards `substr`, which throws for a position past the end; near the end of
    // the text the answer is simply false.
    return pos + 3 <= text.size() && AsciiCase::equalsIgnoreCase(text.substr(pos, 3), escape);
}

bool isEncodedSeparator(std::string_view text, std::size_t pos) {
    return isEncoded(text, pos, "%3F") || isEncoded(text, pos, "%26") || isEncoded(text, pos, "%23");
}

bool isRawSeparator(char c) { return c == '?' || c == '&' || c == '#'; }

bool containsIgnoreCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (AsciiCase::equalsIgnoreCase(text.substr(i, part.size()), part)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool LogRedact::isSecretName(std::string_view name) {
    // These match only as whole names, since "id" taken as a part would also hit "width". The
    // entries of `kParts` match anywhere in a name.
    static constexpr std::array<std::string_view, 4> kNames = {"textresult", "pin", "authId", "id"};
    static constexpr std::array<std::string_view, 3> kParts = {"key", "secret", "password"};
    for (const std::string_view known : kNames) {
        if (AsciiCase::equalsIgnoreCase(name, known)) {
            return true;
        }
    }
    for (const std::string_view part : kParts) {
        if (containsIgnoreCase(name, part)) {
            return true;
        }
    }
    return false;
}

std::string LogRedact::url(LogText url) {
    if (!url.present()) {
        return "null";
    }
    const std::string_view text = url.orNull();
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // True at the start, so a bare parameter list is covered too: "pin=12" becomes "pin=***".
    bool nameMayStart = true;
    while (i < text.size()) {
        if (nameMayStart) {
            // One try per separator. If this stayed set, "xpin=5" would be tried again from its
            // second character and masked as "pin".
            nameMayStart = false;
            std::size_t end = i;
            while (end < text.size() && isNameChar(text[end])) {
                ++end;
            }
            const bool rawEquals = end < text.size() && text[end] == '=';
            const bool encodedEquals = !rawEquals && isEncoded(text, end, "%3D");
            if (end > i && (rawEquals || encodedEquals) && isSecretName(text.substr(i, end - i))) {
                std::size_t value = end + (rawEquals ? 1 : 3);
                out.append(text.substr(i, value - i));
                std::size_t stop = value;
                // An encoded separator ends the value only if the equals sign was encoded too, as
                // in a nested URL: "u=a%3Fpin%3D12%26x%3D3" becomes "u=a%3Fpin%3D***%26x%3D3".
                while (stop < text.size() && text[stop] != '&' && text[stop] != '#' &&
                       !(encodedEquals && isEncodedSeparator(text, stop))) {
                    ++stop;
                }
                // An empty value gets no mask, so the log still shows that it was empty.
                if (stop > value) {
                    out += MASK;
                }
                // Resumes on the separator itself, so that the next round copies it and lets a new
                // name start.
                i = stop;
                continue;
            }
        }
        if (isRawSeparator(text[i])) {
            out.push_back(text[i]);
            ++i;
            nameMayStart = true;
        } else if (isEncodedSeparator(text, i)) {
            out.append(text.substr(i, 3));
            i += 3;
            nameMayStart = true;
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

}  // namespace vorn
