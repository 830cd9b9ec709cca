#pragma once

#include "protocol/messages/client/Ic1RType.h"

namespace vorn {

// "rc1r": the client's answer to "rc1". Its elements are those of "ic1r", so
// it is that type under the element name its slot of the request gives it.
using Rc1RType = Ic1RType;

}  // namespace vorn
