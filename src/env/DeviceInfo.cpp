#include "env/DeviceInfo.h"

#include "core/ports/VornCoreSystemIO.h"

namespace vorn {

DeviceInfo::DeviceInfo(std::optional<std::string> name, OptBytes uuid, std::optional<std::string> uuidString,
                       std::int32_t type)
    : name_(std::move(name)),
      uuid_(std::move(uuid)),
      uuidString_(std::move(uuidString)),
      type_(type),
      timestamp_(VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis()) {}

}  // namespace vorn
