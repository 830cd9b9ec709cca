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
#include <optional>
#include <string>
#include <string_view>

#include "RefMeetingRoom.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"

namespace {

void usage() {
    std::cerr << "usage: vorn-refserver [--port N] [--http-port N] [--https-port N] [--ca-out FILE] [--return-url URL]\n"
                 "                      [--spid ID] [--no-setup-commands]\n"
                 "  --port N             HTTP on N and HTTPS on N+1; 0 picks two free ports (the default)\n"
                 "  --ca-out FILE        write the server's certificate authority (PEM) to FILE\n"
                 "  --return-url URL     the address a completed run sends the user back to\n"
                 "                       (default: this server's own signed-in page)\n"
                 "  --spid ID            the server's provider identifier (a second server of the user)\n"
                 "  --no-setup-commands  push no workspace, proofing and service commands: the\n"
                 "                       client stays on its welcome screens\n";
}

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

int main(int argc, char** argv) {
    vorn::RefServerOptions options;
    std::optional<std::string> caOut;
    std::optional<std::string> returnUrl;
    bool setupCommands = true;
    std::optional<std::string> spid;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if ((arg == "--port" || arg == "--http-port" || arg == "--https-port") && hasValue) {
            const auto port = portOf(argv[++i]);
            if (!port) {
                usage();
                return 2;
            }
            if (arg == "--port") {
                options.httpPort = *port;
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
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        auto side = std::make_shared<vorn::RefPeerProtocolSide>();
        side->peer().setup().nameReplicaFactorReference();
        if (spid) {
            side->peer().setup().spid = *spid;
        }
        if (returnUrl) {
            side->peer().setup().returnName = *returnUrl;
        }
        vorn::RefServer server(options, side);
        // Two installations of the user link as replicas through its meeting room.
        server.setMeetingRoom(std::make_shared<vorn::RefMeetingRoom>(side));
        server.start();
        // A page of its own, so that a completed run ends on something the user can read.
        if (!returnUrl) {
            side->peer().setup().returnName = server.httpsBase() + std::string(vorn::RefServer::SIGNED_IN_PATH);
        }
        if (setupCommands) {
            side->pushSetupCommands(server.httpsBase());
        }
        if (caOut) {
            std::ofstream out(*caOut, std::ios::trunc);
            out << server.certificates().authorityPem();
            if (!out) {
                std::cerr << "vorn-refserver: cannot write " << *caOut << "\n";
                return 1;
            }
        }
        std::cout << "http " << server.httpPort() << "\nhttps " << server.httpsPort() << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "vorn-refserver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
