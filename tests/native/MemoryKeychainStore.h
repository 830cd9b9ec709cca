/*
 * Stands in for a platform key store in tests by keeping items and their bytes in a vector under
 * one mutex. Built as unavailable, it answers NOT_AVAILABLE to every operation, which lets tests
 * exercise that path.
 */
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "native/KeychainStore.h"

namespace vorn::test {

// A key store in memory, or one that is not available.
class MemoryKeychainStore : public KeychainStore {
public:
    explicit MemoryKeychainStore(bool available = true) : available_(available) {}

    std::int32_t add(const Item& item, std::span<const std::uint8_t> value) override {
        std::lock_guard lock(mutex_);
        if (!available_) {
            return NOT_AVAILABLE;
        }
        // Refusing a second entry keeps items unique, which the lookup in at relies on.
        if (at(item) != nullptr) {
            return DUPLICATE_ITEM;
        }
        items_.emplace_back(item, Bytes(value.begin(), value.end()));
        return SUCCESS;
    }
    std::int32_t update(const Item& item, std::span<const std::uint8_t> value) override {
        std::lock_guard lock(mutex_);
        if (!available_) {
            return NOT_AVAILABLE;
        }
        Bytes* kept = at(item);
        if (kept == nullptr) {
            return ITEM_NOT_FOUND;
        }
        kept->assign(value.begin(), value.end());
        return SUCCESS;
    }
    std::int32_t find(const Item& item, OptBytes& value) override {
        std::lock_guard lock(mutex_);
        if (!available_) {
            return NOT_AVAILABLE;
        }
        const Bytes* kept = at(item);
        // A miss clears the caller's value, whereas an unavailable store returns earlier and
        // leaves it untouched.
        value = kept ? OptBytes(*kept) : std::nullopt;
        return kept ? SUCCESS : ITEM_NOT_FOUND;
    }
    std::int32_t remove(const Item& item) override {
        std::lock_guard lock(mutex_);
        if (!available_) {
            return NOT_AVAILABLE;
        }
        // erase_if compares whole items; a smaller size afterwards tells that one was removed.
        const auto before = items_.size();
        std::erase_if(items_, [&](const auto& entry) { return entry.first == item; });
        return items_.size() < before ? SUCCESS : ITEM_NOT_FOUND;
    }
    std::int32_t list(std::vector<Item>& items) override {
        std::lock_guard lock(mutex_);
        items.clear();
        for (const auto& entry : items_) {
            items.push_back(entry.first);
        }
        return available_ ? SUCCESS : NOT_AVAILABLE;
    }
    std::int32_t removeAll() override {
        std::lock_guard lock(mutex_);
        items_.clear();
        return available_ ? SUCCESS : NOT_AVAILABLE;
    }

private:
    // Call with the mutex held. The pointer leads into the vector, so it is valid only until
    // entries are added or removed.
    Bytes* at(const Item& item) {
        for (auto& entry : items_) {
            if (entry.first == item) {
                return &entry.second;
            }
        }
        return nullptr;
    }

    bool available_;
    std::mutex mutex_;
    std::vector<std::pair<Item, Bytes>> items_;
};

}  // namespace vorn::test
