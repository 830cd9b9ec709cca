#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../localfactor/PeerFactorSetup.h"
#include "../localfactor/PictureBoardFixture.h"
#include "../platform/TempDirectory.h"
#include "LoginTestSupport.h"
#include "PageDom.h"
#include "QuietWorkflow.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ScriptedUser.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "foundation/lang/LangTables.h"
#include "foundation/text/Base64.h"
#include "foundation/util/CoreUtils.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "localfactor/boards/PictureBoards.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "localfactor/VornLocalSecurityProfile.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/devices/HeadlessConnectionManager.h"
#include "platform/pictures/PngReader.h"
#include "platform/storage/ResourceLoader.h"
#include "transport/LoginProcessorHtml.h"
#include "transport/LaunchTexts.h"
#include "transport/TransportSettings.h"
#include "transport/VornProxyBindingControl.h"

namespace vorn {
namespace {

using test::PageDom;

class YieldSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The screens as the client shows them, noting the texts of the QR codes.
class QrScreens : public Screens {
public:
    using Screens::Screens;
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override {
        {
            std::lock_guard lock(mutex_);
            qrTexts.push_back(qrText.value_or(std::string()));
        }
        Screens::displayQRCode(qrText, std::move(cancelAction));
        // The page as it stands once the code is up: the run may take it down
        // again before the view has loaded it.
        const std::string page = renderScreen();
        std::lock_guard lock(mutex_);
        qrPages.push_back(page);
    }
    std::vector<std::string> shownQrPages() {
        std::lock_guard lock(mutex_);
        return qrPages;
    }
    std::vector<std::string> shownQrTexts() {
        std::lock_guard lock(mutex_);
        return qrTexts;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> qrTexts;
    std::vector<std::string> qrPages;
};

class DesktopScreens : public WebGuiViews {
public:
    explicit DesktopScreens(const ResourceLoader& resources)
        : WebGuiViews(resources, [](ScreenBinding& binding) { return std::make_unique<QrScreens>(binding); }) {}
    ~DesktopScreens() override { close(); }
    std::vector<std::string> shownQrPages() { return qr().shownQrPages(); }
    std::vector<std::string> shownQrTexts() { return qr().shownQrTexts(); }

private:
    QrScreens& qr() { return static_cast<QrScreens&>(screens()); }
};

// One installation: the real workflow and identity store on a directory,
// the web interface over a headless host, a user in front of it; the
// reference server with the peer on loopback over HTTPS.
class GuiEndToEnd : public ::testing::Test {
protected:
    GuiEndToEnd()
        : assets(std::string(VORN_WEB_ASSETS_DIR)),
          gui(std::make_shared<DesktopScreens>(assets)),
          host(std::make_shared<HeadlessWebHost>(1000)),
          user(*host) {
        server.start();
        caFile = directory.sub("ca.pem");
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
        TransportSettings settings;
        settings.caFile = caFile;
        settings.postTimeoutMillis = 5000;
        TransportSettings::ref.set(std::make_shared<const TransportSettings>(settings));
        ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>());

        gui->screens().context().setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        prefs->setSecurityLevel(2);
        gui->setPrefsRecord(prefs);
        gui->screens().context().setPersistence(tables);
        gui->screens().dialogs().setDialogSleeper(std::make_shared<YieldSleeper>());
        gui->setHost(host);
        host->addContentView("0");

        params = std::make_shared<VornBuildParamsInstalled>();
        disc = std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<DirectoryStorage>(directory.sub("store")));
        workflow = std::make_shared<VornUserWorkflowDevice>(WebGuiViews::screensOf(gui),
                                                            std::make_shared<PictureBoards>(place.processor), disc,
                                                            tables, std::make_shared<test::KeyRes>());
        store = std::make_shared<VornCoreStore>(disc, workflow, params, nullptr);
        env = std::make_shared<VornCoreEnv>(store, workflow);
        workflow->setVornCoreEnv(*env);
        workflow->setLaunchText([](const VornCoreInput& input) { return LaunchTexts::inputToString(input); });
        gui->setCoreEnv(env);
        VornCoreEngine::install();
        VornCoreMath::sleeper.set(sleeper);
        VornCorePublic::sleeper.set(sleeper);
        CoreUtils::sleeper.set(sleeper);
        if (!VornProxyBindingControl::isPoweredOn()) {
            VornProxyBindingControl::powerOn();
        }
        LoginProcessor::setVornStatus(true);
        store->switchOn();
    }
    ~GuiEndToEnd() override {
        gui->close();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
        VornCorePublic::sleeper.set(nullptr);
        CoreUtils::sleeper.set(nullptr);
        ConnectionManager::ref.set(nullptr);
        TransportSettings::ref.set(nullptr);
        server.stop();
    }

