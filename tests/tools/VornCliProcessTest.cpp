#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TempDirectory.h"
#include "CliProgram.h"
#include "foundation/text/URLEncoder.h"

namespace vorn {
namespace {

// A loopback port that takes connections and never answers.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no loopback port");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() {
        if (peer_ >= 0) {
            ::close(peer_);
        }
        ::close(fd_);
    }
    int port() const { return port_; }
    // Waits (at most the watchdog's time) until a client has connected.
    bool awaitClient() {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1) {
            return false;
        }
        peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

// The capabilities that let a process read another one's memory whatever
// that one says. The processes of these tests go without them, as the
// programs of an ordinary user do (also when the tests run as root).
constexpr int TRACING[] = {CAP_SYS_PTRACE, CAP_SYS_ADMIN, CAP_PERFMON};

// Takes the capabilities from this process: from its effective set only
// (ownSets false) or from all its sets. False when the system refused.
bool dropTracing(bool ownSets) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (const int capability : TRACING) {
        __user_cap_data_struct& set = data[CAP_TO_INDEX(capability)];
        set.effective &= ~CAP_TO_MASK(capability);
        if (ownSets) {
            set.permitted &= ~CAP_TO_MASK(capability);
            set.inheritable &= ~CAP_TO_MASK(capability);
        }
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Starts the program with the arguments, its output thrown away, without
// the tracing capabilities.
pid_t start(const std::vector<std::string>& args, const std::string& home) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (const int capability : TRACING) {
            // A process without the right to change the bounding set has none of them anyway.
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        }
        dropTracing(true);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("VORN_ALLOW_CORE_DUMPS");
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        test::execCli(args);
    }
    return child;
}

void end(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The soft and hard core limits of a running process, as /proc shows them.
std::string coreLimits(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Max core file size", 0) == 0) {
            std::istringstream fields(line.substr(std::string("Max core file size").size()));
            std::string soft, hard;
            fields >> soft >> hard;
            return soft + " " + hard;
        }
    }
    return "(none)";
}

// Whether another program of the same user, without the tracing
// capabilities, may read the process's environment, as it could its memory.
bool readableByPeer(pid_t pid) {
    const pid_t reader = ::fork();
    if (reader == 0) {
        if (!dropTracing(false)) {
            ::_exit(2);
        }
        const int fd = ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(reader, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(VornCliProcess, WhileItWaitsForTheServerItsMemoryIsClosedToCoreFilesAndPeers) {
    test::TempDirectory directory;
    SilentPort server;
    const std::string r3 = "https://127.0.0.1:" + std::to_string(server.port()) + "/R3";
    const std::string launch =
        "kelmar://callback?authId=QUJD&bindingId=QUJD&bindingKey=c2VjcmV0&r3Url=" + URLEncoder::encode(r3);
    const pid_t program = start({"--store", directory.sub("store"), launch}, directory.path());
    ASSERT_GT(program, 0);
    // Connected: it is past its start and holds the launch text's key.
    const bool connected = server.awaitClient();
    const std::string limits = coreLimits(program);
    const bool readable = readableByPeer(program);
    end(program);
    ASSERT_TRUE(connected);
    EXPECT_EQ(limits, "0 0");
    EXPECT_FALSE(readable);

    // The same reader does read a process that keeps the usual settings,
    // once it has given up the capabilities as well.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t plain = ::fork();
    if (plain == 0) {
        const char done = dropTracing(true) ? 1 : 0;
        (void)!::write(ready[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(readableByPeer(plain));
    end(plain);
}

// The process's arguments as other processes of the user read them.
std::string commandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(VornCliProcess, WhileItWaitsForTheServerThePersonalCodeAndTheLaunchAreGoneFromItsArguments) {
    test::TempDirectory directory;
    SilentPort server;
    const std::string r3 = "https://127.0.0.1:" + std::to_string(server.port()) + "/R3";
    const std::string launch = "kelmar://callback?authId=QUJD&r3Url=" + URLEncoder::encode(r3);
    const std::string code = "73915";
    const pid_t program = start({"--pin", code, "--store", directory.sub("store"), launch}, directory.path());
    ASSERT_GT(program, 0);
    const bool connected = server.awaitClient();
    const std::string arguments = commandLine(program);
    end(program);
    ASSERT_TRUE(connected);
    EXPECT_EQ(arguments.find(code), std::string::npos);
    // The launch text with its keys goes too.
    EXPECT_EQ(arguments.find("authId"), std::string::npos);
    EXPECT_EQ(arguments.find("kelmar"), std::string::npos);
    // Only those: the rest of the command line is as it was given.
    EXPECT_NE(arguments.find(std::string("--pin") + '\0'), std::string::npos);
    EXPECT_NE(arguments.find(std::string("--store") + '\0' + directory.sub("store") + '\0'), std::string::npos);
}

}  // namespace
}  // namespace vorn
