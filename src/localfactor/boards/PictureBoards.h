#pragma once

#include <memory>

#include "env/PictureBoardPort.h"

namespace vorn {

class ImageProcessor;

// The picture keyboards over one picture source, as the workflow, the
// identity store and the backups reach them.
class PictureBoards : public PictureBoardPort {
public:
    explicit PictureBoards(std::shared_ptr<ImageProcessor> imageProcessor)
        : imageProcessor_(std::move(imageProcessor)) {}

    std::shared_ptr<PictureBoardModelPort> newBoard(std::int32_t count, std::shared_ptr<VornStoreDisc> disc) override;
    void checkUnused(std::shared_ptr<VornStoreDisc> disc, VornCoreStoreEnv& store, VornCoreIOEnv& workflow) override;
    std::shared_ptr<VornLocalFactorBackupData> createBackupData(const std::string& id,
                                                                std::shared_ptr<VornStoreDisc> disc) override;
    bool createAndStoreFrom(const VornLocalFactorBackupData& data, std::shared_ptr<VornStoreDisc> disc) override;

private:
    std::shared_ptr<ImageProcessor> imageProcessor_;
};

}  // namespace vorn
