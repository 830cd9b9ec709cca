/*
 * Zeroes secret bytes through OPENSSL_cleanse before their buffer is emptied or reused. The span
 * constructor and clone() copy and leave the source as it was, while the Bytes constructor and the
 * moves empty theirs. clear(), the destructor and replace() all go through the wipe overloads.
 */
#include "foundation/bytes/SecureBytes.h"

#include <openssl/crypto.h>

#include <utility>

namespace vorn {

SecureBytes::SecureBytes(std::size_t size) : data_(size) {}

SecureBytes::SecureBytes(std::span<const std::uint8_t> data) : data_(data.begin(), data.end()) {}

// The named parameter is an lvalue, so data_ gets a copy and the source still holds its bytes to
// be zeroed.
SecureBytes::SecureBytes(Bytes&& data) : data_(data) { wipe(data); }

SecureBytes::SecureBytes(SecureBytes&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        // The old secret is zeroed before the move assignment can free its buffer.
        clear();
        data_ = std::move(other.data_);
        other.data_.clear();
    }
    return *this;
}

SecureBytes::~SecureBytes() { clear(); }

SecureBytes SecureBytes::clone() const { return SecureBytes(std::span<const std::uint8_t>(data_)); }

void SecureBytes::clear() noexcept {
    wipe(data_);
    data_.clear();
}

void SecureBytes::wipe(std::span<std::uint8_t> data) noexcept {
    if (!data.empty()) {
        OPENSSL_cleanse(data.data(), data.size());
    }
}

void SecureBytes::wipe(Bytes& data) noexcept {
    wipe(std::span<std::uint8_t>(data));
    data.clear();
}

void SecureBytes::replace(OptBytes& slot, OptBytes value) {
    if (!slot) {
        slot = std::move(value);
        return;
    }
    // The slot stays engaged with size 0 and keeps its buffer, which assign below writes into.
    wipe(*slot);
    if (!value) {
        slot.reset();
        return;
    }
    // Within the capacity: the buffer stays (a larger value gets a new one;
    // the old one goes zeroed).
    slot->assign(value->begin(), value->end());
    wipe(*value);
}

void SecureBytes::wipe(std::string& text) noexcept {
    // Within the capacity: no allocation.
    text.resize(text.capacity());
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size());
    }
    text.clear();
}

}  // namespace vorn
