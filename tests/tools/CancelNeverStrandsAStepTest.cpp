#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../platform/TempDirectory.h"
#include "FileInstallation.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/run/VornCore.h"
#include "platform/run/ExchangeShield.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {
namespace {

using test::FileInstallation;
using test::WiredTest;
using test::opened;
namespace fs = std::filesystem;

// The run kinds, each against the test peer over an identity file in a
// directory of its own: the run under test, and what comes before it.
struct RunKind {
    const char* name;
    VornPeer::Operation operation;
};

// How a cancel comes: as vorn-cli's signal and the window's close bring it
// (the run's cancel, and every exchange under way is aborted unless it is
// shielded), or as the working page's Cancel (the run's cancel alone).
enum class Delivery { SIGNAL, BUTTON };

// A point of a run where something from outside can meet it: an exchange
// under way (before the server took the request, or after, its answer not
// yet back), its answer back in the run, a store file renamed into place
// (before, after) or a pause.
struct Point {
    enum class Kind { REQUEST_LEAVES, REQUEST_TAKEN, ANSWER_BACK, STORE_BEFORE, STORE_AFTER, PAUSE };
    Kind kind;
    std::string what;
};

std::string describe(const Point& point) {
    switch (point.kind) {
        case Point::Kind::REQUEST_LEAVES:
            return "while " + point.what + " is on its way to the server";
        case Point::Kind::REQUEST_TAKEN:
            return "after the server took " + point.what + ", before its answer is back";
        case Point::Kind::ANSWER_BACK:
            return "as the answer to " + point.what + " is back";
        case Point::Kind::STORE_BEFORE:
            return "before " + point.what + " is written";
        case Point::Kind::STORE_AFTER:
            return "after " + point.what + " is written";
        case Point::Kind::PAUSE:
            return "in a pause";
    }
    return "?";
}

std::string partOf(const KELMARrequest& r) {
    const std::vector<std::pair<bool, const char*>> parts = {
        {r.getIi1R() != nullptr, "Ii1R"}, {r.getIi2R() != nullptr, "Ii2R"}, {r.getIi3R() != nullptr, "Ii3R"},
        {r.getRi1R() != nullptr, "Ri1R"}, {r.getRi2R() != nullptr, "Ri2R"}, {r.getIu1R() != nullptr, "Iu1R"},
        {r.getIu2R() != nullptr, "Iu2R"}, {r.getIc1R() != nullptr, "Ic1R"}, {r.getIc2R() != nullptr, "Ic2R"},
        {r.getIc3R() != nullptr, "Ic3R"}, {r.getRc1R() != nullptr, "Rc1R"}, {r.getIe1R() != nullptr, "Ie1R"},
        {r.getIe2R() != nullptr, "Ie2R"}, {r.getXu1R() != nullptr, "Xu1R"}, {r.getXu2R() != nullptr, "Xu2R"},
        {r.getXuw() != nullptr, "Xuw"},   {r.getSx1() != nullptr, "Sx1"},   {r.getSx2() != nullptr, "Sx2"},
        {r.getSx3() != nullptr, "Sx3"},   {r.getSxw() != nullptr, "Sxw"},   {r.getErrorMessage() != nullptr, "error"}};
    for (const auto& [present, name] : parts) {
        if (present) {
            return name;
        }
    }
    return "the opening request";
}

// Counts the points of a run; at the chosen one it acts (a cancel, a kill).
class Points {
public:
    std::optional<std::size_t> at;
    std::function<void()> act;
    std::vector<Point> seen;
    std::optional<Point> hit;

