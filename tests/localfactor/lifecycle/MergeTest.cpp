#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;

// The current personal factor (under "1234") at "home" and "beta", with a
// comfort factor linked; the incoming one (under "9999") at "gamma" and "beta".
class MergeFactor : public test::ControlTest {
public:
    void setUp(bool incomingFirst) {
        auto incomingAt = [this] {
            auto incoming = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "pf-in");
            for (const char* spid : {"gamma", "beta"}) {
                addProvider(*incoming, spid, reference(otherInit, "9999", "pf-in"))->setReferenceId(3);
            }
        };
        if (incomingFirst) {
            incomingAt();
        }
        personalAt({"home", "beta"});
        auto comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, "cf");
        if (!incomingFirst) {
            incomingAt();
        }
        const std::int32_t pf = incomingFirst ? 1 : 0;
        const std::int32_t cf = pf + 1;
        memoryRecord().getLFRecord()[static_cast<std::size_t>(pf)]->setAlternativeLf(cf);
        comfort->setAlternativeLf(pf);
        for (const char* spid : {"home", "beta", "gamma"}) {
            addIdentity(spid);
        }
    }
    VornReturnCode merge(VornLocalFactorMain& manager) {
        VornLocalFactorExchange incoming;
        incoming.setLfId(std::string("pf-in"));
        VornLocalFactorExchange current;
        current.setLfId(std::string(PF_ID));
        auto identity = manager.findRecord(chars("home"));
        return manager.getUtils().mergePersonalFactor(incoming, digest("9999"), current, digest("1234"), *identity,
                                                      run().engine(), std::nullopt);
    }
    Bytes otherInit = Bytes(16, 0x77);
};

