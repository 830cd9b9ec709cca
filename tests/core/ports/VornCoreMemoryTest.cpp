#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "CoreTestSupport.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "foundation/records/MappedObject.h"

namespace vorn {
namespace {

using RecStatus = IdRecordStatusType;
using test::HandlersScope;
using test::supports;
using test::chars;

std::shared_ptr<VornCoreIdRecord> record(std::string_view spid, std::int32_t index, IdRecordStatusType status,
                                         Bytes publicKey = Bytes{1}) {
    auto r = std::make_shared<VornCoreIdRecord>();
    MappedObject node;
    node.add("uidPublicKey", publicKey);
    r->unmap(node);
    r->setSpid(chars(spid));
    r->setIndex(index);
    r->setIdStatus(status);
    return r;
}

class MemoryTest : public ::testing::Test {
protected:
    VornCoreInMemoryStore env;
    VornCoreMemory memory{env};

    void add(const std::shared_ptr<VornCoreIdRecord>& r) { memory.addRecord(r); }
};

TEST_F(MemoryTest, FindRecordIndexByStatus) {
    struct Row {
        const char* name;
        IdRecordStatusType first;
        IdRecordStatusType second;
        std::int32_t expected;
    };
    const std::vector<Row> rows{
        {"revoked then active", RecStatus::ID_RECORD_STATUS_REVOKED, RecStatus::ID_RECORD_STATUS_ON, 1},
        {"both active", RecStatus::ID_RECORD_STATUS_ON, RecStatus::ID_RECORD_STATUS_ON, 0},
        {"both revoked", RecStatus::ID_RECORD_STATUS_REVOKED, RecStatus::ID_RECORD_STATUS_REVOKED, 1},
        {"empty identifier then revoked", RecStatus::ID_RECORD_STATUS_EMPTY_CYID, RecStatus::ID_RECORD_STATUS_REVOKED, 1},
        {"both removed", RecStatus::ID_RECORD_STATUS_REMOVED, RecStatus::ID_RECORD_STATUS_TMP_REMOVED, -1},
        {"active then removed", RecStatus::ID_RECORD_STATUS_ON, RecStatus::ID_RECORD_STATUS_REMOVED, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VornCoreInMemoryStore e;
        VornCoreMemory m(e);
        m.addRecord(record("sp", 1, row.first));
        m.addRecord(record("sp", 1, row.second));
        EXPECT_EQ(m.findRecordIndex(chars("SP"), 1), row.expected);
        EXPECT_EQ(m.findRecord(chars("sp"), 1) != nullptr, row.expected >= 0);
        EXPECT_EQ(m.revokeRecord(chars("sp"), 1), row.expected >= 0 ? 1 : -1);
    }
}

TEST_F(MemoryTest, AbsentProviderAndUniqueness) {
    add(record("sp", 0, RecStatus::ID_RECORD_STATUS_REMOVED));
    EXPECT_EQ(memory.findRecordIndex(std::nullopt, 0), -1);
    EXPECT_TRUE(memory.isSpidUniqueAllVorns(std::nullopt));
    EXPECT_FALSE(memory.isSpidUniqueAllVorns(chars("SP")));
    EXPECT_TRUE(memory.isSpidUnique(chars("sp"), 0));
    EXPECT_TRUE(memory.isSpidDuplicit(chars("sp"), 0));
    add(record("other", 0, RecStatus::ID_RECORD_STATUS_REVOKED));
    EXPECT_FALSE(memory.isSpidUnique(chars("other"), 0));
    EXPECT_TRUE(memory.isSpidDuplicit(chars("other"), 0));
    EXPECT_FALSE(memory.isSpidDuplicit(chars("other"), 1));
    EXPECT_FALSE(memory.isEmpty(0));
    EXPECT_TRUE(memory.isEmpty(3));
}

TEST_F(MemoryTest, SystemIndex) {
    EXPECT_EQ(memory.getSystemIndex(chars("sp"), 0), -1);
    add(record("sp", 0, RecStatus::ID_RECORD_STATUS_ON));
    add(record("sp", 5, RecStatus::ID_RECORD_STATUS_REMOVED));
    add(record("sp", 2, RecStatus::ID_RECORD_STATUS_REVOKED));
    struct Row {
        const char* spid;
        std::int32_t from;
        std::int32_t expected;
    };
    for (const auto& row : std::vector<Row>{{"sp", 1, 2}, {"sp", 0, 0}, {"sp", 6, -1}, {"SP", 3, 5}, {"x", 0, -1}}) {
        SCOPED_TRACE(std::string(row.spid) + " from " + std::to_string(row.from));
        EXPECT_EQ(memory.getSystemIndex(chars(row.spid), row.from), row.expected);
    }
}

TEST_F(MemoryTest, ChangeReinitRefreshAndValidityCount) {
    auto old = record("sp", 1, RecStatus::ID_RECORD_STATUS_ON);
    old->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::make_shared<VornCoreExtObjectProfile>());
    old->getVornMgmt()->setVornName("old");
    old->setOffLineLoginName("login");
    old->setSwVersion(9);
    old->getAnticopyBuffer().push_back(std::make_shared<VornCoreAuthVector>());
    add(old);

    auto foreign = record("other", 1, RecStatus::ID_RECORD_STATUS_ON);
    EXPECT_EQ(memory.changeRecord(*old, foreign), 0);
    EXPECT_EQ(env.getMemory()[0], old);

    auto fresh = record("SP", 1, RecStatus::ID_RECORD_STATUS_ON, Bytes{2});
    fresh->setEnforcedHomeVuxInitFlag(true);
    EXPECT_EQ(memory.changeRecord(*old, fresh), 1);
    EXPECT_EQ(env.getMemory()[0], fresh);
    EXPECT_EQ(fresh->getExtObjectRecord(0), old->getExtObjectRecord(0));
    EXPECT_EQ(fresh->getVornMgmt(), old->getVornMgmt());
    EXPECT_EQ(fresh->getOffLineLoginName(), std::optional<std::string>("login"));
    EXPECT_EQ(fresh->getSwVersion(), 9);
    EXPECT_EQ(fresh->getAnticopyBuffer().size(), 1u);
    EXPECT_FALSE(fresh->isEnforcedHomeVuxInitFlag());

    // No old extension objects: the new record keeps its own.
    auto plain = record("p", 0, RecStatus::ID_RECORD_STATUS_ON);
    add(plain);
    auto plainNew = record("p", 0, RecStatus::ID_RECORD_STATUS_ON);
    auto ownObject = std::make_shared<VornCoreExtObjectRecord>();
    plainNew->addExtObjectRecord(ownObject, std::make_shared<VornCoreExtObjectProfile>());
    EXPECT_EQ(memory.changeRecord(*plain, plainNew), 1);
    EXPECT_EQ(plainNew->getExtObjectRecord(0), ownObject);

    auto reinit = record("sp", 1, RecStatus::ID_RECORD_STATUS_ON, Bytes{3});
    reinit->setOffLineLoginName("own");
    EXPECT_EQ(memory.reinitRecord(*fresh, reinit), 1);
    EXPECT_EQ(reinit->getOffLineLoginName(), std::optional<std::string>("own"));
    EXPECT_EQ(reinit->getVornMgmt(), old->getVornMgmt());
    EXPECT_EQ(reinit->getLastExtObjectIndex(), -1);

    EXPECT_EQ(memory.refreshIdRecord(record("sp", 1, RecStatus::ID_RECORD_STATUS_ON, Bytes{9})), -1);
    auto same = record("sp", 1, RecStatus::ID_RECORD_STATUS_REMOVED, Bytes{3});
    EXPECT_EQ(memory.refreshIdRecord(same), 1);
    EXPECT_EQ(env.getMemory()[0], same);
    EXPECT_EQ(memory.changeRecord(*same, reinit), -1);

    auto counted = record("c", 0, RecStatus::ID_RECORD_STATUS_ON);
    counted->getSecurityProfile()->setValidityCount(5);
    counted->setEnforcedHomeVuxInitFlag(true);
    add(counted);
    memory.incrementValidityCount(*counted);
    EXPECT_EQ(counted->getSecurityProfile()->getValidityCount(), 4);
    EXPECT_FALSE(counted->isEnforcedHomeVuxInitFlag());
    counted->getSecurityProfile()->setValidityCount(VornCoreSecurityProfile::UNLIMITED_COUNT);
    counted->setEnforcedHomeVuxInitFlag(true);
    memory.incrementValidityCount(*counted);
    EXPECT_EQ(counted->getSecurityProfile()->getValidityCount(), VornCoreSecurityProfile::UNLIMITED_COUNT);
    EXPECT_FALSE(counted->isEnforcedHomeVuxInitFlag());
}

TEST_F(MemoryTest, CleaningThePrivateKeyClearsIt) {
    // Mended: the clean operation wipes the key instead of reporting success and keeping it.
    auto r = std::make_shared<VornCoreIdRecord>();
    MappedObject node;
    node.add("uidPrivateKey", Bytes{7, 7, 7});
    r->unmap(node);
    r->setSpid(chars("sp"));
    add(r);
    ASSERT_TRUE(r->hasPrivateKey());
    EXPECT_EQ(memory.cleanPrivateKeyInIdRecord(r), 1);
    EXPECT_FALSE(r->hasPrivateKey());
    EXPECT_TRUE(MappedObject(*r).getFromMap("uidPrivateKey")->isNull());
}

TEST_F(MemoryTest, FindSpidsAndUidUniqueness) {
    EXPECT_FALSE(memory.findSpids(0).has_value());
    add(record("a", 0, RecStatus::ID_RECORD_STATUS_REVOKED));
    ASSERT_TRUE(memory.findSpids(0).has_value());
    EXPECT_TRUE(memory.findSpids(0)->empty());
    auto on = record("b", 0, RecStatus::ID_RECORD_STATUS_ON);
    on->setVuxUrl("https://vux/");
    on->setEnforcedHomeVuxInitFlag(true);
    add(on);
    const auto spids = memory.findSpids(0);
    ASSERT_EQ(spids->size(), 1u);
    EXPECT_EQ((*spids)[0].getSpid(), on->getSpid());
    EXPECT_TRUE((*spids)[0].isEnforcedHomeVuxInitFlag());

    MappedObject node;
    node.add("uid", Bytes{1, 2, 3, 4});
    on->unmap(node);
    on->getSecurityProfile()->setIdentificatorLength(4);
    EXPECT_FALSE(memory.isUidVornUnique(Bytes{1, 2}));
    EXPECT_TRUE(memory.isUidVornUnique(Bytes{1, 3}));
    EXPECT_TRUE(memory.isUidVornUnique(Bytes{1, 2, 3}));
}

TEST_F(MemoryTest, FindExtObjectRecordHolders) {
    using ObjType = EOPTypeName;
    using ObjMethod = VornObjectMethod;
    HandlersScope handlers({supports(ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT)});
    const auto withTemplate = [](std::shared_ptr<VornCoreIdRecord> r, std::string_view grantee) {
        auto prof = std::make_shared<VornCoreExtObjectProfile>();
        prof->setExtObjectType(ObjType::EOP_TYPE_2_TEMPLATE);
        prof->addObjectExecuteRight(chars(grantee), ObjMethod::VOM_INIT);
        auto rec = std::make_shared<VornCoreExtObjectRecord>();
        rec->setObjectName(chars("shared"));
        r->addExtObjectRecord(rec, prof);
        return r;
    };
    const OptChars name = chars("shared");
    {
        VornCoreInMemoryStore e;
        VornCoreMemory m(e);
        m.addRecord(record("me", 0, RecStatus::ID_RECORD_STATUS_ON));
        m.addRecord(withTemplate(record("a", 0, RecStatus::ID_RECORD_STATUS_ON), "me"));
        m.addRecord(withTemplate(record("b", 0, RecStatus::ID_RECORD_STATUS_ON), "me"));
        EXPECT_EQ(m.findExtObjectRecord(name, ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT, chars("me"), 0), nullptr);
    }
    {
        VornCoreInMemoryStore e;
        VornCoreMemory m(e);
        auto own = withTemplate(record("me", 0, RecStatus::ID_RECORD_STATUS_ON), "nobody");
        m.addRecord(own);
        EXPECT_EQ(m.findExtObjectRecord(name, ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT, chars("me"), 0), own);
        auto other = withTemplate(record("a", 0, RecStatus::ID_RECORD_STATUS_ON), "me");
        m.addRecord(other);
        EXPECT_EQ(m.findExtObjectRecord(name, ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT, chars("me"), 0), nullptr);
    }
    {
        VornCoreInMemoryStore e;
        VornCoreMemory m(e);
        m.addRecord(record("me", 0, RecStatus::ID_RECORD_STATUS_ON));
        auto other = withTemplate(record("a", 0, RecStatus::ID_RECORD_STATUS_ON), "me");
        m.addRecord(other);
        m.addRecord(withTemplate(record("b", 1, RecStatus::ID_RECORD_STATUS_ON), "me"));  // another index
        EXPECT_EQ(m.findExtObjectRecord(name, ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT, chars("me"), 0), other);
    }
}

TEST_F(MemoryTest, LocalFactorMemoryEventsAndBrowserControls) {
    EXPECT_FALSE(memory.lfMemoryExists());
    EXPECT_EQ(memory.findLFUser(0), -1);
    memory.initLFMemory();
    ASSERT_EQ(env.getLf().size(), 1u);
    EXPECT_EQ(memory.findLFUser(0), 0);
    // Mended: a list that already holds records is never replaced.
    auto second = std::make_shared<VornLocalFactorMemRecord>();
    second->setUserId(7);
    env.getLf().push_back(second);
    memory.initLFMemory();
    EXPECT_EQ(env.getLf().size(), 2u);
    EXPECT_EQ(memory.findLFUser(7), 1);

    for (const std::int32_t index : {1, 2, 1, 3}) {
        memory.addEvent(std::make_shared<VornCoreEventRecord>(chars("e" + std::to_string(index)), 0,
                                                              VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC, index));
    }
    EXPECT_NE(memory.findEvent(chars("e2"), 2, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC), nullptr);
    EXPECT_EQ(memory.findEvent(chars("e2"), 2, VornCoreEventType::VORN_EVENT_TYPE_VUX_DELETE), nullptr);
    memory.clearEvents(1);
    ASSERT_EQ(env.getEvent().size(), 2u);
    EXPECT_EQ(env.getEvent()[0]->getIndex(), 2);
    EXPECT_EQ(env.getEvent()[1]->getIndex(), 3);

    memory.updateBrowserControl(chars("sp"), "v1", "id", "u1", 0);
    memory.updateBrowserControl(chars("SP"), "v2", "id", "u2", 0);
    ASSERT_EQ(env.getBrowserControl().size(), 1u);
    EXPECT_EQ(env.getBrowserControl()[0]->getBcValue(), std::optional<std::string>("v2"));
    memory.updateBrowserControl(chars("sp"), "v3", "ID", "u3", 0);
    EXPECT_EQ(env.getBrowserControl().size(), 2u);
    // Mended: an absent id matches nothing instead of failing.
    memory.updateBrowserControl(chars("sp"), "v4", std::nullopt, "u4", 0);
    EXPECT_EQ(env.getBrowserControl().size(), 3u);
    EXPECT_EQ(memory.getBrowserControls(chars("sp"), 0).size(), 3u);
    EXPECT_TRUE(memory.getBrowserControls(chars("SP"), 0).empty());
}

// Every field the record stores, by what a replacement does with it. A field
// added to the record and missing here fails the test below: decide in
// VornCoreIdRecord::keepAcrossChange whether a change keeps it, then list it.
enum class Across { Own, KeptOnChange, KeptAlways, Cleared };

const std::map<std::string, Across>& storedFields() {
    static const std::map<std::string, Across> fields{
        {"uid", Across::Own},
        {"uidp", Across::Own},
        {"spid", Across::Own},
        {"uidPublicKey", Across::Own},
        {"uidPrivateKey", Across::Own},
        {"spPublicKey", Across::Own},
        {"sProf", Across::Own},
        {"extData", Across::KeptOnChange},
        {"extProf", Across::KeptOnChange},
        {"index", Across::Own},
        {"vornMgmt", Across::KeptAlways},
        {"anticopyBuffer", Across::KeptOnChange},
        {"hwCheckBuffer", Across::KeptOnChange},
        {"vuxUrl", Across::Own},
        {"idStatus", Across::Own},
        {"offLineBuffer", Across::KeptOnChange},
        {"offLineLoginName", Across::KeptOnChange},
        {"offLineLoginNumber", Across::KeptOnChange},
        {"birthTimeStamp", Across::Own},
        {"swVersion", Across::KeptOnChange},
        {"enforcedHomeVuxInitFlag", Across::Cleared},
    };
    return fields;
}

// A record with every stored field set, each value depending on the tag.
std::shared_ptr<VornCoreIdRecord> filledRecord(std::uint8_t tag) {
    auto r = std::make_shared<VornCoreIdRecord>();
    MappedObject node;
    node.add("uid", Bytes{tag, 1});
    node.add("uidp", Bytes{tag, 2});
    node.add("uidPublicKey", Bytes{tag, 3});
    node.add("uidPrivateKey", Bytes{tag, 4});
    node.add("spPublicKey", Bytes{tag, 5});
    r->unmap(node);
    const std::string t = std::to_string(tag);
    r->setSpid(chars("sp" + t));
    auto profile = std::make_shared<VornCoreSecurityProfile>();
    profile->setRandomStringLength(tag);
    r->setsProf(profile);
    auto object = std::make_shared<VornCoreExtObjectRecord>();
    object->setObjectName(chars("object" + t));
    auto objectProfile = std::make_shared<VornCoreExtObjectProfile>();
    objectProfile->setExtObjectType(tag == 1 ? EOPTypeName(EOPTypeName::EOP_TYPE_1_CRYPTO)
                                             : EOPTypeName(EOPTypeName::EOP_TYPE_2_TEMPLATE));
    r->addExtObjectRecord(object, objectProfile);
    r->setIndex(tag);
    auto management = std::make_shared<VornCoreVornManagementRecord>();
    management->setVornName("vorn" + t);
    r->setVornMgmt(management);
    const auto vector = [tag](std::uint8_t kind) {
        auto v = std::make_shared<VornCoreAuthVector>();
        v->setAuthValue(Bytes{tag, kind});
        return VornCoreIdRecord::AuthVectors{v};
    };
    r->setAnticopyBuffer(vector(6));
    r->setHwCheckBuffer(vector(7));
    r->setOffLineBuffer(vector(8));
    r->setVuxUrl("https://vux" + t + ".example");
    r->setIdStatus(tag == 1 ? RecStatus::ID_RECORD_STATUS_ON : RecStatus::ID_RECORD_STATUS_REVOKED);
    r->setOffLineLoginName("login" + t);
    r->setOffLineLoginNumber("number" + t);
    r->setBirthTimeStamp(1000 + tag);
    r->setSwVersion(tag);
    r->setEnforcedHomeVuxInitFlag(true);
    return r;
}

std::string valueAt(const MappedObject& node, const std::string& key) {
    const auto& value = node.getFromMap(key);
    return value ? value->toString() : "(none)";
}

TEST(IdRecordReplacementTest, EveryStoredFieldIsKeptOrTheReplacementsOwn) {
    const auto stored = filledRecord(1);
    const MappedObject storedNode(*stored);
    for (const bool keepOldData : {true, false}) {
        SCOPED_TRACE(keepOldData ? "change" : "re-init");
        const auto replacement = filledRecord(2);
        const MappedObject before(*replacement);
        replacement->keepAcrossChange(*stored, keepOldData);
        const MappedObject after(*replacement);
        std::size_t seen = 0;
        for (const auto& entry : after.getMap()) {
            const std::string key(entry.first);
            SCOPED_TRACE(key);
            const auto found = storedFields().find(key);
            ASSERT_NE(found, storedFields().end()) << "a stored field no list says a change keeps or not";
            ++seen;
            if (found->second == Across::Cleared) {
                EXPECT_NE(valueAt(after, key), valueAt(before, key));
                continue;
            }
            // The fixture's two records differ in every field that is not cleared.
            ASSERT_NE(valueAt(storedNode, key), valueAt(before, key));
            const bool kept = found->second == Across::KeptAlways || (found->second == Across::KeptOnChange && keepOldData);
            EXPECT_EQ(valueAt(after, key), valueAt(kept ? storedNode : before, key));
        }
        EXPECT_EQ(seen, storedFields().size());
    }
}

TEST_F(MemoryTest, ReentrantLockAcrossThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                memory.addRecord(record("sp" + std::to_string(t), i, RecStatus::ID_RECORD_STATUS_ON));
                (void)memory.findRecord(chars("sp0"), i);
                (void)memory.getSystemIndex(chars("sp1"), 0);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(env.getMemory().size(), 200u);
    EXPECT_EQ(memory.findRecordIndex(chars("sp3"), 49) >= 0, true);
}

}  // namespace
}  // namespace vorn
