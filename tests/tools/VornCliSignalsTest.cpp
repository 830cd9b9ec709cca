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
#include "PeerObjects.h"
#include "RefFault.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "VornCli.h"

namespace vorn {
namespace {

constexpr std::chrono::milliseconds WATCHDOG{30000};

// The command line as a program, its output and errors into files, its
// input from `input` (nothing when none).
pid_t startProgram(const std::vector<std::string>& args, const std::string& output, int input = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
        const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errors = ::open((output + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 0);
        ::dup2(file, 1);
        ::dup2(errors, 2);
        std::vector<char*> argv;
        std::string program = VORN_CLI_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

// The program's wait status once it ended; none when the watchdog's time
// passed first (the program is then killed).
std::optional<int> awaitEnd(pid_t child) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool ended = true;
    if (handle >= 0) {
        pollfd ready{handle, POLLIN, 0};
        ended = ::poll(&ready, 1, static_cast<int>(WATCHDOG.count())) == 1;
        ::close(handle);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return ended ? std::optional<int>(status) : std::nullopt;
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits (at most the watchdog's time) until the file holds `text`.
bool awaitText(const std::string& path, const std::string& text) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + WATCHDOG;
    bool found = false;
    while (!(found = contentOf(path).find(text) != std::string::npos)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
            break;
        }
        char events[4096];
        [[maybe_unused]] const ssize_t got = ::read(watch, events, sizeof events);
    }
    ::close(watch);
    return found;
}

struct SignalRow {
    const char* name;
    int signal;
    int status;
};

// vorn-cli ended by a signal while its run waits for the server: the run
// ends through its own cancel, the store is written as the run left it, and
// the identity still opens with the server afterwards.
class CliSignals : public ::testing::TestWithParam<SignalRow> {
protected:
    void SetUp() override {
        peer->peer().setup().nameReplicaFactorReference();
        server.start();
        caFile = directory.sub("ca.pem");
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
    }
    void TearDown() override { server.stop(); }

    std::vector<std::string> arguments(const std::string& launch) const {
        return {"--store", directory.sub("store"), "--ca-file", caFile, "--yes", launch};
    }
    int inProcess(const std::string& launch) {
        std::istringstream in;
        std::ostringstream out;
        err.str("");
        return VornCli::run(arguments(launch), in, out, err);
    }
    // Waits until the server holds the run's first protocol request after `before` requests.
    bool protocolRequestHeld(std::size_t before) const {
        for (std::size_t n = before + 1; n <= before + 8; ++n) {
            if (!server.waitForRequests(n, WATCHDOG)) {
                return false;
            }
            if (server.requests().at(n - 1).operation == "KELMARrequest") {
                return true;
            }
        }
        return false;
    }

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

    test::TempDirectory directory;
    std::shared_ptr<RefPeerProtocolSide> peer = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, peer};
    std::string caFile;
    std::ostringstream err;
};

TEST_P(CliSignals, TheRunEndsThroughItsCancelAndTheIdentityStillOpens) {
    const SignalRow& row = GetParam();
    ASSERT_EQ(inProcess(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS) << err.str();

    RefFault hold;
    hold.kind = RefFault::Kind::SLOW;
    hold.target = RefFault::Target::REQUEST;
    server.addFault(hold);
    const std::size_t before = server.requests().size();
    const std::string output = directory.sub("out.txt");
    const pid_t program = startProgram(arguments(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback), output);
    ASSERT_GT(program, 0);
    const bool held = protocolRequestHeld(before);
    ::kill(program, row.signal);
    const std::optional<int> status = awaitEnd(program);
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
    const pid_t program = startProgram(args, output, input[0]);
    ::close(input[0]);
    ASSERT_GT(program, 0);
    const bool asked = awaitText(output + ".err", "personal code: ");
    ::kill(program, row.signal);
    const std::optional<int> status = awaitEnd(program);
    ::close(input[1]);
    ASSERT_TRUE(asked) << contentOf(output + ".err");
    endedByTheSignalAndStillOpens(status, row, output);
}

INSTANTIATE_TEST_SUITE_P(VornCli, CliSignals,
                         ::testing::Values(SignalRow{"Term", SIGTERM, 143}, SignalRow{"Interrupt", SIGINT, 130}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
