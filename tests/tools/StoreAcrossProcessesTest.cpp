#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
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
    // The protocol's requests the server had so far; the connection test a
    // program makes before it takes the store is none of them.
    std::size_t protocolRequests() const {
        std::size_t count = 0;
        for (const auto& request : server.requests()) {
            count += request.operation == "KELMARrequest" || request.operation == "KELMARbinding" ? 1 : 0;
        }
        return count;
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
    const std::size_t whileHeld = protocolRequests();
    const std::string output = directory.sub("second.txt");
    std::ofstream(output + ".err", std::ios::trunc).flush();  // watched before the program writes it
    const pid_t second = test::startCli(arguments(later, {"--store-wait", "120"}), output);
    ASSERT_GT(second, 0);
    const bool waiting = test::awaitText(output + ".err", WAITING);
    const std::size_t sentMeanwhile = protocolRequests() - whileHeld;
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
    const std::size_t whileHeld = protocolRequests();
    const std::string output = directory.sub("second.txt");
    const pid_t second = test::startCli(arguments(later, {"--store-wait", "1"}), output);
    ASSERT_GT(second, 0);
    const std::optional<int> status = test::awaitCliEnd(second);
    const std::size_t sentMeanwhile = protocolRequests() - whileHeld;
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
    const std::size_t whileHeld = protocolRequests();
    const std::string output = directory.sub("second.txt");
    std::ofstream(output + ".err", std::ios::trunc).flush();  // watched before the program writes it
    const pid_t second = test::startCli(arguments(later, {"--store-wait", "600"}), output);
    ASSERT_GT(second, 0);
    const bool waiting = test::awaitText(output + ".err", WAITING);
    ::kill(second, SIGTERM);
    const std::optional<int> status = test::awaitCliEnd(second);
    const std::size_t sentMeanwhile = protocolRequests() - whileHeld;
    letTheFirstGo();
    ASSERT_TRUE(waiting) << contentOf(output + ".err");
    endedWith(status, VornCli::SIGNALLED + SIGTERM, output);
    EXPECT_EQ(sentMeanwhile, 0u);
    EXPECT_NE(contentOf(output).find("status: ended by signal " + std::to_string(SIGTERM)), std::string::npos)
        << contentOf(output);
    endedWith(test::awaitCliEnd(first), VornCli::SUCCESS, directory.sub("first.txt"));
    theIdentityOpens();
}

// A removal of the server while another program runs on the store ends as
// a launch does: with "try again" (75) once its wait is over, at once on a
// signal; it sends nothing, and the identity stays.
TEST_F(StoreAcrossProcesses, ARemovalWhileAnotherProgramHoldsTheStoreIsTriedAgainLater) {
    const auto removal = [this](const std::string& wait) {
        return std::vector<std::string>{"--store", directory.sub("store"), "--ca-file", caFile, "--yes", "--store-wait",
                                        wait, "--remove-server", peer->peer().setup().spid};
    };
    ASSERT_TRUE(startHeldOpen());
    const std::size_t whileHeld = protocolRequests();
    const std::string output = directory.sub("removal.txt");
    const std::optional<int> refused = test::awaitCliEnd(test::startCli(removal("1"), output));
    const std::string signalled = directory.sub("signalled.txt");
    std::ofstream(signalled + ".err", std::ios::trunc).flush();  // watched before the program writes it
    const pid_t waiting = test::startCli(removal("600"), signalled);
    ASSERT_GT(waiting, 0);
    const bool waited = test::awaitText(signalled + ".err", WAITING);
    ::kill(waiting, SIGTERM);
    const std::optional<int> ended = test::awaitCliEnd(waiting);
    const std::size_t sentMeanwhile = protocolRequests() - whileHeld;
    letTheFirstGo();
    endedWith(refused, VornCli::STORE_IN_USE, output);
    EXPECT_NE(contentOf(output).find("status: store in use"), std::string::npos) << contentOf(output);
    ASSERT_TRUE(waited) << contentOf(signalled + ".err");
    endedWith(ended, VornCli::SIGNALLED + SIGTERM, signalled);
    EXPECT_EQ(sentMeanwhile, 0u);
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

// Programs started at once on one store, round after round, as a user's
// desktop program and command lines are: each has its turn, none runs from
// records another one has replaced, and the identity opens after every round.
TEST_F(StoreAcrossProcesses, ManyOpensAtOnceRoundAfterRoundLoseNothing) {
    constexpr int ROUNDS = 5;
    constexpr int PROGRAMS = 8;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> launches;
        for (int n = 0; n < PROGRAMS; ++n) {
            launches.push_back(scannedOpen());
        }
        std::vector<std::pair<pid_t, std::string>> programs;
        for (int n = 0; n < PROGRAMS; ++n) {
            const std::string output = directory.sub("r" + std::to_string(round) + "p" + std::to_string(n) + ".txt");
            programs.emplace_back(test::startCli(arguments(launches[n], {"--store-wait", "120"}), output), output);
        }
        for (const auto& [pid, output] : programs) {
            ASSERT_GT(pid, 0);
            endedWith(test::awaitCliEnd(pid), VornCli::SUCCESS, output);
        }
        theIdentityOpens();
    }
}

// A lock file that cannot be one ends the run before anything is sent,
// naming the file and what is wrong with it; the store is not touched.
TEST_F(StoreAcrossProcesses, APlantedLockNameEndsTheRunBeforeAnythingIsSent) {
    const std::string lock = directory.sub("store") + "/KELMAR-VORN.dat.lock";
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    const std::string before = contentOf(directory.sub("store") + "/KELMAR-VORN.dat");
    const std::size_t sent = protocolRequests();
    EXPECT_EQ(inProcess(openLaunch()), VornCli::REFUSED);
    EXPECT_EQ(protocolRequests(), sent);
    EXPECT_NE(err.str().find(lock), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("a folder stands in its place"), std::string::npos) << err.str();
    EXPECT_EQ(contentOf(directory.sub("store") + "/KELMAR-VORN.dat"), before);
    EXPECT_TRUE(std::filesystem::is_directory(lock));
    std::filesystem::remove(lock);
    theIdentityOpens();
}

}  // namespace
}  // namespace vorn
