#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/lang/LangTable.h"
#include "foundation/records/Mapable.h"

namespace vorn {

class ResourceLoader;

// The language tables of the text resource: "langs" (their number) and
// "tables" (English, Czech, Slovak, by language index).
class LangTables : public Mapable {
public:
    static constexpr std::string_view TAG = "LangTables";
    static constexpr std::string_view RESOURCE = "/res.dat";

    LangTables() = default;
    explicit LangTables(std::int32_t count);

    // The set read from a KSON text. Unlike a bare unmap, a text whose tables
    // cannot be read is an error (RuntimeException), not an empty set.
    static LangTables load(std::string_view text);
    // The same from the application resource "/res.dat"; a missing resource is
    // an error too.
    static LangTables loadResource(const ResourceLoader& loader);

    // en -> 0, cz/cs -> 1, sk -> 2 (compared in lower case), anything else 0.
    static std::size_t getLangIndex(std::string_view code);
    // The table for the code; absent when the set holds none at its index.
    std::shared_ptr<const LangTable> getLangTable(std::string_view code) const;
    std::shared_ptr<const LangTable> getLangTable(std::size_t index) const;

    std::int32_t getCount() const noexcept { return count_; }
    std::size_t size() const noexcept { return tables_.size(); }
    void setTable(std::size_t index, LangTable table);  // grows the list as needed

    void map(MappedObject& target) const override;
    // "langs" (a failure is not caught), then "tables"; a failure reading the
    // tables is logged under "LangTables", leaves the list as it was and is
    // kept for load (readFailure).
    void unmap(const MappedObject& source) override;
    const std::optional<std::string>& readFailure() const noexcept { return readFailure_; }

private:
    std::int32_t count_ = 0;
    std::vector<std::shared_ptr<const LangTable>> tables_;
    std::optional<std::string> readFailure_;
};

}  // namespace vorn
