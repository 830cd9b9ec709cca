#pragma once

namespace vorn {

// The base of every native device interface: whether the device side is
// there at all.
class NativeInterface {
public:
    virtual ~NativeInterface() = default;
    virtual bool isSupported() = 0;
};

}  // namespace vorn
