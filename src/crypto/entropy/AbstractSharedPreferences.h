#pragma once

#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// A key-to-bytes preference store. This base keeps nothing.
class AbstractSharedPreferences {
public:
    virtual ~AbstractSharedPreferences() = default;
    virtual OptBytes getBytes(const std::string& /*key*/, const OptBytes& defaultValue) const { return defaultValue; }
    virtual void putBytes(const std::string& /*key*/, const Bytes& /*value*/) {}
    virtual void commit() {}
};

}  // namespace vorn
