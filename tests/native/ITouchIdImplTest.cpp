/*
 * Checks the biometric login object against a fake of the system's authentication service. The
 * fake keeps the reply function it is given, so a test decides when the answer comes, even after
 * the object is gone. An answer moves the status from 0 to its final value and writes log lines,
 * which are captured and compared whole. Other cases cover how the kind of biometry is worked out
 * from the system version, the reported type and the device model.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../foundation/LogCapture.h"
#include "native/ITouchIdImpl.h"

namespace vorn {
namespace {

// A system evaluation that keeps the reply until the test gives it.
class FakeAuthentication : public LocalAuthentication {
public:
    // The starting values describe a device where everything works; a test changes only the field
    // it is about.
    std::string version = "13.0";
    bool canEvaluate = true;
    std::int32_t type = BIOMETRY_TOUCH_ID;
    // Holds only the latest reply; another evaluation replaces it.
    Reply pending;
    std::vector<std::string> reasons;

    std::string systemVersion() override { return version; }
    bool canEvaluateBiometrics() override { return canEvaluate; }
    std::int32_t biometryType() override { return type; }
    void evaluateBiometrics(const std::string& reason, Reply reply) override {
        reasons.push_back(reason);
        pending = std::move(reply);
    }
};

// What the workflow makes of a final status: verified, rejected, no check.
std::int32_t workflowAnswer(std::int32_t status) {
    // Only two statuses count as a verdict. Any other, such as a cancel at -2 or a prompt still
    // open at 0, becomes 0.
    return status == ITouchId::STATUS_AUTHENTICATED ? 1 : status == ITouchId::STATUS_FAILED ? -1 : 0;
}

TEST(ITouchIdImpl, RepliesBecomeStatusesAndLogLines) {
    const struct {
        bool success;
        std::int32_t code;
        std::int32_t status;
        std::int32_t answer;
        std::vector<std::string> lines;
    } cases[] = {
        {true, 0, 1, 1, {"User is authenticated successfully"}},
        {false, -1, -1, -1, {"Authentication Failed", "Authentication Fails"}},
        {false, -2, -2, 0, {"User pressed Cancel button", "Authentication Fails"}},
        {false, -3, -3, 0, {"User pressed \"Enter Password\"", "Authentication Fails"}},
        {false, -8, -7, 0, {"Touch ID is not configured", "Authentication Fails"}},
        {false, -6, -7, 0, {"Touch ID is not configured", "Authentication Fails"}},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so the comparison below sees only the lines of this reply.
        test::LogCapture log;
        auto system = std::make_shared<FakeAuthentication>();
        ITouchIdImpl touch(system, [] { return std::string("iPhone 8"); });
        EXPECT_EQ(touch.getStatus(), 0);
        touch.authenticate("Confirm the login");
        EXPECT_EQ(touch.getStatus(), 0);  // the prompt is open
        // Asserted and not just expected, because the next step calls it.
        ASSERT_TRUE(system->pending);
        system->pending(c.success, c.code);
        EXPECT_EQ(touch.getStatus(), c.status) << c.code;
        EXPECT_EQ(workflowAnswer(touch.getStatus()), c.answer) << c.code;
        std::vector<std::string> expected;
        for (const auto& line : c.lines) {
            expected.push_back("[KeychainUtil]: " + line + "\n");
        }
        EXPECT_EQ(log.lines(), expected) << c.code;
        EXPECT_EQ(touch.getResult(), std::nullopt);
        EXPECT_EQ(system->reasons, std::vector<std::string>{"Confirm the login"});
    }
}

TEST(ITouchIdImpl, AReplyAfterTheObjectWentIsHarmless) {
    auto system = std::make_shared<FakeAuthentication>();
    {
        // The inner block destroys the object while the fake still holds its reply. No model
        // function is given, and asking for the prompt does not need one.
        ITouchIdImpl touch(system, nullptr);
        touch.authenticate("x");
    }
    ASSERT_TRUE(system->pending);
    EXPECT_EQ(system->reasons, std::vector<std::string>{"x"});
    // The late reply lands in the status the reply owns, not in the gone
    // object (the sanitizers see any touch of it), and is handled as any reply.
    test::LogCapture log;
    system->pending(true, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[KeychainUtil]: User is authenticated successfully\n"});
}

TEST(ITouchIdImpl, BiometryTypeFromTheReportElseTheModelList) {
    const struct {
        std::int32_t reported;
        const char* version;
        const char* model;
        std::int32_t type;
    } cases[] = {
        {0, "11.0", "iPhone XS MAX", 2},
        {0, "12.4.1", "iPhone X", 2},
        {0, "11.0", "iPhone XR", 2},
        {0, "11.0", "iPhone 11 Pro", 1},  // later Face ID models are not on the list
        {0, "10.3", "iPhone XS MAX", 1},
        {0, "10.3", "iPhone 8", 1},
        {0, "11.0", "iphone x", 1},
        {2, "10.3", "iPhone 8", 2},
        {1, "13.0", "iPhone X", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ITouchIdImpl::biometryTypeOf(c.reported, c.version, c.model), c.type)
            << c.reported << " " << c.version << " " << c.model;
    }
}

TEST(ITouchIdImpl, SupportAndTheReportedType) {
    auto system = std::make_shared<FakeAuthentication>();
    std::string model = "iPhone 8";
    // Captures the model by reference, so the test owns the text and must keep it alive as long as
    // the object.
    ITouchIdImpl touch(system, [&] { return model; });
    // The type is read by isSupported and only remembered here, so each change to the fake below
    // needs a new isSupported call before it shows.
    EXPECT_EQ(touch.getBiometryType(), 1);  // nothing read yet
    system->type = LocalAuthentication::BIOMETRY_FACE_ID;
    EXPECT_TRUE(touch.isSupported());
    EXPECT_EQ(touch.getBiometryType(), 2);  // whatever the model
    system->version = "11.0";                // before 11.0.1 the type is not read
    EXPECT_TRUE(touch.isSupported());
    // The fake still reports 2, but at 11.0 that is not read, and "iPhone 8" is not on the model
    // list, so the answer goes back to 1.
    EXPECT_EQ(touch.getBiometryType(), 1);
    system->version = "7.1";
    EXPECT_FALSE(touch.isSupported());
    // Put back to a good version, so the next refusal can come only from canEvaluate.
    system->version = "13.0";
    system->canEvaluate = false;
    EXPECT_FALSE(touch.isSupported());
    // Without a system service the answer is a plain no, not a crash.
    EXPECT_EQ(ITouchIdImpl(nullptr, nullptr).isSupported(), false);
}

TEST(ITouchIdImpl, VersionsCompareByNumberPartByPart) {
    EXPECT_LT(ITouchIdImpl::compareVersions("7.1", "8.0"), 0);
    // A missing part counts as 0, so "8" equals "8.0", and "11.0" is below "11.0.1". Compared as
    // text, "10.3" would wrongly come before "8.0".
    EXPECT_EQ(ITouchIdImpl::compareVersions("8", "8.0"), 0);
    EXPECT_GT(ITouchIdImpl::compareVersions("10.3", "8.0"), 0);  // not as text
    EXPECT_LT(ITouchIdImpl::compareVersions("11.0", "11.0.1"), 0);
    EXPECT_GT(ITouchIdImpl::compareVersions("11.0.2", "11.0.1"), 0);
}

}  // namespace
}  // namespace vorn
