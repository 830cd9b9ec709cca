/*
 * Works out how a form's height is split between the control view and the content view under it.
 * Heights are stored, not computed on reading, so the control height must be set before
 * displayBrowserContent subtracts it, as apply and refit do.
 */
#include "gui/views/WebLayout.h"

#include <algorithm>

namespace vorn {

void WebLayout::apply(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::BROWSER:
            setSmallControl();
            displayBrowserContent();
            break;
        case DisplayMode::MYVORN:
            setMediumControl();
            displayBrowserContent();
            break;
        case DisplayMode::DEFAULT:
        case DisplayMode::AUTH:
            setLargeControl();
            break;
    }
}

void WebLayout::setControl(std::int32_t height, bool scrolls) {
    controlVisible_ = true;
    controlScrolls_ = scrolls;
    controlHeight_ = height;
}

void WebLayout::setLargeControl() { setControl(formHeight_, true); }
void WebLayout::setMediumControl() { setControl(MEDIUM_CONTROL_HEIGHT, false); }
void WebLayout::setSmallControl() { setControl(SMALL_CONTROL_HEIGHT, false); }

void WebLayout::displayBrowserContent() {
    contentVisible_ = true;
    // A form of 800 with the small control gives 800 - 300 = 500; a form of 200 gives 0, not -100.
    contentHeight_ = std::max<std::int32_t>(0, formHeight_ - controlHeight_);
}

void WebLayout::hideBrowserContent() {
    contentVisible_ = false;
    contentHeight_ = 0;
}

void WebLayout::refit(std::int32_t formHeight) {
    formHeight_ = formHeight;
    if (controlScrolls_) {
        // Only the large control scrolls on its own.
        controlHeight_ = formHeight_;
    }
    if (contentVisible_) {
        displayBrowserContent();
    }
}

void WebLayout::hideBrowserControl() { controlVisible_ = false; }

std::int32_t WebLayout::shownContentHeight() const {
    if (!contentVisible_) {
        return 0;
    }
    const std::int32_t above = controlVisible_ ? controlHeight_ : 0;
    // After BROWSER on a form of 800 the content height is 500; DEFAULT then keeps that 500, but
    // the large control leaves 800 - 800 = 0 to show.
    return std::clamp<std::int32_t>(formHeight_ - above, 0, contentHeight_);
}

}  // namespace vorn
