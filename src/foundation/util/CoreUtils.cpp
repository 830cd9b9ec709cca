/*
 * Gathers stateless helpers around one shared setting, the installed sleeper. Query parsing cuts
 * the URL into views, decodes each value and wipes intermediate copies, ending in either a full
 * map or an empty one. The polling overloads all end in the one that takes an explicit sleeper,
 * and the others look that sleeper up first. The domain test parses both texts with the same
 * strict parser and then compares them part by part, refusing whatever does not parse.
 */
#include "foundation/util/CoreUtils.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "foundation/bytes/SecureBytes.h"
#include "foundation/log/Log.h"
#include "foundation/records/MappingUtils.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/URLDecoder.h"
#include "foundation/text/Utf8Check.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NullPointerException.h"
#include "platform/run/ThreadSleeper.h"

namespace vorn {

Installed<Sleeper> CoreUtils::sleeper;

namespace {

// Bounds the polling when the interval is 0, because the slept time then never reaches the
// time-out.
constexpr std::int32_t kPollLimit = 1000;

// Keeps a reference to the function, not a copy, so the function must outlive the guard. In
// `waitFor` it is a parameter and the guard a local, which ensures that.
class FunctionGuard : public CoreUtils::Guard {
public:
    explicit FunctionGuard(const std::function<bool()>& finished) : finished_(finished) {}
    bool isFinished() override { return finished_(); }

private:
    const std::function<bool()>& finished_;
};

// k uniform in [0, bound], without modulo bias.
std::uint32_t uniformUpTo(std::uint32_t bound) {
    const std::uint64_t range = std::uint64_t{bound} + 1;
    // The largest multiple of `range` within 2^32; draws at or above it are thrown away so that
    // each remainder is equally likely. For bound 2 the range is 3 and the limit 4294967295, so a
    // single value is redrawn. The arithmetic is 64-bit because both range and limit can reach
    // 2^32.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
    for (;;) {
        unsigned char raw[4];
        // A failed generator raises instead of letting the unfilled bytes serve as a random
        // number.
        if (RAND_bytes(raw, sizeof raw) != 1) {
            throw RuntimeException(std::string("random generator failed"));
        }
        const std::uint64_t r = (std::uint64_t{raw[0]} << 24) | (std::uint64_t{raw[1]} << 16) |
                                (std::uint64_t{raw[2]} << 8) | std::uint64_t{raw[3]};
        if (r < limit) {
            return static_cast<std::uint32_t>(r % range);
        }
    }
}

// The project's own exceptions carry an optional message, read through getMessage; other
// exceptions give their what() text.
std::optional<std::string> messageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error)) {
        return own->getMessage();
    }
    return std::string(error.what());
}

// The views point into the text given to `parseUrl`, so that text must outlive the parts. A
// missing or empty port leaves `port` unset, and an IPv6 host keeps its brackets.
struct UrlParts {
    std::string_view scheme;
    std::string_view host;
    std::optional<std::uint32_t> port;
    std::string_view rest;  // path, query and fragment
};

bool isSchemeChar(char c, bool first) {
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isBareScheme(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A dot is legal in a scheme but refused here, so that a host name such as "example.com"
        // is not taken for a bare scheme.
        if (!isSchemeChar(text[i], i == 0) || text[i] == '.') return false;
    }
    return true;
}

bool isHostChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool isIpv6Char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == ':' || c == '.';
}

