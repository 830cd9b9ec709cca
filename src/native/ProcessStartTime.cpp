#include "native/ProcessStartTime.h"

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace vorn {

std::optional<std::uint64_t> ProcessStartTime::startTicks(std::string_view statLine) {
    // "pid (comm) state ppid ...": the start time is the 22nd field; the
    // fields after the command name count from the last ")".
    const std::size_t close = statLine.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = statLine.substr(close + 1);
    constexpr int kFieldsAfterName = 20;  // state (3rd) to start time (22nd)
    std::string_view field;
    for (int i = 0; i < kFieldsAfterName; ++i) {
        const std::size_t begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) {
            return std::nullopt;
        }
        rest = rest.substr(begin);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        field = rest.substr(0, end);
        rest = rest.substr(end);
    }
    std::uint64_t ticks = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    if (error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return ticks;
}

std::optional<std::int64_t> ProcessStartTime::millisSinceStart() {
    std::ifstream in("/proc/self/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<std::uint64_t> ticks = startTicks(line);
    const long perSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    // The start time counts from boot, suspended time included.
    if (!ticks || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return std::nullopt;
    }
    const std::int64_t nowMillis = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    const auto startMillis = static_cast<std::int64_t>(*ticks * 1000 / static_cast<std::uint64_t>(perSecond));
    return nowMillis - startMillis;
}

}  // namespace vorn
