/*
 * Tests how the local factor manager changes a personal factor, recovers from its loss and removes
 * single factors. The fixtures build factors, identities and server links in the memory store,
 * queue the user's answers in io and the servers' verdicts in servers, and then run the manager.
 * Results are read back from the store and from the recorded revocations. Factors refer to each
 * other by list position, so the order in which a fixture adds them matters, and much of the
 * checking is that positions, buffers and working locks still fit together afterwards.
 */
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;

// The personal factor at "home" (the home server) and "beta", each reference opening under "1234" to the init secret.
class ChangeFactor : public test::ControlTest {
public:
    // Besides the factor itself the change needs a home server, because the current code is proved
    // there. The identities are what the recovery tests later expect to be switched off or kept.
    ChangeFactor() {
        personalAt({"home", "beta"});
        addIdentity("home");
        addIdentity("beta");
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
        servers->verdicts = {{"home", RetCode::VORN_RC_OK}, {"beta", RetCode::VORN_RC_OK}};
    }
    // Takes the first factor in the list, so it needs a list that is not empty and a personal
    // factor added before any other. The record is looked up on each call and stays right after a
    // test has rebuilt the list.
    VornLocalFactorBaseRecord& personal() { return *memoryRecord().getLFRecord()[0]; }
    std::vector<Bytes> references() {
        std::vector<Bytes> values;
        for (const auto& provider : personal().getSpRecordList()) {
            // A missing reference is listed as empty bytes, which keeps one value for each server
            // and makes a lost reference show up as a difference.
            values.push_back(provider->getReferenceAuthValue().value_or(Bytes{}));
        }
        return values;
    }
    // The answer to the question for a new code: besides the secret it brings the name and board
    // id that a successful change has to write into the record.
    std::shared_ptr<VornLocalFactorExchange> newBoard(const std::string& secret) {
        auto answer = code(secret);
        answer->setLfDisplayName(std::string("new name"));
        answer->setLfInternalId(std::string("board-2"));
        return answer;
    }
};

TEST_F(ChangeFactor, EveryReferenceReopensToTheSameInitSecretUnderTheNewCode) {
    // The answers are used in order, first the current code and then the new one.
    io->answers = {code("1234"), newBoard("5678")};
    auto manager = controlManager();
    EXPECT_EQ(manager->changePersonalFactor(), RetCode::VORN_RC_OK);
    EXPECT_EQ(personal().getLfId(), std::optional<std::string>(PF_ID));
    EXPECT_EQ(personal().getLfDisplayName(), std::optional<std::string>("new name"));
    EXPECT_EQ(personal().getLfInternalId(), std::optional<std::string>("board-2"));
    ASSERT_EQ(personal().getSpRecordList().size(), 2u);
    for (const auto& provider : personal().getSpRecordList()) {
        EXPECT_EQ(provider->getReferenceId(), 7);
        // The init secret stays the same and only the code that protects it changes. The factor id
        // goes into opening a reference as well, which is one reason why the change must keep it.
        EXPECT_EQ(open(*provider->getReferenceAuthValue(), "5678", PF_ID), init);
    }
    // Both servers would have accepted, yet only one is asked.
    EXPECT_EQ(servers->asked.size(), 1u);  // the current code was proved at home
    EXPECT_GE(store->getSyncCount(), 1);
}

