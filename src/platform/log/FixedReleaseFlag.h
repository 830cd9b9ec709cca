#pragma once

#include "platform/log/ReleaseFlag.h"

namespace vorn {

// A flag fixed at construction; tests install a non-release one.
class FixedReleaseFlag : public ReleaseFlag {
public:
    explicit FixedReleaseFlag(bool release) : release_(release) {}
    bool isRelease() const override { return release_; }

private:
    bool release_;
};

}  // namespace vorn