// Whether the path (before any query or fragment) holds a ".." segment, the
// dots written plainly or as "%2e".
bool hasDotDotSegment(std::string_view rest) {
    const std::string_view path = rest.substr(0, rest.find_first_of("?#"));
    std::size_t start = 0;
    // The `<=` lets the segment after a final "/" be looked at too; `start` then becomes size + 1
    // and ends the loop.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view segment = path.substr(start, end - start);
        int dots = 0;
        bool onlyDots = true;
        while (!segment.empty() && onlyDots) {
            if (segment.front() == '.') {
                segment.remove_prefix(1);
                ++dots;
            } else if (segment.size() >= 3 && segment[0] == '%' && segment[1] == '2' &&
                       (segment[2] == 'e' || segment[2] == 'E')) {
                segment.remove_prefix(3);
                ++dots;
            } else {
                onlyDots = false;
            }
        }
        // Exactly two dots count: "%2e." is a hit, while "..." and "..b" are ordinary names.
        if (onlyDots && dots == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// scheme "://" [host [":" port]] rest. No user information, host of
// letters, digits, "-", "." and "_" or a bracketed IPv6 address.
std::optional<UrlParts> parseUrl(std::string_view url) {
    UrlParts parts;
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeChar(url[i], i == 0)) return std::nullopt;
    }
    parts.scheme = url.substr(0, colon);
    if (url.substr(colon + 1, 2) != "//") return std::nullopt;
    const std::string_view afterSlashes = url.substr(colon + 3);
    // The authority ends at the first "/", "?" or "#", so an "@" or ":" further on belongs to the
    // rest and does not disturb the host or port.
    const std::size_t authorityEnd = afterSlashes.find_first_of("/?#");
    const std::string_view authority = afterSlashes.substr(0, authorityEnd);
    parts.rest = authorityEnd == std::string_view::npos ? std::string_view() : afterSlashes.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = authority.substr(0, close + 1);
        for (const char c : parts.host.substr(1, parts.host.size() - 2)) {
            if (!isIpv6Char(c)) return std::nullopt;
        }
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            // Only a port may follow the closing bracket. The address itself is checked for its
            // characters, not for its structure.
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        const std::size_t portColon = authority.find(':');
        parts.host = authority.substr(0, portColon);
        for (const char c : parts.host) {
            if (!isHostChar(c)) return std::nullopt;
        }
        if (portColon != std::string_view::npos) portText = authority.substr(portColon + 1);
    }
    if (!portText.empty()) {
        // Five digits at most keep the sum at 99999 or below, so it cannot overflow before the
        // range check.
        if (portText.size() > 5) return std::nullopt;
        std::uint32_t port = 0;
        for (const char c : portText) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (port > 65535) return std::nullopt;
        parts.port = port;
    }
    return parts;
}

}  // namespace

// `hold` shares ownership of an installed sleeper, so the returned reference stays valid even if
// another one is installed meanwhile. The caller must keep `hold` alive as long as it uses the
// reference. The fallback is a function-local static and needs no holding.
Sleeper& CoreUtils::currentSleeper(std::shared_ptr<Sleeper>& hold) {
    static ThreadSleeper threadSleeper;
    hold = sleeper.get();
    return hold ? *hold : threadSleeper;
}

