#pragma once

#include <optional>
#include <string>

#include "core/records/Color.h"

namespace vorn {

// The current name, type and colour of this installation as the workflow reports them.
class VornCoreVornId {
public:
    const std::optional<std::string>& getVornName() const { return vornName_; }
    const std::optional<std::string>& getVornType() const { return vornType_; }
    const std::optional<Color>& getVornColor() const { return vornColor_; }
    void setVornName(std::optional<std::string> name) { vornName_ = std::move(name); }
    void setVornType(std::optional<std::string> type) { vornType_ = std::move(type); }
    void setVornColor(std::optional<Color> color) { vornColor_ = color; }

private:
    std::optional<std::string> vornName_;
    std::optional<std::string> vornType_;
    std::optional<Color> vornColor_;
};

}  // namespace vorn
