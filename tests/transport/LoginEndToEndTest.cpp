#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "../platform/DiscFillingUp.h"
#include "../platform/TempDirectory.h"
#include "LoginTestSupport.h"
#include "QuietWorkflow.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "TransportTestSupport.h"
#include "foundation/text/Base64.h"
#include "foundation/records/Serializer.h"
#include "foundation/text/URLEncoder.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/devices/HeadlessConnectionManager.h"

namespace vorn {
namespace {

using test::LoginRig;

// One client installation with its identity file in a directory, and the
// reference server with the test peer behind it, on loopback over HTTPS.
class LoginEndToEnd : public ::testing::Test {
protected:
    LoginEndToEnd() {
        server.start();
        caFile = directory.sub("ca.pem");
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
        TransportSettings settings;
        settings.caFile = caFile;
        settings.postTimeoutMillis = 3000;
        TransportSettings::ref.set(std::make_shared<const TransportSettings>(settings));
        ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>());
        rig = std::make_unique<LoginRig>(std::make_shared<DirectoryStorage>(directory.sub("store")));
        rig->store->switchOn();
    }
    ~LoginEndToEnd() override {
        rig.reset();
        ConnectionManager::ref.set(nullptr);
        TransportSettings::ref.set(nullptr);
        server.stop();
    }

    std::shared_ptr<LoginProcessorHtml> request(const std::string& text,
                                                VornInputType type = VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA) {
        auto processor = rig->processor<LoginProcessorHtml>();
        last = processor->startAuthentication(text, type);
        return processor;
    }

    // The identities as the next start of the program reads them from the file.
    std::string recordsOnFile() {
        const auto params = std::make_shared<VornBuildParamsInstalled>();
        VornCoreStore next(
            std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<DirectoryStorage>(directory.sub("store"))),
            std::make_shared<test::QuietWorkflow>(), params);
        next.switchOn();
        std::string text;
        for (const auto& record : next.getMemory()) {
            text += Serializer::serialize(*record);
        }
        return text;
    }

    test::TempDirectory directory;
    std::shared_ptr<RefPeerProtocolSide> peer = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, peer};
    std::string caFile;
    std::unique_ptr<LoginRig> rig;
    std::int32_t last = -1;
};

TEST_F(LoginEndToEnd, ALaunchTextAndALinkRunInitAndOpen) {
    const RefServer::Launch init = server.newLaunch(RefProtocolSide::Run::INIT, true);
    const auto first = request(init.callback);
    ASSERT_EQ(last, 1);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    EXPECT_TRUE(rig->workflow->errors.empty()) << ::testing::PrintToString(rig->workflow->errors);
    ASSERT_FALSE(recordsOnFile().empty()) << "the init is in the identity file";

    // The link names no endpoint: it is the one on the link's own host, over https.
    const RefServer::Launch open = server.newLaunch(RefProtocolSide::Run::OPEN, true);
    const auto second = request(open.link);
    ASSERT_EQ(last, 1);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_NE(second->getResult(), nullptr);
    EXPECT_EQ(second->getResult()->getVornFinalAction(), VornFinalActionType::BACK_TO_CALLER);
    EXPECT_EQ(second->getResult()->getAuthKey(), server.expectedAuthKey());
    const std::string expectedUrl = "https://peer.example/welcome?authId=" +
                                    URLEncoder::encode(Base64::encode(open.authId)) +
                                    "&authKey=" + URLEncoder::encode(Base64::encode(*server.expectedAuthKey()));
    EXPECT_EQ(second->getReturnUrl(), expectedUrl);
    // Binding first, then the run, all over TLS.
    std::vector<std::string> operations;
    for (const auto& seen : server.requests()) {
        EXPECT_TRUE(seen.tls);
        if (!seen.operation.empty()) {
            operations.push_back(seen.operation);
        }
    }
    ASSERT_GE(operations.size(), 4U);
    EXPECT_EQ(operations[0], "KELMARbinding");
    EXPECT_EQ(operations[1], "KELMARrequest");
}

