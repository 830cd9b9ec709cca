#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/protocol/VornReturnCode.h"
#include "ResultEnumTestSupport.h"

namespace vorn {
namespace {

static_assert(!testing::TakesNullPointer<VornReturnCode>);

TEST(VornReturnCodeTest, ListShape) {
    const auto all = VornReturnCode::values();
    ASSERT_EQ(all.size(), 146u);
    EXPECT_EQ(all.front(), VornReturnCode::VORN_RC_UNKNOWN);
    // The local link's "no local connection" code follows the server codes.
    EXPECT_EQ(all.back(), VornReturnCode::VORN_RC_SPE);

    std::map<std::string, int> families;
    std::map<std::size_t, int> lengths;
    int withoutNumber = 0;
    for (const VornReturnCode code : all) {
        const std::string_view name = code.name();
        families[std::string(name.substr(0, name.find('_', name.find('_') + 1)))]++;
        const std::string_view wire = code.getValue();
        lengths[wire.size()]++;
        for (const char c : wire) {
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << name;
        }
        withoutNumber += code.getOldValue() == -100 ? 1 : 0;
    }
    EXPECT_EQ(families, (std::map<std::string, int>{{"VORN_RC", 70}, {"VUX_RC", 68}, {"VORN_CC", 8}}));
    EXPECT_EQ(lengths, (std::map<std::size_t, int>{{2, 14}, {3, 118}, {4, 5}, {6, 7}, {7, 2}}));
    EXPECT_EQ(withoutNumber, 64);
}

TEST(VornReturnCodeTest, LegacyNumbersCoverTheOldNumbering) {
    // Every number from 0 to 79 is held except 10 and 15; only 67, 74 and 75 twice.
    std::map<std::int32_t, int> held;
    for (const VornReturnCode code : VornReturnCode::values()) {
        if (code.getOldValue() != -100) {
            held[code.getOldValue()]++;
        }
    }
    for (std::int32_t n = -1; n <= 79; ++n) {
        SCOPED_TRACE(n);
        const int expected = (n == 10 || n == 15) ? 0 : (n == 67 || n == 74 || n == 75) ? 2 : 1;
        EXPECT_EQ(held.count(n) ? held[n] : 0, expected);
    }
    EXPECT_EQ(held.begin()->first, -1);
    EXPECT_EQ(held.rbegin()->first, 79);
}

TEST(VornReturnCodeTest, PositionsCodesAndNumbersAtEveryBlockEdge) {
    // The first and last constant of each declaration block and of each run of
    // legacy numbers, as position, constant, wire code and legacy number.
    struct Row {
        int position;
        VornReturnCode constant;
        std::string_view wire;
        std::int32_t oldValue;
    } rows[] = {
        {0, VornReturnCode::VORN_RC_UNKNOWN, "UNKNOWN", -1},
        {10, VornReturnCode::VORN_RC_VI, "VI", 9},
        {11, VornReturnCode::VORN_RC_USSP, "USSP", 11},
        {14, VornReturnCode::VORN_RC_NER, "NER", 14},
        {15, VornReturnCode::VORN_RC_NAU, "NAU", 16},
        {19, VornReturnCode::VORN_RC_SVE, "SVE", 20},
        {20, VornReturnCode::VORN_RC_EOP, "EOP", 67},
        {26, VornReturnCode::VORN_RC_DLV, "DLV", 73},
        {27, VornReturnCode::VORN_RC_NAP, "NAP", 21},
        {28, VornReturnCode::VORN_RC_KO, "KO", 34},
        {29, VornReturnCode::VORN_RC_CNS, "CNS", 39},
        {30, VornReturnCode::VUX_RC_UU, "UU", 22},
        {41, VornReturnCode::VUX_RC_NSA, "NSA", 33},
        {42, VornReturnCode::VUX_RC_PNP, "VPNP", 35},
        {43, VornReturnCode::VUX_RC_NS, "NS", 36},
        {45, VornReturnCode::VUX_RC_LI, "LI", 38},
        {46, VornReturnCode::VUX_RC_DMR, "DMR", 40},
        {52, VornReturnCode::VUX_RC_MCT, "MCT", 46},
        {53, VornReturnCode::VUX_RC_MRR, "MRR", -100},
        {54, VornReturnCode::VUX_RC_NFM, "NFM", -100},
        {55, VornReturnCode::VUX_RC_SLP, "SLP", 47},
        {58, VornReturnCode::VUX_RC_BKA, "BKA", 50},
        {59, VornReturnCode::VUX_RC_SLP_TLS, "SPT", -100},
        {65, VornReturnCode::VUX_RC_DLQ_CERT3, "DQC3", -100},
        {66, VornReturnCode::VUX_RC_BIM, "BIM", 51},
        {68, VornReturnCode::VUX_RC_UBM, "UBM", 53},
        {69, VornReturnCode::VUX_RC_MAD, "MAD", 54},
        {70, VornReturnCode::VUX_RC_BTO, "BTO", 55},
        {71, VornReturnCode::VUX_RC_PCD, "PCD", 56},
        {72, VornReturnCode::VUX_RC_ADM, "ADM", 57},
        {73, VornReturnCode::VUX_RC_AAF, "AAF", 76},
        {75, VornReturnCode::VUX_RC_ACI, "ACI", 78},
        {76, VornReturnCode::VORN_RC_LLF, "LLF", 58},
        {81, VornReturnCode::VORN_RC_DLI, "DLI", 63},
        {82, VornReturnCode::VORN_RC_NLF, "NLF", 79},
        {83, VornReturnCode::VORN_RC_ICF, "ICF", 64},
        {84, VornReturnCode::VORN_RC_NTE, "NTE", 65},
        {86, VornReturnCode::VORN_RC_PNA, "PNA", 67},
        {87, VornReturnCode::VUX_RC_HCM, "HCM", 74},
        {88, VornReturnCode::VUX_RC_HCD, "HCD", 75},
        {89, VornReturnCode::VORN_RC_SUV, "SUV", -100},
        {105, VornReturnCode::VORN_RC_RLI, "RLI", -100},
        {106, VornReturnCode::VORN_RC_REP, "REP", -100},
        {108, VornReturnCode::VORN_RC_REV, "REV", -100},
        {109, VornReturnCode::VORN_RC_NIL, "NIL", -100},
        {111, VornReturnCode::VORN_RC_NOL, "NOL", -100},
        {112, VornReturnCode::VORN_RC_LCI, "LCI", -100},
        {113, VornReturnCode::VORN_RC_FAD, "FAD", -100},
        {114, VornReturnCode::VUX_RC_HAR, "HAR", -100},
        {115, VornReturnCode::VORN_RC_PIR, "PIR", -100},
        {116, VornReturnCode::VUX_RC_RIM, "RIM", -100},
        {117, VornReturnCode::VUX_RC_RBE, "RBE", -100},
        {118, VornReturnCode::VORN_RC_NBR, "NBR", -100},
        {119, VornReturnCode::VORN_RC_IHE, "IHE", -100},
        {120, VornReturnCode::VORN_RC_RHE, "RHE", -100},
        {121, VornReturnCode::VORN_RC_RHM, "RHM", -100},
        {122, VornReturnCode::VUX_RC_RFM, "RFM", -100},
        {125, VornReturnCode::VUX_RC_RRF, "RRF", -100},
        {126, VornReturnCode::VORN_CC_CLOSE_VORN, "CC_CLV", -100},
        {133, VornReturnCode::VORN_CC_OPEN_INTERNAL_SECURED_BROWSER, "CC_OISB", -100},
        {134, VornReturnCode::VUX_RC_ORM, "ORM", 74},
        {135, VornReturnCode::VUX_RC_ORE, "ORE", 75},
        {136, VornReturnCode::VUX_RC_PNE, "PNE", -100},
        {138, VornReturnCode::VUX_RC_PNR, "PNR", -100},
        {139, VornReturnCode::VUX_RC_SPM, "SPM", -100},
        {144, VornReturnCode::VUX_RC_SRU, "SRU", -100},
        {145, VornReturnCode::VORN_RC_SPE, "SPE", -100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.constant.name()));
        EXPECT_EQ(row.constant.ordinal(), row.position);
        EXPECT_EQ(row.constant.getValue(), row.wire);
        EXPECT_EQ(row.constant.getOldValue(), row.oldValue);
    }
}

TEST(VornReturnCodeTest, WireCodesAndNumbersInDeclarationOrder) {
    // The whole wire vocabulary, position by position: a changed letter or a
    // moved constant breaks peers and the signed transcript.
    const std::string_view codes[] = {
        "UNKNOWN", "OK", "ERR", "UV", "USP", "DI", "UPR", "CR", "UI", "MI", "VI", "USSP", "NEO", "UOP",
        "NER", "NAU", "NU", "NTD", "DR", "SVE", "EOP", "LFM", "URM", "BLR", "COR", "WFC", "DLV", "NAP", "KO",
        "CNS", "UU", "UUS", "UTL", "DLN", "UCC", "NOP", "STO", "PTO", "UIL", "ILM", "ISE", "NSA", "VPNP",
        "NS", "CTO", "LI", "DMR", "UMR", "CMR", "MRC", "AU", "MET", "MCT", "MRR", "NFM", "SLP", "DLQ", "PIS",
        "BKA", "SPT", "DQT", "WBK", "DQC", "DQC0", "DQC2", "DQC3", "BIM", "BEE", "UBM", "MAD", "BTO", "PCD",
        "ADM", "AAF", "PAF", "ACI", "LLF", "ULF", "SLS", "ALF", "ULT", "DLI", "NLF", "ICF", "NTE", "SCE",
        "PNA", "HCM", "HCD", "SUV", "OPV", "USF", "BLS", "UTR", "GRR", "DGR", "LRD", "WLF", "DBI", "DAI",
        "UFO", "ASE", "RSE", "DSV", "FLS", "RLI", "REP", "IDP", "REV", "NIL", "IFF", "NOL", "LCI", "FAD",
        "HAR", "PIR", "RIM", "RBE", "NBR", "IHE", "RHE", "RHM", "RFM", "RFE", "RFC", "RRF", "CC_CLV",
        "CC_SCM", "CC_OUR", "CC_BQR", "CC_BCL", "CC_CVG", "CC_OIB", "CC_OISB", "ORM", "ORE", "PNE", "PNM",
        "PNR", "SPM", "SVE", "SDO", "WSN", "STN", "SRU", "SPE"};
    const std::int32_t numbers[] = {
        -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 20, 67, 68, 69, 70, 71, 72, 73, 21,
        34, 39, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 40, 41, 42, 43, 44, 45, 46,
        -100, -100, 47, 48, 49, 50, -100, -100, -100, -100, -100, -100, -100, 51, 52, 53, 54, 55, 56, 57, 76,
        77, 78, 58, 59, 60, 61, 62, 63, 79, 64, 65, 66, 67, 74, 75, -100, -100, -100, -100, -100, -100, -100,
        -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100,
        -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100,
        -100, -100, -100, -100, 74, 75, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100};
    const auto all = VornReturnCode::values();
    ASSERT_EQ(all.size(), std::size(codes));
    ASSERT_EQ(all.size(), std::size(numbers));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(std::string(all[i].name()));
        EXPECT_EQ(all[i].getValue(), codes[i]);
        EXPECT_EQ(all[i].getOldValue(), numbers[i]);
    }
}

