#include "platform/display/BrowserBackground.h"

namespace vorn {

std::mutex BrowserBackground::mutex_;
std::optional<BrowserBackground::Colour> BrowserBackground::colour_;
bool BrowserBackground::oneShot_ = false;

void BrowserBackground::set(bool transparent) {
    std::lock_guard lock(mutex_);
    if (oneShot_) {
        return;
    }
    if (transparent) {
        colour_ = Colour::CLEAR;
    } else {
        colour_ = Colour::BLACK;
        oneShot_ = true;
    }
}

std::optional<BrowserBackground::Colour> BrowserBackground::next() {
    std::lock_guard lock(mutex_);
    const auto colour = colour_;
    if (oneShot_) {
        oneShot_ = false;
        colour_ = Colour::CLEAR;
    }
    return colour;
}

void BrowserBackground::reset() {
    std::lock_guard lock(mutex_);
    colour_.reset();
    oneShot_ = false;
}

}  // namespace vorn
