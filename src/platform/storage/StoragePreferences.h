#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/storage/MemoryPreferences.h"
#include "platform/storage/Storage.h"

namespace vorn {

// Preferences kept as one entry of the private storage, rewritten whole on
// every change: one "name=value" line per key, with "%", "=", line ends and
// NUL written as "%XX". An entry that cannot be read starts empty.
class StoragePreferences : public MemoryPreferences {
public:
    static constexpr std::string_view ENTRY = "preferences";

    explicit StoragePreferences(std::shared_ptr<Storage> storage);

    using MemoryPreferences::get;
    // A failed write keeps the value in memory and the old entry on the disc.
    void set(std::string_view key, const std::optional<std::string>& value) override;

private:
    void load();
    void save();

    std::shared_ptr<Storage> storage_;
    std::mutex writeMutex_;  // one change and its write at a time
};

}  // namespace vorn
