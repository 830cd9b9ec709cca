#include "core/records/VornCoreEventRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

void VornCoreEventRecord::map(MappedObject& node) const {
    node.add("id", VornCoreChars::toUtf8(id_));
    node.add("spid", VornCoreChars::toUtf8(spid_));
    node.add("timeStamp", timeStamp_);
    node.add("index", index_);
    const auto value = type_.getValue();
    node.add("type", value ? MapValue(std::string(*value)) : MapValue(nullptr));
    node.add("confirmed", confirmed_);
}

void VornCoreEventRecord::unmap(const MappedObject& node) {
    id_ = VornCoreChars::fromUtf8(node.getString("id", VornCoreChars::toUtf8(id_)));
    spid_ = VornCoreChars::fromUtf8(node.getString("spid", VornCoreChars::toUtf8(spid_)));
    timeStamp_ = VornCoreMapping::requireLong(node, "timeStamp", timeStamp_);
    index_ = VornCoreMapping::requireInt(node, "index", index_);
    const auto type = node.getString("type", std::string("UNKNOWN"));
    type_ = type ? VornCoreEventType::create(std::optional<std::string_view>(*type))
                 : VornCoreEventType(VornCoreEventType::VORN_EVENT_TYPE_UNKNOWN);
    confirmed_ = VornCoreMapping::requireBoolean(node, "confirmed", confirmed_);
}

}  // namespace vorn
