/*
 * Moves picture boards between storage and backup data. On the way out, a stored board is loaded
 * and a pair is made for each of its positions. On the way in, the backup is checked as a whole
 * before a board is built from it and stored, so a refused backup leaves storage untouched.
 */
#include "localfactor/boards/PictureBoardUtils.h"

#include "foundation/log/Log.h"
#include "localfactor/boards/BoardPicturePair.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "localfactor/boards/VornLocalFactorBackupData.h"
#include "platform/pictures/PictureConverter.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/IOException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {

namespace {
constexpr std::string_view TAG = "PictureBoardUtils";
}  // namespace

std::shared_ptr<VornLocalFactorBackupData> PictureBoardUtils::createBackupData(
    std::shared_ptr<ImageProcessor> imageProcessor, const std::string& boardId,
    std::shared_ptr<VornStoreDisc> storeDisc) {
    auto backup = std::make_shared<VornLocalFactorBackupData>(boardId);
    auto board = std::make_shared<PictureBoardModel>(imageProcessor, PictureBoardModel::SYSTEM_PICTURES,
                                                     std::move(storeDisc));
    // An unknown id and an id that is not UUID-shaped both give false here, and so end in the same
    // exception.
    if (!board->load(boardId)) {
        throw UnsupportedOperationException(std::string(CoreErrors::PICTURE_BOARD_MODEL_MISSING));
    }
    for (std::int32_t position = 0; position < board->getCount(); ++position) {
        backup->add(std::make_shared<BoardPicturePair>(board, position, imageProcessor));
    }
    Log::d(TAG, "Create backup data of picModel with id: " + boardId);
    return backup;
}

bool PictureBoardUtils::isWellFormed(const VornLocalFactorBackupData& backup) {
    const auto& id = backup.getId();
    // The id will become part of storage names, so its shape is tested before anything else. The
    // count must match exactly: 15 or 17 pairs are refused.
    if (!id || !PictureBoardModel::isBoardId(*id) ||
        backup.getData().size() != static_cast<std::size_t>(RECEIVED_PICTURES)) {
        return false;
    }
    for (const auto& pair : backup.getData()) {
        if (!pair) {
            return false;
        }
        const OptBytes hash = pair->getHash();
        const OptBytes value = pair->getValue();
        // A picture of exactly 1048576 bytes still passes. The size test stands before the
        // decoding test, so an oversized picture never reaches the converter.
        if (!hash || hash->size() != RECEIVED_HASH_BYTES || !value || value->size() > MAX_RECEIVED_PICTURE_BYTES ||
            !PictureConverter::isPicture(*value)) {
            return false;
        }
    }
    return true;
}

bool PictureBoardUtils::createAndStoreFrom(const VornLocalFactorBackupData& backup,
                                           std::shared_ptr<ImageProcessor> imageProcessor,
                                           std::shared_ptr<VornStoreDisc> storeDisc) {
    // The dereferences in the loop below rely on this check, which has shown that every pair and
    // every picture is present.
    if (!isWellFormed(backup)) {
        Log::d(TAG, "Received picture keyboard refused.");
        return false;
    }
    const auto& pairs = backup.getData();
    PictureBoardModel board(std::move(imageProcessor), static_cast<std::int32_t>(pairs.size()), std::move(storeDisc));
    board.setId(backup.getId());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        // The received hash must travel with the picture: it was made with random bytes that were
        // not kept, so it cannot be computed again.
        board.setData(*pairs[k]->getValue(), pairs[k]->getHash(), static_cast<std::int32_t>(k));
    }
    Log::d(TAG, "Create picModel from backup data with id: " + backup.getId().value_or(""));
    try {
        return board.storeBoard();
    } catch (const IOException& error) {
        throw UnsupportedOperationException(error);
    }
}

}  // namespace vorn
