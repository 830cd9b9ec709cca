#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/base/AsciiCase.h"

namespace vorn::protocoltest {

// One constant as the protocol defines it: declaration position, declared name,
// value string (nullptr for none) and, where the class has one, legacy number.
template <class E>
struct Expected {
    E constant;
    const char* name;
    const char* value;
    std::int32_t oldValue = 0;
};

// Which operations a class exposes; each class has exactly the ones its
// callers need.
template <class E>
concept HasValues = requires { E::values(); };
template <class E>
concept HasGetValue = requires(E e) { e.getValue(); };
template <class E>
concept HasGetOldValue = requires(E e) { e.getOldValue(); };
template <class E>
concept HasCreateText = requires(std::optional<std::string_view> s) { E::create(s); };
template <class E>
concept HasCreateNumber = requires(std::int32_t n) { E::create(n); };
template <class E>
concept TakesNullPointer = requires { E::create(nullptr); };

// Constants are compared by declared name, so a failure says which one came.
template <class E>
std::string_view nameOf(E constant) {
    return constant.name();
}

inline std::optional<std::string_view> optional(const char* value) {
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

// The text in every letter case a peer might use: as given, all upper, all
// lower, and alternating (starting either way), so an exact compare fails.
inline std::vector<std::string> caseVariants(std::string_view text) {
    std::vector<std::string> out{std::string(text), AsciiCase::upper(text), AsciiCase::lower(text)};
    for (bool upperFirst : {false, true}) {
        std::string mixed(text);
        bool upper = upperFirst;
        for (char& c : mixed) {
            if (AsciiCase::toUpper(c) != AsciiCase::toLower(c)) {
                c = upper ? AsciiCase::toUpper(c) : AsciiCase::toLower(c);
                upper = !upper;
            }
        }
        out.push_back(mixed);
    }
    return out;
}

// Count, declaration order and declared names.
template <class E>
void expectDeclarations(std::span<const Expected<E>> rows) {
    ASSERT_EQ(E::count(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const E constant = rows[i].constant;
        EXPECT_EQ(constant.ordinal(), static_cast<int>(i));
        EXPECT_EQ(constant.name(), rows[i].name);
        EXPECT_EQ(constant.toString(), rows[i].name);
    }
    if constexpr (HasValues<E>) {
        const auto all = E::values();
        ASSERT_EQ(all.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(nameOf(all[i]), nameOf<E>(rows[i].constant));
        }
    }
}

// Value strings byte for byte, letter case included: they are signed and sent.
template <class E>
void expectValueStrings(std::span<const Expected<E>> rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(E(row.constant).getValue(), optional(row.value));
    }
}

// The same for classes that keep their value strings without a getter.
template <class E>
void expectStoredValueStrings(std::span<const Expected<E>> rows) {
    const auto table = E::table();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(table[static_cast<std::size_t>(E(row.constant).ordinal())].value, optional(row.value));
    }
}

template <class E>
void expectLegacyNumbers(std::span<const Expected<E>> rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(E(row.constant).getOldValue(), row.oldValue);
    }
}

// Every value string, in any letter case, leads back to its own constant.
template <class E>
void expectEveryValueMapsBack(std::span<const Expected<E>> rows) {
    for (const auto& row : rows) {
        if (!row.value) {
            continue;
        }
        for (const auto& text : caseVariants(row.value)) {
            SCOPED_TRACE(std::string(row.name) + " from \"" + text + "\"");
            EXPECT_EQ(nameOf(E::create(text)), nameOf<E>(row.constant));
        }
    }
}

// create(int) of every legacy number gives the first constant declared with
// it, so a shared number never reaches the later constant.
template <class E>
void expectNumbersFindFirst(std::span<const Expected<E>> rows) {
    for (const auto& row : rows) {
        std::size_t first = 0;
        while (rows[first].oldValue != row.oldValue) {
            ++first;
        }
        SCOPED_TRACE(std::string(row.name) + " number " + std::to_string(row.oldValue));
        EXPECT_EQ(nameOf(E::create(row.oldValue)), nameOf<E>(rows[first].constant));
    }
}

// A declared name is not a value string: it finds nothing, unless some value
// string happens to be spelled like it.
template <class E>
void expectDeclaredNamesAreNoValues(std::span<const Expected<E>> rows) {
    for (const auto& row : rows) {
        E expected = rows[0].constant;
        for (const auto& other : rows) {
            if (other.value && AsciiCase::equalsIgnoreCase(other.value, row.name)) {
                expected = other.constant;
                break;
            }
        }
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nameOf(E::create(std::string_view(row.name))), nameOf(expected));
    }
}

// The value strings differ pairwise even with A-Z folded.
template <class E>
void expectDistinctValues(std::span<const Expected<E>> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[i].value && rows[j].value) {
                EXPECT_FALSE(AsciiCase::equalsIgnoreCase(rows[i].value, rows[j].value))
                    << rows[i].name << " and " << rows[j].name;
            }
        }
    }
}

// One lookup and the constant it must give.
template <class E>
struct TextCase {
    const char* name;
    std::optional<std::string_view> text;
    E expected;
};

template <class E>
struct NumberCase {
    const char* name;
    std::int32_t number;
    E expected;
};

template <class E>
void expectTextCases(std::span<const TextCase<E>> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOf(E::create(c.text)), nameOf<E>(c.expected));
    }
}

template <class E>
void expectNumberCases(std::span<const NumberCase<E>> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOf(E::create(c.number)), nameOf<E>(c.expected));
    }
}

// values() hands out a new list each time: changing one leaves the next intact.
template <class E>
void expectValuesIsAFreshList(E other) {
    auto first = E::values();
    const E original = first[0];
    first[0] = other;
    EXPECT_EQ(nameOf(E::values()[0]), nameOf(original));
}

}  // namespace vorn::protocoltest
