#pragma once

#include "env/VornBuildParamsImpl00.h"

namespace vorn {

// The parameters in force: bare file names, which the platform storage places.
class VornBuildParamsImpl00CN1 : public VornBuildParamsImpl00 {
public:
    VornBuildParamsImpl00CN1();
};

}  // namespace vorn
