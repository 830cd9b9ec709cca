#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/lang/LangTable.h"
#include "foundation/lang/LangTables.h"

namespace vorn {

// The current language's texts. Any thread may look texts up while another
// changes the language: the current table is swapped whole under a lock, so a
// lookup answers from the old or the new table, never a mixture.
class ResAbstract {
public:
    explicit ResAbstract(std::shared_ptr<const LangTables> tables);
    virtual ~ResAbstract() = default;
    ResAbstract(const ResAbstract&) = delete;
    ResAbstract& operator=(const ResAbstract&) = delete;

    virtual std::shared_ptr<const LangTables> getLangTables() const;
    // Does not change the current table.
    virtual void setLangTables(std::shared_ptr<const LangTables> tables);
    // Absent counts as "en"; en -> English, cz/cs -> Czech, sk -> Slovak, other
    // codes English. A language the set lacks falls back to English (and to an
    // empty table when even that is missing) instead of failing.
    virtual void setLang(std::optional<std::string_view> code);
    // The current table's text for the key, or absent.
    virtual std::optional<std::string> get(std::string_view key) const;
    virtual std::shared_ptr<const LangTable> getLangTable() const;
    // A key whose text equals the text ignoring ASCII case (the smallest such
    // key), or absent.
    virtual std::optional<std::string> getKey(std::optional<std::string_view> text) const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const LangTable> current_;
    std::shared_ptr<const LangTables> tables_;
};

}  // namespace vorn
