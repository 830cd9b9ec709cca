#include "app/tables/SessionTable.h"

#include "app/tables/TableRecords.h"

namespace vorn {

void SessionTable::map(MappedObject& target) const { target.add("sessions", TableRecords::listValue(sessions_)); }

void SessionTable::unmap(const MappedObject& source) {
    sessions_ = TableRecords::read<SessionVO>(source, "sessions", false);
}

}  // namespace vorn
