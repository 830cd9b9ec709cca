#include "gui/commands/CssSet.h"

#include "foundation/records/MappingUtils.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

std::optional<CharArray> CssSet::getCssId() const { return MappingUtils::asCharArray(cssId_); }

std::optional<CharArray> CssSet::getCssValue() const { return MappingUtils::asCharArray(cssValue_); }

void CssSet::map(MappedObject& node) const {
    node.add("cssId", cssId_);
    node.add("cssValue", cssValue_);
}

void CssSet::unmap(const MappedObject& node) {
    cssId_ = node.getString("cssId", std::nullopt);
    cssValue_ = node.getString("cssValue", std::nullopt);
}

}  // namespace vorn
