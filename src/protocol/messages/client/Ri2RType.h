#pragma once

#include "protocol/messages/client/Ii2RType.h"

namespace vorn {

// "ri2r": the client's second answer of a re-init. Its elements are those of
// "ii2r", so it is that type under the element name its slot of the request
// gives it.
using Ri2RType = Ii2RType;

}  // namespace vorn