namespace {

// The non-empty pieces of a text cut at one character, as views into it.
std::vector<std::string_view> piecesOf(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        // Empty pieces are dropped, so "a&&b" gives "a" and "b", and a leading or trailing
        // separator adds nothing.
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

}  // namespace

CoreUtils::Params CoreUtils::retrieveURLParams(std::optional<std::string_view> url) {
    return retrieveURLParams(url, nullptr);
}

CoreUtils::Params CoreUtils::retrieveURLParams(std::optional<std::string_view> url,
                                               std::vector<std::string>* repeated) {
    // A launch text's values are its keys: the query is read in place, and
    // every text made from a value on the way is wiped before it goes.
    Params params;
    try {
        if (!url) {
            throw NullPointerException(std::string("no URL"));
        }
        const std::vector<std::string_view> parts = piecesOf(*url, '?');
        // Exactly two non-empty pieces are needed: "h?a=1" is read, while "h", "h?" and
        // "h?a=1?b=2" give an empty map without an error being logged.
        if (parts.size() != 2) {
            return params;
        }
        for (const std::string_view pair : piecesOf(parts[1], '&')) {
            // Only the first "=" separates: "a=b=c" gives "b=c" for "a". Without any "=" the whole
            // piece is the name and the value is empty.
            const std::size_t equals = pair.find('=');
            std::string name(pair.substr(0, equals));
            std::string decoded = equals == std::string_view::npos
                                      ? std::string()
                                      : URLDecoder::decode(pair.substr(equals + 1), "UTF-8");
            // The decoder turns "+" into a space, and this turns it back, so a literal "+" in a
            // value survives. An escaped space, "%20", ends up as "+" as well.
            std::string value = replaceAll(decoded, " ", "+");
            SecureBytes::wipe(decoded);
            // Raw bytes must be text as much as escaped ones: a value that is
            // no UTF-8 would be escaped differently in every text made from it.
            if (!Utf8Check::isValid(value)) {
                SecureBytes::wipe(value);
                throw IllegalArgumentException(std::string("a query value is no valid UTF-8"));
            }
            // Inserts an empty value first, so that one lookup tells whether the name is new. If
            // it is not, `at` points to the earlier entry.
            const auto [at, added] = params.try_emplace(std::move(name));
            if (!added) {
                // The linear search keeps each name once in the list, however often it recurs.
                if (repeated != nullptr &&
                    std::find(repeated->begin(), repeated->end(), at->first) == repeated->end()) {
                    repeated->push_back(at->first);
                }
                // The old value is wiped before the assignment, which may release or reuse its
                // storage.
                SecureBytes::wipe(at->second);
            }
            at->second = std::move(value);
        }
    } catch (const std::exception& error) {
        // A query that does not read in full is refused whole: a partial map
        // would silently lack the parameters behind the fault.
        Log::e("CoreUtils", messageOf(error), error);
        // Values stored before the fault are wiped as well, and the list of repeated names is
        // emptied so that it agrees with the empty map.
        wipe(params);
        if (repeated != nullptr) {
            repeated->clear();
        }
    }
    return params;
}

// Wiping has to come before `clear`, which frees the strings. The names are not wiped.
void CoreUtils::wipe(Params& params) noexcept {
    for (auto& [name, value] : params) {
        SecureBytes::wipe(value);
    }
    params.clear();
}

// Replaces the first occurrence only. An empty pattern is found at 0, so the replacement is put in
// front of the source.
std::string CoreUtils::replaceString(std::string_view source, std::string_view pattern,
                                     std::string_view replacement) {
    const std::size_t found = source.find(pattern);
    if (found == std::string_view::npos) {
        return std::string(source);
    }
    std::string out;
    out.reserve(source.size() - pattern.size() + replacement.size());
    out.append(source.substr(0, found));
    out.append(replacement);
    out.append(source.substr(found + pattern.size()));
    return out;
}

std::string CoreUtils::replaceAll(std::string_view source, std::string_view pattern, std::string_view replacement) {
    // Must come before the containment test: an empty pattern is found in every replacement and
    // would raise. It also keeps `pattern.size() - 1` below from wrapping around.
    if (pattern.empty()) {
        return std::string(source);
    }
    if (replacement.find(pattern) != std::string_view::npos) {
        throw IllegalArgumentException(std::string("replacement contains the pattern"));
    }
    // Replacing the first occurrence again and again: a new first occurrence
    // can only begin where the last replacement's window begins, so the search
    // resumes there instead of at the start.
    std::string text(source);
    std::size_t from = 0;
    for (std::size_t found = text.find(pattern); found != std::string::npos; found = text.find(pattern, from)) {
        text.replace(found, pattern.size(), replacement);
        // Steps back by one less than the pattern's length, because a removal can join the text on
        // both sides into a new match. With "ab" replaced by nothing, "aabb" matches at 1, becomes
        // "ab", and the search from 0 finds the new match.
        from = found >= pattern.size() - 1 ? found - (pattern.size() - 1) : 0;
    }
    return text;
}

std::vector<std::int32_t> CoreUtils::shuffleArray(std::span<const std::int32_t> values) {
    std::vector<std::int32_t> copy(values.begin(), values.end());
    // A Fisher-Yates shuffle from the end: each position swaps with a random one at or before it.
    // For three values `j` is 2, then 1; an empty or single-element array skips the loop.
    for (std::size_t j = copy.size(); j-- > 1;) {
        const std::size_t k = uniformUpTo(static_cast<std::uint32_t>(j));
        std::swap(copy[k], copy[j]);
    }
    return copy;
}

std::string CoreUtils::toFileName(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (const char16_t unit : MappingUtils::toUtf16(name)) {
        const bool escaped = unit < 32 || unit > 126 || unit == u'/' || unit == u'.' || unit == u'\\' || unit == u'_';
        if (!escaped) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        out.push_back('_');
        // Pads to two digits: unit 10 becomes "_0a" and "/" becomes "_2f", while U+20AC takes four
        // digits, "_20ac".
        if (unit < 16) {
            out.push_back('0');
        }
        std::string digits;
        for (std::uint32_t v = unit; v != 0; v >>= 4) {
            digits.insert(digits.begin(), kHex[v & 0xF]);
        }
        // Unit 0 yields no digits in the loop, so its "0" is added here and, with the padding,
        // gives "_00".
        out += digits.empty() ? "0" : digits;
    }
    return out;
}

std::string CoreUtils::messageFormatString(std::string_view templateText, std::string_view values) {
    std::string result(templateText);
    std::int64_t i = 0;
    for (const std::string& argument : StringUtils::split(values, "{")) {
        const std::vector<std::string> parts = StringUtils::split(argument, "}");
        if (parts.empty()) {
            continue;
        }
        result = StringUtils::replace(result, "{" + std::to_string(i) + "}", parts.front());
        // The number advances only for a piece that gave a value, so a skipped piece uses up no
        // placeholder.
        ++i;
    }
    return result;
}

bool CoreUtils::waitFor(std::int64_t interval, std::int64_t timeout, Guard& guard) {
    // The lambda refers to `guard`, which is enough because the call finishes before this method
    // returns.
    return waitFor(interval, timeout, [&guard] { return guard.isFinished(); });
}

bool CoreUtils::waitFor(std::int64_t interval, std::int64_t timeout, const std::function<bool()>& finished) {
    std::shared_ptr<Sleeper> hold;
    return waitFor(interval, timeout, finished, currentSleeper(hold));
}

// Counts the requested sleep times, not the clock, so time spent in `finished` is not charged
// against the time-out. With interval 100 and time-out 250 it asks at 0, 100 and 200 and then
// gives up, since another sleep would reach 300.
bool CoreUtils::waitFor(std::int64_t interval, std::int64_t timeout, const std::function<bool()>& finished,
                        Sleeper& sleeper) {
    FunctionGuard guard(finished);
    // A negative interval counts as none: the slept time never grows.
    const std::int64_t step = interval < 0 ? 0 : interval;
    bool done = guard.isFinished();
    std::int64_t waited = 0;
    // Comparing with `timeout - waited` avoids the overflow that `waited + step` could cause for
    // huge values. With a negative time-out the loop never runs and the first answer stands.
    for (std::int32_t pollsLeft = kPollLimit; !done && step <= timeout - waited && pollsLeft > 0; --pollsLeft) {
        sleeper.sleepMillis(step);
        done = guard.isFinished();
        waited += step;
    }
    return done;
}

void CoreUtils::ThreadSleep(std::int64_t milliseconds) {
    std::shared_ptr<Sleeper> hold;
    // `hold` lives to the end of the method, so the sleeper cannot be destroyed during the sleep.
    currentSleeper(hold).sleepMillis(milliseconds);
}

bool CoreUtils::checkBrowserControlDomain(std::optional<std::string_view> url,
                                          std::optional<std::string_view> domain) {
    // The empty check on the domain is also what permits `back()` below.
    if (!url || url->empty() || !domain || domain->empty() || *domain == "*") {
        return false;
    }
    const std::optional<UrlParts> target = parseUrl(*url);
    if (!target || target->host.empty()) {
        return false;
    }
    std::string_view schemeOnly;
    // Both "http" and "http:" are read as a scheme alone.
    if (isBareScheme(*domain)) {
        schemeOnly = *domain;
    } else if (domain->back() == ':' && isBareScheme(domain->substr(0, domain->size() - 1))) {
        schemeOnly = domain->substr(0, domain->size() - 1);
    }
    if (!schemeOnly.empty()) {
        // The widening goes one way: "http" admits https URLs, but "https" does not admit http
        // ones. Schemes are compared case-sensitively.
        return target->scheme == schemeOnly || (schemeOnly == "http" && target->scheme == "https");
    }
    const std::optional<UrlParts> allowed = parseUrl(*domain);
    if (!allowed || allowed->scheme != target->scheme) {
        return false;
    }
    if (allowed->host.empty()) {
        return allowed->rest.empty() && !allowed->port;
    }
    if (!AsciiCase::equalsIgnoreCase(allowed->host, target->host)) {
        return false;
    }
    // Default ports are not filled in: a domain with ":443" refuses an https URL that writes no
    // port.
    if (allowed->port && allowed->port != target->port) {
        return false;
    }
    // The rest is compared as written and case-sensitively, including any query in the domain. An
    // empty rest admits every path.
    if (!target->rest.starts_with(allowed->rest)) {
        return false;
    }
    // The prefix ends at a boundary: "/app" admits "/app", "/app/x", "/app?q"
    // and "/app#f", never "/app-other".
    if (!allowed->rest.empty() && target->rest.size() > allowed->rest.size()) {
        const char last = allowed->rest.back();
        const char next = target->rest[allowed->rest.size()];
        const bool boundary = last == '/' || last == '?' || last == '#' || next == '/' || next == '?' || next == '#';
        if (!boundary) {
            return false;
        }
    }
    // Nor does a ".." segment lead out of the path again.
    return !hasDotDotSegment(target->rest);
}

}  // namespace vorn
