#pragma once

#include <string>

#include "native/KeychainStore.h"

namespace vorn {

// Generic passwords in the desktop's Secret Service, under a schema named
// by the application's identifier. Without a session bus or a service on
// it every call answers NOT_AVAILABLE: secrets never fall back to a file.
class LibsecretKeychainStore : public KeychainStore {
public:
    explicit LibsecretKeychainStore(std::string schemaName);

    std::int32_t add(const Item& item, std::span<const std::uint8_t> value) override;
    std::int32_t update(const Item& item, std::span<const std::uint8_t> value) override;
    std::int32_t find(const Item& item, OptBytes& value) override;
    std::int32_t remove(const Item& item) override;
    std::int32_t list(std::vector<Item>& items) override;
    std::int32_t removeAll() override;

    // Whether a Secret Service answers at all.
    bool isReachable();

private:
    std::int32_t store(const Item& item, std::span<const std::uint8_t> value);

    std::string schemaName_;
};

}  // namespace vorn
