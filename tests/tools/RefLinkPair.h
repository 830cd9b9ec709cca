#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../platform/TempDirectory.h"
#include "PeerMeetingRoom.h"
#include "ConsoleGui.h"
#include "ConsoleInput.h"
#include "RefMeetingRoom.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "core/VornCoreMath.h"
#include "app/tables/AppPersistenceFile.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/lang/VornRes.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoards.h"
#include "platform/storage/ResourceLoader.h"
#include "transport/LaunchTexts.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/run/VornCore.h"
#include "core/run/VornCoreEngine.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "foundation/records/Serializer.h"
#include "foundation/util/CoreUtils.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/SleepInterrupt.h"
#include "platform/storage/DirectoryStorage.h"
#include "transport/HttpClient.h"
#include "transport/VornSenderHttp.h"

namespace vorn::test {

// How long a side's pause waits for the other before the test counts it as hung.
inline constexpr std::int64_t kPairBound = 10'000;

// The pauses of both installations: a pause of an installation's thread
// waits, through the server's meeting room, until the other side has moved
// on (or its own wake-up is raised); any other pause only yields. A pause
// that reaches the bound marks the pair as hung instead of blocking it.
class PairPauses : public Sleeper {
public:
    explicit PairPauses(PeerMeetingRoom& room) : room_(room) {}
    static inline thread_local std::optional<PeerMeetingRoom::Side> side;

    void sleepMillis(std::int64_t millis) override {
        SleepInterrupt none;
        sleepInterruptibly(millis, none);
    }
    bool sleepInterruptibly(std::int64_t, SleepInterrupt& interrupt) override {
        if (!side) {
            std::this_thread::yield();
            return interrupt.isRaised();
        }
        SleepInterrupt wake;
        interrupt.forwardTo(wake);
        const bool moved = room_.waitForOther(*side, wake, kPairBound);
        interrupt.stopForwarding(wake);
        if (!moved && !interrupt.isRaised()) {
            hung = true;
        }
        return interrupt.isRaised();
    }
    std::atomic<bool> hung{false};

private:
    PeerMeetingRoom& room_;
};

// The screens of one installation, as the command line's console answers
// them (every question yes, the personal code on the PIN keyboard), but for
// the link's own: the code shown is kept with its cancel, and the link's
// confirmation is answered as the test says.
class PairScreens : public ConsoleGui {
public:
    PairScreens(std::ostream& err, ConsoleInput& in, std::shared_ptr<VornLocalTablesPort> tables)
        : ConsoleGui(err, in, true, std::move(tables)) {}

    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override {
        ConsoleGui::displayQRCode(qrText, cancelAction);
        std::lock_guard lock(mutex_);
        cancel_ = std::move(cancelAction);
        ++codesShown;
    }
    void signalReplicaUse(VornCoreMessageCode code) override {
        ConsoleGui::signalReplicaUse(code);
        std::lock_guard lock(mutex_);
        asked_.push_back(code);
    }
    std::int32_t verifyDialog(const Text& text, const Text& title, const OptBytes& icon) override {
        if (closedForGood) {
            return 0;
        }
        if (lastAsked() == VornCoreMessageCode::CONFIRM_REPLICA) {
            return confirmation();
        }
        return ConsoleGui::verifyDialog(text, title, icon);
    }
    std::int32_t verifyIcon(const Text& text, const OptBytes& icon) override {
        if (closedForGood) {
            return 0;
        }
        if (lastAsked() == VornCoreMessageCode::CONFIRM_REPLICA) {
            return confirmation();
        }
        return ConsoleGui::verifyIcon(text, icon);
    }
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override {
        if (runOnce(onKeyboard) || closedForGood) {
            return std::nullopt;  // closed by a look that found the link ended, or with the program
        }
        return ConsoleGui::getPictureBoardStory(board, title, text, factorName, mode);
    }
    // The link's watch while its question or keyboard asks.
    void watchLinkWait(std::function<bool()> ended, std::int64_t everyMillis) override {
        std::lock_guard lock(mutex_);
        watch_ = std::move(ended);
        if (watch_) {
            watchMillis = everyMillis;
        }
    }
    // While the question or keyboard asks: up to `most` looks of the link's
    // watch, one each waiting delay as the screens make them; true when one
    // found the link ended (what asks is then closed as cancelled).
    bool looks(int most) {
        for (int look = 0; look < most; ++look) {
            std::function<bool()> watch;
            {
                std::lock_guard lock(mutex_);
                watch = watch_;
            }
            if (!watch) {
                return false;
            }
            ++looksMade;
            if (watch()) {
                std::lock_guard lock(mutex_);
                closedByLook_ = true;
                return true;
            }
        }
        return false;
    }
    // The user cancels the code's screen.
    bool cancelCode() {
        std::function<void()> cancel;
        {
            std::lock_guard lock(mutex_);
            cancel = cancel_;
        }
        if (cancel) {
            cancel();
        }
        return static_cast<bool>(cancel);
    }
    std::vector<VornCoreMessageCode> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // The working display's word that the code is entered on the other device.
    void displayOtherCodeWait(bool waiting) override {
        ConsoleGui::displayOtherCodeWait(waiting);
        std::lock_guard lock(mutex_);
        otherCode_ = waiting;
        if (waiting) {
            ++otherCodeTold_;
        }
        changed_.notify_all();
    }
    bool saysOtherCode() const {
        std::lock_guard lock(mutex_);
        return otherCode_;
    }
    // How often the word came up.
    std::int32_t otherCodeTold() const {
        std::lock_guard lock(mutex_);
        return otherCodeTold_;
    }
    // Waits until the word is up; false when the bound passed first.
    bool awaitOtherCode() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(kPairBound), [&] { return otherCode_; });
    }

    std::atomic<bool> confirms{true};
    // The program is ending: what asks, now or later, answers as cancelled.
    std::atomic<bool> closedForGood{false};
    std::atomic<std::int32_t> codesShown{0};
    // Once, while the personal-code keyboard shows, before the code is entered.
    std::function<void()> onKeyboard;
    // Once, while the link's question asks, before it is answered.
    std::function<void()> onQuestion;
    std::atomic<std::int64_t> watchMillis{0};
    std::atomic<int> looksMade{0};