    // Starts a launch text through the login processor; the run ends with
    // one more page, so the user sees it has ended.
    std::future<std::int32_t> start(const std::string& launch, std::shared_ptr<LoginProcessor>& processor) {
        processor = gui->getLoginProcessor();
        return std::async(std::launch::async, [this, launch, processor] {
            const auto status = processor->startAuthentication(launch, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
            gui->refreshResources();
            return status;
        });
    }

    struct Asked {
        int questions = 0;
        int keyboards = 0;
    };

    // Runs a launch text while the user answers each question with the
    // button of that answer (1 yes, 0 no) and each picture keyboard with
    // `code`; what was asked.
    Asked drive(const std::string& launch, int answer, const std::vector<int>& code,
                std::shared_ptr<LoginProcessor>& processor) {
        auto done = start(launch, processor);
        const Asked asked = answerUntilEnd(done, answer, code);
        done.get();
        return asked;
    }
    // What the user does in a started run, until it has ended.
    Asked answerUntilEnd(std::future<std::int32_t>& done, int answer, const std::vector<int>& code) {
        const auto ended = [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; };
        Asked asked;
        const std::string label = answer == 1 ? text(&VornRes::get_ok) : text(&VornRes::get_no);
        while (!ended()) {
            bool keyboard = false;
            bool question = false;
            // The result page is the run's last: the run returns after it, and
            // no page follows to end a wait on the return alone.
            const bool shown = user.waitFor([&](const PageDom& page) {
                keyboard = !code.empty() && page.byId("pin-box") != nullptr;
                question = linked(page, label);
                return keyboard || question || page.byId("vorn-finish") != nullptr || ended();
            });
            if (!shown || ended()) {
                break;
            }
            if (keyboard) {
                tapCode(code);
                ++asked.keyboards;
            } else if (question) {
                EXPECT_TRUE(user.tapText(label));
                ++asked.questions;
            }
        }
        return asked;
    }
    // A run without a keyboard: the number of questions seen.
    int run(const std::string& launch, int answer, std::shared_ptr<LoginProcessor>& processor) {
        return drive(launch, answer, {}, processor).questions;
    }

    // Whether the page has a link of that text.
    static bool linked(const PageDom& page, const std::string& label) {
        for (const auto* a : page.byTag("a")) {
            if (a->text == label) {
                return true;
            }
        }
        return false;
    }

    // The pictures of the code on the keyboard shown, then its ok.
    void tapCode(const std::vector<int>& code) {
        for (const int j : code) {
            EXPECT_TRUE(user.tapId("pin-" + std::to_string(j)));
        }
        EXPECT_TRUE(user.tapId("ok"));
    }

    // A new personal code from the workflow, entered twice on the keyboard.
    // The store has no personal code yet: the hint comes first, and its
    // Continue leads to the keyboard.
    void makePersonalCode(const std::vector<int>& code, std::shared_ptr<VornLocalFactorExchange>& factor) {
        auto made = std::async(std::launch::async,
                               [&] { return workflow->getNewPersonalFactor(VornLocalSecurityProfile(), 0); });
        ASSERT_TRUE(user.waitForText(text(&VornRes::get_pc_create_now_text)));
        EXPECT_EQ(user.dom().byId("pin-box"), nullptr);
        user.mark();
        ASSERT_TRUE(user.tapId("create-now"));
        for (int entry = 0; entry < 2; ++entry) {
            ASSERT_TRUE(user.waitForId("pin-box")) << entry;
            tapCode(code);
        }
        factor = made.get();
        ASSERT_TRUE(factor);
        ASSERT_EQ(factor->getReturnCode(), VornReturnCode::VORN_RC_OK);
        ASSERT_TRUE(factor->getLocalFactorSecret());
    }

    // An identity at a peer of the seventh generation, then its personal
    // code, kept at the peer. From the eighth a factor request takes the
    // init path, where a factor the user already has is verified through
    // another of the user's servers, not by this one.
    void initWithPersonalCode(const std::vector<int>& code) {
        peer->peer().setup().outVersion = 7;
        std::shared_ptr<LoginProcessor> processor;
        run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
        ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
        std::shared_ptr<VornLocalFactorExchange> factor;
        makePersonalCode(code, factor);
        ASSERT_TRUE(factor);
        keepAtThePeer(*factor);
    }

    // The launch text of an open in which the peer asks for the personal code.
    std::string openAskingForTheCode() {
        const std::string launch = server.newLaunch(RefProtocolSide::Run::OPEN, true).callback;
        peer->peer().expect(VornPeer::Operation::EXUSE);
        return launch;
    }

    // The identity's personal factor with its reference at the peer, as a
    // creation there leaves it: the peer's init secret under the digest of
    // the code (reference id 7). The peer then asks for it in an extended
    // use of the next open and judges the value the client sends.
    void keepAtThePeer(const VornLocalFactorExchange& made) {
        const auto digest = VornCoreMath::getLocalFactorSecret(made.getLocalFactorSecret(), "SHA-256");
        ASSERT_TRUE(digest);
        auto factor = test::personalFactorAt(peer->peer().setup().spid, "pf-0001", *digest, factorInit, 7);
        factor->setLfInternalId(made.getLfInternalId());  // its keyboard
        kept = factor->getSpRecordList()[0];
        {
            std::lock_guard guard(store->getStoreLock());
            if (store->getLf().empty()) {
                store->getLf().push_back(std::make_shared<VornLocalFactorMemRecord>());
            }
            store->getLf()[0]->getLFRecord().push_back(factor);
        }
        test::askForThePersonalFactor(peer->peer().setup(), factorInit, 7);
        VornCoreExtObjectSet::install();
        VornLocalFactorMain::install();
    }

    std::string text(std::optional<std::string> (VornRes::*getter)() const) {
        return (*gui->screens().context().getVornRes().*getter)().value_or(std::string());
    }

    // Every file of the identity store, name and bytes.
    std::map<std::string, std::string> storeFiles() {
        std::map<std::string, std::string> files;
        for (const auto& name : test::TempDirectory::names(directory.sub("store"))) {
            std::ifstream in(directory.sub("store") + "/" + name, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[name] = bytes.str();
        }
        return files;
    }

    test::TempDirectory directory;
    std::shared_ptr<RefPeerProtocolSide> peer = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, peer};
    std::string caFile;
    DirectoryResourceLoader assets;
    test::BoardPlace place;
    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
    std::shared_ptr<DesktopScreens> gui;
    std::shared_ptr<HeadlessWebHost> host;
    test::ScriptedUser user;
    std::shared_ptr<VornBuildParamsInstalled> params;
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<VornUserWorkflowDevice> workflow;
    std::shared_ptr<VornCoreStore> store;
    std::shared_ptr<VornCoreEnv> env;
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<VornLocalFactorProviderRecord> kept;  // the factor's record for the peer
    const Bytes factorInit{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                           0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
};

TEST_F(GuiEndToEnd, AnInitThenAnOpenConfirmedOnTheScreenGiveThePeersKey) {
    std::shared_ptr<LoginProcessor> processor;
    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    const int asked = run(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback, 1, processor);
    EXPECT_GE(asked, 1);  // the open was confirmed by a tap
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_NE(processor->getResult(), nullptr);
    EXPECT_EQ(processor->getResult()->getAuthKey(), server.expectedAuthKey());
}

// The open asks for the personal code: the user confirms with "ok" and taps
// the code's pictures; the peer judges the value the client sends.
TEST_F(GuiEndToEnd, AnInitThenAnOpenWithThePersonalCodeTappedOnTheKeyboardGiveThePeersKey) {
    const std::vector<int> code = {5, 0, 12, 7};
    initWithPersonalCode(code);
    std::shared_ptr<LoginProcessor> processor;
    const std::string launch = openAskingForTheCode();
    const Asked asked = drive(launch, 1, code, processor);
    EXPECT_GE(asked.questions, 1);
    EXPECT_EQ(asked.keyboards, 1);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_EQ(peer->peer().factorVerdicts().size(), 1u);
    EXPECT_TRUE(peer->peer().factorVerdicts()[0].proved);
    EXPECT_EQ(peer->peer().factorVerdicts()[0].referenceId, 7);
    ASSERT_NE(processor->getResult(), nullptr);
    EXPECT_EQ(processor->getResult()->getAuthKey(), server.expectedAuthKey());
}

// Whether the run still ends with a key is the server's decision; the
// client counts the failure against the factor.
TEST_F(GuiEndToEnd, AWrongPersonalCodeOnTheKeyboardIsFoundOutByThePeerAndCounted) {
    initWithPersonalCode({5, 0, 12, 7});
    std::shared_ptr<LoginProcessor> processor;
    const std::string launch = openAskingForTheCode();
    const Asked asked = drive(launch, 1, {5, 0, 12, 8}, processor);
    EXPECT_EQ(asked.keyboards, 1);
    ASSERT_EQ(peer->peer().factorVerdicts().size(), 1u);
    EXPECT_FALSE(peer->peer().factorVerdicts()[0].proved);
    ASSERT_TRUE(kept->getTimeLock());
    EXPECT_EQ(kept->getTimeLock()->getSpFailureCount(), 1);
}

// Wrong codes lock the factor; the next open shows the lock and the user
// leaves it by Back. What the client sends then reports the lock: the
// server counts no wrong code for it, and the client no failure.
TEST_F(GuiEndToEnd, LeavingTheLockSendsALockedReportThatTheServerDoesNotCountAsAWrongCode) {
    initWithPersonalCode({5, 0, 12, 7});
    const std::string ok = text(&VornRes::get_ok);
    const std::string back = text(&VornRes::get_back);
    std::shared_ptr<LoginProcessor> processor;
    bool locked = false;
    int wrong = 0;
    for (int open = 0; open < 8 && !locked; ++open) {
        user.mark();
        auto done = start(openAskingForTheCode(), processor);
        const auto ended = [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; };
        while (!ended()) {
            bool keyboard = false;
            bool lockShown = false;
            ASSERT_TRUE(user.waitFor([&](const PageDom& page) {
                keyboard = page.byId("pin-box") != nullptr;
                lockShown = page.byId("unlock-time") != nullptr;
                return keyboard || lockShown || linked(page, ok) || ended();
            })) << user.dom().bodyText();
            if (ended()) {
                break;
            }
            if (lockShown) {
                locked = true;
                ASSERT_TRUE(user.tapText(back));
            } else if (keyboard) {
                tapCode({5, 0, 12, 8});
                ++wrong;
            } else {
                ASSERT_TRUE(user.tapText(ok));
            }
        }
        done.get();
    }
    ASSERT_TRUE(locked) << "no lock after " << wrong << " wrong codes";
    ASSERT_GE(wrong, 1);
    ASSERT_TRUE(kept->getTimeLock());
    const std::int32_t failures = kept->getTimeLock()->getSpFailureCount();

    const auto& verdicts = peer->peer().factorVerdicts();
    ASSERT_EQ(verdicts.size(), static_cast<std::size_t>(wrong) + 1);
    for (int i = 0; i < wrong; ++i) {
        EXPECT_FALSE(verdicts[static_cast<std::size_t>(i)].proved);
        EXPECT_FALSE(verdicts[static_cast<std::size_t>(i)].locked);
    }
    const auto& report = verdicts.back();
    EXPECT_FALSE(report.proved);
    EXPECT_TRUE(report.locked);
    ASSERT_TRUE(report.authId);
    EXPECT_EQ(peer->refusal(Base64::encode(*report.authId)),
              std::optional<std::string>("The personal code is locked on the device after too many wrong codes."));
    ASSERT_TRUE(verdicts[static_cast<std::size_t>(wrong) - 1].authId);
    EXPECT_EQ(peer->refusal(Base64::encode(*verdicts[static_cast<std::size_t>(wrong) - 1].authId)),
              "The personal code is wrong. Wrong codes in a row: " + std::to_string(wrong) + ".");
    // The client counted no failure for the lock either.
    EXPECT_EQ(failures, wrong);
}

// During the run's confirmation another thread asks the user for a line:
// its dialog waits behind the confirmation, shows once that is answered and
// gets its own answer, while the run's next dialog (the personal code) waits
// behind it in turn; the run ends as it would without it.
TEST_F(GuiEndToEnd, ADialogOpenedDuringTheRunsConfirmationWaitsForItAndGetsItsOwnAnswer) {
    const std::vector<int> code = {5, 0, 12, 7};
    initWithPersonalCode(code);
    std::shared_ptr<LoginProcessor> processor;
    const std::string launch = openAskingForTheCode();
    const std::string ok = text(&VornRes::get_ok);
    user.mark();
    auto done = start(launch, processor);
    ASSERT_TRUE(user.waitFor([&](const PageDom& page) { return linked(page, ok); }));
    ASSERT_EQ(user.dom().byId("pin-box"), nullptr);  // the confirmation comes first

    auto second = std::async(std::launch::async, [&] {
        return gui->screens().getText(std::string("Meanwhile"), std::string("Your name"), std::string());
    });
    // On a failure no thread is left waiting for a user.
    const std::shared_ptr<void> closeAtExit(nullptr, [&](void*) { gui->screens().dialogs().closeDialogsForGood(); });
    const auto ready = [](std::future<std::int32_t>& f) {
        return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    };
    // Until it stands in the queue, or (a fault) is drawn.
    while (gui->screens().dialogs().queuedDialogs() == 0 && user.dom().byId("vorn-text-input") == nullptr) {
        std::this_thread::yield();
    }
    ASSERT_EQ(gui->screens().dialogs().queuedDialogs(), 1);
    // The confirmation is still what the user sees.
    EXPECT_TRUE(linked(user.dom(), ok));
    EXPECT_EQ(user.dom().byId("vorn-text-input"), nullptr);

    ASSERT_TRUE(user.tapText(ok));
    ASSERT_TRUE(user.waitForId("vorn-text-input"));
    EXPECT_NE(user.dom().bodyText().find("Your name"), std::string::npos);
    // The run goes on to ask for the personal code, which now waits.
    while (gui->screens().dialogs().queuedDialogs() == 0 && !ready(done)) {
        std::this_thread::yield();
    }
    ASSERT_EQ(gui->screens().dialogs().queuedDialogs(), 1);
    EXPECT_NE(user.dom().byId("vorn-text-input"), nullptr);
    EXPECT_EQ(user.dom().byId("pin-box"), nullptr);
    user.sendText("Jo");
    EXPECT_EQ(second.get(), "Jo");

    const Asked asked = answerUntilEnd(done, 1, code);
    done.get();
    EXPECT_EQ(asked.keyboards, 1);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_EQ(peer->peer().factorVerdicts().size(), 1u);
    EXPECT_TRUE(peer->peer().factorVerdicts()[0].proved);
    ASSERT_NE(processor->getResult(), nullptr);
    EXPECT_EQ(processor->getResult()->getAuthKey(), server.expectedAuthKey());
}

TEST_F(GuiEndToEnd, ARefusedOpenLeavesTheIdentityFileByteForByte) {
    std::shared_ptr<LoginProcessor> processor;
    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    const auto before = storeFiles();
    ASSERT_FALSE(before.empty());
    const int asked = run(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback, 0, processor);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(processor->getResult() && processor->getResult()->getAuthKey());
    EXPECT_EQ(storeFiles(), before);
}

std::string decodeQr(const std::string& src) {
    const auto png = Base64::decode(src.substr(std::string("data:image/png;base64,").size()));
    const auto picture = PngReader::read(png);
    if (!picture) {
        return "<no png>";
    }
    std::vector<std::uint8_t> lum(picture->argb.size());
    for (std::size_t i = 0; i < lum.size(); ++i) {
        lum[i] = static_cast<std::uint8_t>(picture->argb[i] & 0xFF);
    }
    const auto result = ZXing::ReadBarcode({lum.data(), picture->width, picture->height, ZXing::ImageFormat::Lum},
                                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? result.text() : std::string("<no code>");
}

TEST_F(GuiEndToEnd, TheQrPageOfALinkShowsTheWorkflowsText) {
    std::shared_ptr<LoginProcessor> processor;
    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    RefBindingStep qr;
    qr.statusSp = "DQC0";
    qr.returnUri = "https://sp.example/done";
    server.scriptBinding(RefBindingSide::Kind::BIND, {qr});
    RefBindingStep ok;
    ok.statusSp = "OK";
    ok.returnStatus = "CC_BCL";
    server.scriptBinding(RefBindingSide::Kind::WAIT, {ok});
    run(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback, 1, processor);
    const auto texts = gui->shownQrTexts();
    ASSERT_EQ(texts.size(), 1u);
    std::vector<std::string> decoded;
    for (const auto& page : gui->shownQrPages()) {
        const PageDom dom(page);
        for (const auto* image : dom.byTag("img")) {
            if (image->attributes.count("class") && image->attributes.at("class") == "qr") {
                decoded.push_back(decodeQr(image->attributes.at("src")));
            }
        }
    }
    ASSERT_FALSE(decoded.empty());
    for (const auto& shown : decoded) {
        EXPECT_EQ(shown, texts[0]);
    }
}

TEST_F(GuiEndToEnd, ANewPersonalCodeTappedTwiceOnTheKeyboardOpensAgain) {
    const std::vector<int> code = {3, 14, 3, 9};
    std::shared_ptr<VornLocalFactorExchange> factor;
    makePersonalCode(code, factor);
    ASSERT_TRUE(factor);

    auto record = std::make_shared<VornLocalFactorBaseRecord>();
    record->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    record->setLfInternalId(factor->getLfInternalId());
    user.mark();
    auto entered = std::async(std::launch::async, [&] { return workflow->getPersonalFactor(record, 0); });
    ASSERT_TRUE(user.waitForId("pin-box"));
    tapCode(code);
    const auto again = entered.get();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getLocalFactorSecret(), factor->getLocalFactorSecret());
}

// A run that fails says what failed where the client knows it: the result
// page shows the workflow's text for it under "Error", and the generic text
// only where nothing more is known.
TEST_F(GuiEndToEnd, AFailedRunSaysWhatFailedOnItsResultPage) {
    struct Row {
        const char* name;
        std::function<void(PeerSetup&)> before;  // the identity's init
        std::function<void(PeerSetup&)> setup;   // the failing run
        VornPeer::Operation operation;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {"a re-change of an identity still valid: the client keeps it", nullptr, nullptr,
         VornPeer::Operation::RECHANGE, "T(rechange_not_due)"},
        {"a re-change the server refuses", [](PeerSetup& s) { s.validityCount = 3; },
         [](PeerSetup& s) { s.refuseChangeWith = "ERR"; }, VornPeer::Operation::RECHANGE, "T(change_refused)"},
        {"a change the server refuses", nullptr, [](PeerSetup& s) { s.refuseChangeWith = "ERR"; },
         VornPeer::Operation::CHANGE, "T(change_refused)"},
        // A status with a message of its own tells that.
        {"a change the server refuses for an unknown user", nullptr, [](PeerSetup& s) { s.refuseChangeWith = "UU"; },
         VornPeer::Operation::CHANGE, "T(message_unknown_user)"},
        {"a server's name that is no UTF-8", nullptr, [](PeerSetup& s) { s.displayName = "Bank \xff\xfe"; },
         VornPeer::Operation::INIT, "T(server_text_invalid)"},
        // The server refuses before it says what the run is: nothing more is known.
        {"a run the server refuses at once", nullptr, [](PeerSetup& s) { s.refuseWith = "ERR"; },
         VornPeer::Operation::OPEN, "T(reason_failure_general_error)"},
    };
    const PeerSetup fresh = peer->peer().setup();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        peer->peer().setup() = fresh;
        peer->peer().setup().spid = std::string("peer-") + std::to_string(&row - rows.data()) + ".example";
        if (row.before) {
            row.before(peer->peer().setup());
        }
        std::shared_ptr<LoginProcessor> processor;
        if (row.operation != VornPeer::Operation::INIT) {
            run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
            ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
            peer->peer().setup().validityCount.reset();
        }
        if (row.setup) {
            row.setup(peer->peer().setup());
        }
        const std::string launch = server.newLaunch(RefProtocolSide::Run::OPEN, true).callback;
        peer->peer().expect(row.operation);
        user.mark();
        run(launch, 1, processor);
        EXPECT_FALSE(peer->peer().completed());
        ASSERT_TRUE(user.waitFor([&](const PageDom& page) { return page.byId("vorn-finish") != nullptr; }))
            << user.dom().bodyText();
        const std::string shown = user.dom().bodyText();
        EXPECT_NE(shown.find(row.shown), std::string::npos) << shown;
        EXPECT_NE(shown.find(text(&VornRes::get_error)), std::string::npos) << shown;
        EXPECT_EQ(gui->screens().context().getMainStatus(), std::optional<std::string>(row.shown));
    }
}

// The program's own texts in the workflow as on the screens, in the language
// the user chose. Each launch goes through the steps the login thread takes
// around it: the run pages before, the run, and its end handed back to them.
class RunEndTexts : public GuiEndToEnd {
protected:
    RunEndTexts() {
        workflow->setVornRes(gui->screens().context().getVornRes());
        ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>());
    }
    ~RunEndTexts() override { LoginProcessor::setVornStatus(true); }

