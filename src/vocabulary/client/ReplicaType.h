#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The role of this installation in a replica pair, stored under
// "replicaType" by its value string ("Secondar" is the stored spelling).
#define VORN_REPLICA_TYPE_ROWS(X)                                    \
    X(REPLICA_TYPE_UNKNOWN, nullptr, -1)                             \
    X(REPLICA_TYPE_NONE, "NoReplica", 1)                             \
    X(REPLICA_TYPE_GLOBAL, "GlobalReplica", 2)                       \
    X(REPLICA_TYPE_LOCAL_PRIMARY_VORN, "LocalReplicaPrimaryVorn", 3) \
    X(REPLICA_TYPE_LOCAL_SECONDARY_VORN, "LocalReplicaSecondarVorn", 4)

enum class ReplicaTypeId : std::uint8_t { VORN_REPLICA_TYPE_ROWS(VORN_ENUM_ID) };

class ReplicaType : public EnumBase<ReplicaType, ReplicaTypeId> {
public:
    using enum ReplicaTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The stored form; absent for the unknown role.
    std::optional<std::string_view> getStringValue() const { return row().value; }

    // The first role whose value equals `text` ignoring ASCII case, else
    // REPLICA_TYPE_UNKNOWN.
    static ReplicaType create(std::optional<std::string_view> text) { return byValue(text); }
    static ReplicaType create(std::nullptr_t) = delete;  // an absent text is std::nullopt
};

}  // namespace vorn
