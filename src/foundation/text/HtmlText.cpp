#include "foundation/text/HtmlText.h"

#include <array>
#include <cstddef>

#include "foundation/text/URLEncoder.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

void appendEscaped(std::string& out, char c) {
    switch (c) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        case '\'': out += "&#39;"; return;
        default: out.push_back(c); return;
    }
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Length of a well-formed character reference at the start of `text`
// ("&amp;", "&#39;", "&#x1F600;"), or 0.
std::size_t referenceLength(std::string_view text) {
    constexpr std::size_t kMaxBody = 32;
    if (text.size() < 3 || text[0] != '&') {
        return 0;
    }
    std::size_t p = 1;
    if (text[p] == '#') {
        ++p;
        const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
        if (hex) {
            ++p;
        }
        const std::size_t first = p;
        while (p < text.size() && p - first < 8 && (hex ? isHexDigit(text[p]) : isDigit(text[p]))) {
            ++p;
        }
        if (p == first) {
            return 0;
        }
    } else {
        if (!isAsciiLetter(text[p])) {
            return 0;
        }
        while (p < text.size() && p - 1 < kMaxBody && (isAsciiLetter(text[p]) || isDigit(text[p]))) {
            ++p;
        }
    }
    return (p < text.size() && text[p] == ';') ? p + 1 : 0;
}

// Length of a kept tag at the start of `text`, and its canonical form.
std::size_t keptTag(std::string_view text, std::string& canonical) {
    struct Form {
        std::string_view written;
        std::string_view canonical;
    };
    static constexpr std::array<Form, 12> kForms = {{
        {"<b>", "<b>"}, {"</b>", "</b>"}, {"<i>", "<i>"}, {"</i>", "</i>"}, {"<u>", "<u>"},
        {"</u>", "</u>"}, {"<p>", "<p>"}, {"</p>", "</p>"}, {"<br>", "<br>"}, {"<br/>", "<br/>"},
        {"<br />", "<br />"}, {"</br>", "<br>"},
    }};
    for (const Form& form : kForms) {
        if (text.size() >= form.written.size() &&
            AsciiCase::equalsIgnoreCase(text.substr(0, form.written.size()), form.written)) {
            canonical = form.canonical;
            return form.written.size();
        }
    }
    return 0;
}

bool mayStandInUrl(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) {
        return false;
    }
    switch (c) {
        case '"':
        case '\'':
        case '<':
        case '>':
        case '\\':
        case '`':
        case '{':
        case '}':
        case '|':
        case '^':
            return false;
        default:
            return true;
    }
}

void appendPercent(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0F]);
}

}  // namespace

std::string HtmlText::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        appendEscaped(out, c);
    }
    return out;
}

std::string HtmlText::quoted(std::string_view text) { return "'" + escape(text) + "'"; }

std::string HtmlText::scriptString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto unicode = [&out](unsigned code) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out.push_back(kLowerHex[(code >> shift) & 0x0F]);
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '<':
            case '>':
            case '&':
            case '\'':
                unicode(c);
                continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            unicode(c);
            continue;
        }
        // U+2028 and U+2029 end a line inside older script strings.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            unicode(static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
            i += 2;
            continue;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string HtmlText::handlerString(std::string_view text) { return escape(scriptString(text)); }

std::optional<std::string> HtmlText::httpUrl(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view scheme = url.substr(0, colon);
    if (!AsciiCase::equalsIgnoreCase(scheme, "http") && !AsciiCase::equalsIgnoreCase(scheme, "https")) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c == '%') {
            const bool escape = i + 2 < url.size() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]);
            if (escape) {
                out.push_back('%');
            } else {
                appendPercent(out, c);
            }
        } else if (mayStandInUrl(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            appendPercent(out, c);
        }
    }
    return out;
}

std::string HtmlText::queryValue(std::string_view value) { return URLEncoder::encode(value); }

std::string HtmlText::base64(std::string_view text) {
    for (const char c : text) {
        const bool fits = isAsciiLetter(c) || isDigit(c) || c == '+' || c == '/' || c == '=';
        if (!fits) {
            return {};
        }
    }
    return std::string(text);
}

std::string HtmlText::filterDialog(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    std::string canonical;
    std::size_t i = 0;
    while (i < html.size()) {
        const std::string_view rest = html.substr(i);
        if (rest[0] == '<') {
            if (const std::size_t length = keptTag(rest, canonical); length != 0) {
                out += canonical;
                i += length;
                continue;
            }
        } else if (rest[0] == '&') {
            if (const std::size_t length = referenceLength(rest); length != 0) {
                out.append(rest.substr(0, length));
                i += length;
                continue;
            }
        }
        appendEscaped(out, rest[0]);
        ++i;
    }
    return out;
}

}  // namespace vorn
