#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorn {

// Which elements of the client's reply parts are written, and which server
// elements are used, from which interface version on: the one place for every
// threshold of the message types. The output version is the run's index of the
// agreed interface version; the SECONDARY_ rows count in the secondary output
// version of an exchange with a secondary server. X(NAME, first, last) with -1
// for an open bound.
#define VORN_OUTPUT_VERSION_RULE_ROWS(X)                                                        \
    /* "securityLevel", "replicaKeyLength", "sessionKeyLength" (sent as 0) of sPar/sParn */     \
    X(SPAR_LEGACY_FIELDS, -1, 9)                                                                \
    /* "idLength", "asymetricKeyLength", "randomStringLength", "authKeyLength",                 \
       "initKeyAgreementAlgorithmName", "sessionCipherTransformationName", "symetricKeyLength", \
       "hmacAlgorithmName", "signatureCodingName" of sPar/sParn */                              \
    X(SPAR_EXTENDED_FIELDS, 2, -1)                                                              \
    /* "vornInputType" of ii1r, ri1r, iu1r, ic1r, rc1r, ie1r, xu1r */                           \
    X(FIRST_REPLY_INPUT_TYPE, 7, -1)                                                            \
    /* "oldUid" of ri1r */                                                                      \
    X(RI1R_OLD_UID, 7, -1)                                                                      \
    /* "mgmtVorn" and "vornInputType" of ii2r, ri2r, iu2r, ic3r, ie2r, xu2r */                  \
    X(SECOND_REPLY_MGMT_AND_INPUT_TYPE, 3, -1)                                                  \
    /* "authenticationVector" of ii2r, ii3r, ri2r, iu2r, ic3r, ie2r, xu2r, xuw */               \
    X(REPLY_AUTHENTICATION_VECTOR, 3, -1)                                                       \
    /* "extObject" of ii2r, ri2r, iu2r, ic2r, ic3r */                                           \
    X(REPLY_EXT_OBJECT, 6, -1)                                                                  \
    /* "authenticationVector" and "newSZ" of ic2r; "newSY" of ic2 used */                       \
    X(CHANGE_NEW_KEY_PROOF, 10, -1)                                                             \
    /* "returnStatus" and "extObject" of ii3/ri3 used; "extObject" of ic3 used;                 \
       "statusSp" of ic2 read by the authentication method */                                   \
    X(SERVER_CLOSE_STATUS_AND_EXT_OBJECT, 6, -1)                                                \
    /* "extObject" of iu2 and ic2 used */                                                       \
    X(USE_EXT_OBJECT_INPUT, 8, -1)                                                              \
    /* "extObject" of ii2 used */                                                               \
    X(INIT_EXT_OBJECT_INPUT, 10, -1)                                                            \
    /* status "UI" alone in iu1r and xu1r for a uid no longer valid */                          \
    X(UNUSABLE_UID_STATUS, -1, 5)                                                               \
    /* the wait delay before each xuw counts milliseconds (seconds below) */                    \
    X(WAIT_DELAY_IN_MILLISECONDS, 7, -1)                                                        \
    /* "authenticationVector" of sxw */                                                         \
    X(SECONDARY_WAIT_AUTHENTICATION_VECTOR, 3, -1)                                              \
    /* "authenticationVector" of sx3 */                                                         \
    X(SECONDARY_PROOF_AUTHENTICATION_VECTOR, 5, -1)

#define VORN_OUTPUT_VERSION_RULE_ID(name, first, last) name,

enum class OutputVersionRule : std::uint8_t { VORN_OUTPUT_VERSION_RULE_ROWS(VORN_OUTPUT_VERSION_RULE_ID) };

class OutputVersionRules {
public:
    struct Row {
        std::string_view name;
        std::int32_t first;  // -1: no lower bound
        std::int32_t last;   // -1: no upper bound
    };

    static std::span<const Row> table();
    static bool applies(OutputVersionRule rule, std::int32_t outputVersion);

    // The pause before an "xuw", in milliseconds, for the delay that the
    // waiting object recorded: no pause for 0 or less, seconds below output
    // version 7. Saturates instead of overflowing.
    static std::int64_t waitDelayMillis(std::int64_t delay, std::int32_t outputVersion);

    // The one rule over both versions of an exchange with a secondary server:
    // an "sx2" reports an identity whose uid is no longer valid by status "UI"
    // alone, unless the run's output version is 6 or more while the
    // secondary output version is below 6.
    static bool secondaryUnusableUidStatus(std::int32_t outputVersion, std::int32_t secondaryOutputVersion);
};

}  // namespace vorn
