#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/VornCoreMath.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/server/XuwrType.h"

namespace vorn::test {
namespace {

using namespace shorthand;

const EOPTypeName TEMPLATE{EOPTypeName::EOP_TYPE_2_TEMPLATE};

KELMARresponse waitAnswer(std::optional<std::string> status) {
    KELMARresponse response;
    auto xuwr = std::make_shared<XuwrType>();
    xuwr->setStatusSp(std::move(status));
    response.setXuwr(xuwr);
    return response;
}

class TemplateTest : public ObjectRunFixture {
protected:
    TemplateTest() { source = runIdentity(); }

    void xu2(VornObjectMethod method) { objects().xu2(TEMPLATE, method, *source, engine()); }
    void aok(VornObjectMethod method) {
        const KELMARresponse response;
        objects().aok(TEMPLATE, method, *source, engine(), response);
    }
    // A stored template object with its rights.
    std::int32_t stored(std::string_view name, std::vector<std::pair<std::string, VornObjectMethod>> rights = {}) {
        auto record = std::make_shared<VornCoreExtObjectRecord>();
        record->setObjectName(chars(name));
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(TEMPLATE);
        for (const auto& [spid, method] : rights) {
            profile->addObjectExecuteRight(chars(spid), method);
        }
        source->addExtObjectRecord(std::move(record), std::move(profile));
        return source->getLastExtObjectIndex();
    }
    std::shared_ptr<VornCoreActionRecord> templateRequest(VornObjectMethod method, std::string_view name,
                                                          std::initializer_list<Param> parameters = {}) {
        auto record = action(TEMPLATE, method, parameters);
        record->setObjectName(chars(name));
        return record;
    }
    std::int32_t templateIndex() const {
        return VornCoreMath::findExtObject(chars("tpl"), TEMPLATE, ObjMethod::VOM_READ, source.get());
    }
    std::vector<std::string> rightsInReply() {
        std::vector<std::string> out;
        for (const auto& p : reply().getParameters(ObjParam::VO_PAR_ACCESS_RIGHT)) {
            out.push_back(text(p->getCharParameterValue()) + "/" + text(p->getCharParameterSecondaryValue()));
        }
        return out;
    }

    std::shared_ptr<VornCoreIdRecord> source;
};

// A new object asked to carry a personal factor: the first phase makes the
// object, postpones its second phase and waits; the wait ends on the server's
// OK; the second phase creates the factor and synchronises.
TEST_F(TemplateTest, TwoPhaseInitWithAPersonalFactor) {
    factors().secret = Bytes(32, 0x11);
    request({templateRequest(ObjMethod::VOM_INIT, "tpl",
                             {{ObjParam::VO_PROF_LF_LOCK_DELAY, "30"},
                              {ObjParam::VOMP_USE_PERSONAL_FACTOR, "false"},
                              {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"},
                              {ObjParam::VO_PAR_WAITING_DELAY, "500"}})});
    xu2(ObjMethod::VOM_INIT);

    const auto& tpl = objects().templateObject();
    EXPECT_TRUE(tpl.isNewObject());
    EXPECT_TRUE(tpl.isUsePersonalFactor());  // presence counts, not the value
    EXPECT_FALSE(tpl.isUseComfortFactor());
    // The template object, then the management object that its Init initialises.
    ASSERT_EQ(source->getLastExtObjectIndex(), 1);
    EXPECT_EQ(source->getExtObjectProfile(1)->getExtObjectType(), MGMT);
    const auto profile = source->getExtObjectProfile(VornCoreMath::findExtObject(chars("tpl"), TEMPLATE, ObjMethod::VOM_READ,
                                                                                source.get()));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->getLfLockDelay(), 30);
    EXPECT_EQ(profile->getLfBufferTime(), VornCoreExtObjectProfile().getLfBufferTime());
    ASSERT_EQ(engine().postponed().size(), 1U);
    EXPECT_EQ(engine().postponed()[0].first, TEMPLATE);
    const auto wait = engine().getWaitingControl();
    ASSERT_TRUE(wait);
    EXPECT_TRUE(wait->isWaitingRequest());
    EXPECT_EQ(wait->getDelay(), 500);
    EXPECT_EQ(wait->getPersonalObjectType(), TEMPLATE);
    EXPECT_EQ(text(reply().getObjectName()), "tpl");

    // A wait answer other than OK leaves the wait; OK ends it.
    objects().xuwr(TEMPLATE, ObjMethod::VOM_INIT, *source, engine(), waitAnswer("WBK"));
    EXPECT_TRUE(wait->isWaitingRequest());
    objects().xuwr(TEMPLATE, ObjMethod::VOM_INIT, *source, engine(), waitAnswer("OK"));
    EXPECT_FALSE(wait->isWaitingRequest());
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_OK);

