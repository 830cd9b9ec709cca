#pragma once

// The identity store as a start of the program meets it, over a storage in
// memory: the identity file and its copy, and the picture keyboards (the id
// list, one board's record and its first picture). The system pictures are
// small ones of one colour each.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingIOEnv.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "localfactor/ImageProcessorHtml.h"
#include "localfactor/PictureBoards.h"
#include "platform/pictures/PngWriter.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn::fuzz {

inline constexpr std::string_view kBoardId = "0c1d2e3f-4a5b-4c6d-8e7f-a0b1c2d3e4f5";

// The files of the store an input may set, in order.
inline std::vector<std::string> identityFiles() {
    const std::string board(kBoardId);
    return {"KELMAR-VORN.dat", "KELMAR-VORN.sec", "PBM-LIST", "PBM-" + board, "PBM_IC-" + board + "-01.png"};
}

inline std::shared_ptr<const ResourceLoader> systemPictures() {
    static const auto loader = [] {
        auto pictures = std::make_shared<MemoryResourceLoader>();
        char name[32];
        for (int n = 1; n <= 16; ++n) {
            const std::vector<std::uint32_t> argb(4, 0xFF000000u | static_cast<std::uint32_t>(n * 0x0F0E0D));
            const Bytes png = PngWriter::write(argb, 2, 2);
            for (const char* prefix : {"pin_", "pwd_"}) {
                std::snprintf(name, sizeof name, "keyboard/%s%02d.png", prefix, n);
                pictures->put(name, std::string(png.begin(), png.end()));
            }
        }
        return pictures;
    }();
    return loader;
}

// One start of the program over the storage.
struct IdentityStart {
    explicit IdentityStart(std::shared_ptr<MemoryStorage> files)
        : storage(std::move(files)),
          params(std::make_shared<VornBuildParamsInstalled>()),
          disc(std::make_shared<VornStoreDiscPlatform>(params, storage)),
          io(std::make_shared<test::RecordingIOEnv>()),
          pictures(std::make_shared<ImageProcessorHtml>(systemPictures(), disc, [] { return nullptr; })),
          boards(std::make_shared<PictureBoards>(pictures)),
          store(std::make_shared<VornCoreStore>(disc, io, params, boards)) {}

    std::shared_ptr<MemoryStorage> storage;
    std::shared_ptr<VornBuildParams> params;
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<test::RecordingIOEnv> io;
    std::shared_ptr<ImageProcessorHtml> pictures;
    std::shared_ptr<PictureBoards> boards;
    std::shared_ptr<VornCoreStore> store;
};

}  // namespace vorn::fuzz
