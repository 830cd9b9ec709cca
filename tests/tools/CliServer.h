#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TempDirectory.h"
#include "CliProgram.h"
#include "RefFault.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "VornCli.h"

namespace vorn::test {

// The command line against the reference server with the test peer, which
// names the replica factor's reference as the program's server does; its
// store in the fixture's directory.
template <class Base = ::testing::Test>
class CliServer : public Base {
protected:
    void SetUp() override {
        peer->peer().setup().nameReplicaFactorReference();
        server.start();
        caFile = directory.sub("ca.pem");
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
    }
    void TearDown() override { server.stop(); }

    // The command line over the fixture's store, answering yes.
    std::vector<std::string> arguments(const std::string& launch, const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args = {"--store", directory.sub("store"), "--ca-file", caFile, "--yes"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(launch);
        return args;
    }
    // The server holds the next protocol request until releaseSlow().
    void holdNextRequest() {
        RefFault hold;
        hold.kind = RefFault::Kind::SLOW;
        hold.target = RefFault::Target::REQUEST;
        server.addFault(hold);
    }
    // Waits until the server holds the run's first protocol request after `before` requests.
    bool protocolRequestHeld(std::size_t before) const {
        for (std::size_t n = before + 1; n <= before + 8; ++n) {
            if (!server.waitForRequests(n, CLI_WATCHDOG)) {
                return false;
            }
            if (server.requests().at(n - 1).operation == "KELMARrequest") {
                return true;
            }
        }
        return false;
    }

    // One command in this process, without input; its errors in `err`.
    int inProcess(const std::string& launch) {
        std::istringstream in;
        std::ostringstream out;
        err.str("");
        return VornCli::run(arguments(launch), in, out, err);
    }

    TempDirectory directory;
    std::shared_ptr<RefPeerProtocolSide> peer = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, peer};
    std::string caFile;
    std::ostringstream err;
};

}  // namespace vorn::test
