#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "StoreTestSupport.h"
#include "platform/run/FakeClock.h"
#include "platform/storage/ResourceLoader.h"
#include "platform/storage/PosixFileSystem.h"

namespace vorn {
namespace {

using test::StoreRig;
using Fault = Storage::LockFault;

constexpr const char* MAIN = "KELMAR-VORN.dat";
constexpr const char* LOCK = "KELMAR-VORN.dat.lock";

// A lock file that cannot be one ends the hold at once, naming the file and
// what is wrong with it; whatever stands there is left as it is, and the
// identity file is not touched.
class StoreLockFailsClosed : public ::testing::Test {
protected:
    StoreLockFailsClosed() {
        Clock::ref.set(clock_);
        VornCoreStore::sleeper.set(sleeper_);
        StoreRig setup(folder());
        setup.addIdentity("bank");
        EXPECT_EQ(setup.store->syncStore(), 1);
        mainBefore_ = test::readFile(folder() + "/" + MAIN);
    }
    ~StoreLockFailsClosed() override {
        VornCoreStore::sleeper.set(nullptr);
        Clock::ref.set(nullptr);
    }

    std::string folder() const { return dir_.sub("store"); }
    std::string lockPath() const { return folder() + "/" + LOCK; }

    // Both ways of asking for the hold are refused at once, with this fault.
    void refused(StoreRig& rig, Fault fault) {
        ASSERT_EQ(rig.store->switchOn(), 1);
        std::optional<VornCoreStoreEnv::LockProblem> problem;
        EXPECT_EQ(rig.store->holdOrLockProblem(problem), nullptr);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->fault, fault);
        EXPECT_EQ(problem->lockFile, lockPath());
        EXPECT_EQ(rig.store->holdForRequest(), nullptr);
        EXPECT_EQ(sleeper_->total(), 0);
        EXPECT_EQ(test::readFile(folder() + "/" + MAIN), mainBefore_);
    }

    test::TempDirectory dir_;
    test::ListenerScope listener_;
    test::PoolScope pool_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(1000);
    std::shared_ptr<AdvancingSleeper> sleeper_ = std::make_shared<AdvancingSleeper>(clock_);
    std::string mainBefore_;
};

TEST_F(StoreLockFailsClosed, EachPlantedFormIsRefusedAndLeftAsItIs) {
    namespace fs = std::filesystem;
    struct Row {
        const char* label;
        std::function<void(const std::string& lock)> plant;
        Fault fault;
        std::function<bool(const std::string& lock)> leftAsItIs;
    } rows[] = {
        {"a directory", [](const std::string& lock) { fs::create_directory(lock); }, Fault::Folder,
         [](const std::string& lock) { return fs::is_directory(fs::symlink_status(lock)); }},
        {"a symbolic link to the identity file",
         [](const std::string& lock) { fs::create_symlink(MAIN, lock); }, Fault::Link,
         [](const std::string& lock) { return fs::is_symlink(fs::symlink_status(lock)); }},
        {"a symbolic link to nothing", [](const std::string& lock) { fs::create_symlink("gone", lock); },
         Fault::Link, [](const std::string& lock) { return fs::is_symlink(fs::symlink_status(lock)); }},
        {"a file its owner may not write (0400)",
         [](const std::string& lock) {
             test::writeFile(lock, "");
             ::chmod(lock.c_str(), 0400);
         },
         Fault::ReadOnly,
         [](const std::string& lock) {
             return (fs::status(lock).permissions() & fs::perms::all) == fs::perms::owner_read;
         }},
        {"a named pipe", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0600); }, Fault::NotPlain,
         [](const std::string& lock) { return fs::is_fifo(fs::symlink_status(lock)); }},
        {"a second name of the identity file",
         [this](const std::string& lock) { fs::create_hard_link(folder() + "/" + MAIN, lock); }, Fault::NotPlain,
         [](const std::string& lock) { return fs::hard_link_count(lock) == 2; }},
        {"another user's file",
         [](const std::string& lock) {
             test::writeFile(lock, "");
             // Only where this user may give a file away (as root).
             if (::chown(lock.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
                 ::chmod(lock.c_str(), 0);
             }
         },
         ::geteuid() == 0 ? Fault::NotPlain : Fault::ReadOnly, [](const std::string& lock) {
             return fs::is_regular_file(lock);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::remove(lockPath());
        row.plant(lockPath());
        StoreRig rig(folder());
        refused(rig, row.fault);
        EXPECT_TRUE(row.leftAsItIs(lockPath()));
    }
    // Once the name is a lock file again, the store is had.
    fs::remove(lockPath());
    StoreRig rig(folder());
    ASSERT_EQ(rig.store->switchOn(), 1);
    EXPECT_NE(rig.store->holdForRequest(), nullptr);
}

// A folder in which no lock file can be made (no right to add a name, a
// read-only or full disc) refuses the hold the same way.
TEST_F(StoreLockFailsClosed, AFolderThatCannotHoldALockFileIsRefused) {
    for (const int error : {EACCES, EROFS, ENOSPC}) {
        SCOPED_TRACE(error);
        auto fs = std::make_shared<test::FaultyFileSystem>();
        StoreRig rig(folder(), fs);
        ASSERT_EQ(rig.store->switchOn(), 1);
        std::filesystem::remove(lockPath());  // made by the start's own hold
        fs->failCall(test::FaultyFileSystem::Call::Open, error, fs->uses(test::FaultyFileSystem::Call::Open) + 1);
        std::optional<VornCoreStoreEnv::LockProblem> problem;
        EXPECT_EQ(rig.store->holdOrLockProblem(problem), nullptr);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->fault, Fault::CannotMake);
        EXPECT_EQ(problem->lockFile, lockPath());
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lockPath())));
        EXPECT_EQ(sleeper_->total(), 0);
    }
}

