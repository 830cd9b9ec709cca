#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/storage/Storage.h"

namespace vorn {

// Entries kept in memory, for tests and for a process without a private directory.
class MemoryStorage : public Storage {
public:
    Bytes read(std::string_view name) override;
    void write(std::string_view name, std::span<const std::uint8_t> data) override;
    void write(std::string_view name, std::span<const std::string_view> parts) override;
    bool holds(std::string_view name, std::span<const std::string_view> parts) override;
    bool exists(std::string_view name) override;
    void remove(std::string_view name) override;
    Bytes readStart(std::string_view name, std::size_t limit) override;
    // The entry's write count in this store.
    std::optional<std::string> revision(std::string_view name) override;
    // Held names are kept by the store: two takers over one store exclude
    // each other as two programs over one folder do.
    std::unique_ptr<Lock> tryLock(std::string_view name) override;

private:
    struct Entry {
        Bytes bytes;
        std::uint64_t revision = 0;
    };
    struct Held {
        std::mutex mutex;
        std::set<std::string, std::less<>> names;
    };

    // The entry's bytes; IOException when there is none. Under the lock.
    const Bytes& bytesOf(std::string_view name) const;

    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::uint64_t writes_ = 0;
    std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

}  // namespace vorn
