/*
 * Runs the store against real files in a temporary folder and checks what a start reads, what a
 * save writes and what stays untouched when either goes wrong. A typical test saves with one rig,
 * lets it go, damages or rewrites a file by hand, then starts a second rig over the same folder,
 * so state passes between the two through the disc alone. The results of switchOn carry the story:
 * 1 for a loaded store, 0 for a first start, -1 when neither copy can be used, after which saves
 * are refused until the store is deleted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../core/CoreTestSupport.h"
#include "StoreTestSupport.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {
namespace {

using test::StoreRig;
using test::TempDirectory;
using Code = VornCoreMessageCode;

constexpr const char* MAIN = "KELMAR-VORN.dat";
constexpr const char* SECONDARY = "KELMAR-VORN.sec";
// The store's lock file, there once a start or a run took the store.
constexpr const char* LOCK = "KELMAR-VORN.dat.lock";

// The members are public because the damage functions in the case tables are plain lambdas that
// get the fixture by reference and call its helpers on it.
class VornCoreStoreTest : public ::testing::Test {
public:
    std::string path(const char* name) const { return dir_->sub("store/") + name; }
    std::string content(const char* name) const { return test::readFile(path(name)); }
    // A first start that saves `spids`; both files then hold them.
    void saveFirst(const std::vector<std::string>& spids) {
        StoreRig rig(dir_->sub("store"));
        // Needs a folder without store files, since 0 is the result of a first start. A failed
        // ASSERT leaves just this helper, and the calling test runs on.
        ASSERT_EQ(rig.store->switchOn(), 0);
        for (const auto& s : spids) {
            rig.addIdentity(s);
        }
        ASSERT_EQ(rig.store->syncStore(), 1);
    }
    // The body of a file with `memVersion` and a good digest.
    void writeVersion(const char* name, const std::optional<std::string>& memVersion) {
        StoreRig rig(dir_->sub("store"));
        VornSaveLoad body;
        body.setHashMethod(std::string("SHA-256"));
        body.setMemVersion(memVersion);
        auto record = VornCoreIdRecord::newIdRecord();
        // This name differs from the identities the tests save, so a test can tell from the loaded
        // name which file was read.
        record->setSpid(VornCoreChars::fromUtf8("old"));
        body.setItems(VornSaveLoad::Items{VornSaveLoadItem(record)});
        ASSERT_EQ(rig.disc->secureWriteTxtFile(name, "x"), 1);
        // The third argument takes the place of the secondary copy. A throwaway name there keeps
        // the real other copy as it was, so one file can be given a bad version while its partner
        // stays good.
        ASSERT_EQ(rig.disc->saveVorn(body, name, std::string(name) + ".unused"), 1);
        rig.storage->remove(std::string(name) + ".unused");
    }

    // Held by pointer so that a test can swap in an empty folder for each case of a table. Rigs
    // over the old folder must be gone by then, which the loop scopes see to.
    std::unique_ptr<TempDirectory> dir_ = std::make_unique<TempDirectory>();
    test::ListenerScope listener_;
    test::PoolScope pool_;
};

TEST_F(VornCoreStoreTest, NoFilesIsAFirstStart) {
    StoreRig rig(dir_->sub("store"));
    EXPECT_EQ(rig.store->switchOn(), 0);
    EXPECT_TRUE(rig.store->getMemory().empty());
    EXPECT_TRUE(rig.store->getLf().empty());
    EXPECT_TRUE(rig.workflow->warnings().empty());
    // The keyboard clean-up is not run on a first start, nor on a failed one; a start that loads
    // the store runs it once.
    EXPECT_EQ(rig.boards->checks, 0);
    EXPECT_FALSE(rig.store->isStandbyMode());
    // With nothing saved there is no store to answer for; after a save the same call gives true.
    EXPECT_FALSE(rig.store->syncMemory());
}

TEST_F(VornCoreStoreTest, AGoodMainFileLoads) {
    saveFirst({"bank", "shop"});
    StoreRig next(dir_->sub("store"));
    EXPECT_EQ(next.store->switchOn(), 1);
    EXPECT_EQ(next.spids(), (std::vector<std::string>{"bank", "shop"}));
    ASSERT_EQ(next.store->getLf().size(), 1u);
    EXPECT_EQ(next.store->getLf()[0]->getUserId(), 0);
    EXPECT_TRUE(next.workflow->warnings().empty());
    EXPECT_EQ(next.boards->checks, 1);
    EXPECT_TRUE(next.store->syncMemory());
    // The two copies are byte for byte the same after a save, which is what lets either stand in
    // for the other.
    EXPECT_EQ(content(MAIN), content(SECONDARY));
}

// The main file fails in each of these ways; the secondary copy is good.
TEST_F(VornCoreStoreTest, ABadMainFileFallsBackToTheSecondaryCopy) {
    // The expected warnings are those of a start that succeeds in the end. A damaged or missing
    // main file is passed over silently, while a foreign version is reported even though the
    // secondary copy loads. A null version counts as damage here, but an empty one as foreign.
    struct Case {
        const char* label;
        std::function<void(VornCoreStoreTest&)> damage;
        std::vector<Code> warnings;
    } cases[] = {
        {"missing", [](VornCoreStoreTest& t) { std::filesystem::remove(t.path(MAIN)); }, {}},
        {"truncated",
         [](VornCoreStoreTest& t) {
             const std::string c = t.content(MAIN);
             test::writeFile(t.path(MAIN), c.substr(0, c.size() / 2));
         },
         {}},
        {"cut before the hash sign",
         [](VornCoreStoreTest& t) {
             const std::string c = t.content(MAIN);
             // Keeps just the header: the hash sign parts it from the serialised body, and both
             // the sign and the body are gone.
             test::writeFile(t.path(MAIN), c.substr(0, c.find('#')));
         },
         {}},
        {"one byte flipped",
         [](VornCoreStoreTest& t) {
             std::string c = t.content(MAIN);
             // Turns the v (0x76) into a w (0x77). The length and the structure stay as they were,
             // so the change shows only in a check of the content itself.
             c[c.find("vux.example")] ^= 0x01;
             test::writeFile(t.path(MAIN), c);
         },
         {}},
        {"foreign version", [](VornCoreStoreTest& t) { t.writeVersion(MAIN, std::string("9.9")); },
         {Code::UCOMPATIBLE_VORN_STORE_VERSION}},
        {"version null", [](VornCoreStoreTest& t) { t.writeVersion(MAIN, std::nullopt); }, {}},
        {"version empty", [](VornCoreStoreTest& t) { t.writeVersion(MAIN, std::string()); },
         {Code::UCOMPATIBLE_VORN_STORE_VERSION}},
    };
    for (const auto& c : cases) {
        dir_ = std::make_unique<TempDirectory>();  // each case its own directory
        saveFirst({"bank"});
        c.damage(*this);
        StoreRig next(dir_->sub("store"));
        EXPECT_EQ(next.store->switchOn(), 1) << c.label;
        // For the version cases the main file holds "old", so finding "bank" proves that the
        // secondary copy was the one loaded.
        EXPECT_EQ(next.spids(), std::vector<std::string>{"bank"}) << c.label;
        EXPECT_EQ(next.workflow->warnings(), c.warnings) << c.label;
        EXPECT_FALSE(next.store->isStandbyMode()) << c.label;
        EXPECT_EQ(next.store->syncStore(), 1) << c.label;  // both copies are whole again
        EXPECT_EQ(content(MAIN), content(SECONDARY)) << c.label;
    }
}

// With no good copy left, the start must not pass for a first one: a save would then replace files
// that might still be rescued. The store goes into standby instead, and the test tries each way of
// saving against it.
TEST_F(VornCoreStoreTest, BothCopiesBadLeavesBothFilesAlone) {
    struct Case {
        const char* label;
        std::function<void(VornCoreStoreTest&, const char*)> damage;
        std::vector<Code> warnings;
    } cases[] = {
        {"truncated",
         [](VornCoreStoreTest& t, const char* name) {
             const std::string c = t.content(name);
             // Seven characters off the end are enough to spoil a copy; the header and most of the
             // body are still there.
             test::writeFile(t.path(name), c.substr(0, c.size() - 7));
         },
         {Code::VORN_STORE_READ_ERROR}},
        {"foreign versions", [](VornCoreStoreTest& t, const char* name) { t.writeVersion(name, std::string("5.0")); },
         {Code::UCOMPATIBLE_VORN_STORE_VERSION, Code::UCOMPATIBLE_VORN_STORE_VERSION, Code::VORN_STORE_READ_ERROR}},
        {"flipped bytes",
         [](VornCoreStoreTest& t, const char* name) {
             std::string c = t.content(name);
             c[c.find("vux.example")] ^= 0x01;
             test::writeFile(t.path(name), c);
         },
         {Code::VORN_STORE_READ_ERROR}},
    };
    // The warnings add up per copy: foreign versions give one for the main file, one for the
    // secondary and a closing read error, three in all. Plain damage gives the read error alone.
    for (const auto& c : cases) {
        dir_ = std::make_unique<TempDirectory>();
        saveFirst({"bank"});
        c.damage(*this, MAIN);
        c.damage(*this, SECONDARY);
        // Taken after the damage, since it is the damaged bytes that have to survive the refused
        // saves.
        const std::string mainBefore = content(MAIN);
        const std::string secondaryBefore = content(SECONDARY);
        StoreRig next(dir_->sub("store"));
        EXPECT_EQ(next.store->switchOn(), -1) << c.label;
        EXPECT_EQ(next.workflow->warnings(), c.warnings) << c.label;
        EXPECT_TRUE(next.store->isStandbyMode()) << c.label;
        EXPECT_EQ(next.boards->checks, 0) << c.label;
        // Puts something in memory that is worth saving, so the refusals below are not just a case
        // of having nothing to write.
        next.addIdentity("new");
        EXPECT_EQ(next.store->syncStore(), -1) << c.label;
        EXPECT_EQ(next.store->switchOff(), -1) << c.label;
        EXPECT_THROW(next.store->prepareVornSave(), VornCoreStore::StoreException) << c.label;
        EXPECT_EQ(content(MAIN), mainBefore) << c.label;
        EXPECT_EQ(content(SECONDARY), secondaryBefore) << c.label;

        // The reset of the whole container still gives a fresh store.
        next.store->eraseVornMemory();
        // Erasing the memory does not end standby; the files are still there and still unreadable.
        // Deleting them does, and the next start then finds none and returns 0.
        EXPECT_EQ(next.store->switchOff(), -1) << c.label;
        next.store->deleteStore();
        EXPECT_EQ(next.store->switchOn(), 0) << c.label;
        EXPECT_FALSE(next.store->isStandbyMode()) << c.label;
        next.addIdentity("after reset");
        EXPECT_EQ(next.store->syncStore(), 1) << c.label;
    }
}

TEST_F(VornCoreStoreTest, StoreVersionTable) {
    // The accepted rows are 4.0 or 3.1, alone or followed by an underscore and any suffix. "_4.0"
    // fails because nothing stands before its underscore, and "4.0 " because the trailing space is
    // not ignored.
    struct Case {
        std::optional<std::string> version;
        std::int32_t result;
    } cases[] = {
        {"4.0", 1}, {"3.1", 1}, {"3.1_OTHER", 1}, {"4.0_anything", 1}, {"3.1_NONE", 1},
        {"_4.0", -1}, {"5.0", -1}, {"4", -1}, {"", -1}, {"4.0 ", -1}, {std::nullopt, -1},
    };
    for (const auto& c : cases) {
        writeVersion("only", c.version);
        StoreRig rig(dir_->sub("store"));
        // Loads one named file directly, without the fallback to a second copy that switchOn has,
        // so the result is that of this file alone.
        EXPECT_EQ(rig.store->loadVornToMemory("only"), c.result) << c.version.value_or("null");
    }
}

TEST_F(VornCoreStoreTest, OldStoresAreMigratedAndSavedInTheCurrentVersion) {
    // Pins the time, so that the birth time stamp given by the migration can be compared exactly.
    test::ClockScope clock(1'700'000'000'123);
    writeVersion(MAIN, std::string("3.1_NONE"));
    StoreRig rig(dir_->sub("store"));
    ASSERT_EQ(rig.store->switchOn(), 1);
    ASSERT_EQ(rig.store->getMemory().size(), 1u);
    const auto& record = *rig.store->getMemory()[0];
    // writeVersion sets neither a status nor a birth time, so both values checked here come from
    // the migration.
    EXPECT_EQ(record.getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_EQ(record.getBirthTimeStamp(), 1'700'000'000'123);
    ASSERT_EQ(rig.store->syncStore(), 1);
    EXPECT_NE(content(MAIN).find("memVersion=\"4.0\""), std::string::npos);
    EXPECT_EQ(content(MAIN).find("3.1_NONE"), std::string::npos);

    // "3.1" itself is accepted as it is.
    writeVersion(MAIN, std::string("3.1"));
    StoreRig plain(dir_->sub("store"));
    ASSERT_EQ(plain.store->switchOn(), 1);
    // The status is left alone here, which shows that the suffixed version is migrated and the
    // bare one is not, although both load with 1.
    EXPECT_NE(plain.store->getMemory()[0]->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
}

// Calls the migration directly on hand-made records, with no files involved. The address is looked
// up by the identity's name among the providers of the local factor memories.
TEST(VornCoreStoreMigration, ServerUrlFromTheFirstLocalFactorMemory) {
    auto provider = [](const char* spid, const char* url) {
        auto p = std::make_shared<VornLocalFactorProviderRecord>();
        p->setSpid(VornCoreChars::fromUtf8(spid));
        p->setVuxUrl(std::string(url));
        return p;
    };
    auto factor = std::make_shared<VornLocalFactorBaseRecord>();
    // "bank" stands here twice on purpose, to settle which entry wins.
    factor->getSpRecordList() = {provider("bank", "https://first"), provider("shop", "https://shop"),
                                 provider("bank", "https://later")};
    auto first = std::make_shared<VornLocalFactorMemRecord>();
    first->getLFRecord().push_back(factor);
    auto secondFactor = std::make_shared<VornLocalFactorBaseRecord>();
    secondFactor->getSpRecordList() = {provider("other", "https://second-memory")};
    auto second = std::make_shared<VornLocalFactorMemRecord>();
    second->getLFRecord().push_back(secondFactor);
    const VornCoreStoreEnv::LfRecords lf{first, second};

    // "bank" ends with the later of its two entries. "other" is listed in the second memory alone,
    // which is not searched, so it keeps the address it had.
    struct Case {
        const char* spid;
        std::optional<std::string> url;
    } cases[] = {{"bank", "https://later"}, {"shop", "https://shop"}, {"other", "https://kept"}};
    for (const auto& c : cases) {
        VornCoreIdRecord record;
        record.setSpid(VornCoreChars::fromUtf8(c.spid));
        record.setVuxUrl(std::string("https://kept"));
        VornCoreStore::migrate31(record, lf, 42);
        EXPECT_EQ(record.getVuxUrl(), c.url) << c.spid;
        EXPECT_EQ(record.getBirthTimeStamp(), 42);
    }
}

TEST_F(VornCoreStoreTest, EraseKeepsEventsAndStartsOneLocalFactorMemory) {
    StoreRig rig(dir_->sub("store"));
    rig.addIdentity("bank");
    rig.store->getEvent().push_back(std::make_shared<VornCoreEventRecord>());
    rig.store->getLf() = {std::make_shared<VornLocalFactorMemRecord>(), std::make_shared<VornLocalFactorMemRecord>()};
    // A user id other than 0 makes the memory left after the erase tell a fresh one from the old
    // first one.
    rig.store->getLf()[0]->setUserId(7);
    rig.store->getBrowserControl().push_back(std::make_shared<BrowserControlSet>());
    rig.store->eraseVornMemory();
    EXPECT_TRUE(rig.store->getMemory().empty());
    EXPECT_TRUE(rig.store->getBrowserControl().empty());
    EXPECT_EQ(rig.store->getEvent().size(), 1u);
    ASSERT_EQ(rig.store->getLf().size(), 1u);
    EXPECT_EQ(rig.store->getLf()[0]->getUserId(), 0);
}

TEST_F(VornCoreStoreTest, SwitchOffIsSyncStore) {
    StoreRig rig(dir_->sub("store"));
    rig.addIdentity("bank");
    EXPECT_EQ(rig.store->switchOff(), 1);
    EXPECT_TRUE(rig.store->syncMemory());
    rig.store->deleteStore();
    // The answer follows the files: true after the save, false once they are deleted.
    EXPECT_FALSE(rig.store->syncMemory());
    EXPECT_FALSE(rig.disc->ExistsFile(SECONDARY));
}

// Faults of the file system while the main file is written: nothing of the
// old files changes and nothing is left beside them.
TEST_F(VornCoreStoreTest, AFailedSaveKeepsBothFilesAsTheyWere) {
    using Call = test::FaultyFileSystem::Call;
    struct Case {
        const char* label;
        std::function<void(test::FaultyFileSystem&)> arm;
    } cases[] = {
        {"disc full mid-write", [](test::FaultyFileSystem& fs) { fs.limitWrites(100); }},
        {"failing flush", [](test::FaultyFileSystem& fs) { fs.failCall(Call::Fsync, EIO); }},
        {"failing rename", [](test::FaultyFileSystem& fs) { fs.failCall(Call::Rename, EIO); }},
        {"no space for a new file", [](test::FaultyFileSystem& fs) { fs.failCall(Call::Open, ENOSPC); }},
    };
    for (const auto& c : cases) {
        dir_ = std::make_unique<TempDirectory>();
        saveFirst({"bank"});
        const std::string mainBefore = content(MAIN);
        const std::string secondaryBefore = content(SECONDARY);
        auto fs = std::make_shared<test::FaultyFileSystem>();
        StoreRig rig(dir_->sub("store"), fs);
        ASSERT_EQ(rig.store->switchOn(), 1) << c.label;
        rig.addIdentity("shop");
        // Armed only after the start, which itself opens files and would otherwise meet the fault
        // before the save does.
        c.arm(*fs);
        const std::int32_t result = rig.store->syncStore();
        // The code depends on the step that failed, so either failure result will do; what counts
        // is the state of the files.
        EXPECT_TRUE(result == -9 || result == -1) << c.label << ": " << result;
        // Lifts the fault before the last save, which goes through the same file system.
        fs->heal();
        EXPECT_EQ(content(MAIN), mainBefore) << c.label;
        EXPECT_EQ(content(SECONDARY), secondaryBefore) << c.label;
        // The exact set of names also catches a temporary file left behind. The lock file belongs
        // in it, because a start leaves it in the folder.
        EXPECT_EQ(TempDirectory::names(dir_->sub("store")), (std::set<std::string>{MAIN, SECONDARY, LOCK})) << c.label;
        // The memory still holds the added identity after the failure, so saving again needs no
        // new start.
        EXPECT_EQ(rig.store->syncStore(), 1) << c.label;  // the next save goes through
    }
}

TEST_F(VornCoreStoreTest, LeftoversOfAnInterruptedSaveAreRemovedUnread) {
    saveFirst({"bank"});
    // A half-written temporary file, as a save cut short would leave it. The start has to remove
    // it and still load the good main file.
    test::writeFile(dir_->sub("store/.tmp-00112233445566778899"), "{version=\"4.0\"}#{half");
    StoreRig rig(dir_->sub("store"));
    EXPECT_EQ(rig.store->switchOn(), 1);
    EXPECT_EQ(TempDirectory::names(dir_->sub("store")), (std::set<std::string>{MAIN, SECONDARY, LOCK}));
}

TEST_F(VornCoreStoreTest, WarningsAreShownWithoutTheStoreLockHeld) {
    saveFirst({"bank"});
    // Two foreign versions bring the largest number of warnings, so the lock is probed at three
    // separate points of one start.
    writeVersion(MAIN, std::string("9.9"));
    writeVersion(SECONDARY, std::string("9.9"));

    // A dialog that needs the store on another thread (a screen reading the
    // lists while it renders) must not wait for the run that shows it.
    class LockProbe : public test::QuietWorkflow {
    public:
        VornCoreStoreEnv* store = nullptr;
        std::vector<bool> free;
        void displayEmergencyWarning(VornCoreMessageCode code) override {
            QuietWorkflow::displayEmergencyWarning(code);
            bool locked = false;
            // The attempt has to come from another thread: the thread that shows the warning might
            // own the lock itself, and its own attempt would prove nothing. A lock that was got is
            // given back at once, so the start can go on.
            std::thread other([&] {
                locked = store->getStoreLock().try_lock();
                if (locked) {
                    store->getStoreLock().unlock();
                }
            });
            // Waits for the thread before its result is read; the lambda also refers to a local
            // variable that must outlive it.
            other.join();
            free.push_back(locked);
        }
    };
    auto probe = std::make_shared<LockProbe>();
    auto params = std::make_shared<VornBuildParamsInstalled>();
    auto disc = std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<DirectoryStorage>(dir_->sub("store")));
    VornCoreStore store(disc, probe, params);
    // The store needs the probe to be built and the probe needs the store, so the pointer is
    // filled in afterwards. It has to be set before switchOn, which shows the warnings that use
    // it.
    probe->store = &store;
    EXPECT_EQ(store.switchOn(), -1);
    // One entry per warning, so a missing warning fails the test as surely as a held lock.
    EXPECT_EQ(probe->free, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace vorn