    engine().cleanOutputActionRecord();
    world.factorLog.clear();
    aok(ObjMethod::VOM_INIT);
    EXPECT_EQ(factorLog(), (std::vector<std::string>{"createLocalFactor PF sp.source 0", "prepareSyncLfData",
                                                     "prepareSyncLfLink sp.source 0", "prepareSyncLfLink sp.source 1"}));
    EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VO_PROF_LF_STATUS)), "OK");
    EXPECT_EQ(text(reply().getObjectName()), "tpl");
    // The synchronisation record follows the reply.
    ASSERT_EQ(engine().outputs().size(), 2U);
    const auto& sync = *engine().outputs()[1];
    EXPECT_EQ(sync.getObjectType(), ObjType::IDO_TYPE_XOBJECT_PARAMS);
    EXPECT_EQ(sync.getSyncObjectType(), TEMPLATE);
    EXPECT_EQ(text(sync.getCharActionParameter(ObjParam::VO_PROF_LF_LOCK_DELAY)), "30");
}

// The second phase's outcomes by factor state.
TEST_F(TemplateTest, SecondPhaseReportsTheFactorStatus) {
    struct Row {
        const char* name;
        bool existing;
        std::set<std::string> verifiable;
        std::optional<VornReturnCode> created;
        std::string status;
        bool typeInReply;
        bool created_;
    };
    const std::vector<Row> rows = {
        {"new object: factor made", false, {}, std::nullopt, "OK", false, true},
        {"new object: verifiable factor made anyway", false, {"PF"}, std::nullopt, "OK", false, true},
        {"existing object, factor verifiable: DLI", true, {"PF"}, std::nullopt, "DLI", false, false},
        {"creation refused: status and type", false, {}, RetCode::VORN_RC_NAU, "NAU", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        source = runIdentity();
        factors().verifiable = row.verifiable;
        factors().create["PF"] = row.created;
        if (row.existing) {
            stored("tpl");
        }
        request({templateRequest(ObjMethod::VOM_INIT, "tpl",
                                 {{ObjParam::VOMP_USE_PERSONAL_FACTOR}, {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}})});
        xu2(ObjMethod::VOM_INIT);
        engine().cleanOutputActionRecord();
        aok(ObjMethod::VOM_INIT);
        EXPECT_EQ(text(reply().getCharActionParameter(ObjParam::VO_PROF_LF_STATUS)), row.status);
        EXPECT_EQ(reply().getObjectType() == TEMPLATE, row.typeInReply);
        EXPECT_EQ(logged("createLocalFactor PF sp.source " + std::to_string(templateIndex())), row.created_);
        EXPECT_EQ(text(reply().getObjectName()), "tpl");
    }
}

TEST_F(TemplateTest, InitOfAStoredObjectWithoutFactorsHasNothingToDo) {
    stored("tpl");
    request({templateRequest(ObjMethod::VOM_INIT, "tpl", {{ObjParam::VO_PROF_LF_LOCK_DELAY, "30"}})});
    xu2(ObjMethod::VOM_INIT);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NTD);
    EXPECT_FALSE(reply().getObjectName());
    EXPECT_TRUE(engine().postponed().empty());
    EXPECT_TRUE(logged("updateLf sp.source 1"));
}

