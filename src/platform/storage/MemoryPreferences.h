/*
 * A mutex-guarded map behind the key-value interface, whose contents end with the object.
 */
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/storage/Preferences.h"

namespace vorn {

// Preferences kept in memory only.
class MemoryPreferences : public Preferences {
public:
    using Preferences::get;
    // Declaring this get alone would hide the base's overload with a default, hence the using.
    std::optional<std::string> get(std::string_view key) override;
    void set(std::string_view key, const std::optional<std::string>& value) override;

protected:
    std::map<std::string, std::string, std::less<>> snapshot();

private:
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace vorn
