#pragma once

#include "platform/display/FolderPicker.h"

namespace vorn {

// The folder chooser of the desktop (GtkFileChooserNative, which goes through
// the desktop portal where there is one), over the program's window. The
// answer comes on the GTK thread; a closed chooser answers none.
class GtkFolderPicker : public FolderPicker {
public:
    void pickFolder(const std::string& fileName, Picked picked) override;
};

}  // namespace vorn