TEST_F(MergeFactor, TheIncomingFactorTakesOverTheServersAndThePlace) {
    for (const bool incomingFirst : {false, true}) {
        SCOPED_TRACE(incomingFirst ? "incoming before" : "incoming after");
        store->getLf().clear();
        store->getMemory().clear();
        servers->asked.clear();
        setUp(incomingFirst);
        servers->verdicts = {{"gamma", RetCode::VORN_RC_OK}, {"beta", RetCode::VORN_RC_OK}};
        auto manager = controlManager();
        EXPECT_EQ(merge(*manager), RetCode::VORN_RC_OK);
        ASSERT_FALSE(servers->asked.empty());
        EXPECT_EQ(servers->asked[0].value, otherInit);  // proved with its own secret
        const auto& records = memoryRecord().getLFRecord();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(memoryRecord().getTmpLfRecord().size(), 2u);
        const auto& pf = *records[0];
        EXPECT_EQ(pf.getLfId(), std::optional<std::string>("pf-in"));
        EXPECT_EQ(records[1]->getLfId(), std::optional<std::string>("cf"));
        EXPECT_EQ(pf.getAlternativeLf(), 1);
        EXPECT_EQ(records[1]->getAlternativeLf(), 0);
        // gamma and beta keep the incoming reference; home's reopens under the incoming code.
        ASSERT_EQ(pf.getSpRecordList().size(), 3u);
        const auto home = pf.getSpRecordBySpid(chars("home"), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        ASSERT_TRUE(home);
        EXPECT_EQ(home->getReferenceId(), 7);
        EXPECT_EQ(open(*home->getReferenceAuthValue(), "9999", "pf-in"), init);
        const auto beta = pf.getSpRecordBySpid(chars("beta"), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        EXPECT_EQ(beta->getReferenceId(), 3);
        EXPECT_EQ(open(*beta->getReferenceAuthValue(), "9999", "pf-in"), otherInit);
    }
}

TEST_F(MergeFactor, ARefusedProofOrABrokenReferenceLeavesTheListAsItWas) {
    setUp(false);
    servers->verdicts = {{"gamma", RetCode::VORN_RC_KO}};
    auto manager = controlManager();
    EXPECT_EQ(merge(*manager), RetCode::VORN_RC_KO);
    EXPECT_EQ(memoryRecord().getLFRecord().size(), 3u);
    EXPECT_EQ(memoryRecord().getLFRecord()[0]->getLfId(), std::optional<std::string>(PF_ID));

    memoryRecord().getLFRecord()[0]->getSpRecord(0)->setReferenceAuthValue(Bytes{1, 2});
    servers->verdicts = {{"beta", RetCode::VORN_RC_OK}};
    auto again = controlManager();
    EXPECT_EQ(merge(*again), RetCode::VORN_RC_ERR);
    EXPECT_EQ(memoryRecord().getLFRecord().size(), 3u);
    EXPECT_EQ(memoryRecord().getLFRecord()[0]->getLfId(), std::optional<std::string>(PF_ID));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

using test::chars;

class RfAcknowledgement : public test::ControlTest {
public:
    RfAcknowledgement() {
        auto replica = addFactor(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        for (const char* spid : {"home", "beta"}) {
            addProvider(*replica, spid)->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        }
    }
    void receive(EOPTypeName type, const std::vector<std::string>& spids, bool withFlag = true) {
        auto record = std::make_shared<VornCoreActionRecord>();
        record->setObjectType(type);
        record->setAction(VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK);
        if (withFlag) {
            record->addActionParameter(VornObjectParameter::VOMP_USE_REPLICA_FACTOR);
        }
        for (const auto& spid : spids) {
            record->addActionParameter(VornObjectParameter::VOMP_SYNC_LF_SPID, chars(spid));
        }
        run().engine().addActionInputRecord(record);
    }
};

TEST_F(RfAcknowledgement, AnAcknowledgementMustListEveryServerOfTheReplicaFactor) {
    struct Row {
        const char* name;
        std::vector<std::string> spids;
        bool flag;
        bool accepted;
    };
    const Row rows[] = {
        {"every server and one more", {"beta", "home", "extra"}, true, true},
        {"one missing", {"home"}, true, false},
        {"none listed", {}, true, false},
        {"without the replica-factor flag", {"home", "beta"}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        run().engine().setAllActionInputRecords({});
        receive(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, row.spids, row.flag);
        auto manager = controlManager();
        if (row.accepted) {
            EXPECT_TRUE(manager->getUtils().checkRfAck(run().engine()));
        } else {
            EXPECT_THROW(manager->getUtils().checkRfAck(run().engine()), UnsupportedOperationException);
        }
    }
    // Records of another object type are not acknowledgements.
    run().engine().setAllActionInputRecords({});
    receive(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_LINK, {});
    EXPECT_FALSE(controlManager()->getUtils().checkRfAck(run().engine()));
    EXPECT_FALSE(controlManager()->getUtils().checkRfSync(run().engine()));
}

TEST_F(RfAcknowledgement, TheOwnAcknowledgementIsSentAgainInLaterRounds) {
    auto manager = controlManager();
    auto& utils = manager->getUtils();
    utils.addFromRfAckBuffer(run().engine());  // nothing buffered yet: an empty record, which the engine drops
    EXPECT_TRUE(run().engine().getAllActionOutputRecords().empty());
    auto ack = std::make_shared<VornCoreActionRecord>();
    ack->setAction(VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK);
    run().engine().addActionOutputRecord(ack);
    utils.setRfAckBuffer(run().engine());
    utils.addFromRfAckBuffer(run().engine());  // already there: not twice
    EXPECT_EQ(run().engine().getAllActionOutputRecords().size(), 1u);
    run().engine().cleanOutputActionRecord();
    utils.addFromRfAckBuffer(run().engine());
    ASSERT_EQ(run().engine().getAllActionOutputRecords().size(), 1u);
    EXPECT_EQ(run().engine().getAllActionOutputRecords()[0], ack);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;

class ReplicaWorker : public test::ControlTest {
public:
    std::shared_ptr<VornCoreIdRecord> home = addIdentity("home");
};

TEST_F(ReplicaWorker, AServersRemovalTakesOnlyTheFactorsLeftWithoutServers) {
    auto manager = controlManager();
    EXPECT_EQ(manager->getReplica().removeServiceProvider(*home), RetCode::VORN_RC_NTD);
    auto pf = personalAt({"home", "beta"});
    auto cf = addFactor(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf");
    addProvider(*cf, "home")->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    pf->setAlternativeLf(1);
    cf->setAlternativeLf(0);
    auto again = controlManager();
    EXPECT_EQ(again->getReplica().removeServiceProvider(*home), RetCode::VORN_RC_OK);
    ASSERT_EQ(memoryRecord().getLFRecord().size(), 1u);
    EXPECT_EQ(memoryRecord().getTmpLfRecord().size(), 1u);
    EXPECT_EQ(pf->getSpRecordList().size(), 1u);
    EXPECT_EQ(pf->getAlternativeLf(), VornLocalFactorMain::NOT_FOUND);
    EXPECT_TRUE(again->isSpRecordRemoved());
}

TEST_F(ReplicaWorker, TheServersStatusesAreReadAndEachOkIsConfirmed) {
    auto pf = personalAt({"home"});
    auto manager = controlManager();
    manager->getTimeLock()[0]->setSpFailureCount(1);
    auto answer = std::make_shared<VornCoreActionRecord>();
    answer->addStatusParameter(VornObjectParameter::VO_PROF_LF_STATUS, RetCode::VORN_RC_OK);
    answer->addStatusParameter(VornObjectParameter::VO_PROF_LF_STATUS, RetCode::VORN_RC_KO);
    run().engine().setActionInputRecord(answer);
    EXPECT_EQ(manager->getReplica().readReplicaLfVerdicts(*home, run().engine(), VornObjectParameter::VOMP_NONE),
              RetCode::VORN_RC_KO);
    EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 0);  // the OK was confirmed
    // The newest init id names the reference of the link's server.
    EXPECT_FALSE(manager->getReplica().isReplicaLocalFactor(*home));
    manager->setInitPersonalFactorReferenceId({2, 7});
    EXPECT_TRUE(manager->getReplica().isReplicaLocalFactor(*home));
    // The picture keyboard is always there; the headless device has nothing else.
    EXPECT_TRUE(manager->getReplica().isLfTechnologySupported(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD));
    EXPECT_FALSE(manager->getReplica().isLfTechnologySupported(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE));
}

}  // namespace
}  // namespace vorn
