/*
 * Scans generated HTML for inline handlers and scripts and turns them into a policy that allows
 * them by hash. collect gathers the texts, policy hashes them through hashSource and joins the
 * directives, and meta wraps the result in an element; originOf prepares the optional connect
 * origin. Nothing is kept between calls. collect must see the final markup, because a handler
 * changed by even one byte afterwards no longer matches its hash.
 */
#include "gui/pages/PageSecurityPolicy.h"

#include <algorithm>

#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "foundation/text/Utf8.h"
#include "gui/navigation/WebAddress.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool startsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view part) {
    return at + part.size() <= text.size() && AsciiCase::equalsIgnoreCase(text.substr(at, part.size()), part);
}

std::size_t findIgnoreCase(std::string_view text, std::size_t from, std::string_view part) {
    // Adding on the left instead of subtracting part.size() keeps a text shorter than part from
    // wrapping the unsigned bound.
    for (std::size_t i = from; i + part.size() <= text.size(); ++i) {
        if (startsWithIgnoreCase(text, i, part)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Character references as an attribute value holds them: the five the
// escaping writes, &apos; and numeric ones. Others stay as written.
std::string decodeReferences(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out.push_back(value[i]);
            continue;
        }
        const std::size_t semicolon = value.find(';', i);
        // Ten fits the longest form accepted below, #x with seven digits, and keeps a lone
        // ampersand from pairing with a distant semicolon.
        if (semicolon == std::string_view::npos || semicolon - i > 10) {
            out.push_back('&');
            continue;
        }
        const std::string_view name = value.substr(i + 1, semicolon - i - 1);
        std::optional<char32_t> cp;
        if (name == "amp") cp = U'&';
        else if (name == "lt") cp = U'<';
        else if (name == "gt") cp = U'>';
        else if (name == "quot") cp = U'"';
        else if (name == "apos") cp = U'\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            // Seven digits bound the value to 0xFFFFFFF, so stoul cannot overflow; values beyond
            // Unicode are dropped by the check below.
            if (!digits.empty() && digits.size() <= 7 &&
                std::all_of(digits.begin(), digits.end(), [hex](char c) {
                    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
                })) {
                cp = static_cast<char32_t>(std::stoul(std::string(digits), nullptr, hex ? 16 : 10));
            }
        }
        // A rejected reference yields just the ampersand and leaves i alone, so the rest is copied
        // as ordinary text: x&y;z comes out unchanged.
        if (!cp || *cp > 0x10FFFF || Utf8::isSurrogate(*cp) || *cp == 0) {
            out.push_back('&');
            continue;
        }
        Utf8::appendCodePoint(out, *cp);
        i = semicolon;
    }
    return out;
}

}  // namespace

