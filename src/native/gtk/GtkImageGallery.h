#pragma once

#include "platform/display/ImageGallery.h"

namespace vorn {

// The gallery on the desktop: the desktop's file chooser for pictures (PNG
// and JPEG), over the program's window. A closed chooser answers none.
class GtkImageGallery : public ImageGallery {
public:
    void openGallery(Picked picked) override;
};

}  // namespace vorn
