#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "LocalLinkLoopbackFixture.h"
#include "RefMeetingRoom.h"

namespace vorn::test {
namespace {

// The first installation's pauses last until the user recalls the link;
// from then on, and everyone else's at any time, they return at once. A
// pause that outlasts the bound marks the test as hung instead of blocking it.
class RecallSleeper : public RecordingSleeper {
public:
    explicit RecallSleeper(SleepInterrupt& recall) : recall_(recall) {}
    void sleepMillis(std::int64_t millis) override {
        SleepInterrupt none;
        sleepInterruptibly(millis, none);
    }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        RecordingSleeper::sleepMillis(millis);
        if (std::this_thread::get_id() != first || recall_.isRaised()) {
            return interrupt.isRaised();
        }
        {
            std::lock_guard lock(mutex_);
            paused_ = true;
        }
        changed_.notify_all();
        if (!recall_.waitFor(kBound)) {
            hung = true;
        }
        return interrupt.isRaised();
    }
    // Waits until the first installation paused; false when the bound passed first.
    bool awaitFirstPause() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(kBound), [&] { return paused_; });
    }

    std::atomic<std::thread::id> first{};
    std::atomic<bool> hung{false};

private:
    SleepInterrupt& recall_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = false;
};

// Two installations of the user linked through the reference server's own
// meeting room, the one the program's desktop tests and demo talk to, as a
// launch of "link" starts it: the first shows the code, the second enters.
class LocalLinkReferenceRoom : public LocalLinkTwoInstallations {
protected:
    void SetUp() override {
        LocalLinkTwoInstallations::SetUp();
        VornCoreMath::sleeper.set(recallSleeper);
        // The room answers the link's rounds in place of the fixture's script.
        refRoom = std::make_shared<RefMeetingRoom>(side);
        server.setMeetingRoom(refRoom);
    }

    // The first installation: its identity at the server, then the link's launch.
    void firstLinks() {
        run(RefProtocolSide::Run::INIT);
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
        installFactors();
        recallSleeper->first = std::this_thread::get_id();
        const auto launch = server.newLaunch("link", {}, false);
        ASSERT_TRUE(launch);
        auto sender = std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>());
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(launch->authId);
        input.setVuxUrl(server.r3Url(false));
        input.setBindingKey(launch->bindingKey);
        result = entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }
    nlohmann::json roomState() const { return nlohmann::json::parse(server.meetingRoomState()); }
    // Waits, answer by answer of the server, until `done`; false when the bound passed first.
    bool awaitRoom(const std::function<bool(const nlohmann::json&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
        while (!done(roomState())) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            server.waitForRequests(server.requests().size() + 1, std::chrono::milliseconds(100));
        }
        return true;
    }

    std::shared_ptr<RecallSleeper> recallSleeper = std::make_shared<RecallSleeper>(io->recallWake);
    std::shared_ptr<RefMeetingRoom> refRoom;
};

// Runs a step when it goes, on every path: a test that fails early still
// ends both installations' runs.
struct AtTheEnd {
    std::function<void()> step;
    ~AtTheEnd() { step(); }
};

// The user recalls the link on the first installation, while the second
// waits in the room for the verdict on its proof, or before the second came
// with the code: the server tells the second, which ends at once (without
// waiting for its request to time out) and keeps nothing of the link.
class LocalLinkReferenceRoomRecall : public LocalLinkReferenceRoom, public ::testing::WithParamInterface<bool> {};

TEST_P(LocalLinkReferenceRoomRecall, TheFirstOnesRecallReachesTheSecond) {
    const bool secondInTheRoom = GetParam();
    io->recallWakes = true;
    const std::string spid = side->peer().setup().spid;
    VornCoreResult scanned;
    std::atomic<bool> secondEnded{false};
    {
        Joined first([&] { firstLinks(); });
        std::optional<Joined> second;
        AtTheEnd ending{[&] {
            io->recallNow();
            if (second && !secondEnded) {
                server.stop();  // lets a held request go
            }
        }};
        ASSERT_TRUE(recallSleeper->awaitFirstPause());
        ASSERT_EQ(io->codes.size(), 1u);
        const VornCoreInput code = io->codes.front();
        if (!secondInTheRoom) {
            io->recallNow();
            first.join();
            ASSERT_EQ(roomState()["firstGone"], "NAU") << server.meetingRoomState();
        } else {
            // The first is told nobody entered, whoever did: it keeps showing its code.
            refRoom->holdFirst(true);
        }
        second.emplace([&] {
            scanned = scan(code);
            secondEnded = true;
        });
        if (secondInTheRoom) {
            ASSERT_TRUE(awaitRoom([](const nlohmann::json& room) { return room["secondRounds"].get<int>() >= 2; }))
                << server.meetingRoomState();
            EXPECT_FALSE(secondEnded);
            io->recallNow();
            first.join();
        }
        EXPECT_TRUE(awaitRoom([&](const nlohmann::json&) { return secondEnded.load(); })) << server.meetingRoomState();
    }
    EXPECT_FALSE(recallSleeper->hung);
    const auto room = roomState();
    EXPECT_EQ(room["firstGone"], "NAU") << room.dump();
    EXPECT_NE(room["secondProved"], true);
    // The server's last answer to the second carried the first one's recall.
    std::optional<nlohmann::json> lastToSecond;
    for (const auto& message : room["messages"]) {
        if (message["side"] == "second" && !message["toRoom"].get<bool>()) {
            lastToSecond = message;
        }
    }
    ASSERT_TRUE(lastToSecond) << room.dump();
    EXPECT_NE(lastToSecond->dump().find("Return_Status=NAU"), std::string::npos) << lastToSecond->dump();
    if (!secondInTheRoom) {
        // One that came after the recall is told at its first round, before it enters the room.
        EXPECT_EQ(room["secondRounds"], 1) << room.dump();
        EXPECT_NE(lastToSecond->dump().find(*ObjParam(ObjParam::VOMP_BREAK_REPLICA).getValue()), std::string::npos)
            << lastToSecond->dump();
    }
    // Neither keeps the link; the first keeps its identity.
    EXPECT_FALSE(logged(factorLog, "confirmReplicaFactor"));
    EXPECT_FALSE(logged(scannerLog, "confirmReplicaFactor"));
    EXPECT_FALSE(scannerFactors.secret);
    EXPECT_TRUE(holdsIdentity(*store, spid));
}

INSTANTIATE_TEST_SUITE_P(LocalLinkReferenceRoom, LocalLinkReferenceRoomRecall, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WhileTheSecondWaitsInTheRoom" : "BeforeTheSecondCame"; });

}  // namespace
}  // namespace vorn::test
