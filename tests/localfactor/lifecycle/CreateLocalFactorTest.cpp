/*
 * Covers how createLocalFactor gives a server its reference to the personal factor, and how failed
 * attempts lock that factor. With no factor yet, the entered code makes a new one; with a factor
 * known elsewhere, the code is first proved there, and the verdict decides whether a reference, a
 * bare record or nothing is added. A server that already has a reference gets the opened secret to
 * judge itself. New references are announced to the workers. Verification counts a failure up
 * front, which stays unless the success is confirmed before finalLfUpdate.
 */
#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using ObjParam = VornObjectParameter;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;

class CreateFactor : public test::ControlTest {
public:
    // Points the engine at the record's server before the call, so that the record and the run
    // speak of the same server.
    VornLocalFactorIndex create(VornLocalFactorMain& manager, VornCoreIdRecord& record,
                                ObjParam method = ObjParam::VOMP_USE_PERSONAL_FACTOR, VecType item = VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
        run().engine().setSpid(record.getSpid());
        return manager.createLocalFactor(record, run().engine(), 0, method, item, ObjParam::VOMP_NONE);
    }
    // The init secret a server derives from this run's session.
    Bytes sessionInit() const {
        return VornCoreMath::doLfInitSecret(Bytes(32, 0x5A), "HmacSHA256", "UTF-8", 128);
    }
    std::shared_ptr<VornLocalFactorExchange> newCode(const std::string& text) { return code(text); }
};

