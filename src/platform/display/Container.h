#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Component.h"

namespace vorn {

// A component with ordered children and a layout name ("FlowLayout",
// "BorderLayout", ...). A container with a lead component acts as one
// component: actions of its children are the lead's.
class Container : public Component {
public:
    explicit Container(std::string typeName = "Container", std::string uiid = "");

    bool isContainer() const override { return true; }

    void addComponent(std::shared_ptr<Component> child);
    // Inserts at the index (the end when it is past the last child).
    void addComponent(std::size_t index, std::shared_ptr<Component> child);
    // Whether the child was there.
    bool removeComponent(const std::shared_ptr<Component>& child);
    void removeAll();
    std::size_t getComponentCount() const { return children_.size(); }
    std::shared_ptr<Component> getComponentAt(std::size_t index) const { return children_.at(index); }
    // The child's position, or -1.
    std::int32_t getComponentIndex(const std::shared_ptr<Component>& child) const;
    const std::vector<std::shared_ptr<Component>>& children() const { return children_; }

    const std::string& getLayout() const { return layout_; }
    void setLayout(std::string layout) { layout_ = std::move(layout); }

    void setLeadComponent(std::shared_ptr<Component> lead) { lead_ = std::move(lead); }
    std::shared_ptr<Component> getLeadComponent() const { return lead_.lock(); }
    // This container or its nearest ancestor that has a lead component.
    std::shared_ptr<Container> getLeadParent();

    // Times the container was laid out.
    void layoutContainer() { ++layouts_; }
    std::int32_t layoutCount() const { return layouts_; }

private:
    void adopt(const std::shared_ptr<Component>& child);

    std::vector<std::shared_ptr<Component>> children_;
    std::string layout_ = "FlowLayout";
    std::weak_ptr<Component> lead_;
    std::int32_t layouts_ = 0;
};

}  // namespace vorn
