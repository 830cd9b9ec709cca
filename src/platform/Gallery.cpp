#include "platform/Gallery.h"

namespace vorn {

Installed<Gallery> Gallery::ref;

}  // namespace vorn
