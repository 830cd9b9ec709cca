#pragma once

#include <optional>
#include <string>

#include "app/tables/NamedRecordTable.h"
#include "app/records/ProviderVO.h"

namespace vorn {

// The service providers the user has met, keyed by name, in "Providers.dat";
// the list order is the order the user gave them with swap.
class ProviderTable final : public NamedRecordTable<ProviderVO> {
public:
    ProviderTable() : NamedRecordTable("providers") {}
    ~ProviderTable() override { stopWriting(); }

    // Moves the provider named `source` onto the place of the one named
    // `target`: forward it lands right after the target, backward right
    // before it; an unknown target puts it first. Positions count every
    // record, named or not. An unknown source, or a provider moved onto
    // itself, changes and writes nothing.
    void swap(const Value& source, const Value& target);
};

}  // namespace vorn