TEST_F(TemplateTest, InitTakesTheLastTemplateRecordAndRefusesWithoutOne) {
    request({templateRequest(ObjMethod::VOM_INIT, "tpl", {{ObjParam::VO_PROF_LF_LOCK_DELAY, "10"}}),
             templateRequest(ObjMethod::VOM_INIT, "tpl",
                             {{ObjParam::VO_PROF_LF_LOCK_DELAY, "20"},
                              {ObjParam::VOMP_USE_COMFORT_FACTOR},
                              {ObjParam::VO_PAR_WAITING_MESSAGE, "XW"}})});
    xu2(ObjMethod::VOM_INIT);
    EXPECT_EQ(source->getExtObjectProfile(templateIndex())->getLfLockDelay(), 20);
    EXPECT_TRUE(objects().templateObject().isUseComfortFactor());

    fresh();
    source = runIdentity();
    request({action(MGMT, ObjMethod::VOM_INIT)});
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_INIT); });
    // A new object without a waiting message cannot set up its wait.
    request({templateRequest(ObjMethod::VOM_INIT, "tpl")});
    expectRefusedBeforeSending([&] { xu2(ObjMethod::VOM_INIT); });
}

TEST_F(TemplateTest, ReadListsTheRightsOnlyWithAll) {
    stored("tpl", {{"sp.a", ObjMethod::VOM_READ}, {"sp.b", ObjMethod::VOM_DELETE}});
    request({templateRequest(ObjMethod::VOM_READ, "tpl", {{ObjParam::VOMP_ALL}})});
    xu2(ObjMethod::VOM_READ);
    EXPECT_EQ(text(reply().getObjectName()), "tpl");
    EXPECT_EQ(reply().getObjectType(), TEMPLATE);
    EXPECT_EQ(rightsInReply(), (std::vector<std::string>{"sp.a/Read", "sp.b/Delete"}));

    engine().cleanOutputActionRecord();
    request({templateRequest(ObjMethod::VOM_TEMPLATE_B, "tpl")});
    xu2(ObjMethod::VOM_TEMPLATE_B);
    EXPECT_EQ(text(reply().getObjectName()), "tpl");
    EXPECT_TRUE(rightsInReply().empty());
}

// Set and clear, then who may run a method on the object.
TEST_F(TemplateTest, ExecuteRightsDecideWhoMayRunAMethod) {
    const std::int32_t index = stored("tpl");
    request({templateRequest(ObjMethod::VOM_SET_EXECUTE_RIGHT, "tpl",
                             {{ObjParam::VO_PAR_ACCESS_RIGHT, "sp.a", "Read"},
                              {ObjParam::VO_PAR_ACCESS_RIGHT, "sp.a", "Read"},
                              {ObjParam::VO_PAR_ACCESS_RIGHT, "sp.b", "Delete"}})});
    xu2(ObjMethod::VOM_SET_EXECUTE_RIGHT);
    EXPECT_TRUE(reply().isClearEmpty());
    request({templateRequest(ObjMethod::VOM_CLEAR_EXECUTE_RIGHT, "tpl",
                             {{ObjParam::VO_PAR_ACCESS_RIGHT, "sp.a", "Read"}, {ObjParam::VO_PAR_ACCESS_RIGHT, "sp.b", "Delete"}})});
    xu2(ObjMethod::VOM_CLEAR_EXECUTE_RIGHT);

    struct Row {
        const char* name;
        std::string spid;
        VornObjectMethod method;
        std::int32_t position;
        bool allowed;
    };
    const std::vector<Row> rows = {
        {"own spid", "sp.source", ObjMethod::VOM_DELETE, index, true},
        {"a right set twice, cleared once, stays", "sp.a", ObjMethod::VOM_READ, index, true},
        {"the right is for another method", "sp.a", ObjMethod::VOM_DELETE, index, false},
        {"a cleared right", "sp.b", ObjMethod::VOM_DELETE, index, false},
        {"another spid without a right", "sp.c", ObjMethod::VOM_READ, index, false},
        {"the position of an object the client may make", "sp.c", ObjMethod::VOM_READ, VornCoreMath::EXT_STATIC, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VornCoreMath::canMethodBeExecuted(chars(row.spid), row.method, *source, row.position), row.allowed);
    }

    // A wildcard right admits every server for its method.
    request({templateRequest(ObjMethod::VOM_SET_EXECUTE_RIGHT, "tpl", {{ObjParam::VO_PAR_ACCESS_RIGHT, "*", "TemplateA"}})});
    xu2(ObjMethod::VOM_SET_EXECUTE_RIGHT);
    EXPECT_TRUE(VornCoreMath::canMethodBeExecuted(chars("sp.z"), ObjMethod::VOM_TEMPLATE_A, *source, index));
    EXPECT_FALSE(VornCoreMath::canMethodBeExecuted(chars("sp.z"), ObjMethod::VOM_TEMPLATE_B, *source, index));

    // A right without a method is malformed.
    request({templateRequest(ObjMethod::VOM_SET_EXECUTE_RIGHT, "tpl", {{ObjParam::VO_PAR_ACCESS_RIGHT, "sp.a"}})});
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_SET_EXECUTE_RIGHT); });
}