private:
    // Runs the hook once; whether a look meanwhile closed what asks.
    bool runOnce(std::function<void()>& hook) {
        std::function<void()> once;
        {
            std::lock_guard lock(mutex_);
            once.swap(hook);
            closedByLook_ = false;
        }
        if (once) {
            once();
        }
        std::lock_guard lock(mutex_);
        return std::exchange(closedByLook_, false);
    }
    std::int32_t confirmation() {
        if (runOnce(onQuestion) || closedForGood) {
            return 0;
        }
        return confirms ? 1 : 0;
    }
    std::optional<VornCoreMessageCode> lastAsked() const {
        std::lock_guard lock(mutex_);
        return asked_.empty() ? std::nullopt : std::optional<VornCoreMessageCode>(asked_.back());
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> cancel_;
    std::function<bool()> watch_;
    bool closedByLook_ = false;
    std::vector<VornCoreMessageCode> asked_;
    bool otherCode_ = false;
    std::int32_t otherCodeTold_ = 0;
};

// The installation's workflow: the device's, with a device identifier of
// its own, keeping each code the installation shows for the other one.
class PairWorkflow : public VornUserWorkflowDevice {
public:
    PairWorkflow(std::shared_ptr<PairScreens> screens, std::shared_ptr<PictureBoardPort> boards,
                 std::shared_ptr<VornStoreDisc> disc, std::shared_ptr<VornLocalTablesPort> tables,
                 std::shared_ptr<VornRes> res, std::string device)
        : VornUserWorkflowDevice(std::move(screens), std::move(boards), std::move(disc), std::move(tables),
                                 std::move(res)),
          device_(std::move(device)) {}

