#include "platform/display/Container.h"

#include <algorithm>

namespace vorn {

Container::Container(std::string typeName, std::string uiid) : Component(std::move(typeName), std::move(uiid)) {}

void Container::adopt(const std::shared_ptr<Component>& child) {
    if (std::shared_ptr<Container> old = child->getParent()) {
        old->removeComponent(child);
    }
    child->parent_ = std::static_pointer_cast<Container>(shared_from_this());
}

void Container::addComponent(std::shared_ptr<Component> child) { addComponent(children_.size(), std::move(child)); }

void Container::addComponent(std::size_t index, std::shared_ptr<Component> child) {
    adopt(child);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

bool Container::removeComponent(const std::shared_ptr<Component>& child) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) {
        return false;
    }
    (*found)->parent_.reset();
    children_.erase(found);
    return true;
}

void Container::removeAll() {
    for (const auto& child : children_) {
        child->parent_.reset();
    }
    children_.clear();
}

std::int32_t Container::getComponentIndex(const std::shared_ptr<Component>& child) const {
    auto found = std::find(children_.begin(), children_.end(), child);
    return found == children_.end() ? -1 : static_cast<std::int32_t>(found - children_.begin());
}

std::shared_ptr<Container> Container::getLeadParent() {
    if (lead_.lock()) {
        return std::static_pointer_cast<Container>(shared_from_this());
    }
    std::shared_ptr<Container> parent = getParent();
    return parent ? parent->getLeadParent() : nullptr;
}

}  // namespace vorn
