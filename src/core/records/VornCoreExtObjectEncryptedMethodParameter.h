#pragma once

#include "vocabulary/base/Bytes.h"

namespace vorn {

// One encrypted object-method parameter: name, value and secondary value bytes.
class VornCoreExtObjectEncryptedMethodParameter {
public:
    const OptBytes& getParameterName() const { return parameterName_; }
    void setParameterName(OptBytes v) { parameterName_ = std::move(v); }
    const OptBytes& getParameterValue() const { return parameterValue_; }
    void setParameterValue(OptBytes v) { parameterValue_ = std::move(v); }
    const OptBytes& getParameterSecondaryValue() const { return parameterSecondaryValue_; }
    void setParameterSecondaryValue(OptBytes v) { parameterSecondaryValue_ = std::move(v); }

private:
    OptBytes parameterName_;
    OptBytes parameterValue_;
    OptBytes parameterSecondaryValue_;
};

}  // namespace vorn
