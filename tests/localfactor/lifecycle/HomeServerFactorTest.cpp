/*
 * Tests what happens after the personal factor was recovered at one server and the home server
 * still needs its reference: createLocalFactorHome makes an extra run to home, takes the reference
 * id from the answer and seals home's session secret under the secret held in the temporary
 * record. A home that can't be reached is passed over quietly, while other errors reach the
 * caller. A second group feeds sync records to doUpdateSyncVuxLfReference, which gathers secrets
 * and ids in the control for a later createLocalFactor on the same manager.
 */
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "core/records/VornCoreActionParameter.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"
#include "foundation/text/NumberFormatException.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using ObjParam = VornObjectParameter;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;

// Lies five seconds before T0, so a reference stamped with T0 instead of the revocation time would
// fail the check.
constexpr std::int64_t REVOKED_AT = test::T0 - 5000;

// The user recovered the personal factor at "alpha"; "home" is the home server.
class HomeFactor : public test::ControlTest {
public:
    HomeFactor() {
        personalAt({"alpha"});
        auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        // The buffer holds the new code "2468", while alpha's reference still opens with "1234";
        // the two codes show which secret a reference was made from. The entry has to sit at index
        // 0, the index of the personal factor.
        tmp->setLocalFactorSecret(digest("2468"), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD,
                                  LocalFactorIndex::PERSONAL_FACTOR);
        memoryRecord().getTmpLfRecord().push_back(tmp);
        addIdentity("alpha");
        home = addIdentity("home", 60, 2);
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
    }

