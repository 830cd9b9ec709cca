#pragma once

#include <vector>

#include "foundation/records/Mapable.h"
#include "gui/commands/ServerVar.h"

namespace vorn {

// The variables of a server command, in order, under "list". Reading a record
// without "list" keeps the current variables.
class ServerVars : public Mapable {
public:
    std::vector<ServerVar>& getList() { return list_; }
    const std::vector<ServerVar>& getList() const { return list_; }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    std::vector<ServerVar> list_;
};

}  // namespace vorn
