#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vorn {

class ImageProcessor;
class VornLocalFactorBackupData;
class VornStoreDisc;

// Stored picture keyboards turned into backup data for the user's other
// installations, and boards rebuilt and stored from received backup data.
class PictureBoardUtils {
public:
    // What a received board must be: this many pictures, hashes of this
    // length, pictures no larger than this that decode as PNG or JPEG.
    static constexpr std::int32_t RECEIVED_PICTURES = 16;
    static constexpr std::size_t RECEIVED_HASH_BYTES = 32;
    static constexpr std::size_t MAX_RECEIVED_PICTURE_BYTES = 1024 * 1024;

    PictureBoardUtils() = delete;

    // UnsupportedOperationException "PictureBoardModel does not exist!" when
    // no board of that id is stored.
    static std::shared_ptr<VornLocalFactorBackupData> createBackupData(std::shared_ptr<ImageProcessor> imageProcessor,
                                                                       const std::string& boardId,
                                                                       std::shared_ptr<VornStoreDisc> storeDisc);
    // Rebuilds the board under the backup's id and stores it; false, with
    // nothing stored, for a backup that is no well-formed board or a board
    // that could not be stored. A storage error becomes an
    // UnsupportedOperationException without a message.
    static bool createAndStoreFrom(const VornLocalFactorBackupData& backup,
                                   std::shared_ptr<ImageProcessor> imageProcessor,
                                   std::shared_ptr<VornStoreDisc> storeDisc);
    // Whether the backup holds a board that may be stored.
    static bool isWellFormed(const VornLocalFactorBackupData& backup);
};

}  // namespace vorn