// One forward pass: i marks where the next search for a tag starts, p walks inside the tag.
// Unterminated comments, tags and quotes run to the end of the input, so each branch moves forward
// and the loop ends.
PageSecurityPolicy::Inline PageSecurityPolicy::collect(std::string_view html) {
    Inline found;
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            break;
        }
        if (html.compare(lt, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", lt + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        std::size_t p = lt + 1;
        if (p < html.size() && (html[p] == '/' || html[p] == '!' || html[p] == '?')) {
            const std::size_t end = html.find('>', p);
            i = end == std::string_view::npos ? html.size() : end + 1;
            continue;
        }
        const std::size_t nameStart = p;
        while (p < html.size() && isAlnum(html[p])) {
            ++p;
        }
        // A '<' without a letter or digit after it, as in a < b, is plain text.
        if (p == nameStart) {
            i = lt + 1;
            continue;
        }
        const std::string tag = AsciiCase::lower(html.substr(nameStart, p - nameStart));
        bool hasSrc = false;
        // Attributes up to the end of the tag.
        while (p < html.size() && html[p] != '>') {
            if (isSpace(html[p]) || html[p] == '/') {
                ++p;
                continue;
            }
            // A stray '=' gives an empty name here but is consumed below as the start of a value,
            // so the loop still advances.
            const std::size_t attrStart = p;
            while (p < html.size() && !isSpace(html[p]) && html[p] != '=' && html[p] != '>' && html[p] != '/') {
                ++p;
            }
            const std::string name = AsciiCase::lower(html.substr(attrStart, p - attrStart));
            while (p < html.size() && isSpace(html[p])) {
                ++p;
            }
            std::string_view value;
            if (p < html.size() && html[p] == '=') {
                ++p;
                while (p < html.size() && isSpace(html[p])) {
                    ++p;
                }
                // Inside quotes a '>' belongs to the value and must not end the tag, as in a
                // handler that compares a>b.
                if (p < html.size() && (html[p] == '\'' || html[p] == '"')) {
                    const char quote = html[p];
                    const std::size_t end = html.find(quote, p + 1);
                    const std::size_t stop = end == std::string_view::npos ? html.size() : end;
                    value = html.substr(p + 1, stop - p - 1);
                    p = end == std::string_view::npos ? html.size() : end + 1;
                } else {
                    const std::size_t valueStart = p;
                    while (p < html.size() && !isSpace(html[p]) && html[p] != '>') {
                        ++p;
                    }
                    value = html.substr(valueStart, p - valueStart);
                }
            }
            if (name.size() > 2 && name.compare(0, 2, "on") == 0) {
                // The browser hashes the attribute after decoding its references, so the hash has
                // to be taken from the decoded text.
                found.handlers.push_back(decodeReferences(value));
            } else if (name == "src") {
                hasSrc = true;
            }
        }
        i = p < html.size() ? p + 1 : html.size();
        if (tag == "script" || tag == "style") {
            // The '>' is left out so that an end tag with blanks before it also matches. Scanning
            // resumes at the end tag itself, which the next round skips like other closing tags.
            const std::string closing = "</" + tag;
            const std::size_t end = findIgnoreCase(html, i, closing);
            const std::size_t stop = end == std::string_view::npos ? html.size() : end;
            if (tag == "script" && !hasSrc && stop > i) {
                found.scripts.emplace_back(html.substr(i, stop - i));
            }
            i = stop;
        }
    }
    return found;
}

std::string PageSecurityPolicy::hashSource(std::string_view text) {
    const OptBytes digest = VornCryptoServices::doDigest(Bytes(text.begin(), text.end()), "SHA-256");
    return "'sha256-" + Base64::encode(digest.value_or(Bytes())) + "'";
}

std::string PageSecurityPolicy::policy(const Inline& found, const std::optional<std::string>& connectOrigin) {
    const std::string scheme(SCHEME_SOURCE);
    std::vector<std::string> hashes;
    // Ten buttons with the same handler add one source, not ten.
    const auto addHash = [&hashes](const std::string& text) {
        std::string source = hashSource(text);
        if (std::find(hashes.begin(), hashes.end(), source) == hashes.end()) {
            hashes.push_back(std::move(source));
        }
    };
    for (const auto& handler : found.handlers) {
        addHash(handler);
    }
    for (const auto& script : found.scripts) {
        addHash(script);
    }
    std::string scripts = "script-src " + scheme;
    // Without this keyword the hashes apply to script elements but not to handler attributes.
    if (!found.handlers.empty()) {
        scripts += " 'unsafe-hashes'";
    }
    for (const auto& hash : hashes) {
        scripts += " " + hash;
    }
    std::string connect = "connect-src " + scheme;
    if (connectOrigin) {
        connect += " " + *connectOrigin;
    }
    // form-action and base-uri do not fall back to default-src, so they need their own 'none'.
    return "default-src 'none'; " + scripts + "; style-src " + scheme + " 'unsafe-inline'; font-src " + scheme +
           " data:; img-src " + scheme + " data:; " + connect +
           "; form-action 'none'; base-uri 'none'; frame-src 'none'";
}

// The policy goes in unescaped: its own keywords and hashes use single quotes, and a connect
// origin must hold no double quote.
std::string PageSecurityPolicy::meta(const std::string& policy) {
    return "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\" />";
}

std::optional<std::string> PageSecurityPolicy::originOf(std::string_view url) {
    const auto address = WebAddress::split(url);
    if (!address || address->authority.empty() || address->authority.find('@') != std::string_view::npos) {
        return std::nullopt;
    }
    for (const char c : address->authority) {
        if (!isAlnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') {
            return std::nullopt;
        }
    }
    return AsciiCase::lower(address->scheme) + "://" + AsciiCase::lower(address->authority);
}

}  // namespace vorn
