#include "gui/commands/ServerVar.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

void ServerVar::map(MappedObject& node) const {
    node.add("text", text_);
    node.add("name", name_);
    node.add("value", value_);
}

void ServerVar::unmap(const MappedObject& node) {
    text_ = node.getString("text", std::nullopt);
    name_ = node.getString("name", std::nullopt);
    value_ = node.getString("value", std::nullopt);
}

}  // namespace vorn