    // True when this point is the chosen one.
    bool point(Point::Kind kind, const std::string& what) {
        seen.push_back({kind, what});
        if (hit || !at || seen.size() - 1 != *at) {
            return false;
        }
        hit = seen.back();
        act();
        return true;
    }
};

std::shared_ptr<FileSystem> pointFileSystem(Points& points) {
    return std::make_shared<test::RenameWatchingFileSystem>([&points](bool renamed, const std::string& name) {
        points.point(renamed ? Point::Kind::STORE_AFTER : Point::Kind::STORE_BEFORE, name);
    });
}

class PointSleeper : public RecordingSleeper {
public:
    explicit PointSleeper(Points& points) : points_(points) {}
    void sleepMillis(std::int64_t millis) override {
        points_.point(Point::Kind::PAUSE, std::string());
        RecordingSleeper::sleepMillis(millis);
    }

private:
    Points& points_;
};

// The transport as the program has it: a cancel that comes with an abort
// (the signal's) ends the exchange under way unless it is shielded; a
// killed program sends nothing more and hears no answer.
class PointSender : public VornPeerSender {
public:
    PointSender(VornPeer& peer, Points& points, bool aborts, bool killed)
        : VornPeerSender(peer), points_(points), aborts_(aborts), killed_(killed) {}
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        return exchange(request, [&] { return VornPeerSender::transportXML(request); });
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string& url) override {
        return exchange(request, [&] { return VornPeerSender::transportXML(request, url); });
    }

private:
    bool ends() const { return killed_ || (aborts_ && !ExchangeShield::isUp()); }
    std::shared_ptr<KELMARresponse> exchange(const KELMARrequest& request,
                                             const std::function<std::shared_ptr<KELMARresponse>()>& send) {
        const std::string part = partOf(request);
        if (killed_ && points_.hit) {
            throw NetworkOperationException(std::string("killed"));
        }
        if (points_.point(Point::Kind::REQUEST_LEAVES, part) && ends()) {
            throw NetworkOperationException(std::string("ended on its way"));
        }
        auto answer = send();
        if (points_.point(Point::Kind::REQUEST_TAKEN, part) && ends()) {
            throw NetworkOperationException(std::string("ended before the answer"));
        }
        if (points_.point(Point::Kind::ANSWER_BACK, part) && killed_) {
            throw NetworkOperationException(std::string("killed"));
        }
        return answer;
    }

    Points& points_;
    bool aborts_;
    bool killed_;
};

// One installation and its server, made ready for the run of `kind`, and
// the run itself with its points counted.
class Rig {
public:
    Rig(const RunKind& kind, PeerSetup setup) : kind_(kind), peer(std::move(setup)), client(directory.path()) {
        if (kind_.operation != VornPeer::Operation::INIT) {
            EXPECT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
            EXPECT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
        }
        client.start(pointFileSystem(points));
        if (kind_.operation == VornPeer::Operation::RECHANGE) {
            // Four uses left: out of the range in which it is simply used.
            client.identity()->getSecurityProfile()->setValidityCount(4);
        }
    }

    // The run; at the chosen point `kill` runs, or without one the run is
    // cancelled from another thread. The store is written afterwards as the
    // program writes it.
    void run(bool aborts, const std::function<void()>& kill = nullptr) {
        auto sender = std::make_shared<PointSender>(peer, points, aborts, kill != nullptr);
        const auto kept = VornCoreMath::sleeper.get();
        VornCoreMath::sleeper.set(std::make_shared<PointSleeper>(points));
        if (kind_.operation != VornPeer::Operation::SECONDARY) {
            points.act = kill ? kill : [] { std::thread([] { VornCorePublic::cancelAll(); }).join(); };
            client.run(peer, kind_.operation, sender);
        } else {
            // The secondary exchange, on a run of the client's own.
            VornCore core(0, VornCoreEnv(client.store, client.io), sender);
            points.act = kill ? kill : [&core] { std::thread([&core] { core.cancel(); }).join(); };
            try {
                core.secondaryVuxCommunication(nullptr, "https://peer.example/VUX/services/R3",
                                               VornCoreChars::fromUtf8(std::string_view(peer.setup().spid)), nullptr,
                                               0, false, false);
            } catch (const Exception&) {
                // A cut exchange ends the run that made it so.
            }
            client.store->syncStore();
        }
        VornCoreMath::sleeper.set(kept);
    }

private:
    RunKind kind_;

public:
    test::TempDirectory directory;
    Points points;
    VornPeer peer;
    FileInstallation client;
};

