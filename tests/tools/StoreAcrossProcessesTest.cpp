#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CliServer.h"
#include "VornPeer.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "foundation/text/URLEncoder.h"
#include "VornCli.h"

namespace vorn {
namespace {

using test::contentOf;

constexpr const char* WAITING = "the identity store is in use by another program; waiting";

// vorn-cli programs on one store at once, against the reference server. The
// first open's first protocol request is held by the server, so the first
// program keeps the store for as long as the test wants; every case ends
// with the identity opening.
class StoreAcrossProcesses : public test::CliServer<> {
protected:
    void SetUp() override {
        CliServer::SetUp();
        ASSERT_EQ(inProcess(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS)
            << err.str();
    }
    void TearDown() override {
        server.releaseSlow();
        CliServer::TearDown();
    }

    std::string openLaunch() { return server.newLaunch(RefProtocolSide::Run::OPEN, true).callback; }
    // An open as a scanned code without a binding key, of which several can
    // be under way at once: the peer checks the binding key of one launch
    // at a time, and here none.
    std::string scannedOpen() {
        // Under the server's lock: a killed program's request may still be answered.
        server.changeProtocolSide([this] {
            peer->peer().expect(VornPeer::Operation::OPEN);
            peer->peer().setup().bindingKey.reset();
        });
        return "kelmar://callback?authId=" + URLEncoder::encode(Base64::encode(VornCryptoServices::generateRandom(16))) +
               "&r3Url=" + URLEncoder::encode(server.r3Url(true)) + "&type=qr";
    }

    // The first program: an open whose first protocol request the server
    // holds; true once it is held.
    bool startHeldOpen() {
        holdNextRequest();
        const std::size_t before = server.requests().size();
        first = test::startCli(arguments(scannedOpen()), directory.sub("first.txt"));
        return first > 0 && protocolRequestHeld(before);
    }
    void letTheFirstGo() {
        server.releaseSlow();
        server.clearFaults();
    }
    // Exited with `code`; what it wrote on its error stream otherwise.
    static void endedWith(const std::optional<int>& status, int code, const std::string& output) {
        ASSERT_TRUE(status) << "the program did not end: " << contentOf(output + ".err");
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WEXITSTATUS(*status), code) << contentOf(output) << contentOf(output + ".err");
    }
    void theIdentityOpens() {
        EXPECT_EQ(inProcess(openLaunch()), VornCli::SUCCESS) << err.str() << " / " << peer->peer().lastFailure();
    }

    pid_t first = -1;
};

// The second open waits while the first has the store, sends nothing
// meanwhile, and runs once the first has written its last.
TEST_F(StoreAcrossProcesses, TwoOpensAtOnceTakeTurns) {
    const std::string later = scannedOpen();  // before the first is under way
    ASSERT_TRUE(startHeldOpen());
    const std::size_t whileHeld = server.requests().size();
    const std::string output = directory.sub("second.txt");
    std::ofstream(output + ".err", std::ios::trunc).flush();  // watched before the program writes it
    const pid_t second = test::startCli(arguments(later, {"--store-wait", "120"}), output);
    ASSERT_GT(second, 0);
    const bool waiting = test::awaitText(output + ".err", WAITING);
    const std::size_t sentMeanwhile = server.requests().size() - whileHeld;
    letTheFirstGo();
    endedWith(test::awaitCliEnd(first), VornCli::SUCCESS, directory.sub("first.txt"));
    endedWith(test::awaitCliEnd(second), VornCli::SUCCESS, output);
    ASSERT_TRUE(waiting) << contentOf(output + ".err");
    EXPECT_EQ(sentMeanwhile, 0u);
    theIdentityOpens();
}

// A second open that cannot have the store within its wait ends before it
// sends anything, with its own exit status and the store-in-use text.
TEST_F(StoreAcrossProcesses, AnOpenThatCannotWaitEndsBeforeAnythingIsSent) {
    const std::string later = scannedOpen();
    ASSERT_TRUE(startHeldOpen());
    const std::size_t whileHeld = server.requests().size();
    const std::string output = directory.sub("second.txt");
    const pid_t second = test::startCli(arguments(later, {"--store-wait", "1"}), output);
    ASSERT_GT(second, 0);
    const std::optional<int> status = test::awaitCliEnd(second);
    const std::size_t sentMeanwhile = server.requests().size() - whileHeld;
    letTheFirstGo();
    endedWith(status, VornCli::STORE_IN_USE, output);
    EXPECT_EQ(sentMeanwhile, 0u);
    EXPECT_NE(contentOf(output).find("status: store in use"), std::string::npos) << contentOf(output);
    EXPECT_NE(contentOf(output + ".err").find("The identity store is in use by another program."), std::string::npos)
        << contentOf(output + ".err");
    endedWith(test::awaitCliEnd(first), VornCli::SUCCESS, directory.sub("first.txt"));
    theIdentityOpens();
}

// One signal ends a program that waits for the store at once, however long
// it would wait, before it sends anything.
TEST_F(StoreAcrossProcesses, ASignalEndsAWaitForTheStoreAtOnce) {
    const std::string later = scannedOpen();
    ASSERT_TRUE(startHeldOpen());
    const std::size_t whileHeld = server.requests().size();
    const std::string output = directory.sub("second.txt");
    std::ofstream(output + ".err", std::ios::trunc).flush();  // watched before the program writes it
    const pid_t second = test::startCli(arguments(later, {"--store-wait", "600"}), output);
    ASSERT_GT(second, 0);
    const bool waiting = test::awaitText(output + ".err", WAITING);
    ::kill(second, SIGTERM);
    const std::optional<int> status = test::awaitCliEnd(second);
    const std::size_t sentMeanwhile = server.requests().size() - whileHeld;
    letTheFirstGo();
    ASSERT_TRUE(waiting) << contentOf(output + ".err");
    endedWith(status, VornCli::SIGNALLED + SIGTERM, output);
    EXPECT_EQ(sentMeanwhile, 0u);
    EXPECT_NE(contentOf(output).find("status: ended by signal " + std::to_string(SIGTERM)), std::string::npos)
        << contentOf(output);
    endedWith(test::awaitCliEnd(first), VornCli::SUCCESS, directory.sub("first.txt"));
    theIdentityOpens();
}

// The system lets a killed holder's lock go: the next program has the store
// at once.
TEST_F(StoreAcrossProcesses, AHolderKilledWithSigkillFreesTheStore) {
    const std::string refused = scannedOpen();
    ASSERT_TRUE(startHeldOpen());
    // Held: a program that does not wait is turned away.
    const std::string early = directory.sub("early.txt");
    endedWith(test::awaitCliEnd(test::startCli(arguments(refused, {"--store-wait", "0"}), early)),
              VornCli::STORE_IN_USE, early);
    ::kill(first, SIGKILL);
    const std::optional<int> killed = test::awaitCliEnd(first);
    ASSERT_TRUE(killed && WIFSIGNALED(*killed));
    letTheFirstGo();
    const std::string output = directory.sub("second.txt");
    endedWith(test::awaitCliEnd(test::startCli(arguments(scannedOpen()), output)), VornCli::SUCCESS, output);
    EXPECT_EQ(contentOf(output + ".err").find(WAITING), std::string::npos) << contentOf(output + ".err");
    theIdentityOpens();
}

}  // namespace
}  // namespace vorn