    // A launch on a thread of its own; 1 when the run pages took it as failed.
    // `used`, when given, gets the login processor that runs it.
    std::future<std::int32_t> login(const std::string& launch, VornInputType type,
                                    std::shared_ptr<LoginProcessor>* used = nullptr) {
        auto processor = gui->getLoginProcessor();
        if (used != nullptr) {
            *used = processor;
        }
        return std::async(std::launch::async, [this, launch, type, processor] {
            gui->screens().runPages().beginRun();
            (void)processor->startAuthentication(launch, type);
            const auto& result = processor->getResult();
            const bool failed = gui->screens().endRun(Screens::RunEnd::of(
                result != nullptr, result ? result->getVornFinalAction() : std::nullopt, processor->getReturnUrl()));
            return std::int32_t{failed ? 1 : 0};
        });
    }

    // The shipped table of a language, read on its own: what the screens
    // must show for a key.
    std::string tableText(const std::string& lang, const std::string& key) {
        const auto table = shipped.getLangTable(lang);
        const auto found = table->get(key);
        EXPECT_TRUE(found && !found->empty()) << lang << " has no text for " << key;
        return found.value_or("<no text for " + key + ">");
    }

    struct Result {
        std::string heading;
        std::string message;
        std::string page;
    };
    // The result page the user is left on: its heading and its message.
    Result resultPage() {
        Result shown;
        const bool finished = user.waitFor([&](const PageDom& page) { return page.byId("vorn-finish") != nullptr; });
        const PageDom page = user.dom();
        shown.page = page.bodyText();
        EXPECT_TRUE(finished) << shown.page;
        for (const auto& element : page.elements()) {
            const auto css = element.attributes.find("class");
            if (css != element.attributes.end() && css->second.find("home-intro__top") != std::string::npos) {
                shown.heading = element.text;
            }
        }
        const auto titles = page.byTag("h4");
        if (!titles.empty()) {
            shown.message = titles.front()->text;
        }
        return shown;
    }

