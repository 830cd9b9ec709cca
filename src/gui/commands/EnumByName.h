#pragma once

#include <optional>
#include <string_view>

#include "vocabulary/base/AsciiCase.h"

namespace vorn {

// The lookup of a name-only enumeration by its constant's name: the first
// constant, in ordinal order, whose name equals the text with only A-Z folded.
class EnumByName {
public:
    EnumByName() = delete;

    template <class E>
    static std::optional<E> find(std::optional<std::string_view> text) {
        if (!text) {
            return std::nullopt;
        }
        const auto rows = E::table();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (AsciiCase::equalsIgnoreCase(rows[i].name, *text)) {
                return E(static_cast<typename E::Id>(i));
            }
        }
        return std::nullopt;
    }
};

}  // namespace vorn
