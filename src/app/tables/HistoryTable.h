#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "app/tables/ObjectPersistableTable.h"
#include "app/tables/CollecionIndex.h"
#include "app/records/ProviderHistoryVO.h"

namespace vorn {

// The provider history: the newest 30 records, oldest first, with an index
// from provider name to that provider's records, in "History.dat". Records
// only enter at the tail and leave at the head or by provider name.
class HistoryTable final : public ObjectPersistableTable<ProviderHistoryVO> {
public:
    static constexpr std::size_t MAX_RECORDS = 30;

    HistoryTable() = default;
    ~HistoryTable() override { stopWriting(); }

    List getAll() override;
    // Always none: records are found by provider.
    Ref getBy(std::string_view key, const Value& value) override;
    // "spid": the provider's records (an empty list for an unknown one).
    std::optional<List> selectBy(std::string_view key, const Value& value) override;
    bool existsBy(std::string_view key, const Value& value) override;
    // The history file named by the disc's build parameters.
    std::optional<std::string> getFileName() override;

    // The id of the record added last, or none.
    std::optional<std::string> getLastId();
    // The largest record id that is a decimal number, or none.
    std::optional<std::int32_t> largestNumericId();

    void map(MappedObject& target) const override;
    // "allRecords" and "lastId" are required.
    void unmap(const MappedObject& source) override;

    // Empties the history and writes it.
    void clear();

protected:
    void resetContent() override;
    // Appends, keeps its id as the last id, drops the oldest beyond 30; none.
    Ref updateAbs(const Ref& record) override;
    // "spid": removes the provider's records; that provider's list, or none.
    std::optional<List> deleteByAbs(std::string_view key, const Value& value) override;

private:
    std::list<Ref> records_;
    CollecionIndex<Value, Ref> index_;
    std::optional<std::string> lastId_;
};

}  // namespace vorn
