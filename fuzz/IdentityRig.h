#pragma once

// The identity store as a start of the program meets it, over a storage in
// memory: the identity file and its copy, and the picture keyboards (the id
// list, one board's record and its first picture). The system pictures are
// small ones of one colour each. An identity file an input gives is sealed
// as its writer seals it (the header's digest made anew over the body as it
// stands), so that the body's reading, not its digest, meets the input.

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingIOEnv.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornSaveLoad.h"
#include "env/VornStoreDiscPlatform.h"
#include "foundation/records/Serializer.h"
#include "foundation/text/Base64.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoards.h"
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

// The identity file's text with the header's digest made over its body by
// the disc, under the digest the body names. A text without a header or a
// digest in it, or whose body names no digest the disc makes, stays.
inline std::string sealed(std::string_view text, VornStoreDisc& disc) {
    const std::size_t split = text.find('#');
    if (split == std::string_view::npos) {
        return std::string(text);
    }
    const std::string_view header = text.substr(0, split);
    const std::string_view body = text.substr(split + 1);
    constexpr std::string_view kHash = "hash=\"";
    const std::size_t at = header.find(kHash);
    const std::size_t end = at == std::string_view::npos ? at : header.find('"', at + kHash.size());
    if (end == std::string_view::npos) {
        return std::string(text);
    }
    std::string digest;
    try {
        digest = Base64::encode(disc.createHash(body, Serializer::deserialize<VornSaveLoad>(body).getHashMethod()));
    } catch (const std::exception&) {
        return std::string(text);
    }
    return std::string(header.substr(0, at + kHash.size())) + digest + std::string(header.substr(end)) + "#" +
           std::string(body);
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

// The storage an input sets. Input: the first byte's low seven bits pick the
// file the first block goes to, each later block goes to the next one;
// blocks are separated by lines "--". The identity file and its copy are
// sealed unless the first byte's high bit is set, which keeps the digest the
// input wrote.
inline std::shared_ptr<MemoryStorage> storeOf(std::span<const std::uint8_t> data) {
    const auto files = identityFiles();
    auto storage = std::make_shared<MemoryStorage>();
    if (data.empty()) {
        return storage;
    }
    VornStoreDiscPlatform sealer(std::make_shared<VornBuildParamsInstalled>(), std::make_shared<MemoryStorage>());
    const bool seal = (data[0] & 0x80) == 0;
    std::string_view input(reinterpret_cast<const char*>(data.data() + 1), data.size() - 1);
    for (std::size_t file = data[0] & 0x7F;; ++file) {
        const std::size_t at = input.find("\n--\n");
        const std::string_view block = input.substr(0, at);
        const std::size_t which = file % files.size();
        const std::string text = seal && which < 2 ? sealed(block, sealer) : std::string(block);
        storage->write(files[which], std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (at == std::string_view::npos) {
            return storage;
        }
        input.remove_prefix(at + 4);
    }
}

}  // namespace vorn::fuzz
