#include "foundation/bytes/Arrays.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <string>

#include "foundation/bytes/System.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {
namespace {

template <class T>
bool sameElements(ArrayRef<T> a, ArrayRef<T> b) {
    if (!a.present() || !b.present()) {
        return a.present() == b.present();
    }
    return std::ranges::equal(a.items(), b.items());
}

template <class T>
std::optional<std::vector<T>> copyAll(ArrayRef<T> source) {
    if (!source.present()) {
        return std::nullopt;
    }
    std::vector<T> copy(source.size());
    System::arraycopy(source.items(), 0, copy, 0, static_cast<std::int32_t>(copy.size()));
    return copy;
}

void requirePresent(bool present) {
    if (!present) {
        throw NullPointerException();
    }
}

}  // namespace

bool Arrays::areEqual(ArrayRef<std::uint8_t> a, ArrayRef<std::uint8_t> b) {
    if (!a.present() || !b.present()) {
        return a.present() == b.present();
    }
    if (a.size() != b.size()) {
        return false;
    }
    return a.size() == 0 || CRYPTO_memcmp(a.items().data(), b.items().data(), a.size()) == 0;
}

bool Arrays::areEqual(ArrayRef<char16_t> a, ArrayRef<char16_t> b) { return sameElements(a, b); }

bool Arrays::areEqual(ArrayRef<std::int32_t> a, ArrayRef<std::int32_t> b) { return sameElements(a, b); }

OptBytes Arrays::clone(ArrayRef<std::uint8_t> source) { return copyAll(source); }

std::optional<CharArray> Arrays::clone(ArrayRef<char16_t> source) { return copyAll(source); }

std::optional<std::vector<std::int32_t>> Arrays::clone(ArrayRef<std::int32_t> source) { return copyAll(source); }

Bytes Arrays::copyOf(ArrayRef<std::uint8_t> source, std::int32_t newLength) {
    requirePresent(source.present());
    if (newLength < 0) {
        throw IllegalArgumentException("negative length: " + std::to_string(newLength));
    }
    Bytes copy(static_cast<std::size_t>(newLength), 0);
    const auto count = std::min<std::size_t>(source.size(), copy.size());
    System::arraycopy(source.items(), 0, copy, 0, static_cast<std::int32_t>(count));
    return copy;
}

Bytes Arrays::copyOfRange(ArrayRef<std::uint8_t> source, std::int32_t start, std::int32_t end) {
    const std::int64_t length = std::int64_t{end} - start;
    if (length < 0) {
        throw IllegalArgumentException(std::to_string(start) + " > " + std::to_string(end));
    }
    requirePresent(source.present());
    const std::int64_t available = static_cast<std::int64_t>(source.size()) - start;
    if (start < 0 || available < 0) {
        throw IndexOutOfBoundsException("start " + std::to_string(start));
    }
    Bytes copy(static_cast<std::size_t>(length), 0);
    System::arraycopy(source.items(), start, copy, 0, static_cast<std::int32_t>(std::min(available, length)));
    return copy;
}

Bytes Arrays::concatenateByteArrays(ArrayRef<std::uint8_t> first, ArrayRef<std::uint8_t> second) {
    requirePresent(first.present() && second.present());
    Bytes joined;
    joined.reserve(first.size() + second.size());
    joined.insert(joined.end(), first.items().begin(), first.items().end());
    joined.insert(joined.end(), second.items().begin(), second.items().end());
    return joined;
}

Bytes Arrays::longToBytes(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    Bytes out(8);
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    return out;
}

}  // namespace vorn
