#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// Where generic-password items live. An item is addressed by account,
// service, key name and, when given, access group; it holds one byte
// string. Every answer is a status code of the key store.
class KeychainStore {
public:
    static constexpr std::int32_t SUCCESS = 0;
    static constexpr std::int32_t DUPLICATE_ITEM = -25299;
    static constexpr std::int32_t ITEM_NOT_FOUND = -25300;
    static constexpr std::int32_t NOT_AVAILABLE = -25291;

    struct Item {
        std::string account;
        std::string service;
        std::string passwdKey;
        std::optional<std::string> accessGroup;
        bool operator==(const Item&) const = default;
    };

    virtual ~KeychainStore() = default;
    // DUPLICATE_ITEM when the item exists.
    virtual std::int32_t add(const Item& item, std::span<const std::uint8_t> value) = 0;
    // ITEM_NOT_FOUND when it does not.
    virtual std::int32_t update(const Item& item, std::span<const std::uint8_t> value) = 0;
    virtual std::int32_t find(const Item& item, OptBytes& value) = 0;
    virtual std::int32_t remove(const Item& item) = 0;
    // This application's items (never their values) and their removal.
    virtual std::int32_t list(std::vector<Item>& items) = 0;
    virtual std::int32_t removeAll() = 0;

    // The installed store; one that is never available when none is.
    static std::shared_ptr<KeychainStore> get();
    static Installed<KeychainStore> ref;
};

}  // namespace vorn
