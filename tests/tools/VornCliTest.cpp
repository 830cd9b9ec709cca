#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../platform/TempDirectory.h"
#include "CliServer.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ConsoleGui.h"
#include "ConsoleInput.h"
#include "VornCli.h"
#include "core/run/VornCoreResult.h"
#include "transport/LoginProcessor.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "foundation/text/Base64.h"
#include "foundation/text/URLDecoder.h"
#include "foundation/text/URLEncoder.h"
#include "foundation/text/UriHelper.h"
#include "foundation/util/CoreUtils.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "native/DesktopOptions.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

// The command line in process, against the reference server with the test
// peer, which names the replica factor's reference as the program's server does.
class VornCliTest : public test::CliServer<> {
protected:
    int cli(const std::string& launch, std::vector<std::string> extra = {}) {
        const std::vector<std::string> args = arguments(launch, extra);
        std::istringstream in;
        out.str("");
        err.str("");
        return VornCli::run(args, in, out, err);
    }
    std::string line(const std::string& prefix) const {
        std::istringstream lines(out.str());
        for (std::string l; std::getline(lines, l);) {
            if (l.starts_with(prefix)) {
                return l.substr(prefix.size());
            }
        }
        return "(missing)";
    }

    std::ostringstream out;
};

TEST_F(VornCliTest, InitThenTwoOpensOverHttpsWithTheReplicaFactor) {
    ASSERT_EQ(cli(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS) << err.str();
    EXPECT_EQ(line("status: "), "OK");
    EXPECT_EQ(line("final action: "), "BACK_TO_CALLER");
    // The client made its replica factor at the init and proves it in each
    // open; the peer refuses an open without that proof.
    std::string url;
    std::size_t key = std::string::npos;
    std::string previous;
    for (int use = 1; use <= 2; ++use) {
        SCOPED_TRACE(use);
        ASSERT_EQ(cli(server.newLaunch(RefProtocolSide::Run::OPEN, true).link, {"--verbose"}), VornCli::SUCCESS)
            << err.str() << " / " << peer->peer().lastFailure();
        EXPECT_EQ(line("final action: "), "BACK_TO_CALLER");
        url = line("return URL: ");
        key = url.find("&authKey=");
        ASSERT_NE(key, std::string::npos) << url;
        EXPECT_EQ(URLDecoder::decode(url.substr(key + 9), "UTF-8"), Base64::encode(*server.expectedAuthKey()));
        EXPECT_NE(url, previous);
        previous = url;
    }
    // The trace (--verbose) names servers and parts; no key or QR text reaches it.
    EXPECT_NE(err.str().find("KELMARbinding [version bindingId"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("KELMARrequest [authId iu1r]"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("authKey"), std::string::npos);
    EXPECT_EQ(err.str().find(url.substr(key + 9)), std::string::npos);
}

// The screens' words go to the error stream under the program's own name;
// the exchanges' trace only when asked for, a failed exchange always. The
// result is on the output stream either way.
TEST_F(VornCliTest, TheExchangesAreTracedOnlyWhenAskedFor) {
    const auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            all.push_back(l);
        }
        return all;
    };
    const auto traced = [](const std::string& text) {
        return text.find("KELMARbinding [") != std::string::npos && text.find("KELMARrequest [") != std::string::npos;
    };
    struct Row {
        RefProtocolSide::Run run;
        std::vector<std::string> extra;
        bool trace;
    } rows[] = {
        {RefProtocolSide::Run::INIT, {}, false},
        {RefProtocolSide::Run::OPEN, {"--verbose"}, true},
        {RefProtocolSide::Run::OPEN, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        ASSERT_EQ(cli(server.newLaunch(row.run, true).callback, row.extra), VornCli::SUCCESS) << err.str();
        EXPECT_EQ(line("status: "), "OK");
        EXPECT_EQ(traced(err.str()), row.trace) << err.str();
        EXPECT_FALSE(lines(err.str()).empty());
        for (const std::string& l : lines(err.str())) {
            EXPECT_TRUE(l.starts_with("vorn-cli: ")) << l;
        }
    }
    // A request cut off halfway: the failed exchange is told without --verbose, and only it.
    RefFault cut;
    cut.kind = RefFault::Kind::TRUNCATED;
    cut.target = RefFault::Target::REQUEST;
    server.addFault(cut);
    EXPECT_EQ(cli(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback), VornCli::NO_CONNECTION) << err.str();
    EXPECT_NE(err.str().find(" KELMARrequest failed: "), std::string::npos) << err.str();
    EXPECT_FALSE(traced(err.str())) << err.str();
    for (const std::string& l : lines(err.str())) {
        EXPECT_TRUE(l.starts_with("vorn-cli: ")) << l;
    }
}

// --version and --help answer on the output stream and run nothing; --help
// names every option on a line of its own, each told in that one line.
TEST_F(VornCliTest, VersionAndHelp) {
    const std::size_t requests = server.requests().size();
    EXPECT_EQ(cli("--version"), VornCli::SUCCESS) << err.str();
    EXPECT_EQ(out.str(), "vorn-cli " VORN_VERSION " (build " VORN_BUILD_NUMBER ")\n");
    std::istringstream in;
    out.str("");
    err.str("");
    ASSERT_EQ(VornCli::run({"--help"}, in, out, err), VornCli::SUCCESS) << err.str();
    EXPECT_TRUE(out.str().starts_with("usage: vorn-cli ")) << out.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    std::vector<std::string> options;
    std::istringstream usage(out.str());
    bool inOptions = false;
    for (std::string l; std::getline(usage, l);) {
        if (l.starts_with("  ") && l.size() > 2 && l[2] != ' ') {
            inOptions = true;
        } else if (l.starts_with("exit status:")) {
            inOptions = false;
        } else {
            EXPECT_FALSE(inOptions) << "an option told on more than one line: " << l;
        }
        if (l.starts_with("  -")) {
            options.push_back(l.substr(2, l.find(' ', 2) - 2));
        }
    }
    EXPECT_EQ(options, (std::vector<std::string>{"-", "--store", "--store-wait", "--ca-file", "--yes", "--pin",
                                                 "--remove-server", "--verbose", "--version", "--help"}));
    EXPECT_EQ(server.requests().size(), requests) << "nothing was run";
}

TEST_F(VornCliTest, ExitStatusOfEachWayToFail) {
    // A closed port: a server that was there a moment ago.
    RefServer gone(RefServerOptions{.http = false});
    gone.start();
    const std::string closed = gone.newLaunch(RefProtocolSide::Run::INIT, true).callback;
    gone.stop();
    const auto refuseBinding = [this] {
        RefBindingStep refusal;
        refusal.statusSp = "ERR";
        server.scriptBinding(RefBindingSide::Kind::BIND, {refusal});
    };
    const auto refuseRun = [this] { peer->peer().setup().refuseWith = "LI"; };
    struct Row {
        const char* name;
        std::function<std::string()> launch;
        std::function<void()> before;
        int status;
    };
    const auto text = [](std::string t) { return [t] { return t; }; };
    const auto issued = [this] { return server.newLaunch(RefProtocolSide::Run::INIT, true).callback; };
    // A server with an authority of its own, which the command line does not trust.
    RefServer untrusted;
    untrusted.start();
    const std::string notTrusted = untrusted.newLaunch(RefProtocolSide::Run::INIT, true).callback;
    const Row rows[] = {
        {"not a launch text", text("ftp://127.0.0.1/x?authId=QUJD"), nullptr, VornCli::BAD_LAUNCH},
        {"a server whose certificate is not trusted", text(notTrusted), nullptr, VornCli::NO_CONNECTION},
        {"an authId that does not decode", text("kelmar://callback?authId=%C3%A9&r3Url=https%3A%2F%2F127.0.0.1%2FR3"),
         nullptr, VornCli::BAD_LAUNCH},
        {"no server URL", text("kelmar://callback?authId=QUJD"), nullptr, VornCli::NO_CONNECTION},
        {"a closed port", text(closed), nullptr, VornCli::NO_CONNECTION},
        {"the server refuses the binding", issued, refuseBinding, VornCli::REFUSED},
        {"the server refuses the run", issued, refuseRun, VornCli::REFUSED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before) {
            row.before();
        }
        EXPECT_EQ(cli(row.launch()), row.status) << err.str();
        EXPECT_NE(line("status: "), "OK");
        EXPECT_EQ(line("return URL: ").find("authKey"), std::string::npos);
    }
    std::istringstream in;
    EXPECT_EQ(VornCli::run({"--store"}, in, out, err), VornCli::BAD_LAUNCH);
    EXPECT_NE(err.str().find("usage: vorn-cli"), std::string::npos);
}

// A store folder named by a link is refused, saying so, whatever the link
// leads to (the store, a folder its user may not write, nothing), and
// nothing is run.
TEST_F(VornCliTest, AStoreFolderGivenAsASymlinkIsRefusedSayingSo) {
    ASSERT_EQ(cli(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS) << err.str();
    const std::size_t requests = server.requests().size();
    std::filesystem::create_directory(directory.sub("read-only"));
    std::filesystem::permissions(directory.sub("read-only"), std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_exec);
    for (const std::string target : {"store", "read-only", "nowhere"}) {
        SCOPED_TRACE(target);
        const std::string link = directory.sub("link-to-" + target);
        std::filesystem::create_directory_symlink(directory.sub(target), link);
        std::istringstream in;
        out.str("");
        err.str("");
        const std::vector<std::string> args = {"--store", link, "--ca-file", caFile, "--yes",
                                               server.newLaunch(RefProtocolSide::Run::OPEN, true).callback};
        EXPECT_EQ(VornCli::run(args, in, out, err), VornCli::REFUSED);
        EXPECT_NE(err.str().find("vorn-cli: " + link + " is a symlink"), std::string::npos) << err.str();
        EXPECT_EQ(server.requests().size(), requests) << "nothing was run";
    }
    EXPECT_FALSE(std::filesystem::exists(directory.sub("nowhere")));
    std::filesystem::permissions(directory.sub("read-only"), std::filesystem::perms::owner_all);
}

// A store folder the user made read-only is theirs: refused with a message
// that says so, left as it is, nothing run; once writable again it serves.
TEST_F(VornCliTest, AStoreFolderMadeReadOnlyIsRefusedAndLeftAsItIs) {
    ASSERT_EQ(cli(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS) << err.str();
    const std::string store = directory.sub("store");
    const auto identityFile = [&] {
        std::ifstream in(store + "/KELMAR-VORN.dat", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::string before = identityFile();
    ASSERT_FALSE(before.empty());
    const std::size_t requests = server.requests().size();
    const auto mode = [&] {
        return std::filesystem::status(store).permissions() & std::filesystem::perms::all;
    };
    for (const auto readOnly : {std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                    std::filesystem::perms::group_read | std::filesystem::perms::group_exec}) {
        std::filesystem::permissions(store, readOnly, std::filesystem::perm_options::replace);
        EXPECT_EQ(cli(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback), VornCli::REFUSED);
        EXPECT_NE(err.str().find("the store folder " + store + " cannot be written"), std::string::npos) << err.str();
        EXPECT_EQ(mode(), readOnly) << "the folder is left as the user set it";
        EXPECT_EQ(identityFile(), before);
        EXPECT_EQ(server.requests().size(), requests) << "nothing was run";
    }
    std::filesystem::permissions(store, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    EXPECT_EQ(cli(server.newLaunch(RefProtocolSide::Run::OPEN, true).callback), VornCli::SUCCESS) << err.str();
}

// Over the bound, naming nothing, or saying twice where to connect: a bad
// launch text (exit 2) before anything reaches a server; at the bound a
// launch runs.
class LaunchTextBounds : public VornCliTest {};

TEST_F(LaunchTextBounds, BadLaunchTextsExitTwoAndReachNoServer) {
    const std::string launch = server.newLaunch(RefProtocolSide::Run::INIT, true).callback;
    const auto padded = [&](std::size_t size) {
        std::string text = launch + "&pad=";
        text.append(size - text.size(), 'p');
        return text;
    };
    const std::string elsewhere = URLEncoder::encode(server.r3Url(true) + "/elsewhere");
    const std::string rows[] = {
        padded(UriHelper::LAUNCH_TEXT_BOUND + 1),
        padded(20 << 20),
        "kelmar://",
        "kelmar://callback?",
        launch + "&r3Url=" + elsewhere,
        launch + "&authId=QUJD",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row.substr(0, 80));
        EXPECT_EQ(cli(row), VornCli::BAD_LAUNCH) << err.str();
        EXPECT_EQ(line("status: "), "bad launch text");
        EXPECT_TRUE(server.requests().empty());
    }
    // On standard input it is read to one byte past the bound, no further.
    std::istringstream in(padded(20 << 20) + "\n");
    out.str("");
    err.str("");
    const std::vector<std::string> args = {"--store", directory.sub("store"), "--ca-file", caFile, "--yes", "-"};
    EXPECT_EQ(VornCli::run(args, in, out, err), VornCli::BAD_LAUNCH) << err.str();
    EXPECT_EQ(line("status: "), "bad launch text");
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(UriHelper::LAUNCH_TEXT_BOUND + 1));
    EXPECT_TRUE(server.requests().empty());

    EXPECT_EQ(cli(padded(UriHelper::LAUNCH_TEXT_BOUND)), VornCli::SUCCESS) << err.str();
}

// One answer on both front ends: a text the command line refuses as a bad
// launch text (exit 2, nothing sent) the desktop program's start and its
// hand-over refuse too (their exit 2), and one it runs they take. A value
// under both of its names is taken when the two say the same.
TEST_F(LaunchTextBounds, BothFrontEndsGiveOneAnswer) {
    const std::string elsewhere = URLEncoder::encode(server.r3Url(true) + "/elsewhere");
    const auto value = [](const std::string& launch, const char* name) {
        return URLEncoder::encode(CoreUtils::retrieveURLParams(launch).at(name));
    };
    struct Row {
        const char* name;
        std::function<std::string(const std::string&)> text;
        bool bad;
    };
    const Row rows[] = {
        {"names nothing", [](const std::string&) { return std::string("kelmar://"); }, true},
        {"no parameters", [](const std::string&) { return std::string("kelmar://callback?"); }, true},
        {"the key's name twice, one value", [&](const std::string& l) { return l + "&authId=" + value(l, "authId"); },
         true},
        {"the server's name twice, one value", [&](const std::string& l) { return l + "&r3Url=" + value(l, "r3Url"); },
         true},
        {"the binding key twice", [&](const std::string& l) { return l + "&bindingKey=" + value(l, "bindingKey"); },
         true},
        {"the key under its other name, another value", [](const std::string& l) { return l + "&id=QUJD"; }, true},
        {"the server under its other name, another one", [&](const std::string& l) { return l + "&url=" + elsewhere; },
         true},
        {"the key under both names, one value", [&](const std::string& l) { return l + "&id=" + value(l, "authId"); },
         false},
        {"the server under both names, one value", [&](const std::string& l) { return l + "&url=" + value(l, "r3Url"); },
         false},
    };
    int store = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = row.text(server.newLaunch(RefProtocolSide::Run::INIT, true).callback);
        std::string error;
        EXPECT_EQ(DesktopOptions::parse({text}, error).has_value(), !row.bad) << error;
        const std::size_t sent = server.requests().size();
        std::istringstream in;
        out.str("");
        err.str("");
        const std::vector<std::string> args = {"--store", directory.sub("store" + std::to_string(++store)),
                                               "--ca-file", caFile, "--yes", text};
        EXPECT_EQ(VornCli::run(args, in, out, err), row.bad ? VornCli::BAD_LAUNCH : VornCli::SUCCESS) << err.str();
        if (row.bad) {
            EXPECT_EQ(line("status: "), "bad launch text");
            EXPECT_EQ(server.requests().size(), sent);
        }
    }
}

// The launch text and the authentication key in the command line's run:
// printed once, then wiped.
class SecretsAfterTheRun : public VornCliTest {};

// While the outcome is printed the run holds the launch text with its keys
// and the result the authentication key; after the run both are gone, the
// text's buffer reading as zeros where it stood.
TEST_F(SecretsAfterTheRun, TheCommandLineWipesTheLaunchTextAndTheKeyOnceItPrintedThem) {
    ASSERT_EQ(cli(server.newLaunch(RefProtocolSide::Run::INIT, true).callback), VornCli::SUCCESS) << err.str();
    const std::string launch = server.newLaunch(RefProtocolSide::Run::OPEN, true).callback;
    std::shared_ptr<LoginProcessor> processor;
    std::string_view held;
    bool keyed = false;
    VornCli::setRunObserver([&](const std::shared_ptr<LoginProcessor>& ended) {
        processor = ended;
        held = ended->getLaunchText().view();
        keyed = ended->getResult() && ended->getResult()->getAuthKey() == server.expectedAuthKey();
    });
    const int status = cli(launch);
    VornCli::setRunObserver(nullptr);
    ASSERT_EQ(status, VornCli::SUCCESS) << err.str();
    ASSERT_TRUE(processor);
    EXPECT_EQ(std::string(held), std::string(held.size(), '\0')) << "wiped where it stood";
    EXPECT_EQ(held.size(), launch.size());
    EXPECT_TRUE(keyed);
    EXPECT_TRUE(processor->getLaunchText().empty());
    EXPECT_TRUE(processor->getParamMap().empty());
    ASSERT_TRUE(processor->getResult());
    EXPECT_FALSE(processor->getResult()->getAuthKey());
    EXPECT_FALSE(processor->getReturnUrl());
    EXPECT_NE(line("return URL: ").find("&authKey="), std::string::npos) << "printed before";
}

TEST(ConsoleGui, QuestionsAreAnsweredFromTheInputUnlessYesWasGiven) {
    struct Row {
        const char* input;
        bool yes;
        std::int32_t answer;
    };
    const Row rows[] = {{"y\n", false, 1}, {"YES\n", false, 1}, {"n\n", false, 0}, {"", false, 0}, {"n\n", true, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        std::istringstream lines(row.input);
        ConsoleInput in(lines);
        std::ostringstream err;
        ConsoleGui gui(err, in, row.yes, nullptr);
        EXPECT_EQ(gui.verifyDialog(std::string("Remove the provider?"), std::string("Provider")), row.answer);
        EXPECT_NE(err.str().find("Remove the provider?"), std::string::npos);
    }
}

// Standard input as the program reads it: whole lines of any length, the
// last one without its end, and an interrupt that ends a read waiting for a
// line the user has not typed (as a signal does) and every later read.
TEST(ConsoleInput, ADescriptorGivesWholeLinesAndAnInterruptEndsAWaitingRead) {
    const auto put = [](int fd, const std::string& text) {
        return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string longLine(300, '7');
    ASSERT_TRUE(put(ends[1], "y\n" + longLine + "\nlast"));
    {
        ConsoleInput closing(ends[0]);
        EXPECT_EQ(closing.line(), std::optional<std::string>("y"));
        EXPECT_EQ(closing.line(), std::optional<std::string>(longLine));
        ::close(ends[1]);
        EXPECT_EQ(closing.line(), std::optional<std::string>("last"));
        EXPECT_EQ(closing.line(), std::nullopt);
    }
    ::close(ends[0]);

    ASSERT_EQ(::pipe(ends), 0);
    ConsoleInput waiting(ends[0]);
    std::optional<std::string> got = std::string("(not ended)");
    std::thread reader([&] { got = waiting.line(); });
    waiting.interrupt();
    reader.join();
    EXPECT_EQ(got, std::nullopt);
    EXPECT_TRUE(waiting.isInterrupted());
    ASSERT_TRUE(put(ends[1], "typed too late\n"));
    EXPECT_EQ(waiting.line(), std::nullopt);
    ::close(ends[0]);
    ::close(ends[1]);
}

// A bounded read takes that many bytes of a longer line and leaves the rest
// in the input, from a descriptor and from a stream alike.
TEST(ConsoleInput, ABoundedReadStopsAtItsLimit) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "abcdef\nxy\n", 10), 10);
    ::close(ends[1]);
    ConsoleInput fromPipe(ends[0]);
    EXPECT_EQ(fromPipe.line(4), std::optional<std::string>("abcd"));
    EXPECT_EQ(fromPipe.line(4), std::optional<std::string>("ef"));
    EXPECT_EQ(fromPipe.line(4), std::optional<std::string>("xy"));
    EXPECT_EQ(fromPipe.line(4), std::nullopt);
    ::close(ends[0]);

    std::istringstream lines("abcdef\nxy");
    ConsoleInput fromStream(lines);
    EXPECT_EQ(fromStream.secretLine(4), std::optional<std::string>("abcd"));
    EXPECT_EQ(fromStream.line(), std::optional<std::string>("ef"));
    EXPECT_EQ(fromStream.line(4), std::optional<std::string>("xy"));
    EXPECT_EQ(fromStream.line(4), std::nullopt);
}

TEST(ConsoleGui, AQrCodeIsAnnouncedNotPrinted) {
    std::istringstream lines;
    ConsoleInput in(lines);
    std::ostringstream err;
    ConsoleGui gui(err, in, true, nullptr);
    gui.displayQRCode(std::string("kelmar://callback?authId=QUJD&bindingKey=c2VjcmV0&type=qr"), [] {});
    EXPECT_EQ(err.str().find("c2VjcmV0"), std::string::npos);
    EXPECT_NE(err.str().find("QR code"), std::string::npos);
}

// A store of its own and the keyboard pictures the program ships.
struct KeyboardPictures {
    test::TempDirectory directory;
    std::shared_ptr<VornStoreDiscPlatform> disc = std::make_shared<VornStoreDiscPlatform>(
        std::make_shared<VornBuildParamsInstalled>(), std::make_shared<DirectoryStorage>(directory.sub("store")));
    std::shared_ptr<ImageProcessorHtml> pictures =
        std::make_shared<ImageProcessorHtml>(std::make_shared<DirectoryResourceLoader>(VORN_KEYBOARD_PICTURES), disc);
};

// On a terminal a personal code is typed with the echo off, and the terminal
// is left as it was; another line echoes as the terminal does.
TEST(ConsoleInput, ASecretLineIsReadWithTheEchoOffAndTheTerminalPutBack) {
    int terminal = -1;
    int user = -1;
    ASSERT_EQ(::openpty(&terminal, &user, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(user, &before), 0);
    ASSERT_NE(before.c_lflag & ECHO, 0U);
    const auto echoed = [&] {
        std::string shown;
        char buffer[64];
        pollfd ready{terminal, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            shown.append(buffer, static_cast<std::size_t>(got));
        }
        return shown;
    };
    const auto echoOn = [&] {
        termios now{};
        return ::tcgetattr(user, &now) == 0 && (now.c_lflag & ECHO) != 0;
    };
    {
        ConsoleInput in(user);
        std::optional<std::string> code;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            code = in.secretLine();
            done = true;
        });
        // The code is typed once the reader has turned the echo off.
        while (echoOn() && !done) {
            std::this_thread::yield();
        }
        ASSERT_EQ(::write(terminal, "2580\n", 5), 5);
        reader.join();
        EXPECT_EQ(code, std::optional<std::string>("2580"));
        EXPECT_EQ(echoed(), "");
        termios after{};
        ASSERT_EQ(::tcgetattr(user, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);

        ASSERT_EQ(::write(terminal, "yes\n", 4), 4);
        EXPECT_EQ(in.line(), std::optional<std::string>("yes"));
        EXPECT_NE(echoed().find("yes"), std::string::npos);
    }
    ::close(user);
    ::close(terminal);
}

TEST(ConsoleGui, APersonalCodeIsEnteredOnThePinKeyboardAndNeverEchoed) {
    const KeyboardPictures kit;
    const auto& disc = kit.disc;
    const auto& pictures = kit.pictures;
    struct Row {
        const char* name;
        std::optional<std::string> pin;
        const char* input;
        // The PIN pictures the code stands for, by number from 0 ("pin_01.png"
        // shows 1); none: no secret.
        std::optional<std::vector<std::int32_t>> keys;
        bool interrupted = false;
    };
    const Row rows[] = {
        {"given", std::string("1590"), "", std::vector<std::int32_t>{0, 4, 8, 9}},
        {"read", std::nullopt, "1590\n", std::vector<std::int32_t>{0, 4, 8, 9}},
        {"signs", std::nullopt, "*#0\n", std::vector<std::int32_t>{10, 11, 9}},
        {"given before the input", std::string("22"), "1590\n", std::vector<std::int32_t>{1, 1}},
        {"a key the keyboard lacks", std::string("12a4"), "", std::nullopt},
        {"empty", std::nullopt, "\n", std::nullopt},
        {"no input", std::nullopt, "", std::nullopt},
        {"interrupted by a signal", std::nullopt, "1590\n", std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new factor's first entry on a keyboard of system pictures.
        PictureBoardModel board(pictures, 16, disc);
        board.create(std::nullopt);
        std::istringstream lines(row.input);
        ConsoleInput in(lines);
        if (row.interrupted) {
            in.interrupt();
        }
        std::ostringstream err;
        ConsoleGui gui(err, in, false, nullptr, row.pin);
        const OptBytes secret =
            gui.getPictureBoardStory(board, std::string("Personal factor"), std::nullopt, std::string("PIN"), 1);
        EXPECT_EQ(board.getChosenCount(), 0);
        EXPECT_EQ(err.str().find("1590"), std::string::npos) << err.str();
        if (!row.keys) {
            EXPECT_FALSE(secret);
            continue;
        }
        ASSERT_TRUE(secret) << err.str();
        ASSERT_EQ(board.getMode(), PictureBoardModel::PIN_MODE);
        // The board shows the PIN pictures in an order of its own: each key is
        // the picture that shows it.
        for (const std::int32_t n : *row.keys) {
            const std::string name = std::string(n + 1 < 10 ? "pin_0" : "pin_") + std::to_string(n + 1) + ".png";
            const OptBytes shown = pictures->loadSystemImage(name);
            ASSERT_TRUE(shown) << name;
            std::int32_t k = 0;
            while (k < board.getCount() && board.getImageAt(k) != shown) {
                ++k;
            }
            ASSERT_LT(k, board.getCount()) << name;
            board.addRealChosen(board.i(k));
        }
        const auto expected = board.resetChosen();
        ASSERT_TRUE(expected);
        EXPECT_EQ(*secret, Bytes(expected->view().begin(), expected->view().end()));
    }
}

// A code made on the PIN keyboard is entered again on the board as it was
// stored (its own copies of the pictures, in another order): the pictures tell
// which key each one is. A stored keyboard of other pictures is not shown here.
TEST(ConsoleGui, AStoredCodeIsEnteredOnTheBoardItWasMadeOn) {
    const KeyboardPictures kit;
    const auto& disc = kit.disc;
    const auto& pictures = kit.pictures;
    const auto entered = [](PictureBoardModel& board, const std::string& code, std::int32_t mode, std::string& said) {
        std::istringstream lines;
        ConsoleInput in(lines);
        std::ostringstream err;
        ConsoleGui gui(err, in, false, nullptr, code);
        OptBytes secret = gui.getPictureBoardStory(board, std::string("Personal factor"), std::nullopt,
                                                   std::string("PIN"), mode);
        said = err.str();
        return secret;
    };
    std::string said;
    PictureBoardModel made(pictures, 16, disc);
    made.create(std::nullopt);
    const OptBytes secret = entered(made, "1590*", 1, said);
    ASSERT_TRUE(secret) << said;
    ASSERT_TRUE(made.storeBoard());

    PictureBoardModel stored(pictures, 16, disc);
    ASSERT_TRUE(stored.load(made.getId()));
    ASSERT_EQ(stored.getMode(), PictureBoardModel::STORAGE_MODE);
    EXPECT_EQ(entered(stored, "1590*", 0, said), secret) << said;
    EXPECT_NE(entered(stored, "1590#", 0, said), secret) << said;
    EXPECT_EQ(said.find("1590"), std::string::npos) << said;

    PictureBoardModel keyboard(pictures, 16, disc);
    keyboard.create(std::nullopt);
    ASSERT_EQ(keyboard.getMode(), PictureBoardModel::SYSTEM_MODE);
    ASSERT_TRUE(keyboard.storeBoard());
    PictureBoardModel storedKeyboard(pictures, 16, disc);
    ASSERT_TRUE(storedKeyboard.load(keyboard.getId()));
    EXPECT_FALSE(entered(storedKeyboard, "1590", 0, said));
    EXPECT_NE(said.find("cannot be shown here"), std::string::npos) << said;
}

// Only the personal code is overwritten, and only where the command line
// reads one: the value of another option stays, whatever it looks like.
TEST(VornCliArguments, OnlyTheCodeAfterPinAndTheLaunchTextAreOverwritten) {
    struct Row {
        std::vector<std::string> given;
        std::vector<std::string> left;
    };
    const std::string gone4(4, '\0');
    const Row rows[] = {
        {{"--pin", "1234", "kelmar://x"}, {"--pin", gone4, std::string(10, '\0')}},
        {{"--store", "/s", "kelmar://callback?bindingKey=S2V5"},
         {"--store", "/s", std::string(std::string_view("kelmar://callback?bindingKey=S2V5").size(), '\0')}},
        {{"--yes", "--store", "/s", "--pin", "1234", "L"}, {"--yes", "--store", "/s", "--pin", gone4, "L"}},
        {{"--store", "--pin", "1234"}, {"--store", "--pin", "1234"}},
        {{"--ca-file", "--pin", "--pin", "1234"}, {"--ca-file", "--pin", "--pin", gone4}},
        {{"L", "--pin"}, {"L", "--pin"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> texts = row.given;
        std::string program = "vorn-cli";
        std::vector<char*> argv{program.data()};
        for (std::string& text : texts) {
            argv.push_back(text.data());
        }
        VornCli::scrubArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(texts, row.left);
    }
}

}  // namespace
}  // namespace vorn
