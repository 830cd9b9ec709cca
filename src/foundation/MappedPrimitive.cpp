#include "foundation/MappedPrimitive.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <openssl/crypto.h>

#include "foundation/Base64.h"
#include "foundation/MapingUtils.h"
#include "foundation/NumberFormatException.h"
#include "vocabulary/AsciiCase.h"
#include "vocabulary/IndexOutOfBoundsException.h"

namespace vorn {

namespace {

[[noreturn]] void numberFormat(const std::optional<std::string>& text) {
    throw NumberFormatException(text ? "For input string: \"" + *text + "\"" : std::string("null"));
}

// An optional leading "-", then decimal digits only, within the type's range.
template <class I>
I parseDecimal(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        numberFormat(text);
    }
    I value{};
    const char* first = text->data();
    const char* last = first + text->size();
    const auto result = std::from_chars(first, last, value, 10);
    if (result.ec != std::errc() || result.ptr != last) {
        numberFormat(text);
    }
    return value;
}

template <class F>
F parseFloating(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        numberFormat(text);
    }
    // Also the spellings other writers use for the special values.
    if (*text == "NaN") {
        return std::numeric_limits<F>::quiet_NaN();
    }
    if (*text == "Infinity") {
        return std::numeric_limits<F>::infinity();
    }
    if (*text == "-Infinity") {
        return -std::numeric_limits<F>::infinity();
    }
    F value{};
    const char* first = text->data();
    const char* last = first + text->size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last) {
        numberFormat(text);
    }
    return value;
}

}  // namespace

MappedPrimitive::~MappedPrimitive() {
    if (text_ && !text_->empty()) {
        OPENSSL_cleanse(text_->data(), text_->size());
    }
}

std::string MappedPrimitive::toString() const { return text_ ? *text_ : std::string("null"); }

std::int32_t MappedPrimitive::getInt() const { return parseDecimal<std::int32_t>(text_); }

std::int64_t MappedPrimitive::getLong() const { return parseDecimal<std::int64_t>(text_); }

std::int8_t MappedPrimitive::getByte() const { return parseDecimal<std::int8_t>(text_); }

double MappedPrimitive::getDouble() const { return parseFloating<double>(text_); }

float MappedPrimitive::getFloat() const { return parseFloating<float>(text_); }

bool MappedPrimitive::getBoolean() const { return text_ && AsciiCase::equalsIgnoreCase(*text_, "true"); }

char16_t MappedPrimitive::getChar() const {
    const CharArray chars = MapingUtils::toUtf16(text_ ? *text_ : std::string());
    if (chars.empty()) {
        throw IndexOutOfBoundsException(std::string("index 0 out of bounds for length 0"));
    }
    return chars.front();
}

std::optional<CharArray> MappedPrimitive::getCharArray() const { return MapingUtils::asCharArray(text_); }

OptBytes MappedPrimitive::getByteArray() const {
    if (!text_) {
        return std::nullopt;
    }
    try {
        return Base64::decode(*text_);
    } catch (const Exception& error) {
        throw RuntimeException(error.getMessage());
    }
}

void MappedPrimitive::badObject(const std::string& typeName) const {
    throw RuntimeException("Bad object! " + toString() + " for " + typeName);
}

}  // namespace vorn
