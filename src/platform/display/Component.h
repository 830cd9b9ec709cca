#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/Style.h"

namespace vorn {

class Container;

// A component of the toolkit stand-in: no widget, only what the forms and
// controllers read and set (name, UIID, type, text, sizes, visibility,
// styles, client properties). Its type name stands for the widget class.
// Components belong to the dispatch thread.
class Component : public std::enable_shared_from_this<Component> {
public:
    struct Dimension {
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool operator==(const Dimension&) const = default;
    };

    explicit Component(std::string typeName = "Component", std::string uiid = "");
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& typeName() const { return typeName_; }
    virtual bool isContainer() const { return false; }

    const std::optional<std::string>& getName() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::string& getUIID() const { return uiid_; }
    void setUIID(std::string uiid) { uiid_ = std::move(uiid); }
    const std::string& getText() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // type[name=..., uiid=...]
    std::string toString() const;

    Dimension getPreferredSize() const { return preferred_; }
    void setPreferredSize(Dimension size) { preferred_ = size; }
    void setPreferredW(std::int32_t width) { preferred_.width = width; }
    void setPreferredH(std::int32_t height) { preferred_.height = height; }
    std::int32_t getPreferredH() const { return preferred_.height; }
    std::int32_t getWidth() const { return size_.width; }
    std::int32_t getHeight() const { return size_.height; }
    void setWidth(std::int32_t width) { size_.width = width; }
    void setHeight(std::int32_t height) { size_.height = height; }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The current style is the unselected one: nothing here takes focus.
    Style& getStyle() { return unselected_; }
    Style& getUnselectedStyle() { return unselected_; }
    Style& getSelectedStyle() { return selected_; }
    Style& getPressedStyle() { return pressed_; }
    Style& getDisabledStyle() { return disabled_; }

    // Client properties hold values of any type; an empty value removes the key.
    void putClientProperty(const std::string& key, std::any value);
    // Empty when the key is not there.
    std::any getClientProperty(std::string_view key) const;

    std::shared_ptr<Container> getParent() const { return parent_.lock(); }
    void revalidate() { ++revalidations_; }
    std::int32_t revalidationCount() const { return revalidations_; }

private:
    friend class Container;

    std::string typeName_;
    std::optional<std::string> name_;
    std::string uiid_;
    std::string text_;
    Dimension preferred_;
    Dimension size_;
    bool visible_ = true;
    bool enabled_ = true;
    Style unselected_;
    Style selected_;
    Style pressed_;
    Style disabled_;
    std::map<std::string, std::any, std::less<>> clientProperties_;
    std::weak_ptr<Container> parent_;
    std::int32_t revalidations_ = 0;
};

}  // namespace vorn
