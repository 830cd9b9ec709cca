#include <gtest/gtest.h>

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../platform/Latch.h"
#include "RunFakes.h"
#include "env/VornCorePublic.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/log/Log.h"
#include "platform/log/RecordingLogSink.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {
namespace {

using namespace test;
using RetCode = VornReturnCode;
using FinalActType = VornFinalActionType;

// The waits of the run lock: each look is counted; the first one opens a
// latch, and every look blocks until the test lets waiters go on.
class GateSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t millis) override {
        {
            std::lock_guard lock(mutex_);
            slept_.push_back(millis);
        }
        firstLook.open();
        goOn.wait();
    }
    std::vector<std::int64_t> slept() const {
        std::lock_guard lock(mutex_);
        return slept_;
    }
    Latch firstLook;
    Latch goOn;

private:
    mutable std::mutex mutex_;
    std::vector<std::int64_t> slept_;
};

void nameThread(const char* name) { pthread_setname_np(pthread_self(), name); }

class PublicTest : public ::testing::Test {
protected:
    PublicTest() {
        VornCorePublic::sleeper.set(gate);
        LogSink::ref.set(sink);
        Log::setImpl(std::make_shared<PlatformLog>());
        Log::setDebug(true);
    }
    ~PublicTest() override {
        VornCorePublic::sleeper.set(nullptr);
        Log::setImpl(nullptr);
        Log::setDebug(false);
        LogSink::ref.set(nullptr);
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
    }
    std::vector<std::string> waitingLines() const {
        std::vector<std::string> out;
        for (const auto& line : sink->lines()) {
            if (contains(line.text, "waiting for previous run")) out.push_back(line.text);
        }
        return out;
    }
    VornCoreEnv env() { return VornCoreEnv(store, io); }

    RunScope scope;
    std::shared_ptr<GateSleeper> gate = std::make_shared<GateSleeper>();
    std::shared_ptr<RecordingLogSink> sink = std::make_shared<RecordingLogSink>();
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<FakeCallbacks> io = std::make_shared<FakeCallbacks>();
};

VornCoreInput runInput() {
    VornCoreInput input;
    input.setAuthId(Bytes{1, 2, 3});
    return input;
}

TEST_F(PublicTest, TwoStartsRunOneAfterTheOtherAndTheSecondWritesTheWaitingLine) {
    VornCorePublic first(0, env());
    VornCorePublic second(0, env());
    auto held = std::make_shared<ScriptedSender>();
    Latch inRun;
    Latch release;
    held->onSend([&](std::size_t) {
        inRun.open();
        release.wait();
    });
    held->thenParts(version("1.9") + errorPart());
    auto other = std::make_shared<ScriptedSender>();
    other->thenParts(version("1.9") + errorPart());

    std::thread a([&] { first.start(held, runInput(), VornInputType::VORN_INP_TYPE_QR_CODE); });
    inRun.wait();
    EXPECT_TRUE(VornCorePublic::isAuthLocked());
    std::thread b([&] {
        nameThread("waiter");
        second.start(other, runInput(), VornInputType::VORN_INP_TYPE_QR_CODE);
    });
    gate->firstLook.wait();
    EXPECT_EQ(other->count(), 0u);  // the second run waits for the lock
    release.open();
    a.join();
    gate->goOn.open();
    b.join();

    EXPECT_EQ(held->count(), 1u);
    EXPECT_EQ(other->count(), 1u);
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
    ASSERT_FALSE(gate->slept().empty());
    for (const auto ms : gate->slept()) EXPECT_EQ(ms, 100);
    const auto lines = waitingLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "VornCorePublic thread waiting for previous run waiter@" + first.toString() + "#start");
}

TEST_F(PublicTest, ARunThatRaisesLeavesTheLockFree) {
    scope.engines->setup([](ScriptedEngine& e) {
        e.on("ii1", [](const KELMARresponse&) -> VornCoreRunEngine::Request {
            throw VornSecondarySecurityException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
        });
    });
    VornCorePublic entry(0, env());
    auto sender = std::make_shared<ScriptedSender>();
    sender->thenParts(version("1.9") + "<ii1/>");
    EXPECT_THROW(entry.start(sender, runInput(), VornInputType::VORN_INP_TYPE_QR_CODE), UnsupportedOperationException);
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
    scope.engines->setup(nullptr);
    sender->thenParts(version("1.9") + errorPart());
    entry.start(sender, runInput(), VornInputType::VORN_INP_TYPE_QR_CODE);
    EXPECT_TRUE(gate->slept().empty());  // taken without waiting
}

