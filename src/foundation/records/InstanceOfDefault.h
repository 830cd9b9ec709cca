#pragma once

#include "foundation/records/InstanceOf.h"

namespace vorn {

// The type tests in use. A 16-bit integer is no number here, and no test takes
// an array of booleans.
class InstanceOfDefault : public InstanceOf {
public:
    bool oNumber(const MapValue& value) const override;
    bool oString(const MapValue& value) const override;
    bool oBoolean(const MapValue& value) const override;
    bool oChar(const MapValue& value) const override;
    bool oObjArray(const MapValue& value) const override;
    bool oCharArray(const MapValue& value) const override;
    bool oByteArray(const MapValue& value) const override;
    bool oLongArray(const MapValue& value) const override;
    bool oIntArray(const MapValue& value) const override;
    bool oFloatArray(const MapValue& value) const override;
    bool oDoubleArray(const MapValue& value) const override;
};

}  // namespace vorn
