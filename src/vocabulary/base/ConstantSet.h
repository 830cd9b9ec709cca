#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// A row whose value string always exists (it may be the empty text).
struct ValueRow {
    std::string_view name;
    std::string_view value;
};

// A row with a value string and a second string.
struct TwoValueRow {
    std::string_view name;
    std::string_view value;
    std::string_view secondValue;
};

// A row with a number and no value string at all.
struct NumberRow {
    std::string_view name;
    std::int32_t number;
};

// The kit of the closed constant sets that nothing converts back from a value
// string or a number. They differ from the enumerations of EnumBase in one
// point: the only lookup is by the exact declared name (letter case counts),
// and it gives no constant when nothing matches; there is no fallback
// constant. Rows are constexpr tables, so a set is complete before any
// thread can see it. toString() gives the name; a set whose text form is its
// value string declares its own toString().
template <class Derived, class IdT, class RowT = EnumRow>
class ConstantSet : public EnumBase<Derived, IdT, RowT> {
    using Base = EnumBase<Derived, IdT, RowT>;

public:
    using Base::Base;

    // The constant declared with exactly this name; none for no name or no match.
    static std::optional<Derived> byName(std::optional<std::string_view> name) {
        if (!name) {
            return std::nullopt;
        }
        const auto rows = Derived::table();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].name == *name) {
                return Derived(static_cast<IdT>(i));
            }
        }
        return std::nullopt;
    }
    static std::optional<Derived> byName(std::nullptr_t) = delete;  // no name is std::nullopt

protected:
    // The value string as text, absent where the row has none.
    std::optional<std::string> valueText() const {
        const auto& value = this->row().value;
        return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
    }
};

// X-macro helpers for the rows above.
#define VORN_CONSTANT_VALUE_ROW(name, value) ::vorn::ValueRow{#name, value},
#define VORN_CONSTANT_TWO_VALUE_ROW(name, value, second) ::vorn::TwoValueRow{#name, value, second},
#define VORN_CONSTANT_NUMBER_ROW(name, number) ::vorn::NumberRow{#name, number},

}  // namespace vorn
