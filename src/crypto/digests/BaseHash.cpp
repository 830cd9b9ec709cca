/*
 * Cuts input of varying length into whole blocks for a derived class's transform, holding back an
 * incomplete block in pendingBlock_. byteCount_ gives both the total length and, modulo the block
 * size, the fill of that buffer. digest closes the message through the same update path and then
 * resets the object for the next message.
 */
#include "crypto/digests/BaseHash.h"

#include <algorithm>

#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

BaseHash::BaseHash(std::string name, std::int32_t hashSize, std::int32_t blockSize)
    : name_(std::move(name)), hashSize_(hashSize), blockSize_(blockSize),
      pendingBlock_(static_cast<std::size_t>(blockSize)) {}

void BaseHash::update(std::uint8_t b) {
    const auto i = static_cast<std::size_t>(byteCount_ % blockSize_);
    ++byteCount_;
    pendingBlock_[i] = b;
    if (i == static_cast<std::size_t>(blockSize_ - 1)) {
        transform(pendingBlock_, 0);
    }
}

void BaseHash::update(std::span<const std::uint8_t> data) {
    update(data, 0, static_cast<std::int32_t>(data.size()));
}

void BaseHash::update(std::span<const std::uint8_t> data, std::int32_t offset, std::int32_t length) {
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > data.size()) {
        throw IndexOutOfBoundsException(std::string("offset/length out of bounds"));
    }
    // With 64-byte blocks, 10 bytes held and length 150, 54 bytes complete the buffered block, one
    // block is transformed directly and 32 bytes stay buffered.
    auto n = static_cast<std::int32_t>(byteCount_ % blockSize_);
    byteCount_ += length;
    const std::int32_t part = blockSize_ - n;
    std::int32_t i = 0;
    if (length >= part) {
        std::copy_n(data.begin() + offset, part, pendingBlock_.begin() + n);
        transform(pendingBlock_, 0);
        for (i = part; i + blockSize_ - 1 < length; i += blockSize_) {
            transform(data, offset + i);
        }
        n = 0;
    }
    if (i < length) {
        std::copy_n(data.begin() + offset + i, length - i, pendingBlock_.begin() + n);
    }
}

Bytes BaseHash::digest() {
    // The padding must be built before update advances byteCount_, because it encodes the message
    // length.
    const Bytes tail = padBuffer();
    update(tail, 0, static_cast<std::int32_t>(tail.size()));
    Bytes result = getResult();
    reset();
    return result;
}

void BaseHash::reset() {
    byteCount_ = 0;
    std::fill(pendingBlock_.begin(), pendingBlock_.end(), std::uint8_t{0});
    resetContext();
}

}  // namespace vorn