TEST_F(ChangeFactor, AFailureAnywhereLeavesEverythingAsItWas) {
    struct Row {
        const char* name;
        std::map<std::string, RetCode> verdicts;
        bool cancelNew;
        bool brokenReference;
        RetCode result;
    };
    // The rows fail at successive stages: while the current code is proved, while the new one is
    // entered, and while the references are reopened.
    const Row rows[] = {
        {"the current code is refused", {{"home", RetCode::VORN_RC_KO}}, false, false, RetCode::VORN_RC_WLF},
        {"the new code is cancelled", {{"home", RetCode::VORN_RC_OK}}, true, false, RetCode::VORN_RC_NAU},
        {"a reference cannot be opened", {{"home", RetCode::VORN_RC_OK}}, false, true, RetCode::VORN_RC_ERR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty store, so nothing an earlier row did can carry over. The
        // home link is set again for the same reason.
        store->getLf().clear();
        personalAt({"home", "beta"});
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
        if (row.brokenReference) {
            // Three bytes that cannot be opened, placed at the second server. The reference at
            // home is intact, so a change written server by server would already have replaced it
            // when this one fails.
            personal().getSpRecord(1)->setReferenceAuthValue(Bytes{1, 2, 3});
        }
        servers->verdicts = row.verdicts;
        // Taken after the reference was broken, so the comparison also requires the broken value
        // to stay as it is.
        const std::vector<Bytes> before = references();
        io->answers = {code("1234"), row.cancelNew ? test::FactorIO::cancelled() : newBoard("5678")};
        auto manager = controlManager();
        EXPECT_EQ(manager->changePersonalFactor(), row.result);
        EXPECT_EQ(references(), before);
        // The factor was built without a board id or name. Finding either here would mean that
        // part of the new answer was written in spite of the failure.
        EXPECT_FALSE(personal().getLfInternalId());
        EXPECT_FALSE(personal().getLfDisplayName());
    }
}

TEST_F(ChangeFactor, NoPersonalFactorOrALockChangesNothing) {
    // One failure at T0 at the second server locks the change as a whole, although the server at
    // home has no failure recorded.
    auto& lock = *personal().getSpRecord(1)->getTimeLock();
    lock.setSpFailureCount(1);
    lock.setLastAttempTime(test::T0);
    io->answers = {code("1234"), newBoard("5678")};
    EXPECT_EQ(controlManager()->changePersonalFactor(), RetCode::VORN_RC_LLF);
    // The lock is checked before the user is asked for anything, so the queued answers stay
    // unused.
    EXPECT_EQ(io->questions, 0);
    store->getLf().clear();
    // A replica factor does not count as a personal one: the change finds nothing to do and does
    // not write the store.
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    const std::int32_t synced = store->getSyncCount();
    EXPECT_EQ(controlManager()->changePersonalFactor(), RetCode::VORN_RC_NTD);
    EXPECT_EQ(store->getSyncCount(), synced);
}

// Recovery by revocation: the servers are told, the factors go; without a
// revocation a server ordered, the identities and the link state go too.
class Recovery : public ChangeFactor {
public:
    // The base class has already put the personal factor at position 0, so the replica lands at 1
    // and the comfort factor at 2. The links 2 and 0 set below rely on that order.
    Recovery() {
        auto replica = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        addProvider(*replica, "home")->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        auto comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, "cf");
        personal().setAlternativeLf(2);
        comfort->setAlternativeLf(0);
        addProvider(personal(), "gamma");  // a server only the factor knows
        // Link state that a full recovery has to clear and a recovery with a pending revocation
        // has to keep.
        memoryRecord().setReplicaVuxSpid(chars("home"));
        memoryRecord().setVornSharedSecret(Bytes(32, 1));
    }
};

TEST_F(Recovery, WithoutAPendingRevocationEverythingOfTheUserGoes) {
    auto manager = controlManager();
    EXPECT_EQ(manager->recoverPersonalFactor(), RetCode::VORN_RC_OK);
    EXPECT_TRUE(memoryRecord().getLFRecord().empty());
    EXPECT_TRUE(memoryRecord().getTmpLfRecord().empty());
    EXPECT_FALSE(memoryRecord().getHomeSpid());
    EXPECT_FALSE(memoryRecord().getReplicaVuxSpid());
    EXPECT_FALSE(memoryRecord().getVornSharedSecret());
    for (const char* spid : {"home", "beta"}) {
        const auto record = VornCoreMemory(*store).findRecord(chars(spid), 0);
        // The identity may be gone or merely no longer active; the test accepts both.
        EXPECT_TRUE(!record || record->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) << spid;
    }
    // A single revocation goes to the two servers where the user has an identity. The server known
    // only to the factor is not among them.
    ASSERT_EQ(objects->revocations.size(), 1u);
    EXPECT_EQ(objects->revocations[0].first, "Synchronize##MyRevocation");
    EXPECT_EQ(objects->revocations[0].second, (std::vector<std::string>{"home", "beta"}));
}

