#include "platform/display/FolderPicker.h"

namespace vorn {

Installed<FolderPicker> FolderPicker::ref;

}  // namespace vorn
