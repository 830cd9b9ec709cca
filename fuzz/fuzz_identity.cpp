// Arbitrary text as the files a start of the program reads, in an in-memory
// storage: the identity file "KELMAR-VORN.dat" and its copy, read through
// the store's start (the copy when the main file fails, then the
// keyboards' housekeeping), and a picture keyboard's id list, record and
// picture, read as the keyboard and as the backup another installation gets,
// which is rebuilt there. A store that loaded is written back and read again
// by the next start, with the same identities; a store of the older version
// is migrated by that load and written in the current one.
//
// Input: as IdentityRig.h's storeOf reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "IdentityRig.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "localfactor/boards/VornLocalFactorBackupData.h"

namespace {

using namespace vorn;
using namespace vorn::fuzz;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void readBoard(IdentityStart& start) {
    const std::string id(kBoardId);
    try {
        PictureBoardModel board(start.pictures, 16, start.disc);
        if (!board.load(id)) {
            return;
        }
        (void)board.getImages();
        (void)board.getPinLayout();
        const auto backup = start.boards->createBackupData(id, start.disc);
        if (!backup) {
            return;
        }
        IdentityStart other(std::make_shared<MemoryStorage>());
        if (other.boards->createAndStoreFrom(*backup, other.disc)) {
            PictureBoardModel rebuilt(other.pictures, 16, other.disc);
            check(rebuilt.load(id));
        }
    } catch (const std::exception&) {
        // A board record that cannot be read raises, as documented.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto storage = storeOf(std::span(data, size));
    IdentityStart start(storage);
    const std::int32_t loaded = start.store->switchOn();
    check(loaded >= -1 && loaded <= 1);
    check(start.store->isStandbyMode() == (loaded == -1));
    readBoard(start);
    if (loaded == 1) {
        const std::size_t identities = start.store->getMemory().size();
        check(start.store->syncStore() == 1);
        IdentityStart next(storage);
        check(next.store->switchOn() == 1);
        check(next.store->getMemory().size() == identities);
    }
    return 0;
}
