#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "LocalLinkLoopbackFixture.h"

namespace vorn::test {
namespace {

// Two installations of the user, each with its own identity at the server,
// linked over the loopback server in a verification direction: the first
// shows the code and is told "PrimaryVerification", the second scans it and
// is told "SecondaryVerification"; both are told "UseSecondaryPersonalFactor",
// so the personal code of the second installation is the factor verified.
// The room's script is the server of that link: it relays the first one's
// confirmation of the room to the second and the second one's verification
// outcome back to the first.
class LocalLinkVerificationOverLoopback : public LocalLinkPairOverLoopback {
protected:
    void SetUp() override {
        LocalLinkOverLoopback::SetUp();
        direction = ObjParam::VOMP_PRIMARY_VERIFICATION;
        io->confirms = true;
        scannerIo->confirms = true;
        // Whatever a replica would leave in the managers would reach the identity files.
        factors.keptInStore = true;
        scannerFactors.keptInStore = true;
        room.setScript([this](Side from, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            return from == Side::PRIMARY ? firstAnswer(sent, r) : secondAnswer(sent, r);
        });
    }

    // The second installation gets its identity in a run of its own, then both link.
    void linkBoth() {
        runAt(scannerStore, scannerIo, RefProtocolSide::Run::INIT);
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
        secondUid = identityUid(*scannerStore);
        ASSERT_TRUE(secondUid);
        PrimaryThread first(strangerDone, room);
        startFirst(first);
        ASSERT_TRUE(sleeper->awaitPrimaryPause());
        const VornCoreInput code = io->codes.front();
        std::thread second([&] { scanned = scan(code); });
        second.join();
        first.thread.join();
    }

    static OptBytes identityUid(VornCoreStoreEnv& at) {
        for (const std::shared_ptr<VornCoreIdRecord>& record : at.getMemory()) {
            if (record && record->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON) {
                return record->getUid();
            }
        }
        return std::nullopt;
    }

    PeerMeetingRoom::Message firstAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        if (auto ended = ranOn(firstRounds, "the first installation")) {
            return *ended;
        }
        if (auto opened = firstOpens(sent, r)) {
            // The second installation scans with no launch, so its run holds no binding.
            side->peer().setup().bindingKey.reset();
            return *opened;
        }
        const auto reported = statusIn(sent.records);
        if (reported == std::optional<std::string>("COR") || reported == std::optional<std::string>("MRR")) {
            firstConfirmed = true;
        }
        if (reported == std::optional<std::string>("OK") && relayed) {
            firstClosed = true;
        }
        switch (firstPhase) {
            case 0:
                return pollsRoom(r, firstPhase);
            case 1: {
                // The answer to its proof: the direction, whose factor, and the room's picture.
                auto record = PeerMeetingRoom::status("OK");
                record->addActionParameter(swapped ? ObjParam::VOMP_SECONDARY_VERIFICATION : ObjParam::VOMP_PRIMARY_VERIFICATION);
                record->addActionParameter(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR);
                record->addActionParameter(ObjParam::VOMP_R_CONFIRMATION_ICON, OptBytes(icon()));
                firstPhase = 2;
                return one(record);
            }
            case 2:
                // Its user confirms the room in this cycle.
                firstPhase = 3;
                return one(std::make_shared<VornCoreActionRecord>());
            case 3:
                if (!secondOutcome) {
                    return one(std::make_shared<VornCoreActionRecord>());
                }
                // The second installation's outcome, as it reported it.
                firstPhase = 4;
                relayed = true;
                if (swapped) {
                    auto record = std::make_shared<VornCoreActionRecord>();
                    const std::string code = *secondOutcome == "COR" ? "AU" : *secondOutcome == "KO" ? "BLR" : *secondOutcome;
                    record->addStatusParameter(ObjParam::VOMP_R_SECONDARY_STATUS, VornReturnCode::create(std::optional<std::string_view>(code)));
                    return one(record);
                }
                return one(PeerMeetingRoom::status(*secondOutcome));
            default:
                return one(std::make_shared<VornCoreActionRecord>());
        }
    }

