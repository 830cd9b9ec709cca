/*
 * Drives the workflow's handling of local factors (entering, creating, confirming and deleting
 * them) and the HTML lists of providers. A test queues the user's answers in the rig's gui, calls
 * the workflow, then compares the result with the calls the gui and the boards recorded and with
 * what the storage holds. Byte answers are taken in order, and a byte dialog that finds none left
 * acts like one the user cancelled. Biometric and Bluetooth support is found through global
 * references, so it has to be installed before the call and taken out afterwards. Tables of cases
 * build a fresh rig per row, which keeps recorded calls and leftover answers out of the next row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/CoreTestSupport.h"
#include "EnvTestSupport.h"
#include "WorkflowFakes.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "foundation/text/Base64.h"
#include "foundation/util/CoreUtils.h"
#include "platform/interfaces/IBluetooth.h"
#include "platform/interfaces/ITouchId.h"
#include "platform/run/RecordingSleeper.h"
#include "platform/interfaces/ScriptedTouchId.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {
namespace {

using test::T;
using test::WorkflowRig;
using Tech = LocalFactorTechnology;
using RetCode = VornReturnCode;

// Without a board the internal id stays unset, as for the comfort factors below; a keyboard factor
// needs it, because the workflow loads the stored keyboard by that id.
std::shared_ptr<VornLocalFactorBaseRecord> factor(Tech technology, const char* name, const char* board = nullptr) {
    auto record = std::make_shared<VornLocalFactorBaseRecord>();
    record->setLocalFactorTechnologyIndex(technology);
    record->setLfDisplayName(std::string(name));
    if (board != nullptr) {
        record->setLfInternalId(std::string(board));
    }
    return record;
}

// Biometrics of the given type, answering with `outcome` after two open polls.
class TouchIdScope {
public:
    // openPolls is the number of polls that find the check still undecided before the outcome is
    // reported. sleeper_ is missing from the initializer list but already exists when the body
    // runs, because its default member initializer comes first.
    TouchIdScope(std::int32_t type, std::int32_t outcome, std::int32_t openPolls = 2)
        : lookup_(std::make_shared<ScriptedTouchIdLookup>(ScriptedTouchId::Script{true, type, outcome, openPolls})) {
        ITouchId::ref.set(lookup_);
        CoreUtils::sleeper.set(sleeper_);
    }
    // Puts null back, not whatever was installed before, so two scopes must not overlap: the end
    // of the inner one would leave the outer one without its script and its sleeper.
    ~TouchIdScope() {
        ITouchId::ref.set(nullptr);
        CoreUtils::sleeper.set(nullptr);
    }
    ScriptedTouchIdLookup& lookup() { return *lookup_; }
    RecordingSleeper& sleeper() { return *sleeper_; }

private:
    std::shared_ptr<ScriptedTouchIdLookup> lookup_;
    std::shared_ptr<RecordingSleeper> sleeper_ = std::make_shared<RecordingSleeper>();
};

// Shared by several tests. The const covers the pointer, not the record behind it, so a test that
// changed the record would change it for the others too.
const auto personal = factor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "Personal", "board-1");

TEST(VornUserWorkflowFactors, ThePersonalFactorOnItsStoredKeyboard) {
    WorkflowRig rig;
    // One answer for two calls: the first getPersonalFactor takes it, and the second finds the
    // queue empty and has to report a cancelled entry.
    rig.gui->byteAnswers = {Bytes{3, 1, 4}};
    const auto entered = rig.workflow->getPersonalFactor(personal, 0);
    EXPECT_EQ(entered->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_EQ(entered->getLocalFactorSecret(), (Bytes{3, 1, 4}));
    EXPECT_EQ(entered->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    EXPECT_EQ(rig.boards->calls, std::vector<std::string>{"newBoard(16)"});
    // The board is loaded by the factor's internal id before its entry profile is set.
    EXPECT_EQ(rig.boards->log->calls, (std::vector<std::string>{"load(board-1)", "setEntryProfile()"}));
    // The last field is 0 for an existing factor and for the repeated entry of a new one; the
    // first entry of a new one has 1.
    EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"getPictureBoardStory(board-1|" + T("lf_keyboard_verify_title") +
                                                         "|" + T("lf_keyboard_verify") + "|Personal|0)"});

    const auto cancelled = rig.workflow->getPersonalFactor(personal, 0);
    EXPECT_EQ(cancelled->getReturnCode(), RetCode::VORN_RC_NAU);
    EXPECT_FALSE(cancelled->getLocalFactorSecret());

    // A keyboard that is not stored is never shown as an empty one.
    rig.boards->log->loadable = false;
    // Drops the two dialogs recorded so far, so that the empty list below speaks for the failed
    // load alone.
    rig.gui->clear();
    EXPECT_EQ(rig.workflow->getPersonalFactor(personal, 0)->getReturnCode(), RetCode::VORN_RC_NAU);
    EXPECT_TRUE(rig.gui->calls().empty());
}

// A biometric check ends in one of three ways. Passed gives OK with isBioVerificationOk true;
// failed gives OK too, but with it false and no keyboard; cancelled, fallback button or a
// technology that is not available leads to the personal keyboard. A caller that looks at the
// return code alone would therefore take a failed check for a passed one.
TEST(VornUserWorkflowFactors, ComfortFactorsAndTheirFallbackToTheKeyboard) {
    struct Case {
        const char* label;
        Tech technology;
        std::int32_t biometric;  // what the scripted check answers
        OptBytes deviceAnswer;   // Bluetooth or NFC dialog
        RetCode code;
        bool bioOk;
        bool fellBack;
    } cases[] = {
        {"Touch ID passes", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, ITouchId::STATUS_AUTHENTICATED,
         std::nullopt, RetCode::VORN_RC_OK, true, false},
        {"Touch ID fails: an answer, no fallback", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID,
         ITouchId::STATUS_FAILED, std::nullopt, RetCode::VORN_RC_OK, false, false},
        {"Touch ID cancelled", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, ITouchId::STATUS_CANCELLED,
         std::nullopt, RetCode::VORN_RC_OK, false, true},
        {"Touch ID fallback button", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, ITouchId::STATUS_FALLBACK,
         std::nullopt, RetCode::VORN_RC_OK, false, true},
        {"Face ID on a Touch ID device", Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, ITouchId::STATUS_AUTHENTICATED,
         std::nullopt, RetCode::VORN_RC_OK, false, true},
        {"Bluetooth without discovery", Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, 0, Bytes{1}, RetCode::VORN_RC_OK, false,
         true},
        {"NFC is never offered", Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG, 0, Bytes{1}, RetCode::VORN_RC_OK, false, true},
    };
    for (const auto& c : cases) {
        WorkflowRig rig;
        // The device is of type TOUCH_ID in each row. That is what makes the Face ID row fall
        // back: its script would answer STATUS_AUTHENTICATED, but the requested technology does
        // not match the device.
        TouchIdScope touch(ITouchId::TOUCH_ID, c.biometric);
        rig.gui->byteAnswers = {c.deviceAnswer, Bytes{9, 9}};
        if (c.fellBack) {
            // A row that falls back expects the keyboard to be its first dialog, so the keyboard's
            // answer has to stand at the head of the queue.
            rig.gui->byteAnswers = {Bytes{9, 9}};
        }
        const auto answer = rig.workflow->getComfortFactor(factor(c.technology, "Comfort"), personal, 0);
        const auto calls = rig.gui->calls();
        // Biometric checks record no gui call, so the list can be empty, and back() on an empty
        // vector is undefined; the empty() test must stay in front.
        const bool keyboard = !calls.empty() && calls.back().starts_with("getPictureBoardStory(");
        EXPECT_EQ(keyboard, c.fellBack) << c.label;
        if (c.fellBack) {
            // After a fallback the answer describes the keyboard, not the factor asked for: a
            // request for Touch ID that was cancelled returns secret {9, 9} with the picture
            // keyboard technology. This is how the caller learns which factor was really used.
            EXPECT_EQ(answer->getLocalFactorSecret(), (Bytes{9, 9})) << c.label;
            EXPECT_EQ(answer->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD)
                << c.label;
        } else {
            EXPECT_EQ(answer->getReturnCode(), c.code) << c.label;
            EXPECT_EQ(answer->isBioVerificationOk(), c.bioOk) << c.label;
            EXPECT_FALSE(answer->getLocalFactorSecret()) << c.label;
            EXPECT_EQ(answer->getLocalFactorTechnologyIndex(), c.technology) << c.label;
        }
    }
}

// The text from the help file must reach the confirm dialog as its first field, and the bytes the
// dialog returns become the secret unchanged.
TEST(VornUserWorkflowFactors, AnOfferedBluetoothDeviceIsLookedForByItsHelpText) {
    WorkflowRig rig;
    class Present : public IBluetooth {
    public:
        bool isSupported() override { return true; }
    };
    IBluetooth::ref.set(std::make_shared<Present>());
    rig.storage->write("bt-help.sec", test::bytesOf("digest-text"));  // only the secondary copy is left
    rig.gui->byteAnswers = {Bytes{0xB7}};
    const auto answer =
        rig.workflow->getComfortFactor(factor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "Headset"), personal, 0);
    // Taken out right after the call and before the checks, because the reference is global: the
    // case "Bluetooth without discovery" relies on finding none.
    IBluetooth::ref.set(nullptr);
    EXPECT_EQ(answer->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_EQ(answer->getLocalFactorSecret(), Bytes{0xB7});
    EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"htmlBluetoothConfirm(digest-text|" +
                                                         T("lf_bluetooth_verify_title") + "|" +
                                                         T("lf_bt_verify_device") + "|Headset)"});
}

// Traces one mismatch: {1, 2, 3} is entered, the repetition {1, 2, 4} differs and brings the error
// dialog, the next repetition {1, 2, 3} agrees. The first entry is kept, so after a mismatch the
// user repeats the confirmation and does not start over.
TEST(VornUserWorkflowFactors, ANewPersonalFactorIsEnteredTwiceAlike) {
    WorkflowRig rig;
    const test::TestLocalProfile profile(6);
    rig.gui->byteAnswers = {Bytes{1, 2, 3}, Bytes{1, 2, 4}, Bytes{1, 2, 3}};
    const auto made = rig.workflow->getNewPersonalFactor(profile, 0);
    // Has to be an ASSERT: getNewPersonalFactor returns null when the keyboard cannot be stored,
    // and the lines below dereference the result.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_TRUE(made->getIsNew());
    EXPECT_EQ(made->getLocalFactorSecret(), (Bytes{1, 2, 3}));
    EXPECT_EQ(made->getLfDisplayName(), "");  // this system asks for no name
    // The id given by the new board is what a later getPersonalFactor needs to load this keyboard
    // again.
    EXPECT_EQ(made->getLfInternalId(), "new-board");
    // Three entries were made, yet the pair setEntryProfile() and shuffle() appears twice, and
    // store() comes once, at the very end. The 6 is the value the test profile was built with.
    EXPECT_EQ(rig.boards->log->calls,
              (std::vector<std::string>{"create(null)", "setSecurityProfile(6)", "setEntryProfile()", "shuffle()",
                                        "setEntryProfile()", "shuffle()", "store()"}));
    // The first entry passes null as the name and 1 as the last field; both repetitions pass an
    // empty name and 0, under the same title but with the confirm text.
    EXPECT_EQ(rig.gui->calls(), (std::vector<std::string>{
                                    "getPictureBoardStory(new-board|" + T("lf_keyboard_create") + "|" +
                                        T("lf_keyboard_create_hint") + "|null|1)",
                                    "getPictureBoardStory(new-board|" + T("lf_keyboard_create") + "|" +
                                        T("lf_keyboard_confirm") + "||0)",
                                    "errorBlockingDialog(" + T("lf_keyboard_second_enter_failed") + ")",
                                    "getPictureBoardStory(new-board|" + T("lf_keyboard_create") + "|" +
                                        T("lf_keyboard_confirm") + "||0)",
                                }));
}

// Two kinds of failure that a caller must tell apart: a missing entry gives an object with
// VORN_RC_NAU that is not marked as new, while a keyboard that cannot be stored gives a null
// pointer. Null has to be checked before the return code is read.
TEST(VornUserWorkflowFactors, ANewPersonalFactorThatIsNotFinished) {
    struct Case {
        const char* label;
        std::deque<OptBytes> entries;
        bool storeFails;
        bool none;
    } cases[] = {
        {"nothing entered", {std::nullopt}, false, false},
        {"no repetition", {Bytes{1}, std::nullopt}, false, false},
        {"the keyboard cannot be stored", {Bytes{1}, Bytes{1}}, true, true},
    };
    for (const auto& c : cases) {
        WorkflowRig rig;
        // In the last row both entries agree, so that the run gets as far as storing the board.
        rig.gui->byteAnswers = c.entries;
        rig.boards->log->storeFails = c.storeFails;
        const auto made = rig.workflow->getNewPersonalFactor(test::TestLocalProfile(), 0);
        if (c.none) {
            EXPECT_EQ(made, nullptr) << c.label;
        } else {
            ASSERT_NE(made, nullptr) << c.label;
            EXPECT_EQ(made->getReturnCode(), RetCode::VORN_RC_NAU) << c.label;
            EXPECT_FALSE(made->getIsNew()) << c.label;
        }
    }
}

TEST(VornUserWorkflowFactors, NewComfortFactors) {
    WorkflowRig rig;
    TouchIdScope touch(ITouchId::TOUCH_ID, ITouchId::STATUS_AUTHENTICATED);
    const test::TestLocalProfile profile;
    // No selection is queued, so the selector comes back without a choice and the result is
    // VORN_RC_NAU.
    EXPECT_EQ(rig.workflow->getNewComfortFactor({}, profile, 0)->getReturnCode(), RetCode::VORN_RC_NAU);
    EXPECT_EQ(rig.gui->calls().size(), 1u);  // an empty list still shows the selector

    rig.gui->clear();
    const auto first = rig.workflow->getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID}, profile, 0);
    EXPECT_TRUE(rig.gui->calls().empty());  // one choice: no selector
    EXPECT_EQ(first->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_TRUE(first->getIsNew());
    EXPECT_TRUE(first->isBioVerificationOk());
    EXPECT_EQ(first->getLfDisplayName(), T("lf_touchid_title"));
    // The size check below dereferences the optional, so the test has to stop here when no secret
    // was made.
    ASSERT_TRUE(first->getLocalFactorSecret());
    EXPECT_EQ(first->getLocalFactorSecret()->size(), 4u);
    // Touch ID hands over no bytes of its own, so the workflow makes a secret for the factor. The
    // second creation uses the same input, and a constant or a value derived from that input would
    // make both secrets equal.
    const auto second = rig.workflow->getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID}, profile, 0);
    EXPECT_NE(second->getLocalFactorSecret(), first->getLocalFactorSecret());  // no secret shared by all
    // back() is the check opened last, the one of the second creation; its single reason is the
    // text for creating a factor.
    EXPECT_EQ(touch.lookup().created().back()->reasons(), std::vector<std::string>{T("cf_create_fingerprint")});

    // The picture keyboard is the personal factor, so choosing it as a comfort factor throws. Two
    // technologies are offered because a list of one skips the selector and would ignore the
    // queued selection.
    auto chosen = std::make_shared<VornLocalFactorExchange>();
    chosen->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    rig.gui->selections = {chosen};
    test::expectUnsupported([&] {
        rig.workflow->getNewComfortFactor(
            {Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}, profile, 0);
    });
    // A list of one passes by the selector, so here the refusal comes without any choice by the
    // user.
    test::expectUnsupported(
        [&] { rig.workflow->getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA}, profile, 0); });
}

// Device and technology are both Face ID, so the refusal comes from the failed check and not from
// a mismatch of types. Unlike getComfortFactor, which answers a failed check with OK, creation
// reports VORN_RC_NAU and leaves the technology UNKNOWN, so there is nothing a caller could store
// as a factor.
TEST(VornUserWorkflowFactors, AFailedBiometricCheckCreatesNothing) {
    WorkflowRig rig;
    TouchIdScope touch(ITouchId::FACE_ID, ITouchId::STATUS_FAILED);
    const auto made = rig.workflow->getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID}, test::TestLocalProfile(), 0);
    EXPECT_EQ(made->getReturnCode(), RetCode::VORN_RC_NAU);
    EXPECT_FALSE(made->isBioVerificationOk());
    EXPECT_FALSE(made->getIsNew());
    EXPECT_EQ(made->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN);
}

TEST(VornUserWorkflowFactors, ANewBluetoothFactorLeavesItsHelpText) {
    WorkflowRig rig;
    rig.gui->byteAnswers = {Bytes{'d', 'e', 'v'}};
    const auto made =
        rig.workflow->getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}, test::TestLocalProfile(), 0);
    EXPECT_EQ(made->getReturnCode(), RetCode::VORN_RC_OK);
    EXPECT_EQ(made->getLocalFactorSecret(), (Bytes{'d', 'e', 'v'}));
    // Base64 of SHA-256("dev"), computed outside: printf dev | openssl dgst -sha256 -binary | base64
    const std::string help = "7yYOmqPGc68kDReiZgSANhqOCB0f/soqXtDjIZ/BhWc=";
    // The help text is a digest of the secret, not the secret itself: the 32 bytes of SHA-256
    // become 44 Base64 characters, the last one padding.
    EXPECT_EQ(rig.workflow->getBtHashHelp(), help);
    // Both copies get the same text, because the lookup can do with bt-help.sec alone once
    // bt-help.dat is gone.
    EXPECT_EQ(rig.storage->read("bt-help.dat"), test::bytesOf(help));
    EXPECT_EQ(rig.storage->read("bt-help.sec"), test::bytesOf(help));
    EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"htmlBluetoothSelector()"});

    // A digest that cannot be made leaves the help files as they are.
    WorkflowRig noDigest;
    // Just one of the two files exists beforehand. That shows both halves of the rule: the old
    // text is not overwritten, and the second file is not created.
    noDigest.storage->write("bt-help.dat", test::bytesOf("older"));
    noDigest.gui->byteAnswers = {Bytes{'d', 'e', 'v'}};
    // The factor is still made with OK: the help text is an aid for finding the device later, and
    // its absence does not undo the creation.
    EXPECT_EQ(noDigest.workflow
                  ->getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}, test::TestLocalProfile(4, "NO-SUCH"), 0)
                  ->getReturnCode(),
              RetCode::VORN_RC_OK);
    EXPECT_EQ(noDigest.storage->read("bt-help.dat"), test::bytesOf("older"));
    EXPECT_FALSE(noDigest.storage->exists("bt-help.sec"));

    // With no help file the text is absent rather than empty, and a cancelled device dialog must
    // leave no file behind.
    WorkflowRig none;
    EXPECT_EQ(none.workflow->getBtHashHelp(), std::nullopt);
    EXPECT_EQ(none.workflow->getNewComfortFactor({Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}, test::TestLocalProfile(), 0)
                  ->getReturnCode(),
              RetCode::VORN_RC_NAU);
    EXPECT_FALSE(none.storage->exists("bt-help.dat"));
}

// The three results are 1 for passed, -1 for failed and 0 for no decision. Cancel and fallback
// button both give 0, the same outcomes for which getComfortFactor turns to the keyboard.
TEST(VornUserWorkflowFactors, TouchIdPollsThroughTheSleeperWithABound) {
    struct Case {
        std::int32_t status;
        std::int32_t result;
    } cases[] = {{ITouchId::STATUS_AUTHENTICATED, 1},
                 {ITouchId::STATUS_FAILED, -1},
                 {ITouchId::STATUS_CANCELLED, 0},
                 {ITouchId::STATUS_FALLBACK, 0},
                 {ITouchId::STATUS_OTHER_FAILURE, 0}};
    for (const auto& c : cases) {
        WorkflowRig rig;
        TouchIdScope touch(ITouchId::TOUCH_ID, c.status, 3);
        EXPECT_EQ(rig.workflow->getLocalFactorFingerprintTouchId(std::string("why"), std::nullopt, std::nullopt),
                  c.result);
        // Three open polls make three pauses of 100; the poll that brings the outcome is not
        // followed by another one.
        EXPECT_EQ(touch.sleeper().requests(), (std::vector<std::int64_t>{100, 100, 100})) << c.status;
        EXPECT_EQ(touch.lookup().created().back()->reasons(), std::vector<std::string>{"why"});
        EXPECT_TRUE(rig.gui->calls().empty());
    }
    WorkflowRig rig;
    // The script would pass in the end, but only after a million open polls. With the limit at
    // 1000 the waiting stops after a total of 1000, ten pauses of 100, and the result is 0, as for
    // a check without a decision.
    TouchIdScope touch(ITouchId::TOUCH_ID, ITouchId::STATUS_AUTHENTICATED, 1'000'000);
    rig.workflow->setTouchIdPollLimitMillis(1000);
    EXPECT_EQ(rig.workflow->getLocalFactorFingerprintTouchId(std::string("why"), std::nullopt, std::nullopt), 0);
    EXPECT_EQ(touch.sleeper().total(), 1000);

    WorkflowRig noNative;  // nothing installed: not possible, nothing shown
    EXPECT_EQ(noNative.workflow->getLocalFactorFingerprintTouchId(std::string("why"), std::nullopt, std::nullopt), 0);
}

TEST(VornUserWorkflowFactors, ConfirmationsAndBackups) {
    WorkflowRig rig;
    rig.res->missing = {};
    // The answers are used in order: 1 makes the merge return true, 0 makes the deletion return
    // false.
    rig.gui->answers = {1, 0};
    EXPECT_TRUE(rig.workflow->displayLfMergeConfirmation(std::string("A"), std::string("B"), 5));
    EXPECT_FALSE(rig.workflow->displayLfDeleteConfirmation(std::string("A")));
    EXPECT_EQ(rig.gui->calls(), (std::vector<std::string>{"verifyDialog(" + T("lf_allow_merge") + "|)",
                                                          "verifyDialog(" + T("lf_allow_remove") + "|)"}));
    rig.workflow->getLocalFactorBackupData(std::string("board-7"));
    EXPECT_EQ(rig.boards->calls.back(), "createBackupData(board-7)");
    try {
        // Without a board id there is nothing to back up, and the caller gets an exception with
        // its own message. FAIL() returns from the test if none is thrown.
        rig.workflow->getLocalFactorBackupData(std::nullopt);
        FAIL();
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage(CoreErrors::PICTURE_BOARD_MODEL_MISSING));
    }
    // Null backup data is turned down with false, not with an exception as the missing id above.
    EXPECT_FALSE(rig.workflow->setLocalFactorBackupData(nullptr));
}

// Deleting loads the board first and then removes it. If it cannot be loaded, deleteIds clears its
// id and the result is still false; if remove() fails, the result is false as well, but the id is
// left alone.
TEST(VornUserWorkflowFactors, AnUnusedKeyboardIsDeleted) {
    struct Case {
        const char* label;
        bool loadable;
        bool removeFails;
        bool result;
        std::vector<std::string> calls;
    } cases[] = {
        {"stored", true, false, true, {"load(b)", "remove()"}},
        {"not stored: only its id goes", false, false, false, {"load(b)", "deleteIds(b)"}},
        {"cannot be removed", true, true, false, {"load(b)", "remove()"}},
    };
    for (const auto& c : cases) {
        WorkflowRig rig;
        rig.boards->log->loadable = c.loadable;
        rig.boards->log->removeFails = c.removeFails;
        EXPECT_EQ(rig.workflow->localFactorDeleted(std::string("b")), c.result) << c.label;
        EXPECT_EQ(rig.boards->log->calls, c.calls) << c.label;
    }
    WorkflowRig rig;
    // Without an id no board object is even made, hence the look at the list of the factory and
    // not at the log of a board.
    EXPECT_FALSE(rig.workflow->localFactorDeleted(std::nullopt));
    EXPECT_TRUE(rig.boards->calls.empty());
}

TEST(VornUserWorkflowFactors, ProviderListPages) {
    WorkflowRig rig;
    rig.tables->add("bank", 2, "iVBORw0KGgo=");
    // The name carries the characters that mean something in HTML. They must arrive as &lt;, &gt;,
    // &amp; and &#39;, or the name would become part of the page's markup.
    rig.tables->add("shop", 2)->setProviderName(std::string("Shop <b>&</b> 'co'"));
    const std::string head = "<html><body><h2>T(lf_missing_replica)</h2>";
    // An empty list gives the not_found text in place of the table.
    EXPECT_EQ(rig.workflow->renderServiceProviders(rig.res->get("lf_missing_replica"), {}),
              head + "T(not_found)</body></html>");
    // Covers three kinds of row: a provider with a picture, one without, whose picture cell stays
    // empty, and an id without a record. The last is shown with the unknown_provider label, and
    // the id is escaped like a name.
    EXPECT_EQ(rig.workflow->renderServiceProviders(rig.res->get("lf_missing_replica"), {"bank", "shop", "<x>"}),
              head +
                  "<table style=''>"
                  "<tr><td valign='middle'><img valign='middle' width='64' height='64' "
                  "src='data:image/png;base64,iVBORw0KGgo=' /></td><td valign='middle'>Name of bank</td></tr>"
                  "<tr><td valign='middle'></td><td valign='middle'>Shop &lt;b&gt;&amp;&lt;/b&gt; &#39;co&#39;</td></tr>"
                  "<tr><td valign='middle'></td><td valign='middle'>T(unknown_provider): &lt;x&gt;</td></tr>"
                  "</table></body></html>");
    rig.workflow->displayLfCommunicationProblem({"bank"});
    const auto calls = rig.gui->calls();
    ASSERT_EQ(calls.size(), 1u);
    // Only the heading and the start of the table are compared, since the rows are checked in full
    // above.
    EXPECT_TRUE(calls[0].starts_with("displayBlockingHtmlDialog(<html><body><h2>T(lf_communication_problem)</h2><table"))
        << calls[0];
}

}  // namespace
}  // namespace vorn
