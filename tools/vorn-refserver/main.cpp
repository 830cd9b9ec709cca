// vorn-refserver: the reference identity server on 127.0.0.1, until SIGINT or
// SIGTERM. Prints "http PORT" and "https PORT" once it listens. Unless told
// otherwise its runs push the workspace, proofing and service commands that
// take a new user's client past the welcome screens to a main page with a
// workspace app. "/control/launch?op=link" launches an open in which the
// server asks for a replica link with another installation of the user.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "RefMeetingRoom.h"
#include "RefPeerProtocolSide.h"
#include "foundation/text/Base64.h"
#include "RefRunCatalogue.h"
#include "RefServer.h"

namespace {

// Used both as the second server's own identifier and as the name the first side knows it by, so
// the two cannot drift apart. The usage text spells it out by hand and has to be changed with it.
constexpr std::string_view SECOND_SPID = "second.example";

// Goes to standard error, which leaves standard output to the port lines a script reads. The run
// names come from the catalogue's rows, while "link" is not taken from them and is described by
// hand at the end.
void usage() {
    std::cerr << "usage: vorn-refserver [--port N] [--http-port N] [--https-port N] [--ca-out FILE] [--return-url URL]\n"
                 "                      [--spid ID] [--no-setup-commands] [--second-server]\n"
                 "  --port N             HTTP on N and HTTPS on N+1; 0 picks two free ports (the default)\n"
                 "  --ca-out FILE        write the server's certificate authority (PEM) to FILE\n"
                 "  --return-url URL     the address a completed run sends the user back to\n"
                 "                       (default: this server's own signed-in page)\n"
                 "  --spid ID            the server's provider identifier (a second server of the user)\n"
                 "  --no-setup-commands  push no workspace, proofing and service commands: the\n"
                 "                       client stays on its welcome screens\n"
                 "  --second-server      start a second server beside this one, named \"second.example\",\n"
                 "                       on free ports (printed as \"second-http N\" and \"second-https M\");\n"
                 "                       --ca-out then writes both authorities\n"
                 "runs of POST /control/launch?op=NAME:\n";
    for (const auto& row : vorn::RefRunCatalogue::rows()) {
        std::cerr << "  " << row.name << ": " << row.summary << "\n";
    }
    std::cerr << "  link: an open that asks the identity's installation for a replica link through the\n"
                 "        meeting room (GET /control/room tells its state)\n";
}

// Accepts a text only when the whole of it is a number up to 65535: "8080" gives 8080, "80x" fails
// because only two of its three characters were used, and "70000" is out of range. Empty or
// non-numeric text makes std::stoul throw, which also ends in no value. 0 is valid and asks for a
// free port.
std::optional<std::uint16_t> portOf(std::string_view text) {
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(std::string(text), &used);
        if (used != text.size() || value > 65535) {
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Reads the options, sets up the protocol side, starts one or two servers, completes the settings
// that depend on their ports, prints the ports and then sleeps until a signal. Exits with 0 after
// a signal, 1 when starting or writing the authority file fails, and 2 on bad arguments.
int main(int argc, char** argv) {
    vorn::RefServerOptions options;
    std::optional<std::string> caOut;
    std::optional<std::string> returnUrl;
    bool setupCommands = true;
    bool secondServer = false;
    std::optional<std::string> spid;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // A value option given last, without its value, matches none of the branches that need one
        // and ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if ((arg == "--port" || arg == "--http-port" || arg == "--https-port") && hasValue) {
            const auto port = portOf(argv[++i]);
            if (!port) {
                usage();
                return 2;
            }
            if (arg == "--port") {
                options.httpPort = *port;
                // "--port 8080" gives HTTP 8080 and HTTPS 8081, while 0 stays 0 for both, so each
                // gets a free port. Options apply in order: "--port 8080 --https-port 9000" ends
                // with HTTPS on 9000, but the reverse order ends with 8081.
                options.httpsPort = *port == 0 ? 0 : static_cast<std::uint16_t>(*port + 1);
            } else if (arg == "--http-port") {
                options.httpPort = *port;
            } else {
                options.httpsPort = *port;
            }
        } else if (arg == "--ca-out" && hasValue) {
            caOut = argv[++i];
        } else if (arg == "--return-url" && hasValue) {
            returnUrl = argv[++i];
        } else if (arg == "--spid" && hasValue) {
            spid = argv[++i];
        } else if (arg == "--no-setup-commands") {
            setupCommands = false;
        } else if (arg == "--second-server") {
            secondServer = true;
        } else {
            usage();
            return 2;
        }
    }

    // Every thread started below inherits the blocked signals; the main
    // thread takes them with sigwait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocking this early also covers startup: a signal that arrives before sigwait stays pending
    // and leads to the orderly stop below, where its default action would end the process at once.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        auto side = std::make_shared<vorn::RefPeerProtocolSide>();
        // No listener runs before start(), so the settings up to there are written directly. After
        // it, changes go through changeProtocolSide.
        side->peer().setup().nameReplicaFactorReference();
        if (spid) {
            side->peer().setup().spid = *spid;
        }
        // The mark the client shows beside the server's name.
        const vorn::Bytes icon = vorn::Base64::decode(vorn::RefPeerProtocolSide::PORTAL_ICON);
        side->peer().setup().displayIcon = icon;
        side->peer().setup().displayName = "Reference server";
        if (returnUrl) {
            side->peer().setup().returnName = *returnUrl;
        }
        side->offerOneTimePasswords();
        vorn::RefServer server(options, side);
        // Two installations of the user link as replicas through its meeting room.
        server.setMeetingRoom(std::make_shared<vorn::RefMeetingRoom>(side));
        server.start();
        // The second server: another name, ports of its own, no set-up commands.
        std::shared_ptr<vorn::RefPeerProtocolSide> secondSide;
        // Declared after the first server and its own side, so when an exception leaves this block
        // the second server is destroyed before either of them.
        std::unique_ptr<vorn::RefServer> second;
        if (secondServer) {
            secondSide = std::make_shared<vorn::RefPeerProtocolSide>();
            vorn::PeerSetup& setup = secondSide->peer().setup();
            setup.spid = std::string(SECOND_SPID);
            setup.displayName = "Second reference server";
            setup.displayIcon = icon;
            setup.nameReplicaFactorReference();
            secondSide->offerOneTimePasswords();
            // The defaults stand: HTTP and HTTPS both on, each on a free port, whatever ports the
            // command line gave the first server.
            vorn::RefServerOptions secondOptions;
            second = std::make_unique<vorn::RefServer>(secondOptions, secondSide);
            second->start();
            // The listeners run already: what they read changes under their lock.
            second->changeProtocolSide([&] {
                setup.returnName = second->httpsBase() + std::string(vorn::RefServer::SIGNED_IN_PATH);
                secondSide->setReturnPages(*setup.returnName,
                                           second->httpsBase() + std::string(vorn::RefServer::ERASED_PATH));
            });
            // This changes the first server's side, so it runs under the first server's lock. The
            // second server is listening and has its return pages by then.
            server.changeProtocolSide([&] { side->setSecond(secondSide, std::string(SECOND_SPID)); });
        }
        server.changeProtocolSide([&] {
            // A page of its own, so that a completed run ends on something the user can read.
            if (!returnUrl) {
                side->peer().setup().returnName = server.httpsBase() + std::string(vorn::RefServer::SIGNED_IN_PATH);
            }
            // The return name is set on either path: from --return-url before the start, or just
            // above. A given --return-url also serves as the page after an erase, in place of this
            // server's own.
            side->setReturnPages(*side->peer().setup().returnName,
                                 returnUrl ? *returnUrl : server.httpsBase() + std::string(vorn::RefServer::ERASED_PATH));
            if (setupCommands) {
                side->pushSetupCommands(server.httpsBase());
            }
        });
        // The authorities are new at each start, so an older file is replaced. With two servers
        // their PEM blocks follow one another, and a client given this file can trust both. The
        // file is closed at the end of this block, before the ports are printed, so a script that
        // waits for the port lines finds it in place.
        if (caOut) {
            std::ofstream out(*caOut, std::ios::trunc);
            out << server.certificates().authorityPem();
            if (second) {
                out << second->certificates().authorityPem();
            }
            if (!out) {
                std::cerr << "vorn-refserver: cannot write " << *caOut << "\n";
                return 1;
            }
        }
        std::cout << "http " << server.httpPort() << "\nhttps " << server.httpsPort() << "\n";
        if (second) {
            std::cout << "second-http " << second->httpPort() << "\nsecond-https " << second->httpsPort() << "\n";
        }
        // The main thread sleeps next. When standard output is a pipe, unflushed lines would stay
        // in the buffer and the reader would wait for ports that never come.
        std::cout << std::flush;
        int received = 0;
        // Either signal ends the wait, and which one it was makes no difference. The servers are
        // then stopped, which joins their listeners, while the protocol sides they use still
        // exist.
        sigwait(&signals, &received);
        if (second) {
            second->stop();
        }
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "vorn-refserver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
