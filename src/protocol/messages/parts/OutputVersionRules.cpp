#include "protocol/messages/parts/OutputVersionRules.h"

#include <array>
#include <limits>

namespace vorn {

namespace {
#define VORN_OUTPUT_VERSION_RULE_ROW(name, first, last) OutputVersionRules::Row{#name, first, last},
constexpr std::array kRows{VORN_OUTPUT_VERSION_RULE_ROWS(VORN_OUTPUT_VERSION_RULE_ROW)};
#undef VORN_OUTPUT_VERSION_RULE_ROW
}  // namespace

std::span<const OutputVersionRules::Row> OutputVersionRules::table() { return kRows; }

bool OutputVersionRules::applies(OutputVersionRule rule, std::int32_t outputVersion) {
    const Row& row = kRows[static_cast<std::size_t>(rule)];
    return (row.first < 0 || outputVersion >= row.first) && (row.last < 0 || outputVersion <= row.last);
}

std::int64_t OutputVersionRules::waitDelayMillis(std::int64_t delay, std::int32_t outputVersion) {
    if (delay <= 0) {
        return 0;
    }
    if (applies(OutputVersionRule::WAIT_DELAY_IN_MILLISECONDS, outputVersion)) {
        return delay;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    return delay > kMax / 1000 ? kMax : delay * 1000;
}

bool OutputVersionRules::secondaryUnusableUidStatus(std::int32_t outputVersion, std::int32_t secondaryOutputVersion) {
    return !(outputVersion >= 6 && secondaryOutputVersion < 6);
}

}  // namespace vorn