TEST_F(LoginEndToEnd, AHostileServerDuringAnOpenLeavesTheIdentityFileAsItWas) {
    request(server.newLaunch(RefProtocolSide::Run::INIT, true).callback);
    ASSERT_EQ(last, 1);
    const std::string before = recordsOnFile();
    ASSERT_FALSE(before.empty());
    struct Row {
        const char* name;
        RefFault::Kind kind;
    };
    const Row rows[] = {
        {"truncated", RefFault::Kind::TRUNCATED},       {"oversized", RefFault::Kind::OVERSIZED},
        {"slow", RefFault::Kind::SLOW},                 {"wrong content type", RefFault::Kind::CONTENT_TYPE},
        {"HTML", RefFault::Kind::HTML},                 {"redirect", RefFault::Kind::REDIRECT},
        {"dropped connection", RefFault::Kind::DROPPED}, {"wrong certificate", RefFault::Kind::WRONG_CERTIFICATE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RefFault fault;
        fault.kind = row.kind;
        fault.target = RefFault::Target::REQUEST;
        // Past the open's first request; a slow server from the run's first,
        // under a short time-out.
        const bool slow = row.kind == RefFault::Kind::SLOW;
        fault.skip = slow ? 0 : 1;
        server.addFault(fault);
        const auto patient = TransportSettings::get();
        if (slow) {
            TransportSettings impatient = *patient;
            impatient.postTimeoutMillis = 600;
            TransportSettings::ref.set(std::make_shared<const TransportSettings>(impatient));
        }
        // A scanned request has no binding, so only the held request meets the short time-out.
        const auto processor = request(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback,
                                       slow ? VornInputType::VORN_INP_TYPE_IOS_QR_CODE
                                            : VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA);
        TransportSettings::ref.set(patient);
        server.releaseSlow();
        server.clearFaults();
        EXPECT_FALSE(processor->getResult() && processor->getResult()->getAuthKey());
        EXPECT_EQ(recordsOnFile(), before);
    }
    // The identity still opens.
    const auto processor = request(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback);
    ASSERT_NE(processor->getResult(), nullptr);
    EXPECT_EQ(processor->getResult()->getAuthKey(), server.expectedAuthKey());
}

TEST_F(LoginEndToEnd, NoKeyOrQrTextReachesTheLog) {
    request(server.newLaunch(RefProtocolSide::Run::INIT, true).callback);
    ASSERT_EQ(last, 1);
    test::LogCapture log;
    RefBindingStep qr;
    qr.statusSp = "DQC0";
    qr.returnUri = "https://sp.example/done";
    server.scriptBinding(RefBindingSide::Kind::BIND, {qr});
    RefBindingStep ok;
    ok.statusSp = "OK";
    ok.returnStatus = "CC_BCL";
    server.scriptBinding(RefBindingSide::Kind::WAIT, {ok});
    std::string qrText;
    rig->workflow->onQrShown = [&](std::function<void()>) {
        const auto calls = rig->calls();
        for (const auto& call : calls) {
            if (call.starts_with("displayQRCode(")) {
                qrText = call.substr(14, call.size() - 15);
            }
        }
    };
    const RefServer::Launch launch = server.newLaunch(RefProtocolSide::Run::OPEN, true);
    const auto processor = request(launch.callback);
    ASSERT_NE(processor->getReturnUrl(), std::nullopt);
    const auto outcome = server.bindingOutcome(launch.bindingId);
    ASSERT_TRUE(outcome && outcome->bindingKey && outcome->authKey);
    ASSERT_FALSE(qrText.empty());
    ASSERT_FALSE(log.lines().empty());
    const std::vector<std::string> secrets = {
        Base64::encode(launch.bindingKey), URLEncoder::encode(Base64::encode(launch.bindingKey)),
        Base64::encode(*outcome->bindingKey), URLEncoder::encode(Base64::encode(*outcome->bindingKey)),
        Base64::encode(*outcome->authKey), URLEncoder::encode(Base64::encode(*outcome->authKey)),
        *processor->getReturnUrl(), qrText};
    for (const std::string& line : log.lines()) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(LoginEndToEnd, ClosingTheQrCodeCancelsTheBinding) {
    RefBindingStep qr;
    qr.statusSp = "DQC0";
    server.scriptBinding(RefBindingSide::Kind::BIND, {qr});
    RefFault hold;
    hold.kind = RefFault::Kind::SLOW;
    hold.target = RefFault::Target::BINDING;
    hold.skip = 1;
    server.addFault(hold);
    std::thread user;
    rig->workflow->onQrShown = [&](std::function<void()> cancel) {
        user = std::thread([&, cancel] {
            if (server.waitForRequests(5, std::chrono::seconds(20))) {
                cancel();
            }
            server.releaseSlow();
        });
    };
    const RefServer::Launch launch = server.newLaunch(RefProtocolSide::Run::OPEN, true);
    const auto processor = request(launch.callback);
    user.join();
    EXPECT_EQ(last, 1);
    std::size_t stops = 0;
    for (const auto& seen : server.requests()) {
        if (seen.body.find("QRrefused") != std::string::npos) {
            ++stops;
            EXPECT_NE(seen.body.find(Base64::encode(launch.bindingId)), std::string::npos);
        }
    }
    EXPECT_EQ(stops, 1U);
    const auto calls = rig->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "hideQRCode()"), 1);
    ASSERT_NE(processor->getResult(), nullptr);
    EXPECT_EQ(processor->getResult()->getVornFinalAction(), VornFinalActionType::NOTHING_TO_DO);
}


// The same installation on a disc that fills up: the login processing writes
// the identity store after every run.
class SaveFailures : public LoginEndToEnd {
protected:
    SaveFailures() {
        const std::string store = directory.sub("store");
        const auto params = std::make_shared<VornBuildParamsInstalled>();
        fs = std::make_shared<test::DiscFillingUp>(
            store + "/" + DirectoryStorage::fileNameOf(params->getVornFileFullName().value_or("")),
            store + "/" + DirectoryStorage::fileNameOf(params->getVornSecondaryFileFullName().value_or("")));
        rig.reset();
        rig = std::make_unique<LoginRig>(std::make_shared<DirectoryStorage>(store, fs));
        rig->store->switchOn();
    }

