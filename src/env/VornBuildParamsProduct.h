#pragma once

#include "env/VornBuildParams.h"

namespace vorn {

// The product line's values: files under "./data/", SHA-256, no validity
// limit, no orange range, asymmetric key size 112.
class VornBuildParamsProduct : public VornBuildParams {
public:
    VornBuildParamsProduct();
};

}  // namespace vorn