// A lookup that finds no single object is never used as a position.
TEST_F(TemplateTest, MissingOrAmbiguousObjects) {
    const std::vector<UnfoundObjectRow> rows = {
        {"read of no object", 0, ObjMethod::VOM_READ, RetCode::VORN_RC_NEO},
        {"set right on no object", 0, ObjMethod::VOM_SET_EXECUTE_RIGHT, RetCode::VORN_RC_NEO},
        {"delete of no object", 0, ObjMethod::VOM_DELETE, RetCode::VORN_RC_NTD},
        {"read of two same-named objects", 2, ObjMethod::VOM_READ, RetCode::VORN_RC_NEO},
        {"clear right of two same-named objects", 2, ObjMethod::VOM_CLEAR_EXECUTE_RIGHT, RetCode::VORN_RC_NEO},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        source = runIdentity();
        for (int i = 0; i < row.copies; ++i) {
            stored("tpl", {{"sp.a", ObjMethod::VOM_READ}});
        }
        request({templateRequest(row.method, "tpl", {{ObjParam::VO_PAR_ACCESS_RIGHT, "sp.a", "Read"}})});
        xu2(row.method);
        EXPECT_EQ(engine().getStatusVorn(), row.status);
        EXPECT_TRUE(reply().isClearEmpty());
        for (int i = 0; i < row.copies; ++i) {
            EXPECT_TRUE(source->getExtObjectProfile(i)->isObjectExecuteRight(chars("sp.a"), ObjMethod::VOM_READ));
        }
    }
}

// An Init of a name two objects share is answered as the other objects
// answer it, never made more ambiguous by a third record of the name.
TEST_F(TemplateTest, InitOfASharedNameAddsNoObject) {
    stored("tpl");
    stored("tpl");
    request({templateRequest(ObjMethod::VOM_INIT, "tpl", {{ObjParam::VO_PROF_LF_LOCK_DELAY, "30"}})});
    xu2(ObjMethod::VOM_INIT);
    EXPECT_EQ(engine().getStatusVorn(), RetCode::VORN_RC_NEO);
    EXPECT_EQ(source->getLastExtObjectIndex(), 1);
    EXPECT_FALSE(objects().templateObject().isNewObject());
    EXPECT_TRUE(engine().postponed().empty());
    EXPECT_FALSE(engine().getWaitingControl());
}

