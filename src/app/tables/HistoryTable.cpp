#include "app/tables/HistoryTable.h"

#include <algorithm>

#include "app/tables/TableRecords.h"
#include "core/convertors/VornCoreDecimal.h"
#include "foundation/log/Log.h"
#include "foundation/records/MappedObject.h"
#include "foundation/text/NumberFormatException.h"

namespace vorn {

HistoryTable::List HistoryTable::getAll() {
    std::lock_guard lock(mutex());
    return List(records_.begin(), records_.end());
}

HistoryTable::Ref HistoryTable::getBy(std::string_view, const Value&) { return nullptr; }

std::optional<HistoryTable::List> HistoryTable::selectBy(std::string_view key, const Value& value) {
    if (key != "spid") {
        return std::nullopt;
    }
    std::lock_guard lock(mutex());
    const auto records = index_.get(value);
    return List(records.begin(), records.end());
}

bool HistoryTable::existsBy(std::string_view key, const Value& value) {
    std::lock_guard lock(mutex());
    return key == "spid" && index_.exists(value);
}

std::optional<std::string> HistoryTable::getFileName() {
    const auto store = disc();
    return store ? store->getVornParams()->getVornHistoryFileFullName() : std::nullopt;
}

std::optional<std::string> HistoryTable::getLastId() {
    std::lock_guard lock(mutex());
    return lastId_;
}

std::optional<std::int32_t> HistoryTable::largestNumericId() {
    std::lock_guard lock(mutex());
    std::optional<std::int32_t> largest;
    for (const Ref& record : records_) {
        try {
            const std::int32_t id = VornCoreDecimal::parseInt(record->getId().value_or(std::string()));
            largest = largest ? std::max(*largest, id) : id;
        } catch (const NumberFormatException&) {
        }
    }
    return largest;
}

HistoryTable::Ref HistoryTable::updateAbs(const Ref& record) {
    record->normaliseMessageCode();
    lastId_ = record->getId();
    records_.push_back(record);
    index_.add(record->getName(), record);
    while (records_.size() > MAX_RECORDS) {
        const Ref oldest = records_.front();
        records_.pop_front();
        index_.remove(oldest->getName(), oldest);
    }
    return nullptr;
}

std::optional<HistoryTable::List> HistoryTable::deleteByAbs(std::string_view key, const Value& value) {
    if (key != "spid") {
        return std::nullopt;
    }
    const auto removed = index_.remove(value);
    if (!removed) {
        return std::nullopt;
    }
    for (const Ref& record : *removed) {
        records_.remove(record);
    }
    return List(removed->begin(), removed->end());
}

void HistoryTable::map(MappedObject& target) const {
    Log::d("HistoryTable", "start map");
    target.add("lastId", lastId_);
    target.add("allRecords", TableRecords::listValue(records_));
    Log::d("HistoryTable", "finish map");
}

void HistoryTable::unmap(const MappedObject& source) {
    Log::d("HistoryTable", "start unmap");
    for (const Ref& record : TableRecords::read<ProviderHistoryVO>(source, "allRecords", true)) {
        records_.push_back(record);
        index_.add(record->getName(), record);
    }
    lastId_ = source.getString("lastId");
    Log::d("HistoryTable", "finish ummap");
}

void HistoryTable::resetContent() {
    records_.clear();
    index_ = CollecionIndex<Value, Ref>();
    lastId_ = std::nullopt;
}

void HistoryTable::clear() {
    std::lock_guard lock(mutex());
    resetContent();
    setChange();
}

}  // namespace vorn
