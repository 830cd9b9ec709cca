#pragma once

#include <memory>
#include <optional>

#include "vocabulary/client/VornTechnology.h"

namespace vorn {

class VornCoreEnv;

// What the screens ask of the workflow: the client technology they show, the
// recall flag that a cancelled replica dialog sets, and the core environment
// (the identity store whose browser controls they read). The workflow
// implements it; the flag is written on the screens' thread and read on the
// run's.
class VornScreenPort {
public:
    virtual ~VornScreenPort() = default;

    virtual std::optional<VornTechnology> getVornTechnology() = 0;
    virtual void setRecallConfirmReplica(bool recall) = 0;
    virtual bool getRecallConfirmReplica() = 0;
    virtual std::shared_ptr<VornCoreEnv> getVornCoreEnv() = 0;
};

}  // namespace vorn
