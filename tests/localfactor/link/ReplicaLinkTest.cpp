#include <gtest/gtest.h>

#include <string>

#include "ControlFixture.h"
#include "core/ports/VornCoreLocalFactorPort.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using LfStatus = LocalFactorStatus;

// The link's server is "alpha"; "beta" is another of the user's servers.
class ReplicaLink : public test::ControlTest {
public:
    ReplicaLink() {
        run().engine().setSpid(chars("alpha"));
        addIdentity("beta");
        memoryRecord();
    }
    RetCode first(bool primary) {
        manager = controlManager();
        return manager->getReplica().beginReplicaLfVerification(*alpha, run().engine(), primary, VornObjectParameter::VOMP_NONE);
    }
    std::shared_ptr<VornCoreIdRecord> alpha = addIdentity("alpha");
    std::unique_ptr<VornLocalFactorMain> manager;
};

TEST_F(ReplicaLink, APersonalFactorAtTheLinksServerIsVerifiedThere) {
    personalAt({"alpha", "beta"});
    run().engine().setLfReferenceStatus(RetCode::VORN_RC_OK);
    io->answers = {code("1234")};
    EXPECT_EQ(first(true), RetCode::VORN_RC_DLV);
    EXPECT_EQ(manager->getReplica().getLocalFactorStatus(*alpha, run().engine()), LfStatus::LOCAL_FACTOR_STATUS_ON_THE_VUX);
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(*vectors().front()->getAuthValue(), init);
    EXPECT_EQ(vectors().front()->getSecondaryIndex(), 7);
    EXPECT_EQ(run().engine().getActionOutputRecord().getStringActionParameter(
                  VornObjectParameter::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM),
              std::optional<std::string>("VPO/LocalFactor"));
    EXPECT_EQ(manager->getPendingLfIndex(), 0);
}

TEST_F(ReplicaLink, OldServersGetReferenceIdZeroAndALockedFactorNothing) {
    auto pf = personalAt({"alpha", "beta"});
    run().outVersion = 5;
    io->answers = {code("1234")};
    EXPECT_EQ(first(false), RetCode::VORN_RC_DLV);
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(vectors().front()->getSecondaryIndex(), 0);
    auto& lock = *pf->getSpRecord(1)->getTimeLock();
    lock.setSpFailureCount(1);
    lock.setLastAttempTime(test::T0);
    const std::int32_t asked = io->questions;
    EXPECT_EQ(first(true), RetCode::VORN_RC_LLF);
    EXPECT_EQ(io->questions, asked);
}

TEST_F(ReplicaLink, TheFirstStepTable) {
    struct Row {
        const char* name;
        bool personalAtBeta;  // else none
        bool primary;
        RetCode update;
        std::int32_t version;
        bool forced;
        RetCode result;
        bool created;
    };
    const Row rows[] = {
        {"elsewhere, primary: initialised here", true, true, RetCode::VORN_RC_OK, 10, false, RetCode::VORN_RC_RLI, true},
        {"elsewhere, secondary, updated: nothing to do", true, false, RetCode::VORN_RC_OK, 10, false, RetCode::VORN_RC_OK, false},
        {"none, primary", false, true, RetCode::VORN_RC_OK, 10, false, RetCode::VORN_RC_ULF, false},
        {"none, secondary at home, BLS, new version", false, false, RetCode::VORN_RC_BLS, 10, false, RetCode::VORN_RC_OK, false},
        {"none, secondary at home, BLS, old version", false, false, RetCode::VORN_RC_BLS, 9, false, RetCode::VORN_RC_OK, true},
        {"none, secondary at home, BLS, forced", false, false, RetCode::VORN_RC_BLS, 10, true, RetCode::VORN_RC_OK, true},
        {"none, secondary, DSV", false, false, RetCode::VORN_RC_DSV, 10, false, RetCode::VORN_RC_DSV, false},
    };
    // Each row on the worker, and as the link asks the manager through the core's port.
    for (const Row& row : rows) {
        for (const bool throughPort : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (throughPort ? ", through the port" : ", on the worker"));
            store->getLf().clear();
            memoryRecord().setHomeSpid(chars("alpha"));
            memoryRecord().setHomeVuxR3Url(std::string("https://alpha/VUX/services/R3"));
            if (row.personalAtBeta) {
                personalAt({"beta"});
            }
            servers->verdicts = {{"beta", RetCode::VORN_RC_OK}};
            run().outVersion = row.version;
            io->answers = {code("1234")};
            manager = controlManager();
            manager->setLfUpdateStatus(row.update);
            manager->setForcedReplicaLf(row.forced);
            VornCoreLocalFactorPort& port = *manager;
            EXPECT_FALSE(port.isSecondaryLfInit());
            const RetCode result =
                throughPort ? port.beginReplicaLfVerification(*alpha, run().engine(), row.primary,
                                                             VornObjectParameter::VOMP_NONE)
                            : manager->getReplica().beginReplicaLfVerification(*alpha, run().engine(), row.primary,
                                                                              VornObjectParameter::VOMP_NONE);
            EXPECT_EQ(result, row.result);
            const auto pf = manager->getPersonalFactorRecord();
            const bool atAlpha =
                pf && pf->getSpRecordBySpid(chars("alpha"), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
            EXPECT_EQ(atAlpha, row.created);
            EXPECT_EQ(manager->getReplica().isSecondaryLfInit(), row.created);
            EXPECT_EQ(port.isSecondaryLfInit(), row.created);
        }
    }
}

}  // namespace
}  // namespace vorn
