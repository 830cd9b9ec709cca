/*
 * Checks the workflow outside the factors: consent questions, the end of a run, message texts,
 * provider records and the link to a replica. A test sets up tables, preferences and queued
 * answers in a WorkflowRig, calls the workflow and compares the result with the calls the gui
 * recorded, often including their order. The tests for the end of a run share a fixture that owns
 * the store and the environment, because the workflow keeps neither alive. Waiting for a replica
 * is steered by one recall flag in the workflow: dialogs and cancel buttons raise it, the waiting
 * side polls it or is woken by it, and a new link lowers it again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../core/CoreTestSupport.h"
#include "EnvTestSupport.h"
#include "QuietWorkflow.h"
#include "WorkflowFakes.h"
#include "core/VornCoreChars.h"
#include "core/run/VornCoreInput.h"
#include "core/ports/VornCoreMemory.h"
#include "foundation/text/Base64.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/run/SleepInterrupt.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {
namespace {

using test::T;
using test::WorkflowRig;
using Code = VornCoreMessageCode;

OptChars chars(const char* text) { return VornCoreChars::fromUtf8(text); }

// --- consent

TEST(VornUserWorkflowConsent, WhatEachConfirmationLevelAsks) {
    // KNOWN stands for the id that gets a record when the row has a level, UNKNOWN_SP for an id
    // without a record, NONE for no id at all. The last two differ: with a default of 1 the
    // unknown id opens unasked, while the missing id is asked about even at 0.
    enum Spid { KNOWN, UNKNOWN_SP, NONE };
    struct Case {
        const char* label;
        // A level of -1 is not the same as none: the record then exists but has no level of its
        // own, and the default of the preferences applies.
        std::optional<std::int32_t> level;  // of the provider record; none: no record
        std::int32_t defaultLevel;
        AOType op;
        VornObjectMethod method;
        Spid spid;
        bool asked;
    } cases[] = {
        {"level 0 erase", 0, 2, AOType::AO_DELETE, VornObjectMethod::VOM_UNKNOWN, KNOWN, true},
        {"level 0 create", 0, 2, AOType::AO_INIT, VornObjectMethod::VOM_UNKNOWN, KNOWN, false},
        {"level 0 re-create", 0, 2, AOType::AO_REINIT, VornObjectMethod::VOM_UNKNOWN, KNOWN, false},
        {"level 0 open", 0, 2, AOType::AO_OPEN, VornObjectMethod::VOM_UNKNOWN, KNOWN, false},
        {"level 1 create", 1, 2, AOType::AO_INIT, VornObjectMethod::VOM_UNKNOWN, KNOWN, true},
        {"level 1 create, default 0", 1, 0, AOType::AO_INIT, VornObjectMethod::VOM_UNKNOWN, KNOWN, false},
        {"level 1 open", 1, 2, AOType::AO_OPEN, VornObjectMethod::VOM_UNKNOWN, KNOWN, false},
        {"level 1 change", 1, 2, AOType::AO_CHANGE, VornObjectMethod::VOM_UNKNOWN, KNOWN, false},
        {"level 1 re-create", 1, 2, AOType::AO_REINIT, VornObjectMethod::VOM_UNKNOWN, KNOWN, false},
        {"level 1 erase", 1, 2, AOType::AO_DELETE, VornObjectMethod::VOM_UNKNOWN, KNOWN, true},
        {"level 2 open", 2, 2, AOType::AO_OPEN, VornObjectMethod::VOM_UNKNOWN, KNOWN, true},
        {"level 2 re-change", 2, 2, AOType::AO_RECHANGE, VornObjectMethod::VOM_UNKNOWN, KNOWN, true},
        {"level 2 extended use", 2, 2, AOType::AO_XUSE, VornObjectMethod::VOM_INIT, KNOWN, true},
        {"verified message, level 2", 2, 2, AOType::AO_XUSE, VornObjectMethod::VOM_VERIFY_MESSAGE, KNOWN, false},
        {"verified message, no provider id", std::nullopt, 2, AOType::AO_XUSE,
         VornObjectMethod::VOM_VERIFY_MESSAGE, NONE, false},
        {"no provider id, level 0 default", std::nullopt, 0, AOType::AO_OPEN, VornObjectMethod::VOM_UNKNOWN, NONE,
         true},
        {"no record: default 1 opens", std::nullopt, 1, AOType::AO_OPEN, VornObjectMethod::VOM_UNKNOWN, UNKNOWN_SP,
         false},
        {"no record: default 2 asks", std::nullopt, 2, AOType::AO_OPEN, VornObjectMethod::VOM_UNKNOWN, UNKNOWN_SP,
         true},
        {"record without a level uses the default", -1, 0, AOType::AO_OPEN, VornObjectMethod::VOM_UNKNOWN, KNOWN,
         false},
        {"unknown operation", 2, 2, AOType::AO_UNKNOWN, VornObjectMethod::VOM_UNKNOWN, KNOWN, true},
    };
    for (const auto& c : cases) {
        WorkflowRig rig;
        rig.gui->prefs.securityLevel = c.defaultLevel;
        if (c.level) {
            rig.tables->add("sp", *c.level);
        }
        // 7 is neither yes nor no, so getting it back shows that the dialog's answer is passed on
        // unchanged. The 1 expected in the other rows is the consent the workflow gives itself.
        rig.gui->answers = {7};
        const OptChars spid = c.spid == NONE ? OptChars() : c.spid == KNOWN ? chars("sp") : chars("other");
        const std::int32_t answer = rig.workflow->verifyAction(c.op, c.method, spid, 0);
        EXPECT_EQ(answer, c.asked ? 7 : 1) << c.label;
        // Counting the dialogs as well catches a question that is shown although its answer is not
        // used.
        EXPECT_EQ(rig.gui->calls().size(), c.asked ? 1u : 0u) << c.label;
    }
}

TEST(VornUserWorkflowConsent, TheQuestionNamesTheOperationAndTheProvider) {
    struct Case {
        AOType op;
        const char* key;
    } cases[] = {{AOType::AO_INIT, "id_new"},       {AOType::AO_REINIT, "id_reinit"},
                 {AOType::AO_OPEN, "id_use"},       {AOType::AO_CHANGE, "id_change"},
                 {AOType::AO_RECHANGE, "id_rechange"}, {AOType::AO_DELETE, "id_delete"},
                 {AOType::AO_XUSE, "id_xuse"},      {AOType::AO_UNKNOWN, "unknown_operation"}};
    for (const auto& c : cases) {
        WorkflowRig rig;
        // Level 2 makes each of these operations ask, so that the text can be seen in the dialog.
        rig.tables->add("sp", 2, "AAEC");
        rig.workflow->verifyAction(c.op, VornObjectMethod::VOM_UNKNOWN, chars("sp"), 0);
        EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"verifyDialog(" + T(c.key) + "|Name of sp|b64:AAEC)"})
            << c.key;
    }
    WorkflowRig rig;
    // 0 is the user's refusal and must come back as 0. Deletion is asked about at levels 0, 1 and
    // 2 alike, so the default level does not matter here.
    rig.gui->answers = {0};
    EXPECT_EQ(rig.workflow->verifyAction(AOType::AO_DELETE, VornObjectMethod::VOM_UNKNOWN, chars("nobody"), 0), 0);
    // An id without a record gets the message_usp text in place of a name, and no picture.
    EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"verifyDialog(" + T("id_delete") + "|" + T("message_usp") +
                                                         "|null)"});
    // AO_UNKNOWN has a text of its own, but AO_FORCED_OPEN has none and throws instead of asking a
    // question without words.
    test::expectUnsupported(
        [&] { rig.workflow->verifyAction(AOType::AO_FORCED_OPEN, VornObjectMethod::VOM_UNKNOWN, chars("sp"), 0); });
}

// --- the end of a run

class FinishTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.tables->add("sp", 2, "AAEC");
        // The environment gets a quiet workflow for its input and output, so the dialogs recorded
        // in rig_ come from the workflow under test.
        env_.emplace(store_, std::make_shared<test::QuietWorkflow>());
        rig_.workflow->setVornCoreEnv(*env_);
    }
    // Puts one identity of "sp" into the store. Without it, finishing a run deletes the provider
    // from the tables, so a test that expects the provider to stay has to call this first.
    void keepIdentity() {
        auto record = VornCoreIdRecord::newIdRecord();
        record->setSpid(chars("sp"));
        // The memory object is a temporary; the record outlives it because it is written through
        // to store_, which the workflow's environment shares.
        VornCoreMemory(*store_).addRecord(record);
    }

    // Declared first, so the clock is fixed before the other members are built and released after
    // they are gone. The history entry's timestamp is compared with this value.
    test::ClockScope clock_{1'234'567};
    WorkflowRig rig_;
    std::shared_ptr<VornCoreInMemoryStore> store_ = std::make_shared<VornCoreInMemoryStore>();
    std::optional<VornCoreEnv> env_;
};

TEST_F(FinishTest, ASuccessfulRun) {
    keepIdentity();
    rig_.workflow->finishAuthentication(Code::OK, false, chars("sp"), std::string("gui"), 0);
    // The whole order is compared: status first, then the provider's display, then the signal to
    // the replica, with the dialog closed last. The fields of setupDisplay are text, status,
    // picture, name, id, level and the gui value passed in.
    EXPECT_EQ(rig_.gui->calls(), (std::vector<std::string>{
                                     "setMainStatus(" + T("success") + "|gui)",
                                     "authenticationFinished(gui)",
                                     "setupDisplay(" + T("success") + "|Green|AAEC|Name of sp|sp|2|gui)",
                                     "signalReplicaFinish()",
                                     "hideDialog()",
                                 }));
    // Must stop the test when the history is empty or too long, because the next line takes a
    // reference to its first element.
    ASSERT_EQ(rig_.tables->history.size(), 1u);
    const auto& entry = rig_.tables->history[0];
    EXPECT_EQ(entry.id, "0");  // the first of an empty history
    EXPECT_EQ(entry.name, "sp");
    EXPECT_EQ(entry.status, VornProviderHistoryEntry::Status::GREEN);
    EXPECT_EQ(entry.timestampMillis, 1'234'567);
    EXPECT_EQ(entry.reason, VornReturnCode(VornReturnCode::VORN_RC_ERR).getOldValue());
    EXPECT_EQ(entry.messageCode, "OK");
    // The identity kept above is the reason that nothing is deleted.
    EXPECT_TRUE(rig_.tables->deleted.empty());
    EXPECT_EQ(rig_.workflow->getVornCoreMessageCode(), Code::OK);
}

// The orange flag acts differently in the two places. A successful run with it is Orange on the
// display and ORANGE in the history; a failed run with it stays Red on the display but is still
// ORANGE in the history. The replica gets its finish signal for OK, and cancelReplicaUse() in the
// failing rows.
TEST_F(FinishTest, StatusesAndMessages) {
    keepIdentity();
    struct Case {
        Code code;
        bool orange;
        const char* status;
        VornProviderHistoryEntry::Status history;
        std::optional<std::string> text;
        bool staticMessage;
        const char* replica;
    } cases[] = {
        {Code::OK, true, "Orange", VornProviderHistoryEntry::Status::ORANGE, T("success"), false,
         "signalReplicaFinish()"},
        {Code::KO, false, "Red", VornProviderHistoryEntry::Status::RED, T("reason_failure_general_error"), false,
         "cancelReplicaUse()"},
        {Code::KO, true, "Red", VornProviderHistoryEntry::Status::ORANGE, T("reason_failure_general_error"), false,
         "cancelReplicaUse()"},
        {Code::NETWORK_ERROR, false, "Red", VornProviderHistoryEntry::Status::RED, T("reason_failure_comm_error"),
         true, "cancelReplicaUse()"},
        {Code::UNKNOWN_SERVICE_PROVIDER, false, "Red", VornProviderHistoryEntry::Status::RED, std::nullopt, true,
         "cancelReplicaUse()"},
    };
    for (const auto& c : cases) {
        // Clears the gui but not the tables: the history grows by one entry per row, which the
        // check of the ids after the loop needs.
        rig_.gui->clear();
        rig_.workflow->finishAuthentication(c.code, c.orange, chars("sp"), std::nullopt, 0);
        const auto calls = rig_.gui->calls();
        const std::string display = "setupDisplay(" + test::RecordingGui::show(c.text) + "|" + c.status +
                                    "|AAEC|Name of sp|sp|2|null)";
        EXPECT_NE(std::find(calls.begin(), calls.end(), display), calls.end()) << c.code.toString();
        const std::string message = "displayNonBlockingDialog(" + test::RecordingGui::show(c.text) + "|null)";
        // The non-blocking message is expected for exactly the marked codes. For
        // UNKNOWN_SERVICE_PROVIDER it appears even though there is no text, and null is passed.
        EXPECT_EQ(std::find(calls.begin(), calls.end(), message) != calls.end(), c.staticMessage) << c.code.toString();
        // The replica is told just before the dialog is closed, so its call is the second from the
        // end.
        EXPECT_EQ(calls[calls.size() - 2], c.replica) << c.code.toString();
        EXPECT_EQ(calls.back(), "hideDialog()") << c.code.toString();
        EXPECT_EQ(rig_.tables->history.back().status, c.history) << c.code.toString();
    }
    // Ids count up from the last one.
    EXPECT_EQ(rig_.tables->history.back().id, std::to_string(rig_.tables->history.size() - 1));
}

// keepIdentity is left out on purpose: the store holds no identity for "sp", so the end of the run
// removes the provider as well.
TEST_F(FinishTest, TheProviderGoesWithItsLastIdentity) {
    rig_.workflow->finishAuthentication(Code::OK, false, chars("sp"), std::nullopt, 0);
    EXPECT_EQ(rig_.tables->deleted, std::vector<std::string>{"sp"});
    EXPECT_EQ(rig_.tables->history.size(), 1u);  // the history is written before
}

// Without a record the display gets null for picture, name and id, and -1 as the level, and no
// history is written. Index 2 is the call that follows setMainStatus and authenticationFinished.
TEST_F(FinishTest, AnUnknownProviderShowsTheEndWithoutItsData) {
    rig_.workflow->finishAuthentication(Code::KO, false, chars("nobody"), std::nullopt, 0);
    const auto calls = rig_.gui->calls();
    EXPECT_EQ(calls[2], "setupDisplay(" + T("reason_failure_general_error") + "|Red|null|null|null|-1|null)");
    EXPECT_TRUE(rig_.tables->history.empty());
}

TEST_F(FinishTest, MeetingRoomTimeoutsCloseTheirDialogs) {
    // Without a provider id the third call closes the meeting room's dialog. Its position matters,
    // because hideDialog() is also the last call of ordinary runs and merely finding it would
    // prove nothing.
    rig_.workflow->finishAuthentication(Code::MEETING_ROOM_ENTER_TIMEOUT, false, OptChars(), std::nullopt, 0);
    EXPECT_EQ(rig_.gui->calls()[2], "cleanup()");
    rig_.gui->clear();
    rig_.workflow->finishAuthentication(Code::MEETING_ROOM_CONFIRM_TIMEOUT, false, OptChars(), std::nullopt, 0);
    EXPECT_EQ(rig_.gui->calls()[2], "hideDialog()");
}

TEST(VornUserWorkflowEnvironment, KeptWithoutOwningIt) {
    WorkflowRig rig;
    EXPECT_EQ(rig.workflow->getVornCoreEnv(), nullptr);
    auto store = std::make_shared<VornCoreInMemoryStore>();
    // The environment names the workflow itself as its IO. If the workflow kept an owning copy, it
    // would hold a reference to itself and would not be freed. The environment passed in is a
    // temporary and ends with this statement, so from here on the test's own store pointer keeps
    // the store alive.
    rig.workflow->setVornCoreEnv(VornCoreEnv(store, rig.workflow));
    // Builds an environment that owns its parts for as long as the caller holds it. Null comes
    // back once a part is gone, so a caller has to check the pointer after each call and should
    // not keep it longer than needed.
    auto env = rig.workflow->getVornCoreEnv();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(&env->getStore(), store.get());
    EXPECT_EQ(&env->getIO(), rig.workflow.get());
    const std::weak_ptr<VornCoreInMemoryStore> watch = store;
    store.reset();
    EXPECT_FALSE(watch.expired());  // the environment handed out still holds it
    env.reset();
    EXPECT_TRUE(watch.expired());   // the workflow itself never did
    EXPECT_EQ(rig.workflow->getVornCoreEnv(), nullptr);
}

// --- texts of message codes

TEST(VornUserWorkflowMessages, EveryCodeHasItsKey) {
    WorkflowRig rig;
    struct Case {
        Code code;
        const char* key;
    } cases[] = {
        {Code::KO, "reason_failure_general_error"},
        {Code::OK, "message_ok"},
        {Code::NOT_ACCPTED_BY_USER, "reason_failure_not_accept_user"},
        {Code::VORN_STORE_READ_ERROR, "message_mre"},
        {Code::UCOMPATIBLE_VORN_STORE_VERSION, "message_umv"},
        {Code::START_SECONDARY_VORN, "message_umsg_ssv"},
        {Code::FINISH_CONFIRMATION, "not_found"},
        {Code::RECALL_CONFIRMATION, "not_found"},
        {Code::RECALL_LOCAL_LINK, "not_found"},
        {Code::NETWORK_ERROR, "reason_failure_comm_error"},
        {Code::DUPLICIT_IDENTITY_GLOBAL_REPLICA_REQUIRED, "message_duplicit_identity"},
        {Code::DUPLICIT_IDENTITY, "message_duplicit_identity"},
        {Code::SECONDARY_COMMUNICATION_ERROR, "message_seconary_communication_error"},
        {Code::OBSOLETE_THIS_VORN, "message_obsolete_this_vorn"},
        {Code::REPLICA_HOMEVUX_ERROR, "message_homevux_error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rig.workflow->getVornCoreMessageText(c.code), T(c.key)) << c.code.toString();
    }
    try {
        // UNKNOWN has no text and throws with the code's name in the message. FAIL() returns from
        // the test, so the handler below does not hide a missing exception.
        rig.workflow->getVornCoreMessageText(Code::UNKNOWN);
        FAIL() << "no exception";
    } catch (const UnsupportedOperationException& e) {
        EXPECT_TRUE(e.hasMessage("displayMessage UNKNOWN"));
    }
}

// Guards the real text table, where the other tests use the rig's made-up texts. A new value in
// Code::values() needs both a key in getVornCoreMessageText and a text in the shipped table,
// otherwise this test fails.
TEST(VornUserWorkflowMessages, TheShippedTextTableHasATextForEveryCode) {
    WorkflowRig rig;
    DirectoryResourceLoader loader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res");
    // Replaces the rig's resources for this workflow; the table is read from the source tree, so
    // VORN_SOURCE_DIR must point to it when the test runs.
    rig.workflow->setVornRes(VornRes::fromResource(loader));
    for (const Code code : Code::values()) {
        // Skipped because asking for the text of UNKNOWN throws, which would end the loop.
        if (code == Code::UNKNOWN) {
            continue;
        }
        const auto text = rig.workflow->getVornCoreMessageText(code);
        EXPECT_TRUE(text && !text->empty()) << code.toString();
    }
}

TEST(VornUserWorkflowMessages, WarningsGoToTheirDialogs) {
    WorkflowRig rig;
    rig.workflow->displayEmergencyWarning(Code::VORN_STORE_READ_ERROR);
    rig.workflow->displayEmergencyWarning(Code::UNKNOWN_SERVICE_PROVIDER);
    // The code also decides the title: a store that cannot be read is a warning, an unknown
    // provider an error.
    EXPECT_EQ(rig.gui->calls(), (std::vector<std::string>{
                                    "displayWarning(" + T("warning") + "|" + T("message_mre") + "|null)",
                                    "displayWarning(" + T("error") + "|" + T("message_usp") + "|null)",
                                }));
}

// The warning before a re-init says the personal code goes too only when
// no other identity uses it.
TEST(VornUserWorkflowMessages, TheReinitWarningTellsOfTheCodeOnlyWhenItGoes) {
    const struct {
        bool drops;
        std::string said;
    } rows[] = {
        {false, T("message_pfsp")},
        {true, T("message_pfsp") + " " + T("reinit_drops_code")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.drops);
        WorkflowRig rig;
        rig.workflow->displayReinitWarning(row.drops);
        EXPECT_EQ(rig.gui->calls(),
                  (std::vector<std::string>{"displayWarning(" + T("warning") + "|" + row.said + "|null)"}));
    }
}

// --- providers

TEST(VornUserWorkflowProviders, NewProvidersGetTheDefaultLevelAndAPicture) {
    WorkflowRig rig;
    rig.gui->prefs.securityLevel = 1;
    // The lambda is called on the spot to build a loader that knows one picture. newDisplaySP gets
    // no icon below, so it has to fetch warning.png from this loader; its bytes "WARN" appear as
    // V0FSTg== in Base64.
    rig.workflow->setDeviceHooks({nullptr, nullptr, [] {
                                      auto loader = std::make_shared<MemoryResourceLoader>();
                                      loader->put("warning.png", "WARN");
                                      return loader;
                                  }(), nullptr});
    // The arguments are icon, provider name, provider id and address; the id, not the display
    // name, becomes the name of the record.
    rig.workflow->newDisplaySP(std::nullopt, chars("Bank"), chars("sp"), chars("https://bank"), 0);
    // Stops the test if nothing was stored, since the next line dereferences the first element.
    ASSERT_EQ(rig.gui->storedProviders.size(), 1u);
    const auto& created = *rig.gui->storedProviders[0];
    EXPECT_EQ(created.getName(), "sp");
    EXPECT_EQ(created.getProviderName(), "Bank");
    EXPECT_EQ(created.getProviderUrl(), "https://bank");
    // The level comes from the preferences set above, not from a constant: 1 here, where the rig's
    // own default gives 2 further down.
    EXPECT_EQ(created.getSecurityLevel(), 1);
    EXPECT_TRUE(created.isVisibility());
    // The record is stored before it is displayed, and both calls carry the replacement picture.
    EXPECT_EQ(rig.gui->calls(), (std::vector<std::string>{
                                    "storeProvider(sp|b64:" + Base64::encode(test::bytesOf("WARN")) + ")",
                                    "setupDisplay(null|Working|" + Base64::encode(test::bytesOf("WARN")) +
                                        "|Bank|sp|1|null)",
                                }));
}

TEST(VornUserWorkflowProviders, AKnownProviderKeepsItsLevelAndVisibility) {
    WorkflowRig rig;
    // The record starts with level 0 and is not visible, values that differ from what a newly
    // created provider gets. An update that treated the provider as new would be noticed in both
    // fields.
    rig.tables->add("sp", 0);
    const Bytes icon{1, 2, 3};
    // Name and address are taken over, while level and visibility stay, so an update by the
    // provider does not undo what is set in the record.
    rig.workflow->newDisplaySP(icon, chars("New name"), chars("sp"), chars("https://new"), 0);
    const auto record = rig.tables->getProviderBySpId("sp");
    EXPECT_EQ(record->getProviderName(), "New name");
    EXPECT_EQ(record->getProviderUrl(), "https://new");
    EXPECT_EQ(record->getSecurityLevel(), 0);
    EXPECT_FALSE(record->isVisibility());
    // Shown once by the update and once more.
    const auto calls = rig.gui->calls();
    // The size must be right before the last two calls can be compared by index.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], calls[2]);

    rig.gui->clear();
    // Changing an unknown provider creates it. back() picks the record stored last, since the
    // update of "sp" may have stored one too.
    rig.workflow->changeDisplaySP(std::nullopt, chars("Shop"), chars("shop"), chars("https://shop"), 0);
    EXPECT_EQ(rig.gui->storedProviders.back()->getSecurityLevel(), 2);  // unknown: created with the default
    rig.workflow->deleteDisplaySP(chars("shop"), 0);
    EXPECT_EQ(rig.tables->deleted, std::vector<std::string>{"shop"});
}

// The commands a withdrawn identity's server pushed left the store: when
// they were the last of that server, the services of its scope go with
// them, and only those; either way the screens are told, after the tables.
TEST(VornUserWorkflowProviders, AWithdrawnServersLastCommandsTakeOnlyItsServicesAlong) {
    struct Row {
        const char* name;
        bool lastOfServer;
        std::vector<std::string> left;
    } rows[] = {
        {"the last of the server", true, {"b-mail", "unscoped"}},
        {"the server keeps commands", false, {"a-mail", "a-shop", "b-mail", "unscoped"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WorkflowRig rig;
        rig.tables->addService("a-mail", "sp.a");
        rig.tables->addService("a-shop", "sp.a");
        rig.tables->addService("b-mail", "sp.b");
        // Built by hand because addService wants a scope. With its scope unset this service
        // belongs to no server, so withdrawing "sp.a" must not take it along.
        rig.tables->services.push_back(std::make_shared<VornServiceRecord>());
        rig.tables->services.back()->setName(std::string("unscoped"));
        rig.workflow->browserControlsWithdrawn(chars("sp.a"), row.lastOfServer, 0);
        // In the first row a-mail and a-shop go because their scope is "sp.a"; b-mail has another
        // scope and stays. In the second row all four remain, in their old order.
        EXPECT_EQ(rig.tables->serviceNames(), row.left);
        EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"browserControlsWithdrawn(sp.a)"});
    }
}

TEST(VornUserWorkflowProviders, SecurityParametersFromTheBuildParameters) {
    WorkflowRig rig;
    const auto profile = rig.workflow->getSecurityParameters(APTypeName::AP_6_UKP3);
    EXPECT_EQ(profile->getMethodIndex(), APTypeName::AP_6_UKP3);
    // The validity time and count are the largest values of their types, so neither can be
    // exceeded, and both orange limits are 0.
    EXPECT_EQ(profile->getValidityTime(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(profile->getOrangeTime(), 0);
    EXPECT_EQ(profile->getValidityCount(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(profile->getOrangeCount(), 0);
    EXPECT_EQ(profile->getSecretInfoLength(), 8);
    EXPECT_EQ(profile->getAuthKeyLength(), 0);
    EXPECT_EQ(profile->getAsymetricKeySize(), 112);
    EXPECT_EQ(profile->getRandomStringLength(), 8);
    // The answers here do not depend on a provider or an open environment: no provider "any" has
    // been added, and the profile is still 0.
    EXPECT_EQ(rig.workflow->getCurrentUserProfile(chars("any")), 0);
    EXPECT_EQ(rig.workflow->sendSms(std::string("+420"), std::string("x"), 0), VornReturnCode::VUX_RC_STN);
}

// A label is put in front with one space between. A value that is not set stays unset and does not
// turn into a label with nothing behind it.
TEST(VornUserWorkflowProviders, OffLineDataWithLabels) {
    WorkflowRig rig;
    auto data = std::make_shared<VornCoreOffLineLoginData>();
    data->setUserNumber(std::string("123"));
    data->setLoginWord(std::string("word"));
    const auto labelled = rig.workflow->prepareVornCoreOfflineLoginData(data);
    EXPECT_EQ(labelled->getUserNumber(), T("offline_label_login") + " 123");
    EXPECT_EQ(labelled->getPassNumber(), std::nullopt);
    EXPECT_EQ(labelled->getLoginWord(), T("offline_label_loginword") + " word");
}

// --- replicas and the local link

TEST(VornUserWorkflowReplica, ShortCodesAsTextLongerOnesAsPictures) {
    const Bytes four{'1', '2', '3', '4'};
    const Bytes five{'1', '2', '3', '4', '5'};
    struct Case {
        Code code;
        OptBytes shown;
        std::vector<std::string> calls;
        bool result;
    } cases[] = {
        {Code::PREPARE_CONFIRMATION, four,
         {"signalReplicaUse(PREPARE_CONFIRMATION)", "cleanup()", "hideDialog()",
          "displayIconBlockingDialog(" + T("message_umsg_pc_chars") + "|1234)"},
         false},
        {Code::PREPARE_CONFIRMATION, five,
         {"signalReplicaUse(PREPARE_CONFIRMATION)", "cleanup()", "hideDialog()",
          "displayIconConfirmationNonBlocking(" + T("message_umsg_pc") + "|b64:" + Base64::encode(five) + ")"},
         false},
        {Code::PREPARE_CONFIRMATION, std::nullopt,
         {"signalReplicaUse(PREPARE_CONFIRMATION)", "errorBlockingDialog(" + T("message_umsg_pc") + ")"},
         false},
        {Code::CONFIRM_REPLICA, four,
         {"signalReplicaUse(CONFIRM_REPLICA)", "cleanup()",
          "verifyDialog(" + T("message_umsg_cr_chars") + "|1234|null)"},
         true},
        {Code::CONFIRM_REPLICA, five,
         {"signalReplicaUse(CONFIRM_REPLICA)", "cleanup()",
          "verifyIcon(" + T("message_umsg_cr") + "|b64:" + Base64::encode(five) + ")"},
         true},
        {Code::CONFIRM_REPLICA, std::nullopt,
         {"signalReplicaUse(CONFIRM_REPLICA)", "cleanup()", "verifyIcon(" + T("message_umsg_cr") + "|null)"},
         true},
        {Code::FINISH_CONFIRMATION, four, {"hideDialog()"}, false},
    };
    for (const auto& c : cases) {
        WorkflowRig rig;
        EXPECT_EQ(rig.workflow->confirmReplica(c.code, c.shown, 0, std::nullopt), c.result) << c.code.toString();
        EXPECT_EQ(rig.gui->calls(), c.calls) << c.code.toString();
    }
    WorkflowRig rig;
    // The confirming rows above queue no answer and get true; an explicit 0 shows that a refusal
    // really comes through.
    rig.gui->answers = {0};
    EXPECT_FALSE(rig.workflow->confirmReplica(Code::CONFIRM_REPLICA, four, 0, std::nullopt));
    // This code is valid for finishAuthentication, but it is not a step of confirming a replica
    // and therefore throws.
    test::expectUnsupported(
        [&] { rig.workflow->confirmReplica(Code::MEETING_ROOM_ENTER_TIMEOUT, four, 0, std::nullopt); });
}

TEST(VornUserWorkflowReplica, TheWaitingDialogAndTheRecallFlag) {
    WorkflowRig rig;
    const Bytes code{'9', '9'};
    // Showing the waiting dialog returns at once with false. The two bytes "99" appear as OTk= in
    // the recorded call.
    EXPECT_FALSE(rig.workflow->confirmReplica(Code::START_SECONDARY_VORN, std::nullopt, 0, code));
    EXPECT_FALSE(rig.workflow->getRecallConfirmReplica());  // the dialog was shown
    EXPECT_EQ(rig.gui->calls().back(), "htmlWaitingReplicaDialog(" + T("message_umsg_ssv") + "|b64:OTk=)");
    // The dialog's cancel button reaches the waiting run through the flag.
    ASSERT_NE(rig.gui->waitingWorkflow, nullptr);
    rig.gui->waitingWorkflow->setRecallConfirmReplica(true);
    // These codes show nothing and just report the flag. Asking twice gives true both times, so
    // reading it does not reset it.
    EXPECT_TRUE(rig.workflow->confirmReplica(Code::RECALL_LOCAL_LINK, std::nullopt, 0, std::nullopt));
    EXPECT_TRUE(rig.workflow->confirmReplica(Code::RECALL_CONFIRMATION, std::nullopt, 0, std::nullopt));
    rig.gui->clear();
    // With the recall already raised the waiting dialog is not opened again, and the flag stays
    // up, so the cancelled run cannot slip back into waiting.
    rig.workflow->confirmReplica(Code::START_SECONDARY_VORN, std::nullopt, 0, code);
    EXPECT_EQ(rig.gui->calls(), std::vector<std::string>{"signalReplicaUse(START_SECONDARY_VORN)"});
    EXPECT_TRUE(rig.workflow->getRecallConfirmReplica());
}

TEST(VornUserWorkflowReplica, StoriesNeedTheRightNumberOfPicturesAndTwoBytes) {
    // Makes n pictures of one byte each; only their number matters for the checks.
    const auto pictures = [](std::size_t n) { return VornCoreIOEnv::Pictures(std::vector<OptBytes>(n, Bytes{1})); };
    // The number of pictures must equal the product of both sizes before a dialog opens. 65536
    // times 65536 is 2^32, which is 0 in 32 bits and would match the empty list, so the product
    // has to be formed in a wider type. -2 times -2 is 4 and would match four pictures, so
    // negative sizes need a check of their own.
    struct Case {
        const char* label;
        std::int32_t a;
        std::int32_t b;
        VornCoreIOEnv::Pictures pictures;
        OptBytes answer;
        bool dialog;
        bool story;
        std::optional<bool> recall;  // none: unchanged
    } cases[] = {
        {"good", 4, 4, pictures(16), Bytes{1, 2}, true, true, false},
        {"one byte is no story", 4, 4, pictures(16), Bytes{1}, true, false, true},
        {"cancelled", 4, 4, pictures(16), std::nullopt, true, false, true},
        {"fifteen pictures for four by four", 4, 4, pictures(15), Bytes{1, 2}, false, false, true},
        {"a product beyond 32 bits", 65536, 65536, pictures(0), Bytes{1, 2}, false, false, true},
        {"negative sizes", -2, -2, pictures(4), Bytes{1, 2}, false, false, true},
        {"no pictures", 4, 4, std::nullopt, Bytes{1, 2}, false, false, std::nullopt},
    };
    // Creating and asking for a story follow the same rules, so the whole table runs for both.
    for (const bool create : {false, true}) {
        for (const auto& c : cases) {
            WorkflowRig rig;
            // Starts the flag at the opposite of the expected value, so that a call which does not
            // touch it fails. Where no change is expected it starts raised, and a call that lowers
            // it is noticed.
            rig.workflow->setRecallConfirmReplica(c.recall ? !*c.recall : true);
            const bool before = rig.workflow->getRecallConfirmReplica();
            rig.gui->byteAnswers = {c.answer};
            const OptBytes story = create ? rig.workflow->createFamiliarizationStory(c.a, c.b, c.pictures)
                                          : rig.workflow->getFamiliarizationStory(c.a, c.b, c.pictures);
            EXPECT_EQ(story.has_value(), c.story) << c.label;
            EXPECT_EQ(rig.gui->calls().size(), c.dialog ? 1u : 0u) << c.label;
            // An accepted story lowers the flag; wrong sizes, a cancel or an answer of one byte
            // raise it, which stops a waiting run. Missing pictures leave it as it was.
            EXPECT_EQ(rig.workflow->getRecallConfirmReplica(), c.recall.value_or(before)) << c.label;
        }
    }
}

TEST(VornUserWorkflowReplica, TheRecallWakesTheLinksPausesAtOnce) {
    WorkflowRig rig;
    // The pointer belongs to the workflow, so it must not be used after the rig is gone; here the
    // thread is joined before that.
    SleepInterrupt* wake = rig.workflow->getRecallInterrupt();
    ASSERT_NE(wake, nullptr);
    EXPECT_FALSE(wake->isRaised());
    // A link's pause on another thread ends when the user recalls the link.
    std::atomic<bool> woken{false};
    // Works in either order: if the recall comes before the thread starts to wait, the interrupt
    // is still raised and waitFor returns true at once. Without a wake-up the wait would run its
    // full 60'000 and woken would stay false.
    std::thread pause([&] { woken = wake->waitFor(60'000); });
    rig.workflow->setRecallConfirmReplica(true);
    // The join has to come before the check, since woken is set when the wait is over; a running
    // std::thread that is destroyed unjoined would also end the program.
    pause.join();
    EXPECT_TRUE(woken);
    // A new link starts unrecalled: its pauses wait again.
    rig.workflow->setRecallConfirmReplica(false);
    EXPECT_FALSE(wake->isRaised());
    // The cancel of a shown code is a recall too.
    rig.workflow->setLaunchText([](const VornCoreInput&) { return std::string("kelmar://callback"); });
    // Needs the launch text set above, and leaves the cancel handler of the shown code in the
    // gui's qrCancel.
    rig.workflow->startLocalCommunication(VornCoreInput());
    ASSERT_TRUE(rig.gui->qrCancel);
    rig.gui->qrCancel();
    EXPECT_TRUE(wake->isRaised());
}

TEST(VornUserWorkflowReplica, TheLinkRequestAsAQrCodeWithoutItsSecretInTheLog) {
    // Opened before the rig, so that nothing logged from its creation onwards is missed.
    test::LogScope log;
    WorkflowRig rig;
    VornCoreInput input;
    input.setVuxUrl(std::string("https://vux.example/R3"));
    input.setLocalIndex(std::string("KELMAR###VORN-MGMT/localLink"));
    // The secret is registered in the input as a local parameter and also stands in the launch
    // text below, where the log must not show it.
    LocalParameterType secret;
    secret.setParameterName(std::string("LocalLinkSecret"));
    secret.setParameterValue(std::string("s3cr3t-value"));
    input.addLocalParameters(secret);
    rig.workflow->setLaunchText([](const VornCoreInput&) {
        return std::string("kelmar://callback?r3Url=https%3A%2F%2Fvux.example%2FR3&localIndex=KELMAR%23%23%23VORN-"
                           "MGMT%2FlocalLink&LocalLinkSecret=s3cr3t-value");
    });
    // Raised beforehand to show that starting a link lowers it; a leftover recall would otherwise
    // stop the new link at once.
    rig.workflow->setRecallConfirmReplica(true);
    rig.workflow->startLocalCommunication(input);
    EXPECT_FALSE(rig.workflow->getRecallConfirmReplica());
    const auto calls = rig.gui->calls();
    ASSERT_EQ(calls.size(), 1u);
    // The shown code must contain the secret, because the other device reads it from there, and
    // &type=qr is added at its end.
    EXPECT_EQ(calls[0], "displayQRCode(kelmar://callback?r3Url=https%3A%2F%2Fvux.example%2FR3&localIndex=KELMAR%23%23%"
                        "23VORN-MGMT%2FlocalLink&LocalLinkSecret=s3cr3t-value&type=qr)");
    EXPECT_EQ(log.all().find("s3cr3t"), std::string::npos);
    // Cuts the address out of the recorded call: "displayQRCode(" has 14 characters, and 15 are
    // taken off the length to drop the closing bracket too. The log text keeps the parameter's
    // name but not its value.
    const std::string logged = VornUserWorkflow::qrLogText(calls[0].substr(14, calls[0].size() - 15), input);
    EXPECT_EQ(logged.find("s3cr3t"), std::string::npos) << logged;
    EXPECT_NE(logged.find("LocalLinkSecret="), std::string::npos) << logged;
    EXPECT_NE(logged.find("&type=qr"), std::string::npos) << logged;

    // The QR display's cancel stops the waiting link.
    EXPECT_FALSE(rig.workflow->confirmReplica(Code::RECALL_LOCAL_LINK, std::nullopt, 0, std::nullopt));
    ASSERT_TRUE(rig.gui->qrCancel);
    rig.gui->qrCancel();
    EXPECT_TRUE(rig.workflow->confirmReplica(Code::RECALL_LOCAL_LINK, std::nullopt, 0, std::nullopt));
    // Finishing the link takes the code off the screen, also after a cancel.
    rig.workflow->finishLocalCommunication();
    EXPECT_EQ(rig.gui->calls().back(), "hideQRCode()");
}

}  // namespace
}  // namespace vorn
