#include "platform/display/ScanPictureSource.h"

namespace vorn {

Installed<ScanPictureSource> ScanPictureSource::ref;

}  // namespace vorn
