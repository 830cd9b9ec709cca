#pragma once

#include <cstdint>

#include "gui/views/DisplayMode.h"

namespace vorn {

// How the window is shared between the control view (on top) and the current
// content view (below it). The control view is large (the whole height,
// scrolling on its own), medium (420) or small (300); the content view, when
// shown, gets the rest. A mode that shows no content leaves the content
// view's size as it was: a host shows of it only what fits below the control
// view.
class WebLayout {
public:
    static constexpr std::int32_t MEDIUM_CONTROL_HEIGHT = 420;
    static constexpr std::int32_t SMALL_CONTROL_HEIGHT = 300;

    explicit WebLayout(std::int32_t formHeight = 0) : formHeight_(formHeight), controlHeight_(formHeight) {}

    // DEFAULT and AUTH: large control; BROWSER: small control and the
    // content shown; MYVORN: medium control and the content shown.
    void apply(DisplayMode mode);

    void setLargeControl();
    void setMediumControl();
    void setSmallControl();
    // The content view visible with the height the control view leaves.
    void displayBrowserContent();
    void hideBrowserContent();
    // The control view invisible; its last height still counts for the content.
    void hideBrowserControl();

    std::int32_t formHeight() const { return formHeight_; }
    void setFormHeight(std::int32_t height) { formHeight_ = height; }
    // The same sharing for a form of another height, as after a resize: a
    // large control follows the form and a shown content view takes the new
    // room below the control view; medium and small stay as they are.
    void refit(std::int32_t formHeight);
    std::int32_t controlHeight() const { return controlHeight_; }
    bool controlVisible() const { return controlVisible_; }
    bool controlScrolls() const { return controlScrolls_; }
    std::int32_t contentHeight() const { return contentHeight_; }
    bool contentVisible() const { return contentVisible_; }
    // What is seen of the content view: its height, cut to the room below the
    // control view; 0 while it is hidden.
    std::int32_t shownContentHeight() const;

    bool operator==(const WebLayout&) const = default;

private:
    void setControl(std::int32_t height, bool scrolls);

    std::int32_t formHeight_;
    std::int32_t controlHeight_;
    bool controlVisible_ = true;
    bool controlScrolls_ = true;
    std::int32_t contentHeight_ = 0;
    bool contentVisible_ = false;
};

}  // namespace vorn
