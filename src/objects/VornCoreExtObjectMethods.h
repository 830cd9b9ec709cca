#pragma once

#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

// The methods each of the four object handlers serves: 21 for the
// management object, 12 for the crypto object, 8 for the template object and
// 6 for the browser-control object. The object lookup asks these tables which
// stored objects can serve a method; which operation a method reaches is the
// dispatch of VornCoreExtObjectSet.
class VornCoreExtObjectMethods {
public:
    static bool management(VornObjectMethod method);
    static bool crypto(VornObjectMethod method);
    static bool templateObject(VornObjectMethod method);
    static bool browserControl(VornObjectMethod method);
    // The handler of the type; false for a type that has none.
    static bool isMethodSupported(EOPTypeName type, VornObjectMethod method);
};

}  // namespace vorn
