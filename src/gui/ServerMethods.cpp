#include "gui/ServerMethods.h"

#include "foundation/MappedObject.h"
#include "gui/RecordLists.h"

namespace vorn {

void ServerMethods::map(MappedObject& node) const { node.add("list", list_); }

void ServerMethods::unmap(const MappedObject& node) { RecordLists::read(node, "list", list_); }

}  // namespace vorn
