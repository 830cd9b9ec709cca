#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/run/FakeClock.h"

namespace vorn {
namespace {

using test::StoreRig;
using test::TempDirectory;

constexpr const char* MAIN = "KELMAR-VORN.dat";
constexpr const char* SECONDARY = "KELMAR-VORN.sec";

// A disc that lets another program in right after it has read a file's
// bytes, once, before anything else is done with them.
class InterleavingDisc : public VornStoreDiscPlatform {
public:
    using VornStoreDiscPlatform::VornStoreDiscPlatform;

    void afterReading(std::string name, std::function<void()> other) {
        name_ = std::move(name);
        other_ = std::move(other);
    }
    std::optional<std::string> readTxtFile(const std::string& name) override {
        auto text = VornStoreDiscPlatform::readTxtFile(name);
        if (other_ && name == name_) {
            std::exchange(other_, nullptr)();
        }
        return text;
    }

private:
    std::string name_;
    std::function<void()> other_;
};

// This program's store over the disc that lets the other one in.
struct Interleaved {
    explicit Interleaved(const std::string& directory)
        : params(std::make_shared<VornBuildParamsInstalled>()),
          storage(std::make_shared<DirectoryStorage>(directory)),
          disc(std::make_shared<InterleavingDisc>(params, storage)),
          store(std::make_shared<VornCoreStore>(disc, std::make_shared<test::QuietWorkflow>(), params)) {}

    std::vector<std::string> spids() {
        std::vector<std::string> out;
        for (const auto& record : store->getMemory()) {
            out.push_back(VornCoreChars::toUtf8(*record->getSpid()));
        }
        return out;
    }

    std::shared_ptr<VornBuildParams> params;
    std::shared_ptr<DirectoryStorage> storage;
    std::shared_ptr<InterleavingDisc> disc;
    std::shared_ptr<VornCoreStore> store;
};

class StoreDigestOfWhatWasRead : public ::testing::Test {
protected:
    StoreDigestOfWhatWasRead() {
        Clock::ref.set(clock_);
        VornCoreStore::sleeper.set(sleeper_);
        StoreRig setup(folder());
        setup.addIdentity("bank");
        EXPECT_EQ(setup.store->syncStore(), 1);
    }
    ~StoreDigestOfWhatWasRead() override {
        VornCoreStore::sleeper.set(nullptr);
        Clock::ref.set(nullptr);
    }

    std::string folder() const { return dir_.sub("store"); }
    // Another program opens the store, adds an identity and saves, as a run
    // of it does; without `hold` as one that does not wait for the lock.
    void otherSaves(const std::string& spid, bool hold = true) {
        StoreRig other(folder());
        ASSERT_GE(other.store->switchOn(), 0);
        const auto held = hold ? other.store->holdForRequest() : nullptr;
        ASSERT_TRUE(held || !hold);
        other.addIdentity(spid);
        ASSERT_EQ(other.store->syncStore(), 1);
    }
    // What the next start of a program finds.
    std::vector<std::string> onFile() {
        StoreRig next(folder());
        EXPECT_EQ(next.store->switchOn(), 1);
        return next.spids();
    }

