/*
 * Exercises the local factor manager from its construction through to the removal of a server. A
 * test first fills a store with factors, their provider records and identities, then builds a
 * manager with newManager(), because the constructor sizes the working time locks and the buffers
 * from the factors it finds. It then calls the manager and compares its answers with the stored
 * records, which the test still holds through shared pointers. Scripted helpers stand in for the
 * outside: io answers prompts, workers gives the verdicts of nested runs and takes broadcasts,
 * objects plays the servers of a removal. Two derived fixtures, one for the final update and one
 * for removals, prepare a larger starting state, and their table tests rebuild that state for each
 * row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LocalFactorFixture.h"
#include "core/records/VornCoreActionParameter.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"

namespace vorn {
namespace {

using test::chars;
using test::expectUnsupported;
using test::FactorIO;
using test::T0;
using Tech = LocalFactorTechnology;
using Main = VornLocalFactorMain;
// The one marker for "nothing there": it stands for a missing factor or provider index, a missing
// alternative factor and, in the replica tests, a missing reference id.
constexpr std::int32_t NF = Main::NOT_FOUND;

// Adds nothing to the shared fixture and only gives these tests their own suite name. The store
// starts without the factors a test needs, so each test adds its own before it builds a manager.
class Manager : public test::ManagerTest {};

// --- construction and lookups

TEST_F(Manager, MakesOneWorkingLockPerFactorAndFourMoreAfterTheComfortFactor) {
    // The number of working locks follows from the comfort index, not from the number of factors:
    // it is that index plus four, and four when there is no comfort factor. With the comfort
    // factor at 2 there are 6 locks, at 1 there are 5, and a lone replica factor gives 4.
    struct Case {
        std::string name;
        std::vector<Tech> factors;
        std::int32_t personal;
        std::int32_t comfort;
        std::size_t locks;
    };
    const std::vector<Case> cases = {
        {"replica, keyboard, touch", {Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD,
                                       Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID},
         1, 2, 6},
        {"replica only", {Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA}, NF, NF, 4},
        {"keyboard first", {Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE}, 0,
         1, 5},
        {"none", {}, NF, NF, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Factors left from the previous row would shift the indexes of this one, so the list is
        // emptied before the row's factors are added and the manager is built.
        store->getLf().clear();
        for (const Tech t : c.factors) {
            addFactor(t);
        }
        const auto manager = newManager();
        EXPECT_EQ(manager->getPersonalFactorIndex(), c.personal);
        EXPECT_EQ(manager->getComfortFactorIndex(), c.comfort);
        EXPECT_EQ(manager->getTimeLock().size(), c.locks);
        EXPECT_EQ(manager->isPersonalFactor(), c.personal != NF);
        // Stops the test when the lengths differ, since the loop below reads the buffer list at
        // the index of every factor. The constructor has to give one buffer per factor, in the
        // same order and of the same technology.
        ASSERT_EQ(memoryRecord().getTmpLfRecord().size(), c.factors.size());
        for (std::size_t i = 0; i < c.factors.size(); ++i) {
            EXPECT_EQ(memoryRecord().getTmpLfRecord()[i]->getLocalFactorTechnologyIndex(), c.factors[i]);
        }
    }
}

TEST_F(Manager, EveryRunGetsThisManagerAndItsVectorsReachTheEngine) {
    // The cast goes through a pointer, so an engine with another manager type gives null and a
    // failed expectation instead of an exception.
    EXPECT_NE(dynamic_cast<Main*>(&run().engine().getLocalFactorMain()), nullptr);
    const auto manager = newManager();
    // The manager holds no list of its own for this: the type, the value and the secondary index 7
    // have to come out of the engine's input vectors unchanged.
    manager->prepareLfVerification(run().engine(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, Bytes{1, 2}, 7);
    ASSERT_EQ(run().engine().getInputAuthVector().size(), 1u);
    const auto& vector = *run().engine().getInputAuthVector()[0];
    EXPECT_EQ(vector.getType(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    // The extra parentheses are needed: without them the macro would take the comma inside the
    // braces as the end of its second argument.
    EXPECT_EQ(vector.getAuthValue(), (Bytes{1, 2}));
    EXPECT_EQ(vector.getSecondaryIndex(), 7);
}

TEST_F(Manager, AnEmptyStoreGetsTheFirstUsersRecord) {
    const auto manager = newManager();
    ASSERT_EQ(store->getLf().size(), 1u);
    EXPECT_EQ(store->getLf().front()->getUserId(), 0);
    EXPECT_EQ(manager->getLfUserIndex(), 0);
    EXPECT_TRUE(manager->hasCurrentUser());
    // The two questions are not opposites. A fresh record without factors answers false to both,
    // so neither can be used as the negation of the other.
    EXPECT_FALSE(manager->isAnyLf());
    EXPECT_FALSE(manager->isEmptyLf());
}

// A buffer list survives construction only if it has as many entries as there are factors. Within
// such a list an entry of the factor's technology stays the same object with its secret, and an
// entry of unknown technology ends up with the technology of the factor at its position.
TEST_F(Manager, BuffersAreRebuiltUnlessTheyRunParallelToTheFactors) {
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID);
    auto kept = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
    kept->setLocalFactorSecret(Bytes{1}, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, LocalFactorIndex::PERSONAL_FACTOR);
    auto unknown = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
    memoryRecord().getTmpLfRecord() = {kept, unknown};
    newManager();
    EXPECT_EQ(memoryRecord().getTmpLfRecord()[0], kept);
    EXPECT_TRUE(kept->getLocalFactorSecret());
    EXPECT_EQ(memoryRecord().getTmpLfRecord()[1]->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID);

    // Now three buffers face two factors. The mismatch in length drops the whole list, even entry
    // 0, which would still fit its factor, because the positions can no longer be relied on.
    memoryRecord().getTmpLfRecord().push_back(std::make_shared<VornLocalFactorTemporaryBaseRecord>());
    newManager();
    ASSERT_EQ(memoryRecord().getTmpLfRecord().size(), 2u);
    EXPECT_NE(memoryRecord().getTmpLfRecord()[0], kept);
    EXPECT_FALSE(kept->getLocalFactorSecret());  // a dropped buffer is wiped
}

// Provider records may repeat a server. Here the personal factor has "a" without a value at 0, "a"
// with a value at 1 and "b" at 2, which separates the lookups that stop at the first record of a
// server from those that go on to a later one.
TEST_F(Manager, LookupsAnswerTheFactorOnlyWhereItHasAReference) {
    const auto personal = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "pf");
    addProvider(*personal, "a", std::nullopt);  // the first of "a" decides
    addProvider(*personal, "a");
    addProvider(*personal, "b");
    const auto comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    addProvider(*comfort, "b");
    const auto manager = newManager();

    const auto atB = manager->getLocalFactorIndexByMethod(VornObjectParameter::VOMP_USE_PERSONAL_FACTOR, chars("b"));
    EXPECT_EQ(atB.getLocalFactorIndex(), 0);
    EXPECT_EQ(atB.getProviderIndex(), 2);
    EXPECT_EQ(atB.getAuthVectorItem(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    EXPECT_TRUE(manager->isLfReference(atB));
    // The lookup stops at record 0, the first of "a", finds no reference there and answers with
    // neither index set, although record 1 has one. For "b" it reaches record 2.
    const auto atA = manager->getLocalFactorIndexByMethod(VornObjectParameter::VOMP_USE_PERSONAL_FACTOR, chars("a"));
    EXPECT_EQ(atA.getLocalFactorIndex(), NF);
    EXPECT_EQ(atA.getProviderIndex(), NF);
    // Server "b" has a record at both factors, so the requested vector type alone decides:
    // personal gave factor 0 above, comfort gives factor 1 together with the matching method
    // attribute.
    const auto comfortAtB =
        manager->getLocalFactorIndexByAuthVector(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, chars("b"));
    EXPECT_EQ(comfortAtB.getLocalFactorIndex(), 1);
    EXPECT_EQ(comfortAtB.getLocalFactorMethodAttribute(), VornObjectParameter::VOMP_USE_COMFORT_FACTOR);
    // This vector type belongs to neither the personal nor the comfort factor, so the answer is of
    // unknown type even though "b" has references at both.
    EXPECT_EQ(manager->getLocalFactorIndexByAuthVector(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, chars("b"))
                  .getAuthVectorItem(),
              AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN);
    EXPECT_EQ(manager->getLfRecordByName(std::string("pf")), 0);
    EXPECT_EQ(manager->getLfRecordByName(std::nullopt), NF);
    // A looser question than the lookup by method: "a" counts as a server of the personal factor
    // although that lookup found nothing for it. Code that needs a usable reference has to ask the
    // lookup.
    EXPECT_TRUE(manager->isPersonalFactor(chars("a")));
    EXPECT_FALSE(manager->isPersonalFactor(chars("c")));
    EXPECT_EQ(manager->getReferenceValue(0, chars("a")), Bytes{1});  // the later record with a value
    EXPECT_EQ(manager->getReferenceId(0, chars("a"), true), NF);
}

// The personal factor is held by one server alone exactly when every one of
// its provider records is that server's: only then does the server's removal
// (an erase, a re-init) take the factor with it. Other factors do not count.
TEST_F(Manager, ThePersonalFactorIsOneServersAloneWhenEveryRecordIsItsOwn) {
    // The list of servers becomes the provider records of the personal factor, in order and with
    // repeats. Repeats of "a" keep the answer true, while a single record of "b" turns it false.
    struct Case {
        const char* name;
        std::vector<const char*> personal;  // none: no personal factor
        bool atA;
    };
    const std::vector<Case> cases = {
        {"no personal factor", {}, false},
        {"one record of the server", {"a"}, true},
        {"two records of the server", {"a", "a"}, true},
        {"the server and another", {"a", "b"}, false},
        {"another server only", {"b"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->getLf().clear();
        if (!c.personal.empty()) {
            const auto personal = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "pf");
            for (const char* spid : c.personal) {
                addProvider(*personal, spid);
            }
            // A comfort factor of another server never keeps the personal factor.
            addProvider(*addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE), "c");
        }
        const auto manager = newManager();
        EXPECT_EQ(manager->isPersonalFactorOnlyAt(chars("a")), c.atA);
        // Server "c" has a record at the comfort factor only, and in the first row there is no
        // factor at all. Both must give false, so being the sole server of some other factor is
        // not enough.
        EXPECT_FALSE(manager->isPersonalFactorOnlyAt(chars("c")));
    }
}

// A placeholder record (a server at which the factor holds no reference,
// kept for its time lock there) counts as the server's removal counts it:
// the server's own goes with it, another server's keeps the factor. So the
// check says the factor is the server's alone exactly when removing the
// server from the factors (a re-init) takes the factor with it.
TEST_F(Manager, ThePersonalFactorIsOneServersAloneExactlyWhenItsRemovalTakesTheFactor) {
    struct Record {
        const char* spid;
        bool placeholder;
    };
    struct Case {
        const char* name;
        std::vector<Record> personal;
        bool atA;
    };
    const std::vector<Case> cases = {
        {"one record of the server", {{"a", false}}, true},
        {"the server's record and its placeholder", {{"a", false}, {"a", true}}, true},
        {"the server's placeholder alone", {{"a", true}}, true},
        {"the server's record and another server's placeholder", {{"a", false}, {"b", true}}, false},
        {"the server's record and another server's", {{"a", false}, {"b", false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->getLf().clear();
        const auto personal = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "pf");
        for (const auto& record : c.personal) {
            // A placeholder is built from two marks: no reference value and the unused vector
            // type. The final update writes the same type when a run fails at a server the factor
            // does not know yet.
            const auto provider = addProvider(*personal, record.spid, record.placeholder ? OptBytes() : OptBytes(Bytes{1}));
            if (record.placeholder) {
                provider->setAuthVectorType(AuthVectorType::AUTH_VECTOR_UNUSED);
            }
        }
        const auto manager = newManager();
        // The prediction has to be read before the removal, which changes the records it is based
        // on. For "a" with a placeholder of "b" it says false, and after "a" is removed the
        // placeholder alone keeps the personal factor, so both checks agree.
        EXPECT_EQ(manager->isPersonalFactorOnlyAt(chars("a")), c.atA);
        const auto identity = VornCoreIdRecord::newIdRecord();
        identity->setSpid(chars("a"));
        manager->removeServiceProvider(*identity);
        EXPECT_EQ(manager->isPersonalFactor(), !c.atA) << "what the removal left";
    }
}

TEST_F(Manager, TheTemporaryComfortEntryIsFoundByItsKind) {
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN);
    const auto manager = newManager();
    // The second factor has an unknown technology, so nothing marks its buffer as the comfort
    // entry yet. Storing a secret with the comfort kind is what makes entry 1 findable, while the
    // keyboard entry at 0 is found without any secret.
    EXPECT_EQ(manager->getTmpComfortFactorIndex(), NF);
    memoryRecord().getTmpLfRecord()[1]->setLocalFactorSecret(Bytes{1}, Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN,
                                                             LocalFactorIndex::COMFORT_FACTOR);
    EXPECT_EQ(manager->getTmpComfortFactorIndex(), 1);
    EXPECT_EQ(manager->getTmpPersonalFactorIndex(), 0);
}

// --- time locks

TEST_F(Manager, ANewServerStartsWithTheWorstFailuresAndTheEarliestAttemptOfTheOthers) {
    const auto factor = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    // Three servers with mixed histories. The highest failure count is 5, and the earliest attempt
    // is 1500: the -1 means no attempt and is left out, otherwise it would win every comparison.
    const std::int32_t failures[] = {2, 5, 0};
    const std::int64_t attempts[] = {-1, 1700, 1500};
    for (int k = 0; k < 3; ++k) {
        const auto provider = addProvider(*factor, "s" + std::to_string(k));
        provider->getTimeLock()->setSpFailureCount(failures[k]);
        provider->getTimeLock()->setLastAttempTime(attempts[k]);
    }
    const auto identity = addIdentity("new", 120, 3);
    const auto manager = newManager();
    const auto lock = manager->getNewTimeLock(*factor, *identity);
    EXPECT_EQ(lock->getOtherSpFailureCount(), 5);
    EXPECT_EQ(lock->getLastAttempTime(), 1500);
    // The failures at the other servers go into the separate count of others. The server's own
    // count starts at 0, because nothing has failed there yet.
    EXPECT_EQ(lock->getSpFailureCount(), 0);
    EXPECT_EQ(lock->getLockDelay(), 120);
    EXPECT_EQ(lock->getLockBundleCount(), 3);
    // An identity that sets no delay of its own gets a lock delay of 3600.
    EXPECT_EQ(manager->getNewTimeLock(*factor, *addIdentity("unset"))->getLockDelay(), 3600);
}

TEST_F(Manager, LocksAreCheckedAndShown) {
    const auto factor = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    const auto a = addProvider(*factor, "a");
    const auto b = addProvider(*factor, "b");
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    const auto manager = newManager();
    EXPECT_FALSE(manager->isLfLockedByAnySp());
    // A null answer is the normal case here: no lock of the list is running, so there is no
    // longest one to return. Callers have to test for it.
    EXPECT_EQ(manager->getMaxTimeLock(factor->getSpRecordList()), nullptr);

    b->getTimeLock()->setImplicitFailure();
    b->getTimeLock()->setImplicitFailure();  // locked for two hours from T0
    // One locked server of the two is enough to lock the factor for the pair, here "b" while "a"
    // is free. The last argument is the index of the factor.
    EXPECT_TRUE(manager->isLfLockedDual(chars("a"), chars("b"), 0));
    EXPECT_TRUE(manager->isLfLockedByAnySp());
    // Of the checks made so far exactly one has shown a lock, the one of "b". The checks before
    // the failures showed nothing, so a question about an open factor stays silent.
    ASSERT_EQ(io->locksShown.size(), 1u);
    EXPECT_EQ(io->locksShown[0], b->getTimeLock());
    manager->displayLfIsLocked(chars("a"), chars("b"), 0);
    EXPECT_EQ(io->locksShown.back(), b->getTimeLock());
    // Neither name is a server of the factor. The display is still called, but with a null lock,
    // so whatever shows locks must accept null.
    manager->displayLfIsLocked(chars("none"), chars("other"), 0);
    EXPECT_EQ(io->locksShown.back(), nullptr);

    // A multi-use buffer is never locked.
    manager->setLocalFactorBufferMultiuse(0);
    EXPECT_TRUE(manager->isPfMultiuse());
    // The same question answered true before the buffer was marked, and the lock of "b" is still
    // running. The mark therefore overrides the lock and does not clear it.
    EXPECT_FALSE(manager->isLfLockedDual(chars("a"), chars("b"), 0));
    // The mark set above must go first, or the last expectation would still see it and could not
    // show that index 9, with only two factors, has no effect.
    manager->cleanLocalFactorBufferMultiuse();
    manager->setLocalFactorBufferMultiuse(9);  // beyond the list: nothing
    EXPECT_FALSE(manager->isPfMultiuse());
}

// Without a named server the shortest time wins, so 300 and 60 give 60 and no server's limit is
// exceeded. A named server gets its own value, 300 for "a". A factor without servers and a server
// the factor does not know both give 0.
TEST_F(Manager, BufferTimesAreTheShortestOfTheFactorsServers) {
    const auto factor = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    addProvider(*factor, "a")->setLocalFactorBufferTime(300);
    addProvider(*factor, "b")->setLocalFactorBufferTime(60);
    const auto empty = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    const auto manager = newManager();
    EXPECT_EQ(manager->getLocalFactorBufferTime(0), 60);
    EXPECT_EQ(manager->getLocalFactorBufferTime(0, chars("a")), 300);
    EXPECT_EQ(manager->getLocalFactorBufferTime(1), 0);
    EXPECT_EQ(manager->getLocalFactorBufferTime(0, chars("c")), 0);
}

TEST_F(Manager, AnEntryCountsOneFailureInAdvanceOnlyWhenTheUserGaveOne) {
    const auto factor = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    const auto manager = newManager();
    // The prompts take these answers in order, one per call: the first call is cancelled, the
    // second enters a secret, and so does the third.
    io->answers = {FactorIO::cancelled(), FactorIO::entered({1}), FactorIO::entered({2})};
    // A cancelled prompt leaves no trace: no factor counts as used and lock 0 stays at 0. Counting
    // before the answer would charge the user for an attempt that was never made.
    manager->getPersonalFactor(factor, 0);
    EXPECT_EQ(manager->getReallyUsedLF(), LocalFactorIndex::UNKNOWN);
    EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 0);
    manager->getPersonalFactor(factor, 4);  // one beyond the four working locks
    ASSERT_EQ(manager->getTimeLock().size(), 5u);
    EXPECT_EQ(manager->getTimeLock()[4]->getSpFailureCount(), 1);
    // The list grows on demand, from 5 to 8 locks, so that index 7 exists. The locks 5 and 6 are
    // only fillers and must stay at 0, since a count there would be a failure nobody caused.
    manager->getPersonalFactor(factor, 7);  // three beyond: only the last counts
    ASSERT_EQ(manager->getTimeLock().size(), 8u);
    EXPECT_EQ(manager->getTimeLock()[5]->getSpFailureCount(), 0);
    EXPECT_EQ(manager->getTimeLock()[6]->getSpFailureCount(), 0);
    EXPECT_EQ(manager->getTimeLock()[7]->getSpFailureCount(), 1);
    EXPECT_EQ(manager->getTimeLock()[7]->getLastAttempTime(), T0);
    EXPECT_EQ(manager->getReallyUsedLF(), LocalFactorIndex::PERSONAL_FACTOR);

    // A comfort prompt answered with the keyboard counts at the personal factor.
    io->answers = {FactorIO::entered({3}, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD),
                   FactorIO::entered({4}, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE)};
    // The third argument is the lock index of the comfort factor, the fourth that of the personal
    // one. The technology of the answer picks between them: the keyboard charges lock 1 and leaves
    // lock 2 at 0, and the device in the second call charges lock 2.
    manager->getComfortFactor(factor, factor, 2, 1);
    EXPECT_EQ(manager->getTimeLock()[1]->getSpFailureCount(), 1);
    EXPECT_EQ(manager->getTimeLock()[2]->getSpFailureCount(), 0);
    manager->getComfortFactor(factor, factor, 2, 1);
    EXPECT_EQ(manager->getTimeLock()[2]->getSpFailureCount(), 1);
    EXPECT_EQ(manager->getReallyUsedLF(), LocalFactorIndex::COMFORT_FACTOR);
}

TEST_F(Manager, ADialogWithoutAnswerIsAFactorNotGiven) {
    // The recording user answers nothing for a new factor (as a workflow
    // whose keyboard could not be stored).
    const auto manager = newManager();
    const auto none = manager->getNewPersonalFactor();
    // The result is an object even without an answer, with the code inside it. Callers read the
    // code and need no null check, and no factor is recorded as used.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getReturnCode(), VornReturnCode::VORN_RC_NAU);
    EXPECT_EQ(manager->getNewComfortFactor({})->getReturnCode(), VornReturnCode::VORN_RC_NAU);
    EXPECT_EQ(manager->getReallyUsedLF(), LocalFactorIndex::UNKNOWN);
}

// Each field is merged by itself, towards the stricter value. Lock 0 has attempt 2000 and count 3
// against 1000 and 2, and ends with 1000 and 3, one value from either side. Lock 1 has no attempt
// of its own and takes 500 and 4 as they are.
TEST_F(Manager, MergedLocksTakeTheEarlierAttemptAndTheHigherCount) {
    const auto manager = newManager();
    manager->getTimeLock()[0]->setLastAttempTime(2000);
    manager->getTimeLock()[0]->setSpFailureCount(3);
    Main::TimeLocks other;
    // Six locks are merged into a manager that has four, so the lists differ in length and the
    // last two find no partner.
    for (int i = 0; i < 6; ++i) {
        other.push_back(std::make_shared<VornLocalFactorTimeLock>());
    }
    other[0]->setLastAttempTime(1000);
    other[0]->setSpFailureCount(2);
    other[1]->setLastAttempTime(500);
    other[1]->setSpFailureCount(4);
    manager->mergeTimeLock(other, chars("sec"), LocalFactorIndex::REPLICA_FACTOR);
    EXPECT_EQ(manager->getTimeLock()[0]->getLastAttempTime(), 1000);
    EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 3);
    EXPECT_EQ(manager->getTimeLock()[1]->getLastAttempTime(), 500);
    EXPECT_EQ(manager->getTimeLock()[1]->getSpFailureCount(), 4);
    EXPECT_EQ(manager->getTimeLock().size(), 4u);  // the surplus is ignored
    // The merge also notes the server the locks came from. The factor used in this run stays
    // unknown, because merged locks are no entry by the user.
    EXPECT_EQ(manager->getSxSpid(), std::vector<CharArray>{chars("sec")});
    EXPECT_EQ(manager->getReallyUsedLF(), LocalFactorIndex::UNKNOWN);
}

// --- the final update

class FinalUpdate : public test::ManagerTest {
public:
    // The personal factor is known to "home" and "other", the comfort factor to "other" only. The
    // manager comes after the factors and the home server. The locks are changed afterwards
    // through the shared records and start at own count 1, count of others 2 and attempt 100,
    // values that show whether a lock was cleared, raised or left alone.
    void SetUp() override {
        personal = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "pf");
        home = addProvider(*personal, "home");
        other = addProvider(*personal, "other");
        comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf");
        comfortAtOther = addProvider(*comfort, "other");
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
        manager = newManager();
        for (const auto& lock : {home->getTimeLock(), other->getTimeLock(), comfortAtOther->getTimeLock()}) {
            lock->setSpFailureCount(1);
            lock->setOtherSpFailureCount(2);
            lock->setLastAttempTime(100);
        }
    }
    // A fresh store and a fresh manager, for each row of a table.
    void again() {
        // SetUp appends to the store, so the factors and identities of the previous row have to go
        // first. The worker script is reset as well, which drops any verdict set earlier: a row
        // has to script its verdicts after this call.
        store->getLf().clear();
        store->getMemory().clear();
        *workers = test::WorkerScript{};
        SetUp();
    }
    // The user enters the personal factor in this run.
    void enterPersonal() {
        // The entry goes through the manager's own utilities, so it is counted in advance like a
        // real one: working lock 0 holds one failure afterwards. A test that plays an accepted
        // factor has to clear that count before the final update.
        io->answers = {FactorIO::entered({7, 7})};
        const auto entry = manager->getUtils().getPersonalFactorSecret(0, 0);
        ASSERT_EQ(entry->getReturnCode(), VornReturnCode::VORN_RC_OK);
    }

    std::shared_ptr<VornLocalFactorBaseRecord> personal;
    std::shared_ptr<VornLocalFactorProviderRecord> home;
    std::shared_ptr<VornLocalFactorProviderRecord> other;
    std::shared_ptr<VornLocalFactorBaseRecord> comfort;
    std::shared_ptr<VornLocalFactorProviderRecord> comfortAtOther;
    std::unique_ptr<Main> manager;
};

TEST_F(FinalUpdate, AFailureAtANewServerLeavesAPlaceholderAndCountsOnceAgainstEveryServer) {
    enterPersonal();
    const auto identity = addIdentity("new", 60, 2);
    // Working lock 0 now holds 2, one from the entry and this one. The stored counts must still
    // rise by one only, from 2 to 3, since the run counts as a single failure.
    manager->getTimeLock()[0]->incrementSpFailureCount();  // a second failed attempt in the run
    manager->finalLfUpdate(identity);
    // Calling the update again has to change nothing, or the count of others would go from 3 to 4
    // and a second placeholder could appear.
    manager->finalLfUpdate(identity);  // once per manager

    ASSERT_EQ(personal->getSpRecordList().size(), 3u);
    const auto placeholder = personal->getSpRecordList()[2];
    EXPECT_EQ(placeholder->getSpid(), chars("new"));
    EXPECT_EQ(placeholder->getAuthVectorType(), AuthVectorType::AUTH_VECTOR_UNUSED);
    EXPECT_EQ(placeholder->getExtObjectType(), EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    // The failure belongs to the new server, so its own count is 1. The count of others is 1 as
    // well, the highest own count found at "home" and "other", in line with getNewTimeLock.
    EXPECT_EQ(placeholder->getTimeLock()->getSpFailureCount(), 1);
    EXPECT_EQ(placeholder->getTimeLock()->getOtherSpFailureCount(), 1);
    EXPECT_EQ(placeholder->getTimeLock()->getLockDelay(), 60);
    // The known servers keep their own count of 1, since nothing failed at them, and get the
    // failure in the count of others with the time of this run. The comfort factor's lock is
    // raised too, although only the personal factor was entered.
    for (const auto& lock : {home->getTimeLock(), other->getTimeLock(), comfortAtOther->getTimeLock()}) {
        EXPECT_EQ(lock->getSpFailureCount(), 1);
        EXPECT_EQ(lock->getOtherSpFailureCount(), 3);
        EXPECT_EQ(lock->getLastAttempTime(), T0);
    }
    // A failed run leaves no secret buffered.
    EXPECT_FALSE(memoryRecord().getTmpLfRecord()[0]->getLocalFactorSecret());
    EXPECT_TRUE(workers->verifications.empty());
}

TEST_F(FinalUpdate, SuccessAtTheHomeServerClearsEveryServerWithoutANestedRun) {
    enterPersonal();
    // Clearing the count made in advance is the sign of success the final update reads. Without
    // this line the same entry would be treated as a failure.
    manager->getTimeLock()[0]->clearSpFailureCount();  // the server accepted the factor
    manager->finalLfUpdate(addIdentity("home"));
    EXPECT_TRUE(workers->verifications.empty());
    for (const auto& lock : {home->getTimeLock(), other->getTimeLock(), comfortAtOther->getTimeLock()}) {
        EXPECT_EQ(lock->getSpFailureCount(), 0);
        EXPECT_EQ(lock->getOtherSpFailureCount(), 0);
        // A cleared lock also loses its attempt time: -1 means no attempt, so the old 100 is gone
        // together with both counts.
        EXPECT_EQ(lock->getLastAttempTime(), -1);
    }
    EXPECT_TRUE(memoryRecord().getTmpLfRecord()[0]->isConfirmed());
    EXPECT_FALSE(memoryRecord().getTmpLfRecord()[1]->isConfirmed());  // the comfort factor was not entered
}

TEST_F(FinalUpdate, SuccessElsewhereClearsTheOtherServersOnlyWhenTheHomeServerAgrees) {
    struct Case {
        // The last two fields are the home server's own count and its count of others after the
        // update, which start at 1 and 2. When the home server accepts, both become 0. When it
        // refuses, its own failure stays at 1 and only the count of others is cleared.
        std::string name;
        VornReturnCode verdict;
        std::int32_t homeOwn;
        std::int32_t homeOther;
    };
    const std::vector<Case> cases = {
        {"home server accepts", VornReturnCode::VORN_RC_OK, 0, 0},
        {"home server refuses", VornReturnCode::VORN_RC_KO, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        again();
        // The verdict is set after again(), which resets the worker script. It answers the one
        // nested run that asks the home server about the factor accepted elsewhere.
        workers->verdicts = {c.verdict};
        enterPersonal();
        manager->getTimeLock()[0]->clearSpFailureCount();
        manager->finalLfUpdate(addIdentity("other"));
        ASSERT_EQ(workers->verifications.size(), 1u);
        EXPECT_EQ(workers->verifications[0].first, 0);
        // The digest of what the user entered goes to the home server.
        EXPECT_EQ(workers->verifications[0].second, *VornCryptoServices::doDigest(Bytes{7, 7}, "SHA-256"));
        EXPECT_EQ(other->getTimeLock()->getSpFailureCount(), 0);  // the run's own server
        EXPECT_EQ(home->getTimeLock()->getSpFailureCount(), c.homeOwn);
        EXPECT_EQ(home->getTimeLock()->getOtherSpFailureCount(), c.homeOther);
    }
}

TEST_F(FinalUpdate, BuffersAreRefreshedByTheServersPermission) {
    // Which permission counts depends on the server of the run. At the home server its own flag
    // decides, so a refusal by "other" does no harm. At "other" both flags must be set, and one
    // refusal leaves the buffer as it was.
    struct Case {
        std::string name;
        std::string server;
        bool homeAllows;
        bool otherAllows;
        bool refreshed;
    };
    const std::vector<Case> cases = {
        {"home server allows", "home", true, false, true},
        {"home server forbids", "home", false, true, false},
        {"elsewhere, all allow", "other", true, true, true},
        {"elsewhere, one forbids", "other", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        again();
        home->setLocalFactorBufferRefreshEnabled(c.homeAllows);
        home->setLocalFactorBufferTime(300);
        other->setLocalFactorBufferRefreshEnabled(c.otherAllows);
        other->setLocalFactorBufferTime(300);
        const auto buffer = memoryRecord().getTmpLfRecord()[0];
        buffer->setLocalFactorSecret(Bytes{1}, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD,
                                     LocalFactorIndex::PERSONAL_FACTOR);
        // The secret was stamped with T0 when it was stored, so the clock moves on before the
        // update. Otherwise a refreshed stamp would equal the old one and the rows could not be
        // told apart.
        clock.clock().set(T0 + 100000);
        manager->finalLfUpdate(addIdentity(c.server));  // nothing entered, nothing failed
        EXPECT_EQ(buffer->getLocalFactorTimeStamp(), c.refreshed ? T0 + 100000 : T0);
        // The next row builds its state with the clock at T0 again and expects that stamp in a
        // buffer that is not refreshed.
        clock.clock().set(T0);
    }
}

TEST_F(FinalUpdate, ConfirmationsOfReceivedSynchronisationsAreBuiltOnce) {
    auto event = [](const char* id, VornCoreEventType type, bool confirmed) {
        auto e = std::make_shared<VornCoreEventRecord>(chars(id), 77, type, 0);
        e->setConfirmed(confirmed);
        return e;
    };
    EXPECT_EQ(manager->getLfConfirmation(), nullptr);
    // Neither event asks for a confirmation: the synchronisation is already confirmed, and the
    // unconfirmed one is of another type. Both conditions have to hold, so the answer stays null.
    store->getEvent() = {event("done", VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC, true),
                         event("other", VornCoreEventType::VORN_EVENT_TYPE_VUX_DELETE, false)};
    EXPECT_EQ(manager->getLfConfirmation(), nullptr);
    store->getEvent().push_back(event("new", VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC, false));
    // Building the record has a side effect: it marks the event as confirmed, and so the next call
    // returns null. A caller has to keep the record it gets, since asking again does not bring it
    // back.
    const auto record = manager->getLfConfirmation();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getObjectType(), EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO);
    EXPECT_EQ(record->getAction(), VornObjectMethod::VOM_CONFIRM_LF_SYNCHRONIZATION);
    EXPECT_TRUE(store->getEvent()[2]->isConfirmed());
    EXPECT_EQ(manager->getLfConfirmation(), nullptr);
    // The way to confirm once more: it takes the event itself and gives a record even for one
    // already confirmed, without looking for open events.
    EXPECT_NE(manager->getLfReconfirmation(*store->getEvent()[0]), nullptr);
}

// --- home server and replica servers

TEST_F(Manager, TheStagedHomeCountsOnlyBesideAStoredOne) {
    const auto manager = newManager();
    auto input = std::make_shared<VornCoreActionRecord>();
    // Both parameters are given on purpose, one saying there is no replica home and one naming it,
    // to show which of them prevails.
    input->addActionParameter(VornObjectParameter::VOMP_SYNC_NO_HOME_VUX_REPLICA);
    input->addActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID, chars("staged"),
                              chars("https://staged/r3"));
    run().engine().setActionInputRecord(input);
    manager->setReplicaHomeVuxParams(run().engine());
    EXPECT_TRUE(manager->isHomeVuxReplica());  // the named home wins
    EXPECT_EQ(manager->getReplicaHomeVuxR3Url(), std::string("https://staged/r3"));
    // The staged server does not count while no home is stored. Once "home" is stored below, both
    // names are accepted, so during a change of home the old and the new server are valid side by
    // side.
    EXPECT_FALSE(manager->isMyHomeVux(chars("staged")));
    manager->setMyHomeVux(chars("home"), std::string("https://home/r3"));
    EXPECT_TRUE(manager->isMyHomeVux(chars("staged")));
    EXPECT_TRUE(manager->isMyHomeVux(chars("home")));
    EXPECT_FALSE(manager->isMyHomeVux(chars("else")));
}

TEST_F(Manager, AHomeNamedByAServerIsTakenOnlyWhenItIsOneOfTheUsersIdentities) {
    // A named home needs an identity that matches in both server name and address. Upper and lower
    // case in the address do not matter, but a known name with a foreign address is turned down
    // like an unknown name.
    struct Case {
        std::string name;
        std::string spid;
        std::string url;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"an identity, URL in other case", "mine", "HTTPS://MINE/VUX/services/R3", true},
        {"no identity there", "stranger", "https://stranger/VUX/services/R3", false},
        {"an identity under another URL", "mine", "https://evil.example/VUX/services/R3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->getLf().clear();
        store->getMemory().clear();
        addIdentity("mine");
        memoryRecord().setHomeSpid(chars("old"));
        memoryRecord().setHomeVuxR3Url(std::string("https://old/r3"));
        const auto manager = newManager();
        auto input = std::make_shared<VornCoreActionRecord>();
        input->addActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID, chars(c.spid), chars(c.url));
        run().engine().setActionInputRecord(input);
        auto& record = *store->getMemory().front();
        if (c.taken) {
            manager->setReplicaHomeVux(record, run().engine());
            EXPECT_EQ(memoryRecord().getHomeSpid(), chars(c.spid));
            // The address is stored as the server wrote it. Its case is ignored for the comparison
            // only and not evened out.
            EXPECT_EQ(memoryRecord().getHomeVuxR3Url(), c.url);
            manager->changeMyHomeVux(record, chars(c.spid), c.url, std::string("https://gui"));
            EXPECT_EQ(memoryRecord().getHomeVuxGuiUrl(), std::string("https://gui"));
        } else {
            // Both ways of setting a home have to refuse, the staged one and the direct one. The
            // checks after them show that a refusal leaves the stored name and address as they
            // were and that the refused server does not count as a home either.
            expectUnsupported([&] { manager->setReplicaHomeVux(record, run().engine()); });
            expectUnsupported([&] { manager->changeMyHomeVux(record, chars(c.spid), c.url, std::nullopt); });
            EXPECT_EQ(memoryRecord().getHomeSpid(), chars("old"));
            EXPECT_EQ(memoryRecord().getHomeVuxR3Url(), std::string("https://old/r3"));
            EXPECT_FALSE(manager->isMyHomeVux(chars(c.spid)));
        }
    }
}

TEST_F(Manager, AReplicaHomeWithoutParametersKeepsTheStoredHome) {
    memoryRecord().setHomeSpid(chars("home"));
    memoryRecord().setHomeVuxR3Url(std::string("https://home/r3"));
    const auto manager = newManager();
    // The reference stays valid after the returned pointer is gone, because the store keeps the
    // identity as well.
    auto& record = *addIdentity("x");
    // The engine's input names no home. With "home" stored this is no error and nothing changes.
    // With the name taken away below, the same call is refused, since there would be no home at
    // all.
    manager->setReplicaHomeVux(record, run().engine());
    EXPECT_EQ(memoryRecord().getHomeSpid(), chars("home"));
    memoryRecord().setHomeSpid(std::nullopt);  // no home at all: a named one is needed
    expectUnsupported([&] { manager->setReplicaHomeVux(record, run().engine()); });
}

TEST_F(Manager, AChangedHomeAfterADirectInitWithdrawsTheNewIdentity) {
    const auto identity = addIdentity("mine");
    // The flag and the acting identity have to be in place before the change, because they turn an
    // ordinary change of home into one made within a first initialisation.
    run().directInit = true;
    run().engine().setActIdRecord(identity);
    const auto manager = newManager();
    // The server is one of the user's identities, so the home is accepted, but the acting identity
    // is marked as temporarily removed. Its name stays readable as the replica home.
    manager->changeMyHomeVux(*identity, chars("mine"), identity->getVuxUrl(), std::nullopt);
    EXPECT_EQ(identity->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED);
    EXPECT_EQ(manager->getReplicaHomeVuxSpid(), std::string("mine"));
}

TEST_F(Manager, TheHomeFromTheIdentitiesProfiles) {
    // Adds an identity whose profile names a home server. The identities stay in the store from
    // one block to the next, so the later blocks also see those added before.
    auto withHome = [&](const std::string& spid, HomeVuxMode mode, const std::string& homeSpid,
                        const std::string& gui) {
        auto identity = addIdentity(spid);
        auto profile = std::make_shared<VornCoreSecurityProfile>();
        profile->setHomeVuxMode(mode);
        profile->setHomeVuxSpid(homeSpid);
        profile->setHomeVuxR3Url("https://" + homeSpid + "/vux/SERVICES/r3");  // case differs from the server's
        profile->setHomeVuxGuiUrl(gui);
        identity->setsProf(profile);
        return identity;
    };
    {
        SCOPED_TRACE("the active home after one without a mode is adopted at the home server");
        // The profile without a mode comes first and names "x". It must be skipped and not taken
        // as the user's home, nor as a contradiction to "h".
        withHome("first", HomeVuxMode::HOME_VUX_MODE_NONE, "x", "g");
        const auto homeServer = withHome("h", HomeVuxMode::HOME_VUX_MODE_ACTIVE, "h", "https://h/gui");
        newManager()->settleMyHomeVux(*homeServer, run().engine());
        EXPECT_EQ(memoryRecord().getHomeSpid(), chars("h"));
        EXPECT_EQ(memoryRecord().getHomeVuxGuiUrl(), std::string("https://h/gui"));
    }
    {
        SCOPED_TRACE("an existing home is never overwritten");
        // Only the stored name is replaced, the profiles still name "h". The name survives the
        // call, so profiles serve to fill a missing home and not to change one.
        memoryRecord().setHomeSpid(chars("kept"));
        newManager()->settleMyHomeVux(*store->getMemory().back(), run().engine());
        EXPECT_EQ(memoryRecord().getHomeSpid(), chars("kept"));
    }
    {
        SCOPED_TRACE("identities that name different homes");
        // Dropping the record removes the stored home, otherwise the rule of the previous block
        // would apply and the profiles would not be compared.
        store->getLf().clear();
        // This profile names the same server as "h" but another GUI address, which is enough for a
        // conflict. The manager then reports it through the engine's status, raises nothing and
        // leaves the home unset instead of picking one.
        withHome("second", HomeVuxMode::HOME_VUX_MODE_PASSIVE, "h", "https://other/gui");
        const auto manager = newManager();
        manager->settleMyHomeVux(*store->getMemory()[1], run().engine());
        EXPECT_EQ(run().engine().getStatusVorn(), VornReturnCode::VORN_RC_IHE);
        EXPECT_FALSE(memoryRecord().getHomeSpid());
    }
}

TEST_F(Manager, ReplicaServerAndHomeResets) {
    const auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    const auto live = addProvider(*replica, "r");
    live->setReferenceId(5);
    memoryRecord().setHomeSpid(chars("home"));
    memoryRecord().setHomeVuxR3Url(std::string("https://home/r3"));
    memoryRecord().setHomeVuxGuiUrl(std::string("https://home/gui"));
    const auto manager = newManager();
    manager->setNewMyHomeVuxGuiUrl(std::string("https://new/gui"));
    EXPECT_EQ(manager->getMyHomeVuxGuiUrl(), std::string("https://home/gui"));
    // The reset takes the home server but keeps its GUI address readable. It also reaches the
    // replica factor: the live reference 5 at "r" shows up as the revoked id. The address set as
    // new before does not replace the current one.
    manager->resetMyHomeVux();
    EXPECT_FALSE(manager->isHomeVux());
    EXPECT_EQ(manager->getMyHomeVuxGuiUrl(), std::string("https://home/gui"));
    EXPECT_EQ(live->getRevokedRfId(), 5);  // the replica factor is revoked

    // The answer is false while no replica server is set, so it does not mean that the given
    // server is the replica server. With "rep" set, "any" is another one and "rep" is not.
    EXPECT_FALSE(manager->isOtherReplicaVuxSpid(chars("any")));
    manager->setReplicaVuxSpid(chars("rep"), ReplicaType::REPLICA_TYPE_GLOBAL);
    EXPECT_TRUE(manager->isOtherReplicaVuxSpid(chars("any")));
    EXPECT_FALSE(manager->isOtherReplicaVuxSpid(chars("rep")));
    manager->clearReplicaVuxSpid();
    EXPECT_EQ(manager->getReplicaType(), ReplicaType::REPLICA_TYPE_UNKNOWN);
    EXPECT_FALSE(manager->getReplicaVuxSpid());
}

// --- shared secret and the replica factor's pending references

TEST_F(Manager, ALinkWithoutSecretsGetsANewOneWithIdZero) {
    memoryRecord();
    addIdentity("one");
    const auto manager = newManager();
    ASSERT_TRUE(manager->isCurrentVornSharedSecretEmpty());
    manager->initVornEncryption();
    const auto first = manager->getCurrentVornSharedSecret();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 32u);
    EXPECT_EQ(manager->getCurrentVornSharedSecretId(), 0);
    // The call does not keep an existing secret: a second one replaces the first. Code that still
    // needs the old secret has to take it before.
    manager->initVornEncryption();
    EXPECT_NE(manager->getCurrentVornSharedSecret(), first);
}

TEST_F(Manager, TheSharedSecretGoesOnlyWithTheLastIdentity) {
    memoryRecord().setVornSharedSecret(Bytes(32, 1));
    memoryRecord().setVornSharedSecretId(9);
    memoryRecord().addVornSharedSecretArchiveItem(std::make_shared<VornLocalFactorSecretArchiveRecord>(Bytes{2}, 8));
    addIdentity("one");
    const auto manager = newManager();
    // The identity "one" is still stored, so the reset does nothing and the id stays 9. After the
    // identities are cleared the same call removes the secret and unsets its id.
    manager->resetVornSharedSecret();
    EXPECT_EQ(manager->getCurrentVornSharedSecretId(), 9);
    store->getMemory().clear();
    manager->resetVornSharedSecret();
    EXPECT_TRUE(manager->isCurrentVornSharedSecretEmpty());
    EXPECT_EQ(manager->getCurrentVornSharedSecretId(), VornLocalFactorMemRecord::UNSET_ID);
    // An id without a secret: the reset looks at the secret first, finds none and leaves the 4 in
    // place.
    manager->setCurrentVornSharedSecretId(4);
    manager->resetVornSharedSecret();
    EXPECT_EQ(manager->getCurrentVornSharedSecretId(), 4);  // no secret: nothing to clear

    // The dummy has the length of a real secret, 32 bytes, and the manager treats encryption as
    // present. Its id is the unset one, replacing the 4 from above, and that is what tells it from
    // a real secret.
    manager->setCurrentDummyVornSharedSecret();
    ASSERT_TRUE(manager->getCurrentVornSharedSecret());
    EXPECT_EQ(manager->getCurrentVornSharedSecret()->size(), 32u);
    EXPECT_EQ(manager->getCurrentVornSharedSecretId(), VornLocalFactorMemRecord::UNSET_ID);
    EXPECT_EQ(manager->getCurrentVornSharedSecretArchive().size(), 1u);
    EXPECT_TRUE(manager->isVornEncryption());

    // Without an argument the stamp is set only if there is none, so the second call at T0 + 5
    // keeps T0. With an argument the value is written in any case, even the earlier 3.
    manager->setLfRevocationTimeStamp();
    clock.clock().set(T0 + 5);
    manager->setLfRevocationTimeStamp();
    EXPECT_EQ(manager->getLfRevocationTimeStamp(), T0);
    manager->setLfRevocationTimeStamp(3);
    EXPECT_EQ(manager->getLfRevocationTimeStamp(), 3);
}

TEST_F(Manager, PendingReplicaReferencesAreConfirmedDroppedOrRecalled) {
    const auto manager = newManager();
    // Without a replica factor, confirming and cleaning are refused, while the recall below is
    // accepted and does nothing. Callers may recall without checking first, but not confirm or
    // clean.
    expectUnsupported([&] { manager->confirmReplicaFactor(); });
    expectUnsupported([&] { manager->cleanTmpReplicaFactor(); });
    manager->recallReplicaFactor();  // no replica factor: nothing

    auto setUp = [&] {
        store->getLf().clear();
        const auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        // Builds one provider record from two ids. A missing id comes with a missing value, so a
        // record has a current reference {1}, a pending one {2}, or both, always in matching
        // pairs.
        auto provider = [&](const char* spid, std::int32_t id, std::int32_t newId, Tech type) {
            auto p = addProvider(*replica, spid, id == NF ? OptBytes() : OptBytes(Bytes{1}));
            p->setReferenceId(id);
            p->setNewReferenceId(newId);
            p->setNewReferenceAuthValue(newId == NF ? OptBytes() : OptBytes(Bytes{2}));
            p->setLocalFactorType(type);
            return p;
        };
        // The braces guarantee evaluation from left to right, so the position in this vector
        // equals the position in the factor's provider list. The rows cover both references, only
        // a current one, both under another technology, and only a pending one.
        return std::vector{provider("both", 1, 2, Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA),
                           provider("confirmed", 3, NF, Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA),
                           provider("other type", 4, 5, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD),
                           provider("pending", NF, 6, Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA)};
    };
    {
        SCOPED_TRACE("confirm");
        const auto p = setUp();
        // Confirming moves the pending reference into the current place: "both" goes from 1 to 2
        // with its value, and "pending" gets its first one, 6. A record without a pending id keeps
        // its 3, and the record of another technology keeps its 5 pending.
        newManager()->confirmReplicaFactor();
        EXPECT_EQ(p[0]->getReferenceId(), 2);
        EXPECT_EQ(p[0]->getReferenceAuthValue(), Bytes{2});
        EXPECT_EQ(p[0]->getNewReferenceId(), NF);
        EXPECT_EQ(p[1]->getReferenceId(), 3);
        EXPECT_EQ(p[2]->getNewReferenceId(), 5);
        EXPECT_EQ(p[3]->getReferenceId(), 6);
    }
    {
        SCOPED_TRACE("clean");
        const auto p = setUp();
        // Cleaning drops the pending references and keeps the current ones. The pending-only
        // record ends up with neither, but it stays in the list, which is the difference from the
        // recall below.
        newManager()->cleanTmpReplicaFactor();
        EXPECT_EQ(p[0]->getReferenceId(), 1);
        EXPECT_EQ(p[0]->getNewReferenceId(), NF);
        EXPECT_EQ(p[3]->getReferenceId(), NF);
        EXPECT_FALSE(p[3]->getNewReferenceAuthValue());
    }
    {
        SCOPED_TRACE("recall");
        const auto p = setUp();
        newManager()->recallReplicaFactor();
        // The list is read from the store, because the removed record is still alive through p.
        // After "pending" has gone, "other type" is at position 2, and its pending 5 is untouched.
        const auto& list = memoryRecord().getLFRecord()[0]->getSpRecordList();
        ASSERT_EQ(list.size(), 3u);  // the pending-only one went
        EXPECT_EQ(list[0]->getReferenceId(), 1);
        EXPECT_EQ(list[0]->getNewReferenceId(), NF);
        EXPECT_EQ(list[2]->getNewReferenceId(), 5);
    }
}

// --- removal of a server

class Removal : public test::ManagerTest {
public:
    // The user has a keyboard factor at "target" and "home", identities at both and a shared
    // secret. The manager is built last, so its buffers and locks match the factor. Tests that
    // need other factors or identities have to build a new manager.
    void SetUp() override {
        personal = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "pf");
        personal->setLfDisplayName(std::string("My keyboard"));
        atTarget = addProvider(*personal, "target");
        addProvider(*personal, "home");
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
        memoryRecord().setVornSharedSecret(Bytes(32, 3));
        target = addIdentity("target");
        addIdentity("home");
        // Plays the part of a removal that also takes the identity out of the store. What the
        // manager does after the removal depends on which identities are left, so without this the
        // target would still count.
        objects->onRemoved = [this](const OptChars& spid) {
            auto& list = store->getMemory();
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r->getSpid() == spid; }),
                       list.end());
        };
        manager = newManager();
    }

    std::shared_ptr<VornLocalFactorBaseRecord> personal;
    std::shared_ptr<VornLocalFactorProviderRecord> atTarget;
    std::shared_ptr<VornCoreIdRecord> target;
    std::unique_ptr<Main> manager;
};

TEST_F(Removal, WithAProvedFactorTheServersHearOfItAndTheIdentityGoes) {
    // A buffered secret from an earlier run is not taken: the user is asked.
    memoryRecord().getTmpLfRecord()[0]->setLocalFactorSecret(Bytes{9}, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD,
                                                             LocalFactorIndex::PERSONAL_FACTOR);
    // The buffered secret is even marked for repeated use, the strongest case for taking it. The
    // prompt must come all the same, and the digest sent below is that of the newly entered {5},
    // not of {9}.
    memoryRecord().getTmpLfRecord()[0]->setMultiUse(true);
    io->answers = {FactorIO::entered({5})};
    workers->verdicts = {VornReturnCode::VORN_RC_OK};
    objects->homeCleanup = VornReturnCode::VORN_RC_OK;
    // The store was already in use, so the number of saves is compared with this value and not
    // with a fixed one.
    const std::int32_t saves = store->getSyncCount();

    EXPECT_EQ(manager->removeTheVux(chars("target")), VornReturnCode::VORN_RC_OK);
    EXPECT_EQ(io->questions, 1);
    ASSERT_EQ(workers->verifications.size(), 1u);
    EXPECT_EQ(workers->verifications[0].second, *VornCryptoServices::doDigest(Bytes{5}, "SHA-256"));
    ASSERT_EQ(workers->broadcasts.size(), 1u);
    // The broadcast goes to both servers, the one to be removed included. It has to leave before
    // the removal, since afterwards the identity of "target" is gone.
    EXPECT_EQ(workers->broadcasts[0], (std::vector<std::string>{"target", "home"}));
    ASSERT_EQ(workers->messages.size(), 1u);
    std::vector<std::string> names;
    // The names are collected in the order they were added, so the comparison also fixes the order
    // of the parameters in the message.
    for (const auto& parameter : workers->messages[0]->getParameters()) {
        names.push_back(std::string(parameter->getParameterName().getValue().value_or("")));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"VoPar##ObjectType", "VoPar##SyncObjectType", "VoPar##Method",
                                               "LF##VornSyncTimeStamp", "Event##EventId", "VornVersion",
                                               "RemoveVux##TargetVuxId"}));
    const auto& message = *workers->messages[0];
    EXPECT_EQ(message.getAction(), VornObjectMethod::VOM_SYNCHRONIZE_REMOVED_VUX);
    EXPECT_EQ(message.getStringActionParameter(VornObjectParameter::VOMP_VORN_VERSION), std::string("1.2"));
    EXPECT_EQ(message.getStringActionParameter(VornObjectParameter::VOMP_SYNC_REMOVED_VUX_ID), std::string("target"));
    EXPECT_EQ(message.getStringSecondaryActionParameter(VornObjectParameter::VOMP_SYNC_REMOVED_VUX_ID),
              std::string("https://target/VUX/services/R3"));
    EXPECT_EQ(message.getVornTimeStamp(), T0);
    // The order matters: the server itself is asked first, and only then is the home server's map
    // cleaned. The time in the call equals the time stamp of the broadcast message.
    EXPECT_EQ(objects->calls, (std::vector<std::string>{"remove target at " + std::to_string(T0) + " with event",
                                                        "clean home map of target"}));
    EXPECT_EQ(store->getSyncCount(), saves + 1);
    EXPECT_FALSE(run().engine().isAsked());
    EXPECT_EQ(workers->recoveries, 0);  // the home identity remains
}

TEST_F(Removal, TheAnswerOfEachWayOut) {
    // The last field tells how far the removal got: 0 means it stopped before any server was asked
    // to remove something, 1 that only the target was asked, and 2 that the clean-up at the home
    // server was tried too.
    struct Case {
        std::string name;
        std::function<void(Removal&)> setup;
        VornReturnCode result;
        std::size_t objectCalls;
    };
    const std::vector<Case> cases = {
        {"locked factor",
         [](Removal& t) {
             t.atTarget->getTimeLock()->setImplicitFailure();  // locked for an hour from now
         },
         VornReturnCode::VORN_RC_LLF, 0},
        {"the user cancels", [](Removal& t) { t.io->answers = {FactorIO::cancelled()}; }, VornReturnCode::VORN_RC_NAU, 0},
        {"the home server refuses the factor",
         [](Removal& t) {
             t.io->answers = {FactorIO::entered({5})};
             t.workers->verdicts = {VornReturnCode::VORN_RC_KO};
         },
         VornReturnCode::VORN_RC_KO, 0},
        {"the server to remove is unreachable",
         [](Removal& t) {
             t.io->answers = {FactorIO::entered({5})};
             t.workers->verdicts = {VornReturnCode::VORN_RC_OK};
             t.objects->removal = test::ObjectScript::Removal::UNREACHABLE;
         },
         VornReturnCode::VORN_RC_SCE, 1},
        {"the home server is unreachable",
         [](Removal& t) {
             t.io->answers = {FactorIO::entered({5})};
             t.workers->verdicts = {VornReturnCode::VORN_RC_OK};
             t.objects->homeUnreachable = true;
         },
         VornReturnCode::VORN_RC_SCE, 2},
        {"the broadcast fails, the removal goes on",
         [](Removal& t) {
             t.io->answers = {FactorIO::entered({5})};
             t.workers->verdicts = {VornReturnCode::VORN_RC_OK};
             // The code of the failed broadcast becomes the result, although both steps of the
             // removal are still carried out. An error code from this call therefore does not mean
             // that the identity is still there.
             t.workers->broadcast = VornReturnCode::VORN_RC_URM;
         },
         VornReturnCode::VORN_RC_URM, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row needs a fresh fixture within one test. The scripts are reset before SetUp, which
        // installs the removal callback in them: in the other order the callback would be lost and
        // the identity would stay in the store.
        TearDown();
        store->getLf().clear();
        store->getMemory().clear();
        *objects = test::ObjectScript{};
        *workers = test::WorkerScript{};
        io->answers.clear();
        SetUp();
        c.setup(*this);
        const std::int32_t saves = store->getSyncCount();
        EXPECT_EQ(manager->removeTheVux(chars("target")), c.result);
        EXPECT_EQ(objects->calls.size(), c.objectCalls);
        EXPECT_EQ(store->getSyncCount(), saves + 1);  // the attempt is stored whatever the answer
        EXPECT_FALSE(run().engine().isAsked());
    }
}

TEST_F(Removal, AnUnknownServerIsOnlyDroppedFromTheDisplay) {
    // Without an identity for the name there is nothing to prove or send. The call answers with
    // its own code and does not raise.
    EXPECT_EQ(manager->removeTheVux(chars("nobody")), VornReturnCode::VORN_RC_NTD);
    EXPECT_EQ(io->providersDropped, std::vector<OptChars>{chars("nobody")});
    EXPECT_EQ(io->questions, 0);
    EXPECT_FALSE(run().engine().isAsked());
}

TEST_F(Removal, WithoutFactorOrSharedSecretNothingIsAskedOrSentAndTheLastServerTakesTheFactorsAlong) {
    store->getLf().clear();
    store->getMemory().clear();
    target = addIdentity("target");
    // The only identity goes with the removal, which leaves the user without any server. The
    // target is also the home server here, so home, replica server and factors all lose their
    // purpose at once.
    objects->onRemoved = [this](const OptChars&) { store->getMemory().clear(); };
    memoryRecord().setHomeSpid(chars("target"));
    memoryRecord().setHomeVuxR3Url(std::string("https://target/VUX/services/R3"));
    memoryRecord().setReplicaVuxSpid(chars("rep"));
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    // The manager made in SetUp was built for the factor and identities cleared above. The only
    // factor now is a replica one, which the user cannot enter, so there is no prompt.
    manager = newManager();
    EXPECT_EQ(manager->removeTheVux(chars("target")), VornReturnCode::VORN_RC_OK);
    EXPECT_EQ(io->questions, 0);
    EXPECT_TRUE(workers->broadcasts.empty());
    EXPECT_EQ(workers->recoveries, 1);
    EXPECT_TRUE(memoryRecord().getLFRecord().empty());
    EXPECT_FALSE(memoryRecord().getHomeSpid());
    EXPECT_FALSE(memoryRecord().getReplicaVuxSpid());
}

// After a removal the server kept: the identity leaves this device alone,
// with its factors' entries for that server, and nothing is sent or asked.
TEST_F(Removal, AKeptIdentityForgottenHereLeavesTheOthersAndTheirFactors) {
    const std::int32_t saves = store->getSyncCount();
    EXPECT_EQ(manager->forgetTheVux(chars("target")), VornReturnCode::VORN_RC_OK);
    // The identity is marked as removed through its status. No object call is involved, so the
    // callback that erases identities has no part in this.
    EXPECT_EQ(target->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    EXPECT_EQ(io->providersDropped, std::vector<OptChars>{chars("target")});
    EXPECT_EQ(io->questions, 0);
    EXPECT_TRUE(workers->broadcasts.empty());
    EXPECT_EQ(workers->recoveries, 0);
    ASSERT_EQ(memoryRecord().getLFRecord().size(), 1u);
    const auto& providers = memoryRecord().getLFRecord()[0]->getSpRecordList();
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_EQ(providers[0]->getSpid(), chars("home"));
    EXPECT_EQ(memoryRecord().getHomeSpid(), chars("home"));
    EXPECT_EQ(store->getSyncCount(), saves + 1);
    EXPECT_FALSE(run().engine().isAsked());
    // Nothing to forget for a server without an identity.
    EXPECT_EQ(manager->forgetTheVux(chars("nobody")), VornReturnCode::VORN_RC_NTD);
}

TEST_F(Removal, ARemovalThatRaisesStillStoresTheEnteredAttempt) {
    io->answers = {FactorIO::entered({5})};
    workers->verdicts = {VornReturnCode::VORN_RC_OK};
    // This refusal raises an exception out of the call, unlike the unreachable server in the table
    // above, which ends in a return code. The save has to happen on this path as well.
    objects->removal = test::ObjectScript::Removal::REFUSED;
    const std::int32_t saves = store->getSyncCount();
    expectUnsupported([&] { manager->removeTheVux(chars("target")); });
    EXPECT_EQ(store->getSyncCount(), saves + 1);
    // The attempt counted in advance reached the stored lock of the server.
    EXPECT_EQ(atTarget->getTimeLock()->getSpFailureCount(), 1);
    EXPECT_EQ(atTarget->getTimeLock()->getLastAttempTime(), T0);
    // The ways out that return a code leave this flag false. When the removal raises, it is still
    // set afterwards.
    EXPECT_TRUE(run().engine().isAsked());
}

// Uses the starting state of the removal tests and adds what the reports need. The report is read
// from the manager after removeTheVux and sorts the servers into removed, refused and unreachable.
class ServerRemovalReport : public Removal {
public:
    // Scripts a correct entry and the home server's consent, so that the removal gets as far as
    // the servers. It has to run after any reset of the scripts, which would drop both.
    void proved() {
        io->answers = {FactorIO::entered({5})};
        workers->verdicts = {VornReturnCode::VORN_RC_OK};
    }
    // Looks in the factor's own provider list, because a server that refuses must keep its record
    // there.
    bool stillAtTarget() const {
        for (const auto& provider : personal->getSpRecordList()) {
            if (provider->getSpid() == chars("target")) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ServerRemovalReport, AServerThatRefusesIsNotReportedRemovedAndKeepsItsPlaceEverywhere) {
    proved();
    // The server answers here and refuses with a status, so nothing is raised. The status becomes
    // the result of the call, and the report lists the server as refused.
    objects->removal = test::ObjectScript::Removal::ANSWERED;
    objects->refusal = VornReturnCode::VORN_RC_ERR;
    // The broadcast went well: that is not what the user is told.
    EXPECT_EQ(manager->removeTheVux(chars("target")), VornReturnCode::VORN_RC_ERR);
    const VornCoreRemovalReport report = manager->getRemovalReport();
    EXPECT_TRUE(report.getRemoved().empty());
    EXPECT_EQ(report.getRefused(), std::vector<std::string>{"target"});
    EXPECT_FALSE(report.isComplete());
    // The home server's map is not touched and the factor keeps the server.
    EXPECT_EQ(objects->calls, (std::vector<std::string>{"remove target at " + std::to_string(T0) + " with event"}));
    EXPECT_TRUE(stillAtTarget());
    EXPECT_FALSE(run().engine().isAsked());
}

TEST_F(ServerRemovalReport, AHomeServerThatRefusesTheMapCleanUpEndsTheRemovalWithoutError) {
    proved();
    objects->homeCleanup = VornReturnCode::VORN_RC_ERR;
    // The target is gone, so the call reports success, although the home server refused to clean
    // its map. The refusal is visible only in the report, which is then incomplete: code that
    // needs both steps done has to look there.
    EXPECT_EQ(manager->removeTheVux(chars("target")), VornReturnCode::VORN_RC_OK);
    const VornCoreRemovalReport report = manager->getRemovalReport();
    EXPECT_EQ(report.getRemoved(), std::vector<std::string>{"target"});
    EXPECT_EQ(report.getRefused(), std::vector<std::string>{"home"});
    EXPECT_FALSE(report.isComplete());
    // An empty group keeps its label and colon with nothing behind it, not even a space, so the
    // text always shows the three groups in this order.
    EXPECT_EQ(report.toString(), "removed: target; refused: home; unreachable:");
    EXPECT_FALSE(run().engine().isAsked());
}

TEST_F(ServerRemovalReport, EachWayOutIsReportedServerByServer) {
    struct Row {
        const char* name;
        std::function<void(ServerRemovalReport&)> setup;
        VornReturnCode code;
        std::string report;
    };
    const std::vector<Row> rows = {
        {"removed, the home map cleaned", [](ServerRemovalReport& t) { t.objects->homeCleanup = VornReturnCode::VORN_RC_OK; },
         VornReturnCode::VORN_RC_OK, "removed: target; refused:; unreachable:"},
        {"the server to remove is unreachable",
         [](ServerRemovalReport& t) { t.objects->removal = test::ObjectScript::Removal::UNREACHABLE; },
         VornReturnCode::VORN_RC_SCE, "removed:; refused:; unreachable: target"},
        {"the home server is unreachable", [](ServerRemovalReport& t) { t.objects->homeUnreachable = true; },
         VornReturnCode::VORN_RC_SCE, "removed: target; refused:; unreachable: home"},
        {"the server refuses with its own status",
         [](ServerRemovalReport& t) {
             t.objects->removal = test::ObjectScript::Removal::ANSWERED;
             t.objects->refusal = VornReturnCode::VORN_RC_KO;
         },
         VornReturnCode::VORN_RC_KO, "removed:; refused: target; unreachable:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        store->getLf().clear();
        store->getMemory().clear();
        *objects = test::ObjectScript{};
        *workers = test::WorkerScript{};
        io->answers.clear();
        SetUp();
        // Comes after SetUp and the reset of the scripts and before the row's own setup, which
        // changes only what differs from a removal that is proved and accepted.
        proved();
        row.setup(*this);
        EXPECT_EQ(manager->removeTheVux(chars("target")), row.code);
        EXPECT_EQ(manager->getRemovalReport().toString(), row.report);
    }
}

TEST_F(Removal, ARecallRemovesTheLastFactorOfThatIdWithItsBuffer) {
    // The factors are now "pf" at 0 and "twice" at 1 and 2. Factor 1 names 0 as its alternative
    // and "pf" names 2, so one link points to the factor that will go and one does not.
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "twice")->setAlternativeLf(0);
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "twice");
    personal->setAlternativeLf(2);
    // Two factors were added after SetUp, so a new manager is needed to get a buffer for each of
    // the three.
    manager = newManager();
    // A copy of the list, not a reference: it keeps the third buffer alive after the recall takes
    // it out, so the test can see that its secret was wiped.
    const auto buffers = memoryRecord().getTmpLfRecord();
    buffers[2]->setLocalFactorSecret(Bytes{1}, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, LocalFactorIndex::COMFORT_FACTOR);
    // No id and an unknown id are both accepted without effect, and all three factors remain.
    manager->recallLocalFactor(std::nullopt);
    manager->recallLocalFactor(std::string("absent"));
    EXPECT_EQ(memoryRecord().getLFRecord().size(), 3u);
    manager->recallLocalFactor(std::string("twice"));
    ASSERT_EQ(memoryRecord().getLFRecord().size(), 2u);
    EXPECT_EQ(memoryRecord().getTmpLfRecord().size(), 2u);
    EXPECT_FALSE(buffers[2]->getLocalFactorSecret());
    // The alternative named index 2, which no longer exists, and is unset instead of pointing past
    // the end. The link to 0 is unaffected, since removing the last factor moves no other index.
    EXPECT_EQ(personal->getAlternativeLf(), NF);
    EXPECT_EQ(memoryRecord().getLFRecord()[1]->getAlternativeLf(), 0);
}

}  // namespace
}  // namespace vorn
