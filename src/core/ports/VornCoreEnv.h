#pragma once

#include <memory>

#include "core/ports/VornCoreIOEnv.h"
#include "core/ports/VornCoreStoreEnv.h"

namespace vorn {

// What every run and every local-factor manager is given: the identity store
// and the user-workflow callbacks. Both live for the process; copies share them.
class VornCoreEnv {
public:
    VornCoreEnv(std::shared_ptr<VornCoreStoreEnv> store, std::shared_ptr<VornCoreIOEnv> io)
        : store_(std::move(store)), io_(std::move(io)) {}

    VornCoreStoreEnv& getStore() const { return *store_; }
    VornCoreIOEnv& getIO() const { return *io_; }
    const std::shared_ptr<VornCoreStoreEnv>& storePtr() const { return store_; }
    const std::shared_ptr<VornCoreIOEnv>& ioPtr() const { return io_; }

private:
    std::shared_ptr<VornCoreStoreEnv> store_;
    std::shared_ptr<VornCoreIOEnv> io_;
};

}  // namespace vorn
