#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TempDirectory.h"
#include "CliServer.h"
#include "PeerObjects.h"
#include "RefFault.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "VornCli.h"

namespace vorn {
namespace {

using test::awaitText;
using test::contentOf;

struct SignalRow {
    const char* name;
    int signal;
    int status;
};

// vorn-cli ended by a signal while its run waits for the server: the run
// ends through its own cancel, the store is written as the run left it, and
// the identity still opens with the server afterwards.
class CliSignals : public test::CliServer<::testing::TestWithParam<SignalRow>> {
protected:
    // The program ended at the first signal through its run's cancel; the
    // next start reads the store, and the server and the client agree on
    // the identity.
    void endedByTheSignalAndStillOpens(const std::optional<int>& status, const SignalRow& row,
                                       const std::string& output) {
        ASSERT_TRUE(status) << "the program did not end at the first signal";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WEXITSTATUS(*status), row.status) << contentOf(output + ".err");
        EXPECT_NE(contentOf(output).find("status: ended by signal " + std::to_string(row.signal)), std::string::npos)
            << contentOf(output);
        EXPECT_EQ(inProcess(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback), VornCli::SUCCESS)
            << err.str() << " / " << peer->peer().lastFailure();
    }
};

TEST_P(CliSignals, TheRunEndsThroughItsCancelAndTheIdentityStillOpens) {
    const SignalRow& row = GetParam();
    ASSERT_EQ(inProcess(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS) << err.str();

    holdNextRequest();
    const std::size_t before = server.requests().size();
    const std::string output = directory.sub("out.txt");
    const pid_t program =
        test::startCli(arguments(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback), output);
    ASSERT_GT(program, 0);
    const bool held = protocolRequestHeld(before);
    ::kill(program, row.signal);
    const std::optional<int> status = test::awaitCliEnd(program);
    server.releaseSlow();
    server.clearFaults();
    ASSERT_TRUE(held);
    endedByTheSignalAndStillOpens(status, row, output);
}

// A run waiting for the user to type the personal code (an extended use
// that makes the personal factor, the code read from standard input, which
// the test holds open and never writes): the first signal ends it as the
// recall does.
TEST_P(CliSignals, ARunWaitingForThePersonalCodeEndsAtTheFirstSignal) {
    const SignalRow& row = GetParam();
    ASSERT_EQ(inProcess(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS) << err.str();

    const std::string launch = server.newLaunch(RefProtocolSide::Run::OPEN, true).callback;
    PeerSetup& setup = peer->peer().setup();
    setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VERIFY_LF).getValue());
    setup.xu2Parameters = {PeerObjects::text(VornObjectParameter::VO_PAR_OBJECT_OWNER_NAME, setup.spid),
                           PeerObjects::text(VornObjectParameter::VO_PAR_OBJECT_TYPE,
                                             *EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue()),
                           PeerObjects::text(VornObjectParameter::VOMP_USE_PERSONAL_FACTOR, ""),
                           PeerObjects::text(VornObjectParameter::VO_PAR_WAITING_MESSAGE, "XW"),
                           PeerObjects::text(VornObjectParameter::VO_PAR_WAITING_DELAY, "1")};
    peer->peer().expect(VornPeer::Operation::EXUSE);
    (void)server.requests();  // the server's lock hands the changed peer to its threads
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const std::string output = directory.sub("out.txt");
    std::ofstream(output + ".err", std::ios::trunc).flush();  // watched before the program writes it
    std::vector<std::string> args = arguments(launch);
    args.erase(std::find(args.begin(), args.end(), "--yes"));
    const pid_t program = test::startCli(args, output, input[0]);
    ::close(input[0]);
    ASSERT_GT(program, 0);
    const bool asked = awaitText(output + ".err", "personal code: ");
    ::kill(program, row.signal);
    const std::optional<int> status = test::awaitCliEnd(program);
    ::close(input[1]);
    ASSERT_TRUE(asked) << contentOf(output + ".err");
    endedByTheSignalAndStillOpens(status, row, output);
}

INSTANTIATE_TEST_SUITE_P(VornCli, CliSignals,
                         ::testing::Values(SignalRow{"Term", SIGTERM, 143}, SignalRow{"Interrupt", SIGINT, 130}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
