#pragma once

#include <optional>
#include <string_view>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The kind of one method of a server-pushed browser command, written and
// read by name.
#define VORN_COMMAND_TYPE_ROWS(X) \
    X(NONE) \
    X(LOGIN) \
    X(SCRIPT) \
    X(SERVER_LOGIN) \
    X(PREAUTH) \
    X(UPLOAD) \
    X(DOWNLOAD) \
    X(VALIDATE) \
    X(ENFORCE)

enum class CommandTypeId : std::uint8_t { VORN_COMMAND_TYPE_ROWS(VORN_ENUM_ID) };

class CommandType : public EnumBase<CommandType, CommandTypeId, EnumNameRow> {
public:
    using enum CommandTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();

    // The first constant whose name equals the text with only A-Z folded;
    // NONE for no text or no match.
    static CommandType create(std::optional<std::string_view> text);
};

}  // namespace vorn