TEST(VornReturnCodeTest, EveryWireCodeMapsBackIgnoringCase) {
    // "SVE" is held twice; the server's status resolves to the client's code.
    testing::expectEveryValueMapsBack<VornReturnCode>(
        [](VornReturnCode c) { return std::optional<std::string_view>(c.getValue()); },
        {{VornReturnCode(VornReturnCode::VUX_RC_SVE).ordinal(),
          VornReturnCode(VornReturnCode::VORN_RC_SVE).ordinal()}});
}

TEST(VornReturnCodeTest, CreateCases) {
    struct Row {
        const char* name;
        std::optional<std::string_view> code;
        VornReturnCode expected;
    } rows[] = {
        // fallbacks
        {"absent", std::nullopt, VornReturnCode::VORN_RC_UNKNOWN},
        {"empty", "", VornReturnCode::VORN_RC_UNKNOWN},
        {"leading blank", " OK", VornReturnCode::VORN_RC_UNKNOWN},
        {"trailing blank", "OK ", VornReturnCode::VORN_RC_UNKNOWN},
        {"constant name", "VORN_RC_OK", VornReturnCode::VORN_RC_UNKNOWN},
        {"the unknown code itself", "unknown", VornReturnCode::VORN_RC_UNKNOWN},
        {"embedded NUL", std::string_view("OK\0", 3), VornReturnCode::VORN_RC_UNKNOWN},
        {"non-ASCII look-alike", "\xD0\x9EK", VornReturnCode::VORN_RC_UNKNOWN},
        // case folding
        {"upper", "OK", VornReturnCode::VORN_RC_OK},
        {"lower", "ok", VornReturnCode::VORN_RC_OK},
        {"mixed", "oK", VornReturnCode::VORN_RC_OK},
        {"lower final command", "cc_oisb", VornReturnCode::VORN_CC_OPEN_INTERNAL_SECURED_BROWSER},
        {"lower with digit", "dqc0", VornReturnCode::VUX_RC_DLQ_CERT0},
        {"four letters", "vpnp", VornReturnCode::VUX_RC_PNP},
        // the shared code
        {"SVE goes to the first holder", "SVE", VornReturnCode::VORN_RC_SVE},
        {"sve likewise", "sve", VornReturnCode::VORN_RC_SVE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VornReturnCode::create(row.code), row.expected);
    }
    EXPECT_EQ(VornReturnCode(VornReturnCode::VORN_RC_SVE).ordinal(), 19);
}

