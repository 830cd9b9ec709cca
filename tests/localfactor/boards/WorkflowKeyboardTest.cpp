/*
 * Runs the device workflow for personal factors from end to end, with real picture boards over a
 * private directory and only the user's input scripted. A workflow call asks the GUI for a board
 * entry, the GUI hands it to the scripted keyboard, and that plays the next queued script against
 * the real board. Scripts must therefore be queued before the call that uses them, one for each
 * entry the workflow asks for. The tests follow a factor through creation, opening, backup to a
 * second device and deletion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../env/WorkflowFakes.h"
#include "PictureBoardFixture.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "localfactor/boards/PictureBoards.h"
#include "localfactor/boards/ScriptedPictureKeyboardDialog.h"
#include "localfactor/boards/VornLocalFactorBackupData.h"
#include "localfactor/VornLocalSecurityProfile.h"

namespace vorn {
namespace {

using Dialog = ScriptedPictureKeyboardDialog;
using RetCode = VornReturnCode;

// The screens: every other dialog as recorded, the picture keyboard played by the script.
class KeyboardGui : public test::RecordingGui {
public:
    // The board arrives as the workflow prepared it, so the script acts on the same board object
    // whose secret the workflow then uses.
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override {
        return keyboard.getPictureBoardStory(board, title, text, factorName, mode);
    }
    Dialog keyboard;
};

// The device workflow with the real picture keyboards over a private directory.
struct Device {
    // Members are initialised in the order they are declared. The workflow takes its processor and
    // disc from place and its screens from gui, so both have to stay above it.
    test::BoardPlace place;
    std::shared_ptr<KeyboardGui> gui = std::make_shared<KeyboardGui>();
    std::shared_ptr<VornUserWorkflowDevice> workflow = std::make_shared<VornUserWorkflowDevice>(
        gui, std::make_shared<PictureBoards>(place.processor), place.place.disc, std::make_shared<test::FakeTables>(),
        std::make_shared<test::KeyRes>());
};

// Builds a complete entry: the pictures are pressed by index in the given order, repeats included,
// and the entry is then finished.
Dialog::Script pressing(const std::vector<std::int32_t>& pictures) {
    Dialog::Script script;
    for (const std::int32_t j : pictures) {
        script.push_back(Dialog::pressPicture(j));
    }
    script.push_back(Dialog::finish());
    return script;
}

// Opening and deleting find the board by its internal id, so the record needs no more than that id
// and the picture keyboard technology.
std::shared_ptr<VornLocalFactorBaseRecord> factorOf(const VornLocalFactorExchange& made) {
    auto record = std::make_shared<VornLocalFactorBaseRecord>();
    record->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    record->setLfInternalId(made.getLfInternalId());
    return record;
}

TEST(WorkflowKeyboard, ANewFactorIsStoredAndTheSamePicturesOpenItAgain) {
    Device device;
    const std::vector<std::int32_t> code = {4, 11, 4, 0};
    device.gui->keyboard.add(pressing(code));  // the first entry
    // A confirmation that differs does not end the creation and does not ask for a new first
    // entry: the workflow asks for the confirmation once more. This is why three scripts are
    // queued.
    device.gui->keyboard.add(pressing({1, 2, 3, 5}));  // a confirmation that differs
    device.gui->keyboard.add(pressing(code));  // the confirmation again
    const auto made = device.workflow->getNewPersonalFactor(VornLocalSecurityProfile(), 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_TRUE(made->getIsNew());
    ASSERT_TRUE(made->getLfInternalId());
    EXPECT_TRUE(PictureBoardModel::isBoardId(*made->getLfInternalId()));
    ASSERT_TRUE(made->getLocalFactorSecret());
    // Four presses, with picture 4 counted twice, give 4 * 32 = 128 bytes.
    EXPECT_EQ(made->getLocalFactorSecret()->size(), 4u * 32u);
    const auto shown = device.gui->keyboard.getShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].mode, 1);  // only the first entry offers the switch
    EXPECT_EQ(shown[2].mode, 0);
    // The board is stored under its id with a prefix, and the internal id of the factor is what
    // leads back to it.
    EXPECT_TRUE(device.place.has("PBM-" + *made->getLfInternalId()));

    // Opening an existing factor takes a single entry without confirmation.
    device.gui->keyboard.add(pressing(code));
    const auto entered = device.workflow->getPersonalFactor(factorOf(*made), 0);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_EQ(entered->getLocalFactorSecret(), made->getLocalFactorSecret());

    // A cancelled entry gives its own return code even though a picture had been pressed.
    device.gui->keyboard.add({Dialog::pressPicture(4), Dialog::cancel()});
    EXPECT_EQ(device.workflow->getPersonalFactor(factorOf(*made), 0)->getReturnCode(), RetCode::VORN_RC_NAU);
}

TEST(WorkflowKeyboard, ABoardTravelsToAnotherInstallationAndIsDeletedWithItsFactor) {
    Device mine;
    const std::vector<std::int32_t> code = {7, 7, 9};
    mine.gui->keyboard.add(pressing(code));
    mine.gui->keyboard.add(pressing(code));
    const auto made = mine.workflow->getNewPersonalFactor(VornLocalSecurityProfile(), 0);
    ASSERT_EQ(made->getReturnCode(), RetCode::VORN_RC_OK);

    const auto backup = mine.workflow->getLocalFactorBackupData(made->getLfInternalId());
    ASSERT_TRUE(backup);
    // The backup holds one item for each of the 16 pictures.
    EXPECT_EQ(backup->getData().size(), 16u);
    Device other;
    EXPECT_TRUE(other.workflow->setLocalFactorBackupData(backup));
    // On the other installation the same pictures stand elsewhere: the user finds them by sight.
    auto theirs = other.place.board();
    auto ours = mine.place.board();
    ASSERT_TRUE(theirs->load(made->getLfInternalId()));
    ASSERT_TRUE(ours->load(made->getLfInternalId()));
    std::vector<std::int32_t> onTheirs;
    // Translates the code to the other board: picture j stands at position k on ours, its hash is
    // taken there, and the picture with that hash is looked up on theirs. The inner loop has no
    // bound of its own; it ends because every picture of the code stands somewhere on the board.
    for (const std::int32_t j : code) {
        std::int32_t k = 0;
        while (ours->i(k) != j) {
            ++k;
        }
        onTheirs.push_back(test::indexOfHash(*theirs, ours->getHashAt(k)));
    }
    other.gui->keyboard.add(pressing(onTheirs));
    // The secrets agree although the pictures were looked up afresh by hash on the other board.
    // The secret thus follows the picture and not its place.
    EXPECT_EQ(other.workflow->getPersonalFactor(factorOf(*made), 0)->getLocalFactorSecret(),
              made->getLocalFactorSecret());

    EXPECT_TRUE(mine.workflow->localFactorDeleted(made->getLfInternalId()));
    // Only the (now empty) list of boards is left.
    EXPECT_EQ(mine.place.entries(), (std::set<std::string>{"PBM-LIST", "PBM-LIST.sec"}));
    // Once the board is gone the factor answers with the same code as a cancelled entry, and a
    // second deletion reports that there was nothing to delete.
    EXPECT_EQ(mine.workflow->getPersonalFactor(factorOf(*made), 0)->getReturnCode(), RetCode::VORN_RC_NAU);
    EXPECT_FALSE(mine.workflow->localFactorDeleted(made->getLfInternalId()));
}

}  // namespace
}  // namespace vorn
