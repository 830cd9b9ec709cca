#pragma once

namespace vorn {

class VornCoreIdRecord;
class VornLocalFactorMain;

// The replica worker of a manager: verification of factors for replicas and
// on the home server. What the manager needs of it is here; removing a
// server from the factors does nothing until it is built.
class VornLocalFactorReplica {
public:
    explicit VornLocalFactorReplica(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorReplica() = default;
    VornLocalFactorReplica(const VornLocalFactorReplica&) = delete;
    VornLocalFactorReplica& operator=(const VornLocalFactorReplica&) = delete;

    // Drops the record's server from every factor; factors left without a server go.
    virtual void removeServiceProvider(VornCoreIdRecord& /*record*/) {}

protected:
    VornLocalFactorMain& main_;
};

}  // namespace vorn