    TempDirectory dir_;
    test::ListenerScope listener_;
    test::PoolScope pool_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(1000);
    std::shared_ptr<AdvancingSleeper> sleeper_ = std::make_shared<AdvancingSleeper>(clock_);
};

// Whenever the other program writes, the next hold of this one starts from
// what it wrote, on every way the store reads its file.
TEST_F(StoreDigestOfWhatWasRead, TheNextHoldStartsFromWhatTheOtherProgramWrote) {
    const std::vector<std::string> both = {"bank", "shop"};
    EXPECT_EQ(onFile(), std::vector<std::string>{"bank"});
    {
        SCOPED_TRACE("between the start's load and its digest");
        Interleaved here(folder());
        here.disc->afterReading(MAIN, [&] { otherSaves("shop"); });
        ASSERT_EQ(here.store->switchOn(), 1);
        EXPECT_EQ(here.spids(), std::vector<std::string>{"bank"});
        const auto held = here.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(here.spids(), both);
    }
    {
        SCOPED_TRACE("between the digest and the hold");
        Interleaved here(folder());
        ASSERT_EQ(here.store->switchOn(), 1);
        otherSaves("mail");
        const auto held = here.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(here.spids(), (std::vector<std::string>{"bank", "shop", "mail"}));
    }
    {
        SCOPED_TRACE("between a re-read's load and its digest");
        Interleaved here(folder());
        ASSERT_EQ(here.store->switchOn(), 1);
        otherSaves("news");
        // Under this program's lock: only one that ignores it gets in there.
        here.disc->afterReading(MAIN, [&] { otherSaves("game", false); });
        {
            const auto held = here.store->holdForRequest();
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(here.spids(), (std::vector<std::string>{"bank", "shop", "mail", "news"}));
        }
        const auto held = here.store->holdForRequest();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(here.spids(), (std::vector<std::string>{"bank", "shop", "mail", "news", "game"}));
    }
}

// A main file that does not load sends the start to the second copy; the
// other program's new main file, written meanwhile, is read at the hold.
TEST_F(StoreDigestOfWhatWasRead, ARecoveryFromTheSecondCopyKnowsItDidNotReadTheNewMainFile) {
    const std::vector<std::string> damaged = {"{version=\"4.0\"}#{damaged", "no header at all"};
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        test::writeFile(dir_.sub("store") + "/" + MAIN, content);
        Interleaved here(folder());
        here.disc->afterReading(SECONDARY, [&] { otherSaves("shop"); });
        ASSERT_EQ(here.store->switchOn(), 1);
        EXPECT_EQ(here.spids(), std::vector<std::string>{"bank"});
        {
            const auto held = here.store->holdForRequest();
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(here.spids(), (std::vector<std::string>{"bank", "shop"}));
        }
        // The next row starts from one identity again.
        StoreRig reset(folder());
        reset.store->deleteStore();
        reset.addIdentity("bank");
        ASSERT_EQ(reset.store->syncStore(), 1);
    }
}

// A program that writes without the lock (or one whose lock failed) put a
// file there behind this one's hold: this one's save does not replace it,
// reads it instead and fails, and the next save writes on top of it.
TEST_F(StoreDigestOfWhatWasRead, ASaveUnderTheLockNeverReplacesAFileWrittenBehindIt) {
    StoreRig here(folder());
    ASSERT_EQ(here.store->switchOn(), 1);
    const auto held = here.store->holdForRequest();
    ASSERT_NE(held, nullptr);
    here.addIdentity("mail");
    ASSERT_EQ(here.store->syncStore(), 1);
    {
        StoreRig behind(folder());
        ASSERT_EQ(behind.store->switchOn(), 1);
        behind.addIdentity("shop");
        ASSERT_EQ(behind.store->syncStore(), 1);
    }
    here.addIdentity("news");
    EXPECT_EQ(here.store->syncStore(), -9);
    EXPECT_EQ(here.spids(), (std::vector<std::string>{"bank", "mail", "shop"}));
    EXPECT_EQ(onFile(), (std::vector<std::string>{"bank", "mail", "shop"}));
    here.addIdentity("game");
    EXPECT_EQ(here.store->syncStore(), 1);
    EXPECT_EQ(onFile(), (std::vector<std::string>{"bank", "mail", "shop", "game"}));
}

// The wall lets through what this program read: its own saves one after
// another, a damaged main file it recovered from, and a store it found empty.
TEST_F(StoreDigestOfWhatWasRead, ASaveOverWhatThisProgramReadOrWroteGoesThrough) {
    struct Row {
        const char* label;
        std::function<void()> before;
        std::vector<std::string> after;
    } rows[] = {
        {"its own earlier save", [] {}, {"bank", "shop"}},
        {"a damaged main file", [this] { test::writeFile(folder() + "/" + MAIN, "{version=\"4.0\"}#{damaged"); },
         {"bank", "shop"}},
        {"no files at all",
         [this] {
             StoreRig reset(folder());
             reset.store->deleteStore();
         },
         {"shop"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        row.before();
        {
            StoreRig here(folder());
            ASSERT_GE(here.store->switchOn(), 0);
            const auto held = here.store->holdForRequest();
            ASSERT_NE(held, nullptr);
            here.addIdentity("shop");
            EXPECT_EQ(here.store->syncStore(), 1);
            EXPECT_EQ(here.store->syncStore(), 1);
        }
        EXPECT_EQ(onFile(), row.after);
        StoreRig reset(folder());
        reset.store->deleteStore();
        reset.addIdentity("bank");
        ASSERT_EQ(reset.store->syncStore(), 1);
    }
}

}  // namespace
}  // namespace vorn