TEST_F(PublicTest, ACancelFromAnotherThreadEndsTheRunAndFreesTheLock) {
    VornCorePublic entry(0, env());
    auto sender = std::make_shared<ScriptedSender>();
    sender->thenParts(version("1.9") + vux("WBK"));
    sender->always(answer(vux("WBK")));
    Latch waiting;
    Latch cancelled;
    sender->onSend([&](std::size_t n) {
        if (n == 2) {
            waiting.open();
            cancelled.wait();
        }
    });
    std::promise<VornCoreResult> result;
    std::thread run([&] { result.set_value(entry.start(sender, runInput(), VornInputType::VORN_INP_TYPE_QR_CODE)); });
    waiting.wait();
    std::thread canceller([&] {
        entry.cancel();
        cancelled.open();
    });
    canceller.join();
    const auto ended = result.get_future().get();
    run.join();
    EXPECT_EQ(ended.getVornFinalAction(), std::optional<FinalActType>(FinalActType::NOTHING_TO_DO));
    EXPECT_EQ(sender->count(), 2u);
    // Cancelled, not broken: no warning of a broken connection.
    EXPECT_FALSE(io->has("displayEmergencyWarning NETWORK_ERROR"));
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
    entry.cancel();  // nothing under way: nothing happens
}

TEST_F(PublicTest, QueriesNeitherWaitForTheRunLockNorRaceWithARun) {
    store->getMemory().push_back(std::make_shared<VornCoreIdRecord>());
    VornCorePublic runner(0, env());
    VornCorePublic asker(0, env());
    auto sender = std::make_shared<ScriptedSender>();
    Latch inRun;
    Latch queriesDone;
    sender->onSend([&](std::size_t) {
        inRun.open();
        VornCoreMemory memory(*store);
        for (int i = 0; i < 300; ++i) {
            auto record = std::make_shared<VornCoreIdRecord>();
            record->setIndex(i % 2);
            memory.addRecord(record);
        }
        queriesDone.wait();
    });
    sender->thenParts(version("1.9") + errorPart());
    std::thread run([&] { runner.start(sender, runInput(), VornInputType::VORN_INP_TYPE_QR_CODE); });
    inRun.wait();
    auto none = std::make_shared<ScriptedSender>();
    for (int i = 0; i < 300; ++i) {
        EXPECT_FALSE(asker.isEmpty(none));
        EXPECT_FALSE(asker.isLfAvaible(none));
        EXPECT_FALSE(asker.getHomeVuxGuiUrl(none));
    }
    queriesDone.open();
    run.join();
    EXPECT_TRUE(gate->slept().empty());
    EXPECT_EQ(none->count(), 0u);
}

// ---------------------------------------------------------------- factor operations

class ThrowingFactors : public VornCoreLocalFactorPort::Factory {
public:
    std::function<VornReturnCode()> work;
    mutable std::vector<OptChars> removed;
    std::function<void()> during;

    std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                    const VornCoreEnv&) const override {
        return std::make_unique<Manager>(core, *this);
    }

private:
    class Manager : public FakeLocalFactors {
    public:
        Manager(VornCoreRunPort& core, const ThrowingFactors& owner) : FakeLocalFactors(core), owner_(owner) {}
        VornReturnCode changePersonalFactor() override { return owner_.work(); }
        VornReturnCode recoverPersonalFactor() override {
            if (owner_.during) owner_.during();
            return owner_.work();
        }
        VornReturnCode removeTheVux(const OptChars& spId) override {
            owner_.removed.push_back(spId);
            return owner_.work();
        }
        VornReturnCode addComfortFactor(VornCoreRunPort&) override { return owner_.work(); }
        VornReturnCode removeComfortFactor(VornCoreRunPort&) override { return owner_.work(); }
        // The removal's report is none of these tests' concern.
        VornCoreRemovalReport getRemovalReport() const override { return {}; }

    private:
        const ThrowingFactors& owner_;
    };
};

