#pragma once

#include "app/tables/PersistableTable.h"

namespace vorn {

// The tables' records define no equality of their own: equal means the same object.
template <class R>
class ObjectPersistableTable : public PersistableTable<R> {
protected:
    bool areEqual(const typename PersistableTable<R>::Ref& previous,
                  const typename PersistableTable<R>::Ref& record) override {
        return previous == record;
    }
};

}  // namespace vorn
