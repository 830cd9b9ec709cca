#include "app/devices/LoadPictureAction.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "foundation/log/Log.h"
#include "platform/display/Display.h"
#include "platform/display/ImageGallery.h"
#include "platform/pictures/PictureConverter.h"

namespace vorn {

void LoadPictureAction::run() {
    const auto display = Display::ref.get();
    if (display && display->isEdt()) {
        display->invokeAndBlock([this] { waitForAnswer(); });
        return;
    }
    waitForAnswer();
}

void LoadPictureAction::waitForAnswer() {
    const auto gallery = ImageGallery::ref.get();
    if (!gallery) {
        Log::d(TAG, "no gallery");
        return;
    }
    // A fresh state per visit; run and getImage are one caller's.
    auto state = std::make_shared<State>();
    state_ = state;
    const std::int32_t size = size_;
    auto open = [state, gallery, size] {
        gallery->openGallery([state, size](std::optional<std::string> path) {
                OptBytes picture;
                if (path && !path->empty()) {
                    picture = loadFileSystemImage(*path, size);
                }
                {
                    std::lock_guard lock(state->mutex);
                    if (state->answered) {
                        return;  // only the first answer counts
                    }
                    state->answered = true;
                    state->image = std::move(picture);
                }
                state->changed.notify_all();
            });
    };
    if (const auto display = Display::ref.get()) {
        display->callSerially(open);
    } else {
        open();
    }
    std::unique_lock lock(state->mutex);
    if (!state->changed.wait_for(lock, TIMEOUT, [&state] { return state->answered; })) {
        Log::d(TAG, "the gallery did not answer");
        state->answered = true;  // a late answer changes nothing
    }
}

OptBytes LoadPictureAction::getImage() const {
    std::lock_guard lock(state_->mutex);
    return state_->image;
}

OptBytes LoadPictureAction::loadFileSystemImage(const std::string& path, std::int32_t size) {
    std::string file = path;
    if (file.rfind("file://", 0) == 0) {
        file = file.substr(7);
    } else if (file.rfind("file:", 0) == 0) {
        file = file.substr(5);
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::e(TAG, "the picture cannot be read");
        return std::nullopt;
    }
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto png = PictureConverter::toPng(bytes, size, size);
    if (!png) {
        Log::e(TAG, "the file is no picture");
    }
    return png;
}

}  // namespace vorn
