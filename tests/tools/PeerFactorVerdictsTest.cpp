#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PeerCrypto.h"
#include "PeerFactorVerdicts.h"
#include "core/records/VornCoreSecurityProfile.h"

namespace vorn {
namespace {

using Verdict = PeerFactorVerdicts::Verdict;
constexpr AuthVectorType kItem = AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;

VornCoreSecurityProfile profile() {
    VornCoreSecurityProfile p;
    p.setMethodIndex(APTypeName::AP_6_UKP3);
    p.setHmacAlgorithmName(std::string("HmacSHA256"));
    p.setHashAlgorithm(std::string("SHA-256"));
    p.setSignatureCodingName(std::string("UTF-8"));
    return p;
}

std::string statusText(const PeerParameter& parameter) {
    return parameter.value ? std::string(parameter.value->begin(), parameter.value->end()) : std::string();
}

// A client whose factor is locked sends "LLF" in the value's place: the
// server takes it as a locked report and tells it back as "LLF", a wrong
// value as "KO", the kept secret as "OK".
TEST(PeerFactorVerdicts, ALockedReportIsAnsweredLockedAndAWrongValueKO) {
    const VornCoreSecurityProfile p = profile();
    const Bytes session(32, 0x11);
    const Bytes secret{1, 2, 3, 4};
    const std::vector<PeerFactorReference> references{{kItem, 7, secret}};
    struct Row {
        const char* name;
        Bytes mac;
        PeerSetup::Outcome outcome;
        const char* status;
    };
    const Row rows[] = {
        {"locked", PeerCrypto::sessionMac(Bytes{'L', 'L', 'F'}, session, p), PeerSetup::Outcome::LOCKED, "LLF"},
        {"wrong", PeerCrypto::sessionMac(Bytes{9, 9, 9, 9}, session, p), PeerSetup::Outcome::FAILURE, "KO"},
        {"proved", PeerCrypto::sessionMac(secret, session, p), PeerSetup::Outcome::SUCCESS, "OK"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(kItem);
        vector->setSecondaryIndex(7);
        vector->setAuthValue(row.mac);
        std::vector<Verdict> verdicts;
        const auto returned = PeerFactorVerdicts::judge(references, {vector}, session, p, verdicts);
        ASSERT_EQ(returned.size(), 1u);
        EXPECT_EQ(returned[0].outcome, row.outcome);
        ASSERT_EQ(verdicts.size(), 1u);
        EXPECT_EQ(statusText(PeerFactorVerdicts::statusParameter(verdicts[0])), row.status);
    }
}

// The server's page for a refused exchange counts the wrong codes of its
// reference since the last proof; a locked report entered no code and is
// not one of them.
TEST(PeerFactorVerdicts, LockedReportsAreNotCountedAsWrongCodesInARow) {
    const Bytes a{1}, b{2}, c{3}, d{4}, e{5};
    const std::vector<Verdict> verdicts{
        {kItem, 7, false, a},
        {kItem, 7, true, b},         // a proof starts the count again
        {kItem, 7, false, c},
        {kItem, 7, false, d, true},  // locked
        {kItem, 8, false, e},        // another reference
        {kItem, 7, false, Bytes{6}},
    };
    EXPECT_EQ(PeerFactorVerdicts::refusal(verdicts, Bytes{6}),
              std::optional<std::string>("The personal code is wrong. Wrong codes in a row: 2."));
    EXPECT_EQ(PeerFactorVerdicts::refusal(verdicts, c),
              std::optional<std::string>("The personal code is wrong. Wrong codes in a row: 1."));
    EXPECT_EQ(PeerFactorVerdicts::refusal(verdicts, d),
              std::optional<std::string>("The personal code is locked on the device after too many wrong codes."));
    EXPECT_EQ(PeerFactorVerdicts::refusal(verdicts, b), std::nullopt);
    EXPECT_EQ(PeerFactorVerdicts::refusal(verdicts, Bytes{42}), std::nullopt);
}

}  // namespace
}  // namespace vorn
