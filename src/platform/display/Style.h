#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vorn {

// The look of a component in one state: margins and paddings per side
// (0 top, 1 left, 2 bottom, 3 right) with their units, colours and border.
// Units: 0 pixels, 1 millimetres, 2 percent of the screen.
class Style {
public:
    static constexpr std::int32_t TOP = 0;
    static constexpr std::int32_t LEFT = 1;
    static constexpr std::int32_t BOTTOM = 2;
    static constexpr std::int32_t RIGHT = 3;
    static constexpr std::uint8_t UNIT_TYPE_PIXELS = 0;
    static constexpr std::uint8_t UNIT_TYPE_DIPS = 1;
    static constexpr std::uint8_t UNIT_TYPE_SCREEN_PERCENTAGE = 2;
    using Units = std::array<std::uint8_t, 4>;

    std::int32_t getMargin(std::int32_t side) const { return margin_.at(static_cast<std::size_t>(side)); }
    void setMargin(std::int32_t side, std::int32_t value) { margin_.at(static_cast<std::size_t>(side)) = value; }
    void setMargin(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) {
        margin_ = {top, left, bottom, right};
    }
    std::int32_t getPadding(std::int32_t side) const { return padding_.at(static_cast<std::size_t>(side)); }
    void setPadding(std::int32_t side, std::int32_t value) { padding_.at(static_cast<std::size_t>(side)) = value; }
    void setPadding(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) {
        padding_ = {top, left, bottom, right};
    }
    // Absent until a unit was set.
    const std::optional<Units>& getMarginUnit() const { return marginUnit_; }
    void setMarginUnit(const Units& units) { marginUnit_ = units; }
    const std::optional<Units>& getPaddingUnit() const { return paddingUnit_; }
    void setPaddingUnit(const Units& units) { paddingUnit_ = units; }

    std::int32_t getBgColor() const { return bgColor_; }
    void setBgColor(std::int32_t rgb) { bgColor_ = rgb; }
    std::int32_t getFgColor() const { return fgColor_; }
    void setFgColor(std::int32_t rgb) { fgColor_ = rgb; }
    std::uint8_t getBgTransparency() const { return bgTransparency_; }
    void setBgTransparency(std::uint8_t alpha) { bgTransparency_ = alpha; }
    // 0: a plain fill, no image or gradient.
    std::uint8_t getBackgroundType() const { return bgType_; }
    void setBackgroundType(std::uint8_t type) { bgType_ = type; }
    bool hasEmptyBorder() const { return emptyBorder_; }
    void setEmptyBorder() { emptyBorder_ = true; }

    bool operator==(const Style&) const = default;

private:
    std::array<std::int32_t, 4> margin_{};
    std::array<std::int32_t, 4> padding_{};
    std::optional<Units> marginUnit_;
    std::optional<Units> paddingUnit_;
    std::int32_t bgColor_ = 0xffffff;
    std::int32_t fgColor_ = 0;
    std::uint8_t bgTransparency_ = 0;
    std::uint8_t bgType_ = 0;
    bool emptyBorder_ = false;
};

}  // namespace vorn
