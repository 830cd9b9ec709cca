// A program of its own: the freed-block watch replaces the global
// allocation functions.
#include <gtest/gtest.h>

#include "../../foundation/bytes/FreedBlockWatch.h"
#include "core/protocol/VornCoreSchnorr.h"

namespace vorn {
namespace {

using namespace freed_watch;

Bytes key(const std::uint8_t* marker, std::size_t padding) {
    Bytes out;
    out.reserve(kMarkerSize + padding);
    out.assign(marker, marker + kMarkerSize);
    out.resize(kMarkerSize + padding, 0x01);
    return out;
}

// A session key replaced in a derivation result, by its setter or by an
// assignment of a whole new result, leaves neither key in a block given
// back, whether the new key fits the old buffer or needs a larger one.
TEST(KdfFreedSecrets, AReplacedSessionKeyIsWipedBeforeItsBlockGoes) {
    struct Row {
        const char* name;
        bool assignWhole;
        std::size_t newPadding;
    } rows[] = {
        {"setter, same size", false, 0},
        {"setter, larger", false, 4096},
        {"assignment, same size", true, 0},
        {"assignment, larger", true, 4096},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freedWithOld = 0;
        freedWithNew = 0;
        watching = true;
        {
            VornCoreSchnorr::KDF kdf;
            kdf.setSessionKey(key(kOld, 0));
            if (row.assignWhole) {
                VornCoreSchnorr::KDF next;
                next.setSessionKey(key(kNew, row.newPadding));
                kdf = next;
            } else {
                kdf.setSessionKey(key(kNew, row.newPadding));
            }
            ASSERT_TRUE(kdf.getSessionKey().has_value());
            EXPECT_EQ(kdf.getSessionKey()->size(), kMarkerSize + row.newPadding);
        }
        watching = false;
        EXPECT_EQ(freedWithOld.load(), 0);
        EXPECT_EQ(freedWithNew.load(), 0);
    }
}

}  // namespace
}  // namespace vorn
