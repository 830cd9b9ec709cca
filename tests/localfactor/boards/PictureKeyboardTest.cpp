/*
 * Exercises the picture keyboard at three levels: the rules of one entry over a real board, a
 * scripted dialog that plays queued actions against a board, and the image processor that draws
 * photos, turns them into square PNGs and keeps stored pictures. Each test works in its own
 * BoardPlace; the photo library is put in place before the first draw, because a library once
 * loaded is kept. Secrets are checked by length, 32 bytes for each accepted press. Tests that set
 * the process-wide sleeper, display or native lookup clear them again before they end, so that
 * later tests do not inherit them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/JpegFixture.h"
#include "PictureBoardFixture.h"
#include "foundation/util/CoreUtils.h"
#include "localfactor/boards/PictureKeyboardEntry.h"
#include "localfactor/boards/ScriptedPictureKeyboardDialog.h"
#include "platform/interfaces/DirectoryPhotoLib.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/interfaces/NativeLookup.h"
#include "platform/pictures/PngReader.h"
#include "platform/run/RecordingSleeper.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

using test::BoardPlace;
using Dialog = ScriptedPictureKeyboardDialog;
using Photo = ScriptedPhotoLib::Photo;

// Photos of distinct colours, taken at the given times (position order).
std::vector<Photo> photos(const std::vector<std::int64_t>& times) {
    std::vector<Photo> out;
    for (std::size_t i = 0; i < times.size(); ++i) {
        // The shade wraps at 256: photo 21 gets 252 and photo 22 gets 8. The values start over at
        // photo 64, so a test that tells photos apart by colour should use no more than 64.
        const auto shade = static_cast<std::uint8_t>(i * 12);
        out.push_back(Photo{test::solidJpeg(64, 48, shade, 255 - shade, 80), times[i]});
    }
    return out;
}

// --- the rules of one entry

TEST(PictureKeyboardEntry, TheFirstEntryOffersTheSwitchOnlyWhileNothingIsPressed) {
    BoardPlace place;
    auto board = place.board();
    board->create(std::nullopt);
    // The flag marks a first entry. Only such an entry offers the switch; the one built with false
    // further down refuses it even with nothing pressed.
    PictureKeyboardEntry entry(*board, true);
    EXPECT_TRUE(entry.isSwitchShown());
    EXPECT_EQ(entry.getSwitchTarget(), PictureKeyboardEntry::SwitchTarget::PIN_BOARD);
    EXPECT_FALSE(entry.isContinueShown());
    EXPECT_FALSE(entry.finish());

    // Switching changes the mode of the board itself, not just of the entry, and the target then
    // names the way back.
    entry.switchBoard();
    EXPECT_EQ(board->getMode(), PictureBoardModel::PIN_MODE);
    EXPECT_EQ(entry.getSwitchTarget(), PictureKeyboardEntry::SwitchTarget::PICTURE_KEYBOARD);
    const auto buttons = entry.getButtons();
    ASSERT_EQ(buttons.size(), 16u);
    // Slot k holds the picture that stands at position k, so the button carries a picture index
    // and not its own position. Presses take that index.
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        ASSERT_TRUE(buttons[k]);
        EXPECT_EQ(buttons[k]->pictureIndex, board->i(static_cast<std::int32_t>(k)));
    }
    // One press is enough to hide the switch and make switchBoard throw, so the presses of one
    // secret all come from the same mode.
    entry.press(buttons[3]->pictureIndex);
    EXPECT_FALSE(entry.isSwitchShown());
    EXPECT_THROW(entry.switchBoard(), IllegalArgumentException);
    EXPECT_TRUE(entry.isContinueShown());
    // Reset drops the press, which opens the switch again. The second switch leads back to the
    // system pictures.
    entry.reset();
    EXPECT_TRUE(entry.isSwitchShown());
    entry.switchBoard();
    EXPECT_EQ(board->getMode(), PictureBoardModel::SYSTEM_MODE);

    PictureKeyboardEntry repeat(*board, false);
    EXPECT_FALSE(repeat.isSwitchShown());
    EXPECT_THROW(repeat.switchBoard(), IllegalArgumentException);
}

TEST(PictureKeyboardEntry, MarkersStopAtTenAndPressesAreChecked) {
    BoardPlace place;
    auto board = place.board();
    board->create(std::nullopt);
    PictureKeyboardEntry entry(*board, false);
    // The markers count 1, 2, up to 10 and then stay there: the twelfth press (n = 11) still shows
    // min(12, 10) = 10. The presses themselves go on being accepted.
    for (int n = 0; n < 12; ++n) {
        entry.press(n % 16);
        EXPECT_EQ(entry.getMarkerCount(), std::min(n + 1, 10));
    }
    // Valid picture indices run from 0 to 15, so these two calls probe just beyond either end.
    // They must leave the entry untouched, which the length of the secret below confirms.
    EXPECT_THROW(entry.press(16), IllegalArgumentException);
    EXPECT_THROW(entry.press(-1), IllegalArgumentException);
    const auto secret = entry.finish();
    ASSERT_TRUE(secret);
    // Twelve accepted presses of 32 bytes give 384 bytes. The limit of ten applies to the markers
    // only and does not shorten the secret.
    EXPECT_EQ(secret->size(), 12u * 32u);
    // Finishing also empties the entry, so the next press starts a new secret.
    EXPECT_EQ(entry.getMarkerCount(), 0);
    entry.press(1);
    entry.cancel();
    EXPECT_FALSE(entry.isContinueShown());
}

TEST(PictureKeyboardEntry, APositionWithoutPictureHasNoButton) {
    BoardPlace place;
    auto board = place.board();  // nothing filled in
    // An unfilled board still yields 16 slots, each an empty optional, so the slot number keeps
    // matching the board position.
    const auto buttons = PictureKeyboardEntry::of(*board, false).getButtons();
    EXPECT_EQ(buttons.size(), 16u);
    EXPECT_TRUE(std::none_of(buttons.begin(), buttons.end(), [](const auto& b) { return b.has_value(); }));
}

TEST(PictureKeyboardDialog, ANewFactorEnteredTwiceAlikeGivesOneSecret) {
    BoardPlace place;
    auto board = place.board();
    board->create(std::nullopt);
    Dialog dialog;
    // Each dialog call uses up one queued script, in the order they were added. The order of the
    // four scripts must therefore match the calls below.
    dialog.add({Dialog::pressPicture(3), Dialog::pressPicture(5), Dialog::pressPicture(3), Dialog::finish()});
    dialog.add({Dialog::pressPicture(3), Dialog::pressPicture(5), Dialog::pressPicture(3), Dialog::finish()});
    dialog.add({Dialog::pressPosition(0), Dialog::cancel()});
    dialog.add({Dialog::finish()});  // continue is hidden: the entry gives nothing
    const auto first = dialog.getPictureBoardStory(*board, std::string("New"), std::string("Choose"), std::nullopt, 1);
    board->setEntryProfile();
    // The pictures change places between the two entries. The script names pictures and not
    // positions, so the same choice must still give the same secret.
    board->shuffle();
    const auto second = dialog.getPictureBoardStory(*board, std::string("New"), std::string("Again"),
                                                    std::string("Mine"), 0);
    ASSERT_TRUE(first);
    // Three presses give 3 * 32 = 96 bytes; picture 3 was pressed twice and counts both times.
    EXPECT_EQ(first->size(), 96u);
    EXPECT_EQ(first, second);
    // The three calls end without a secret for different reasons: the first is cancelled after a
    // press, the second finishes with nothing pressed, the third finds no script left.
    EXPECT_FALSE(dialog.getPictureBoardStory(*board, std::nullopt, std::nullopt, std::nullopt, 0));
    EXPECT_FALSE(dialog.getPictureBoardStory(*board, std::nullopt, std::nullopt, std::nullopt, 0));
    EXPECT_FALSE(dialog.getPictureBoardStory(*board, std::nullopt, std::nullopt, std::nullopt, 0));  // no script
    const auto shown = dialog.getShown();
    // A call without a script is recorded as shown too, hence five and not four.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].mode, 1);
    EXPECT_EQ(shown[1].factorName, std::string("Mine"));
    EXPECT_EQ(shown[1].buttons, 16);
    // Neither finished nor cancelled entries may leave a choice behind on the board.
    EXPECT_EQ(board->getChosenCount(), 0);
}

TEST(PictureKeyboardDialog, TheSwitchOfAFirstEntryGivesTheSecretOfThePinBoard) {
    BoardPlace place;
    auto board = place.board();
    board->create(std::nullopt);
    Dialog dialog;
    // After the switch the script presses by position, 0 and 15 being the two ends of the board.
    // It need not know which pictures stand there.
    dialog.add({Dialog::switchBoard(), Dialog::pressPosition(0), Dialog::pressPosition(15), Dialog::finish()});
    const auto secret = dialog.getPictureBoardStory(*board, std::nullopt, std::nullopt, std::nullopt, 1);
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->size(), 64u);
    // The board stays in the mode the user switched to after the dialog has closed.
    EXPECT_EQ(board->getMode(), PictureBoardModel::PIN_MODE);
    // Mode 0 is a repeated entry without a switch. The exception of the entry passes through the
    // dialog to the caller.
    Dialog refused;
    refused.add({Dialog::switchBoard()});
    EXPECT_THROW(refused.getPictureBoardStory(*board, std::nullopt, std::nullopt, std::nullopt, 0),
                 IllegalArgumentException);
}

// --- the picture source

TEST(ImageProcessorHtml, PhotosAreSpreadOverTheTimeTheyWereTaken) {
    BoardPlace place;
    // 100 photos whose times are not in position order.
    std::vector<std::int64_t> times;
    for (int i = 0; i < 100; ++i) {
        // 37 and 100 share no factor, so each time from 0 to 99000 occurs exactly once: position 1
        // gets 37000 and position 3 gets 11000. Dividing a time by 1000 therefore gives its rank.
        times.push_back(((i * 37) % 100) * 1000LL);
    }
    place.photos = std::make_shared<ScriptedPhotoLib>(photos(times));
    std::set<std::int32_t> starts;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // A fixed seed for each round keeps the drawn starts the same from run to run.
        test::SeededRandomScope random(seed);
        const auto chosen = place.processor->chooseIndices(16);
        ASSERT_EQ(chosen.size(), 16u);
        // By time rank: start, start + 6, ..., start + 90.
        const auto rank = [&](std::int32_t position) { return static_cast<std::int32_t>(times[position] / 1000); };
        const std::int32_t start = rank(chosen[0]);
        // The step is 100 / 16 = 6, so 16 picks span 15 * 6 = 90 ranks. A start of at most 9 keeps
        // the last pick at rank 99 or below.
        EXPECT_GE(start, 0);
        EXPECT_LE(start, 9);
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            EXPECT_EQ(rank(chosen[i]), start + 6 * static_cast<std::int32_t>(i));
        }
        starts.insert(start);
    }
    EXPECT_GT(starts.size(), 5u);  // the start is drawn, not fixed
    EXPECT_EQ(place.libraryLoads, 1);  // loaded once and kept
}

TEST(ImageProcessorHtml, ALibraryOfExactlyTheCountIsTakenInTimeOrderWithTiesInLibraryOrder) {
    BoardPlace place;
    place.photos = std::make_shared<ScriptedPhotoLib>(photos({30, 10, 20, 10}));
    // Sorted by time the photos are 10 (position 1), 10 (position 3), 20 (position 2) and 30
    // (position 0). With four wanted out of four there is no room for a random start, so the
    // result is fixed without a seed.
    EXPECT_EQ(place.processor->chooseIndices(4), (std::vector<std::int32_t>{1, 3, 2, 0}));
    // Asking for nothing and asking for more than the library holds both give an empty list, not a
    // shorter selection.
    EXPECT_TRUE(place.processor->chooseIndices(0).empty());
    EXPECT_TRUE(place.processor->chooseIndices(5).empty());
}

TEST(ImageProcessorHtml, PersonalPicturesArrive256PixelsSquare) {
    BoardPlace place;
    std::vector<std::int64_t> times;
    for (int i = 0; i < 20; ++i) {
        times.push_back(i * 1000LL);
    }
    place.photos = std::make_shared<ScriptedPhotoLib>(photos(times));
    const auto pictures = place.processor->getRandomPersonal(16, 256);
    ASSERT_TRUE(pictures);
    ASSERT_EQ(pictures->size(), 16u);
    for (const auto& picture : *pictures) {
        ASSERT_TRUE(picture);
        // The source photos are JPEGs of 64 by 48, so this shows that they are re-encoded as PNG,
        // enlarged and made square.
        const auto decoded = PngReader::read(*picture);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 256);
        EXPECT_EQ(decoded->height, 256);
    }
    // Only the chosen 16 of the 20 photos are read from the library.
    EXPECT_EQ(place.photos->getReads(), 16);

    // A board of personal pictures shows them, and stores them as its own.
    auto board = place.board();
    board->setId(std::string(test::BOARD_ID));
    board->toggle(PictureBoardModel::STORAGE_MODE);
    EXPECT_TRUE(board->storeBoard());
    // A second board object loads by the id alone, so the pictures must come from what storeBoard
    // wrote.
    auto loaded = place.board();
    ASSERT_TRUE(loaded->load(std::string(test::BOARD_ID)));
    EXPECT_EQ(loaded->getImages().size(), 16u);
}

TEST(ImageProcessorHtml, TooFewPhotosOrNoLibraryGiveNothingAndReadNothing) {
    BoardPlace place;
    place.photos = std::make_shared<ScriptedPhotoLib>(photos({1, 2, 3}));
    EXPECT_FALSE(place.processor->getRandomPersonal(16, 256));
    // The count is checked against the library before any photo is read.
    EXPECT_EQ(place.photos->getReads(), 0);

    BoardPlace none;  // the loader finds no library: it is asked again next time
    EXPECT_FALSE(none.processor->getRandomPersonal(16, 256));
    EXPECT_FALSE(none.processor->getRandomPersonal(16, 256));
    // Only a library that was found is kept. Each failed request asks the loader again, so a
    // library that turns up later can still be used.
    EXPECT_EQ(none.libraryLoads, 2);
    auto board = none.board();
    board->toggle(PictureBoardModel::STORAGE_MODE);
    // Without photos the board still has its 16 places, each of them empty.
    EXPECT_EQ(board->getImages(), std::vector<OptBytes>(16));
}

TEST(ImageProcessorHtml, TheNativeLibraryIsStartedAndAwaitedOnFakeTime) {
    auto sleeper = std::make_shared<RecordingSleeper>();
    // The sleeper adds up the requested waits, so the test can check the 30 seconds without
    // spending them.
    CoreUtils::sleeper.set(sleeper);
    auto library = std::make_shared<ScriptedPhotoLib>(photos({5}));
    library->setNeverReady(true);
    NativeLookup::registerInterface(PhotoLibInterface::NAME, [library] { return library; });
    const auto loaded = ImageProcessorHtml::loadNativePhotoLib();
    EXPECT_EQ(loaded, nullptr);  // still collecting after the wait: not used
    EXPECT_EQ(library->getStarts(), 1);
    EXPECT_EQ(sleeper->total(), 30000);  // polled every 100 ms for 30 s

    auto ready = std::make_shared<ScriptedPhotoLib>(photos({5}));
    NativeLookup::registerInterface(PhotoLibInterface::NAME, [ready] { return ready; });
    EXPECT_EQ(ImageProcessorHtml::loadNativePhotoLib(), ready);
    // The total keeps adding up over all calls. An unchanged 30000 means that the second load did
    // not sleep at all.
    EXPECT_EQ(sleeper->total(), 30000);  // done at once: no further wait

    auto failing = std::make_shared<DirectoryPhotoLib>("/nonexistent-picture-folder", &DirectoryPhotoLib::runHere);
    NativeLookup::registerInterface(PhotoLibInterface::NAME, [failing] { return failing; });
    EXPECT_EQ(ImageProcessorHtml::loadNativePhotoLib(), nullptr);  // not supported
    // With nothing registered the lookup yields null as well, the same answer as for a library
    // that never gets ready or fails.
    NativeLookup::clear();
    EXPECT_EQ(ImageProcessorHtml::loadNativePhotoLib(), nullptr);
    CoreUtils::sleeper.set(nullptr);
}

TEST(ImageProcessorHtml, SavesFromTheDispatchThreadRunBesideItAndAnswerTheSame) {
    BoardPlace place;
    auto display = std::make_shared<HeadlessDisplay>();
    Display::ref.set(display);
    const Bytes picture = {1, 2, 3};
    bool onEdt = false;
    // The lambda writes to a local variable by reference, which works because the call returns
    // only after the lambda has run.
    display->callSeriallyAndWait([&] { onEdt = place.processor->saveStorageImage("PBM_IC-x-01.png", picture); });
    const bool elsewhere = place.processor->saveStorageImage("PBM_IC-x-02.png", picture);
    Display::ref.set(nullptr);
    display.reset();
    EXPECT_TRUE(onEdt);
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(place.processor->loadStorageImage("PBM_IC-x-01.png"), picture);
    // Names that contain a slash, a backslash or a step to the parent directory, and the empty
    // name, are refused on both saving and loading.
    for (const std::string name : {"../x.png", "a/b.png", "a\\b.png", ""}) {
        EXPECT_FALSE(place.processor->saveStorageImage(name, picture)) << name;
        EXPECT_FALSE(place.processor->loadStorageImage(name)) << name;
    }
    EXPECT_FALSE(place.processor->loadSystemImage("../res.dat"));
    EXPECT_TRUE(place.processor->loadSystemImage("pwd_16.png"));
    EXPECT_FALSE(place.processor->loadSystemImage("pwd_17.png"));
    // Three bytes that are no image come back unchanged; createImage neither fails nor returns
    // something empty.
    EXPECT_EQ(place.processor->createImage(picture, 256), picture);
    EXPECT_EQ(place.processor->getImageData(picture), picture);
}

TEST(ImageProcessorHtml, AGalleryPickAnswersThePicturesBytes) {
    BoardPlace place;
    place.photos = std::make_shared<ScriptedPhotoLib>(photos({1, 2}));
    EXPECT_EQ(place.processor->getPersonal(1), place.photos->getImageData(1));
    // This processor has no library, only a picker, and the bytes the picker returns are passed on
    // as they are.
    ImageProcessorHtml picking(nullptr, nullptr, {}, [](std::int32_t) { return OptBytes(Bytes{9}); });
    EXPECT_EQ(picking.getPersonal(0), Bytes{9});
}

}  // namespace
}  // namespace vorn
