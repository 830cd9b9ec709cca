#include "gui/commands/ServerVars.h"

#include "foundation/records/MappedObject.h"
#include "gui/commands/RecordLists.h"

namespace vorn {

void ServerVars::map(MappedObject& node) const { node.add("list", list_); }

void ServerVars::unmap(const MappedObject& node) { RecordLists::read(node, "list", list_); }

}  // namespace vorn
