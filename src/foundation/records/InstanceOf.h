#pragma once

#include "foundation/records/MapValue.h"

namespace vorn {

// The record tree's type tests: which kind of node a value becomes. No test
// accepts an absent value.
class InstanceOf {
public:
    virtual ~InstanceOf() = default;

    virtual bool oNumber(const MapValue& value) const = 0;
    virtual bool oString(const MapValue& value) const = 0;
    virtual bool oBoolean(const MapValue& value) const = 0;
    virtual bool oChar(const MapValue& value) const = 0;
    virtual bool oObjArray(const MapValue& value) const = 0;
    virtual bool oCharArray(const MapValue& value) const = 0;
    virtual bool oByteArray(const MapValue& value) const = 0;
    virtual bool oLongArray(const MapValue& value) const = 0;
    virtual bool oIntArray(const MapValue& value) const = 0;
    virtual bool oFloatArray(const MapValue& value) const = 0;
    virtual bool oDoubleArray(const MapValue& value) const = 0;
};

}  // namespace vorn
