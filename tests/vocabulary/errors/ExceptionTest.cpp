/*
 * Pins the fixed error texts and the behaviour of the exception types that carry them. Messages
 * are optional: an exception can be built with a text, with a text and a cause, with a cause alone
 * or, for the network type, with nothing. The last test throws each type and checks which handlers
 * accept it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {
namespace {

TEST(CoreErrorsTest, TextsAreExactToTheByte) {
    EXPECT_EQ(CoreErrors::UNSUPPORTED_FEATURE, std::string_view("VORN Core - unsupported feature "));
    EXPECT_EQ(CoreErrors::CRYPTOGRAPHIC_ERROR, std::string_view("VORN Core - cryptographic error "));
    EXPECT_EQ(CoreErrors::CRYPTO_ERR, std::string_view("CRYPTO_ERR"));
    EXPECT_EQ(CoreErrors::SECONDARY_COMMUNICATION_ERROR,
              std::string_view("VORN Core - secondary communication error "));
    EXPECT_EQ(CoreErrors::UNSUPPORTED_FEATURE.back(), ' ');
    // "VORN Core - " has 12 characters and "secondary communication error " has 30 with its final
    // blank, which makes 42; without that blank it would be 41.
    EXPECT_EQ(CoreErrors::SECONDARY_COMMUNICATION_ERROR.size(), 42u);
    EXPECT_EQ(CoreErrors::UNSUPPORTED_OPERATION, std::string_view("UnsupportedOperationException"));
    EXPECT_EQ(CoreErrors::PICTURE_BOARD_MODEL_MISSING, std::string_view("PictureBoardModel does not exist!"));
    EXPECT_EQ(CoreErrors::DISPLAY_MESSAGE_PREFIX, std::string_view("displayMessage "));
}

TEST(CoreExceptionsTest, MessagesAndCauses) {
    UnsupportedOperationException plain{std::string(CoreErrors::UNSUPPORTED_FEATURE)};
    EXPECT_EQ(plain.getMessage(), std::string(CoreErrors::UNSUPPORTED_FEATURE));
    EXPECT_STREQ(plain.what(), "VORN Core - unsupported feature ");

    const std::runtime_error cause("inner");
    UnsupportedOperationException withCause{std::string("M"), cause};
    EXPECT_EQ(withCause.getMessage(), std::string("M"));
    UnsupportedOperationException causeOnly{cause};
    // The text "inner" stays with the cause and is not taken over as the message of the outer
    // exception.
    EXPECT_FALSE(causeOnly.getMessage().has_value());

    NetworkOperationException bare;
    EXPECT_FALSE(bare.getMessage().has_value());
    // With no message, hasMessage() answers false instead of failing.
    EXPECT_FALSE(bare.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR));

    NetworkOperationException secondary{std::string("VORN Core - secondary communication error")};
    EXPECT_FALSE(secondary.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) << "final blank is part of the text";

    VornSecondarySecurityException crypto{std::string(CoreErrors::CRYPTO_ERR)};
    EXPECT_TRUE(crypto.hasMessage("CRYPTO_ERR"));
}

// Caught is named by the caller and Thrown is deduced, so the object is thrown with its own type
// and not cut down to a base. The specific handler has to stand before the catch-all, which turns
// every other case into false.
template <class Caught, class Thrown>
bool caughtAs(Thrown thrown) {
    try {
        throw thrown;
    } catch (const Caught&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST(CoreExceptionsTest, CatchSemanticsFollowTheHierarchy) {
    const UnsupportedOperationException unsupported{std::string("x")};
    const NetworkOperationException network;
    const VornSecondarySecurityException security{std::string("CRYPTO_ERR")};

    EXPECT_TRUE(caughtAs<Exception>(unsupported));
    EXPECT_TRUE(caughtAs<Exception>(network));
    EXPECT_TRUE(caughtAs<Exception>(security));

    // Only the unsupported-operation type is a RuntimeException, so a handler for that base lets
    // the other two pass.
    EXPECT_TRUE(caughtAs<RuntimeException>(unsupported));
    EXPECT_FALSE(caughtAs<RuntimeException>(network));
    EXPECT_FALSE(caughtAs<RuntimeException>(security));

    // Neither type derives from the other; a handler for one does not cover both.
    EXPECT_FALSE(caughtAs<NetworkOperationException>(security));
    EXPECT_FALSE(caughtAs<VornSecondarySecurityException>(network));
}

}  // namespace
}  // namespace vorn
