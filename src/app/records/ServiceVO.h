#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "env/VornServiceRecord.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// One service of the user's workspace, as a server's browser command pushed
// it; the services table keys it by its name. The version and the
// description come only from the stored file.
class ServiceVO : public VornServiceRecord, public Mapable {
public:
    ServiceVO() = default;
    // A service record of the screens' own kind, copied.
    explicit ServiceVO(const VornServiceRecord& record) : VornServiceRecord(record) {}

    const std::optional<std::string>& getVersion() const { return version_; }

    // "name", "version", "providerName", "description", "providerUrl" and
    // "visibility" are required; "image" is written only when present;
    // "scope" always (null allowed); "deleted" defaults to false.
    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    std::optional<std::string> version_;
};

}  // namespace vorn
