#pragma once

#include <optional>
#include <string>

#include "foundation/text/CharArray.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// One entry of a style list: a style id and its value, under "cssId" and
// "cssValue". Nothing in the client builds a style list.
class CssSet : public Mapable {
public:
    CssSet() = default;
    CssSet(std::optional<std::string> cssId, std::optional<std::string> cssValue)
        : cssId_(std::move(cssId)), cssValue_(std::move(cssValue)) {}

    // The characters of the id and of the value; none when unset.
    std::optional<CharArray> getCssId() const;
    std::optional<CharArray> getCssValue() const;

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    std::optional<std::string> cssId_;
    std::optional<std::string> cssValue_;
};

}  // namespace vorn