TEST(VornReturnCodeTest, NamedLegacyNumbers) {
    struct Row {
        VornReturnCode constant;
        std::int32_t oldValue;
    } rows[] = {
        {VornReturnCode::VORN_RC_UNKNOWN, -1},
        {VornReturnCode::VORN_RC_OK, 0},
        {VornReturnCode::VORN_RC_ERR, 1},  // the reason stored in the login history
        {VornReturnCode::VORN_RC_USSP, 11},
        {VornReturnCode::VORN_RC_NLF, 79},
        {VornReturnCode::VORN_RC_EOP, 67},
        {VornReturnCode::VORN_RC_PNA, 67},
        {VornReturnCode::VUX_RC_WAIT_FOR_BINDING_KEY_TLS, -100},
        {VornReturnCode::VUX_RC_SRU, -100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.constant.name()));
        EXPECT_EQ(row.constant.getOldValue(), row.oldValue);
    }
}

TEST(VornReturnCodeTest, TextFormIsTheName) {
    const VornReturnCode ok = VornReturnCode::VORN_RC_OK;
    EXPECT_EQ(ok.toString(), "VORN_RC_OK");
    EXPECT_EQ(ok.getValue(), "OK");
}

TEST(VornReturnCodeTest, ValuesIsAFreshList) {
    auto first = VornReturnCode::values();
    first[0] = VornReturnCode::VORN_RC_OK;
    first[19] = VornReturnCode::VUX_RC_SVE;
    EXPECT_EQ(VornReturnCode::values()[0], VornReturnCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(VornReturnCode::create("nonsense"), VornReturnCode::VORN_RC_UNKNOWN);
    EXPECT_EQ(VornReturnCode::create("SVE"), VornReturnCode::VORN_RC_SVE);
}

}  // namespace
}  // namespace vorn
