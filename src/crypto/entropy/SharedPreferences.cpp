/*
 * Keeps byte values in a map behind one mutex; a read returns the stored value or the caller's
 * default, a write replaces.
 */
#include "crypto/entropy/SharedPreferences.h"

namespace vorn {

OptBytes SharedPreferences::getBytes(const std::string& key, const OptBytes& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) {
        return defaultValue;
    }
    return it->second;
}

void SharedPreferences::putBytes(const std::string& key, const Bytes& value) {
    std::lock_guard lock(mutex_);
    map_[key] = value;
}

}  // namespace vorn
