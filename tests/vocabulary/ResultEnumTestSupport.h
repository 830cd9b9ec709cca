#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/base/AsciiCase.h"

namespace vorn::testing {

// A lookup by text must not take a null pointer: an absent text is
// std::nullopt, and a string_view built from nullptr would read through it.
template <class E>
concept TakesNullPointer = requires { E::create(nullptr); };

// Alternates the case of the letters, so a lookup that compares exactly fails.
inline std::string mixedCase(std::string_view text) {
    std::string out(text);
    bool upper = false;
    for (char& c : out) {
        if (AsciiCase::toUpper(c) == AsciiCase::toLower(c)) {
            continue;  // not a letter
        }
        c = upper ? AsciiCase::toUpper(c) : AsciiCase::toLower(c);
        upper = !upper;
    }
    return out;
}

// The case-flipped text: differs from `text` in every letter.
inline std::string flippedCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = (AsciiCase::toLower(c) == c) ? AsciiCase::toUpper(c) : AsciiCase::toLower(c);
    }
    return out;
}

// Every constant with a value string is found again from that string written
// in the exact, the mixed and the flipped letter case. A constant whose value
// repeats an earlier one resolves to the earlier constant, and only the
// constants named in `earlier` (later -> earlier) may do so.
template <class E, class GetValue>
void expectEveryValueMapsBack(GetValue getValue, const std::map<int, int>& earlier = {}) {
    for (const E constant : E::values()) {
        const std::optional<std::string_view> value = getValue(constant);
        if (!value) {
            continue;
        }
        SCOPED_TRACE(std::string(constant.name()) + " \"" + std::string(*value) + "\"");
        const auto it = earlier.find(constant.ordinal());
        const int expected = it == earlier.end() ? constant.ordinal() : it->second;
        EXPECT_EQ(E::create(*value).ordinal(), expected);
        EXPECT_EQ(E::create(mixedCase(*value)).ordinal(), expected);
        EXPECT_EQ(E::create(flippedCase(*value)).ordinal(), expected);
    }
}

}  // namespace vorn::testing