TEST_F(PublicTest, FactorOperationsTurnFailuresIntoKoAndAChangesSecondaryErrorIntoSce) {
    auto factors = std::make_shared<ThrowingFactors>();
    VornCoreLocalFactorPort::ref.set(factors);
    VornCorePublic entry(0, env());
    auto sender = std::make_shared<ScriptedSender>();
    const std::string sce(CoreErrors::SECONDARY_COMMUNICATION_ERROR);
    struct Case {
        const char* name;
        std::function<VornReturnCode()> work;
        RetCode change;  // of changePersonalFactor
        RetCode others;  // of the other four
    } cases[] = {
        {"success", [] { return RetCode(RetCode::VORN_RC_LLF); }, RetCode::VORN_RC_LLF, RetCode::VORN_RC_LLF},
        {"secondary error", [&]() -> RetCode { throw UnsupportedOperationException(sce); }, RetCode::VORN_RC_SCE, RetCode::VORN_RC_KO},
        {"secondary transport error", [&]() -> RetCode { throw NetworkOperationException(sce); }, RetCode::VORN_RC_SCE,
         RetCode::VORN_RC_KO},
        {"other message", []() -> RetCode { throw UnsupportedOperationException(std::string("x")); }, RetCode::VORN_RC_KO,
         RetCode::VORN_RC_KO},
        {"no message", []() -> RetCode { throw NetworkOperationException(); }, RetCode::VORN_RC_KO, RetCode::VORN_RC_KO},
        {"std", []() -> RetCode { throw std::runtime_error("x"); }, RetCode::VORN_RC_KO, RetCode::VORN_RC_KO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        factors->work = c.work;
        EXPECT_EQ(entry.changePersonalFactor(sender), c.change);
        EXPECT_EQ(entry.recoverPersonalFactor(sender), c.others);
        EXPECT_EQ(entry.removeTheVux("sp-\xC3\xA9", sender), c.others);
        EXPECT_EQ(entry.addComfortFactor(sender), c.others);
        EXPECT_EQ(entry.removeComfortFactor(sender), c.others);
        EXPECT_FALSE(VornCorePublic::isAuthLocked());
    }
    ASSERT_FALSE(factors->removed.empty());
    EXPECT_EQ(factors->removed.front(), chars("sp-\xC3\xA9"));
    EXPECT_EQ(sender->count(), 0u);
}

TEST_F(PublicTest, WithoutALocalFactorLayerFactorOperationsFailWithKo) {
    VornCorePublic entry(0, env());
    auto sender = std::make_shared<ScriptedSender>();
    EXPECT_EQ(entry.changePersonalFactor(sender), RetCode::VORN_RC_KO);
    EXPECT_EQ(entry.removeTheVux("p", sender), RetCode::VORN_RC_KO);
    EXPECT_FALSE(entry.isLfAvaible(sender));
    EXPECT_FALSE(entry.isCfAvaible(sender));
    EXPECT_FALSE(entry.allowAddComfortFactor(sender));
    EXPECT_FALSE(entry.isMyHomeVux(std::string("https://home.test/"), sender));
}

TEST_F(PublicTest, RecoveringThePersonalFactorHoldsTheLockUnderItsOwnTag) {
    auto factors = std::make_shared<ThrowingFactors>();
    factors->work = [] { return RetCode(RetCode::VORN_RC_OK); };
    Latch inside;
    Latch finish;
    factors->during = [&] {
        inside.open();
        finish.wait();
    };
    VornCoreLocalFactorPort::ref.set(factors);
    VornCorePublic entry(0, env());
    auto sender = std::make_shared<ScriptedSender>();
    std::thread recover([&] { entry.recoverPersonalFactor(sender); });
    inside.wait();
    std::thread probe([&] {
        nameThread("probe");
        const auto held = VornCorePublic::acquire("probe#tag");
    });
    gate->firstLook.wait();
    finish.open();
    recover.join();
    gate->goOn.open();
    probe.join();
    const auto lines = waitingLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "VornCorePublic thread waiting for previous run probe@" + entry.toString() +
                                 "recoverPersonalFactor");
}

// ---------------------------------------------------------------- browser variables

