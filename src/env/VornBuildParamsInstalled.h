#pragma once

#include "env/VornBuildParamsProduct.h"

namespace vorn {

// The parameters in force: bare file names, which the platform storage places.
class VornBuildParamsInstalled : public VornBuildParamsProduct {
public:
    VornBuildParamsInstalled();
};

}  // namespace vorn
