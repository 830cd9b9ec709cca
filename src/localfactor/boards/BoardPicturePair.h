#pragma once

#include <cstdint>
#include <memory>

#include "localfactor/boards/VornLocalFactorBackupData.h"

namespace vorn {

class ImageProcessor;
class PictureBoardModel;

// One picture of a loaded board as a backup pair: it copies nothing and
// reads the board each time it is asked.
class BoardPicturePair : public VornLocalFactorBackupData::Pair {
public:
    BoardPicturePair(std::shared_ptr<PictureBoardModel> board, std::int32_t position,
                     std::shared_ptr<ImageProcessor> imageProcessor)
        : board_(std::move(board)), position_(position), imageProcessor_(std::move(imageProcessor)) {}

    OptBytes getHash() override;
    OptBytes getValue() override;

private:
    std::shared_ptr<PictureBoardModel> board_;
    std::int32_t position_;
    std::shared_ptr<ImageProcessor> imageProcessor_;
};

}  // namespace vorn
