#include "gui/commands/ServerCommands.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

void ServerCommands::insertOrUpdate(std::shared_ptr<ServerCommand> command) {
    const auto name = command->getName();
    for (auto& present : serverCommands_) {
        if (present && present->getName() == name) {
            present = std::move(command);
            return;
        }
    }
    serverCommands_.push_back(std::move(command));
}

void ServerCommands::map(MappedObject& node) const {
    MapValue::Collection list;
    for (const auto& command : serverCommands_) {
        list.items.emplace_back(command);
    }
    node.add("serverCommands", MapValue(std::move(list)));
}

void ServerCommands::unmap(const MappedObject& node) {
    if (!node.containsKey("serverCommands")) {
        serverCommands_ = List(serverCommands_);
        return;
    }
    List fresh;
    if (const auto list = node.getList<ServerCommand>("serverCommands")) {
        for (const auto& command : *list) {
            if (command) {
                fresh.push_back(std::make_shared<ServerCommand>(*command));
            }
        }
    }
    serverCommands_ = std::move(fresh);
}

}  // namespace vorn
