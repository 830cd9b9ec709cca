#pragma once

#include "core/VornCoreChars.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

// One named parameter of an object-method call, with up to four values.
class VornCoreActionParameter {
public:
    VornObjectParameter getParameterName() const { return parameterName_; }
    void setParameterName(VornObjectParameter name) { parameterName_ = name; }
    const OptBytes& getByteParameterValue() const { return byteParameterValue_; }
    void setByteParameterValue(OptBytes v) { byteParameterValue_ = std::move(v); }
    const OptBytes& getByteParameterSecondaryValue() const { return byteParameterSecondaryValue_; }
    void setByteParameterSecondaryValue(OptBytes v) { byteParameterSecondaryValue_ = std::move(v); }
    const OptChars& getCharParameterValue() const { return charParameterValue_; }
    void setCharParameterValue(OptChars v) { charParameterValue_ = std::move(v); }
    const OptChars& getCharParameterSecondaryValue() const { return charParameterSecondaryValue_; }
    void setCharParameterSecondaryValue(OptChars v) { charParameterSecondaryValue_ = std::move(v); }

private:
    VornObjectParameter parameterName_ = VornObjectParameter::VOMP_UNKNOWN;
    OptBytes byteParameterValue_;
    OptBytes byteParameterSecondaryValue_;
    OptChars charParameterValue_;
    OptChars charParameterSecondaryValue_;
};

}  // namespace vorn
