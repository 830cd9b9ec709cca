#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// One Bluetooth device found nearby, fixed when it is found.
class DeviceInfo {
public:
    // The time stamp comes from the installed clock.
    DeviceInfo(std::optional<std::string> name, OptBytes uuid, std::optional<std::string> uuidString,
               std::int32_t type);
    virtual ~DeviceInfo() = default;

    virtual const std::optional<std::string>& getName() const { return name_; }
    virtual const OptBytes& getUuid() const { return uuid_; }
    virtual const std::optional<std::string>& getUuidString() const { return uuidString_; }
    virtual std::int32_t getType() const { return type_; }
    virtual std::int64_t getTimestamp() const { return timestamp_; }

private:
    std::optional<std::string> name_;
    OptBytes uuid_;
    std::optional<std::string> uuidString_;
    std::int32_t type_;
    std::int64_t timestamp_;
};

}  // namespace vorn
