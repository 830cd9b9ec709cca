#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/CharArray.h"
#include "foundation/records/Mapped.h"
#include "foundation/records/TypeName.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// A primitive node: one text, never changed. Numbers are decimal text,
// booleans "true"/"false", byte arrays Base64; the reader picks the width by the
// getter it calls. The text lives where the node does (the tree's arena, or
// the heap).
class MappedPrimitive : public Mapped {
public:
    explicit MappedPrimitive(std::optional<std::string_view> text);
    // Records store keys here (as Base64): the text is wiped with the node.
    ~MappedPrimitive() override;
    MappedPrimitive(const MappedPrimitive&) = delete;
    MappedPrimitive& operator=(const MappedPrimitive&) = delete;

    std::string toString() const override;
    bool isPrimitive() const override { return true; }
    MappedPrimitive& asPrimitive() override { return *this; }
    const MappedPrimitive& asPrimitive() const override { return *this; }

    // The text itself, for as long as the node lives.
    std::optional<std::string_view> getString() const noexcept {
        return present_ ? std::optional<std::string_view>(std::string_view(data_, size_)) : std::nullopt;
    }
    // Decimal, an optional leading "-", digits only, within range; anything else
    // raises NumberFormatException.
    std::int32_t getInt() const;
    std::int64_t getLong() const;
    std::int8_t getByte() const;
    double getDouble() const;
    float getFloat() const;
    // True for "true" in any ASCII case, false for every other text.
    bool getBoolean() const;
    // The first character (UTF-16 unit); an empty text raises IndexOutOfBoundsException.
    char16_t getChar() const;
    // The text's UTF-16 units; absent for an absent text.
    std::optional<CharArray> getCharArray() const;
    // The text decoded as standard Base64; a bad text raises RuntimeException
    // with the decoder's message. Absent for an absent text.
    OptBytes getByteArray() const;

    // The text read as T (int32, double, float, string, char16_t, int64, bool,
    // int8); any other T fails with "Bad object! " + text + " for " + type.
    template <class T>
    std::optional<T> get() const {
        if constexpr (std::is_same_v<T, std::string>) {
            return present_ ? std::optional<std::string>(std::string(data_, size_)) : std::nullopt;
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double> ||
                             std::is_same_v<T, float> || std::is_same_v<T, char16_t> ||
                             std::is_same_v<T, std::int64_t> || std::is_same_v<T, bool> ||
                             std::is_same_v<T, std::int8_t>) {
            if constexpr (std::is_same_v<T, std::int32_t>) {
                return getInt();
            } else if constexpr (std::is_same_v<T, double>) {
                return getDouble();
            } else if constexpr (std::is_same_v<T, float>) {
                return getFloat();
            } else if constexpr (std::is_same_v<T, char16_t>) {
                return getChar();
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return getLong();
            } else if constexpr (std::is_same_v<T, bool>) {
                return getBoolean();
            } else {
                return getByte();
            }
        } else {
            badObject(TypeName::of<T>());
        }
    }

private:
    [[noreturn]] void badObject(const std::string& typeName) const;

    // The text, taken from where the node was made (the tree's arena, or the heap).
    bool present_ = false;
    std::pmr::memory_resource* resource_ = nullptr;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vorn

#include "foundation/records/MappedObject.h"
