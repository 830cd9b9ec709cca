#include "app/tables/ServiceTable.h"

namespace vorn {

void ServiceTable::cleanupDeleted() {
    std::lock_guard lock(mutex());
    List kept;
    for (const Ref& record : records()) {
        if (record->isDeleted()) {
            // The index may hold a later, live record of the same name.
            if (nameIndex().get(record->getName()).value_or(nullptr) == record) {
                nameIndex().remove(record->getName());
            }
        } else {
            kept.push_back(record);
        }
    }
    records() = std::move(kept);
}

}  // namespace vorn
