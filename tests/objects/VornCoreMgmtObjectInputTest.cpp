#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/run/VornCoreLocalServer.h"
#include "core/run/VornCoreResult.h"
#include "foundation/records/Serializer.h"

namespace vorn::test {
namespace {

using namespace shorthand;

class InputTest : public ObjectRunFixture {
protected:
    InputTest() { source = runIdentity(); }

    void xu2(VornObjectMethod method) { objects().xu2(MGMT, method, *source, engine()); }

    // Registrations of the run's identity.
    std::vector<std::string> registered() const {
        std::vector<std::string> out;
        for (const auto& entry : VornCoreLocalServer::mapIndexSnapshot()) {
            if (entry.getIdRecord() && entry.getIdRecord()->getSpid() == source->getSpid()) {
                out.push_back(text(entry.getLocalIndex()) + ":" + std::string(entry.getExtObjectMethod().name()) + ":" +
                              std::to_string(entry.getExtObjectIndex()));
            }
        }
        return out;
    }

    std::shared_ptr<VornCoreIdRecord> source;
};

TEST_F(InputTest, ReadReportsNameTypeAndRightsInOrder) {
    request({action(MGMT, ObjMethod::VOM_READ)});
    xu2(ObjMethod::VOM_READ);
    EXPECT_EQ(names(reply()), std::vector<std::string>{"VoPar##ObjectType"});

    auto profile = source->getExtObjectProfile(0);
    profile->addObjectExecuteRight(chars("sp.x"), ObjMethod::VOM_READ);
    profile->addObjectExecuteRight(chars("*"), ObjMethod::VOM_LIST);
    profile->addObjectExecuteRight(chars("sp.y"), ObjMethod::VOM_VERIFY_LF);
    source->getExtObjectRecord(0)->setObjectName(chars("mgmt"));
    engine().setActionOutputRecord(std::make_shared<VornCoreActionRecord>());
    xu2(ObjMethod::VOM_READ);
    EXPECT_EQ(names(reply()), (std::vector<std::string>{"VoPar##ObjectName", "VoPar##ObjectType", "VoPar##AccessRight",
                                                        "VoPar##AccessRight", "VoPar##AccessRight"}));
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VO_PAR_ACCESS_RIGHT, 1)), "*");
    EXPECT_EQ(text(reply().getCharSecondaryActionParameter(ObjParam::VO_PAR_ACCESS_RIGHT, 2)), "VerifyLF");
}

// An identity holding another static object but no management object has
// none to read; one without any object may get one.
TEST_F(InputTest, ReadWithoutAManagementObject) {
    auto crypto = std::make_shared<VornCoreExtObjectProfile>();
    crypto->setExtObjectType(EOPTypeName(ObjType::EOP_TYPE_1_CRYPTO));
    source->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), crypto);
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_READ); });
    EXPECT_EQ(source->getLastExtObjectIndex(), 0);
}

TEST_F(InputTest, ListNamesStaticTypesAndOwnNames) {
    for (const auto type : {ObjType::EOP_TYPE_0_VORN_MGMT, ObjType::EOP_TYPE_1_CRYPTO, ObjType::EOP_TYPE_2_TEMPLATE}) {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName(type));
        auto record = std::make_shared<VornCoreExtObjectRecord>();
        record->setObjectName(chars("own-" + std::string(EOPTypeName(type).name())));
        source->addExtObjectRecord(record, profile);
    }
    xu2(ObjMethod::VOM_LIST);
    std::vector<std::string> listed;
    for (const auto& p : reply().getParameters(ObjParam::VO_PAR_OBJECT_NAME)) {
        listed.push_back(text(p->getCharParameterValue()));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"KELMAR###VORN-MGMT", "KELMAR###VORN-CRYPTO", "own-EOP_TYPE_2_TEMPLATE"}));
    EXPECT_FALSE(reply().isActionParameter(ObjParam::VO_PAR_OBJECT_TYPE));
}

