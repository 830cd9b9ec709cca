#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/tables/ObjectPersistableTable.h"
#include "app/tables/Index.h"
#include "app/tables/TableRecords.h"
#include "core/convertors/VornCoreDecimal.h"
#include "foundation/log/Log.h"
#include "foundation/records/MappedObject.h"
#include "foundation/text/NumberFormatException.h"

namespace vorn {

// A table of records keyed by their name: the records in table order and an
// index from name to record beside them, stored as one list under its key.
// "spid" finds by name, "visibility" selects by the decimal visibility. Every
// name in the list is a key of the index, which holds the record put last
// under it (a file with two records of one name keeps both in the list).
template <class R>
class NamedRecordTable : public ObjectPersistableTable<R> {
public:
    using typename Table<R>::Ref;
    using typename Table<R>::List;
    using typename Table<R>::Value;

    explicit NamedRecordTable(std::string listKey) : listKey_(std::move(listKey)) {}

    List getAll() override {
        std::lock_guard lock(this->mutex());
        return records_;
    }

    Ref getBy(std::string_view key, const Value& value) override {
        std::lock_guard lock(this->mutex());
        return key == "spid" ? index_.get(value).value_or(nullptr) : nullptr;
    }

    bool existsBy(std::string_view key, const Value& value) override {
        std::lock_guard lock(this->mutex());
        return key == "spid" && index_.exists(value);
    }

    // The records whose visibility is the decimal value, in the order their
    // names were first indexed; a value that is no decimal number selects
    // nothing (and is logged).
    std::optional<List> selectBy(std::string_view key, const Value& value) override {
        if (key != "visibility") {
            return std::nullopt;
        }
        std::int32_t visibility = 0;
        try {
            visibility = VornCoreDecimal::parseInt(value.value_or(std::string()));
        } catch (const NumberFormatException&) {
            Log::d("NamedRecordTable", "visibility is no number: " + value.value_or("null"));
            return List();
        }
        std::lock_guard lock(this->mutex());
        List out;
        for (const auto& [name, record] : index_.getMap()) {
            if (record->getVisibility() == visibility) {
                out.push_back(record);
            }
        }
        return out;
    }

    std::optional<std::string> getFileName() override {
        std::lock_guard lock(this->mutex());
        return fileName_;
    }
    void setFileName(std::optional<std::string> name) {
        std::lock_guard lock(this->mutex());
        fileName_ = std::move(name);
    }

    // Called with the lock held (the writer) or on a table nobody else sees.
    void map(MappedObject& target) const override { target.add(listKey_, TableRecords::listValue(records_)); }
    // Indexes every record of the list in order (none when the key is missing).
    void unmap(const MappedObject& source) override {
        for (const Ref& record : TableRecords::read<R>(source, listKey_, false)) {
            indexRecord(record);
        }
    }

    // Empties the table and writes it.
    void clear() {
        std::lock_guard lock(this->mutex());
        records_.clear();
        index_ = Index<Value, Ref>();
        this->setChange();
    }

protected:
    void resetContent() override {
        records_.clear();
        index_ = Index<Value, Ref>();
    }

    // Replaces the first listed record of the same name in place, or appends;
    // answers the record indexed before, or the record itself when its name
    // was new.
    Ref updateAbs(const Ref& record) override {
        const Value& name = record->getName();
        if (!index_.exists(name)) {
            indexRecord(record);
            return record;
        }
        const auto found = std::find_if(records_.begin(), records_.end(),
                                        [&](const Ref& r) { return r->getName() == name; });
        if (found != records_.end()) {
            *found = record;
        }
        return index_.put(name, record).value_or(nullptr);
    }

    // Whatever the key: removes the first listed record of that name and the
    // name from the index; answers a list holding the indexed record removed
    // (a null element when there was none).
    std::optional<List> deleteByAbs(std::string_view, const Value& value) override {
        const auto found = std::find_if(records_.begin(), records_.end(),
                                        [&](const Ref& r) { return r->getName() == value; });
        if (found != records_.end()) {
            records_.erase(found);
        }
        return List{index_.remove(value).value_or(nullptr)};
    }

    // The live list and index, for the table's own operations under the lock.
    List& records() { return records_; }
    Index<Value, Ref>& nameIndex() { return index_; }

    void indexRecord(const Ref& record) {
        records_.push_back(record);
        index_.put(record->getName(), record);
    }

private:
    std::string listKey_;
    List records_;
    Index<Value, Ref> index_;
    std::optional<std::string> fileName_;
};

}  // namespace vorn
