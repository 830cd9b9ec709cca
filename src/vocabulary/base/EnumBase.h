#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/base/AsciiCase.h"

namespace vorn {

// One row of an enumeration table: the declared name, the value string (absent
// for most fallback constants) and the first legacy number.
struct EnumRow {
    std::string_view name;
    std::optional<std::string_view> value;
    std::int32_t oldValue;

    static constexpr EnumRow make(const char* name, const char* value, std::int32_t oldValue) {
        return EnumRow{name, value ? std::optional<std::string_view>(value) : std::nullopt, oldValue};
    }
};

// A row for enumerations that carry only a value string.
struct EnumValueRow {
    std::string_view name;
    std::optional<std::string_view> value;

    static constexpr EnumValueRow make(const char* name, const char* value) {
        return EnumValueRow{name, value ? std::optional<std::string_view>(value) : std::nullopt};
    }
};

// A row for name-only enumerations.
struct EnumNameRow {
    std::string_view name;
};

// The shared enumeration kit. An enumeration is a small value class over a
// plain enum `Id` (so a switch over it stays exhaustive without `default:`),
// described once by a constexpr table of rows whose index is the ordinal.
// The derived class provides `static std::span<const Row> table()` and picks
// which lookups it exposes; ordinal 0 is the fallback of every lookup.
template <class Derived, class IdT, class RowT = EnumRow>
class EnumBase {
public:
    using Id = IdT;
    using Row = RowT;

    constexpr EnumBase(IdT id) noexcept : id_(id) {}  // NOLINT: implicit, so a constant reads as its type
    constexpr operator IdT() const noexcept { return id_; }  // NOLINT: for switch statements

    constexpr IdT id() const noexcept { return id_; }
    constexpr int ordinal() const noexcept { return static_cast<int>(id_); }
    std::string_view name() const { return row().name; }
    std::string toString() const { return std::string(name()); }

    friend constexpr bool operator==(EnumBase a, EnumBase b) noexcept { return a.id_ == b.id_; }
    friend constexpr bool operator==(EnumBase a, IdT b) noexcept { return a.id_ == b; }

    // A new list of all constants in declaration order.
    static std::vector<Derived> values() {
        std::vector<Derived> out;
        const auto rows = Derived::table();
        out.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out.push_back(Derived(static_cast<IdT>(i)));
        }
        return out;
    }

    static std::size_t count() { return Derived::table().size(); }

protected:
    const RowT& row() const { return Derived::table()[static_cast<std::size_t>(ordinal())]; }

    // First constant whose value string equals `value` with only A-Z folded;
    // the fallback for an absent text or no match.
    static Derived byValue(std::optional<std::string_view> value) {
        if (!value) {
            return Derived(static_cast<IdT>(0));
        }
        const auto rows = Derived::table();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].value && AsciiCase::equalsIgnoreCase(*rows[i].value, *value)) {
                return Derived(static_cast<IdT>(i));
            }
        }
        return Derived(static_cast<IdT>(0));
    }

    // The constant declared with exactly this name, or none.
    static std::optional<Derived> byName(std::string_view name) {
        const auto rows = Derived::table();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].name == name) {
                return Derived(static_cast<IdT>(i));
            }
        }
        return std::nullopt;
    }

    // First constant whose legacy number equals `number`, else the fallback.
    static Derived byNumber(std::int32_t number) {
        const auto rows = Derived::table();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].oldValue == number) {
                return Derived(static_cast<IdT>(i));
            }
        }
        return Derived(static_cast<IdT>(0));
    }

private:
    IdT id_;
};

// X-macro helpers: a table macro lists rows as X(NAME, value, number...) once;
// these expand it into the Id enumerators and into the rows.
#define VORN_ENUM_ID(name, ...) name,
#define VORN_ENUM_ROW(name, ...) ::vorn::EnumRow::make(#name, __VA_ARGS__),
#define VORN_ENUM_VALUE_ROW(name, ...) ::vorn::EnumValueRow::make(#name, __VA_ARGS__),
#define VORN_ENUM_NAME_ROW(name, ...) ::vorn::EnumNameRow{#name},

}  // namespace vorn
