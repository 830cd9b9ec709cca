#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

class PictureBoardModel;
class PictureBoardModelPort;

// The rules of one entry on a picture keyboard, for the screen that shows
// it: one button per picture in display order, each carrying its picture
// index; a press notes that picture; reset forgets the presses; at most
// MAX_MARKERS markers show how many were pressed; continue, hidden while
// nothing is pressed, gives the entered secret; cancel gives nothing. Only
// the first entry of a new factor offers the switch between system pictures
// and the PIN board, and only while nothing is pressed.
class PictureKeyboardEntry {
public:
    static constexpr std::int32_t MAX_MARKERS = 10;

    struct Button {
        std::int32_t pictureIndex;
        Bytes picture;
    };
    // What the switch button offers.
    enum class SwitchTarget { PIN_BOARD, PICTURE_KEYBOARD };

    // `firstEntry`: the first entry of a new factor.
    PictureKeyboardEntry(PictureBoardModel& board, bool firstEntry) : board_(board), firstEntry_(firstEntry) {}
    // The entry on a board of this layer; IllegalArgumentException for another.
    static PictureKeyboardEntry of(PictureBoardModelPort& board, bool firstEntry);

    // In display order; none where a position has no picture (no button is drawn).
    std::vector<std::optional<Button>> getButtons();
    // IllegalArgumentException for an index that is no picture of the board.
    void press(std::int32_t pictureIndex);
    void reset();
    bool isSwitchShown() const;
    SwitchTarget getSwitchTarget() const;
    // IllegalArgumentException when the switch is not offered.
    void switchBoard();
    // The picture index of each PIN picture (PictureBoardModel::getPinLayout): a
    // board made on the PIN board, stored or not; none for a picture keyboard.
    std::optional<std::vector<std::int32_t>> getPinLayout();
    bool isContinueShown() const;
    std::int32_t getMarkerCount() const;
    // The entered secret; none (and nothing forgotten) while continue is hidden.
    std::optional<SecureBytes> finish();
    // Forgets the presses; the entry gives nothing.
    void cancel();

private:
    PictureBoardModel& board_;
    bool firstEntry_;
};

}  // namespace vorn
