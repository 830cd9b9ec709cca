#pragma once

#include <cstdint>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// A first-in first-out queue of bytes in a circular buffer that grows on
// demand up to a ceiling of 8196 bytes; an insert into a full queue at the
// ceiling is dropped. Not safe for concurrent use: a shared queue needs one
// lock around every call.
class ByteQueue {
public:
    static constexpr std::int32_t CEILING = 8196;

    ByteQueue();
    explicit ByteQueue(std::int32_t initialCapacity);  // negative: IllegalArgumentException
    ByteQueue(const ByteQueue& other) = default;
    ByteQueue& operator=(const ByteQueue& other) = default;

    void insert(std::int8_t value);
    // Removes and returns the oldest byte; empty: NoSuchElementException "Queue underflow".
    std::int8_t getFront();
    std::int32_t size() const { return size_; }
    void trimToSize();
    // Trims, then returns a copy of the queued bytes, oldest first.
    Bytes toByteArray();

    std::int32_t capacity() const { return static_cast<std::int32_t>(buffer_.size()); }
    std::int32_t frontIndex() const { return front_; }
    std::int32_t backIndex() const { return back_; }
    const Bytes& buffer() const { return buffer_; }

private:
    void ensureCapacity(std::int32_t minimum);
    std::int32_t nextIndex(std::int32_t position) const;
    // Copies the queued bytes oldest first into a new buffer of `length` bytes.
    Bytes unwrapped(std::int32_t length) const;

    Bytes buffer_;
    std::int32_t size_ = 0;
    std::int32_t front_ = 0;
    std::int32_t back_ = 0;
};

}  // namespace vorn
