/*
 * Answers text lookups from the current language's table, which setLang() picks out of the set
 * held in tables_. Both pointers are guarded by mutex_, held just long enough to copy or swap one.
 * A new set from setLangTables() takes effect at the next setLang().
 */
#include "foundation/lang/ResAbstract.h"

#include "foundation/log/Log.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

ResAbstract::ResAbstract(std::shared_ptr<const LangTables> tables)
    : current_(std::make_shared<LangTable>()), tables_(std::move(tables)) {}

std::shared_ptr<const LangTables> ResAbstract::getLangTables() const {
    std::lock_guard lock(mutex_);
    return tables_;
}

void ResAbstract::setLangTables(std::shared_ptr<const LangTables> tables) {
    std::lock_guard lock(mutex_);
    tables_ = std::move(tables);
}

void ResAbstract::setLang(std::optional<std::string_view> code) {
    const std::string_view wanted = code.value_or("en");
    // getLangTables() takes the non-recursive mutex_ itself, so the lock in this method comes only
    // after the table is chosen.
    std::shared_ptr<const LangTables> tables = getLangTables();
    std::shared_ptr<const LangTable> table = tables ? tables->getLangTable(wanted) : nullptr;
    if (!table) {
        // A language the resource lacks shows English rather than failing.
        Log::d("ResAbstract", "no table for language " + std::string(wanted) + ", using en");
        table = tables ? tables->getLangTable(std::size_t{0}) : nullptr;
    }
    if (!table) {
        // Keeps current_ from ever being null, which get() and getKey() rely on.
        table = std::make_shared<LangTable>();
    }
    std::lock_guard lock(mutex_);
    current_ = std::move(table);
}

std::optional<std::string> ResAbstract::get(std::string_view key) const { return getLangTable()->get(key); }

std::shared_ptr<const LangTable> ResAbstract::getLangTable() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::optional<std::string> ResAbstract::getKey(std::optional<std::string_view> text) const {
    if (!text) {
        return std::nullopt;
    }
    const std::shared_ptr<const LangTable> table = getLangTable();
    std::optional<std::string> best;
    for (const auto& [key, value] : table->getHashTable()) {
        // Hash order is unspecified, so the smallest match is kept: with "OK" under both ok and
        // confirm, the answer is confirm.
        if (AsciiCase::equalsIgnoreCase(value, *text) && (!best || key < *best)) {
            best = key;
        }
    }
    return best;
}

}  // namespace vorn
