#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "RecordingIOEnv.h"
#include "TestRunDriver.h"
#include "core/run/VornCoreEngine.h"

namespace vorn {
namespace {

using MsgCode = VornCoreMessageCode;
using RetCode = VornReturnCode;

// What a run tells the user at its end: a failure the run knows more of
// takes the place of the general error or of a refusal, never of a message
// the run's own status already has.
TEST(VornCoreEngineMessage, AFailureMessageReplacesOnlyTheGeneralOnes) {
    struct Row {
        const char* name;
        RetCode status;
        std::optional<MsgCode> failure;
        MsgCode shown;
    } rows[] = {
        {"the general error", RetCode::VORN_RC_KO, MsgCode::WRONG_PERSONAL_CODE, MsgCode::WRONG_PERSONAL_CODE},
        {"a refusal", RetCode::VORN_RC_NAU, MsgCode::CHANGE_REFUSED, MsgCode::CHANGE_REFUSED},
        {"an unknown status", RetCode::VORN_RC_UNKNOWN, MsgCode::INVALID_TEXT, MsgCode::INVALID_TEXT},
        {"an invalid identity", RetCode::VORN_RC_UI, MsgCode::WRONG_PERSONAL_CODE, MsgCode::UNVALID_ID},
        {"a network error", RetCode::VORN_RC_NTE, MsgCode::CHANGE_REFUSED, MsgCode::NETWORK_ERROR},
        {"a missing identity", RetCode::VORN_RC_MI, MsgCode::INVALID_TEXT, MsgCode::MISSING_IDENTITY},
        {"a success", RetCode::VORN_RC_OK, MsgCode::WRONG_PERSONAL_CODE, MsgCode::OK},
        {"no failure", RetCode::VORN_RC_KO, std::nullopt, MsgCode::KO},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto store = std::make_shared<VornCoreInMemoryStore>();
        auto io = std::make_shared<test::RecordingIOEnv>();
        test::TestRunDriver driver(store, io, nullptr);
        VornCoreEngine& engine = driver.engine();
        engine.setStatusVorn(row.status);
        if (row.failure) {
            engine.setFailureMessage(*row.failure);
        }
        EXPECT_EQ(engine.getVornMessage(), row.shown);
    }
}

}  // namespace
}  // namespace vorn
