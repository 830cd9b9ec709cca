#pragma once

#include <optional>
#include <string_view>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The kind of a server-pushed browser command, written and read by name.
#define VORN_CONTROL_TYPE_ROWS(X) \
    X(DEFAULT) \
    X(BROWSER) \
    X(REFRESH) \
    X(BROWSER_TITLE) \
    X(COMMAND) \
    X(TEMPLATE) \
    X(PROOFING) \
    X(WORKSPACE) \
    X(REPLICA_PATH) \
    X(INDIVIDUAL) \
    X(USER) \
    X(USER_TEST) \
    X(AUTHENTICATION)

enum class ControlTypeId : std::uint8_t { VORN_CONTROL_TYPE_ROWS(VORN_ENUM_ID) };

class ControlType : public EnumBase<ControlType, ControlTypeId, EnumNameRow> {
public:
    using enum ControlTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();

    // The first constant whose name equals the text with only A-Z folded;
    // DEFAULT for no text or no match.
    static ControlType create(std::optional<std::string_view> text);
};

}  // namespace vorn
