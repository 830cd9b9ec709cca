#include "gui/commands/ServerMethods.h"

#include "foundation/records/MappedObject.h"
#include "gui/commands/RecordLists.h"

namespace vorn {

void ServerMethods::map(MappedObject& node) const { node.add("list", list_); }

void ServerMethods::unmap(const MappedObject& node) { RecordLists::read(node, "list", list_); }

}  // namespace vorn