TEST_F(Recovery, APendingRevocationKeepsTheIdentitiesTheReplicaAndTheLinks) {
    auto manager = controlManager();
    manager->setLfRevocation(true);
    manager->setLfRevocationTimeStamp(test::T0 - 5);
    // The server beta is passed in here and then appears in neither revocation below: home is told
    // first, and gamma, known only through the factor, in a second one.
    EXPECT_EQ(manager->getUtils().doRecoverPersonalFactor(true, {chars("beta")}), RetCode::VORN_RC_OK);
    // Only the replica factor stays among the factors.
    ASSERT_EQ(memoryRecord().getLFRecord().size(), 1u);
    EXPECT_EQ(memoryRecord().getLFRecord()[0]->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    // The buffers shrink together with the factor list, leaving one buffer for the one factor that
    // stays.
    EXPECT_EQ(memoryRecord().getTmpLfRecord().size(), 1u);
    EXPECT_EQ(memoryRecord().getHomeSpid(), chars("home"));
    EXPECT_TRUE(memoryRecord().getVornSharedSecret());
    // Being told of the revocation and losing the identity are separate matters: beta is still
    // active here, unlike after a full recovery.
    EXPECT_EQ(VornCoreMemory(*store).findRecord(chars("beta"), 0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    ASSERT_EQ(objects->revocations.size(), 2u);
    EXPECT_EQ(objects->revocations[0].first, "Synchronize##PersonalFactorRevocation");
    EXPECT_EQ(objects->revocations[0].second, (std::vector<std::string>{"home"}));
    EXPECT_EQ(objects->revocations[1].second, (std::vector<std::string>{"gamma"}));
}

// Every removal keeps the factor list, the buffers, the working locks and the links consistent.
TEST_F(ChangeFactor, RemovalsKeepPositionsBuffersLocksAndLinksConsistent) {
    struct Row {
        const char* name;
        std::function<void(VornLocalFactorMain&)> remove;
        std::vector<std::string> left;  // lfIds in order
    };
    // All rows start from other at 0, the personal factor at 1 and its comfort factor at 2.
    // Removing 1 takes 2 along, while removing 2 leaves the personal factor in place. Position 7
    // does not exist and must change nothing. Losing its only server removes the personal factor,
    // and the comfort factor goes with it.
    const Row rows[] = {
        {"the personal factor takes its comfort factor", [](VornLocalFactorMain& m) { m.removeLocalFactorData(1); },
         {"other"}},
        {"the comfort factor alone", [](VornLocalFactorMain& m) { m.removeLocalFactorData(2); }, {"other", PF_ID}},
        {"the comfort factor from the settings", [this](VornLocalFactorMain& m) { m.removeComfortFactor(run()); },
         {"other", PF_ID}},
        {"a position outside the list", [](VornLocalFactorMain& m) { m.removeLocalFactorData(7); },
         {"other", PF_ID, "cf"}},
        {"the personal factor's only server", [](VornLocalFactorMain& m) { m.removeServiceProvider(*m.findRecord(chars("home"))); },
         {"other"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->getLf().clear();
        // other(0, replica), pf(1) <-> cf(2)
        auto other = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "other");
        addProvider(*other, "home")->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        auto pf = personalAt({"home"});
        auto cf = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, "cf");
        // The two factors point at each other by position, so a removal has to mend the link of
        // whatever remains.
        pf->setAlternativeLf(2);
        cf->setAlternativeLf(1);
        auto manager = controlManager();
        // The working locks belong to the manager and run parallel to the factor list. The count
        // of 5 serves as a mark that shows where this lock ends up after the removal.
        manager->getTimeLock()[2]->setSpFailureCount(5);  // the comfort factor's working lock
        row.remove(*manager);
        const auto& records = memoryRecord().getLFRecord();
        std::vector<std::string> left;
        for (const auto& record : records) {
            left.push_back(record->getLfId().value_or(""));
        }
        EXPECT_EQ(left, row.left);
        // Buffers are matched to factors by position alone, so a buffer too many or too few would
        // pair the rest wrongly.
        EXPECT_EQ(memoryRecord().getTmpLfRecord().size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::int32_t link = records[i]->getAlternativeLf();
            // A link is either unset or leads to a factor that links back. If only the comfort
            // factor is removed, a personal factor still pointing at 2 would fail, as the list
            // then has just two entries.
            if (link != VornLocalFactorMain::NOT_FOUND) {
                ASSERT_LT(static_cast<std::size_t>(link), records.size());
                EXPECT_EQ(records[static_cast<std::size_t>(link)]->getAlternativeLf(), static_cast<std::int32_t>(i));
            }
            EXPECT_EQ(memoryRecord().getTmpLfRecord()[i]->getLocalFactorTechnologyIndex(),
                      records[i]->getLocalFactorTechnologyIndex());
        }
        // The comfort factor's working lock goes with it; none moves onto another factor.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const bool comfort = records[i]->getLfId() == std::optional<std::string>("cf");
            // The mark may show up only at the comfort factor. A 5 at another factor would mean
            // that it had inherited a lock and could be refused for failures that were not its
            // own.
            EXPECT_EQ(manager->getTimeLock()[i]->getSpFailureCount(), comfort ? 5 : 0);
        }
    }
}

}  // namespace
}  // namespace vorn
