#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PictureBoardFixture.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "localfactor/boards/PictureBoardUtils.h"
#include "localfactor/boards/PictureBoards.h"
#include "localfactor/boards/VornLocalFactorBackupData.h"
#include "platform/pictures/PngWriter.h"
#include "vocabulary/errors/IOException.h"

namespace vorn {
namespace {

using test::BOARD_ID;
using test::BoardPlace;
using test::press;

std::string nn(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

TEST(PictureBoard, AStoredBoardKeepsEveryItemTwiceUnderItsExactNames) {
    BoardPlace place;
    place.stored();
    std::set<std::string> expected = {"PBM-" + std::string(BOARD_ID), "PBM-" + std::string(BOARD_ID) + ".sec",
                                      "PBM-LIST", "PBM-LIST.sec"};
    for (int n = 1; n <= 16; ++n) {
        const std::string picture = "PBM_IC-" + std::string(BOARD_ID) + "-" + nn(n) + ".png";
        expected.insert(picture);
        expected.insert(picture + ".sec");
    }
    EXPECT_EQ(place.entries(), expected);
    EXPECT_EQ(PictureBoardModel::getAllIds(place.place.disc), std::vector<std::string>{BOARD_ID});

    // Loaded again, the board shows stored pictures with the hashes it was stored with.
    auto loaded = place.board();
    ASSERT_TRUE(loaded->load(std::string(BOARD_ID)));
    EXPECT_EQ(loaded->getMode(), PictureBoardModel::STORAGE_MODE);
    EXPECT_EQ(loaded->getId(), std::string(BOARD_ID));
    for (std::int32_t k = 0; k < 16; ++k) {
        ASSERT_TRUE(loaded->getImageAt(k));
        EXPECT_EQ(loaded->getHashAt(k)->size(), 32u);
    }
}

TEST(PictureBoard, AMissingMainCopyComesBackFromTheSecondaryOne) {
    BoardPlace place;
    const auto original = place.stored();
    const std::string record = "PBM-" + std::string(BOARD_ID);
    const std::string picture = "PBM_IC-" + std::string(BOARD_ID) + "-05.png";
    place.place.storage->remove(record);
    place.place.storage->remove(picture);
    auto loaded = place.board();
    ASSERT_TRUE(loaded->load(std::string(BOARD_ID)));
    EXPECT_TRUE(place.has(record));
    const std::vector<OptBytes> images = loaded->getImages();  // fetches every picture
    EXPECT_TRUE(std::all_of(images.begin(), images.end(), [](const OptBytes& i) { return i.has_value(); }));
    EXPECT_TRUE(place.has(picture));
    // The same pictures give the same secret as on the board that was stored.
    const std::vector<std::int32_t> presses = {2, 4, 2};
    EXPECT_EQ(press(*loaded, presses), press(*original, presses));
}

TEST(PictureBoard, TheSecretIsThePressedHashesInOrderAndNothingPressedIsNone) {
    BoardPlace place;
    auto board = place.board();
    board->create(std::nullopt);
    EXPECT_FALSE(board->resetChosen());
    EXPECT_FALSE(board->resetChosen());
    const Bytes secret = press(*board, {3, 9, 3});
    ASSERT_EQ(secret.size(), 96u);
    Bytes expected;
    for (std::int32_t j : {3, 9, 3}) {
        for (std::int32_t k = 0; k < 16; ++k) {
            if (board->i(k) == j) {
                const auto hash = board->getHashAt(k);
                expected.insert(expected.end(), hash->begin(), hash->end());
            }
        }
    }
    EXPECT_EQ(secret, expected);
    EXPECT_EQ(board->getChosenCount(), 0);
}

TEST(PictureBoard, ModesAndTheDisplayOrder) {
    BoardPlace place;
    auto board = place.board();
    board->toggle(PictureBoardModel::PIN_MODE);
    EXPECT_EQ(board->getMode(), PictureBoardModel::PIN_MODE);
    // The PIN board is shown in its natural order whatever the order says.
    const auto images = board->getImages();
    for (std::int32_t k = 0; k < 16; ++k) {
        const auto expected = place.processor->loadSystemImage("pin_" + nn(k + 1) + ".png");
        ASSERT_TRUE(expected);
        EXPECT_EQ(images[static_cast<std::size_t>(k)], expected) << k;
    }
    board->toggle(PictureBoardModel::SYSTEM_MODE);
    EXPECT_EQ(board->getMode(), PictureBoardModel::SYSTEM_MODE);
    std::set<Bytes> shown;
    for (const auto& image : board->getImages()) {
        ASSERT_TRUE(image);
        shown.insert(*image);
    }
    EXPECT_EQ(shown.size(), 16u);  // every system picture exactly once
    std::set<std::int32_t> indices;
    for (std::int32_t k = 0; k < 16; ++k) {
        indices.insert(board->i(k));
    }
    EXPECT_EQ(indices.size(), 16u);
    board->addRealChosen(1);
    board->toggle(7);  // no such mode: only the presses go
    EXPECT_EQ(board->getChosenCount(), 0);
    EXPECT_EQ(board->getMode(), PictureBoardModel::SYSTEM_MODE);
    EXPECT_EQ(place.board()->getMode(), PictureBoardModel::STORAGE_MODE);  // no first path
    EXPECT_ANY_THROW(place.board(0)->getMode());
}

TEST(PictureBoard, ABoardRebuiltFromItsBackupElsewhereGivesTheSameSecret) {
    BoardPlace sender;
    sender.stored();
    const auto backup = PictureBoardUtils::createBackupData(sender.processor, BOARD_ID, sender.place.disc);
    ASSERT_EQ(backup->getData().size(), 16u);
    for (const auto& pair : backup->getData()) {
        EXPECT_EQ(pair->getHash()->size(), 32u);
        EXPECT_TRUE(pair->getValue());
    }
    BoardPlace receiver;  // another installation
    ASSERT_TRUE(PictureBoardUtils::createAndStoreFrom(*backup, receiver.processor, receiver.place.disc));
    EXPECT_EQ(PictureBoardModel::getAllIds(receiver.place.disc), std::vector<std::string>{BOARD_ID});

    auto mine = sender.board();
    auto theirs = receiver.board();
    ASSERT_TRUE(mine->load(std::string(BOARD_ID)));
    ASSERT_TRUE(theirs->load(std::string(BOARD_ID)));
    // The user presses the same pictures, wherever they stand on each board.
    std::vector<std::int32_t> onMine = {0, 7, 15, 7};
    std::vector<std::int32_t> onTheirs;
    for (const std::int32_t j : onMine) {
        std::int32_t k = 0;
        while (mine->i(k) != j) {
            ++k;
        }
        onTheirs.push_back(test::indexOfHash(*theirs, mine->getHashAt(k)));
        ASSERT_GE(onTheirs.back(), 0);
    }
    EXPECT_EQ(press(*theirs, onTheirs), press(*mine, onMine));
}

TEST(PictureBoard, ABackupOfNoStoredBoardIsRefused) {
    BoardPlace place;
    try {
        PictureBoardUtils::createBackupData(place.processor, BOARD_ID, place.place.disc);
        FAIL() << "no exception";
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage("PictureBoardModel does not exist!"));
    }
}

TEST(PictureBoard, HostileIdsNeverBecomeStorageNames) {
    BoardPlace place;
    const std::vector<std::string> hostile = {"../../escape", "PBM-LIST", "a/b", "..", std::string("x\0y", 3),
                                              "0a1b2c3d-1111-4222-8333-0123456789a",
                                              "0a1b2c3d-1111-4222-8333-0123456789abc", ""};
    for (const auto& id : hostile) {
        SCOPED_TRACE(id);
        auto board = place.board();
        EXPECT_FALSE(board->load(id));
        board->create(id);
        EXPECT_FALSE(board->storeBoard());
        EXPECT_THROW(board->store(), IOException);
        EXPECT_FALSE(board->remove());
        EXPECT_FALSE(PictureBoardModel::isBoardId(id));
    }
    EXPECT_TRUE(place.entries().empty());
    EXPECT_TRUE(PictureBoardModel::isBoardId("0A1B2C3D-1111-4222-8333-0123456789AB"));
}

TEST(PictureBoard, ReceivedBoardsMustBeWellFormed) {
    BoardPlace sender;
    sender.stored();
    const auto good = PictureBoardUtils::createBackupData(sender.processor, BOARD_ID, sender.place.disc);
    auto copyOf = [&](const std::string& id, std::size_t pairs) {
        auto data = std::make_shared<VornLocalFactorBackupData>(id);
        for (std::size_t k = 0; k < pairs; ++k) {
            const auto& pair = good->getData()[k % 16];
            data->add(pair->getHash(), pair->getValue());
        }
        return data;
    };
    struct Case {
        std::string name;
        std::shared_ptr<VornLocalFactorBackupData> data;
    };
    std::vector<Case> cases = {
        {"fifteen pictures", copyOf(BOARD_ID, 15)},
        {"seventeen pictures", copyOf(BOARD_ID, 17)},
        {"no pictures", copyOf(BOARD_ID, 0)},
        {"a path as id", copyOf("../PBM-LIST", 16)},
    };
    auto spoilt = [&](const std::string& name, const OptBytes& hash, const OptBytes& value) {
        auto data = copyOf(BOARD_ID, 16);
        data->getData()[4] = std::make_shared<VornLocalFactorBackupData::PairImpl>(hash, value);
        cases.push_back({name, data});
    };
    const OptBytes picture = good->getData()[0]->getValue();
    spoilt("a short hash", Bytes(31, 1), picture);
    spoilt("no hash", std::nullopt, picture);
    spoilt("no picture", Bytes(32, 1), std::nullopt);
    spoilt("not a picture", Bytes(32, 1), Bytes{'<', 's', 'v', 'g', '>'});
    Bytes huge = PngWriter::write(std::vector<std::uint32_t>(4, 0xFF000000u), 2, 2);
    huge.resize(1024 * 1024 + 1, 0);
    spoilt("over a mebibyte", Bytes(32, 1), huge);
    auto withNull = copyOf(BOARD_ID, 16);
    withNull->getData()[0] = nullptr;
    cases.push_back({"a missing pair", withNull});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardPlace receiver;
        EXPECT_FALSE(PictureBoardUtils::createAndStoreFrom(*c.data, receiver.processor, receiver.place.disc));
        EXPECT_TRUE(receiver.entries().empty());
    }
    BoardPlace receiver;
    EXPECT_TRUE(PictureBoardUtils::createAndStoreFrom(*copyOf(BOARD_ID, 16), receiver.processor, receiver.place.disc));
}

TEST(PictureBoard, DeletingABoardRemovesBothCopiesOfEverything) {
    BoardPlace place;
    place.stored();
    place.stored("0a1b2c3d-2222-4222-8333-0123456789ab");
    auto board = place.board();
    ASSERT_TRUE(board->load(std::string(BOARD_ID)));
    EXPECT_TRUE(board->remove());
    for (const auto& name : place.entries()) {
        EXPECT_EQ(name.find(BOARD_ID), std::string::npos) << name;
    }
    EXPECT_EQ(PictureBoardModel::getAllIds(place.place.disc),
              std::vector<std::string>{"0a1b2c3d-2222-4222-8333-0123456789ab"});
    EXPECT_FALSE(place.board()->load(std::string(BOARD_ID)));
}

TEST(PictureBoard, StartUpHousekeepingDeletesOnlyUnusedBoards) {
    BoardPlace place;
    const std::string used = BOARD_ID;
    const std::string unused = "0a1b2c3d-3333-4222-8333-0123456789ab";
    place.stored(used);
    place.stored(unused);
    PictureBoardModel::deleteIds("0a1b2c3d-4444-4222-8333-0123456789ab", place.place.disc);  // not listed: nothing

    VornCoreInMemoryStore store;
    auto memory = std::make_shared<VornLocalFactorMemRecord>();
    auto factor = std::make_shared<VornLocalFactorBaseRecord>();
    factor->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    factor->setLfInternalId(used);
    memory->getLFRecord().push_back(factor);
    auto comfort = std::make_shared<VornLocalFactorBaseRecord>();  // its internal id is no board
    comfort->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    comfort->setLfInternalId(unused);
    memory->getLFRecord().push_back(comfort);
    store.getLf().push_back(memory);

    test::FactorIO workflow;
    // What the workflow does when told of a deleted factor.
    workflow.onDeleted = [&](const std::optional<std::string>& id) {
        auto board = place.board();
        if (board->load(id)) {
            return board->remove();
        }
        board->deleteIds(*id);
        return false;
    };
    PictureBoards boards(place.processor);
    boards.checkUnused(place.place.disc, store, workflow);
    EXPECT_EQ(workflow.boardsDeleted, std::vector<std::string>{unused});
    bool usedLeft = false;
    for (const auto& name : place.entries()) {
        EXPECT_EQ(name.find(unused), std::string::npos) << name;  // main and ".sec" copies
        usedLeft = usedLeft || name.find(used) != std::string::npos;
    }
    EXPECT_TRUE(usedLeft);
    EXPECT_EQ(PictureBoardModel::getAllIds(place.place.disc), std::vector<std::string>{used});

    test::FactorIO untouched;
    BoardPlace empty;
    boards.checkUnused(empty.place.disc, store, untouched);
    EXPECT_TRUE(untouched.boardsDeleted.empty());
    EXPECT_TRUE(empty.entries().empty());
}

TEST(PictureBoard, AnIncompleteBoardIsNotStored) {
    BoardPlace place;
    auto board = place.board();
    board->setId(std::string(BOARD_ID));  // no pictures at all
    EXPECT_FALSE(board->storeBoard());
    EXPECT_TRUE(place.entries().empty());
}

TEST(PictureBoard, EveryPictureReachesEveryPlaceAboutEquallyOften) {
    test::SeededRandomScope random(20240501);
    PictureBoardModel board(nullptr, 16, nullptr);
    constexpr int kShuffles = 3200;
    std::array<std::array<int, 16>, 16> seen{};
    for (int n = 0; n < kShuffles; ++n) {
        board.shuffle();
        for (std::int32_t k = 0; k < 16; ++k) {
            ++seen[static_cast<std::size_t>(board.i(k))][static_cast<std::size_t>(k)];
        }
    }
    // 200 expected per picture and place; a standard deviation is about 14.
    for (std::size_t j = 0; j < 16; ++j) {
        for (std::size_t k = 0; k < 16; ++k) {
            EXPECT_GT(seen[j][k], 130) << j << "@" << k;
            EXPECT_LT(seen[j][k], 270) << j << "@" << k;
        }
    }
}

}  // namespace
}  // namespace vorn
