/*
 * Tests how received synchronization records are applied. For the pass tests a real manager runs
 * with a worker factory that supplies WatchedUpdate, which notes event ids in a shared Passes
 * object; the choice of passes and the reported status remain the real code's. The later tests use
 * the manager of syncManager() and call single steps of the update worker: version check, event
 * bookkeeping, server removal and the replica check. The fixture starts in time-stamp mode, and
 * tests about events switch it over first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SyncFixture.h"
#include "core/records/VornCoreExtObjectRecord.h"

namespace vorn {
namespace {

using test::SyncTest;
using test::T0;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using Records = VornLocalFactorUpdate::ActionRecords;

// The update worker whose per-record handling only notes what it was given
// (and may set the pass's status), so the passes can be watched.
struct Passes {
    // Event ids in the order of the calls. A record handled in two passes is listed twice, which
    // is how repeats become visible.
    std::vector<std::string> handled;
    std::string statusFor;  // a record with this event id sets the status
    RetCode status = RetCode::VORN_RC_UNKNOWN;
};

// Overrides the handling of a single record and nothing else, so sorting into passes, stopping and
// writing the status still run through the base class.
class WatchedUpdate : public VornLocalFactorUpdate {
public:
    WatchedUpdate(VornLocalFactorMain& main, std::shared_ptr<Passes> passes)
        : VornLocalFactorUpdate(main), main_(main), passes_(std::move(passes)) {}
    void updateOneLfSpRecord(const VornCoreActionRecord& action, VornCoreIdRecord&, VornCoreRunEngine&,
                             const std::shared_ptr<VornCoreExtObjectRecord>&, VornCoreLocalLink*) override {
        const std::string id = action.getStringActionParameter(ObjParam::VOMP_SYNC_EVENT_ID).value_or("?");
        passes_->handled.push_back(id);
        // Sets the status from inside the handling, at the point where real handling would report
        // a block. The id is noted first, so the record that stops the pass is still listed.
        if (id == passes_->statusFor) {
            main_.setLfUpdateStatus(passes_->status);
        }
    }

private:
    // A plain reference: the manager has to outlive the worker made for it.
    VornLocalFactorMain& main_;
    std::shared_ptr<Passes> passes_;
};

class WatchedWorkers : public VornLocalFactorWorkers {
public:
    explicit WatchedWorkers(std::shared_ptr<Passes> passes) : passes_(std::move(passes)) {}
    // The manager obtains its update worker here. Each worker made by this factory writes into the
    // same Passes object, so the test can read it after the manager is gone.
    std::unique_ptr<VornLocalFactorUpdate> newUpdate(VornLocalFactorMain& main) const override {
        return std::make_unique<WatchedUpdate>(main, passes_);
    }

private:
    std::shared_ptr<Passes> passes_;
};

class SyncUpdateTest : public SyncTest {
public:
    SyncUpdateTest() {
        withSecret();
        run().outVersion = 5;  // time-stamp mode
        identity = addIdentity("sp.a");
        // The pass tests read and set the last applied server time on this object record, and the
        // manager is given the same pointer, so both sides see one state.
        objectRecord = identity->getExtObjectRecord(0);
    }
    // Makes a record as the program would and then swaps its event id for a readable one. The
    // stamp is the server's time, which sorts records into passes; it is separate from the
    // synchronization time T0, which is the same in each record.
    static std::shared_ptr<VornCoreActionRecord> record(const std::string& id, ObjMethod method,
                                                        std::optional<std::int64_t> stamp) {
        auto r = VornLocalFactorSyncRecord::newSyncRecord(method, T0);
        auto& ps = r->getParameters();
        for (auto& p : ps) {
            if (p->getParameterName() == ObjParam::VOMP_SYNC_EVENT_ID) {
                p->setCharParameterValue(test::chars(id));
            }
        }
        // Without a stamp the parameter is absent altogether, which differs from a stamp of 0.
        if (stamp) {
            r->addActionParameter(ObjParam::VOMP_SYNC_LF_VUX_TIME_STAMP, std::to_string(*stamp));
        }
        // The same factor id in each record. The replica check further down depends on it: a
        // stored factor called "pf" is known, one called "own" is not.
        r->addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, std::string("pf"));
        return r;
    }
    // Runs one whole update with a manager of its own. The records are given twice, as the
    // engine's input and as an argument, because both are part of the call that is being imitated.
    void apply(const Records& records) {
        for (const auto& r : records) {
            run().engine().addActionInputRecord(r);
        }
        VornCoreMemory memory(*store);
        VornLocalFactorMain manager(run(), memory.findLFUser(0), 0, run().getVornCoreEnv(), WatchedWorkers(passes));
        manager.updateLf(identity, run().engine(), objectRecord, records);
    }
    // Collects each status parameter of the output record, so a status written twice, for instance
    // once per pass, would show up as a second entry.
    std::vector<std::string> statuses() {
        std::vector<std::string> out;
        for (const auto& p : run().engine().getActionOutputRecord().getParameters(ObjParam::VOMP_SYNC_LF_STATUS)) {
            out.push_back(VornCoreChars::toUtf8(*p->getCharParameterValue()));
        }
        return out;
    }

    std::shared_ptr<Passes> passes = std::make_shared<Passes>();
    std::shared_ptr<VornCoreIdRecord> identity;
    std::shared_ptr<VornCoreExtObjectRecord> objectRecord;
};

TEST_F(SyncUpdateTest, RecordsGoInPassesByServerTimeAndEveryPassMethodsInEach) {
    // With 3 as the last applied time, the passes are 5 and then 9. The record stamped 2 is not
    // later than 3 and is dropped, and the unstamped one is dropped because others carry stamps.
    objectRecord->setLastVuxSyncTimeStamp(3);
    apply({record("at5", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, 5), record("at9", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, 9),
           record("new-rf", ObjMethod::VOM_SYNCHRONIZE_NEW_RF, 5), record("old", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, 2),
           record("unstamped", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, std::nullopt)});
    // Pass 5 handles at5 and new-rf. Pass 9 handles at9 and, in input order, new-rf again although
    // its stamp is 5, because its method takes part in each pass. One status closes the whole
    // update.
    EXPECT_EQ(passes->handled, (std::vector<std::string>{"at5", "new-rf", "at9", "new-rf"}));
    EXPECT_EQ(statuses(), std::vector<std::string>{"SLS"});
}

TEST_F(SyncUpdateTest, WithoutServerTimesOnePassAppliesEverything) {
    const Records records = {record("a", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, std::nullopt),
                             record("b", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, std::nullopt)};
    // The maximum value means that no later time exists. It comes back for records without stamps,
    // for an empty list, and for a stamp equal to the last one: 4 after 4 is not later.
    EXPECT_EQ(VornLocalFactorUpdate::getNextTimeStamp(records, 3), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(VornLocalFactorUpdate::getNextTimeStamp({}, 3), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(VornLocalFactorUpdate::getNextTimeStamp({record("c", ObjMethod::VOM_DUMMY, 4)}, 4),
              std::numeric_limits<std::int64_t>::max());
    apply(records);
    // The two unstamped records are handled here, in a single pass, while the test above drops
    // such a record because stamped ones are present.
    EXPECT_EQ(passes->handled, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(statuses(), std::vector<std::string>{"SLS"});
}

TEST_F(SyncUpdateTest, ABlockedPassEndsTheUpdate) {
    passes->statusFor = "at5";
    passes->status = RetCode::VORN_RC_BLS;
    apply({record("at5", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, 5), record("at9", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, 9)});
    // at9 belongs to the second pass, which must not start after BLS; later records would
    // otherwise be applied on top of a blocked one.
    EXPECT_EQ(passes->handled, std::vector<std::string>{"at5"});
    EXPECT_EQ(statuses(), std::vector<std::string>{"BLS"});
}

TEST_F(SyncUpdateTest, AnotherSharedSecretWhileFactorsExistIsReportedAndNothingApplied) {
    // The stored factor makes the difference: with an own secret set and a factor present, another
    // secret is refused with URM.
    addFactor(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, PF);
    const Bytes linkKey(32, 0x77);
    test::FixedLink link(linkKey);
    auto key = record("key", ObjMethod::EOM_SYNCHRONIZE_XOBJECT, std::nullopt);
    key->addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY,
                            VornCoreMath::doLfSyncEncrypt(Bytes(32, 0x99), linkKey, "HmacSHA256", "AES/CBC/NoPadding",
                                                          32, std::nullopt, std::numeric_limits<std::int32_t>::min(),
                                                          "UTF-8"));
    key->addActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, std::string("4"));
    run().engine().addActionInputRecord(key);
    VornCoreMemory memory(*store);
    VornLocalFactorMain manager(run(), memory.findLFUser(0), 0, run().getVornCoreEnv(), WatchedWorkers(passes));
    // The received key is encrypted under the link key, so the update needs the link; updateLf,
    // used elsewhere, is not given one.
    manager.updateLfWithLink(identity, run().engine(), objectRecord, {key}, &link);
    // The secret is settled before any record is handled. Records made under a secret that was
    // turned down could not be opened, so none may reach the worker.
    EXPECT_TRUE(passes->handled.empty());
    EXPECT_EQ(statuses(), std::vector<std::string>{"URM"});
    EXPECT_EQ(run().engine().getStatusVorn(), RetCode::VORN_RC_URM);
    EXPECT_EQ(memoryRecord().getVornSharedSecret(), sharedSecret());
}

TEST_F(SyncUpdateTest, NoUpdateWithoutAnObjectRecordOrSynchronisationParameters) {
    const Records records = {record("a", ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION, std::nullopt)};
    VornCoreMemory memory(*store);
    VornLocalFactorMain manager(run(), memory.findLFUser(0), 0, run().getVornCoreEnv(), WatchedWorkers(passes));
    run().engine().addActionInputRecord(records.front());
    // The records are valid and are in the engine's input; the null object record alone stops the
    // update.
    manager.updateLf(identity, run().engine(), nullptr, records);
    EXPECT_TRUE(passes->handled.empty());
    // Leaving early writes no status at all, in contrast to an update that ran or was refused,
    // which ends in SLS, BLS or URM.
    EXPECT_TRUE(statuses().empty());
}

TEST_F(SyncUpdateTest, VersionWarningsAreShownOncePerRun) {
    auto m = syncManager();
    const auto versioned = [](const std::string& version) {
        auto r = std::make_shared<VornCoreActionRecord>();
        r->addActionParameter(ObjParam::VOMP_VORN_VERSION, version);
        return r;
    };
    using Code = VornCoreMessageCode;
    // Two records with the same old version lead to one warning. The version is then held as a
    // number: 1.1 gives 2, 1.2 gives 3, and a word that is no known version gives 0.
    m->getUpdate().verifyVornVersion({versioned("1.1"), versioned("1.1")});
    EXPECT_EQ(m->getUpdate().getSourceVornVersion(), 2);
    EXPECT_EQ(io->warnings, std::vector<Code>{Code::OBSOLETE_OTHER_VORN});
    EXPECT_FALSE(m->getUpdate().isNewerVorn());

    io->warnings.clear();
    // A new manager starts without a source version, so the check of 1.2 is not influenced by the
    // 1.1 read above.
    auto fresh = syncManager();
    fresh->getUpdate().verifyVornVersion({versioned("1.2")});
    EXPECT_EQ(fresh->getUpdate().getSourceVornVersion(), 3);
    fresh->getUpdate().verifyVornVersion({versioned("2.0")});
    EXPECT_EQ(io->warnings, (std::vector<Code>{Code::OBSOLETE_OTHER_VORN, Code::OBSOLETE_THIS_VORN}));
    // A version above the known ones is flagged as newer but does not replace the source version,
    // which stays at 3 from the record before.
    EXPECT_TRUE(fresh->getUpdate().isNewerVorn());
    EXPECT_EQ(fresh->getUpdate().getSourceVornVersion(), 3);
    // Case does not matter for the letters.
    auto third = syncManager();
    third->getUpdate().verifyVornVersion({versioned("unknown")});
    EXPECT_EQ(third->getUpdate().getSourceVornVersion(), 0);
}

TEST_F(SyncUpdateTest, TheReinitSpidIsACopy) {
    auto m = syncManager();
    OptChars spid = test::chars("sp.a");
    // The caller's text is changed to "xp.a" after this call. A stored reference to it would
    // change too and then name a server that does not exist.
    m->getUpdate().setReinitSpid(spid);
    (*spid)[0] = u'x';
    EXPECT_EQ(m->getUpdate().getReinitSpid(), OptChars(test::chars("sp.a")));
}


TEST_F(SyncUpdateTest, AnAppliedEventIsNotAppliedAgainAndAConfirmedOneIsConfirmedAgain) {
    run().outVersion = 10;  // event mode
    auto m = syncManager();
    auto& update = m->getUpdate();
    const auto r = record("ev-1", ObjMethod::VOM_SYNCHRONIZE_NEW_LF, std::nullopt);
    // Asking does not record anything; the event is stored by setSyncEvent. A caller must do both,
    // or the same record would count as new again.
    EXPECT_TRUE(update.isFirstPfSync(*r, run().engine(), objectRecord));
    update.setSyncEvent(*r, run().engine(), objectRecord);
    // Storing the same event a second time must be harmless, because a peer may send a record
    // again.
    update.setSyncEvent(*r, run().engine(), objectRecord);
    const auto event = VornCoreMemory(*store).findEvent(test::chars("ev-1"), 0, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC);
    ASSERT_TRUE(event);
    // The number of output records tells whether a confirmation was sent. An event that is stored
    // but not yet confirmed must add none.
    const auto before = run().engine().getAllActionOutputRecords().size();
    EXPECT_FALSE(update.isFirstPfSync(*r, run().engine(), objectRecord));
    EXPECT_EQ(run().engine().getAllActionOutputRecords().size(), before);
    event->setConfirmed(true);
    EXPECT_FALSE(update.isFirstPfSync(*r, run().engine(), objectRecord));
    // Exactly one record is added. The hard assertion stops the test before back() reads a record
    // that may not be there.
    ASSERT_EQ(run().engine().getAllActionOutputRecords().size(), before + 1);
    EXPECT_EQ(run().engine().getAllActionOutputRecords().back()->getAction(), ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION);
    // Before a recovery: never again; no event id: refused.
    update.setLfRecoveryTimeStamp(T0 + 1);
    // ev-2 has not been seen before, yet it is refused: its time T0 lies before the recovery time
    // T0 + 1.
    EXPECT_FALSE(update.isFirstPfSync(*record("ev-2", ObjMethod::VOM_SYNCHRONIZE_NEW_LF, std::nullopt), run().engine(),
                                      objectRecord));
    auto anonymous = record("ev-3", ObjMethod::VOM_SYNCHRONIZE_NEW_LF, std::nullopt);
    auto& ps = anonymous->getParameters();
    // newSyncRecord puts an event id into each record, so it has to be taken out again to get a
    // record without one.
    ps.erase(std::remove_if(ps.begin(), ps.end(),
                            [](const VornCoreActionRecord::ParameterPtr& p) {
                                return p->getParameterName() == ObjParam::VOMP_SYNC_EVENT_ID;
                            }),
             ps.end());
    // The recovery time still applies, and this record is older too. That it throws instead of
    // returning false shows that the event id is checked first.
    EXPECT_THROW(update.isFirstPfSync(*anonymous, run().engine(), objectRecord), UnsupportedOperationException);
}

TEST_F(SyncUpdateTest, ARemovedServerIsRemovedHereUnlessItIsTheRunsOwn) {
    run().outVersion = 10;
    addIdentity("sp.b");
    auto m = syncManager();
    // A management record that names the server to remove. It has its own event id so that the
    // test can see whether the event was stored.
    const auto removal = [](const std::string& id, const std::string& spid) {
        auto r = std::make_shared<VornCoreActionRecord>();
        r->setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        r->setAction(ObjMethod::VOM_SYNCHRONIZE_REMOVED_VUX);
        r->addVornTimestampParameter(T0);
        r->addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, id);
        r->addActionParameter(ObjParam::VOMP_SYNC_REMOVED_VUX_ID, OptChars(test::chars(spid)));
        return r;
    };
    // sp.a is the server of this run. The removal is passed over, and its event is not stored
    // either, so it does not count as applied.
    m->getUpdate().updateMgmtObject(*removal("own", "sp.a"), *identity, run().engine(), objectRecord);
    EXPECT_TRUE(objects->calls.empty());
    EXPECT_FALSE(VornCoreMemory(*store).findEvent(test::chars("own"), 0, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC));
    // Even when the removal is scripted as unreachable, the call is made once and the event is
    // stored afterwards, so a repeat of the record is recognised.
    objects->removal = test::ObjectScript::Removal::UNREACHABLE;
    m->getUpdate().updateMgmtObject(*removal("other", "sp.b"), *identity, run().engine(), objectRecord);
    EXPECT_EQ(objects->calls, std::vector<std::string>{"remove sp.b at " + std::to_string(T0) + " with event"});
    EXPECT_TRUE(VornCoreMemory(*store).findEvent(test::chars("other"), 0, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC));
    auto unknown = removal("x", "sp.b");
    // The object type stays that of a management record, but the method is not one handled there,
    // so it is refused loudly and not skipped.
    unknown->setAction(ObjMethod::VOM_VERIFY_LF);
    EXPECT_THROW(m->getUpdate().updateMgmtObject(*unknown, *identity, run().engine(), objectRecord),
                 UnsupportedOperationException);
}

TEST_F(SyncUpdateTest, TheReplicaCheckDecidesByTheFactorsHeldHere) {
    auto m = syncManager();
    auto& update = m->getUpdate();
    // No personal factor and no home server: the records apply.
    update.checkLfReplicaUpdate(*identity, run().engine());
    EXPECT_EQ(m->getLfUpdateStatus(), RetCode::VORN_RC_OK);

    // The only personal factor here serves just the run's server: the received one replaces it.
    auto own = addFactor(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "own");
    // sp.a is the one server of this factor, and no other factor exists. Replacing it therefore
    // takes nothing away from any other server.
    pfProvider(*own, "sp.a", Bytes(32, 0xA1));
    auto received = record("r", ObjMethod::EOM_SYNCHRONIZE_XOBJECT, std::nullopt);
    received->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, OptChars(test::chars("sp.a")));
    received->addActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE, OptBytes(Bytes(32, 1)), std::int32_t{4});
    // The check takes its records from the engine's input and not from an argument, so the
    // received factor has to be added there first.
    run().engine().addActionInputRecord(received);
    // The check decides only while the status is unknown, and the call above left it at OK.
    // Without this reset the new situation would not be looked at.
    m->setLfUpdateStatus(RetCode::VORN_RC_UNKNOWN);
    update.checkLfReplicaUpdate(*identity, run().engine());
    EXPECT_EQ(m->getLfUpdateStatus(), RetCode::VORN_RC_SLS);
    // A received factor known here applies normally.
    own->setLfId(std::string("pf"));
    // Reset once more, since the status is now SLS from the case before.
    m->setLfUpdateStatus(RetCode::VORN_RC_UNKNOWN);
    update.checkLfReplicaUpdate(*identity, run().engine());
    EXPECT_EQ(m->getLfUpdateStatus(), RetCode::VORN_RC_OK);
    // Set once per pass.
    own->setLfId(std::string("own"));
    // The situation is again the one that gave SLS, but this time the status was not reset. It
    // stays OK, so a decision holds for the rest of its pass.
    update.checkLfReplicaUpdate(*identity, run().engine());
    EXPECT_EQ(m->getLfUpdateStatus(), RetCode::VORN_RC_OK);
}
}  // namespace
}  // namespace vorn