    // Builds a server's answer with one parameter per pair. The ids travel as text and are turned
    // into numbers later, so a malformed one can be passed in.
    static std::shared_ptr<VornCoreActionRecord> initIds(
        const std::vector<std::pair<std::string, std::string>>& ids) {
        auto record = std::make_shared<VornCoreActionRecord>();
        for (const auto& [item, id] : ids) {
            record->addActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID, chars(item), chars(id));
        }
        return record;
    }
    // The revocation time is set before the call, because it ends up as the timestamp of home's
    // new reference.
    void createAtHome() {
        auto manager = controlManager();
        manager->setLfRevocation(true);
        manager->setLfRevocationTimeStamp(REVOKED_AT);
        manager->createLocalFactorHome(*home, run().engine(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    }
    const VornLocalFactorBaseRecord& personal() { return *memoryRecord().getLFRecord().at(0); }

    std::shared_ptr<VornCoreIdRecord> home;
};

TEST_F(HomeFactor, TheHomeServersIdGivesTheFactorAReferenceUnderTheBufferedSecret) {
    servers->homeAnswer = {initIds({{"VPO/LocalFactor", "41"}})};
    createAtHome();
    EXPECT_EQ(servers->homeRequests, std::vector<std::string>{"home"});
    ASSERT_EQ(personal().getSpRecordList().size(), 2u);
    const auto& provider = *personal().getSpRecord(1);
    EXPECT_EQ(provider.getSpid(), chars("home"));
    EXPECT_EQ(provider.getVuxUrl(), std::optional<std::string>("https://home/VUX/services/R3"));
    EXPECT_EQ(provider.getAuthVectorType(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    EXPECT_EQ(provider.getExtObjectType(), EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    EXPECT_EQ(provider.getLocalFactorType(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    EXPECT_EQ(provider.getReferenceId(), 41);
    EXPECT_EQ(provider.getNewReferenceTimeStamp(), REVOKED_AT);
    ASSERT_TRUE(provider.getTimeLock());
    EXPECT_EQ(provider.getTimeLock()->getLockDelay(), 60);
    // The reference opens, under the code just entered, to the init secret of the home server's session.
    ASSERT_TRUE(provider.getReferenceAuthValue());
    EXPECT_EQ(open(*provider.getReferenceAuthValue(), "2468", PF_ID),
              VornCoreMath::doLfInitSecret(test::ServerScript::sessionKey(), "HmacSHA256", "UTF-8", 128));
    // The other servers learn of it.
    EXPECT_EQ(workers->announced, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
    // The first server's reference is untouched.
    EXPECT_EQ(open(*personal().getSpRecord(0)->getReferenceAuthValue(), "1234", PF_ID), init);
}

TEST_F(HomeFactor, OnlyPersonalFactorIdsAreTaken) {
    // Three answers that carry no usable id: a comfort item, an unknown item and an empty record.
    // The run still takes place once, but the factor keeps its single provider.
    servers->homeAnswer = {initIds({{"VPO/ComfortFactor", "42"}}), initIds({{"VPO/Unknown", "43"}}),
                           std::make_shared<VornCoreActionRecord>()};
    createAtHome();
    EXPECT_EQ(servers->homeRequests.size(), 1u);
    EXPECT_EQ(personal().getSpRecordList().size(), 1u);
    EXPECT_TRUE(workers->announced.empty());
}

TEST_F(HomeFactor, AnUnreachableHomeServerChangesNothingAndEndsQuietly) {
    // Two exception types with the same message both mean that home could not be reached.
    const std::vector<std::function<void()>> failures = {
        [] { throw NetworkOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR)); },
        [] { throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR)); },
    };
    for (const auto& failure : failures) {
        servers->homeAnswer = {initIds({{"VPO/LocalFactor", "41"}})};
        servers->homeFailure = failure;
        EXPECT_NO_THROW(createAtHome());
        EXPECT_EQ(personal().getSpRecordList().size(), 1u);
        EXPECT_TRUE(workers->announced.empty());
    }
    EXPECT_EQ(servers->homeRequests.size(), 2u);
}

TEST_F(HomeFactor, AnotherFailureOfTheHomeRunReachesTheCaller) {
    // This has the same type as the second failure above, yet it must not be swallowed, so the
    // type alone can't decide what counts as unreachable.
    servers->homeFailure = [] { unsupported(); };
    EXPECT_THROW(createAtHome(), UnsupportedOperationException);
    servers->homeFailure = nullptr;
    // "4x1" is not a number, and the parse error leaves the provider list at one entry, with no
    // half-made record for home.
    servers->homeAnswer = {initIds({{"VPO/LocalFactor", "4x1"}})};
    EXPECT_THROW(createAtHome(), NumberFormatException);
    EXPECT_EQ(personal().getSpRecordList().size(), 1u);
}

TEST_F(HomeFactor, WithoutABufferedSecretNothingIsStored) {
    // With the secret gone from the buffer there is nothing to seal the reference with, so home's
    // valid id 41 is dropped.
    memoryRecord().getTmpLfRecord().at(0)->resetLocalFactorSecret();
    servers->homeAnswer = {initIds({{"VPO/LocalFactor", "41"}})};
    createAtHome();
    EXPECT_EQ(personal().getSpRecordList().size(), 1u);
    EXPECT_TRUE(workers->announced.empty());

    // The same on the nested control directly: "not given".
    run().engine().setAllActionInputRecords(servers->homeAnswer);
    auto manager = controlManager();
    EXPECT_EQ(manager->getControl().finishAddThePersonalFactor(*home, run().engine()), RetCode::VORN_RC_NAU);
    EXPECT_EQ(personal().getSpRecordList().size(), 1u);
}

TEST_F(HomeFactor, WithoutAHomeServerNoRunIsMade) {
    memoryRecord().setHomeSpid(std::nullopt);
    memoryRecord().setHomeVuxR3Url(std::nullopt);
    createAtHome();
    EXPECT_TRUE(servers->homeRequests.empty());
    EXPECT_EQ(servers->runs, 0);
}

// --- init values a server sends when an identity is initialised

class SyncValues : public test::ControlTest {
public:
    static std::shared_ptr<VornCoreActionRecord> record() { return std::make_shared<VornCoreActionRecord>(); }
    // vux() adds a secret as bytes, id() a reference id as text; a record may hold several of
    // either.
    static void vux(VornCoreActionRecord& r, const std::string& item, const Bytes& secret) {
        r.addActionParameter(ObjParam::VOMP_SYNC_LF_VUX_REFERENCE, chars(item), OptBytes(secret));
    }
    static void id(VornCoreActionRecord& r, const std::string& item, const std::string& value) {
        r.addActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID, chars(item), chars(value));
    }
};

TEST_F(SyncValues, SecretsAndIdsOfBothFactorsAreCollected) {
    auto first = record();
    vux(*first, "VPO/LocalFactor", Bytes(16, 0x01));
    id(*first, "VPO/LocalFactor", "3");
    id(*first, "VPO/LocalFactor", "7");
    // This record has no comfort secret, yet the comfort id counts: a secret for the personal
    // factor is enough for the ids of both to be read.
    id(*first, "VPO/ComfortFactor", "9");
    vux(*first, "VPO/ReplicaFactor", Bytes(16, 0x0E));
    id(*first, "VPO/ReplicaFactor", "99");
    auto withoutSecret = record();
    id(*withoutSecret, "VPO/LocalFactor", "50");  // not looked at: no secret in the record
    auto second = record();
    // Item names match in either letter case: this one replaces the 0x01 secret of the first
    // record.
    vux(*second, "vpo/localfactor", Bytes(16, 0x02));  // the later secret of an item replaces the earlier one
    vux(*second, "VPO/ComfortFactor", Bytes(16, 0x03));
    id(*second, "VPO/LocalFactor", "11");
    run().engine().setAllActionInputRecords({first, withoutSecret, second});

    auto manager = controlManager();
    manager->doUpdateSyncVuxLfReference(run().engine());
    const VornLocalFactorControl& control = manager->getControl();
    EXPECT_TRUE(control.isSyncVuxPersonalFactorReferenceSet());
    EXPECT_TRUE(control.isSyncVuxComfortFactorReferenceSet());
    // 3 and 7 come from the first record and 11 from the third, in order; 50 is left out with its
    // record.
    EXPECT_EQ(control.getSyncPersonalFactorInitReferenceIds(), (std::vector<std::int32_t>{3, 7, 11}));
    EXPECT_EQ(control.getSyncComfortFactorInitReferenceIds(), (std::vector<std::int32_t>{9}));

    // A creation at a new server uses the last secret and the last id.
    personalAt({"alpha"});
    addIdentity("alpha");
    auto beta = addIdentity("beta");
    servers->verdicts = {{"alpha", RetCode::VORN_RC_OK}};
    io->answers = {code("1234")};
    run().engine().setSpid(beta->getSpid());
    // The collected values belong to one manager's control, so the new manager reads the engine's
    // records again before it creates.
    auto creator = controlManager();
    creator->doUpdateSyncVuxLfReference(run().engine());
    const VornLocalFactorIndex result = creator->createLocalFactor(
        *beta, run().engine(), 0, ObjParam::VOMP_USE_PERSONAL_FACTOR, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, ObjParam::VOMP_NONE);
    ASSERT_EQ(result.getStatus(), RetCode::VORN_RC_OK);
    const auto provider = memoryRecord().getLFRecord().at(0)->getSpRecordBySpid(chars("beta"),
                                                                               VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->getReferenceId(), 11);
    // The synced secret itself is sealed, where a creation without one seals the secret derived
    // from the session.
    EXPECT_EQ(open(*provider->getReferenceAuthValue(), "1234", PF_ID), Bytes(16, 0x02));
}

TEST_F(SyncValues, NothingIsTakenWithoutASecretAndABadIdRaises) {
    auto ids = record();
    id(*ids, "VPO/LocalFactor", "3");
    run().engine().setAllActionInputRecords({ids});
    auto manager = controlManager();
    manager->doUpdateSyncVuxLfReference(run().engine());
    EXPECT_FALSE(manager->getControl().isSyncVuxPersonalFactorReferenceSet());
    EXPECT_TRUE(manager->getControl().getSyncPersonalFactorInitReferenceIds().empty());

    auto bad = record();
    vux(*bad, "VPO/LocalFactor", Bytes(16, 0x01));
    // The record has a secret, so its ids are read and "seven" raises; without one it would be
    // passed over like the first.
    id(*bad, "VPO/LocalFactor", "seven");
    run().engine().setAllActionInputRecords({bad});
    EXPECT_THROW(manager->doUpdateSyncVuxLfReference(run().engine()), NumberFormatException);
}

TEST(IsIdIncluded, FindsOnlyListedIds) {
    using LfControl = VornLocalFactorControl;
    EXPECT_TRUE(LfControl::isIdIncluded({3, 7}, 7));
    EXPECT_TRUE(LfControl::isIdIncluded({3, 7}, 3));
    EXPECT_FALSE(LfControl::isIdIncluded({3, 7}, 5));
    EXPECT_FALSE(LfControl::isIdIncluded({}, 0));
    // NOT_FOUND gets no special treatment: it is found if the list has it.
    EXPECT_TRUE(LfControl::isIdIncluded({VornLocalFactorMain::NOT_FOUND}, VornLocalFactorMain::NOT_FOUND));
}

}  // namespace
}  // namespace vorn
