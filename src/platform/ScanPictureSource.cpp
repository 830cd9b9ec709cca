/*
 * Defines the static slot that `ScanPictureSource` shares across the program.
 */
#include "platform/ScanPictureSource.h"

namespace vorn {

Installed<ScanPictureSource> ScanPictureSource::ref;

}  // namespace vorn
