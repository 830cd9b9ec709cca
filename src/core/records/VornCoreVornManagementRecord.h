#pragma once

#include <optional>
#include <string>

#include "core/records/Color.h"
#include "core/records/VornCoreVornId.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// How this installation presents itself to a server for one identity.
class VornCoreVornManagementRecord : public Mapable {
public:
    const std::optional<std::string>& getVornName() const { return vornName_; }
    const std::optional<std::string>& getVornType() const { return vornType_; }
    const std::optional<Color>& getVornColor() const { return vornColor_; }
    void setVornName(std::optional<std::string> v) { vornName_ = std::move(v); }
    void setVornType(std::optional<std::string> v) { vornType_ = std::move(v); }
    void setVornColor(std::optional<Color> v) { vornColor_ = v; }

    // Takes the present items of `id` (colour, name, type); returns this record.
    VornCoreVornManagementRecord& doVornIdUpdate(const VornCoreVornId* id);

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    std::optional<std::string> vornName_;
    std::optional<std::string> vornType_;
    std::optional<Color> vornColor_;
};

}  // namespace vorn
