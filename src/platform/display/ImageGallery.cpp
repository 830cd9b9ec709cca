#include "platform/display/ImageGallery.h"

namespace vorn {

Installed<ImageGallery> ImageGallery::ref;

}  // namespace vorn