// Enabling local input grants the local right and registers the index;
// disabling takes both away.
TEST_F(InputTest, EnableThenDisableLocalInput) {
    engine().setExtObjectIndex(0);
    const auto localInput = [](VornObjectMethod method) {
        return action(MGMT, method,
                      {{ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"},
                       {ObjParam::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME, "VerifyLF"},
                       {ObjParam::VOMP_LOCAL_INPUT_INDEX_NAME, "door-7"}});
    };
    request({localInput(ObjMethod::VOM_ENABLE_LOCAL_INPUT)});
    xu2(ObjMethod::VOM_ENABLE_LOCAL_INPUT);
    const auto profile = source->getExtObjectProfile(0);
    ASSERT_EQ(profile->getEnabledRights().size(), 1u);
    EXPECT_EQ(profile->getEnabledRights()[0]->getLocalIndex(), OptChars(chars("door-7")));
    EXPECT_EQ(profile->getEnabledRights()[0]->getLocalInputObjectMethod(), ObjMethod::VOM_VERIFY_LF);
    EXPECT_EQ(profile->getSignatureCodingName(), std::optional<std::string>("UTF-8"));
    EXPECT_EQ(registered(), std::vector<std::string>{"door-7:VOM_VERIFY_LF:0"});
    EXPECT_EQ(reply().getObjectType(), MGMT);

    request({localInput(ObjMethod::VOM_DISABLE_LOCAL_INPUT)});
    xu2(ObjMethod::VOM_DISABLE_LOCAL_INPUT);
    EXPECT_TRUE(profile->getEnabledRights().empty());
    EXPECT_TRUE(registered().empty());
}

// A request without a usable method or index fails before anything is stored.
TEST_F(InputTest, MalformedLocalInputStoresNothing) {
    const std::vector<std::shared_ptr<VornCoreActionRecord>> requests = {
        params({}),
        action(MGMT, ObjMethod::VOM_ENABLE_LOCAL_INPUT, {{ObjParam::VOMP_LOCAL_INPUT_INDEX_NAME, "door"}}),
        action(MGMT, ObjMethod::VOM_ENABLE_LOCAL_INPUT,
               {{ObjParam::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME, "NoSuchMethod"}, {ObjParam::VOMP_LOCAL_INPUT_INDEX_NAME, "door"}}),
        action(MGMT, ObjMethod::VOM_ENABLE_LOCAL_INPUT,
               {{ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-16"}, {ObjParam::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME, "VerifyLF"}}),
    };
    for (const auto& record : requests) {
        request({record});
        expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_ENABLE_LOCAL_INPUT); });
        EXPECT_EQ(source->getLastExtObjectIndex(), -1);
        EXPECT_TRUE(registered().empty());
        EXPECT_TRUE(factorLog().empty());
    }
}

// The factor settings go to the profile and to the factor control, in the table's order.
TEST_F(InputTest, FactorSettings) {
    request({params({{ObjParam::VO_PROF_LF_LOCK_DELAY, "60"},
                     {ObjParam::VO_PROF_LF_BUFFER_TIME, "15"},
                     {ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID, "VPO/LocalFactor", "3"},
                     {ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID, "VPO/ComfortFactor", "4"},
                     {ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID, "VPO/ComfortFactor", "5"},
                     {ObjParam::VOMP_SYNC_LF_LOCAL_FACTOR_CODING, "UTF-16"}})});
    objects().setLfSupport(*source, engine());
    const auto profile = source->getExtObjectProfile(0);
    EXPECT_EQ(profile->getLfLockDelay(), 60);
    EXPECT_EQ(profile->getLfBufferTime(), 15);
    EXPECT_EQ(profile->getLfLockBundleCount(), 0);
    EXPECT_EQ(profile->getLocalFactorCoding(), std::optional<std::string>("UTF-16"));
    EXPECT_EQ(profile->getLocalFactorHmacAlgorithm(), std::optional<std::string>("HmacSHA256"));
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"setInitPersonalFactorReferenceId 3",
                                                     "setInitComfortFactorReferenceId 4,5"}));

    // An empty request still makes the object and changes nothing.
    fresh();
    source = runIdentity();
    objects().setLfSupport(*source, engine());
    EXPECT_EQ(source->getLastExtObjectIndex(), 0);
    EXPECT_TRUE(factorLog().empty());
}

// The off-line settings from output version 6; the GUI flag shares its wire
// name with the challenge flag, so a received record sets only the challenge flag.
TEST_F(InputTest, OffLineSettingsByVersion) {
    request({params({{ObjParam::VO_PROF_OTP_DIGIT_NUMBER, "8"},
                     {ObjParam::VO_PROF_OTP_CHALLENGE_ENABLED, "true"},
                     {ObjParam::VO_PAR_OFFLINE_LOGIN_NAME, "alice"},
                     {ObjParam::VO_PAR_OFFLINE_LOGIN_NUMBER, "0042"},
                     {ObjParam::VO_PROF_HC_OTP_ADD_CHECKSUM, "true"},
                     {ObjParam::VO_PROF_OFFLINE_TRANSACTION_TEMPLATE, "Pay {0} & more"}})});
    run->outVersion = 5;
    objects().setOffLineSupport(*source, engine());
    EXPECT_EQ(source->getLastExtObjectIndex(), -1);

    run->outVersion = 6;
    objects().setOffLineSupport(*source, engine());
    const auto profile = source->getExtObjectProfile(0);
    EXPECT_EQ(profile->getOffLineOTPdigitsNumber(), 8);
    EXPECT_TRUE(profile->isOffLineChallengeOtpEnabled());
    EXPECT_FALSE(profile->isOffLineGuiOtpEnabled());
    EXPECT_TRUE(profile->isOffLineHardwareCheckOTPaddChecksum());
    EXPECT_EQ(profile->getOffLineTransactionTemplate(), std::optional<std::string>("Pay {0} & more"));
    EXPECT_EQ(source->getOffLineLoginName(), std::optional<std::string>("alice"));
    EXPECT_EQ(source->getOffLineLoginNumber(), std::optional<std::string>("0042"));

    request({params({{ObjParam::VO_PROF_OTP_DIGIT_NUMBER, "9"}, {ObjParam::VO_PROF_OTP_CHAR_NUMBER, "x"}})});
    expectRefusedBeforeAnything([&] { objects().setOffLineSupport(*source, engine()); });
    EXPECT_EQ(profile->getOffLineOTPdigitsNumber(), 8);
}

