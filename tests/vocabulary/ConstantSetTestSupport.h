#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/base/Valuable.h"

namespace vorn::constanttest {

// How the table of a set gives one cell: a fixed text, a text left to the
// implementation (it must exist, be unique and differ from every fixed text),
// or no text at all.
enum class Kind { Fixed, Free, Absent };

struct Cell {
    Kind kind;
    const char* text = nullptr;
};

constexpr Cell fixed(const char* text) { return {Kind::Fixed, text}; }
constexpr Cell chosen{Kind::Free};
constexpr Cell absent{Kind::Absent};

constexpr std::int32_t kNoNumber = INT32_MIN;

// One constant as its table gives it.
template <class E>
struct Row {
    E constant;
    Cell name;
    Cell value;
    std::int32_t number = kNoNumber;
};

// What toString gives.
enum class Text { Name, Value };

// Which cell of which constant, for the checks across all sets.
enum class Field { Name, Value };

struct Place {
    std::string set;
    int ordinal;
    Field field;
    friend bool operator==(const Place&, const Place&) = default;
};

struct RegisteredCell {
    Place place;
    Kind kind;
    std::string text;
};

// Every cell of every set whose test registered it (at static initialisation,
// so each test sees all of them).
inline std::vector<RegisteredCell>& registry() {
    static std::vector<RegisteredCell> cells;
    return cells;
}

template <class E>
std::optional<std::string_view> storedValue(E constant) {
    const auto& row = E::table()[static_cast<std::size_t>(constant.ordinal())];
    if constexpr (requires { row.value; }) {
        return std::optional<std::string_view>(row.value);
    } else {
        return std::nullopt;
    }
}

template <class E>
std::optional<std::int32_t> storedNumber(E constant) {
    const auto& row = E::table()[static_cast<std::size_t>(constant.ordinal())];
    if constexpr (requires { row.oldValue; }) {
        return row.oldValue;
    } else if constexpr (requires { row.number; }) {
        return row.number;
    } else {
        return std::nullopt;
    }
}

template <class E>
bool registerSet(const char* set, std::span<const Row<E>> rows) {
    for (const auto& row : rows) {
        const E c = row.constant;
        registry().push_back({{set, c.ordinal(), Field::Name}, row.name.kind, std::string(c.name())});
        if (const auto value = storedValue(c)) {
            registry().push_back({{set, c.ordinal(), Field::Value}, row.value.kind, std::string(*value)});
        }
    }
    return true;
}

// Whether `text` is a text that some table fixes.
inline bool isFixedAnywhere(std::string_view text) {
    for (const auto& cell : registry()) {
        if (cell.kind == Kind::Fixed && cell.text == text) {
            return true;
        }
    }
    return false;
}

// A set offers exactly: its constants, lookup by name, names, ordinals and
// toString; nothing turns a value string or number back into a constant.
template <class E>
constexpr bool convertsNothingBack() {
    return !protocoltest::HasCreateText<E> && !protocoltest::HasCreateNumber<E>;
}

inline void expectCell(const Cell& cell, std::optional<std::string_view> actual, const char* what) {
    SCOPED_TRACE(what);
    switch (cell.kind) {
        case Kind::Fixed:
            EXPECT_EQ(actual, std::optional<std::string_view>(cell.text));
            break;
        case Kind::Absent:
            EXPECT_EQ(actual, std::nullopt);
            break;
        case Kind::Free:
            ASSERT_TRUE(actual.has_value());
            EXPECT_FALSE(actual->empty());
            EXPECT_FALSE(isFixedAnywhere(*actual)) << "\"" << *actual << "\" is a fixed text";
            break;
    }
}

// The whole table of a set: count and order, every cell, the numbers, the
// uniqueness of names and value strings, the text form and the lookup.
template <class E>
void expectSet(std::span<const Row<E>> rows, Text text) {
    static_assert(convertsNothingBack<E>());
    ASSERT_EQ(E::count(), rows.size());
    const auto all = E::values();
    ASSERT_EQ(all.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const E c = row.constant;
        SCOPED_TRACE(std::string(c.name()) + " at " + std::to_string(i));
        EXPECT_EQ(c.ordinal(), static_cast<int>(i));
        EXPECT_EQ(all[i].name(), c.name());
        expectCell(row.name, c.name(), "name");
        expectCell(row.value, storedValue(c), "value string");
        EXPECT_EQ(storedNumber(c), row.number == kNoNumber ? std::nullopt : std::optional<std::int32_t>(row.number));

        if (text == Text::Name) {
            EXPECT_EQ(std::optional<std::string>(c.toString()), std::string(c.name()));
        } else {
            const std::optional<std::string> form = c.toString();
            const auto value = storedValue(c);
            EXPECT_EQ(form, value ? std::optional<std::string>(std::string(*value)) : std::nullopt);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            const E a = rows[i].constant;
            const E b = rows[j].constant;
            EXPECT_NE(a.name(), b.name());
            const auto va = storedValue(a);
            const auto vb = storedValue(b);
            if (va && vb) {
                EXPECT_NE(*va, *vb) << a.name() << " and " << b.name();
            }
        }
    }
}

// The constant whose name is exactly `text`, as a lookup must find it.
template <class E>
std::optional<std::string_view> declaredAs(std::string_view text) {
    for (const E c : E::values()) {
        if (c.name() == text) {
            return c.name();
        }
    }
    return std::nullopt;
}

template <class E>
std::optional<std::string_view> nameOf(std::optional<E> found) {
    return found ? std::optional<std::string_view>(found->name()) : std::nullopt;
}

// Lookup goes by the exact name only: every name finds its constant, its
// other letter cases and every value string find only a constant declared
// with exactly that text, and no name or the empty text finds nothing.
template <class E>
void expectLookupByExactName() {
    for (const E c : E::values()) {
        SCOPED_TRACE(std::string(c.name()));
        EXPECT_EQ(nameOf(E::byName(c.name())), c.name());
        for (const auto& variant : protocoltest::caseVariants(c.name())) {
            EXPECT_EQ(nameOf(E::byName(variant)), declaredAs<E>(variant)) << variant;
        }
        if (const auto value = storedValue(c)) {
            EXPECT_EQ(nameOf(E::byName(*value)), declaredAs<E>(*value)) << *value;
        }
    }
    EXPECT_EQ(nameOf(E::byName(std::nullopt)), std::nullopt);
    EXPECT_EQ(nameOf(E::byName(std::string_view())), std::nullopt);
}

// A set's whole check, once its table is registered for the checks across sets.
template <class E>
void expectConstantSet(bool registered, std::span<const Row<E>> rows, Text text) {
    ASSERT_TRUE(registered);
    expectSet<E>(rows, text);
    expectLookupByExactName<E>();
}

// Sets whose undefined first constant has a name of its own: no constant is
// called UNKNOWN, so that name finds nothing.
template <class E>
void expectNoUnknown() {
    EXPECT_NE(E(E::values().front()).name(), "UNKNOWN");
    EXPECT_EQ(nameOf(E::byName("UNKNOWN")), std::nullopt);
}

}  // namespace vorn::constanttest
