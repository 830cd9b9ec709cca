#pragma once

#include <string_view>

namespace vorn {

// The fixed texts that the core's errors carry; each long text ends in one blank.
struct CoreErrors {
    static constexpr std::string_view UNSUPPORTED_FEATURE = "VORN Core - unsupported feature ";
    static constexpr std::string_view CRYPTOGRAPHIC_ERROR = "VORN Core - cryptographic error ";
    static constexpr std::string_view CRYPTO_ERR = "CRYPTO_ERR";
    static constexpr std::string_view SECONDARY_COMMUNICATION_ERROR = "VORN Core - secondary communication error ";
    // A server's text that is not UTF-8: it cannot be kept as the server sent it.
    static constexpr std::string_view INVALID_TEXT = "VORN Core - invalid text ";
    // Raised in place of an error that carries no message of its own.
    static constexpr std::string_view UNSUPPORTED_OPERATION = "UnsupportedOperationException";
    // A picture-keyboard backup asked for without a keyboard.
    static constexpr std::string_view PICTURE_BOARD_MODEL_MISSING = "PictureBoardModel does not exist!";
    // Followed by the message code that the user workflow has no text for.
    static constexpr std::string_view DISPLAY_MESSAGE_PREFIX = "displayMessage ";
};

}  // namespace vorn
