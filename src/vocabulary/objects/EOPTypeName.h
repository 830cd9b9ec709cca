#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The object types of the object protocol: four extension objects, each with a
// handler, and three kinds of synchronisation record. The digit in a name is the
// handler's number, neither ordinal nor legacy number. "###" is part of the
// value string, which is always matched whole.
#define VORN_EOP_TYPE_NAME_ROWS(X)                                  \
    X(EOP_TYPE_UNKNOWN, nullptr, -1)                                \
    X(EOP_TYPE_0_VORN_MGMT, "KELMAR###VORN-MGMT", 0)                \
    X(EOP_TYPE_1_CRYPTO, "KELMAR###VORN-CRYPTO", -100)              \
    X(EOP_TYPE_2_TEMPLATE, "TEMPLATE", 1)                           \
    X(EOP_TYPE_3_BROWSER_CONTROL, "KELMAR###BROWSER-CONTROL", -100) \
    X(IDO_TYPE_LOCAL_FACTOR_SYNCHRO, "LF###SYNCHRO", 2)             \
    X(IDO_TYPE_LOCAL_FACTOR_LINK, "LF###LINK", 3)                   \
    X(IDO_TYPE_XOBJECT_PARAMS, "XOBJECT###PARAMS", 4)

enum class EOPTypeNameId : std::uint8_t { VORN_EOP_TYPE_NAME_ROWS(VORN_ENUM_ID) };

class EOPTypeName : public EnumBase<EOPTypeName, EOPTypeNameId> {
public:
    using enum EOPTypeNameId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The type's name in action records and stored profiles; absent for EOP_TYPE_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The number older stored records use; -100 where the type has none.
    std::int32_t getOldValue() const { return row().oldValue; }

    // The first type whose value string equals `value` with only A-Z folded, else EOP_TYPE_UNKNOWN.
    static EOPTypeName create(std::optional<std::string_view> value) { return byValue(value); }
    static EOPTypeName create(std::nullptr_t) = delete;  // an absent text is std::nullopt

    // The first type carrying `number`, else EOP_TYPE_UNKNOWN.
    static EOPTypeName create(std::int32_t number) { return byNumber(number); }
};

}  // namespace vorn
