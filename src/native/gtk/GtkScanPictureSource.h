#pragma once

#include <functional>
#include <memory>

#include "platform/display/ScanPictureSource.h"

namespace vorn {

class VornRes;

// The scanner's picture on the desktop: when the clipboard holds a PNG or
// JPEG picture the user is asked whether to paste it (handed over as its
// bytes, undecoded, at most a picture file's bound and one byte more), else
// (or when the user prefers a file) an image file is chosen with the
// desktop's file chooser. Runs on the
// GTK thread; `withdraw` closes an open chooser and drops its answer. The
// question and the chooser speak the language of the texts `texts` gives
// when each opens (English without them).
class GtkScanPictureSource : public ScanPictureSource {
public:
    using Texts = std::function<std::shared_ptr<VornRes>()>;
    explicit GtkScanPictureSource(Texts texts = nullptr);
    ~GtkScanPictureSource() override;

    void requestPicture(Picked picked) override;
    void withdraw() override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vorn
