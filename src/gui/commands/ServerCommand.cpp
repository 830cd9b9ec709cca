#include "gui/commands/ServerCommand.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

std::optional<std::string> ServerCommand::getName() const {
    if (getType() == ControlType::USER) {
        return ControlType(ControlType::USER).toString();
    }
    return name_;
}

void ServerCommand::map(MappedObject& node) const {
    node.add("name", name_);
    node.add("displayName", displayName_);
    if (type_) {
        node.add("type", type_->toString());
    }
    node.add("groups", groups_);
    node.add("url", url_);
    node.add("methods", methods_);
    node.add("variables", variables_);
    node.add("security", security_);
    node.add("certificate", certificate_);
    node.add("icon", icon_);
    node.add("version", version_);
    node.add("disabled", disabled_);
}

void ServerCommand::unmap(const MappedObject& node) {
    name_ = node.getString("name", std::nullopt);
    displayName_ = node.getString("displayName", std::nullopt);
    type_ = ControlType::create(node.getString("type", std::nullopt));
    groups_.reset();
    if (const auto groups = node.getList<std::string>("groups", std::nullopt)) {
        groups_.emplace();
        for (const auto& group : *groups) {
            groups_->push_back(group.value_or(std::string()));
        }
    }
    url_ = node.getString("url", std::nullopt);
    security_ = node.getInt("security", 0).value_or(0);
    methods_ = node.getObject<ServerMethods>("methods", std::nullopt);
    variables_ = node.getObject<ServerVars>("variables", std::nullopt);
    certificate_ = node.getString("certificate", std::nullopt);
    icon_ = node.getString("icon", std::nullopt);
    version_ = node.getInt("version", 0).value_or(0);
    disabled_ = node.getBoolean("disabled", false);
}

}  // namespace vorn
