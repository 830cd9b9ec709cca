#include "foundation/bytes/ByteQueue.h"

#include <algorithm>
#include <string>

#include "foundation/bytes/System.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NoSuchElementException.h"

namespace vorn {

ByteQueue::ByteQueue() : ByteQueue(10) {}

ByteQueue::ByteQueue(std::int32_t initialCapacity) {
    if (initialCapacity < 0) {
        throw IllegalArgumentException("initialCapacity is negative: " + std::to_string(initialCapacity));
    }
    buffer_.assign(static_cast<std::size_t>(initialCapacity), 0);
}

std::int32_t ByteQueue::nextIndex(std::int32_t position) const {
    return position + 1 == capacity() ? 0 : position + 1;
}

void ByteQueue::insert(std::int8_t value) {
    if (size_ == capacity()) {
        // A queue made larger than the ceiling stops growing once full, too:
        // it never overwrites its oldest byte.
        if (size_ >= CEILING) {
            return;
        }
        ensureCapacity(std::min(2 * size_ + 1, CEILING));
    }
    if (size_ == 0) {
        front_ = 0;
        back_ = 0;
    } else {
        back_ = nextIndex(back_);
    }
    buffer_[static_cast<std::size_t>(back_)] = static_cast<std::uint8_t>(value);
    ++size_;
}

std::int8_t ByteQueue::getFront() {
    if (size_ == 0) {
        throw NoSuchElementException(std::string("Queue underflow"));
    }
    const auto value = static_cast<std::int8_t>(buffer_[static_cast<std::size_t>(front_)]);
    front_ = nextIndex(front_);
    --size_;
    return value;
}

Bytes ByteQueue::unwrapped(std::int32_t length) const {
    Bytes fresh(static_cast<std::size_t>(length), 0);
    if (size_ == 0) {
        return fresh;
    }
    if (back_ < front_) {
        const std::int32_t head = capacity() - front_;
        System::arraycopy(buffer_, front_, fresh, 0, head);
        System::arraycopy(buffer_, 0, fresh, head, back_ + 1);
    } else {
        System::arraycopy(buffer_, front_, fresh, 0, size_);
    }
    return fresh;
}

void ByteQueue::ensureCapacity(std::int32_t minimum) {
    if (capacity() >= minimum) {
        return;
    }
    if (size_ == 0) {
        buffer_.assign(static_cast<std::size_t>(minimum), 0);
        return;
    }
    if (back_ < front_) {
        buffer_ = unwrapped(minimum);
        front_ = 0;
        back_ = size_ - 1;
        return;
    }
    Bytes fresh(static_cast<std::size_t>(minimum), 0);
    System::arraycopy(buffer_, front_, fresh, front_, size_);
    buffer_ = std::move(fresh);
}

void ByteQueue::trimToSize() {
    if (capacity() == size_) {
        return;
    }
    if (size_ == 0) {
        buffer_.clear();
        return;
    }
    buffer_ = unwrapped(size_);
    front_ = 0;
    back_ = size_ - 1;
}

Bytes ByteQueue::toByteArray() {
    trimToSize();
    // A full buffer is left as it is by the trim and may start anywhere: the
    // copy always runs oldest first.
    return unwrapped(size_);
}

}  // namespace vorn