// The highest init id is taken, whatever its place: {3, 11, 5} gives 11, although 5 comes last. An
// empty list still creates the factor, with NOT_FOUND as its reference id.
TEST_F(CreateFactor, TheFirstPersonalFactorGetsItsRecordsLockAndTheServersLastInitId) {
    struct Row {
        std::vector<std::int32_t> initIds;
        std::int32_t referenceId;
    };
    for (const Row& row : {Row{{3, 11, 5}, 11}, Row{{}, VornLocalFactorMain::NOT_FOUND}}) {
        SCOPED_TRACE(row.referenceId);
        store->getLf().clear();
        store->getMemory().clear();
        workers->announced.clear();
        // What the first row leaves must go, the output too: the checks want index 0, one
        // announcement, and an output parameter that this pass wrote.
        run().engine().cleanOutputActionRecord();
        auto identity = addIdentity("alpha");  // no lock settings of its own
        memoryRecord();
        io->answers = {code("2468")};
        auto manager = controlManager();
        manager->setInitPersonalFactorReferenceId(row.initIds);
        const VornLocalFactorIndex result = create(*manager, *identity);
        EXPECT_EQ(result.getStatus(), RetCode::VORN_RC_OK);
        EXPECT_EQ(result.getLocalFactorIndex(), 0);
        EXPECT_EQ(result.getProviderIndex(), 0);
        EXPECT_EQ(result.getAuthVectorItem(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        ASSERT_EQ(memoryRecord().getLFRecord().size(), 1u);
        ASSERT_EQ(memoryRecord().getTmpLfRecord().size(), 1u);
        const auto& factor = *memoryRecord().getLFRecord()[0];
        ASSERT_TRUE(factor.getLfId());
        EXPECT_EQ(factor.getLfId()->size(), 36u);
        EXPECT_EQ(factor.getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
        ASSERT_EQ(factor.getSpRecordList().size(), 1u);
        const auto& provider = *factor.getSpRecord(0);
        EXPECT_EQ(provider.getSpid(), chars("alpha"));
        EXPECT_EQ(provider.getReferenceId(), row.referenceId);
        EXPECT_EQ(provider.getAuthVectorType(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        // Alpha brings no lock settings, so these are the defaults: 3600 seconds and a bundle
        // count of 1.
        EXPECT_EQ(provider.getTimeLock()->getLockDelay(), 3600);
        EXPECT_EQ(provider.getTimeLock()->getLockBundleCount(), 1);
        // The reference opens with the entered code to the init secret of the run's session.
        EXPECT_EQ(open(*provider.getReferenceAuthValue(), "2468", *factor.getLfId()), sessionInit());
        // The pair is factor index and provider index; both are 0 for the first factor at its
        // first server.
        EXPECT_EQ(workers->announced, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
        EXPECT_TRUE(hasOutput(ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE));
    }
}

TEST_F(CreateFactor, ANewFactorNotGivenCreatesNothing) {
    auto identity = addIdentity("alpha");
    memoryRecord();
    // A cancelled dialog and a null answer are treated alike: NAU, no factor, and nothing
    // announced.
    for (auto answer : {test::FactorIO::cancelled(), std::shared_ptr<VornLocalFactorExchange>()}) {
        io->answers = {answer};
        auto manager = controlManager();
        EXPECT_EQ(create(*manager, *identity).getStatus(), RetCode::VORN_RC_NAU);
        EXPECT_TRUE(memoryRecord().getLFRecord().empty());
        EXPECT_TRUE(workers->announced.empty());
    }
}

// The factor exists at "home" (the home server) and "beta"; "delta" is new.
class CreateElsewhere : public CreateFactor {
public:
    CreateElsewhere() {
        // Home stands second here, so a test that sees home asked first shows that the choice
        // follows the home id and not the list order.
        personalAt({"beta", "home"});
        addIdentity("beta");
        addIdentity("home");
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
    }
    // A default member initialiser runs before the constructor's body, so delta's identity is
    // stored ahead of the other two.
    std::shared_ptr<VornCoreIdRecord> delta = addIdentity("delta", 600, 3);
};

TEST_F(CreateElsewhere, AnExistingFactorIsProvedAtTheHomeServerAndGetsAReferenceHere) {
    // Beta would accept as well, but one request is expected: the acceptance at home ends the
    // search.
    servers->verdicts = {{"home", RetCode::VORN_RC_OK}, {"beta", RetCode::VORN_RC_OK}};
    io->answers = {code("1234")};
    auto manager = controlManager();
    manager->setInitPersonalFactorReferenceId({4});
    const VornLocalFactorIndex result = create(*manager, *delta);
    EXPECT_EQ(result.getStatus(), RetCode::VORN_RC_OK);
    EXPECT_EQ(result.getLocalFactorIndex(), 0);
    EXPECT_EQ(result.getProviderIndex(), 2);
    ASSERT_EQ(servers->asked.size(), 1u);
    EXPECT_EQ(servers->asked[0].spid, "home");
    EXPECT_EQ(servers->asked[0].item, "VPO/LocalFactor##7");
    // Home is sent init, the secret opened from its own reference with "1234"; delta's new
    // reference holds the secret of this run's session instead.
    EXPECT_EQ(servers->asked[0].value, init);
    const auto& factor = *memoryRecord().getLFRecord()[0];
    ASSERT_EQ(factor.getSpRecordList().size(), 3u);
    const auto& added = *factor.getSpRecord(2);
    EXPECT_EQ(added.getSpid(), chars("delta"));
    EXPECT_EQ(added.getReferenceId(), 4);
    EXPECT_EQ(open(*added.getReferenceAuthValue(), "1234", PF_ID), sessionInit());
    // Proved at home: the entry's failure counted in advance is cleared.
    EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 0);
    EXPECT_EQ(workers->announced, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}}));
}

TEST_F(CreateElsewhere, TheOutcomeElsewhereDecidesWhatIsCreated) {
    struct Row {
        const char* name;
        std::map<std::string, RetCode> verdicts;
        bool homeIdentity;
        RetCode status;
        bool placeholder;
    };
    // A server missing from the verdicts is unreachable. A refusal at home is final, so beta's OK
    // in the first row is not used; an unreachable home lets beta decide; with neither reachable
    // the result is ULF.
    const Row rows[] = {
        {"refused at home", {{"home", RetCode::VORN_RC_KO}, {"beta", RetCode::VORN_RC_OK}}, true, RetCode::VORN_RC_KO, true},
        {"home unreachable, beta accepts", {{"beta", RetCode::VORN_RC_OK}}, true, RetCode::VORN_RC_OK, false},
        {"nobody reachable", {}, true, RetCode::VORN_RC_ULF, false},
        {"identities missing", {{"home", RetCode::VORN_RC_NTD}}, false, RetCode::VORN_RC_NLF, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->getLf().clear();
        store->getMemory().clear();
        personalAt({"beta", "home"});
        // A false flag leaves out beta's identity, while home's is added either way. In that row
        // home answers NTD and beta has no identity to be asked with, which ends in NLF.
        if (row.homeIdentity) {
            addIdentity("beta");
        }
        addIdentity("home");
        auto target = addIdentity("delta");
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
        servers->verdicts = row.verdicts;
        io->answers = {code("1234")};
        auto manager = controlManager();
        const VornLocalFactorIndex result = create(*manager, *target);
        EXPECT_EQ(result.getStatus(), row.status);
        const auto& providers = memoryRecord().getLFRecord()[0]->getSpRecordList();
        if (row.status == RetCode::VORN_RC_OK) {
            ASSERT_EQ(providers.size(), 3u);
            EXPECT_TRUE(providers[2]->getReferenceAuthValue());
        } else if (row.placeholder) {
            // The server keeps a record without a reference, and with it the lock.
            ASSERT_EQ(providers.size(), 3u);
            EXPECT_FALSE(providers[2]->getReferenceAuthValue());
            EXPECT_EQ(providers[2]->getReferenceId(), VornLocalFactorMain::NOT_FOUND);
            EXPECT_TRUE(providers[2]->getTimeLock());
        } else {
            EXPECT_EQ(providers.size(), 2u);
            EXPECT_EQ(result.getLocalFactorIndex(), VornLocalFactorMain::NOT_FOUND);
        }
    }
}

TEST_F(CreateElsewhere, AServerThatHasTheReferenceVerifiesDirectly) {
    io->answers = {code("1234")};
    auto manager = controlManager();
    auto home = manager->findRecord(chars("home"));
    manager->setInitPersonalFactorReferenceId({7});
    // held refers to the live record and before is a copy taken ahead of the call; comparing the
    // record with itself would prove nothing.
    const auto& held = *memoryRecord().getLFRecord()[0]->getSpRecord(1);
    const Bytes before = *held.getReferenceAuthValue();
    const VornLocalFactorIndex result = create(*manager, *home);
    EXPECT_EQ(result.getStatus(), RetCode::VORN_RC_OK);
    EXPECT_TRUE(servers->asked.empty());
    // The opened secret goes into the input vectors of this run, for home itself to judge, so no
    // other server is asked.
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(*vectors().front()->getAuthValue(), init);
    // The verified reference stays the server's: none is made from this session, none announced.
    EXPECT_EQ(held.getSpid(), chars("home"));
    EXPECT_EQ(*held.getReferenceAuthValue(), before);
    EXPECT_EQ(held.getReferenceId(), 7);
    EXPECT_FALSE(held.getNewReferenceAuthValue().has_value());
    EXPECT_TRUE(workers->announced.empty());
    EXPECT_TRUE(hasOutput(ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE));
}

// Wrong codes at one server lock the factor there and count at the others;
// the lock opens after its delay, doubled with the next failure; a success at
// the home server clears every count.
TEST_F(CreateElsewhere, GuessingLocksThenDoublesAndASuccessAtHomeClears) {
    auto home = VornCoreMemory(*store).findRecord(chars("home"), 0);
    auto beta = VornCoreMemory(*store).findRecord(chars("beta"), 0);
    auto& factor = *memoryRecord().getLFRecord()[0];
    auto lockAt = [&](const char* spid) {
        return factor.getSpRecordBySpid(chars(spid), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)->getTimeLock();
    };
    auto attemptAtBeta = [&](const std::string& entered) {
        run().engine().cleanInputAuthVector();
        io->answers = {code(entered)};
        run().engine().setSpid(chars("beta"));
        auto manager = controlManager();
        // UNKNOWN comes back for a wrong and a right code alike, since only the server can tell;
        // so the failure is counted in advance, and finalLfUpdate keeps it unless a confirmation
        // came first.
        const RetCode rc = manager->verifyLocalFactor(*beta, run().engine(), ObjParam::VOMP_USE_PERSONAL_FACTOR, false, false);
        manager->finalLfUpdate(beta);  // the server did not confirm
        return rc;
    };
    EXPECT_EQ(attemptAtBeta("0000"), RetCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(lockAt("beta")->getSpFailureCount(), 1);
    // The attempt counts as an own failure at beta and as a failure elsewhere at home, in two
    // separate counters.
    EXPECT_EQ(lockAt("home")->getOtherSpFailureCount(), 1);

    // Locked now: the server hears LLF, nobody is asked.
    const std::int32_t asked = io->questions;
    // The right code does not help: the lock is checked before the question is put. The refused
    // attempt adds no failure, so the next wrong code makes the count 2.
    EXPECT_EQ(attemptAtBeta("1234"), RetCode::VORN_RC_LLF);
    EXPECT_EQ(io->questions, asked);
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(vectors().front()->getAuthValue(), (Bytes{'L', 'L', 'F'}));

    // The clock runs in milliseconds and the delay in seconds: 3600 * 1000 + 1 is one millisecond
    // past the first lock.
    clock.clock().set(test::T0 + 3600 * 1000 + 1);
    EXPECT_EQ(attemptAtBeta("0001"), RetCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(lockAt("beta")->getSpFailureCount(), 2);
    // The same 3,600,001 ms pass again, but after two failures the lock lasts 7,200,000 ms, so it
    // is still shut.
    clock.clock().set(test::T0 + 3600 * 1000 + 1 + 3600 * 1000 + 1);
    EXPECT_EQ(attemptAtBeta("1234"), RetCode::VORN_RC_LLF);  // the delay doubled
    // The right code at home (where the failures elsewhere count too, so later), confirmed by the server.
    clock.clock().set(test::T0 + 24 * 3600 * 1000);
    run().engine().cleanInputAuthVector();
    run().engine().setSpid(chars("home"));
    io->answers = {code("1234")};
    auto manager = controlManager();
    EXPECT_EQ(manager->verifyLocalFactor(*home, run().engine(), ObjParam::VOMP_USE_PERSONAL_FACTOR, false, false),
              RetCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(*vectors().front()->getAuthValue(), init);
    // The confirmation must come before finalLfUpdate. As it is for home, it clears the own and
    // the other counts at both servers.
    manager->confirmPersonalFactorSuccess(*home, run().engine(),
                                          manager->getLocalFactorIndexByMethod(ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                                                               chars("home")),
                                          ObjParam::VOMP_NONE);
    manager->finalLfUpdate(home);
    for (const char* spid : {"home", "beta"}) {
        SCOPED_TRACE(spid);
        EXPECT_EQ(lockAt(spid)->getSpFailureCount(), 0);
        EXPECT_EQ(lockAt(spid)->getOtherSpFailureCount(), 0);
    }
}

}  // namespace
}  // namespace vorn
