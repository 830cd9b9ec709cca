#pragma once

#include <list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vorn {

// A key index beside a table's record list: one value per key, kept in the
// order in which keys were first put (putting a key again keeps its place).
// Keys compare by value. Not stored: tables rebuild it when they read.
template <class K, class V>
class Index {
public:
    using Entry = std::pair<K, V>;
    using Entries = std::list<Entry>;

    Index() = default;
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;
    Index(Index&&) noexcept = default;
    Index& operator=(Index&&) noexcept = default;

    // The entries in key order.
    const Entries& getMap() const noexcept { return entries_; }

    // Stores the value under the key; the value held before, or none.
    std::optional<V> put(const K& key, V value) {
        const auto found = positions_.find(key);
        if (found == positions_.end()) {
            entries_.emplace_back(key, std::move(value));
            positions_.emplace(key, std::prev(entries_.end()));
            return std::nullopt;
        }
        std::optional<V> previous(std::move(found->second->second));
        found->second->second = std::move(value);
        return previous;
    }

    std::optional<V> get(const K& key) const {
        const V* value = find(key);
        return value ? std::optional<V>(*value) : std::nullopt;
    }

    // Removes the key; the value it held, or none.
    std::optional<V> remove(const K& key) {
        const auto found = positions_.find(key);
        if (found == positions_.end()) {
            return std::nullopt;
        }
        std::optional<V> removed(std::move(found->second->second));
        entries_.erase(found->second);
        positions_.erase(found);
        return removed;
    }

    bool exists(const K& key) const { return positions_.contains(key); }

    // The values in key order.
    std::vector<V> values() const {
        std::vector<V> out;
        out.reserve(entries_.size());
        for (const auto& entry : entries_) {
            out.push_back(entry.second);
        }
        return out;
    }

protected:
    V* find(const K& key) {
        const auto found = positions_.find(key);
        return found == positions_.end() ? nullptr : &found->second->second;
    }
    const V* find(const K& key) const {
        const auto found = positions_.find(key);
        return found == positions_.end() ? nullptr : &found->second->second;
    }

private:
    Entries entries_;
    std::map<K, typename Entries::iterator> positions_;
};

}  // namespace vorn
