#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/records/Mapable.h"

namespace vorn {

// The texts of one language: key -> text, keys matched exactly. Filled while
// the resource is read, only read afterwards.
class LangTable : public Mapable {
public:
    // One key and its text in the stored form ("key", "value").
    class LangTableExport : public Mapable {
    public:
        LangTableExport() = default;
        LangTableExport(std::optional<std::string> key, std::optional<std::string> value)
            : key_(std::move(key)), value_(std::move(value)) {}

        void map(MappedObject& target) const override;
        void unmap(const MappedObject& source) override;
        const std::optional<std::string>& getKey() const noexcept { return key_; }
        const std::optional<std::string>& getValue() const noexcept { return value_; }

    private:
        std::optional<std::string> key_;
        std::optional<std::string> value_;
    };

    using HashTable = std::unordered_map<std::string, std::string>;

    LangTable() = default;

    // The text for the key, or absent.
    std::optional<std::string> get(std::string_view key) const;
    const HashTable& getHashTable() const noexcept { return table_; }
    void put(std::string key, std::string text);  // for building tables in code

    // "langTableExport": the entries in ascending key order (by byte value).
    void map(MappedObject& target) const override;
    // Replaces all texts; a later duplicate key wins. A missing or bad
    // "langTableExport" leaves the old texts; a null key or text raises
    // NullPointerException after the entries before it.
    void unmap(const MappedObject& source) override;

private:
    HashTable table_;
};

}  // namespace vorn
