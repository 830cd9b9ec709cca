/*
 * Keeps one language's texts in a hash table and converts them to and from a list of key and text
 * records. map() builds a LangTableExport for each entry and adds the list to the target; unmap()
 * reads such a list and fills the table from it. The records carry optional strings, and unmap()
 * refuses an absent one, so the table itself holds only real strings.
 */
#include "foundation/lang/LangTable.h"

#include <algorithm>
#include <vector>

#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

void LangTable::LangTableExport::map(MappedObject& target) const {
    target.add("key", key_);
    target.add("value", value_);
}

void LangTable::LangTableExport::unmap(const MappedObject& source) {
    key_ = source.getString("key");
    value_ = source.getString("value");
}

std::optional<std::string> LangTable::get(std::string_view key) const {
    // The hash table looks up by std::string, so the view is copied first.
    const auto found = table_.find(std::string(key));
    if (found == table_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void LangTable::put(std::string key, std::string text) { table_[std::move(key)] = std::move(text); }

void LangTable::map(MappedObject& target) const {
    // Pointers into the table are sorted, not copies of the texts; the table must not change until
    // the exports are built.
    std::vector<const HashTable::value_type*> sorted;
    sorted.reserve(table_.size());
    for (const auto& entry : table_) {
        sorted.push_back(&entry);
    }
    // By byte value, which for the ASCII keys is the order of character codes.
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<LangTableExport> exports;
    exports.reserve(sorted.size());
    for (const auto* entry : sorted) {
        exports.emplace_back(entry->first, entry->second);
    }
    target.add("langTableExport", exports);
}

void LangTable::unmap(const MappedObject& source) {
    const auto entries = source.getList<LangTableExport>("langTableExport");
    if (!entries) {
        throw NullPointerException(std::string("langTableExport is null"));
    }
    table_ = HashTable();
    for (const auto& entry : *entries) {
        if (!entry || !entry->getKey() || !entry->getValue()) {
            throw NullPointerException(std::string("null key or text"));
        }
        table_[*entry->getKey()] = *entry->getValue();
    }
}

}  // namespace vorn
