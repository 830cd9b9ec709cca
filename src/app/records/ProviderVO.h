#pragma once

#include <optional>
#include <string>

#include "env/VornProviderRecord.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// One service provider of the local tables: what the workflow sees of it,
// plus the version and description (read from the file only) and the
// deleted mark (which only the file sets). Its name keys the table and the
// provider's icon file.
class ProviderVO : public VornProviderRecord, public Mapable {
public:
    ProviderVO() = default;
    // A provider record of the workflow's own kind, copied.
    explicit ProviderVO(const VornProviderRecord& record) : VornProviderRecord(record) {}

    const std::optional<std::string>& getVersion() const { return version_; }
    const std::optional<std::string>& getDescription() const { return description_; }
    bool isDeleted() const { return deleted_; }

    // "mName", "mVersion", "mProviderName", "mDescription", "mProviderUrl",
    // "mSecurityLevel" and "mVisibility" are required; "image" is written only
    // when present; "deleted" defaults to false.
    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    std::optional<std::string> version_;
    std::optional<std::string> description_;
    bool deleted_ = false;
};

}  // namespace vorn
