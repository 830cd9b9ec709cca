/*
 * Turns negotiated versions, return codes and algorithm names into the decisions of the local
 * link. The functions keep no state of their own; only the three settings are shared, as atomics
 * that can be changed one by one while a link runs. Both algorithm checks go through one
 * normalised spelling, so they accept the same digests.
 */
#include "objects/link/VornCoreLocalLinkRules.h"

#include <algorithm>
#include <initializer_list>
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
    // Hyphens go wherever they stand, so "HMAC-SHA-256" becomes "hmacsha256", the form
    // isAcceptedHmac cuts its prefix from.
    std::string key = AsciiCase::lower(name);
    std::erase(key, '-');
    return key;
}

bool isAcceptedKey(const std::string& key) { return key == "sha256" || key == "sha384" || key == "sha512"; }

}  // namespace

std::int64_t VornCoreLocalLinkRules::stepDelayMillis(std::int32_t delay, std::int32_t outVersion,
                                                     std::int32_t secondaryOutVersion) {
    // With both versions at 6 a delay counts in seconds; a 7 on either side makes it milliseconds.
    const bool millis = outVersion > STEP_MILLIS_OUT_ABOVE_VERSION ||
                        secondaryOutVersion >= STEP_MILLIS_SECONDARY_FROM_VERSION;
    // The wait record's conversion: milliseconds from version index 7 on.
    const std::int64_t converted = VornCoreWaitControlRecord::delayMillis(delay, millis ? 7 : 0);
    // A negative cap counts as 0, since clamp needs a lower bound that is not above the upper one.
    // With the default cap, 90'000 becomes 60'000.
    return std::clamp<std::int64_t>(converted, 0, std::max<std::int64_t>(getLinkPauseCapMillis(), 0));
}

std::optional<VornCoreMessageCode> VornCoreLocalLinkRules::otherSideEnd(VornReturnCode status, VornReturnCode factor) {
    using RetCode = VornReturnCode;
    const auto among = [](RetCode code, std::initializer_list<RetCode::Id> codes) {
        return std::find(codes.begin(), codes.end(), code.id()) != codes.end();
    };
    if (status == RetCode::VORN_RC_NAU) {
        return VornCoreMessageCode::OTHER_DEVICE_CANCELLED;
    }
    // A factor that failed its verification, told as the status or beside it.
    const bool wrongFactor = among(factor, {RetCode::VORN_RC_KO, RetCode::VORN_RC_LLF, RetCode::VORN_RC_WLF});
    // Tested before the general failures because BLR, KO and ERR stand in both lists: KO beside a
    // factor of LLF is a wrong code, KO beside OK a failed device.
    if (among(status, {RetCode::VORN_RC_LLF, RetCode::VORN_RC_WLF}) ||
        (wrongFactor && among(status, {RetCode::VORN_RC_BLR, RetCode::VORN_RC_KO, RetCode::VORN_RC_ERR}))) {
        return VornCoreMessageCode::WRONG_PERSONAL_CODE;
    }
    if (among(status, {RetCode::VORN_RC_BLR, RetCode::VORN_RC_KO, RetCode::VORN_RC_ERR, RetCode::VORN_RC_URM,
                       RetCode::VORN_RC_EOP, RetCode::VORN_RC_GRR, RetCode::VORN_RC_DGR, RetCode::VORN_RC_RHE,
                       RetCode::VORN_RC_SCE, RetCode::VORN_RC_SPE, RetCode::VORN_RC_DSV})) {
        return VornCoreMessageCode::OTHER_DEVICE_FAILED;
    }
    return std::nullopt;
}

bool VornCoreLocalLinkRules::isAcceptedDigest(std::string_view name) { return isAcceptedKey(digestKey(name)); }

bool VornCoreLocalLinkRules::isAcceptedHmac(std::string_view name) {
    std::string key = digestKey(name);
    if (!key.starts_with("hmac")) {
        return false;
    }
    // What follows the prefix must be an accepted digest, so a bare "hmac" leaves an empty key and
    // is refused.
    return isAcceptedKey(key.substr(4));
}

}  // namespace vorn