bool holdsOn(const FileInstallation& installation) {
    const auto identity = installation.identity();
    return identity && identity->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON;
}

bool serverHolds(const VornPeer& peer) {
    return std::any_of(peer.identities().begin(), peer.identities().end(),
                       [](const PeerIdentity& id) { return !id.erased && !id.removed; });
}

class CancelNeverStrandsAStep : public WiredTest, public ::testing::WithParamInterface<RunKind> {
protected:
    // The client and the server agree afterwards: an identity the next start
    // holds opens, and where it holds none, neither does the server (but for
    // an init that never reached the client) and a new init goes through.
    ::testing::AssertionResult inStep(const std::string& directory, VornPeer& peer) {
        FileInstallation next(directory);
        const bool server = serverHolds(peer);
        peer.setup() = currentServer();
        if (holdsOn(next)) {
            return opened(next.run(peer, VornPeer::Operation::OPEN), peer);
        }
        if (server && GetParam().operation != VornPeer::Operation::INIT) {
            return ::testing::AssertionFailure() << "the server keeps an identity the client lost";
        }
        return opened(next.run(peer, VornPeer::Operation::INIT), peer);
    }

    // Whether a program killed at that point would have left its identity in step.
    bool aKillLeavesItInStep(std::size_t at) {
        Rig rig(GetParam(), currentServer());
        std::optional<test::TempDirectory> left;
        rig.points.at = at;
        rig.run(false, [&] {
            left.emplace();
            for (const auto& entry : fs::directory_iterator(rig.directory.path())) {
                fs::copy_file(entry.path(), left->sub(entry.path().filename().string()));
            }
        });
        return left && inStep(left->path(), rig.peer);
    }

    std::size_t countPoints() {
        Rig rig(GetParam(), currentServer());
        rig.run(false);
        EXPECT_TRUE(rig.peer.completed()) << rig.peer.lastFailure();
        return rig.points.seen.size();
    }
};

TEST_P(CancelNeverStrandsAStep, TheIdentityOpensAfterACancelAtEveryPoint) {
    const std::size_t points = countPoints();
    ASSERT_GT(points, 2u);
    for (const Delivery delivery : {Delivery::SIGNAL, Delivery::BUTTON}) {
        for (std::size_t at = 0; at < points; ++at) {
            Rig rig(GetParam(), currentServer());
            rig.points.at = at;
            rig.run(delivery == Delivery::SIGNAL);
            ASSERT_TRUE(rig.points.hit);
            SCOPED_TRACE(std::string(delivery == Delivery::SIGNAL ? "a signal " : "Cancel ") +
                         describe(*rig.points.hit) + " (point " + std::to_string(at) + ")");
            const ::testing::AssertionResult after = inStep(rig.directory.path(), rig.peer);
            if (!after) {
                // Only where a kill at the same point breaks it too.
                EXPECT_FALSE(aKillLeavesItInStep(at)) << after.message();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PeerRun, CancelNeverStrandsAStep,
    ::testing::Values(RunKind{"Init", VornPeer::Operation::INIT}, RunKind{"Open", VornPeer::Operation::OPEN},
                      RunKind{"Change", VornPeer::Operation::CHANGE},
                      RunKind{"Rechange", VornPeer::Operation::RECHANGE},
                      RunKind{"Reinit", VornPeer::Operation::REINIT}, RunKind{"Erase", VornPeer::Operation::ERASE},
                      RunKind{"ExtendedUse", VornPeer::Operation::EXUSE},
                      RunKind{"Secondary", VornPeer::Operation::SECONDARY}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
