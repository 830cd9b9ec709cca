#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// One record of the provider history, as the end of a run writes it.
struct VornProviderHistoryEntry {
    enum class Status { GREEN, ORANGE, RED };

    std::string id;                          // decimal text, never blank
    std::optional<std::string> name;         // the provider's identifier
    Status status = Status::RED;
    std::int64_t timestampMillis = 0;        // UTC
    std::optional<std::int32_t> reason;
    std::optional<std::string> messageCode;  // value string of the run's message code

    bool operator==(const VornProviderHistoryEntry&) const = default;
};

}  // namespace vorn
