#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/storage/Storage.h"

namespace vorn {

// Entries kept in memory, for tests and for a process without a private directory.
class MemoryStorage : public Storage {
public:
    Bytes read(std::string_view name) override;
    void write(std::string_view name, std::span<const std::uint8_t> data) override;
    bool exists(std::string_view name) override;
    void remove(std::string_view name) override;

private:
    std::mutex mutex_;
    std::map<std::string, Bytes, std::less<>> entries_;
};

}  // namespace vorn