    // What no result page may say: nothing, a placeholder left unfilled, a
    // key in place of its text, a text of the fakes.
    static void expectAText(const std::string& said) {
        EXPECT_FALSE(said.empty());
        for (const char* unfilled : {"{0}", "{1}", "%s", "%d", "T(", "null"}) {
            EXPECT_EQ(said.find(unfilled), std::string::npos) << said;
        }
        bool keyLike = !said.empty();
        for (const char c : said) {
            keyLike = keyLike && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
        }
        EXPECT_FALSE(keyLike) << said;
    }

    // Every protocol request after the opening one meets the fault.
    void faultAfterTheFirstRequest(RefFault::Kind kind) {
        RefFault fault;
        fault.kind = kind;
        fault.target = RefFault::Target::REQUEST;
        fault.skip = 1;
        fault.count = 0;
        server.addFault(fault);
    }

    const LangTables shipped =
        LangTables::loadResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res"));
};

// Each way a run ends badly leaves the user on its result page with the text
// its outcome has in the chosen language, headed as an error, or as not done
// where the operation was refused; never the success's words.
TEST_F(RunEndTexts, EachFailedEndSaysItsOwnTextInEveryLanguage) {
    struct Row {
        const char* name;
        std::function<void()> setup;  // undone by the next row's start
        VornPeer::Operation operation;  // what the peer asks for
        int answer;                     // to every question: 1 OK, 0 No
        bool identity;                  // an init at the peer first
        VornInputType channel;
        const char* key;
        const char* heading;
    };
    const auto refuseChange = [this](const char* status) {
        return [this, status] { peer->peer().setup().refuseChangeWith = std::string(status); };
    };
    const auto uri = VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA;
    const std::vector<Row> rows = {
        {"the user declines the open", nullptr, VornPeer::Operation::OPEN, 0, true, uri, "reason_failure_not_accept_user",
         "declined"},
        {"the server refuses at once", [this] { peer->peer().setup().refuseWith = std::string("ERR"); },
         VornPeer::Operation::OPEN, 1, true, uri, "reason_failure_general_error", "error"},
        {"the server's message fails its check", [this] {
             peer->peer().setup().tamper.insert(PeerSetup::Tamper::IU2_SY);
         },
         VornPeer::Operation::OPEN, 1, true, uri, "reason_failure_general_error", "error"},
        {"an unknown user", refuseChange("UU"), VornPeer::Operation::CHANGE, 1, true, uri, "message_unknown_user", "error"},
        {"a locked identity", refuseChange("LI"), VornPeer::Operation::CHANGE, 1, true, uri, "message_locked_id", "error"},
        {"the server's process timed out", refuseChange("PTO"), VornPeer::Operation::CHANGE, 1, true, uri,
         "reason_failure_timeout_expires", "error"},
        {"a duplicate replica", refuseChange("DR"), VornPeer::Operation::CHANGE, 1, true, uri,
         "reason_failure_duplicate_replica", "error"},
        {"a duplicate identity", refuseChange("DI"), VornPeer::Operation::CHANGE, 1, true, uri, "message_duplicit_identity",
         "error"},
        {"an unknown meeting room", refuseChange("UMR"), VornPeer::Operation::CHANGE, 1, true, uri,
         "message_unknown_meeting_room", "error"},
        {"a change of an identity this device does not hold", nullptr, VornPeer::Operation::CHANGE, 1, false, uri,
         "message_usp", "error"},
        // The opening exchange went through; the next one breaks, or the
        // server fails it: the run ends as a broken connection, after its
        // warning.
        {"the connection drops in the middle of the open", [this] { faultAfterTheFirstRequest(RefFault::Kind::DROPPED); },
         VornPeer::Operation::OPEN, 1, true, uri, "reason_failure_comm_error", "error"},
        {"the server fails the open's second exchange", [this] { faultAfterTheFirstRequest(RefFault::Kind::ERROR_STATUS); },
         VornPeer::Operation::OPEN, 1, true, uri, "reason_failure_comm_error", "error"},
        {"no network", [] {
             ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>(false));
         },
         VornPeer::Operation::INIT, 1, false, uri, "connection_error", "error"},
        {"a scanned code while the client is switched off", [] { LoginProcessor::setVornStatus(false); },
         VornPeer::Operation::INIT, 1, false, VornInputType::VORN_INP_TYPE_IOS_QR_CODE, "reason_failure_vorn_off", "error"},
    };
    const PeerSetup fresh = peer->peer().setup();
    int serial = 0;
    for (const std::string lang : {"en", "cz", "sk"}) {
        gui->screens().context().getVornRes()->setLang(lang);
        for (const Row& row : rows) {
            SCOPED_TRACE(lang + ": " + row.name);
            peer->peer().setup() = fresh;
            peer->peer().setup().spid = "peer-" + std::to_string(serial++) + ".example";
            LoginProcessor::setVornStatus(true);
            ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>());
            server.clearFaults();
            std::shared_ptr<LoginProcessor> processor;
            if (row.identity) {
                run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
                ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
            }
            if (row.setup) {
                row.setup();
            }
            const std::string launch = server.newLaunch(RefProtocolSide::Run::OPEN, true).callback;
            peer->peer().expect(row.operation);
            user.mark();
            auto done = login(launch, row.channel);
            (void)answerUntilEnd(done, row.answer, {});
            EXPECT_EQ(done.get(), 1);
            const Result shown = resultPage();
            EXPECT_EQ(shown.message, tableText(lang, row.key)) << shown.page;
            EXPECT_EQ(shown.heading, tableText(lang, row.heading)) << shown.page;
            expectAText(shown.message);
            EXPECT_EQ(shown.page.find(tableText(lang, "success")), std::string::npos) << shown.page;
            EXPECT_EQ(user.dom().byTag("h4").size(), 1u) << "a dialog left over the result: " << shown.page;
        }
    }
}

