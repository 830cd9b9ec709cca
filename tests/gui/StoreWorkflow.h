#pragma once

#include <memory>
#include <optional>

#include "core/ports/VornCoreEnv.h"
#include "env/VornScreenPort.h"

namespace vorn::test {

// The workflow as the screens see it: only its core environment, whose
// store the screens read and hold.
class StoreWorkflow : public VornScreenPort {
public:
    explicit StoreWorkflow(std::shared_ptr<VornCoreEnv> env) : env_(std::move(env)) {}
    std::optional<VornTechnology> getVornTechnology() override { return std::nullopt; }
    void setRecallConfirmReplica(bool) override {}
    bool getRecallConfirmReplica() override { return false; }
    std::shared_ptr<VornCoreEnv> getVornCoreEnv() override { return env_; }

private:
    std::shared_ptr<VornCoreEnv> env_;
};

}  // namespace vorn::test
