#include "platform/ImageGallery.h"

namespace vorn {

Installed<ImageGallery> ImageGallery::ref;

}  // namespace vorn
