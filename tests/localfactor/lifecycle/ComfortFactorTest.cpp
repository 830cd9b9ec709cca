/*
 * Exercises how a second factor, kept beside the personal one, is added, removed and later
 * registered at a further server, against scripted dialogs and servers. A test queues the dialog
 * answers in the order they are asked for, first the personal factor's code and then the new
 * factor, sets which servers answer, and calls a control manager. The outcome is read from the
 * memory record, where the factor list and its buffer list change together and getAlternativeLf
 * links two factors by list index. The last test splits registration in two: one call sends the
 * request, another stores the server's answer.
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

// The personal factor at "home" (the home server, which proves it) and "beta".
class ComfortFactors : public test::ControlTest {
public:
    // The order matters: "home" becomes provider 0 of the personal factor and "beta" provider 1,
    // which the locked row further down relies on.
    ComfortFactors() {
        personalAt({"home", "beta"});
        addIdentity("home");
        addIdentity("beta");
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
        servers->verdicts = {{"home", RetCode::VORN_RC_OK}, {"beta", RetCode::VORN_RC_OK}};
    }
    static std::shared_ptr<VornLocalFactorExchange> registered(Tech technology, const std::string& secret = "") {
        auto answer = code(secret, technology);
        answer->setLfDisplayName(std::string("my device"));
        answer->setBioVerificationOk(technology == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID);
        return answer;
    }
    const VornLocalFactorMemRecord::LfRecords& factors() { return memoryRecord().getLFRecord(); }
    std::size_t buffers() { return memoryRecord().getTmpLfRecord().size(); }
};

TEST_F(ComfortFactors, ABiometricFactorIsAddedAndRemovedWithoutReferenceTraffic) {
    io->technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID};
    io->answers = {code("1234"), registered(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, "bio")};
    auto manager = controlManager();
    EXPECT_TRUE(manager->allowAddComfortFactor());
    EXPECT_EQ(manager->addComfortFactor(run()), RetCode::VORN_RC_OK);
    ASSERT_EQ(factors().size(), 2u);
    EXPECT_EQ(buffers(), 2u);
    EXPECT_EQ(factors()[0]->getAlternativeLf(), 1);
    EXPECT_EQ(factors()[1]->getAlternativeLf(), 0);
    EXPECT_EQ(factors()[1]->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID);
    // A biometric factor gets no provider records, which is why no server is sent a comfort
    // request below.
    EXPECT_TRUE(factors()[1]->getSpRecordList().empty());
    EXPECT_EQ(servers->asked.size(), 1u);  // the personal factor was proved at home
    EXPECT_TRUE(servers->comfortRequests.empty());
    EXPECT_TRUE(manager->isAvailableComfortFactor());
    EXPECT_FALSE(manager->allowAddComfortFactor());
    EXPECT_EQ(manager->getControl().getPrimaryBioLfVerification(), RetCode::VORN_RC_OK);

    auto again = controlManager();
    EXPECT_EQ(again->removeComfortFactor(run()), RetCode::VORN_RC_OK);
    ASSERT_EQ(factors().size(), 1u);
    EXPECT_EQ(buffers(), 1u);
    // Index 1 is gone once the list has one entry, so a link left at 1 would point past its end.
    EXPECT_EQ(factors()[0]->getAlternativeLf(), VornLocalFactorMain::NOT_FOUND);
    EXPECT_TRUE(servers->comfortRequests.empty());
    EXPECT_EQ(again->removeComfortFactor(run()), RetCode::VORN_RC_KO);  // nothing left to remove
}

TEST_F(ComfortFactors, ABluetoothFactorGetsReferencesAtTheReachableServers) {
    // One of two servers fails, yet the add returns OK: a single stored reference is enough to
    // keep the factor.
    servers->comfortUnreachable = {"beta"};
    io->technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE};
    io->answers = {code("1234"), registered(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "device-key")};
    auto manager = controlManager();
    EXPECT_EQ(manager->addComfortFactor(run()), RetCode::VORN_RC_OK);
    ASSERT_EQ(factors().size(), 2u);
    const auto& comfort = *factors()[1];
    ASSERT_EQ(comfort.getSpRecordList().size(), 1u);
    const auto& provider = *comfort.getSpRecord(0);
    EXPECT_EQ(provider.getSpid(), chars("home"));
    EXPECT_EQ(provider.getAuthVectorType(), VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    EXPECT_EQ(provider.getReferenceId(), 12);
    EXPECT_EQ(provider.getLocalFactorType(), Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    // The reference opens under the device's secret to the init secret of that server's session.
    EXPECT_EQ(open(*provider.getReferenceAuthValue(), "device-key", *comfort.getLfId()),
              VornCoreMath::doLfInitSecret(test::ServerScript::sessionKey(), "HmacSHA256", "UTF-8", 128));
    EXPECT_EQ(servers->comfortRequests,
              (std::vector<std::pair<std::string, std::string>>{{"home", "CreateComfortFactorReference"},
                                                                {"beta", "CreateComfortFactorReference"}}));
    EXPECT_EQ(factors()[0]->getAlternativeLf(), 1);

    // Removing it tells every server it knows; an unreachable one is reported after the local removal.
    servers->comfortRequests.clear();
    // Home is the one server with a comfort record, so a single request goes out and beta is not
    // asked. Its failure gives SCE, but the factor and the link are removed all the same.
    servers->comfortUnreachable = {"home"};
    auto again = controlManager();
    EXPECT_EQ(again->removeComfortFactor(run()), RetCode::VORN_RC_SCE);
    EXPECT_EQ(factors().size(), 1u);
    EXPECT_EQ(factors()[0]->getAlternativeLf(), VornLocalFactorMain::NOT_FOUND);
    EXPECT_EQ(servers->comfortRequests,
              (std::vector<std::pair<std::string, std::string>>{{"home", "RemoveComfortFactorReference"}}));
}

// With no reference stored at either server the add is undone, link included, and SCE is returned.
// One success out of two gives OK, none out of two gives this.
TEST_F(ComfortFactors, APossessionFactorNoServerTookIsNotKept) {
    servers->comfortUnreachable = {"home", "beta"};
    io->technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG};
    io->answers = {code("1234"), registered(Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG, "tag")};
    auto manager = controlManager();
    EXPECT_EQ(manager->addComfortFactor(run()), RetCode::VORN_RC_SCE);
    EXPECT_EQ(factors().size(), 1u);
    EXPECT_EQ(factors()[0]->getAlternativeLf(), VornLocalFactorMain::NOT_FOUND);
}

TEST_F(ComfortFactors, ALinkedPossessionFactorWithoutReferencesCanStillBeRemoved) {
    auto comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf-0001");
    // The state is built by hand: 1 is the index of the factor just added behind the personal one,
    // and it has no provider records. Removal then has no server to tell, so it ends with OK and
    // not SCE.
    factors()[0]->setAlternativeLf(1);
    comfort->setAlternativeLf(0);
    auto manager = controlManager();
    EXPECT_EQ(manager->removeComfortFactor(run()), RetCode::VORN_RC_OK);
    EXPECT_EQ(factors().size(), 1u);
    EXPECT_TRUE(servers->comfortRequests.empty());
}

// Each row must be refused before the new factor's dialog opens, so comfortDialogs is 0
// throughout. The locked and the cancelled row leave proved true, so their result can't come from
// the server's verdict.
TEST_F(ComfortFactors, RefusalsOfTheAddition) {
    struct Row {
        const char* name;
        std::vector<Tech> technologies;
        bool locked;
        bool proved;
        bool cancel;
        RetCode result;
        std::int32_t comfortDialogs;
    };
    const Row rows[] = {
        {"the device offers none", {}, false, true, false, RetCode::VORN_RC_NAU, 0},
        {"locked somewhere", {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID}, true, true, false, RetCode::VORN_RC_LLF,
         0},
        {"the personal factor is refused", {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID}, false, false, false,
         RetCode::VORN_RC_NAU, 0},
        {"the personal factor is cancelled", {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID}, false, true, true,
         RetCode::VORN_RC_NAU, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->getLf().clear();
        personalAt({"home", "beta"});
        io->offered.clear();
        io->technologies = row.technologies;
        servers->verdicts = {{"home", row.proved ? RetCode(RetCode::VORN_RC_OK) : RetCode(RetCode::VORN_RC_KO)}};
        if (row.locked) {
            // Provider 1 is beta. One failure stamped T0 is enough to lock it, and a lock there
            // stops the add with LLF even though home is free and would accept.
            auto& lock = *factors()[0]->getSpRecord(1)->getTimeLock();
            lock.setSpFailureCount(1);
            lock.setLastAttempTime(test::T0);
        }
        io->answers = {row.cancel ? test::FactorIO::cancelled() : code("1234"),
                       registered(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID)};
        auto manager = controlManager();
        EXPECT_EQ(manager->addComfortFactor(run()), row.result);
        EXPECT_EQ(factors().size(), 1u);
        EXPECT_EQ(static_cast<std::int32_t>(io->offered.size()), row.comfortDialogs);
    }
    store->getLf().clear();
    // The list is not empty here, but a replica factor does not count as a personal one, so the
    // add ends with NTD.
    addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
    EXPECT_EQ(controlManager()->addComfortFactor(run()), RetCode::VORN_RC_NTD);  // no personal factor
}

// During a run, a possession factor used at a server that does not know it
// yet is proved elsewhere and registered there when the server answers.
TEST_F(ComfortFactors, APossessionFactorIsRegisteredAtANewServerInARun) {
    auto comfort = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "cf-0001");
    // Home holds init sealed under "device-key" and the factor id; opening it with the entered
    // secret yields the value that is sent to home as proof below.
    auto provider = addProvider(*comfort, "home", reference(init, "device-key", "cf-0001"));
    provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    provider->setReferenceId(9);
    factors()[0]->setAlternativeLf(1);
    comfort->setAlternativeLf(0);
    auto delta = addIdentity("delta");
    run().engine().setSpid(chars("delta"));
    auto manager = controlManager();
    const auto entry = code("device-key", Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE);
    entry->setLocalFactorSecret(digest("device-key"));
    EXPECT_TRUE(manager->getControl().isNewComfortFactor(*delta, 1, *entry));
    // This step proves the factor at home and puts the create request into the output. The record
    // for delta follows in finishAddTheComfortFactor, which needs the id from delta's answer.
    EXPECT_EQ(manager->getControl().addTheComfortFactor(run().engine(), 1, *entry), RetCode::VORN_RC_OK);
    ASSERT_EQ(servers->asked.size(), 1u);
    // An item name is the type, "##" and the stored reference id, here 9.
    EXPECT_EQ(servers->asked[0].item, "VPO/ComfortFactor##9");
    EXPECT_EQ(servers->asked[0].value, init);
    EXPECT_EQ(run().engine().getActionOutputRecord().getAction(), VornObjectMethod::VOM_CREATE_COMFORT_FACTOR_REFERENCE);

    auto answer = std::make_shared<VornCoreActionRecord>();
    answer->addActionParameter(ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID, chars("VPO/ComfortFactor"), chars("21"));
    run().engine().setActionInputRecord(answer);
    // The entered secret is not passed again, so the first step must have kept it: the new
    // reference has to open with "device-key".
    manager->finishAddTheComfortFactor(*delta, run().engine());
    const auto added = comfort->getSpRecordBySpid(chars("delta"), VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->getReferenceId(), 21);
    EXPECT_EQ(open(*added->getReferenceAuthValue(), "device-key", "cf-0001"),
              VornCoreMath::doLfInitSecret(Bytes(32, 0x5A), "HmacSHA256", "UTF-8", 128));
    // Delta counts as new until a comfort record for it exists: true before the two steps, false
    // now.
    EXPECT_FALSE(manager->getControl().isNewComfortFactor(*delta, 1, *entry));
}

}  // namespace
}  // namespace vorn