    PeerMeetingRoom::Message secondAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        if (auto ended = ranOn(secondRounds, "the second installation")) {
            return *ended;
        }
        const auto entered = secondEnters(sent, r, [this] {
            auto next = PeerMeetingRoom::status("OK");
            next->addActionParameter(swapped ? ObjParam::VOMP_PRIMARY_VERIFICATION : ObjParam::VOMP_SECONDARY_VERIFICATION);
            next->addActionParameter(ObjParam::VOMP_USE_SECONDARY_PERSONAL_FACTOR);
            return next;
        });
        if (entered) {
            return *entered;
        }
        if (!hasParameter(sent.records, ObjParam::VOMP_R_STATUS)) {
            if (!secondOpened) {
                secondOpened = true;
                return one(linkProfile());
            }
            if (swapped && !secondOutcome) {
                return one(PeerMeetingRoom::status(firstConfirmed ? "AU" : "WFC"));
            }
            return one(PeerMeetingRoom::status("OK"));
        }
        const std::string status = statusIn(sent.records).value_or("");
        if (status == "MRC") {
            return one(roomConfirmation(firstConfirmed));
        }
        if (status == "WFC") {
            // Confirmed once the first installation has closed on the outcome.
            return one(firstClosed ? PeerMeetingRoom::status("COR") : std::make_shared<VornCoreActionRecord>());
        }
        if (!secondOutcome && status != "OK") {
            // The verification outcome: a good one is taken, a failure is answered with itself.
            secondOutcome = status;
            return one(PeerMeetingRoom::status(status == "COR" ? "OK" : status));
        }
        return one(PeerMeetingRoom::status("OK"));
    }

