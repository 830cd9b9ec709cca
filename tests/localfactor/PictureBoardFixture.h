#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LocalFactorFixture.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "platform/interfaces/PhotoLibInterface.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/interfaces/ScriptedPhotoLib.h"

namespace vorn::test {

constexpr const char* BOARD_ID = "0a1b2c3d-1111-4222-8333-0123456789ab";

// Boards over a private directory, with the program's own built-in pictures
// and a scripted photo library.
struct BoardPlace {
    DiscDirectory place;
    std::shared_ptr<ScriptedPhotoLib> photos;
    std::int32_t libraryLoads = 0;
    std::shared_ptr<ImageProcessorHtml> processor = std::make_shared<ImageProcessorHtml>(
        std::make_shared<DirectoryResourceLoader>(VORN_KEYBOARD_PICTURES), place.disc, [this] {
            ++libraryLoads;
            return std::static_pointer_cast<PhotoLibInterface>(photos);
        });

    std::shared_ptr<PictureBoardModel> board(std::int32_t count = 16) {
        return std::make_shared<PictureBoardModel>(processor, count, place.disc);
    }
    // A new keyboard of the sixteen system pictures, stored under BOARD_ID (or `id`).
    std::shared_ptr<PictureBoardModel> stored(const std::string& id = BOARD_ID) {
        auto b = board();
        b->create(id);
        EXPECT_TRUE(b->storeBoard());
        return b;
    }
    bool has(const std::string& name) const { return place.has(name); }
    // Every entry name in the store.
    std::set<std::string> entries() const { return TempDirectory::names(place.dir.sub("store")); }
};

// Presses pictures by picture index and answers the secret.
inline Bytes press(PictureBoardModel& board, const std::vector<std::int32_t>& pictures) {
    for (const std::int32_t j : pictures) {
        board.addRealChosen(j);
    }
    const auto secret = board.resetChosen();
    return secret ? Bytes(secret->view().begin(), secret->view().end()) : Bytes{};
}

// The picture index whose hash is `hash`, or -1.
inline std::int32_t indexOfHash(PictureBoardModel& board, const OptBytes& hash) {
    for (std::int32_t k = 0; k < board.getCount(); ++k) {
        if (board.getHashAt(k) == hash) {
            return board.i(k);
        }
    }
    return -1;
}

}  // namespace vorn::test
