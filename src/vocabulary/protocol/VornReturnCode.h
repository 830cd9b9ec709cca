#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The outcome of a run, a step, an object method or a local-factor operation,
// the statuses servers report and the final commands. The wire code is the
// only form that crosses the wire or enters records and the signed transcript,
// so every code is kept letter for letter. "SVE" is held twice; lookups find
// the first. The number is the legacy numbering, -100 where there is none.
#define VORN_RETURN_CODE_ROWS(X)                              \
    X(VORN_RC_UNKNOWN, "UNKNOWN", -1)                         \
    X(VORN_RC_OK, "OK", 0)                                    \
    X(VORN_RC_ERR, "ERR", 1)                                  \
    X(VORN_RC_UV, "UV", 2)                                    \
    X(VORN_RC_USP, "USP", 3)                                  \
    X(VORN_RC_DI, "DI", 4)                                    \
    X(VORN_RC_UPR, "UPR", 5)                                  \
    X(VORN_RC_CR, "CR", 6)                                    \
    X(VORN_RC_UI, "UI", 7)                                    \
    X(VORN_RC_MI, "MI", 8)                                    \
    X(VORN_RC_VI, "VI", 9)                                    \
    X(VORN_RC_USSP, "USSP", 11)                               \
    X(VORN_RC_NEO, "NEO", 12)                                 \
    X(VORN_RC_UOP, "UOP", 13)                                 \
    X(VORN_RC_NER, "NER", 14)                                 \
    X(VORN_RC_NAU, "NAU", 16)                                 \
    X(VORN_RC_NU, "NU", 17)                                   \
    X(VORN_RC_NTD, "NTD", 18)                                 \
    X(VORN_RC_DR, "DR", 19)                                   \
    X(VORN_RC_SVE, "SVE", 20)                                 \
    X(VORN_RC_EOP, "EOP", 67)                                 \
    X(VORN_RC_LFM, "LFM", 68)                                 \
    X(VORN_RC_URM, "URM", 69)                                 \
    X(VORN_RC_BLR, "BLR", 70)                                 \
    X(VORN_RC_COR, "COR", 71)                                 \
    X(VORN_RC_WFC, "WFC", 72)                                 \
    X(VORN_RC_DLV, "DLV", 73)                                 \
    X(VORN_RC_NAP, "NAP", 21)                                 \
    X(VORN_RC_KO, "KO", 34)                                   \
    X(VORN_RC_CNS, "CNS", 39)                                 \
    X(VUX_RC_UU, "UU", 22)                                    \
    X(VUX_RC_UUS, "UUS", 23)                                  \
    X(VUX_RC_UTL, "UTL", 24)                                  \
    X(VUX_RC_DLN, "DLN", 25)                                  \
    X(VUX_RC_UCC, "UCC", 26)                                  \
    X(VUX_RC_NOP, "NOP", 27)                                  \
    X(VUX_RC_STO, "STO", 28)                                  \
    X(VUX_RC_PTO, "PTO", 29)                                  \
    X(VUX_RC_UIL, "UIL", 30)                                  \
    X(VUX_RC_ILM, "ILM", 31)                                  \
    X(VUX_RC_ISE, "ISE", 32)                                  \
    X(VUX_RC_NSA, "NSA", 33)                                  \
    X(VUX_RC_PNP, "VPNP", 35)                                 \
    X(VUX_RC_NS, "NS", 36)                                    \
    X(VUX_RC_CTO, "CTO", 37)                                  \
    X(VUX_RC_LI, "LI", 38)                                    \
    X(VUX_RC_DMR, "DMR", 40)                                  \
    X(VUX_RC_UMR, "UMR", 41)                                  \
    X(VUX_RC_CMR, "CMR", 42)                                  \
    X(VUX_RC_MRC, "MRC", 43)                                  \
    X(VORN_RC_AU, "AU", 44)                                   \
    X(VUX_RC_MET, "MET", 45)                                  \
    X(VUX_RC_MCT, "MCT", 46)                                  \
    X(VUX_RC_MRR, "MRR", -100)                                \
    X(VUX_RC_NFM, "NFM", -100)                                \
    X(VUX_RC_SLP, "SLP", 47)                                  \
    X(VUX_RC_DLQ, "DLQ", 48)                                  \
    X(VUX_RC_PIS, "PIS", 49)                                  \
    X(VUX_RC_BKA, "BKA", 50)                                  \
    X(VUX_RC_SLP_TLS, "SPT", -100)                            \
    X(VUX_RC_DLQ_TLS, "DQT", -100)                            \
    X(VUX_RC_WAIT_FOR_BINDING_KEY_TLS, "WBK", -100)           \
    X(VUX_RC_DLQ_CERT, "DQC", -100)                           \
    X(VUX_RC_DLQ_CERT0, "DQC0", -100)                         \
    X(VUX_RC_DLQ_CERT2, "DQC2", -100)                         \
    X(VUX_RC_DLQ_CERT3, "DQC3", -100)                         \
    X(VUX_RC_BIM, "BIM", 51)                                  \
    X(VUX_RC_BEE, "BEE", 52)                                  \
    X(VUX_RC_UBM, "UBM", 53)                                  \
    X(VUX_RC_MAD, "MAD", 54)                                  \
    X(VUX_RC_BTO, "BTO", 55)                                  \
    X(VUX_RC_PCD, "PCD", 56)                                  \
    X(VUX_RC_ADM, "ADM", 57)                                  \
    X(VUX_RC_AAF, "AAF", 76)                                  \
    X(VUX_RC_PAF, "PAF", 77)                                  \
    X(VUX_RC_ACI, "ACI", 78)                                  \
    X(VORN_RC_LLF, "LLF", 58)                                 \
    X(VORN_RC_ULF, "ULF", 59)                                 \
    X(VORN_RC_SLS, "SLS", 60)                                 \
    X(VORN_RC_ALF, "ALF", 61)                                 \
    X(VORN_RC_ULT, "ULT", 62)                                 \
    X(VORN_RC_DLI, "DLI", 63)                                 \
    X(VORN_RC_NLF, "NLF", 79)                                 \
    X(VORN_RC_ICF, "ICF", 64)                                 \
    X(VORN_RC_NTE, "NTE", 65)                                 \
    X(VORN_RC_SCE, "SCE", 66)                                 \
    X(VORN_RC_PNA, "PNA", 67)                                 \
    X(VUX_RC_HCM, "HCM", 74)                                  \
    X(VUX_RC_HCD, "HCD", 75)                                  \
    X(VORN_RC_SUV, "SUV", -100)                               \
    X(VORN_RC_OPV, "OPV", -100)                               \
    X(VORN_RC_USF, "USF", -100)                               \
    X(VORN_RC_BLS, "BLS", -100)                               \
    X(VORN_RC_UTR, "UTR", -100)                               \
    X(VORN_RC_GRR, "GRR", -100)                               \
    X(VORN_RC_DGR, "DGR", -100)                               \
    X(VORN_RC_LRD, "LRD", -100)                               \
    X(VORN_RC_WLF, "WLF", -100)                               \
    X(VORN_RC_DBI, "DBI", -100)                               \
    X(VORN_RC_DAI, "DAI", -100)                               \
    X(VORN_RC_UFO, "UFO", -100)                               \
    X(VUX_RC_ASE, "ASE", -100)                                \
    X(VUX_RC_RSE, "RSE", -100)                                \
    X(VORN_RC_DSV, "DSV", -100)                               \
    X(VORN_RC_FLS, "FLS", -100)                               \
    X(VORN_RC_RLI, "RLI", -100)                               \
    X(VORN_RC_REP, "REP", -100)                               \
    X(VORN_RC_IDP, "IDP", -100)                               \
    X(VORN_RC_REV, "REV", -100)                               \
    X(VORN_RC_NIL, "NIL", -100)                               \
    X(VUX_RC_IFF, "IFF", -100)                                \
    X(VORN_RC_NOL, "NOL", -100)                               \
    X(VORN_RC_LCI, "LCI", -100)                               \
    X(VORN_RC_FAD, "FAD", -100)                               \
    X(VUX_RC_HAR, "HAR", -100)                                \
    X(VORN_RC_PIR, "PIR", -100)                               \
    X(VUX_RC_RIM, "RIM", -100)                                \
    X(VUX_RC_RBE, "RBE", -100)                                \
    X(VORN_RC_NBR, "NBR", -100)                               \
    X(VORN_RC_IHE, "IHE", -100)                               \
    X(VORN_RC_RHE, "RHE", -100)                               \
    X(VORN_RC_RHM, "RHM", -100)                               \
    X(VUX_RC_RFM, "RFM", -100)                                \
    X(VUX_RC_RFE, "RFE", -100)                                \
    X(VUX_RC_RFC, "RFC", -100)                                \
    X(VUX_RC_RRF, "RRF", -100)                                \
    X(VORN_CC_CLOSE_VORN, "CC_CLV", -100)                     \
    X(VORN_CC_SEND_VIA_CMD, "CC_SCM", -100)                   \
    X(VORN_CC_OPEN_URL, "CC_OUR", -100)                       \
    X(VORN_CC_BACK_TO_QR, "CC_BQR", -100)                     \
    X(VORN_CC_BACK_TO_CALLER, "CC_BCL", -100)                 \
    X(VORN_CC_CALL_VORN_GUI, "CC_CVG", -100)                  \
    X(VORN_CC_OPEN_INTERNAL_BROWSER, "CC_OIB", -100)          \
    X(VORN_CC_OPEN_INTERNAL_SECURED_BROWSER, "CC_OISB", -100) \
    X(VUX_RC_ORM, "ORM", 74)                                  \
    X(VUX_RC_ORE, "ORE", 75)                                  \
    X(VUX_RC_PNE, "PNE", -100)                                \
    X(VUX_RC_PNM, "PNM", -100)                                \
    X(VUX_RC_PNR, "PNR", -100)                                \
    X(VUX_RC_SPM, "SPM", -100)                                \
    X(VUX_RC_SVE, "SVE", -100)                                \
    X(VUX_RC_SDO, "SDO", -100)                                \
    X(VUX_RC_WSN, "WSN", -100)                                \
    X(VUX_RC_STN, "STN", -100)                                \
    X(VUX_RC_SRU, "SRU", -100)                                \
    X(VORN_RC_SPE, "SPE", -100)

enum class VornReturnCodeId : std::uint8_t { VORN_RETURN_CODE_ROWS(VORN_ENUM_ID) };

class VornReturnCode : public EnumBase<VornReturnCode, VornReturnCodeId> {
public:
    using enum VornReturnCodeId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The wire code; every constant has one.
    std::string_view getValue() const { return *row().value; }
    std::int32_t getOldValue() const { return row().oldValue; }

    // The first constant whose wire code equals `code` ignoring ASCII case,
    // else VORN_RC_UNKNOWN. There is no lookup by legacy number.
    static VornReturnCode create(std::optional<std::string_view> code) { return byValue(code); }
    static VornReturnCode create(std::nullptr_t) = delete;  // an absent text is std::nullopt
};

}  // namespace vorn
