#include "foundation/records/MappedPrimitive.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

#include <openssl/crypto.h>

#include "foundation/text/Base64.h"
#include "foundation/records/MappingUtils.h"
#include "foundation/records/MappedArena.h"
#include "foundation/text/NumberFormatException.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

namespace {

[[noreturn]] void numberFormat(const std::optional<std::string_view>& text) {
    throw NumberFormatException(text ? "For input string: \"" + std::string(*text) + "\"" : std::string("null"));
}

// An optional leading "-", then decimal digits only, within the type's range.
template <class I>
I parseDecimal(const std::optional<std::string_view>& text) {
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
F parseFloating(const std::optional<std::string_view>& text) {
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

MappedPrimitive::MappedPrimitive(std::optional<std::string_view> text) {
    if (text) {
        present_ = true;
        size_ = text->size();
        if (size_ > 0) {
            resource_ = MappedArena::resource();
            data_ = static_cast<char*>(resource_->allocate(size_, 1));
            std::memcpy(data_, text->data(), size_);
        }
    }
}

MappedPrimitive::~MappedPrimitive() {
    if (data_ != nullptr) {
        OPENSSL_cleanse(data_, size_);
        resource_->deallocate(data_, size_, 1);
    }
}

std::string MappedPrimitive::toString() const { return present_ ? std::string(data_, size_) : std::string("null"); }

std::int32_t MappedPrimitive::getInt() const { return parseDecimal<std::int32_t>(getString()); }

std::int64_t MappedPrimitive::getLong() const { return parseDecimal<std::int64_t>(getString()); }

std::int8_t MappedPrimitive::getByte() const { return parseDecimal<std::int8_t>(getString()); }

double MappedPrimitive::getDouble() const { return parseFloating<double>(getString()); }

float MappedPrimitive::getFloat() const { return parseFloating<float>(getString()); }

bool MappedPrimitive::getBoolean() const { return present_ && AsciiCase::equalsIgnoreCase(std::string_view(data_, size_), "true"); }

char16_t MappedPrimitive::getChar() const {
    const CharArray chars = MappingUtils::toUtf16(std::string_view(data_, size_));
    if (chars.empty()) {
        throw IndexOutOfBoundsException(std::string("index 0 out of bounds for length 0"));
    }
    return chars.front();
}

std::optional<CharArray> MappedPrimitive::getCharArray() const {
    if (!present_) {
        return std::nullopt;
    }
    return MappingUtils::toUtf16(std::string_view(data_, size_));
}

OptBytes MappedPrimitive::getByteArray() const {
    if (!present_) {
        return std::nullopt;
    }
    try {
        return Base64::decode(std::string_view(data_, size_));
    } catch (const Exception& error) {
        throw RuntimeException(error.getMessage());
    }
}

void MappedPrimitive::badObject(const std::string& typeName) const {
    throw RuntimeException("Bad object! " + toString() + " for " + typeName);
}

}  // namespace vorn
