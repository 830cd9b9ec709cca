#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/ports/VornCoreMemory.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/records/VornCoreVornManagementRecord.h"
#include "env/VornSaveLoadInfo.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {
namespace {

using test::StoreRig;
using test::TempDirectory;
using Call = test::FaultyFileSystem::Call;

constexpr const char* MAIN = "KELMAR-VORN.dat";
constexpr const char* SECONDARY = "KELMAR-VORN.sec";

using test::identity;

// The local-factor memory and the browser-control sets as text.
std::string listsText(VornCoreStoreEnv& store) {
    std::string out;
    for (const auto& lf : store.getLf()) {
        out += Serializer::serialize(*lf) + "\n";
    }
    for (const auto& set : store.getBrowserControl()) {
        out += Serializer::serialize(*set) + "\n";
    }
    return out;
}

// The whole store as text: the identities, the local-factor memory and the
// browser-control sets.
std::string storeText(VornCoreStoreEnv& store) {
    std::string out;
    for (const auto& record : store.getMemory()) {
        out += Serializer::serialize(*record) + "\n";
    }
    return out + listsText(store);
}

// The same, looked at without handing anything out: what the store tells a
// changed identity by is not touched.
std::string lookedAtText(VornCoreStoreEnv& store) {
    std::lock_guard lock(store.getStoreLock());
    std::string out;
    for (const auto& record : store.peekMemory()) {
        out += Serializer::serialize(*record) + "\n";
    }
    return out + listsText(store);
}

class VornCoreStoreChangesTest : public ::testing::Test {
public:
    std::string folder() const { return dir_->sub("store"); }
    // A store of three identities, saved and loaded again, as a start finds it.
    void saveThree() {
        StoreRig rig(folder());
        ASSERT_EQ(rig.store->switchOn(), 0);
        for (const char* spid : {"bank", "shop", "mail"}) {
            rig.store->getMemory().push_back(identity(spid));
        }
        ASSERT_EQ(rig.store->syncStore(), 1);
    }

    // A fresh folder with the three saved, started on and saved once, so
    // that the store keeps the texts of all three.
    std::unique_ptr<StoreRig> startedAndSaved() {
        dir_ = std::make_unique<TempDirectory>();
        saveThree();
        auto rig = std::make_unique<StoreRig>(folder());
        EXPECT_EQ(rig->store->switchOn(), 1);
        EXPECT_EQ(rig->store->syncStore(), 1);
        return rig;
    }

    // The next start reads `wanted` from the main file, and from the
    // secondary copy without it.
    void expectBothFilesHold(const std::string& wanted) {
        StoreRig next(folder());
        ASSERT_EQ(next.store->switchOn(), 1);
        EXPECT_EQ(storeText(*next.store), wanted);
        next.storage->remove(MAIN);
        StoreRig fallback(folder());
        ASSERT_EQ(fallback.store->switchOn(), 1);
        EXPECT_EQ(storeText(*fallback.store), wanted);
    }