    OptBytes getHwIdentification(std::int32_t) override {
        return VornCryptoServices::doDigest(Bytes(device_.begin(), device_.end()), "SHA-1");
    }
    void startLocalCommunication(const VornCoreInput& input) override {
        VornUserWorkflowDevice::startLocalCommunication(input);
        std::lock_guard lock(mutex_);
        codes_.push_back(input);
        changed_.notify_all();
    }
    // Waits until the installation shows its code; none when the bound passed first.
    std::optional<VornCoreInput> awaitCode() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::milliseconds(kPairBound), [&] { return !codes_.empty(); })) {
            return std::nullopt;
        }
        return codes_.back();
    }
    void forgetCodes() {
        std::lock_guard lock(mutex_);
        codes_.clear();
    }

private:
    std::string device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<VornCoreInput> codes_;
};

// One installation of the user: the identity store, tables and picture
// keyboards on a directory of its own, the real workflow, protocol engine,
// objects and local-factor manager, and the screens of the user in front of it.
struct PairInstallation {
    PairInstallation(PeerMeetingRoom::Side roomSide, const std::string& device) : side(roomSide) {
        storage = std::make_shared<DirectoryStorage>(directory.sub("store"));
        disc = std::make_shared<VornStoreDiscPlatform>(params, storage);
        tables = std::make_shared<AppPersistenceFile>(disc);
        tables->load();
        screens = std::make_shared<PairScreens>(said, input, tables);
        const auto pictures = std::make_shared<ImageProcessorHtml>(
            std::make_shared<DirectoryResourceLoader>(std::string(VORN_SOURCE_DIR) + "/src/localfactor/res"), disc);
        boards = std::make_shared<PictureBoards>(pictures);
        workflow = std::make_shared<PairWorkflow>(
            screens, boards, disc, tables,
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")), device);
        store = std::make_shared<VornCoreStore>(disc, workflow, params, boards);
        env = std::make_shared<VornCoreEnv>(store, workflow);
        workflow->setVornCoreEnv(*env);
        workflow->setLaunchText([](const VornCoreInput& in) { return LaunchTexts::inputToString(in); });
        store->switchOn();
    }
    ~PairInstallation() { tables->stop(); }

    // A run of a launch the server issued; the result of the run.
    VornCoreResult run(RefServer& server, const RefServer::Launch& launch) { return start(server, launched(server, launch)); }
    // The run input of a launch, as the installation reads it from the server's code.
    static VornCoreInput launched(RefServer& server, const RefServer::Launch& launch) {
        VornCoreInput in;
        in.setAuthId(launch.authId);
        in.setVuxUrl(server.r3Url(false));
        in.setBindingKey(launch.bindingKey);
        return in;
    }
    // A run of a scanned code (or of any input), as the installation starts it.
    VornCoreResult start(RefServer& server, const VornCoreInput& in) {
        auto sender = std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>());
        VornCore core(0, *env, sender);
        return core.start(in, VornInputType::VORN_INP_TYPE_QR_CODE);
    }
    // The same while linking: the run's pauses wait for the other side.
    VornCoreResult linking(RefServer& server, const VornCoreInput& in) {
        PairPauses::side = side;
        VornCoreResult result = start(server, in);
        PairPauses::side.reset();
        return result;
    }
    // The personal code the user enters from now on; none: the entry is cancelled.
    void enters(std::optional<std::string> code) { screens->setPersonalCode(std::move(code)); }

    // The user's local factors in their stored form (KSON text): the factor
    // records, the shared secret, the home and replica servers. A memory that
    // holds none of them is none.
    std::string factors() {
        std::lock_guard lock(store->getStoreLock());
        std::string out;
        for (const auto& memory : store->getLf()) {
            if (memory && (!memory->getLFRecord().empty() || memory->getVornSharedSecret() || memory->getHomeSpid() ||
                           memory->getReplicaVuxSpid())) {
                out += Serializer::serialize(*memory) + "\n";
            }
        }
        return out;
    }
    // What the screens said, line by line.
    std::string shown() const { return said.str(); }

