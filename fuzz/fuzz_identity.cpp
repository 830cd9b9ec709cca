// Arbitrary text as the files a start of the program reads, in an in-memory
// storage: the identity file "KELMAR-VORN.dat" and its copy, read through
// the store's start (the copy when the main file fails, then the
// keyboards' housekeeping), and a picture keyboard's id list, record and
// picture, read as the keyboard and as the backup another installation gets,
// which is rebuilt there. A store that loaded is written back and read again
// by the next start, with the same identities.
//
// Input: the first byte picks the file the first block goes to, each later
// block goes to the next one; blocks are separated by lines "--".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "IdentityRig.h"
#include "localfactor/PictureBoardModel.h"
#include "localfactor/VornLocalFactorBackupData.h"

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
    const auto files = identityFiles();
    auto storage = std::make_shared<MemoryStorage>();
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t file = data[0];; ++file) {
        const std::size_t at = input.find("\n--\n");
        const std::string_view block = input.substr(0, at);
        storage->write(files[file % files.size()],
                       std::span(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
        if (at == std::string_view::npos) {
            break;
        }
        input.remove_prefix(at + 4);
    }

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
