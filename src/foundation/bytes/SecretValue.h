#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// A secret field of a value type (`OptBytes` or `std::optional<std::string>`):
// copied with its holder, and wiped whenever it is replaced and when the copy
// that holds it goes, so that no holder leaves the secret behind in memory
// it gives up. `wipe` empties it at once.
template <class T>
class SecretValue {
public:
    SecretValue() = default;
    // From anything the plain field took: it stands where that field stood.
    template <class U>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, SecretValue>)
    SecretValue(U&& value) : value_(std::forward<U>(value)) {}  // NOLINT(google-explicit-constructor)
    SecretValue(const SecretValue&) = default;
    SecretValue(SecretValue&& other) noexcept : value_(std::move(other.value_)) { other.wipe(); }
    SecretValue& operator=(const SecretValue& other) {
        if (this != &other) {
            wipe();
            value_ = other.value_;
        }
        return *this;
    }
    SecretValue& operator=(SecretValue&& other) noexcept {
        if (this != &other) {
            wipe();
            value_ = std::move(other.value_);
            other.wipe();
        }
        return *this;
    }
    ~SecretValue() { wipe(); }

    const T& get() const noexcept { return value_; }

    void wipe() noexcept {
        if (value_) {
            SecureBytes::wipe(*value_);
            value_.reset();
        }
    }

private:
    T value_;
};

}  // namespace vorn
