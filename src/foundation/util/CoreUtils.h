#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/run/Sleeper.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// Shared helpers: URL query parameters, substring replacement, shuffling,
// safe file names, placeholder filling, polling with a time-out, sleeping and
// the browser-control domain test. Waiting goes through the installed
// `sleeper` (a thread sleeper when none is installed).
class CoreUtils {
public:
    // The awaited condition of `waitFor`.
    class Guard {
    public:
        virtual ~Guard() = default;
        virtual bool isFinished() = 0;
    };

    using Params = std::unordered_map<std::string, std::string>;

    static Installed<Sleeper> sleeper;

    // The parameters of the URL's query: names as written, values decoded
    // with every space turned into "+"; a later name wins. A query that does
    // not decode (escapes that are no UTF-8) counts as invalid: logged, and
    // no parameters at all.
    static Params retrieveURLParams(std::optional<std::string_view> url);
    // The same, and the names given more than once, each once, in the order
    // their second value came.
    static Params retrieveURLParams(std::optional<std::string_view> url, std::vector<std::string>* repeated);
    // Wipes every value (a launch text's are its keys) and empties the map.
    static void wipe(Params& params) noexcept;

    static std::string replaceString(std::string_view source, std::string_view pattern,
                                     std::string_view replacement);
    // Replaces until no occurrence is left. An empty pattern changes nothing; a
    // replacement that holds the pattern would never end and raises
    // IllegalArgumentException.
    static std::string replaceAll(std::string_view source, std::string_view pattern, std::string_view replacement);

    // A new array with the same values in an unpredictable order (drawn from
    // the system's cryptographic generator).
    static std::vector<std::int32_t> shuffleArray(std::span<const std::int32_t> values);

    // Escapes every UTF-16 unit below 32, above 126, and "/", ".", "\" and "_"
    // as "_" and at least two lower-case hex digits.
    static std::string toFileName(std::string_view name);

    // Fills "{0}", "{1}", ... of the template from the texts in braces of
    // `values` ("{a}{b}"); every occurrence of a placeholder is filled.
    static std::string messageFormatString(std::string_view templateText, std::string_view values);

    // Asks the guard at once, then after every sleep of `interval` ms, until it
    // answers true, the slept time would pass `timeout`, or 1000 polls.
    static bool waitFor(std::int64_t interval, std::int64_t timeout, Guard& guard);
    static bool waitFor(std::int64_t interval, std::int64_t timeout, const std::function<bool()>& finished);
    static bool waitFor(std::int64_t interval, std::int64_t timeout, const std::function<bool()>& finished,
                        Sleeper& sleeper);

    static void ThreadSleep(std::int64_t milliseconds);

    // Whether the URL is one of the domain's: the domain is either a bare
    // scheme ("http" admits http and https URLs with a host) or a URL prefix
    // whose scheme, host, port and path the URL must match, the path ending at
    // a segment boundary ("/app" admits "/app/x" and "/app?q", not
    // "/app-other"). URLs with user information or a ".." path segment are
    // refused; "*" matches nothing.
    static bool checkBrowserControlDomain(std::optional<std::string_view> url,
                                          std::optional<std::string_view> domain);

private:
    static Sleeper& currentSleeper(std::shared_ptr<Sleeper>& hold);
};

}  // namespace vorn
