/*
 * Runs one entry on a picture keyboard: it offers the buttons, takes presses and finally yields
 * the secret. The presses live in the board, not here, so the board must outlive this object, and
 * anything else that resets the board also clears this entry.
 */
#include "localfactor/boards/PictureKeyboardEntry.h"

#include <algorithm>

#include "localfactor/boards/PictureBoardModel.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

PictureKeyboardEntry PictureKeyboardEntry::of(PictureBoardModelPort& board, bool firstEntry) {
    // The entry needs methods that the port may not offer, so another implementation of the port
    // is refused.
    auto* model = dynamic_cast<PictureBoardModel*>(&board);
    if (model == nullptr) {
        throw IllegalArgumentException(std::string("not a picture keyboard of this program"));
    }
    return PictureKeyboardEntry(*model, firstEntry);
}

std::vector<std::optional<PictureKeyboardEntry::Button>> PictureKeyboardEntry::getButtons() {
    const auto images = board_.getImages();
    std::vector<std::optional<Button>> buttons;
    buttons.reserve(images.size());
    for (std::size_t k = 0; k < images.size(); ++k) {
        if (images[k]) {
            // Buttons stand in display order but carry the picture index. With the order 2, 0, 1
            // the first button carries 2, and that is the number press() expects.
            buttons.push_back(Button{board_.i(static_cast<std::int32_t>(k)), *images[k]});
        } else {
            // An empty place keeps its slot, so later buttons do not move forward.
            buttons.push_back(std::nullopt);
        }
    }
    return buttons;
}

void PictureKeyboardEntry::press(std::int32_t pictureIndex) {
    if (pictureIndex < 0 || pictureIndex >= board_.getCount()) {
        throw IllegalArgumentException("no picture " + std::to_string(pictureIndex));
    }
    board_.addRealChosen(pictureIndex);
}

void PictureKeyboardEntry::reset() { board_.resetChosen(); }

// The switch goes away with the first press, because a refilled board would give the noted indices
// other pictures.
bool PictureKeyboardEntry::isSwitchShown() const { return firstEntry_ && board_.getChosenCount() == 0; }

PictureKeyboardEntry::SwitchTarget PictureKeyboardEntry::getSwitchTarget() const {
    return board_.getMode() != PictureBoardModel::PIN_MODE ? SwitchTarget::PIN_BOARD : SwitchTarget::PICTURE_KEYBOARD;
}

void PictureKeyboardEntry::switchBoard() {
    if (!isSwitchShown()) {
        throw IllegalArgumentException(std::string("the switch is not offered"));
    }
    board_.toggle(board_.getMode() == PictureBoardModel::SYSTEM_MODE ? PictureBoardModel::PIN_MODE
                                                                     : PictureBoardModel::SYSTEM_MODE);
}

std::optional<std::vector<std::int32_t>> PictureKeyboardEntry::getPinLayout() { return board_.getPinLayout(); }

bool PictureKeyboardEntry::isContinueShown() const { return board_.getChosenCount() > 0; }

// Only the markers are capped; presses beyond the cap still count towards the secret.
std::int32_t PictureKeyboardEntry::getMarkerCount() const { return std::min(board_.getChosenCount(), MAX_MARKERS); }

std::optional<SecureBytes> PictureKeyboardEntry::finish() {
    if (!isContinueShown()) {
        return std::nullopt;
    }
    return board_.resetChosen();
}

void PictureKeyboardEntry::cancel() { board_.resetChosen(); }

}  // namespace vorn
