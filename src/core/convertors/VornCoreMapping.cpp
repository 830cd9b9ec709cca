#include "core/convertors/VornCoreMapping.h"

#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

std::int32_t VornCoreMapping::requireInt(const MappedObject& node, std::string_view key, std::int32_t def) {
    const auto value = node.getInt(key, def);
    if (!value) {
        throw NullPointerException(std::string(key));
    }
    return *value;
}

std::int64_t VornCoreMapping::requireLong(const MappedObject& node, std::string_view key, std::int64_t def) {
    const auto value = node.getLong(key, def);
    if (!value) {
        throw NullPointerException(std::string(key));
    }
    return *value;
}

bool VornCoreMapping::requireBoolean(const MappedObject& node, std::string_view key, bool def) {
    if (node.containsKey(key) && node.getFromMap(key)->isNull()) {
        throw NullPointerException(std::string(key));
    }
    return node.getBoolean(key, def);
}

}  // namespace vorn
