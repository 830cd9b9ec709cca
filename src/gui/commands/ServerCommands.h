#pragma once

#include <memory>
#include <vector>

#include "foundation/records/Mapable.h"
#include "gui/commands/ServerCommand.h"

namespace vorn {

// The server commands the web interface keeps, in insertion order, under
// "serverCommands". Reading a record without the key keeps the current
// commands.
class ServerCommands : public Mapable {
public:
    using List = std::vector<std::shared_ptr<ServerCommand>>;

    List& getServerCommands() { return serverCommands_; }
    const List& getServerCommands() const { return serverCommands_; }

    // Replaces, in place, the first command whose getName() equals the new
    // one's (exact text, both may be none); otherwise appends it.
    void insertOrUpdate(std::shared_ptr<ServerCommand> command);

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    List serverCommands_;
};

}  // namespace vorn