// The legacy one-time password comes from the profile of the identity it
// is made for, even when the engine's current identity is another.
TEST_F(InputTest, LegacyOneTimePasswordUsesTheIdentitysOwnProfile) {
    objects().setLfSupport(*source, engine());
    auto profile = source->getExtObjectProfile(0);
    profile->setOffLineOTPdigitsNumber(6);
    profile->setOffLineOTPcharNumber(4);
    source->setOffLineLoginName(std::string("alice"));
    auto other = identity("sp.other", kA);
    engine().setActIdRecord(other);
    VornCoreResult result;
    result.setAuthKey(Bytes{0x12, 0x34, 0x56, 0x78, 0x9A});
    const auto login = objects().legacyOtpLoginGuiOutput(source, engine(), false, result);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->getSpid(), source->getSpid());
    EXPECT_EQ(login->getUserName(), std::optional<std::string>("alice"));
    // 0x12345678 % 10^6 in six digits; the password is the Base64 of 0x066838.
    EXPECT_EQ(login->getPassNumber(), std::optional<std::string>("419896"));
    EXPECT_EQ(login->getPassword(), std::optional<std::string>("Bmg4"));
    EXPECT_EQ(login->getLoginWord(), std::optional<std::string>("aliceBmg4"));

    EXPECT_EQ(objects().legacyOtpLoginGuiOutput(nullptr, engine(), false, result), nullptr);
    expectRefusedBeforeAnything([&] { objects().legacyOtpLoginGuiOutput(other, engine(), false, result); });
}

// An identity changed by these operations is stored and read back unchanged.
TEST_F(InputTest, ChangedIdentityRoundTripsThroughItsStoredForm) {
    request({params({{ObjParam::VO_PROF_LF_LOCK_DELAY, "60"}, {ObjParam::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"},
                     {ObjParam::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM, "AES/CBC/PKCS5Padding"},
                     {ObjParam::VO_PROF_OTP_DIGIT_NUMBER, "8"}, {ObjParam::VO_PAR_OFFLINE_LOGIN_NAME, "alice"},
                     {ObjParam::VO_PROF_OFFLINE_TRANSACTION_TEMPLATE, "Zahle {0} an {1} – ok?"}})});
    objects().setLfSupport(*source, engine());
    objects().setOffLineSupport(*source, engine());
    request({action(MGMT, ObjMethod::VOM_ENABLE_LOCAL_INPUT,
                    {{ObjParam::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME, "Read"}, {ObjParam::VOMP_LOCAL_INPUT_INDEX_NAME, "door"}})});
    xu2(ObjMethod::VOM_ENABLE_LOCAL_INPUT);
    source->getExtObjectProfile(0)->addObjectExecuteRight(chars("sp.x"), ObjMethod::VOM_READ);
    source->getExtObjectRecord(0)->setLastVuxSyncTimeStamp(1700000000123);

    // A profile read from a file always has a home mode.
    source->getSecurityProfile()->setHomeVuxMode(HomeVuxMode(HomeVuxMode::HOME_VUX_MODE_NONE));
    const std::string stored = Serializer::serialize(*source);
    const auto back = Serializer::deserialize<VornCoreIdRecord>(stored);
    EXPECT_EQ(Serializer::serialize(back), stored);
    const auto profile = back.getExtObjectProfile(0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getExtObjectType(), std::optional<EOPTypeName>(MGMT));
    EXPECT_EQ(profile->getLfLockDelay(), 60);
    EXPECT_EQ(profile->getOffLineTransactionTemplate(), std::optional<std::string>("Zahle {0} an {1} – ok?"));
    ASSERT_EQ(profile->getEnabledRights().size(), 2u);
    EXPECT_EQ(profile->getEnabledRights()[0]->getLocalIndex(), OptChars(chars("door")));
    EXPECT_TRUE(profile->isObjectExecuteRight(chars("sp.x"), ObjMethod::VOM_READ));
    EXPECT_EQ(back.getExtObjectRecord(0)->getLastVuxSyncTimeStamp(), 1700000000123);
    EXPECT_EQ(back.getOffLineLoginName(), std::optional<std::string>("alice"));
    VornCoreLocalServer::removeMapIndex(chars("door"), ObjMethod::VOM_READ, *source);
}

}  // namespace
}  // namespace vorn::test
