#pragma once

#include <vector>

#include "foundation/records/Mapable.h"
#include "gui/commands/ServerMethod.h"

namespace vorn {

// The methods of a server command, in order, under "list". Reading a record
// without "list" keeps the current methods.
class ServerMethods : public Mapable {
public:
    std::vector<ServerMethod>& getList() { return list_; }
    const std::vector<ServerMethod>& getList() const { return list_; }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    std::vector<ServerMethod> list_;
};

}  // namespace vorn
