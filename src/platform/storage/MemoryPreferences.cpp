/*
 * Keeps the texts in a map behind one mutex; lookups and snapshots hand out copies made under the
 * lock, so a later set cannot change what a caller holds.
 */
#include "platform/storage/MemoryPreferences.h"

namespace vorn {

std::optional<std::string> MemoryPreferences::get(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void MemoryPreferences::set(std::string_view key, const std::optional<std::string>& value) {
    std::lock_guard lock(mutex_);
    // An empty text is a value and is stored; erasing a key that is absent does nothing.
    if (value) {
        values_.insert_or_assign(std::string(key), *value);
    } else if (const auto found = values_.find(key); found != values_.end()) {
        values_.erase(found);
    }
}

std::map<std::string, std::string, std::less<>> MemoryPreferences::snapshot() {
    std::lock_guard lock(mutex_);
    return values_;
}

}  // namespace vorn
