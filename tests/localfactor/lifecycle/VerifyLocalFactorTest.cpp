/*
 * Follows a local factor verification on the device, from the prompt to the authentication vector
 * handed to the engine. A knowledge or possession factor opens its stored reference and sends the
 * result with a reference id, and the return code stays UNKNOWN because the server decides.
 * Biometric factors are decided on the device and send no vector. Around this path the tests check
 * the lock, the failure counters, the effect of server versions and the matching of init ids.
 * Prompt answers are queued in io before verify is called, and vectors pile up on the engine until
 * a test cleans them.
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

class VerifyFactor : public test::ControlTest {
public:
    // The last argument of verifyLocalFactor is fixed to false here. The test that answers a
    // comfort factor with the picture keyboard needs true and calls the manager directly.
    VornReturnCode verify(VornLocalFactorMain& manager, ObjParam method = ObjParam::VOMP_USE_PERSONAL_FACTOR,
                          bool skipLockCheck = false) {
        return manager.verifyLocalFactor(*identity, run().engine(), method, skipLockCheck, false);
    }
    std::shared_ptr<VornCoreIdRecord> identity = addIdentity("alpha");
};

// The right code, a wrong one and an empty one all give a 16-byte value and the same return code.
// The content alone differs: it equals init for "1234" and not for the other two.
TEST_F(VerifyFactor, TheRightCodeSendsTheInitSecretAndAWrongOneOtherBytes) {
    struct Row {
        const char* entered;
        bool opensToInit;
    };
    for (const Row row : {Row{"1234", true}, Row{"1235", false}, Row{"", false}}) {
        SCOPED_TRACE(row.entered);
        store->getLf().clear();
        personalAt({"alpha"});
        // Vectors of the previous row would still be on the engine, and the check for exactly one
        // vector would fail.
        run().engine().cleanInputAuthVector();
        io->answers = {code(row.entered)};
        auto manager = controlManager();
        EXPECT_EQ(verify(*manager), RetCode::VORN_RC_UNKNOWN);  // the server decides
        ASSERT_EQ(vectors().size(), 1u);
        const auto& vector = *vectors().front();
        EXPECT_EQ(vector.getType(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        EXPECT_EQ(vector.getSecondaryIndex(), 7);
        ASSERT_TRUE(vector.getAuthValue());
        EXPECT_EQ(vector.getAuthValue()->size(), 16u);
        // This compares the outcome of the equality with the flag, so the wrong codes are checked
        // for not giving init as well.
        EXPECT_EQ(*vector.getAuthValue() == init, row.opensToInit);
        EXPECT_TRUE(hasOutput(ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE));
        // The failure is counted before the value leaves; only the server's success clears it.
        EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 1);
    }
}

TEST_F(VerifyFactor, AReferenceThatCannotBeOpenedSendsTheDecoy) {
    auto factor = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, PF_ID);
    // These five bytes are no reference that a code could open. The verification hides this: it
    // still sends 16 bytes with the stored id 3 and returns UNKNOWN, as it would for a wrong code.
    addProvider(*factor, "alpha", Bytes{1, 2, 3, 4, 5})->setReferenceId(3);
    io->answers = {code("1234")};
    auto manager = controlManager();
    EXPECT_EQ(verify(*manager), RetCode::VORN_RC_UNKNOWN);
    ASSERT_EQ(vectors().size(), 1u);
    ASSERT_TRUE(vectors().front()->getAuthValue());
    EXPECT_EQ(vectors().front()->getAuthValue()->size(), 16u);
    EXPECT_EQ(vectors().front()->getSecondaryIndex(), 3);
    EXPECT_EQ(io->lockDisplays, 0);
}

TEST_F(VerifyFactor, ALockedFactorAnswersLlfWithTheLockVectorAndAsksNobody) {
    auto factor = personalAt({"alpha"});
    auto& lock = *factor->getSpRecord(0)->getTimeLock();
    // One failure with its last attempt at T0 is enough for the factor to count as locked in this
    // run.
    lock.setSpFailureCount(1);
    lock.setLastAttempTime(test::T0);
    io->answers = {code("1234")};
    auto manager = controlManager();
    EXPECT_EQ(verify(*manager), RetCode::VORN_RC_LLF);
    // An answer was queued, yet the prompt is not reached, because the lock is checked first.
    EXPECT_EQ(io->questions, 0);
    EXPECT_EQ(io->lockDisplays, 1);
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(vectors().front()->getType(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    // The letters LLF take the place of a secret, and the reference id 7 still tells which
    // reference is locked.
    EXPECT_EQ(vectors().front()->getAuthValue(), (Bytes{'L', 'L', 'F'}));
    EXPECT_EQ(vectors().front()->getSecondaryIndex(), 7);

    // The identity link skips the lock check and still verifies.
    run().engine().cleanInputAuthVector();
    EXPECT_EQ(verify(*manager, ObjParam::VOMP_USE_PERSONAL_FACTOR, true), RetCode::VORN_RC_UNKNOWN);
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(*vectors().front()->getAuthValue(), init);
}

// The id 7 is sent as soon as one of the two versions reaches 6; otherwise the server gets 0. For
// example, 5/0 and 0/5 give 0, while 6/0, 0/6 and 5/6 give 7.
TEST_F(VerifyFactor, OldServersGetReferenceIdZero) {
    struct Row {
        std::int32_t out;
        std::int32_t secondary;
        std::int32_t sent;
    };
    for (const Row row : {Row{5, 0, 0}, Row{6, 0, 7}, Row{0, 5, 0}, Row{0, 6, 7}, Row{5, 6, 7}, Row{10, 0, 7}}) {
        SCOPED_TRACE(std::to_string(row.out) + "/" + std::to_string(row.secondary));
        store->getLf().clear();
        personalAt({"alpha"});
        run().engine().cleanInputAuthVector();
        // The versions are set before the manager is made and the vector built, since the vector
        // carries the id that depends on them.
        run().outVersion = row.out;
        run().secondaryVersion = row.secondary;
        io->answers = {code("1234")};
        auto manager = controlManager();
        EXPECT_EQ(verify(*manager), RetCode::VORN_RC_UNKNOWN);
        ASSERT_EQ(vectors().size(), 1u);
        EXPECT_EQ(vectors().front()->getSecondaryIndex(), row.sent);
    }
}

// Three stages: no factor at all, a factor held just at "beta", and one at "alpha" whose record
// lacks a reference id. The first two give ALF, the third throws.
TEST_F(VerifyFactor, NoFactorAtTheServerIsAlfAndAMissingReferenceIdIsRefused) {
    auto manager = controlManager();
    EXPECT_EQ(verify(*manager), RetCode::VORN_RC_ALF);
    auto factor = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, PF_ID);
    addProvider(*factor, "beta", reference(init, "1234", PF_ID))->setReferenceId(7);
    EXPECT_EQ(verify(*controlManager()), RetCode::VORN_RC_ALF);
    addProvider(*factor, "alpha", reference(init, "1234", PF_ID));  // no reference id
    io->answers = {code("1234")};
    // A right code is queued, so the missing id is what causes the exception, and no vector may be
    // left behind by then.
    EXPECT_THROW(verify(*controlManager()), UnsupportedOperationException);
    EXPECT_TRUE(vectors().empty());
}

TEST_F(VerifyFactor, ACancelledOrMissingPromptSendsNothing) {
    personalAt({"alpha"});
    io->answers = {test::FactorIO::cancelled()};
    auto manager = controlManager();
    EXPECT_EQ(verify(*manager), RetCode::VORN_RC_NAU);
    // A null answer is treated like a cancelled one. The same manager can be asked again at once
    // because the first cancellation counted no failure and so caused no lock.
    io->answers = {nullptr};
    EXPECT_EQ(verify(*manager), RetCode::VORN_RC_NAU);
    EXPECT_TRUE(vectors().empty());
    // A failure is counted once a code has been entered. Counting it at the prompt would lock out
    // users who merely cancel.
    EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 0);
}

// A personal factor at position 0 linked with a comfort factor at 1.
class VerifyComfort : public VerifyFactor {
public:
    // Needs an empty factor list, because the links are positions: the personal factor lands at 0
    // and points to 1, the comfort factor lands at 1 and points back to 0. The ids 7 and 9 tell in
    // a vector which of the two was used.
    void comfortOf(Tech technology, const Bytes& comfortReference) {
        auto pf = personalAt({"alpha"});
        auto cf = addFactor(technology, "cf-0001");
        auto provider = addProvider(*cf, "alpha", comfortReference);
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
        provider->setReferenceId(9);
        pf->setAlternativeLf(1);
        cf->setAlternativeLf(0);
    }
    // Builds what the device reports: a return code for the dialogue and, apart from it, whether
    // the biometric check passed. The two can disagree, and the tests rely on that.
    static std::shared_ptr<VornLocalFactorExchange> biometric(Tech technology, RetCode code, bool passed) {
        auto answer = std::make_shared<VornLocalFactorExchange>();
        answer->setReturnCode(code);
        answer->setLocalFactorTechnologyIndex(technology);
        answer->setBioVerificationOk(passed);
        return answer;
    }
};

// A factor is good when the dialogue returned OK and the device reported a pass. OK without a pass
// becomes KO, and NAU stays NAU even if the pass flag is set, as in the "cancelled" row.
TEST_F(VerifyComfort, OnlyTheDevicesPassMakesABiometricFactorGood) {
    struct Row {
        const char* name;
        Tech technology;
        RetCode code;
        bool passed;
        RetCode result;
        bool inherent;
    };
    const Row rows[] = {
        {"touch passed", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, RetCode::VORN_RC_OK, true, RetCode::VORN_RC_OK, true},
        {"face passed", Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, RetCode::VORN_RC_OK, true, RetCode::VORN_RC_OK, true},
        {"touch failed", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, RetCode::VORN_RC_OK, false, RetCode::VORN_RC_KO,
         true},
        {"not available", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, RetCode::VORN_RC_NAU, false, RetCode::VORN_RC_NAU,
         false},
        {"cancelled", Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID, RetCode::VORN_RC_NAU, true, RetCode::VORN_RC_NAU, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->getLf().clear();
        comfortOf(row.technology, Bytes{1});
        run().engine().cleanInputAuthVector();
        // The factor category is written to the output record. Left in place, the category of an
        // earlier row would be found in the rows that expect none.
        run().engine().cleanOutputActionRecord();
        io->answers = {biometric(row.technology, row.code, row.passed)};
        auto manager = controlManager();
        EXPECT_EQ(verify(*manager, ObjParam::VOMP_USE_COMFORT_FACTOR), row.result);
        EXPECT_TRUE(vectors().empty());  // decided on the device
        EXPECT_EQ(hasOutput(ObjParam::VOMP_LF_CATEGORY_INHERENT), row.inherent);
        EXPECT_FALSE(hasOutput(ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE));
        // The bool serves as the expected count: "touch failed" expects 1, the two NAU rows 0,
        // because no biometric check took place. A pass expects 0 as well.
        EXPECT_EQ(manager->getTimeLock()[1]->getSpFailureCount(), row.result == RetCode::VORN_RC_OK ? 0 : row.inherent);
    }
}

TEST_F(VerifyComfort, APossessionFactorOpensItsOwnReference) {
    // The reference is bound to the factor id "cf-0001", which is also the id comfortOf gives the
    // factor. With different ids the secret would not open it.
    comfortOf(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, reference(init, "device-secret", "cf-0001"));
    io->answers = {code("device-secret", Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE)};
    auto manager = controlManager();
    EXPECT_EQ(verify(*manager, ObjParam::VOMP_USE_COMFORT_FACTOR), RetCode::VORN_RC_UNKNOWN);
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(vectors().front()->getType(), VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    EXPECT_EQ(*vectors().front()->getAuthValue(), init);
    // The 9 is the comfort factor's own id; the linked personal factor has 7.
    EXPECT_EQ(vectors().front()->getSecondaryIndex(), 9);
    EXPECT_TRUE(hasOutput(ObjParam::VOMP_LF_CATEGORY_POSSESSION));
    EXPECT_FALSE(manager->isPersonalFactorSubstitutesComfortFactor());
}

// The comfort factor is asked for, but the user answers with the personal code. The vector then
// changes in type and id, personal factor and 7 instead of 9, so that the server checks it against
// the right reference.
TEST_F(VerifyComfort, AnsweringWithThePictureKeyboardSendsThePersonalFactor) {
    comfortOf(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, reference(init, "device-secret", "cf-0001"));
    io->answers = {code("1234")};
    auto manager = controlManager();
    EXPECT_EQ(manager->verifyLocalFactor(*identity, run().engine(), ObjParam::VOMP_USE_COMFORT_FACTOR, false, true),
              RetCode::VORN_RC_UNKNOWN);
    ASSERT_EQ(vectors().size(), 1u);
    EXPECT_EQ(vectors().front()->getType(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    EXPECT_EQ(*vectors().front()->getAuthValue(), init);
    EXPECT_EQ(vectors().front()->getSecondaryIndex(), 7);
    EXPECT_TRUE(hasOutput(ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE));
    EXPECT_TRUE(manager->isPersonalFactorSubstitutesComfortFactor());
    // The entered code is buffered for the personal factor too, and its failure counted there.
    EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 1);
    // The comfort factor was not tried, so its counter stays at 0.
    EXPECT_EQ(manager->getTimeLock()[1]->getSpFailureCount(), 0);
}

// The last id is the greatest one and not the one at the end: {3, 9, 4} gives 9. An empty list
// gives NOT_FOUND, and a negative id is returned as it is.
TEST_F(VerifyFactor, LastIds) {
    EXPECT_EQ(VornLocalFactorControl::getLastId({}), VornLocalFactorMain::NOT_FOUND);
    EXPECT_EQ(VornLocalFactorControl::getLastId({3, 9, 4}), 9);
    EXPECT_EQ(VornLocalFactorControl::getLastId({-5}), -5);
}

TEST_F(VerifyFactor, AServerIdentifiesItsReferenceByTheInitIds) {
    personalAt({"alpha"});
    auto manager = controlManager();
    // Without init ids the server cannot name the reference it wants.
    EXPECT_FALSE(manager->canLocalFactorBeVeryfied(*identity, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, run().engine()));
    // The record at "alpha" has id 7, which is among the ids named here, so the factor can be
    // verified.
    manager->setInitPersonalFactorReferenceId({5, 7});
    EXPECT_TRUE(manager->canLocalFactorBeVeryfied(*identity, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, run().engine()));
    // A stale id outside a link or direct init is refused; in a direct init the server's records go.
    manager->setInitPersonalFactorReferenceId({8});
    EXPECT_THROW(manager->canLocalFactorBeVeryfied(*identity, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, run().engine()),
                 UnsupportedOperationException);
    run().directInit = true;
    // The same stale id 8 no longer throws in a direct init. The call is more than a query here:
    // it removes the record of "alpha", and as that was the factor's one server, the list ends up
    // empty.
    EXPECT_FALSE(manager->canLocalFactorBeVeryfied(*identity, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, run().engine()));
    EXPECT_TRUE(manager->getPersonalFactorRecord()->getSpRecordList().empty());
}

}  // namespace
}  // namespace vorn
