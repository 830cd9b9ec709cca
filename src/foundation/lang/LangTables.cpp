/*
 * Holds the language tables of one resource and picks among them by language code. loadResource()
 * reads the resource text and passes it to load(), which deserializes a set and checks
 * readFailure_, the note unmap() leaves when the tables could not be read. No slot is ever null,
 * since unmap() refuses a null table and the other writers create one, and map() dereferences each
 * slot on that ground.
 */
#include "foundation/lang/LangTables.h"

#include "foundation/log/Log.h"
#include "foundation/records/Serializer.h"
#include "platform/storage/ResourceLoader.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {

LangTables::LangTables(std::int32_t count) : count_(count) {
    for (std::int32_t i = 0; i < count; ++i) {
        tables_.push_back(std::make_shared<LangTable>());
    }
}

LangTables LangTables::load(std::string_view text) {
    LangTables tables = Serializer::deserialize<LangTables>(text);
    if (tables.readFailure_) {
        // A set without its tables would leave every text empty: refuse it.
        throw RuntimeException("Text table not readable: " + *tables.readFailure_);
    }
    return tables;
}

LangTables LangTables::loadResource(const ResourceLoader& loader) {
    const std::optional<std::string> text = loader.read(RESOURCE);
    if (!text) {
        throw RuntimeException("Text table not found: " + std::string(RESOURCE));
    }
    return load(*text);
}

// The whole code is compared, so "CS" gives 1 but "cs-CZ" gives 0, the same as an unknown code.
std::size_t LangTables::getLangIndex(std::string_view code) {
    const std::string lower = AsciiCase::lower(code);
    if (lower == "en") {
        return 0;
    }
    if (lower == "cz" || lower == "cs") {
        return 1;
    }
    if (lower == "sk") {
        return 2;
    }
    return 0;
}

std::shared_ptr<const LangTable> LangTables::getLangTable(std::string_view code) const {
    return getLangTable(getLangIndex(code));
}

std::shared_ptr<const LangTable> LangTables::getLangTable(std::size_t index) const {
    return index < tables_.size() ? tables_[index] : nullptr;
}

void LangTables::setTable(std::size_t index, LangTable table) {
    if (tables_.size() <= index) {
        // Growing from 1 table to index 3 fills slots 1 to 3 with one shared empty table; it is
        // const and setTable replaces pointers, so filling one slot leaves the others empty.
        tables_.resize(index + 1, std::make_shared<LangTable>());
    }
    tables_[index] = std::make_shared<LangTable>(std::move(table));
}

void LangTables::map(MappedObject& target) const {
    target.add("langs", count_);
    MapValue::Collection list;
    list.items.reserve(tables_.size());
    for (const auto& table : tables_) {
        list.items.emplace_back(*table);
    }
    target.add("tables", list);
}

void LangTables::unmap(const MappedObject& source) {
    const std::optional<std::int32_t> count = source.getInt("langs");
    if (!count) {
        throw NullPointerException(std::string("langs is null"));
    }
    count_ = *count;
    // Cleared so that a failure of an earlier unmap does not make a later good read look failed.
    readFailure_.reset();
    try {
        const auto list = source.getList<LangTable>("tables");
        if (!list) {
            throw RuntimeException(std::string("tables is null"));
        }
        // Collected aside, so a null table halfway leaves tables_ untouched; count_ already holds
        // the new number by then.
        std::vector<std::shared_ptr<const LangTable>> read;
        read.reserve(list->size());
        for (const auto& table : *list) {
            if (!table) {
                throw RuntimeException(std::string("a table is null"));
            }
            read.push_back(std::make_shared<LangTable>(*table));
        }
        tables_ = std::move(read);
    } catch (const std::exception& error) {
        Log::d(TAG, error.what());
        readFailure_ = error.what();
    }
}

}  // namespace vorn