// Neither copy of the identity file reads: the store warns of it and stands
// by, and a run then is refused without its question. Its end says the
// operation was not done, in each language.
TEST_F(RunEndTexts, ARunWhileTheStoreStandsBySaysItWasNotDone) {
    std::shared_ptr<LoginProcessor> processor;
    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    for (const auto& [name, bytes] : storeFiles()) {
        if (name.starts_with("KELMAR-VORN.")) {
            std::ofstream(directory.sub("store") + "/" + name, std::ios::binary | std::ios::trunc) << "broken";
        }
    }
    user.mark();
    auto switched = std::async(std::launch::async, [this] { return store->switchOn(); });
    ASSERT_TRUE(user.waitForText(text(&VornRes::get_message_mre))) << user.dom().bodyText();
    ASSERT_TRUE(user.tapText(text(&VornRes::get_ok)));
    switched.get();
    ASSERT_TRUE(store->isStandbyMode());
    for (const std::string lang : {"en", "cz", "sk"}) {
        SCOPED_TRACE(lang);
        gui->screens().context().getVornRes()->setLang(lang);
        // A new identity: the store has lost the old one with its files.
        peer->peer().setup().spid = "standby-" + lang + ".example";
        const std::string launch = server.newLaunch(RefProtocolSide::Run::INIT, true).callback;
        user.mark();
        auto done = login(launch, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
        std::vector<std::string> dialogs;
        const auto ended = [&] { return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; };
        while (!ended()) {
            bool asked = false;
            // The result page is the run's last: the run returns after it, and
            // no page follows to end a wait on the return alone.
            ASSERT_TRUE(user.waitFor([&](const PageDom& page) {
                asked = linked(page, text(&VornRes::get_ok));
                return asked || page.byId("vorn-finish") != nullptr || ended();
            }));
            if (asked && !ended()) {
                dialogs.push_back(user.dom().bodyText());
                ASSERT_TRUE(user.tapText(text(&VornRes::get_ok)));
            }
        }
        // Unasked: the only dialog is the store's own warning, which says why.
        ASSERT_EQ(dialogs.size(), 1u) << ::testing::PrintToString(dialogs);
        EXPECT_NE(dialogs[0].find(tableText(lang, "message_mre")), std::string::npos) << dialogs[0];
        EXPECT_EQ(done.get(), 1);
        const Result shown = resultPage();
        EXPECT_EQ(shown.message, tableText(lang, "reason_failure_not_accept_user")) << shown.page;
        EXPECT_EQ(shown.heading, tableText(lang, "declined")) << shown.page;
        EXPECT_FALSE(peer->peer().completed());
    }
}

// Every message code the core hands the workflow has its text in every
// language: a warning or a result page is never left empty by a key the
// table lacks.
TEST_F(RunEndTexts, EveryMessageCodeHasATextInEveryLanguage) {
    for (const std::string lang : {"en", "cz", "sk"}) {
        gui->screens().context().getVornRes()->setLang(lang);
        for (const VornCoreMessageCode code : VornCoreMessageCode::values()) {
            if (code == VornCoreMessageCode::UNKNOWN) {
                continue;
            }
            SCOPED_TRACE(lang + ": " + code.toString());
            const auto said = workflow->getVornCoreMessageText(code);
            ASSERT_TRUE(said);
            expectAText(*said);
        }
    }
}

// Keeps the peer's next answer, once armed, until the test lets it go: the
// client waits for it on the working page.
class HeldAnswer : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override {
        std::unique_lock lock(mutex_);
        if (!armed_) {
            return;
        }
        armed_ = false;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }
    void arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool held_ = false;
    bool released_ = false;
};

