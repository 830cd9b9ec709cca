#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/ProtocolLabels.h"

namespace vorn {

// The client's version vocabulary: for each versioned interface and message
// element a table of 13 version texts indexed by the software-version index
// (0 unrecognised, 1 to 11 the generations oldest first, 12 the end marker),
// the client's own index and the version table of its synchronisation data.
struct VornCoreConstants {
    using VersionTable = std::array<std::string_view, 13>;

    static constexpr VersionTable R2_INTERFACE_VERSIONS{
        "UNKNOWN", "1.0", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "UNKNOWN"};
    // "1.8" stands at 8 and at 9: index 9 is never negotiated.
    static constexpr VersionTable R3_INTERFACE_VERSIONS{
        "UNKNOWN", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.8", "1.9", "1.10", "UNKNOWN"};
    static constexpr VersionTable LOCAL_INTERFACE_VERSIONS{
        "UNKNOWN", "1.0", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "UNKNOWN"};
    static constexpr VersionTable SPAR_VERSIONS{
        "UNKNOWN", "1.0", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.1", "1.2", "1.2", "UNKNOWN"};
    static constexpr VersionTable MGMT_VORN_VERSIONS{"UNKNOWN", "UNKNOWN", "UNKNOWN", "1.0", "1.0", "1.0", "1.0",
                                                     "1.0",     "1.0",     "1.0",     "1.0", "1.0", "UNKNOWN"};
    static constexpr VersionTable ENCRYPTED_ACTION_VERSIONS = MGMT_VORN_VERSIONS;
    static constexpr VersionTable AUTH_VECTOR_ITEM_VERSIONS = MGMT_VORN_VERSIONS;
    static constexpr VersionTable R3_BINDING_INTERFACE_VERSIONS{
        "UNKNOWN", "UNKNOWN", "UNKNOWN", "1.0", "1.0", "1.0", "1.1", "1.1", "1.2", "1.2", "1.3", "1.3", "UNKNOWN"};

    // The client's own generation.
    static constexpr std::int32_t CURRENT_SW_VERSION_INDEX = 10;

    // Versions of the client's synchronisation data: 0 unrecognised, 4 end marker.
    static constexpr std::array<std::string_view, 5> VORN_VERSIONS{"UNKNOWN", "1.0", "1.1", "1.2", "UNKNOWN"};
    static constexpr std::int32_t CURRENT_VORN_VERSION_INDEX = 3;
    static constexpr std::string_view CURRENT_VORN_VERSION = VORN_VERSIONS[CURRENT_VORN_VERSION_INDEX];

    // An allowed provider id that admits every provider.
    static constexpr std::u16string_view SPID_WILDCARD = u"*";
    // Turns the local-factor time lock's delay into milliseconds.
    static constexpr std::int32_t LOCK_DELAY_UNIT_MS = 1000;
    static constexpr std::string_view LF_SECRET_SYNC_CIPHER = "AES/CBC/NoPadding";
    // Mixed into the digest that refreshes a shared secret of synchronisation.
    static constexpr std::string_view SHARED_SECRET_UPDATE_LABEL = ProtocolLabels::SHARED_SECRET_UPDATE;

    // The table's entry at `index`; "UNKNOWN" outside 0 to 12.
    static std::string_view versionAt(const VersionTable& table, std::int32_t index);
    // Whether an element gated by `table` is written at `index`: its entry
    // there differs from the one at 0.
    static bool isElementPresent(const VersionTable& table, std::int32_t index);

    // The negotiated index of a server's R3 interface version: 0 when absent;
    // the first index from 1 whose entry equals the text; the client's own
    // index when none does (a match on the end marker included).
    static std::int32_t getCompatibleVersion(const std::optional<std::string>& version);
};

}  // namespace vorn
