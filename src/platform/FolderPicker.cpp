#include "platform/FolderPicker.h"

namespace vorn {

Installed<FolderPicker> FolderPicker::ref;

}  // namespace vorn
