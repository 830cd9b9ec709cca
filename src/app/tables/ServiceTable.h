#pragma once

#include "app/tables/NamedRecordTable.h"
#include "app/records/ServiceVO.h"

namespace vorn {

// The services of the user's workspace, keyed by name, in "Services.dat".
class ServiceTable final : public NamedRecordTable<ServiceVO> {
public:
    ServiceTable() : NamedRecordTable("services") {}
    ~ServiceTable() override { stopWriting(); }

    // Drops the records marked deleted (right after loading); the file keeps
    // them until the next change writes the table.
    void cleanupDeleted();
};

}  // namespace vorn
