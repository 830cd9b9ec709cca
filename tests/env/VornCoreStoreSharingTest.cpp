#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "TablesStandIn.h"
#include "platform/run/FakeClock.h"

namespace vorn {
namespace {

using test::StoreRig;
using test::TempDirectory;

constexpr const char* MAIN = "KELMAR-VORN.dat";

// Two programs over one folder, each with its own store, as the desktop
// program and the command line are; the waits go on a fake clock.
class SharedFolder : public ::testing::Test {
protected:
    SharedFolder() {
        Clock::ref.set(clock_);
        VornCoreStore::sleeper.set(sleeper_);
    }
    ~SharedFolder() override {
        VornCoreStore::sleeper.set(nullptr);
        Clock::ref.set(nullptr);
    }

    std::string folder() const { return dir_.sub("store"); }
    std::int64_t waited() const { return sleeper_->total(); }

    TempDirectory dir_;
    test::ListenerScope listener_;
    test::PoolScope pool_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(1000);
    std::shared_ptr<AdvancingSleeper> sleeper_ = std::make_shared<AdvancingSleeper>(clock_);
};

TEST_F(SharedFolder, OneProgramAtATimeAndTheOtherWaitsABoundedTime) {
    StoreRig first(folder());
    StoreRig second(folder());
    int notices = 0;
    second.store->setWaitNotice([&notices] { ++notices; });
    auto held = first.store->holdForRequest();
    ASSERT_NE(held, nullptr);

    EXPECT_EQ(second.store->holdForRequest(), nullptr);
    EXPECT_EQ(notices, 1);
    EXPECT_GE(waited(), VornCoreStore::LOCK_WAIT_MILLIS);
    EXPECT_LT(waited(), VornCoreStore::LOCK_WAIT_MILLIS + 2 * VornCoreStore::LOCK_POLL_MILLIS);

    // Let go, the store is the other's at once.
    held.reset();
    const std::int64_t before = waited();
    EXPECT_NE(second.store->holdForRequest(), nullptr);
    EXPECT_EQ(waited(), before);
    EXPECT_EQ(notices, 1);
}

// While one thread waits for the other program, the store's other doors
// stay open to this program's other threads: the wait sleeps with nothing
// of the store held.
TEST_F(SharedFolder, AWaitForTheOtherProgramKeepsNoOtherThreadOut) {
    class ProbingSleeper : public Sleeper {
    public:
        ProbingSleeper(std::shared_ptr<FakeClock> clock, std::function<void()> probe)
            : clock_(std::move(clock)), probe_(std::move(probe)) {}
        void sleepMillis(std::int64_t millis) override {
            // Another thread of this program reaches the store meanwhile.
            std::thread(probe_).join();
            ++probes;
            clock_->advance(millis);
        }
        int probes = 0;

    private:
        std::shared_ptr<FakeClock> clock_;
        std::function<void()> probe_;
    };
    StoreRig first(folder());
    StoreRig second(folder());
    int notices = 0;
    const auto sleeper = std::make_shared<ProbingSleeper>(clock_, [&] {
        second.store->setWaitNotice([&notices] { ++notices; });
        second.store->shareWith(nullptr);
    });
    VornCoreStore::sleeper.set(sleeper);
    const auto held = first.store->holdForRequest();
    ASSERT_NE(held, nullptr);
    second.store->setLockWaitMillis(3 * VornCoreStore::LOCK_POLL_MILLIS);
    EXPECT_EQ(second.store->holdForRequest(), nullptr);
    EXPECT_GE(sleeper->probes, 3);
    EXPECT_EQ(notices, 0);  // set after the wait was told
}

// A signal, or the program's end, ends a wait for the other program at once
// (here in its third pause, from another thread), and only the waits under
// way: the next request waits its whole time again.
TEST_F(SharedFolder, AnEndOfTheWaitsEndsTheWaitUnderWayAtOnce) {
    class EndingSleeper : public AdvancingSleeper {
    public:
        using AdvancingSleeper::AdvancingSleeper;
        std::int32_t endAt = 3;
        void sleepMillis(std::int64_t millis) override {
            AdvancingSleeper::sleepMillis(millis);
            if (++pauses_ == endAt) {
                std::thread([] { VornCoreStore::endWaitsUnderWay(); }).join();
            }
        }

    private:
        std::int32_t pauses_ = 0;
    };
    const auto ending = std::make_shared<EndingSleeper>(clock_);
    VornCoreStore::sleeper.set(ending);
    StoreRig first(folder());
    StoreRig second(folder());
    second.store->setLockWaitMillis(600000);
    auto held = first.store->holdForRequest();
    ASSERT_NE(held, nullptr);

    EXPECT_EQ(second.store->holdForRequest(), nullptr);
    EXPECT_EQ(ending->total(), 3 * VornCoreStore::LOCK_POLL_MILLIS);

    // An end before a wait begins leaves that wait alone.
    VornCoreStore::endWaitsUnderWay();
    second.store->setLockWaitMillis(1000);
    EXPECT_EQ(second.store->holdForRequest(), nullptr);
    EXPECT_GE(ending->total() - 3 * VornCoreStore::LOCK_POLL_MILLIS, 1000);
    held.reset();
    EXPECT_NE(second.store->holdForRequest(), nullptr);
}

TEST_F(SharedFolder, RequestsOfOneProgramShareItsHold) {
    StoreRig first(folder());
    StoreRig second(folder());
    auto one = first.store->holdForRequest();
    auto two = first.store->holdForRequest();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(waited(), 0);
    one.reset();
    EXPECT_EQ(second.store->holdForRequest(), nullptr);
    two.reset();
    EXPECT_NE(second.store->holdForRequest(), nullptr);
}

// What the other program did to the files while this one kept the store in
// memory; the next request starts from the files as they are.
TEST_F(SharedFolder, ARequestStartsFromTheFilesAsTheOtherProgramLeftThem) {
    struct Row {
        const char* label;
        std::function<void(StoreRig& other)> act;
        std::vector<std::string> expected;
    } rows[] = {
        {"saved one more identity",
         [](StoreRig& other) {
             other.addIdentity("shop");
             ASSERT_EQ(other.store->syncStore(), 1);
         },
         {"bank", "shop"}},
        {"reset the container", [](StoreRig& other) { other.store->deleteStore(); }, {}},
        {"left a damaged main file", [](StoreRig& other) {
             other.addIdentity("shop");
             ASSERT_EQ(other.store->syncStore(), 1);
             test::writeFile(other.storage->getDirectory() + "/" + MAIN, "{version=\"4.0\"}#{damaged");
         },
         {"bank", "shop"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TempDirectory dir;
        const std::string store = dir.sub("store");
        {
            StoreRig setup(store);
            setup.addIdentity("bank");
            ASSERT_EQ(setup.store->syncStore(), 1);
        }
        StoreRig here(store);
        ASSERT_EQ(here.store->switchOn(), 1);
        {
            StoreRig other(store);
            ASSERT_EQ(other.store->switchOn(), 1);
            const auto held = other.store->holdForRequest();
            ASSERT_NE(held, nullptr);
            row.act(other);
        }
        const auto held = here.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(here.spids(), row.expected);
        EXPECT_FALSE(here.store->isStandbyMode());
    }
}

TEST_F(SharedFolder, AStoreTheOtherProgramLeftAloneIsNotReadAgain) {
    StoreRig here(folder());
    here.addIdentity("bank");
    ASSERT_EQ(here.store->syncStore(), 1);
    const auto record = here.store->getMemory().front();
    {
        StoreRig other(folder());
        ASSERT_EQ(other.store->switchOn(), 1);
        const auto held = other.store->holdForRequest();
        ASSERT_NE(held, nullptr);
    }
    const auto held = here.store->holdForRequest();
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(here.store->getMemory().size(), 1u);
    EXPECT_EQ(here.store->getMemory().front(), record);
}

// A program that read the store keeps the identities' texts from the file
// for its next save; what the other program changed meanwhile reaches that
// save through the other's file, never from the texts read before it.
TEST_F(SharedFolder, AnIdentityTheOtherProgramChangedIsNotWrittenFromTheTextReadBefore) {
    const OptChars bank = VornCoreChars::fromUtf8("bank");
    const OptChars shop = VornCoreChars::fromUtf8("shop");
    {
        StoreRig setup(folder());
        ASSERT_EQ(setup.store->switchOn(), 0);
        for (const char* spid : {"bank", "shop", "mail"}) {
            setup.store->getMemory().push_back(test::identity(spid));
        }
        ASSERT_EQ(setup.store->syncStore(), 1);
    }
    StoreRig here(folder());
    ASSERT_EQ(here.store->switchOn(), 1);
    {
        StoreRig other(folder());
        ASSERT_EQ(other.store->switchOn(), 1);
        const auto held = other.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        VornCoreMemory(*other.store).findRecord(shop, 2)->setVuxUrl(std::string("https://other.example/R3"));
        ASSERT_EQ(other.store->syncStore(), 1);
        EXPECT_EQ(other.store->serialisedByLastSave(), 1u);
    }
    {
        const auto held = here.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        VornCoreMemory(*here.store).findRecord(bank, 2)->setVuxUrl(std::string("https://here.example/R3"));
        ASSERT_EQ(here.store->syncStore(), 1);
        EXPECT_EQ(here.store->serialisedByLastSave(), 1u);
        const std::string text = test::readFile(here.storage->getDirectory() + "/" + MAIN);
        EXPECT_EQ(text.substr(text.find('#') + 1), Serializer::serialize(*here.store->prepareVornSave()));
    }
    StoreRig next(folder());
    ASSERT_EQ(next.store->switchOn(), 1);
    VornCoreMemory memory(*next.store);
    EXPECT_EQ(memory.findRecord(bank, 2)->getVuxUrl(), std::optional<std::string>("https://here.example/R3"));
    EXPECT_EQ(memory.findRecord(shop, 2)->getVuxUrl(), std::optional<std::string>("https://other.example/R3"));
    ASSERT_NE(memory.findRecord(VornCoreChars::fromUtf8("mail"), 2), nullptr);
}

// A save that failed leaves the memory ahead of the file: it stands, so that
// the next save can bring it there, until the other program replaces the
// file; then the next request starts from that.
TEST_F(SharedFolder, AfterAFailedSaveTheMemoryStandsUntilTheOtherProgramWrites) {
    {
        StoreRig setup(folder());
        setup.addIdentity("bank");
        ASSERT_EQ(setup.store->syncStore(), 1);
    }
    auto fs = std::make_shared<test::FaultyFileSystem>();
    StoreRig here(folder(), fs);
    ASSERT_EQ(here.store->switchOn(), 1);
    here.addIdentity("shop");
    fs->failCall(test::FaultyFileSystem::Call::Rename, EIO);
    EXPECT_EQ(here.store->syncStore(), -9);
    fs->heal();
    {
        const auto held = here.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(here.spids(), (std::vector<std::string>{"bank", "shop"}));
    }
    {
        StoreRig other(folder());
        ASSERT_EQ(other.store->switchOn(), 1);
        const auto held = other.store->holdForRequest();
        other.addIdentity("mail");
        ASSERT_EQ(other.store->syncStore(), 1);
    }
    const auto held = here.store->holdForRequest();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(here.spids(), (std::vector<std::string>{"bank", "mail"}));
}

// The tables beside the store are looked at when a program takes it and
// written out before it lets it go, once for all its requests.
TEST_F(SharedFolder, TheTablesAreReadAgainAtTheFirstHoldAndWrittenAtTheLast) {
    class CountingTables : public test::TablesStandIn {
    public:
        int rereads = 0;
        int writes = 0;
        void rereadChangedFiles() override { ++rereads; }
        void writePending() override { ++writes; }
    };
    auto tables = std::make_shared<CountingTables>();
    StoreRig here(folder());
    here.store->shareWith(tables);
    {
        auto one = here.store->holdForRequest();
        auto two = here.store->holdForRequest();
        EXPECT_EQ(tables->rereads, 1);
        one.reset();
        EXPECT_EQ(tables->writes, 0);
    }
    EXPECT_EQ(tables->writes, 1);
}

// The start-up clean-up removes the picture keyboards no identity uses; one
// another program's run has just set up is used by no identity file yet.
// The clean-up runs under the store's hold, then lets it go; while a run
// holds it the start waits for nothing and leaves the clean-up to a later
// start.
TEST_F(SharedFolder, TheStartUpKeyboardCleanUpLeavesARunningProgramsKeyboardsAlone) {
    class LockProbingBoards : public test::CountingBoards {
    public:
        explicit LockProbingBoards(std::shared_ptr<VornStoreDisc> probe) : probe_(std::move(probe)) {}
        void checkUnused(std::shared_ptr<VornStoreDisc> disc, VornCoreStoreEnv& store, VornCoreIOEnv& io) override {
            CountingBoards::checkUnused(std::move(disc), store, io);
            heldMeanwhile = probe_->tryLock(std::string(MAIN) + std::string(VornCoreStore::LOCK_SUFFIX)) == nullptr;
        }
        bool heldMeanwhile = false;

    private:
        std::shared_ptr<VornStoreDisc> probe_;
    };
    {
        StoreRig setup(folder());
        setup.addIdentity("bank");
        ASSERT_EQ(setup.store->syncStore(), 1);
    }
    StoreRig probe(folder());
    const auto start = [&] {
        StoreRig rig(folder());
        auto boards = std::make_shared<LockProbingBoards>(probe.disc);
        VornCoreStore store(rig.disc, rig.workflow, rig.params, boards);
        EXPECT_EQ(store.switchOn(), 1);
        return boards;
    };
    {
        StoreRig other(folder());
        ASSERT_EQ(other.store->switchOn(), 1);
        const auto held = other.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(start()->checks, 0);
        EXPECT_EQ(waited(), 0);
    }
    const auto boards = start();
    EXPECT_EQ(boards->checks, 1);
    EXPECT_TRUE(boards->heldMeanwhile);
    EXPECT_EQ(waited(), 0);
    // The start let the store go.
    EXPECT_NE(probe.store->holdForRequest(), nullptr);
    EXPECT_EQ(waited(), 0);
}

}  // namespace
}  // namespace vorn
