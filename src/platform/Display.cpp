#include "platform/Display.h"

namespace vorn {

Installed<Display> Display::ref;

}  // namespace vorn
