#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The waiting command of the extended-use wait exchange, carried in the
// "WaitingMessage" parameter. Its text form is the value, not the name.
#define VORN_WAIT_MESSAGE_ROWS(X)        \
    X(WAIT_MESSAGE_UNKNOWN, nullptr, -1) \
    X(WAIT_MESSAGE_XW, "XW", 0)

enum class WaitMessageId : std::uint8_t { VORN_WAIT_MESSAGE_ROWS(VORN_ENUM_ID) };

class WaitMessage : public EnumBase<WaitMessage, WaitMessageId> {
public:
    using enum WaitMessageId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The command as sent; absent for WAIT_MESSAGE_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The value, as peers read it; absent for WAIT_MESSAGE_UNKNOWN.
    std::optional<std::string> toString() const;

    // The first command whose value equals `text` ignoring ASCII case, else
    // WAIT_MESSAGE_UNKNOWN.
    static WaitMessage create(std::optional<std::string_view> text) { return byValue(text); }
    static WaitMessage create(std::nullptr_t) = delete;  // an absent text is std::nullopt
};

}  // namespace vorn
