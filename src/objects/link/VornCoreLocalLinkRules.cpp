#include "objects/link/VornCoreLocalLinkRules.h"

#include <algorithm>
#include <string>

#include "core/records/VornCoreWaitControlRecord.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

std::atomic<std::int64_t> VornCoreLocalLinkRules::linkPauseCapMillis_{DEFAULT_LINK_PAUSE_CAP_MILLIS};
std::atomic<std::int64_t> VornCoreLocalLinkRules::linkDeadlineMillis_{DEFAULT_LINK_DEADLINE_MILLIS};
std::atomic<std::int32_t> VornCoreLocalLinkRules::linkRoundCap_{DEFAULT_LINK_ROUND_CAP};

namespace {

// "sha-256", "sha256" and the like as "sha256"; anything else unchanged.
std::string digestKey(std::string_view name) {
    std::string key = AsciiCase::lower(name);
    std::erase(key, '-');
    return key;
}

bool isAcceptedKey(const std::string& key) { return key == "sha256" || key == "sha384" || key == "sha512"; }

}  // namespace

std::int64_t VornCoreLocalLinkRules::stepDelayMillis(std::int32_t delay, std::int32_t outVersion,
                                                     std::int32_t secondaryOutVersion) {
    const bool millis = outVersion > STEP_MILLIS_OUT_ABOVE_VERSION ||
                        secondaryOutVersion >= STEP_MILLIS_SECONDARY_FROM_VERSION;
    // The wait record's conversion: milliseconds from version index 7 on.
    const std::int64_t converted = VornCoreWaitControlRecord::delayMillis(delay, millis ? 7 : 0);
    return std::clamp<std::int64_t>(converted, 0, std::max<std::int64_t>(getLinkPauseCapMillis(), 0));
}

bool VornCoreLocalLinkRules::isAcceptedDigest(std::string_view name) { return isAcceptedKey(digestKey(name)); }

bool VornCoreLocalLinkRules::isAcceptedHmac(std::string_view name) {
    std::string key = digestKey(name);
    if (!key.starts_with("hmac")) {
        return false;
    }
    return isAcceptedKey(key.substr(4));
}

}  // namespace vorn
