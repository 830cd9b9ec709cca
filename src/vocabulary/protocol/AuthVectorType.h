#pragma once

#include <cstddef>
#include <cstdint>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The items of an authentication vector, "CORE/..." for what the protocol core
// produces and "VPO/..." for local factors and management methods. The value
// strings enter the signature transcript and, for the three new-reference
// items, a decryption IV, byte for byte. Legacy numbers 8 and 9 are shared;
// a lookup finds the earlier item. AUTH_VECTOR_UNUSED carries INT32_MIN, the
// mark local-factor records use for a missing index.
#define VORN_AUTH_VECTOR_TYPE_ROWS(X)                                                         \
    X(AUTH_VECTOR_ITEM_UNKNOWN, nullptr, -1)                                                  \
    X(AUTH_VECTOR_ITEM_CORE_BINDING, "CORE/Binding", 0)                                       \
    X(AUTH_VECTOR_ITEM_PERSONAL_FACTOR, "VPO/LocalFactor", 1)                                 \
    X(AUTH_VECTOR_ITEM_COMFORT_FACTOR, "VPO/ComfortFactor", 2)                                \
    X(AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK, "CORE/AttackCheck", 3)                              \
    X(AUTH_VECTOR_ITEM_CORE_ANTICOPY, "CORE/Anticopy", 4)                                     \
    X(AUTH_VECTOR_ITEM_LOCAL_LINK_K, "VPO/LocalLinkK", 5)                                     \
    X(AUTH_VECTOR_ITEM_LOCAL_LINK_PK, "VPO/LocalLinkPK", 6)                                   \
    X(AUTH_VECTOR_ITEM_CORE_HW_CHECK, "CORE/HwCheck", 7)                                      \
    X(AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, "VPO/NewPersonalFactor", 8)                       \
    X(AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR, "VPO/NewComfortFactor", 9)                         \
    X(AUTH_VECTOR_ITEM_OLD_PERSONAL_FACTOR, "VPO/OldPersonalFactor", 8)                       \
    X(AUTH_VECTOR_ITEM_OLD_COMFORT_FACTOR, "VPO/OldComfortFactor", 9)                         \
    X(AUTH_VECTOR_ITEM_REPLICA_PERSONAL_FACTOR, "VPO/ReplicaPersonalFactor", 10)              \
    X(AUTH_VECTOR_ITEM_REPLICA_COMFORT_FACTOR, "VPO/ReplicaComfortFactor", 11)                \
    X(AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH, "CORE/OffLineAuth", 12)                            \
    X(AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH, "CORE/NewOffLineAuth", 13)                     \
    X(AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE, "CORE/HwCheckUpgrade", 14)                      \
    X(AUTH_VECTOR_ITEM_REPLICA_SOCKET_PERSONAL_FACTOR, "VPO/ReplicaSocketPersonalFactor", 15) \
    X(AUTH_VECTOR_ITEM_REPLICA_SOCKET_COMFORT_FACTOR, "VPO/ReplicaSocketComfortFactor", 16)   \
    X(AUTH_VECTOR_ITEM_CORE_TLS_CERTIFICATE_BINDING, "CORE/TlsCertBinding", -100)             \
    X(AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE, "CORE/R3TlsCertificate", -100)                \
    X(AUTH_VECTOR_ITEM_SMS_BINDING, "VPO/SmsBinding", -100)                                   \
    X(AUTH_VECTOR_ITEM_REPLICA_FACTOR, "VPO/ReplicaFactor", -100)                             \
    X(AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, "VPO/NewReplicaFactor", -100)                      \
    X(AUTH_VECTOR_ITEM_OLD_REPLICA_FACTOR, "VPO/OldReplicaFactor", -100)                      \
    X(AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR, "VPO/RevokedReplicaFactor", -100)              \
    X(AUTH_VECTOR_UNUSED, "UNUSED", INT32_MIN)

enum class AuthVectorTypeId : std::uint8_t { VORN_AUTH_VECTOR_TYPE_ROWS(VORN_ENUM_ID) };

class AuthVectorType : public EnumBase<AuthVectorType, AuthVectorTypeId> {
public:
    using enum AuthVectorTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The item as written in messages and records; absent for AUTH_VECTOR_ITEM_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The number older stored records use; -100 where the item has none.
    std::int32_t getOldValue() const { return row().oldValue; }

    // The first item whose value string equals `value` with only A-Z folded, else
    // AUTH_VECTOR_ITEM_UNKNOWN. A "##" secondary index must be cut off first.
    static AuthVectorType create(std::optional<std::string_view> value) { return byValue(value); }
    static AuthVectorType create(std::nullptr_t) = delete;  // an absent text is std::nullopt

    // The first item carrying `number`, else AUTH_VECTOR_ITEM_UNKNOWN.
    static AuthVectorType create(std::int32_t number) { return byNumber(number); }
};

}  // namespace vorn
