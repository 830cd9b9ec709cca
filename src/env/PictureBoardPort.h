#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "env/PictureBoardModelPort.h"

namespace vorn {

class VornCoreIOEnv;
class VornCoreStoreEnv;
class VornLocalFactorBackupData;
class VornStoreDisc;

// The picture keyboards over one picture source: the workflow builds its
// keyboards here, the identity store runs the start-up housekeeping, and the
// local-factor backups pack and rebuild stored keyboards. The picture
// keyboard implements it with its image processor.
class PictureBoardPort {
public:
    virtual ~PictureBoardPort() = default;

    // A keyboard of `count` pictures (the workflow asks for 16) over the disc.
    virtual std::shared_ptr<PictureBoardModelPort> newBoard(std::int32_t count,
                                                            std::shared_ptr<VornStoreDisc> disc) = 0;
    // Removes the stored keyboards that no picture-keyboard factor of the
    // store's local-factor memory uses, telling the workflow of each
    // (`localFactorDeleted`), and stores the id list again when any remained.
    virtual void checkUnused(std::shared_ptr<VornStoreDisc> disc, VornCoreStoreEnv& store,
                             VornCoreIOEnv& workflow) = 0;
    // The id and pictures of a stored keyboard; UnsupportedOperationException
    // "PictureBoardModel does not exist!" when there is none.
    virtual std::shared_ptr<VornLocalFactorBackupData> createBackupData(const std::string& id,
                                                                        std::shared_ptr<VornStoreDisc> disc) = 0;
    // Rebuilds a keyboard from backup data under the data's id and stores it.
    virtual bool createAndStoreFrom(const VornLocalFactorBackupData& data, std::shared_ptr<VornStoreDisc> disc) = 0;
};

}  // namespace vorn