// The user cancels a run on its working page while the server is still to
// answer: its end says what was not done, in each language, and no warning
// of a broken connection (the user broke nothing) comes between.
TEST_F(RunEndTexts, ARunTheUserCancelsIsNotDoneWithoutAConnectionWarning) {
    const PeerSetup fresh = peer->peer().setup();
    int serial = 0;
    for (const std::string lang : {"en", "cz", "sk"}) {
        SCOPED_TRACE(lang);
        gui->screens().context().getVornRes()->setLang(lang);
        peer->peer().setup() = fresh;
        peer->peer().setup().spid = "cancelled-" + std::to_string(serial++) + ".example";
        std::shared_ptr<LoginProcessor> processor;
        run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
        ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();

        HeldAnswer held;
        peer->peer().setup().delayMillis = 1;
        peer->peer().setup().sleeper = &held;
        const std::string launch = server.newLaunch(RefProtocolSide::Run::OPEN, true).callback;
        peer->peer().expect(VornPeer::Operation::OPEN);
        user.mark();
        auto done = login(launch, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
        // A failure here leaves no run waiting for a user who is gone.
        struct Release {
            HeldAnswer& held;
            std::future<std::int32_t>& done;
            WebGuiViews& gui;
            ~Release() {
                held.release();
                if (done.valid() && done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
                    gui.screens().dialogs().closeDialogsForGood();
                }
            }
        } release{held, done, *gui};
        // The open's question; the answer to its reply is kept.
        ASSERT_TRUE(user.waitForText(text(&VornRes::get_id_use))) << user.dom().bodyText();
        held.arm();
        ASSERT_TRUE(user.tapText(text(&VornRes::get_ok)));
        held.waitUntilHeld();
        // The answered question stays up until the page is drawn again.
        gui->refreshResources();
        ASSERT_TRUE(user.waitForId("working-cancel")) << user.dom().bodyText();
        ASSERT_TRUE(user.tapId("working-cancel"));
        // The button's action runs as a task: the cancel is in before the
        // server answers (the one it would send next is then never sent).
        while (!gui->screens().runPages().isCancelled()) {
            std::this_thread::yield();
        }
        VornCorePublic::cancelAll();
        held.release();

        const std::string connection = tableText(lang, "reason_failure_comm_error");
        ASSERT_TRUE(user.waitFor([&](const PageDom& page) {
            return page.byId("vorn-finish") != nullptr || page.bodyText().find(connection) != std::string::npos;
        }));
        EXPECT_EQ(user.dom().bodyText().find(connection), std::string::npos)
            << "told as a broken connection: " << user.dom().bodyText();
        if (user.dom().byId("vorn-finish") == nullptr) {
            EXPECT_TRUE(user.tapText(text(&VornRes::get_ok)));  // the warning, so that the run ends
        }
        EXPECT_EQ(done.get(), 1);
        peer->peer().setup().sleeper = nullptr;
        const Result shown = resultPage();
        EXPECT_EQ(shown.message, tableText(lang, "reason_failure_not_accept_user")) << shown.page;
        EXPECT_EQ(shown.heading, tableText(lang, "declined")) << shown.page;
        EXPECT_FALSE(peer->peer().completed());
    }
}

// An identity the server no longer takes (a change committed at the server
// alone): opens are refused, and so is a new init, by the client itself. The
// way back on the screens: Settings, Servers, its Remove; the server refuses
// the removal, and the user removes the identity from this device alone.
// Then a new init at that server succeeds.
class WayBackFromAForgottenIdentity : public GuiEndToEnd {
protected:
    WayBackFromAForgottenIdentity() {
        workflow->setVornRes(gui->screens().context().getVornRes());
        VornCoreExtObjectSet::install();
        VornLocalFactorMain::install();
        // As the program's server does, with the factors wired.
        peer->peer().setup().nameReplicaFactorReference();
    }
};

TEST_F(WayBackFromAForgottenIdentity, TheServersRemovalOnTheSettingsScreenLetsANewInitSucceed) {
    std::shared_ptr<LoginProcessor> processor;
    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    auto& held = const_cast<PeerIdentity&>(peer->peer().identities().at(0));
    ASSERT_FALSE(held.anticopy.empty());
    for (Bytes& value : held.anticopy) {
        value.front() ^= 0x5A;
    }
    run(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback, 1, processor);
    EXPECT_FALSE(peer->peer().completed());
    EXPECT_FALSE(processor->getResult() && processor->getResult()->getAuthKey());
    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    EXPECT_FALSE(peer->peer().completed());
    ASSERT_EQ(store->getMemory().size(), 1U);
    EXPECT_EQ(store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);

    user.mark();
    gui->screens().setScreen(VornCommand::SETTINGS);
    ASSERT_TRUE(user.waitForId("remove-0")) << user.html();
    user.mark();
    ASSERT_TRUE(user.tapId("remove-0"));
    ASSERT_TRUE(user.waitForText(text(&VornRes::get_delete_sp))) << user.html();
    user.mark();
    ASSERT_TRUE(user.tapText(text(&VornRes::get_server_remove))) << user.html();
    // The server kept it: the second question names it and offers the removal here alone.
    ASSERT_TRUE(user.waitForText(text(&VornRes::get_delete_sp_here))) << user.html();
    EXPECT_NE(user.dom().bodyText().find("did not take the removal"), std::string::npos) << user.dom().bodyText();
    user.mark();
    ASSERT_TRUE(user.tapText(text(&VornRes::get_delete_sp_here))) << user.html();
    ASSERT_TRUE(user.waitForText(text(&VornRes::get_delete_sp_ok))) << test::PageDom(user.html()).bodyText();
    EXPECT_NE(user.dom().bodyText().find(text(&VornRes::get_delete_sp_refused)), std::string::npos);
    EXPECT_EQ(store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    EXPECT_EQ(tables->getProviderBySpId(peer->peer().setup().spid), nullptr);
    user.mark();
    ASSERT_TRUE(user.tapText(text(&VornRes::get_done)));

    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    run(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback, 1, processor);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_NE(processor->getResult(), nullptr);
    EXPECT_EQ(processor->getResult()->getAuthKey(), server.expectedAuthKey());
}

// An installation that holds an identity at the server but no personal
// code, as after an init without one: the server's open asks for the code,
// and the client offers to create it.
class DeclinedCode : public RunEndTexts {
protected:
    DeclinedCode() {
        VornCoreExtObjectSet::install();
        VornLocalFactorMain::install();
        peer->peer().setup().nameReplicaFactorReference();
    }

    // The link the page's script takes for Escape: the first answering 0.
    bool escape() {
        const PageDom page = user.dom();
        for (const auto& element : page.elements()) {
            const auto link = test::ScriptedUser::linkOf(element);
            if (link && link->size() >= 9 && link->compare(link->size() - 9, 9, "?button=0") == 0) {
                user.tapUrl(*link);
                return true;
            }
        }
        return false;
    }
};

// However the user declines to create the code (Cancel or Escape on the
// question that offers it, Cancel or Escape on its keyboard), the run ends
// "Not done": the server is told so and completes nothing, no key comes of
// it, and no code is kept. A code made instead ends signed in.
TEST_F(DeclinedCode, ACodeTheUserDeclinesToCreateEndsTheOpenNotDoneWithoutAKey) {
    const std::vector<int> code = {5, 0, 12, 7};
    const struct Row {
        const char* name;
        bool continues;  // Continue on the question, to the keyboard
        bool byEscape;
        bool makesIt;
    } rows[] = {
        {"Cancel on the question", false, false, false},
        {"Escape on the question", false, true, false},
        {"Cancel on the keyboard", true, false, false},
        {"Escape on the keyboard", true, true, false},
        {"the code made", true, false, true},
    };
    std::shared_ptr<LoginProcessor> processor;
    run(server.newLaunch(RefProtocolSide::Run::INIT, true).callback, 1, processor);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_FALSE(gui->screens().settings().personalFactorExists());
    test::askForThePersonalFactor(peer->peer().setup(), factorInit, 7);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string launch = server.newLaunch(RefProtocolSide::Run::OPEN, true).callback;
        peer->peer().expect(VornPeer::Operation::EXUSE);
        user.mark();
        auto done = login(launch, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA, &processor);
        const std::shared_ptr<void> closeAtExit(nullptr, [&](void*) {
            if (done.valid() && done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
                gui->screens().dialogs().closeDialogsForGood();
            }
        });
        const std::string offer = text(&VornRes::get_pc_create_now_text);
        const std::string ok = text(&VornRes::get_ok);
        // The open's question first, then the offer of a code.
        for (;;) {
            bool offered = false;
            ASSERT_TRUE(user.waitFor([&](const PageDom& page) {
                offered = page.bodyText().find(offer) != std::string::npos;
                return offered || linked(page, ok);
            })) << user.dom().bodyText();
            if (offered) {
                break;
            }
            user.mark();
            ASSERT_TRUE(user.tapText(ok));
        }
        user.mark();
        if (!row.continues) {
            ASSERT_TRUE(row.byEscape ? escape() : user.tapId("cancel"));
        } else {
            ASSERT_TRUE(user.tapId("create-now"));
            ASSERT_TRUE(user.waitForId("pin-box"));
            if (row.makesIt) {
                for (int entry = 0; entry < 2; ++entry) {
                    ASSERT_TRUE(user.waitForId("pin-box")) << entry;
                    user.mark();
                    tapCode(code);
                }
            } else {
                user.mark();
                ASSERT_TRUE(row.byEscape ? escape() : user.tapId("cancel"));
            }
        }
        const bool failed = done.get() == 1;
        const Result shown = resultPage();
        const auto& result = processor->getResult();
        if (row.makesIt) {
            EXPECT_FALSE(failed);
            EXPECT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->getAuthKey(), server.expectedAuthKey());
            EXPECT_TRUE(gui->screens().settings().personalFactorExists());
            continue;
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(shown.heading, tableText("en", "declined")) << shown.page;
        EXPECT_EQ(shown.message, tableText("en", "reason_failure_not_accept_user")) << shown.page;
        EXPECT_FALSE(peer->peer().completed());
        EXPECT_EQ(peer->peer().clientStatus(), std::optional<std::string>("NAU"));
        EXPECT_EQ(server.expectedAuthKey(), std::nullopt) << "the server holds a key of the declined run";
        EXPECT_FALSE(result && result->getAuthKey()) << "the program holds a key of the declined run";
        EXPECT_FALSE(gui->screens().settings().personalFactorExists());
        user.mark();
        ASSERT_TRUE(user.tapText(text(&VornRes::get_done)));
    }
}

}  // namespace
}  // namespace vorn