    // The code was asked for once, on the second installation only; the second
    // reported its outcome and the server relayed it to the first; each side's
    // user saw the end that the outcome makes.
    void expectVerifiedOnSecond(const std::string& reportedStatus, const std::string& lfStatus, bool good) {
        const std::string spid = side->peer().setup().spid;
        EXPECT_EQ(count(scannerLog, "verifyLocalFactor "), 1) << ::testing::PrintToString(scannerLog);
        EXPECT_TRUE(logged(scannerLog, "verifyLocalFactor PF " + spid));
        EXPECT_EQ(count(factorLog, "verifyLocalFactor "), 0) << ::testing::PrintToString(factorLog);
        bool reported = false;
        for (const auto& record : sentBy(Side::SECONDARY)) {
            reported = reported || (hasLine(record, "Return_Status=" + reportedStatus) &&
                                    hasLine(record, "Prof_LfStatus=" + lfStatus));
        }
        EXPECT_TRUE(reported);
        EXPECT_EQ(secondOutcome, std::optional<std::string>(reportedStatus));
        EXPECT_TRUE(relayed);
        ASSERT_FALSE(io->finished.empty());
        ASSERT_FALSE(scannerIo->finished.empty());
        EXPECT_EQ(io->finished.back() == VornCoreMessageCode::OK, good) << io->finished.back().getValue().value_or("?");
        EXPECT_EQ(scannerIo->finished.back() == VornCoreMessageCode::OK, good)
            << scannerIo->finished.back().getValue().value_or("?");
        EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
        EXPECT_EQ(scanned.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    }

    // Nothing of a replica, besides the withdrawal of what the link gave the
    // first installation (`firstRecalls` times).
    void expectNoReplica(std::int32_t firstRecalls = 0) {
        for (const auto* log : {&factorLog, &scannerLog}) {
            for (const char* call : {"verifyReplicaLocalFactor", "setReplicaVuxSpid", "confirmReplicaFactor",
                                     "doPrepareFinalRfSynchronization", "initVornEncryption"}) {
                EXPECT_EQ(count(*log, call), 0) << call << " in " << ::testing::PrintToString(*log);
            }
        }
        EXPECT_EQ(count(factorLog, "recallReplicaFactor"), firstRecalls) << ::testing::PrintToString(factorLog);
        EXPECT_EQ(count(scannerLog, "recallReplicaFactor"), 0) << ::testing::PrintToString(scannerLog);
        EXPECT_FALSE(factors.secret);
        EXPECT_FALSE(scannerFactors.secret);
        EXPECT_EQ(side->peer().identities().size(), 2U);
        EXPECT_EQ(identityUid(*scannerStore), secondUid);
        EXPECT_NE(identityUid(*store), secondUid);
    }

    // The lines of each message a side sent to the room.
    std::vector<std::vector<std::string>> sentBy(Side from) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& entry : room.log()) {
            if (entry.side == from && entry.toRoom) {
                for (const auto& record : entry.records) {
                    out.push_back(record);
                }
            }
        }
        return out;
    }
    static bool hasLine(const std::vector<std::string>& record, const std::string& line) {
        return std::find(record.begin(), record.end(), line) != record.end();
    }
    static std::int32_t count(const std::vector<std::string>& log, const std::string& prefix) {
        return static_cast<std::int32_t>(
            std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    std::int32_t firstPhase = 0;
    bool firstConfirmed = false;
    bool relayed = false;
    bool firstClosed = false;
    bool secondOpened = false;
    std::optional<std::string> secondOutcome;
    OptBytes secondUid;
    // The other pairing: the first is told "SecondaryVerification", the second "PrimaryVerification".
    bool swapped = false;
    VornCoreResult scanned;
};

TEST_F(LocalLinkVerificationOverLoopback, BothRunsEndOkAndOnlyTheSecondInstallationsPersonalCodeIsVerified) {
    ASSERT_NO_FATAL_FAILURE(linkBoth());
    EXPECT_FALSE(sleeper->hung);
    const std::string spid = side->peer().setup().spid;
    // Both runs ended well: the first back to its caller with its key, the second back to the reader.
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    EXPECT_TRUE(result.getAuthKey());
    EXPECT_EQ(scanned.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    ASSERT_FALSE(io->finished.empty());
    ASSERT_FALSE(scannerIo->finished.empty());
    EXPECT_EQ(io->finished.back(), VornCoreMessageCode::OK);
    EXPECT_EQ(scannerIo->finished.back(), VornCoreMessageCode::OK);
    EXPECT_EQ(secondGone, std::nullopt);

    // The second installation's personal code was asked for once, there; the first one's never.
    EXPECT_EQ(count(scannerLog, "verifyLocalFactor "), 1) << ::testing::PrintToString(scannerLog);
    EXPECT_TRUE(logged(scannerLog, "verifyLocalFactor PF " + spid));
    EXPECT_EQ(count(factorLog, "verifyLocalFactor "), 0) << ::testing::PrintToString(factorLog);
    // Each side took the verification as confirmed once the other had: the first on the
    // relayed "COR", the second on the server's "COR" after the first had closed.
    EXPECT_EQ(count(factorLog, "confirmLfVerificationSuccess"), 1);
    EXPECT_EQ(count(scannerLog, "confirmLfVerificationSuccess"), 1);
    EXPECT_TRUE(firstClosed);

    // What each side told the server: the first confirmed the room without a factor of its
    // own, the second reported its factor's outcome.
    bool firstCor = false;
    bool firstLf = false;
    for (const auto& record : sentBy(Side::PRIMARY)) {
        firstCor = firstCor || hasLine(record, "Return_Status=COR");
        firstLf = firstLf || std::any_of(record.begin(), record.end(),
                                         [](const std::string& line) { return line.rfind("Prof_LfStatus=", 0) == 0; });
    }
    EXPECT_TRUE(firstCor);
    EXPECT_FALSE(firstLf);
    bool secondReport = false;
    for (const auto& record : sentBy(Side::SECONDARY)) {
        secondReport = secondReport || (hasLine(record, "Return_Status=COR") && hasLine(record, "Prof_LfStatus=OK"));
    }
    EXPECT_TRUE(secondReport);
    EXPECT_EQ(secondOutcome, std::optional<std::string>("COR"));

    // Nothing became a replica: no replica factor, no replica server, no shared secret,
    // no identity made in place; the second keeps the identity it had.
    expectNoReplica();

    // After saving and reloading, each identity file holds its own identity and no replica.
    for (VornCoreInMemoryStore* live : {store.get(), scannerStore.get()}) {
        test::SavedIdentityFile file(*live);
        EXPECT_EQ(identityUid(file.store()), identityUid(*live));
        EXPECT_FALSE(file.memory().getReplicaVuxSpid());
        EXPECT_TRUE(file.memory().getReplicaType() == ReplicaType::REPLICA_TYPE_UNKNOWN ||
                    file.memory().getReplicaType() == ReplicaType::REPLICA_TYPE_NONE);
        EXPECT_EQ(file.replicaReference(spid), "none");
        EXPECT_FALSE(file.memory().getVornSharedSecret());
    }
}

// What the second installation's personal code answers decides how both sides end.
struct FactorCase {
    const char* name;
    VornReturnCode factor;
    // What the second reports to the server, and the factor status beside it.
    const char* reported;
    const char* lfStatus;
};
void PrintTo(const FactorCase& c, std::ostream* os) { *os << c.name; }

class VerificationOutcome : public LocalLinkVerificationOverLoopback,
                            public ::testing::WithParamInterface<FactorCase> {};

TEST_P(VerificationOutcome, TheSecondInstallationsFactorDecidesBothEnds) {
    const FactorCase& c = GetParam();
    scannerFactors.verify["PF"] = c.factor;
    ASSERT_NO_FATAL_FAILURE(linkBoth());
    EXPECT_FALSE(sleeper->hung);
    const bool good = c.factor == VornReturnCode::VORN_RC_OK;
    expectVerifiedOnSecond(c.reported, c.lfStatus, good);
    // Only a right code confirms the verification, on both sides; otherwise the first
    // ends on the relayed failure without closing.
    EXPECT_EQ(count(factorLog, "confirmLfVerificationSuccess"), good ? 1 : 0) << ::testing::PrintToString(factorLog);
    EXPECT_EQ(count(scannerLog, "confirmLfVerificationSuccess"), good ? 1 : 0) << ::testing::PrintToString(scannerLog);
    EXPECT_EQ(firstClosed, good);
    // Whatever the answer, nothing became a replica.
    expectNoReplica();
}

INSTANTIATE_TEST_SUITE_P(
    ByFactorAnswer, VerificationOutcome,
    ::testing::Values(FactorCase{"Right", VornReturnCode::VORN_RC_OK, "COR", "OK"},
                      FactorCase{"Wrong", VornReturnCode::VORN_RC_KO, "KO", "KO"},
                      FactorCase{"Locked", VornReturnCode::VORN_RC_LLF, "LLF", "LLF"},
                      FactorCase{"Cancelled", VornReturnCode::VORN_RC_NAU, "NAU", "NAU"}),
    [](const ::testing::TestParamInfo<FactorCase>& info) { return std::string(info.param.name); });

// The other pairing: the first is told "SecondaryVerification" and waits, the
// second is told "PrimaryVerification" and verifies its code in its rounds;
// the server tells the first "AU" for the second's "COR" and "BLR" for its "KO".
// A wrong code once ended the second's run as a success, because the answer
// to its failure report reset the run's status.
class SwappedVerificationOutcome : public LocalLinkVerificationOverLoopback,
                                   public ::testing::WithParamInterface<FactorCase> {};

TEST_P(SwappedVerificationOutcome, TheSecondInstallationsFactorDecidesBothEnds) {
    const FactorCase& c = GetParam();
    swapped = true;
    direction = ObjParam::VOMP_SECONDARY_VERIFICATION;
    scannerFactors.verify["PF"] = c.factor;
    ASSERT_NO_FATAL_FAILURE(linkBoth());
    EXPECT_FALSE(sleeper->hung);
    const bool good = c.factor == VornReturnCode::VORN_RC_OK;
    expectVerifiedOnSecond(c.reported, c.lfStatus, good);
    // Only a good link takes the second's success end.
    EXPECT_EQ(count(scannerLog, "doPreparedSyncLf"), good ? 1 : 0) << ::testing::PrintToString(scannerLog);
    EXPECT_EQ(count(scannerLog, "setReplicaHomeVux "), good ? 1 : 0);
    // The first withdraws what the link gave it only after a failure; nothing else of a replica.
    expectNoReplica(good ? 0 : 1);
}


INSTANTIATE_TEST_SUITE_P(
    ByFactorAnswer, SwappedVerificationOutcome,
    ::testing::Values(FactorCase{"Right", VornReturnCode::VORN_RC_OK, "COR", "OK"},
                      FactorCase{"Wrong", VornReturnCode::VORN_RC_KO, "KO", "KO"}),
    [](const ::testing::TestParamInfo<FactorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::test
