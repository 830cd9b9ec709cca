#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "StoreTestSupport.h"
#include "crypto/entropy/EntropySeed.h"

namespace vorn {
namespace {

using test::StoreRig;
using test::TempDirectory;

constexpr const char* MAIN = "KELMAR-VORN.dat";
constexpr const char* SECONDARY = "KELMAR-VORN.sec";
// The store's lock file, there once a start or a run took the store.
constexpr const char* LOCK = "KELMAR-VORN.dat.lock";

std::string nameOf(std::size_t i) { return "id-" + std::to_string(i); }

// The child's life: load the store, then add one identity and save, again
// and again, telling the parent after every save, until it is killed.
[[noreturn]] void saveForever(const std::string& directory, int progress) {
    StoreRig rig(directory);
    if (rig.store->switchOn() < 0) {
        ::_exit(2);
    }
    for (;;) {
        rig.addIdentity(nameOf(rig.store->getMemory().size()));
        if (rig.store->syncStore() != 1) {
            ::_exit(3);
        }
        const char tick = 's';
        if (::write(progress, &tick, 1) != 1) {
            ::_exit(4);
        }
    }
}

// A process killed at any moment of a save leaves a store that loads whole:
// the one before the save or the one after it.
TEST(VornCoreStoreCrash, AProcessKilledWhileSavingLeavesACompleteStore) {
    TempDirectory dir;
    const std::string directory = dir.sub("store");
    std::mt19937 moments(20240611);  // fixed: the same kill points on every run
    std::size_t known = 0;
    int interrupted = 0;
    for (int round = 0; round < 16; ++round) {
        EntropySeed::shutdown();  // no other thread may live across the fork
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            saveForever(directory, fds[1]);
        }
        ::close(fds[1]);
        const int saves = 1 + static_cast<int>(moments() % 3);
        for (int i = 0; i < saves; ++i) {
            char tick = 0;
            ASSERT_EQ(::read(fds[0], &tick, 1), 1) << "the saving process ended early";
        }
        // Somewhere inside the next save (a save takes some milliseconds,
        // most of them flushing): a spin of up to a few tens of them.
        const unsigned spins = moments() % 30'000'000;
        volatile unsigned sink = 0;
        for (unsigned i = 0; i < spins; ++i) {
            sink = i;
        }
        (void)sink;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

        const auto before = TempDirectory::names(directory);
        interrupted += before.size() > (before.count(LOCK) + 2) ? 1 : 0;
        StoreRig next(directory);
        ASSERT_EQ(next.store->switchOn(), 1) << "round " << round;
        EXPECT_TRUE(next.workflow->warnings().empty()) << "round " << round;
        const auto spids = next.spids();
        // Every save the child finished is there; the one it was in, whole or not at all.
        ASSERT_GE(spids.size(), known + saves) << "round " << round;
        for (std::size_t i = 0; i < spids.size(); ++i) {
            ASSERT_EQ(spids[i], nameOf(i)) << "round " << round;
        }
        EXPECT_EQ(TempDirectory::names(directory), (std::set<std::string>{MAIN, SECONDARY, LOCK}));
        known = spids.size();
    }
    RecordProperty("saves interrupted mid-write", interrupted);
}

// A real full disc: a small file system of its own (needs root).
TEST(VornCoreStoreFullDisc, TheLastGoodFilesSurviveWhenTheDiscIsFull) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root; the full-disc faults run through the file-system seam";
    }
    TempDirectory dir;
    const std::string mountPoint = dir.sub("small");
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0700), 0);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    test::ListenerScope listener;
    const std::string directory = mountPoint + "/store";
    StoreRig rig(directory);
    ASSERT_EQ(rig.store->switchOn(), 0);
    const std::string padding(1500, 'p');
    std::size_t lastGood = 0;
    std::int32_t result = 1;
    for (int i = 0; i < 200 && result == 1; ++i) {
        const std::string mainBefore = test::readFile(directory + "/" + MAIN);
        const std::string secondaryBefore = test::readFile(directory + "/" + SECONDARY);
        rig.addIdentity(nameOf(static_cast<std::size_t>(i)), "https://vux.example/" + padding);
        result = rig.store->syncStore();
        if (result == 1) {
            lastGood = rig.store->getMemory().size();
        } else {
            EXPECT_EQ(result, -9);
            EXPECT_EQ(test::readFile(directory + "/" + MAIN), mainBefore);
            EXPECT_EQ(test::readFile(directory + "/" + SECONDARY), secondaryBefore);
        }
    }
    ASSERT_NE(result, 1) << "the small disc never filled";
    EXPECT_EQ(TempDirectory::names(directory), (std::set<std::string>{MAIN, SECONDARY}));
    StoreRig next(directory);
    ASSERT_EQ(next.store->switchOn(), 1);
    EXPECT_EQ(next.store->getMemory().size(), lastGood);
}

}  // namespace
}  // namespace vorn
