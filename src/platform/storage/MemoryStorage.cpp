#include "platform/storage/MemoryStorage.h"

#include "vocabulary/errors/IOException.h"

namespace vorn {

Bytes MemoryStorage::read(std::string_view name) {
    checkName(name);
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        throw IOException("no such entry: " + std::string(name));
    }
    return found->second;
}

void MemoryStorage::write(std::string_view name, std::span<const std::uint8_t> data) {
    checkName(name);
    Bytes copy(data.begin(), data.end());
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(name), std::move(copy));
}

bool MemoryStorage::exists(std::string_view name) {
    checkName(name);
    std::lock_guard lock(mutex_);
    return entries_.contains(name);
}

void MemoryStorage::remove(std::string_view name) {
    checkName(name);
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(name); found != entries_.end()) {
        entries_.erase(found);
    }
}

}  // namespace vorn
