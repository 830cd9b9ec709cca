#include "app/forms/UIUtils.h"

#include <functional>

#include "platform/display/Container.h"
#include "foundation/log/Log.h"
#include "platform/display/Display.h"
#include "platform/pictures/PictureConverter.h"
#include "platform/storage/Storage.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

std::shared_ptr<Component> findFirst(const std::shared_ptr<Component>& root,
                                     const std::function<bool(const Component&)>& matches) {
    if (!root) {
        return nullptr;
    }
    if (matches(*root)) {
        return root;
    }
    if (auto container = std::dynamic_pointer_cast<Container>(root)) {
        for (const auto& child : container->children()) {
            if (auto found = findFirst(child, matches)) {
                return found;
            }
        }
    }
    return nullptr;
}

template <class Apply>
void onFourStyles(Component& component, Apply apply) {
    apply(component.getStyle());
    apply(component.getSelectedStyle());
    apply(component.getPressedStyle());
    apply(component.getDisabledStyle());
}

}  // namespace

std::shared_ptr<Component> UIUtils::findByName(std::string_view name, const std::shared_ptr<Component>& root) {
    return findFirst(root, [name](const Component& c) { return c.getName() && *c.getName() == name; });
}

std::shared_ptr<Component> UIUtils::findByClass(std::string_view typeName, const std::shared_ptr<Component>& root) {
    return findFirst(root, [typeName](const Component& c) { return c.typeName() == typeName; });
}

std::shared_ptr<Component> UIUtils::findByUUID(std::string_view uiid, const std::shared_ptr<Component>& root) {
    return findFirst(root, [uiid](const Component& c) { return c.getUIID() == uiid; });
}

std::shared_ptr<PeerComponent> UIUtils::findPeerComponent(const std::shared_ptr<Component>& root) {
    return std::dynamic_pointer_cast<PeerComponent>(findByClass("NativeIPhoneView", root));
}

void UIUtils::removeComponent(const std::shared_ptr<Component>& component) {
    if (!component) {
        return;
    }
    if (std::shared_ptr<Container> parent = component->getParent()) {
        parent->removeComponent(component);
    }
}

void UIUtils::resize(Component& component, bool square, double widthRatio, double heightRatio) {
    auto display = Display::ref.get();
    if (!display) {
        return;
    }
    const auto width = static_cast<std::int32_t>(display->getDisplayWidth() * widthRatio);
    const auto height = static_cast<std::int32_t>(display->getDisplayHeight() * heightRatio);
    Component::Dimension wanted{width, height};
    if (square) {
        const std::int32_t side = std::min(width, height);
        wanted = {side, side};
    }
    if (component.getPreferredSize() != wanted) {
        component.setPreferredSize(wanted);
    }
}

void UIUtils::setBgColor(Component& component, std::int32_t rgb) {
    for (Style* style : {&component.getStyle(), &component.getUnselectedStyle(), &component.getSelectedStyle(),
                         &component.getPressedStyle()}) {
        style->setEmptyBorder();
        style->setBackgroundType(0);
        style->setBgTransparency(255);
        style->setBgColor(rgb);
    }
}

void UIUtils::setPadding(Component& component, std::int32_t top, std::int32_t bottom, std::int32_t left,
                         std::int32_t right) {
    onFourStyles(component, [&](Style& style) { style.setPadding(top, bottom, left, right); });
}

void UIUtils::setMargin(Component& component, std::int32_t top, std::int32_t bottom, std::int32_t left,
                        std::int32_t right) {
    onFourStyles(component, [&](Style& style) { style.setMargin(top, bottom, left, right); });
}

void UIUtils::setMargin(Component& component, std::int32_t side, std::uint8_t unit, std::int32_t value) {
    Style& style = component.getStyle();
    Style::Units units = style.getMarginUnit().value_or(Style::Units{0, 0, 0, 0});
    units.at(static_cast<std::size_t>(side)) = unit;
    style.setMarginUnit(units);
    style.setMargin(side, value);
}

void UIUtils::setTopMargin(Component& component, std::uint8_t unit, std::int32_t value) {
    setMargin(component, Style::TOP, unit, value);
}

std::int32_t UIUtils::getInnerWidth(Component& component) {
    Style& style = component.getStyle();
    return component.getWidth() - style.getPadding(Style::LEFT) - style.getPadding(Style::RIGHT);
}

std::int32_t UIUtils::getInnerHeight(Component& component) {
    Style& style = component.getStyle();
    return component.getHeight() - style.getPadding(Style::TOP) - style.getPadding(Style::BOTTOM);
}

void UIUtils::debugComponents(const std::shared_ptr<Component>& component, const std::optional<std::string>& prefix) {
    if (!component) {
        return;
    }
    const std::string lead = prefix.value_or("|");
    // A developer's view of the form: the debug log, never the program's own output.
    Log::d("UIUtils", lead + " " + component->getUIID() + " = " + component->toString());
    if (auto container = std::dynamic_pointer_cast<Container>(component)) {
        for (const auto& child : container->children()) {
            debugComponents(child, lead + "-");
        }
    }
}

OptBytes UIUtils::createByteImage(std::span<const std::uint8_t> picture, std::int32_t width, std::int32_t height,
                                  float) {
    return PictureConverter::toPng(picture, width, height);
}

bool UIUtils::saveStorageByteImage(const std::string& name, std::span<const std::uint8_t> bytes) {
    std::shared_ptr<Storage> storage = Storage::get();
    try {
        storage->write(name, bytes);
    } catch (const Exception&) {
        // the answer below tells
    }
    try {
        return storage->exists(name);
    } catch (const Exception&) {
        return false;
    }
}

OptBytes UIUtils::getStorageByteImage(const std::string& name) {
    std::shared_ptr<Storage> storage = Storage::get();
    try {
        if (!storage->exists(name)) {
            return std::nullopt;
        }
        return storage->read(name);
    } catch (const Exception& error) {
        Log::e("UIUtils", error.getMessage());
        return std::nullopt;
    }
}

}  // namespace vorn
