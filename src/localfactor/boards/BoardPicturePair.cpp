/*
 * Serves one board position as a hash and image pair; without an image or an image processor the
 * value is none.
 */
#include "localfactor/boards/BoardPicturePair.h"

#include "localfactor/boards/ImageProcessor.h"
#include "localfactor/boards/PictureBoardModel.h"

namespace vorn {

OptBytes BoardPicturePair::getHash() { return board_->getHashAt(position_); }

OptBytes BoardPicturePair::getValue() {
    const OptBytes image = board_->getImageAt(position_);
    if (!image || !imageProcessor_) {
        return std::nullopt;
    }
    return imageProcessor_->getImageData(*image);
}

}  // namespace vorn