TEST_F(TemplateTest, DeleteRemovesTheNamedObject) {
    stored("keep");
    stored("tpl");
    request({templateRequest(ObjMethod::VOM_DELETE, "tpl")});
    xu2(ObjMethod::VOM_DELETE);
    EXPECT_EQ(text(reply().getObjectName()), "tpl");
    ASSERT_EQ(source->getLastExtObjectIndex(), 0);
    EXPECT_EQ(text(source->getExtObjectRecord(0)->getObjectName()), "keep");
}

TEST_F(TemplateTest, ChangeIsSupportedButReachesNoOperation) {
    EXPECT_TRUE(VornCoreMath::isXObjectMethodSupported(TEMPLATE, ObjMethod::VOM_CHANGE));
    stored("tpl");
    request({templateRequest(ObjMethod::VOM_CHANGE, "tpl")});
    expectRefusedBeforeAnything([&] { xu2(ObjMethod::VOM_CHANGE); });
    expectRefusedBeforeAnything([&] { aok(ObjMethod::VOM_READ); });
}

// One installation's synchronisation record makes the object, with its
// settings, on another identity; a second record in the list is not applied.
TEST_F(TemplateTest, SynchronisationRecordRoundTrip) {
    const std::int32_t index = stored("tpl");
    auto profile = source->getExtObjectProfile(index);
    profile->setLfLockDelay(45);
    profile->setLfLockBundleCount(3);
    profile->setLfBufferTime(60);
    profile->setLocalFactorBufferRefreshEnabled(true);
    objects().doSynchronize(TEMPLATE, *source, engine(), index);
    ASSERT_EQ(engine().outputs().size(), 1U);
    const auto sync = std::make_shared<VornCoreActionRecord>(engine().outputs()[0]->duplicate());
    EXPECT_EQ(names(*sync), (std::vector<std::string>{"VoPar##ObjectType", "VoPar##Method", "VoPar##SyncObjectType",
                                                      "VoPar##ObjectName", "Prof_LfLockDelay",
                                                      "Prof_LfLockBundleCount", "Prof_LfBufferTime",
                                                      "Prof_LfBufferRefreshEnabled"}));
    EXPECT_TRUE(logged("prepareSyncLfLink sp.source 0"));

    auto other = identity("sp.other", std::string(kB));
    auto second = std::make_shared<VornCoreActionRecord>(sync->duplicate());
    second->getParameters()[4]->setCharParameterValue(chars("99"));
    objects().doUpdate(TEMPLATE, *other, engine(), {sync, second}, nullptr);
    ASSERT_EQ(other->getLastExtObjectIndex(), 0);
    const auto copied = other->getExtObjectProfile(0);
    EXPECT_EQ(copied->getLfLockDelay(), 45);
    EXPECT_EQ(copied->getLfLockBundleCount(), 3);
    EXPECT_EQ(copied->getLfBufferTime(), 60);
    EXPECT_TRUE(copied->isLocalFactorBufferRefreshEnabled());
    EXPECT_FALSE(other->getExtObjectRecord(0)->getVuxUrl());
    EXPECT_EQ(text(run->updatedLfSpid), "sp.other");
}

// A synchronisation record for a name two objects share is refused before
// the identity gets one more record of it.
TEST_F(TemplateTest, SynchronisationOfASharedNameAddsNoObject) {
    const std::int32_t index = stored("tpl");
    objects().doSynchronize(TEMPLATE, *source, engine(), index);
    ASSERT_EQ(engine().outputs().size(), 1U);
    const auto sync = std::make_shared<VornCoreActionRecord>(engine().outputs()[0]->duplicate());
    auto other = identity("sp.other", std::string(kB));
    for (int i = 0; i < 2; ++i) {
        auto record = std::make_shared<VornCoreExtObjectRecord>();
        record->setObjectName(chars("tpl"));
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(TEMPLATE);
        other->addExtObjectRecord(std::move(record), std::move(profile));
    }
    expectUnsupported([&] { objects().doUpdate(TEMPLATE, *other, engine(), {sync}, nullptr); });
    EXPECT_EQ(other->getLastExtObjectIndex(), 1);
}

}  // namespace
}  // namespace vorn::test
