#pragma once

#include <memory>
#include <vector>

#include "app/records/SessionVO.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// The saved tabs, as one stored record under "sessions".
class SessionTable : public Mapable {
public:
    using List = std::vector<std::shared_ptr<SessionVO>>;

    SessionTable() = default;
    explicit SessionTable(List sessions) : sessions_(std::move(sessions)) {}

    const List& getSessions() const { return sessions_; }
    void setSessions(List sessions) { sessions_ = std::move(sessions); }

    void map(MappedObject& target) const override;
    // Replaces the list with the one under "sessions" (none when missing).
    void unmap(const MappedObject& source) override;

private:
    List sessions_;
};

}  // namespace vorn
