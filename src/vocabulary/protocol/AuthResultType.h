#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The types of an authentication result; the numbers run from 0 to 17 after the
// undefined constant. Three strings are also wire names of the object
// vocabulary. Names and strings that no stored format or peer fixes are plain
// placeholders, unique across all constant sets.
#define VORN_AUTH_RESULT_TYPE_ROWS(X)                                        \
    X(ART_UNDEFINED, nullptr, -1)                                            \
    X(ART_1, "art1", 0)                                                      \
    X(ART_2, "art2", 1)                                                      \
    X(ART_3, "art3", 2)                                                      \
    X(ART_4, "art4", 3)                                                      \
    X(ART_5, "art5", 4)                                                      \
    X(ART_6, "art6", 5)                                                      \
    X(ART_7, "art7", 6)                                                      \
    X(ART_8, "art8", 7)                                                      \
    X(ART_9, "art9", 8)                                                      \
    X(ART_10, "art10", 9)                                                    \
    X(ART_INIT_PRIMARY_PERSONAL_FACTOR, "InitPrimaryPersonalFactor", 10)     \
    X(ART_INIT_SECONDARY_PERSONAL_FACTOR, "InitSecondaryPersonalFactor", 11) \
    X(ART_CRYPTO, "Crypto", 12)                                              \
    X(ART_14, "art14", 13)                                                   \
    X(ART_15, "art15", 14)                                                   \
    X(ART_BROWSER_CONTROL, "BrowserControl", 15)                             \
    X(ART_SMS_PROOFING, "SmsProofing", 16)                                   \
    X(ART_AUTHORIZATION, "Authorization", 17)

enum class AuthResultTypeId : std::uint8_t { VORN_AUTH_RESULT_TYPE_ROWS(VORN_ENUM_ID) };

class AuthResultType : public ConstantSet<AuthResultType, AuthResultTypeId> {
public:
    using enum AuthResultTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
