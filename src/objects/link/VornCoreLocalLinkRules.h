#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vocabulary/protocol/VornCoreMessageCode.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// The protocol-version thresholds, the timing rules and the settings of the
// local link in one place. Versions are the negotiated version indexes of the
// run's server (out version) and of a secondary server.
class VornCoreLocalLinkRules {
public:
    // A wait cycle of the primary link does nothing while both versions are below this.
    static constexpr std::int32_t WAIT_CYCLE_FROM_VERSION = 5;
    // The user's server maps are synchronised in a wait cycle when either version is above this.
    static constexpr std::int32_t SYNC_MAPS_ABOVE_VERSION = 5;
    // The other replica server's map is fetched only when either version is above this.
    static constexpr std::int32_t REPLICA_MAP_ABOVE_VERSION = 5;
    // The identity's other servers are listed to the server when either version reaches this.
    static constexpr std::int32_t SERVER_LIST_FROM_VERSION = 10;
    // The home server and the missing shared secret are told when either version reaches this.
    static constexpr std::int32_t HOME_LIST_FROM_VERSION = 10;
    // A status in the primary link's first request needs an out version from 6 on
    // or a secondary version above 5.
    static constexpr std::int32_t START_STATUS_FROM_VERSION = 6;
    static constexpr std::int32_t START_STATUS_SECONDARY_ABOVE_VERSION = 5;
    // The engine adds the link's anti-attack items from this out version on.
    static constexpr std::int32_t ANTI_ATTACK_FROM_VERSION = 4;
    // A link step's own wait delay is in milliseconds when the out version is
    // above 6 or the secondary version reaches 7; in seconds otherwise.
    static constexpr std::int32_t STEP_MILLIS_OUT_ABOVE_VERSION = 6;
    static constexpr std::int32_t STEP_MILLIS_SECONDARY_FROM_VERSION = 7;

    // Polling the replica home server after a redirection: a pause before each
    // poll, and at most this many further polls after the first.
    static constexpr std::int64_t HOME_POLL_PAUSE_MILLIS = 1000;
    static constexpr std::int32_t MAX_WAIT_ROUNDS = 10;

    // Bounds of a new random link secret, in bytes.
    static constexpr std::int32_t MIN_LOCAL_KEY_SIZE = 16;
    static constexpr std::int32_t MAX_LOCAL_KEY_SIZE = 64;

    // The local connection to a second installation selected by "Connection".
    static constexpr std::string_view USB_CONNECTION = "USB";

    // --- settings
    // One pause of a link step at most (default 60 s).
    static std::int64_t getLinkPauseCapMillis() { return linkPauseCapMillis_.load(); }
    static void setLinkPauseCapMillis(std::int64_t millis) { linkPauseCapMillis_.store(millis); }
    // The deadline of the loops the link runs itself (default 10 minutes).
    static std::int64_t getLinkDeadlineMillis() { return linkDeadlineMillis_.load(); }
    static void setLinkDeadlineMillis(std::int64_t millis) { linkDeadlineMillis_.store(millis); }
    // The most rounds of those loops (default 600).
    static std::int32_t getLinkRoundCap() { return linkRoundCap_.load(); }
    static void setLinkRoundCap(std::int32_t rounds) { linkRoundCap_.store(rounds); }

    static constexpr std::int64_t DEFAULT_LINK_PAUSE_CAP_MILLIS = 60'000;
    static constexpr std::int64_t DEFAULT_LINK_DEADLINE_MILLIS = 600'000;
    static constexpr std::int32_t DEFAULT_LINK_ROUND_CAP = 600;

    // --- rules
    // A wait delay of a link step in milliseconds: none below 1, seconds or
    // milliseconds by the versions, computed in 64 bits and capped by the setting.
    static std::int64_t stepDelayMillis(std::int32_t delay, std::int32_t outVersion, std::int32_t secondaryOutVersion);
    // The digests the link accepts for its values: SHA-256, SHA-384, SHA-512.
    static bool isAcceptedDigest(std::string_view name);
    // The HMACs the link accepts for its ids and keys: those of the accepted digests.
    static bool isAcceptedHmac(std::string_view name);
    // What the user is told when the room says the other side ended the link
    // with `status` (its factor's outcome `factor` beside it, when it sent
    // one): the other device cancelled, a personal code was wrong, or the
    // link failed there. None for a status that ends nothing, or whose own
    // message says more (a room's time-out).
    static std::optional<VornCoreMessageCode> otherSideEnd(VornReturnCode status, VornReturnCode factor);
    static bool isAcceptedLocalKeySize(std::int32_t size) {
        return size >= MIN_LOCAL_KEY_SIZE && size <= MAX_LOCAL_KEY_SIZE;
    }

private:
    static std::atomic<std::int64_t> linkPauseCapMillis_;
    static std::atomic<std::int64_t> linkDeadlineMillis_;
    static std::atomic<std::int32_t> linkRoundCap_;
};

}  // namespace vorn
