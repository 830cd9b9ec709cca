/*
 * Keeps entries as byte vectors in a map and stamps each stored entry with a running write count.
 * The entry methods pass the name to checkName, then work under one mutex, and reads return
 * copies, so callers never share the stored bytes. Lock names live apart from the entries, in a
 * set with its own mutex: locking a name neither needs an entry of that name nor blocks access to
 * it.
 */
#include "platform/storage/MemoryStorage.h"

#include <algorithm>
#include <cstring>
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
    // A copy would give the name back while the other lock still counted as held; with copying
    // deleted there is no move either.
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;

private:
    Release release_;
};

}  // namespace

// The reference points into the map, so it is good only while the caller keeps mutex_ locked.
const Bytes& MemoryStorage::bytesOf(std::string_view name) const {
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        throw IOException("no such entry: " + std::string(name));
    }
    return found->second.bytes;
}

Bytes MemoryStorage::read(std::string_view name) {
    checkName(name);
    std::lock_guard lock(mutex_);
    return bytesOf(name);
}

Bytes MemoryStorage::readStart(std::string_view name, std::size_t limit) {
    checkName(name);
    std::lock_guard lock(mutex_);
    const Bytes& bytes = bytesOf(name);
    // A limit past the end gives the whole entry: limit 10 on 4 bytes returns 4.
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(limit, bytes.size())));
}

void MemoryStorage::write(std::string_view name, std::span<const std::uint8_t> data) {
    checkName(name);
    Bytes copy(data.begin(), data.end());
    std::lock_guard lock(mutex_);
    // Removing an entry does not turn the count back: write, remove, write on a new store gives
    // revisions 1 and 2, so the second entry is not mistaken for the first.
    entries_.insert_or_assign(std::string(name), Entry{std::move(copy), ++writes_});
}

void MemoryStorage::write(std::string_view name, std::span<const std::string_view> parts) {
    checkName(name);
    Bytes copy;
    for (const std::string_view part : parts) {
        copy.insert(copy.end(), part.begin(), part.end());
    }
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(name), Entry{std::move(copy), ++writes_});
}

bool MemoryStorage::holds(std::string_view name, std::span<const std::string_view> parts) {
    checkName(name);
    std::lock_guard lock(mutex_);
    const Bytes& bytes = bytesOf(name);
    std::size_t at = 0;
    for (const std::string_view part : parts) {
        // Here at never exceeds the size, so the subtraction cannot wrap. Entry "abcd" against
        // "ab", "cde": 2 bytes are left for 3, so false. An empty part may have a null data
        // pointer, which memcmp must not get.
        if (bytes.size() - at < part.size() ||
            (!part.empty() && std::memcmp(bytes.data() + at, part.data(), part.size()) != 0)) {
            return false;
        }
        at += part.size();
    }
    // Parts that match but stop early are only a prefix: "ab" against "abcd" ends at 2, not 4.
    return at == bytes.size();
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
    // The lock shares ownership of the set, so it can still be released after the store is gone.
    return std::make_unique<MemoryLock>([held, key = std::string(name)] {
        std::lock_guard release(held->mutex);
        held->names.erase(key);
    });
}

}  // namespace vorn