class BrowserObjects : public VornCoreExtObjectHandlers {
public:
    bool isMethodSupported(EOPTypeName, VornObjectMethod) const override { return false; }
    bool verifySecurityProfile(EOPTypeName, const VornCoreExtObjectProfile&) const override { return true; }
    std::unique_ptr<VornCoreExtObjectPort> newObjectPort() const override { return std::make_unique<Port>(raise); }
    bool raise = false;

private:
    class Port : public VornCoreExtObjectPort {
    public:
        explicit Port(bool raise) : raise_(raise) {}
        std::optional<std::vector<VornCoreBrowserVariable>> readBrowserVariables(
            VornCoreRunEngine&, const OptChars& spId, const std::vector<std::string>& names) override {
            if (raise_) throw std::runtime_error("read");
            VornCoreBrowserVariable v;
            v.setVariableScope(spId);
            v.setVariableName(names.at(0));
            return std::vector<VornCoreBrowserVariable>{v};
        }
        VornReturnCode writeBrowserVariableValue(VornCoreRunEngine&, const std::vector<VornCoreBrowserVariable>&) override {
            if (raise_) throw std::runtime_error("write");
            return VornReturnCode::VORN_RC_OK;
        }
        bool isBrowserVariable(VornCoreRunEngine&, const OptChars&, const std::string& name) override {
            return name == "known";
        }

    private:
        bool raise_;
    };
};

// The run scope's engines answer the objects of the installed layer.
class ObjectEngine : public ScriptedEngine {
public:
    explicit ObjectEngine(VornCoreRunPort& core)
        : ScriptedEngine(core), objects_(VornCoreExtObjectHandlers::get()->newObjectPort()) {}
    VornCoreExtObjectPort& getExtObjects() override { return *objects_; }

private:
    std::unique_ptr<VornCoreExtObjectPort> objects_;
};

class ObjectEngines : public VornCoreRunEngine::Factory {
public:
    std::unique_ptr<VornCoreRunEngine> create(VornCoreRunPort& core, std::int32_t) const override {
        return std::make_unique<ObjectEngine>(core);
    }
};

TEST_F(PublicTest, BrowserVariableOperationsAndTheirFailures) {
    auto objects = std::make_shared<BrowserObjects>();
    VornCoreExtObjectHandlers::ref.set(objects);
    VornCoreRunEngine::ref.set(std::make_shared<ObjectEngines>());
    VornCorePublic entry(0, env());
    auto sender = std::make_shared<ScriptedSender>();

    const auto read = entry.readBrowserVariables(sender, "sp", {"name"});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0).getVariableScope(), chars("sp"));
    EXPECT_EQ(entry.writeBrowserVariableValue(sender, {}), RetCode::VORN_RC_OK);
    EXPECT_TRUE(entry.isBrowserVariable(sender, "sp", "known"));
    EXPECT_FALSE(entry.isBrowserVariable(sender, "sp", "other"));

    objects->raise = true;
    sink->clear();
    EXPECT_FALSE(entry.readBrowserVariables(sender, "sp", {"name"}));
    EXPECT_EQ(sink->lines().back().text, "[VornCorePublic]: .readBrowserVariables finish\n");
    EXPECT_EQ(entry.writeBrowserVariableValue(sender, {}), RetCode::VORN_RC_KO);
    EXPECT_EQ(scope.listener->count(), 0u);  // neither failure reaches the listener
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
    VornCoreRunEngine::ref.set(scope.engines);
}

TEST_F(PublicTest, TheLockIsFreeBeforeAndAfterEveryOperation) {
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
    {
        const auto held = VornCorePublic::acquire("test#hold");
        EXPECT_TRUE(VornCorePublic::isAuthLocked());
    }
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
    VornCorePublic entry(0, env());
    auto sender = std::make_shared<ScriptedSender>();
    sender->thenParts(version("1.9") + errorPart());
    auto input = runInput();
    entry.legacyOtpStart(sender, input);
    EXPECT_FALSE(VornCorePublic::isAuthLocked());
    EXPECT_FALSE(input.getAuthId());
}

TEST_F(PublicTest, EveryEntryHasItsOwnTextForm) {
    VornCorePublic a(0, env());
    VornCorePublic b(0, env());
    EXPECT_NE(a.toString(), b.toString());
    EXPECT_EQ(a.toString().rfind("VornCorePublic@", 0), 0u);
}

using PublicDeathTest = PublicTest;

TEST_F(PublicDeathTest, TakingTheLockTwiceOnOneThreadIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const auto first = VornCorePublic::acquire("outer");
            const auto second = VornCorePublic::acquire("inner");
        },
        "taken twice");
}

}  // namespace
}  // namespace vorn