    PeerMeetingRoom::Side side;
    TempDirectory directory;
    std::ostringstream said;
    std::istringstream typed;
    ConsoleInput input{typed};
    std::shared_ptr<VornBuildParamsInstalled> params = std::make_shared<VornBuildParamsInstalled>();
    std::shared_ptr<DirectoryStorage> storage;
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<AppPersistenceFile> tables;
    std::shared_ptr<PairScreens> screens;
    std::shared_ptr<PictureBoards> boards;
    std::shared_ptr<PairWorkflow> workflow;
    std::shared_ptr<VornCoreStore> store;
    std::shared_ptr<VornCoreEnv> env;
};

// Two installations of one user against the reference server with its
// meeting room, each on a thread of its own while they link: the first holds
// the identity and shows the code, the second reads it.
class RefLinkPair : public ::testing::Test {
public:
    RefLinkPair() {
        side->peer().setup().nameReplicaFactorReference();
        side->offerOneTimePasswords();
        server.setMeetingRoom(room);
        server.start();
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        VornLocalFactorMain::install();
        VornCoreMath::sleeper.set(pauses);
        VornCorePublic::sleeper.set(pauses);
        CoreUtils::sleeper.set(pauses);
    }
    ~RefLinkPair() override {
        server.stop();
        VornCoreMath::sleeper.set(nullptr);
        VornCorePublic::sleeper.set(nullptr);
        CoreUtils::sleeper.set(nullptr);
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
    }

    RefServer::Launch launch(const std::string& name, const RefProtocolSide::Values& values = {}) {
        auto issued = server.newLaunch(name, values, false);
        EXPECT_TRUE(issued) << name;
        return issued.value_or(RefServer::Launch{});
    }
    // A run of the catalogue on one installation, outside a link.
    VornCoreResult runOn(PairInstallation& installation, const std::string& name) {
        return installation.run(server, launch(name));
    }

    struct Linked {
        VornCoreResult first;
        std::optional<VornCoreResult> second;  // none when the second read no code
    };
    // What happens beside the two runs of a link.
    struct LinkScript {
        // The second reads the code the first shows.
        bool scans = true;
        // Once the code shows, before the second reads it.
        std::function<void()> whileShown;
        // On a thread of its own while the second runs (the user at either window).
        std::function<void()> meanwhile;
    };
    // The link: the first runs the server's launch and shows its code; once
    // it shows, the second reads it. Both runs are over on return.
    Linked link() { return link(LinkScript()); }
    Linked link(const LinkScript& script) {
        Linked out;
        const RefServer::Launch linking = launch("link");
        std::thread firstThread([&] {
            out.first = first.linking(server, PairInstallation::launched(server, linking));
            room->room().leave(PeerMeetingRoom::Side::PRIMARY);
        });
        const auto code = first.workflow->awaitCode();
        if (code && script.whileShown) {
            script.whileShown();
        }
        if (code && script.scans) {
            std::thread secondThread([&] {
                out.second = second.linking(server, *code);
                room->room().leave(PeerMeetingRoom::Side::SECONDARY);
            });
            if (script.meanwhile) {
                script.meanwhile();
            }
            secondThread.join();
        } else {
            room->room().leave(PeerMeetingRoom::Side::SECONDARY);
        }
        firstThread.join();
        return out;
    }
    // Waits until the room's state satisfies `holds`; false when the bound passed first.
    bool awaitRoom(const std::function<bool(const nlohmann::json&)>& holds) {
        for (std::uint64_t seen = room->room().changes();; seen = room->room().changes()) {
            if (holds(roomState())) {
                return true;
            }
            if (!room->room().waitForChange(seen, kPairBound)) {
                return holds(roomState());
            }
        }
    }

    // What the server's room tells of the link.
    nlohmann::json roomState() const { return nlohmann::json::parse(server.meetingRoomState()); }

    std::shared_ptr<RefPeerProtocolSide> side = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, side};
    std::shared_ptr<RefMeetingRoom> room = std::make_shared<RefMeetingRoom>(side);
    std::shared_ptr<PairPauses> pauses = std::make_shared<PairPauses>(room->room());
    PairInstallation first{PeerMeetingRoom::Side::PRIMARY, "device-first"};
    PairInstallation second{PeerMeetingRoom::Side::SECONDARY, "device-second"};
};

}  // namespace vorn::test