    std::shared_ptr<test::DiscFillingUp> fs;
};

// The run went through at the server, but what it changed did not reach the
// file: the user is warned and nothing of the run is handed on. The init
// writes the store for each of its 3 anti-copy values, the open once when its
// values advance; the save after the run is the next one. The rows share one
// installation: the open is the init's identity.
TEST_F(SaveFailures, AFailedSaveAfterTheRunHandsNothingOut) {
    struct Row {
        const char* name;
        RefProtocolSide::Run run;
        int savesInTheRun;
    };
    for (const Row& row : {Row{"init", RefProtocolSide::Run::INIT, 3}, Row{"open", RefProtocolSide::Run::OPEN, 1}}) {
        SCOPED_TRACE(row.name);
        rig->workflow->warnings.clear();
        fs->fullAfter(row.savesInTheRun);
        const auto processor = request(server.newLaunch(row.run, true).callback);
        ASSERT_TRUE(fs->refused());
        EXPECT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
        ASSERT_NE(processor->getResult(), nullptr);
        EXPECT_FALSE(processor->getResult()->getAuthKey());
        EXPECT_FALSE(processor->getResult()->getVornReturnName());
        EXPECT_EQ(processor->getResult()->getVornFinalAction(),
                  std::optional<VornFinalActionType>(VornFinalActionType::ERROR_PROCESSOR_CONTROL));
        EXPECT_FALSE(processor->getReturnUrl());
        const auto& warnings = rig->workflow->warnings;
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), VornCoreMessageCode::VORN_STORE_WRITE_ERROR),
                  warnings.end());
        EXPECT_EQ(fs->mainNow(), fs->mainWhenFull());

        // What the server holds is still in memory: the identity opens and reaches the file.
        fs->heal();
        const auto again = request(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback);
        ASSERT_NE(again->getResult(), nullptr);
        EXPECT_EQ(again->getResult()->getAuthKey(), server.expectedAuthKey());
        EXPECT_FALSE(recordsOnFile().empty());
    }
}


// The launch text and the authentication key, held by one request: there
// while its caller uses the result, wiped once the run has ended.
class SecretsAfterTheRun : public LoginEndToEnd {};

// An open over HTTPS. Until its end the request holds the launch text with
// its binding key, and the result (which the caller shares) the key and the
// return URL built with it; after it the launch text's buffer, still the
// request's, reads as zeros, and neither the result nor the request has a
// key or a keyed URL left. Only the final action stays.
TEST_F(SecretsAfterTheRun, TheRequestWipesTheLaunchTextAndTheAuthenticationKeyAtItsEnd) {
    request(server.newLaunch(RefProtocolSide::Run::INIT, true).callback);
    ASSERT_EQ(last, 1);
    const RefServer::Launch open = server.newLaunch(RefProtocolSide::Run::OPEN, true);
    ASSERT_NE(open.callback.find("bindingKey="), std::string::npos);
    const auto processor = request(open.callback);
    ASSERT_EQ(last, 1);
    const std::shared_ptr<VornCoreResult> result = processor->getResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->getAuthKey(), server.expectedAuthKey());
    const std::string key = URLEncoder::encode(Base64::encode(*server.expectedAuthKey()));
    ASSERT_TRUE(processor->getReturnUrl() && result->getVornReturnName());
    ASSERT_NE(processor->getReturnUrl()->find(key), std::string::npos);
    ASSERT_NE(result->getVornReturnName()->find(key), std::string::npos);
    const SecretText& text = processor->getLaunchText();
    ASSERT_EQ(text.view(), open.callback);
    ASSERT_TRUE(processor->getParamMap().contains("bindingKey"));
    const std::string_view held = text.view();

    processor->endRun();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(std::string(held.data(), held.size()), std::string(held.size(), '\0')) << "wiped where it stood";
    EXPECT_TRUE(processor->getParamMap().empty());
    EXPECT_FALSE(processor->getReturnUrl());
    EXPECT_FALSE(result->getAuthKey());
    EXPECT_FALSE(result->getVornReturnName());
    EXPECT_EQ(result->getVornFinalAction(), VornFinalActionType::BACK_TO_CALLER);
}

// A request that goes without its caller ending it wipes all the same.
TEST_F(SecretsAfterTheRun, ARequestThatGoesTakesTheKeyOutOfTheResultItShared) {
    request(server.newLaunch(RefProtocolSide::Run::INIT, true).callback);
    ASSERT_EQ(last, 1);
    auto processor = request(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback);
    ASSERT_EQ(last, 1);
    const std::shared_ptr<VornCoreResult> result = processor->getResult();
    ASSERT_TRUE(result && result->getAuthKey());
    processor.reset();
    EXPECT_FALSE(result->getAuthKey());
    EXPECT_FALSE(result->getVornReturnName());
}

}  // namespace
}  // namespace vorn
