#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../localfactor/PictureBoardFixture.h"
#include "../platform/TempDirectory.h"
#include "LoginTestSupport.h"
#include "PageDom.h"
#include "QuietWorkflow.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ScriptedUser.h"
#include "core/VornCoreEngine.h"
#include "core/VornLocalFactorExchange.h"
#include "env/VornCoreStore.h"
#include "foundation/Base64.h"
#include "foundation/CoreUtils.h"
#include "gui/HeadlessWebHost.h"
#include "gui/WebGuiCN1.h"
#include "localfactor/PictureBoards.h"
#include "localfactor/VornLocalSecurityProfile.h"
#include "platform/ConnectionManager.h"
#include "platform/DirectoryStorage.h"
#include "platform/HeadlessConnectionManager.h"
#include "platform/PngReader.h"
#include "platform/ResourceLoader.h"
#include "transport/LoginProcessorHtml.h"
#include "transport/R2StringUtil.h"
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
class Screens : public WebGuiCN1 {
public:
    using WebGuiCN1::WebGuiCN1;
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override {
        {
            std::lock_guard lock(mutex_);
            qrTexts.push_back(qrText.value_or(std::string()));
        }
        WebGuiCN1::displayQRCode(qrText, std::move(cancelAction));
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

// One installation: the real workflow and identity store on a directory,
// the web interface over a headless host, a user in front of it; the
// reference server with the peer on loopback over HTTPS.
class GuiEndToEnd : public ::testing::Test {
protected:
    GuiEndToEnd()
        : assets(std::string(VORN_WEB_ASSETS_DIR)),
          gui(std::make_shared<Screens>(assets)),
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

        gui->setVornRes(VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        prefs->setSecurityLevel(2);
        gui->setPrefsRecord(prefs);
        gui->setPersistence(tables);
        gui->setDialogSleeper(std::make_shared<YieldSleeper>());
        gui->setHost(host);
        host->addContentView("0");

        params = std::make_shared<VornBuildParamsImpl00CN1>();
        disc = std::make_shared<VornStoreDiscCN1>(params, std::make_shared<DirectoryStorage>(directory.sub("store")));
        workflow = std::make_shared<VornUserWorkflowHtmlCN1>(gui, std::make_shared<PictureBoards>(place.processor), disc,
                                                             tables, std::make_shared<test::KeyRes>());
        store = std::make_shared<VornCoreStore>(disc, workflow, params, nullptr);
        env = std::make_shared<VornCoreEnv>(store, workflow);
        workflow->setVornCoreEnv(*env);
        workflow->setLaunchText([](const VornCoreInput& input) { return R2StringUtil::inputToString(input); });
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
        gui->cleanup();
        gui->shutdown();
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
        VornCorePublic::sleeper.set(nullptr);
        CoreUtils::sleeper.set(nullptr);
        ConnectionManager::ref.set(nullptr);
        TransportSettings::ref.set(nullptr);
        server.stop();
    }

    // Runs a launch text through the login processor while the user answers
    // each question with the button of that answer (1 yes, 0 no); the
    // number of questions seen.
    int run(const std::string& launch, int answer, std::shared_ptr<LoginProcessor>& processor) {
        processor = gui->getLoginProcessor();
        auto done = std::async(std::launch::async, [&] {
            const auto status = processor->startAuthentication(launch, VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
            gui->refreshResources();  // one more page, so the user sees the run has ended
            return status;
        });
        int questions = 0;
        const std::string label = answer == 1 ? text(&VornRes::get_ok) : text(&VornRes::get_no);
        while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            const bool asked = user.waitFor([&](const PageDom& page) {
                for (const auto* a : page.byTag("a")) {
                    if (a->text == label) {
                        return true;
                    }
                }
                return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
            });
            if (!asked || done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) {
                break;
            }
            EXPECT_TRUE(user.tapText(label));
            ++questions;
        }
        done.get();
        return questions;
    }

    std::string text(std::optional<std::string> (VornRes::*getter)() const) {
        return (*gui->getVornRes().*getter)().value_or(std::string());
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
    std::shared_ptr<Screens> gui;
    std::shared_ptr<HeadlessWebHost> host;
    test::ScriptedUser user;
    std::shared_ptr<VornBuildParamsImpl00CN1> params;
    std::shared_ptr<VornStoreDiscCN1> disc;
    std::shared_ptr<VornUserWorkflowHtmlCN1> workflow;
    std::shared_ptr<VornCoreStore> store;
    std::shared_ptr<VornCoreEnv> env;
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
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
    auto made = std::async(std::launch::async,
                           [&] { return workflow->getNewPersonalFactor(VornLocalSecurityProfile(), 0); });
    const std::vector<int> code = {3, 14, 3, 9};
    // The store has no personal code yet: the hint comes first, and its
    // cancel leads to the keyboard as well.
    ASSERT_TRUE(user.waitForText(text(&VornRes::get_pc_create_now_text)));
    EXPECT_EQ(user.dom().byId("pin-box"), nullptr);
    user.mark();
    ASSERT_TRUE(user.tapId("cancel"));
    for (int entry = 0; entry < 2; ++entry) {
        ASSERT_TRUE(user.waitForId("pin-box")) << entry;
        for (const int j : code) {
            ASSERT_TRUE(user.tapId("pin-" + std::to_string(j)));
        }
        ASSERT_TRUE(user.tapId("ok"));
    }
    const auto factor = made.get();
    ASSERT_TRUE(factor);
    ASSERT_EQ(factor->getReturnCode(), VornReturnCode::VORN_RC_OK);
    ASSERT_TRUE(factor->getLocalFactorSecret());

    auto record = std::make_shared<VornLocalFactorBaseRecord>();
    record->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    record->setLfInternalId(factor->getLfInternalId());
    user.mark();
    auto entered = std::async(std::launch::async, [&] { return workflow->getPersonalFactor(record, 0); });
    ASSERT_TRUE(user.waitForId("pin-box"));
    for (const int j : code) {
        ASSERT_TRUE(user.tapId("pin-" + std::to_string(j)));
    }
    ASSERT_TRUE(user.tapId("ok"));
    const auto again = entered.get();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getLocalFactorSecret(), factor->getLocalFactorSecret());
}

}  // namespace
}  // namespace vorn
