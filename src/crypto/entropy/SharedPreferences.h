#pragma once

#include <map>
#include <mutex>

#include "crypto/entropy/AbstractSharedPreferences.h"

namespace vorn {

// The in-memory preference store: copies in, copies out; `commit` writes
// nothing anywhere. Safe for concurrent use.
class SharedPreferences : public AbstractSharedPreferences {
public:
    OptBytes getBytes(const std::string& key, const OptBytes& defaultValue) const override;
    void putBytes(const std::string& key, const Bytes& value) override;
    void commit() override {}

private:
    mutable std::mutex mutex_;
    std::map<std::string, Bytes> map_;
};

}  // namespace vorn
