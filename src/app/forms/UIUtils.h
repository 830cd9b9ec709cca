#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/display/Component.h"
#include "platform/display/PeerComponent.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// Static operations over the component tree and styles: finding by name,
// type or UIID (pre-order, depth first, exact), sizing from the display,
// margins, paddings and colours, and a debug dump. Component changes belong
// on the dispatch thread.
class UIUtils {
public:
    UIUtils() = delete;

    static std::shared_ptr<Component> findByName(std::string_view name, const std::shared_ptr<Component>& root);
    static std::shared_ptr<Component> findByClass(std::string_view typeName, const std::shared_ptr<Component>& root);
    static std::shared_ptr<Component> findByUUID(std::string_view uiid, const std::shared_ptr<Component>& root);
    // The native web view of a browser component, when it is a peer.
    static std::shared_ptr<PeerComponent> findPeerComponent(const std::shared_ptr<Component>& root);
    static void removeComponent(const std::shared_ptr<Component>& component);
    // Preferred size from the display's size times the ratios (cut toward
    // zero); a square takes the smaller side. Left alone when it is already so.
    static void resize(Component& component, bool square, double widthRatio, double heightRatio);
    // On the current, unselected, selected and pressed styles.
    static void setBgColor(Component& component, std::int32_t rgb);
    // On the four styles (current, selected, pressed, disabled).
    static void setPadding(Component& component, std::int32_t top, std::int32_t bottom, std::int32_t left,
                           std::int32_t right);
    static void setMargin(Component& component, std::int32_t top, std::int32_t bottom, std::int32_t left,
                          std::int32_t right);
    // One margin of the current style, with its unit.
    static void setMargin(Component& component, std::int32_t side, std::uint8_t unit, std::int32_t value);
    static void setTopMargin(Component& component, std::uint8_t unit, std::int32_t value);
    static std::int32_t getInnerWidth(Component& component);
    static std::int32_t getInnerHeight(Component& component);
    // Prints the tree to standard output, one "-" more per level after "|".
    static void debugComponents(const std::shared_ptr<Component>& component,
                                const std::optional<std::string>& prefix = std::nullopt);

    // The picture (a PNG or a JPEG) scaled to width x height, as PNG; absent
    // when it cannot be read. PNG has no quality setting: `quality` is taken and unused.
    static OptBytes createByteImage(std::span<const std::uint8_t> picture, std::int32_t width, std::int32_t height,
                                    float quality);
    // Writes the entry of the installed storage; answers whether it exists
    // afterwards (a failed write is not reported otherwise).
    static bool saveStorageByteImage(const std::string& name, std::span<const std::uint8_t> bytes);
    // The stored bytes; absent without such an entry, or (logged) when it
    // cannot be read.
    static OptBytes getStorageByteImage(const std::string& name);
};

}  // namespace vorn