    std::unique_ptr<TempDirectory> dir_ = std::make_unique<TempDirectory>();
    test::ListenerScope listener_;
    test::PoolScope pool_;
};

// Whatever way an identity or a list is changed after a save, the next save
// writes it: the next start reads back exactly what the memory held.
TEST_F(VornCoreStoreChangesTest, EveryChangeAfterASaveReachesTheNextStart) {
    struct Row {
        const char* label;
        std::function<void(VornCoreStoreEnv&)> change;
    };
    const auto second = [](VornCoreStoreEnv& s) { return s.getMemory()[1]; };
    const Row rows[] = {
        {"a setter of the identity", [&](VornCoreStoreEnv& s) { second(s)->setVuxUrl(std::string("https://moved.example/R3")); }},
        {"its status", [&](VornCoreStoreEnv& s) { second(s)->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_OFF); }},
        {"its software version", [&](VornCoreStoreEnv& s) { second(s)->setSwVersion(11); }},
        {"a reference value changed in place",
         [&](VornCoreStoreEnv& s) { second(s)->getAnticopyBuffer()[0]->setAuthValue(Bytes(32, 0xEE)); }},
        {"a reference vector added in place",
         [&](VornCoreStoreEnv& s) {
             auto vector = std::make_shared<VornCoreAuthVector>();
             vector->setAuthValue(Bytes(32, 0x44));
             second(s)->getHwCheckBuffer().push_back(vector);
         }},
        {"a reference list cut in place", [&](VornCoreStoreEnv& s) { second(s)->getAnticopyBuffer().pop_back(); }},
        {"the profile changed in place", [&](VornCoreStoreEnv& s) { second(s)->getSecurityProfile()->setAsymetricKeySize(384); }},
        {"the profile replaced",
         [&](VornCoreStoreEnv& s) {
             auto profile = std::make_shared<VornCoreSecurityProfile>(Serializer::deserialize<VornCoreSecurityProfile>(
                 Serializer::serialize(*second(s)->getSecurityProfile())));
             profile->setSecurityProfileName(std::string("LAC2"));
             second(s)->setsProf(profile);
         }},
        {"the management record changed in place",
         [&](VornCoreStoreEnv& s) { second(s)->getVornMgmt()->setVornName(std::string("Renamed")); }},
        {"an object's key changed in place",
         [&](VornCoreStoreEnv& s) { second(s)->getExtObjectRecord(0)->setCryptoKey(Bytes(32, 0x11)); }},
        {"an object added",
         [&](VornCoreStoreEnv& s) {
             auto object = std::make_shared<VornCoreExtObjectRecord>();
             object->setObjectName(VornCoreChars::fromUtf8("KELMAR###VORN-CRYPTO"));
             second(s)->addExtObjectRecord(object, std::make_shared<VornCoreExtObjectProfile>());
         }},
        {"an identity added", [](VornCoreStoreEnv& s) { s.getMemory().push_back(identity("new")); }},
        {"an identity removed", [](VornCoreStoreEnv& s) { s.getMemory().erase(s.getMemory().begin()); }},
        {"two identities swapped", [](VornCoreStoreEnv& s) { std::swap(s.getMemory()[0], s.getMemory()[2]); }},
        {"an identity replaced by a changed copy",
         [](VornCoreStoreEnv& s) {
             auto copy = std::make_shared<VornCoreIdRecord>(
                 Serializer::deserialize<VornCoreIdRecord>(Serializer::serialize(*s.getMemory()[0])));
             copy->setOffLineLoginName(std::string("copy"));
             s.getMemory()[0] = copy;
         }},
        {"the list of identities replaced",
         [](VornCoreStoreEnv& s) { s.setMemory(VornCoreStoreEnv::IdRecords{identity("only")}); }},
        {"the local-factor memory changed in place", [](VornCoreStoreEnv& s) { s.getLf().front()->setUserId(5); }},
        {"a browser-control set added",
         [](VornCoreStoreEnv& s) {
             auto set = std::make_shared<BrowserControlSet>();
             set->setBcId(std::string("tab"));
             set->setBcValue(std::string("on"));
             s.getBrowserControl().push_back(set);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        dir_ = std::make_unique<TempDirectory>();
        saveThree();
        StoreRig rig(folder());
        ASSERT_EQ(rig.store->switchOn(), 1);
        ASSERT_EQ(rig.store->syncStore(), 1);  // the texts of all three kept
        const std::string before = storeText(*rig.store);
        row.change(*rig.store);
        const std::string changed = storeText(*rig.store);
        ASSERT_NE(changed, before);
        EXPECT_EQ(rig.store->syncStore(), 1);
        EXPECT_EQ(rig.store->syncStore(), 1);  // a second save of the same
        expectBothFilesHold(changed);
    }
}

// A save writes again only the identities handed out since the store read
// its file; every way the identity memory hands one out or changes one
// marks it, and a mark lasts however many saves later the change comes.
TEST_F(VornCoreStoreChangesTest, EveryChangeThroughTheIdentityMemoryReachesTheNextStart) {
    struct Row {
        const char* label;
        std::function<void(VornCoreStoreEnv&, VornCoreMemory&)> change;
    };
    const OptChars shop = VornCoreChars::fromUtf8("shop");
    const auto copyOf = [](const VornCoreIdRecord& record) {
        return std::make_shared<VornCoreIdRecord>(
            Serializer::deserialize<VornCoreIdRecord>(Serializer::serialize(record)));
    };
    // The found identity's place taken by a changed copy, its old data kept or not.
    const auto replaced = [&](bool keepOldData) {
        return [&, keepOldData](VornCoreStoreEnv&, VornCoreMemory& m) {
            const auto stored = m.findRecord(shop, 2);
            auto next = copyOf(*stored);
            next->setVuxUrl(std::string("https://next.example/R3"));
            ASSERT_EQ(keepOldData ? m.changeRecord(*stored, next) : m.reinitRecord(*stored, next), 1);
        };
    };
    const Row rows[] = {
        {"a found identity changed", [&](VornCoreStoreEnv&, VornCoreMemory& m) {
             m.findRecord(shop, 2)->setVuxUrl(std::string("https://moved.example/R3"));
         }},
        {"a found identity's profile changed in place", [&](VornCoreStoreEnv&, VornCoreMemory& m) {
             m.findRecord(shop, 2)->getSecurityProfile()->setAsymetricKeySize(384);
         }},
        {"a found identity kept and changed after two more saves",
         [&](VornCoreStoreEnv& s, VornCoreMemory& m) {
             const auto kept = m.findRecord(shop, 2);
             ASSERT_EQ(s.syncStore(), 1);
             ASSERT_EQ(s.syncStore(), 1);
             kept->getAnticopyBuffer()[1]->setAuthValue(Bytes(32, 0xAB));
         }},
        {"an identity added", [](VornCoreStoreEnv&, VornCoreMemory& m) { m.addRecord(identity("new")); }},
        {"an identity added and changed after a save",
         [](VornCoreStoreEnv& s, VornCoreMemory& m) {
             const auto added = identity("new");
             m.addRecord(added);
             ASSERT_EQ(s.syncStore(), 1);
             added->setSwVersion(12);
         }},
        {"an identity changed for a new one", replaced(true)},
        {"an identity made again", replaced(false)},
        {"an identity refreshed, then changed after a save",
         [&](VornCoreStoreEnv& s, VornCoreMemory& m) {
             auto fresh = copyOf(*m.findRecord(shop, 2));
             ASSERT_EQ(m.refreshIdRecord(fresh), 1);
             ASSERT_EQ(s.syncStore(), 1);
             fresh->setSwVersion(13);
         }},
        {"an identity's private key cleaned",
         [&](VornCoreStoreEnv&, VornCoreMemory& m) { ASSERT_EQ(m.cleanPrivateKeyInIdRecord(m.findRecord(shop, 2)), 1); }},
        {"an identity revoked", [&](VornCoreStoreEnv&, VornCoreMemory& m) { ASSERT_EQ(m.revokeRecord(shop, 2), 1); }},
        {"a use counted",
         [&](VornCoreStoreEnv&, VornCoreMemory& m) { m.incrementValidityCount(*copyOf(*m.findRecord(shop, 2))); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto rig = startedAndSaved();
        VornCoreStoreEnv& store = *rig->store;
        const std::string before = lookedAtText(store);
        VornCoreMemory memory(store);
        row.change(store, memory);
        const std::string changed = lookedAtText(store);
        ASSERT_NE(changed, before);
        for (int save = 0; save < 2; ++save) {  // the second one a save of the same
            EXPECT_EQ(store.syncStore(), 1);
        }
        expectBothFilesHold(changed);
    }
}

// A save of what the last save wrote writes both files again, whole, with
// the digest of their body, whatever became of the files in between.
TEST_F(VornCoreStoreChangesTest, ASaveOfAnUnchangedStoreWritesBothFilesAgain) {
    struct Row {
        const char* label;
        std::function<void(const std::string&)> between;
    };
    const Row rows[] = {
        {"nothing happened", [](const std::string&) {}},
        {"the secondary copy was removed", [](const std::string& folder) { StoreRig(folder).storage->remove(SECONDARY); }},
        {"the main file was damaged",
         [](const std::string& folder) {
             const std::string path = folder + "/" + MAIN;
             std::string text = test::readFile(path);
             text.back() = text.back() == '}' ? ']' : '}';
             test::writeFile(path, text);
         }},
        {"another program saved the store",
         [](const std::string& folder) {
             StoreRig other(folder);
             ASSERT_EQ(other.store->switchOn(), 1);
             other.store->getMemory().push_back(identity("other"));
             ASSERT_EQ(other.store->syncStore(), 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        dir_ = std::make_unique<TempDirectory>();
        saveThree();
        auto fs = std::make_shared<test::FaultyFileSystem>();
        StoreRig rig(folder(), fs);
        ASSERT_EQ(rig.store->switchOn(), 1);
        ASSERT_EQ(rig.store->syncStore(), 1);
        row.between(folder());
        const int before = fs->uses(Call::Rename);
        EXPECT_EQ(rig.store->syncStore(), 1);
        EXPECT_EQ(fs->uses(Call::Rename) - before, 2);
        expectBothFilesHold(storeText(*rig.store));
    }
}

// The body of a file, after its first "#".
std::string bodyOfFile(const std::string& path) {
    const std::string text = test::readFile(path);
    return text.substr(text.find('#') + 1);
}

// The file with its body edited, under a header with the edited body's digest.
void editBody(StoreRig& rig, const std::string& path, const std::function<void(std::string&)>& edit) {
    std::string body = bodyOfFile(path);
    edit(body);
    VornSaveLoadInfo header(std::string("4.0"), rig.disc->createHash(body, std::string("SHA-256")));
    test::writeFile(path, Serializer::serialize(header) + "#" + body);
}

// The first save after a start writes what a full serialisation of the
// memory writes, whatever layout the file had; it serialises only the
// identities the file holds otherwise and those changed since the start.
TEST_F(VornCoreStoreChangesTest, TheFirstSaveAfterAStartIsTheFullSerialisation) {
    struct Row {
        const char* label;
        std::function<void(std::string&)> edit;
        std::function<void(VornCoreStoreEnv&)> change;
        bool changes;  // what the memory holds
        std::size_t serialised;
    };
    const auto none = [](std::string&) {};
    const auto unchanged = [](VornCoreStoreEnv&) {};
    const OptChars shop = VornCoreChars::fromUtf8("shop");
    const Row rows[] = {
        {"the file as saved, nothing changed", none, unchanged, false, 0},
        {"one identity changed",
         none,
         [&](VornCoreStoreEnv& s) {
             VornCoreMemory(s).findRecord(shop, 2)->setVuxUrl(std::string("https://moved.example/R3"));
         },
         true, 1},
        {"a use counted",
         none,
         [&](VornCoreStoreEnv& s) {
             VornCoreMemory memory(s);
             const auto copy = std::make_shared<VornCoreIdRecord>(
                 Serializer::deserialize<VornCoreIdRecord>(Serializer::serialize(*memory.findRecord(shop, 2))));
             memory.incrementValidityCount(*copy);
         },
         true, 1},
        {"one revoked", none, [&](VornCoreStoreEnv& s) { ASSERT_EQ(VornCoreMemory(s).revokeRecord(shop, 2), 1); },
         true, 1},
        {"one's private key wiped",
         none,
         [&](VornCoreStoreEnv& s) {
             VornCoreMemory memory(s);
             ASSERT_EQ(memory.cleanPrivateKeyInIdRecord(memory.findRecord(shop, 2)), 1);
         },
         true, 1},
        {"one added", none, [](VornCoreStoreEnv& s) { VornCoreMemory(s).addRecord(identity("new")); }, true, 1},
        {"the list handed out", none, [](VornCoreStoreEnv& s) { (void)s.getMemory(); }, false, 3},
        {"one identity in an older layout",
         [](std::string& body) {
             const std::string spid = ",spid=\"shop\"";
             body.erase(body.find(spid), spid.size());
             const std::size_t second = body.find("{memRecord={", body.find("{memRecord={") + 1);
             body.insert(second + 12, "spid=\"shop\",");
         },
         unchanged, false, 1},
        {"another writer's spacing between them",
         [](std::string& body) { body.replace(body.find("}},{"), 4, "}},\n{"); }, unchanged, false, 1},
        {"a store of the older version, migrated",
         [](std::string& body) { body.replace(body.find("\"4.0\""), 5, "\"3.1_NONE\""); }, unchanged, false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        dir_ = std::make_unique<TempDirectory>();
        saveThree();
        {
            StoreRig editor(folder());
            editBody(editor, folder() + "/" + MAIN, row.edit);
        }
        const std::string before = bodyOfFile(folder() + "/" + MAIN);
        StoreRig rig(folder());
        ASSERT_EQ(rig.store->switchOn(), 1);
        const std::string loaded = lookedAtText(*rig.store);
        row.change(*rig.store);
        EXPECT_EQ(lookedAtText(*rig.store) != loaded, row.changes);
        ASSERT_EQ(rig.store->syncStore(), 1);
        EXPECT_EQ(rig.store->serialisedByLastSave(), row.serialised);
        const std::string full = Serializer::serialize(*rig.store->prepareVornSave());
        EXPECT_EQ(bodyOfFile(folder() + "/" + MAIN), full);
        EXPECT_EQ(bodyOfFile(folder() + "/" + SECONDARY), full);
        // The file's own bytes again where nothing changed, up to what the
        // load itself adds (a local-factor memory where the file had none).
        const auto identities = [](const std::string& body) { return body.substr(0, body.find("],lfMemRecord=")); };
        if (row.serialised == 0) {
            EXPECT_EQ(identities(full), identities(before));
        }
        if (row.changes) {
            EXPECT_NE(identities(full), identities(before));
        }
    }
}

}  // namespace
}  // namespace vorn
