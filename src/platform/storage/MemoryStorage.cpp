#include "platform/storage/MemoryStorage.h"

#include <algorithm>
#include <functional>

#include "vocabulary/errors/IOException.h"

namespace vorn {

namespace {

// A held name of a memory store, given back when the lock goes.
class MemoryLock : public Storage::Lock {
public:
    using Release = std::function<void()>;
    explicit MemoryLock(Release release) : release_(std::move(release)) {}
    ~MemoryLock() override { release_(); }
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;

private:
    Release release_;
};

}  // namespace

Bytes MemoryStorage::read(std::string_view name) {
    checkName(name);
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        throw IOException("no such entry: " + std::string(name));
    }
    return found->second.bytes;
}

Bytes MemoryStorage::readStart(std::string_view name, std::size_t limit) {
    checkName(name);
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        throw IOException("no such entry: " + std::string(name));
    }
    const Bytes& bytes = found->second.bytes;
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(limit, bytes.size())));
}

void MemoryStorage::write(std::string_view name, std::span<const std::uint8_t> data) {
    checkName(name);
    Bytes copy(data.begin(), data.end());
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(name), Entry{std::move(copy), ++writes_});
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

std::optional<std::string> MemoryStorage::revision(std::string_view name) {
    checkName(name);
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return std::to_string(found->second.revision);
}

std::unique_ptr<Storage::Lock> MemoryStorage::tryLock(std::string_view name) {
    checkName(name);
    const std::shared_ptr<Held> held = held_;
    std::lock_guard lock(held->mutex);
    if (!held->names.emplace(name).second) {
        return nullptr;
    }
    return std::make_unique<MemoryLock>([held, key = std::string(name)] {
        std::lock_guard release(held->mutex);
        held->names.erase(key);
    });
}

}  // namespace vorn
