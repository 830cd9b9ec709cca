/*
 * Passes each call on to PictureBoardModel or PictureBoardUtils, adding the shared picture source
 * where one is needed. The disc comes with each call and is not kept here.
 */
#include "localfactor/boards/PictureBoards.h"

#include "localfactor/boards/PictureBoardModel.h"
#include "localfactor/boards/PictureBoardUtils.h"

namespace vorn {

std::shared_ptr<PictureBoardModelPort> PictureBoards::newBoard(std::int32_t count,
                                                               std::shared_ptr<VornStoreDisc> disc) {
    // The board has its size but no pictures yet; the caller must create or load it before showing
    // it.
    return std::make_shared<PictureBoardModel>(imageProcessor_, count, std::move(disc));
}

void PictureBoards::checkUnused(std::shared_ptr<VornStoreDisc> disc, VornCoreStoreEnv& store,
                                VornCoreIOEnv& workflow) {
    // Errors end this silently, so returning does not prove that unused boards were removed.
    PictureBoardModel::checkUnused(disc, store, workflow);
}

std::shared_ptr<VornLocalFactorBackupData> PictureBoards::createBackupData(const std::string& id,
                                                                           std::shared_ptr<VornStoreDisc> disc) {
    return PictureBoardUtils::createBackupData(imageProcessor_, id, std::move(disc));
}

bool PictureBoards::createAndStoreFrom(const VornLocalFactorBackupData& data, std::shared_ptr<VornStoreDisc> disc) {
    return PictureBoardUtils::createAndStoreFrom(data, imageProcessor_, std::move(disc));
}

}  // namespace vorn
