#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A keyed table of shared records. The key name says which lookup is meant
// ("spid": the record's name; a table may know others); an unknown one finds
// nothing. Lists are handed out as new lists of the shared records.
template <class R>
class Table {
public:
    using Ref = std::shared_ptr<R>;
    using List = std::vector<Ref>;
    using Value = std::optional<std::string>;

    virtual ~Table() = default;

    virtual List getAll() = 0;
    // What the table's insert-or-replace answered for the record.
    virtual Ref update(const Ref& record) = 0;
    // Whether a record was added or replaced.
    virtual bool update(const List& records) = 0;
    virtual Ref getBy(std::string_view key, const Value& value) = 0;
    virtual std::optional<List> selectBy(std::string_view key, const Value& value) = 0;
    virtual bool existsBy(std::string_view key, const Value& value) = 0;
    // What the table's delete answered.
    virtual std::optional<List> deleteBy(std::string_view key, const Value& value) = 0;
};

}  // namespace vorn