// A lock file of its own that the system will not lock is no lock either;
// one a program left behind, ended long ago, is the lock as it should be.
TEST_F(StoreLockFailsClosed, ALockTheSystemRefusesIsRefusedAndALeftOneIsTaken) {
    class NoLocks : public PosixFileSystem {
    public:
        int flock(int, int) override {
            errno = ENOLCK;
            return -1;
        }
    };
    {
        StoreRig rig(folder(), std::make_shared<NoLocks>());
        refused(rig, Fault::CannotLock);
    }
    test::writeFile(lockPath(), "left by a program that ended");
    ::chmod(lockPath().c_str(), 0600);
    StoreRig rig(folder());
    ASSERT_EQ(rig.store->switchOn(), 1);
    EXPECT_NE(rig.store->holdForRequest(), nullptr);
}

// The user is told which file it is and what is wrong, in each language.
TEST_F(StoreLockFailsClosed, TheTextNamesTheLockFileAndItsFault) {
    DirectoryResourceLoader loader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res");
    const auto res = VornRes::fromResource(loader);
    ASSERT_NE(res, nullptr);
    const struct {
        Fault fault;
        std::optional<std::string> (VornRes::*what)() const;
    } rows[] = {
        {Fault::Folder, &VornRes::get_store_lock_folder},
        {Fault::Link, &VornRes::get_store_lock_link},
        {Fault::NotPlain, &VornRes::get_store_lock_not_plain},
        {Fault::ReadOnly, &VornRes::get_store_lock_read_only},
        {Fault::CannotMake, &VornRes::get_store_lock_cannot_make},
        {Fault::CannotLock, &VornRes::get_store_lock_cannot_lock},
    };
    for (const std::string language : {"en", "cs", "sk"}) {
        res->setLang(language);
        for (const auto& row : rows) {
            const std::string text = VornCoreStore::lockProblemText(*res, {row.fault, lockPath()});
            const std::optional<std::string> what = ((*res).*row.what)();
            ASSERT_TRUE(what && !what->empty()) << language;
            EXPECT_NE(text.find(lockPath()), std::string::npos) << text;
            EXPECT_NE(text.find(*what), std::string::npos) << text;
            EXPECT_EQ(text.find('{'), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace vorn
