#include "foundation/records/StringReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <openssl/crypto.h>

#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {

namespace {

// Positions are 32-bit; a longer text is cut where they end.
std::int32_t lengthOf(std::string_view text) {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

StringReader::StringReader(std::optional<std::string> text) : text_(std::move(text)) {
    if (text_) {
        view_ = *text_;
        length_ = lengthOf(view_);
    }
}

StringReader::StringReader(Borrowed, std::string_view text) : view_(text), length_(lengthOf(text)) {}

StringReader::~StringReader() { close(); }

int StringReader::read(char* buffer, std::size_t bufferLength, std::int32_t offset, std::int32_t count) {
    if (offset < 0 || count < 0 ||
        static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > bufferLength) {
        throw IndexOutOfBoundsException(std::nullopt);
    }
    if (count == 0) {
        return 0;
    }
    if (next_ >= length_) {
        return -1;
    }
    const std::int32_t n = std::min(count, length_ - next_);
    std::memcpy(buffer + offset, view_.data() + next_, static_cast<std::size_t>(n));
    next_ += n;
    return n;
}

int StringReader::read(char* buffer, std::size_t bufferLength) {
    const auto count = static_cast<std::int32_t>(
        std::min<std::size_t>(bufferLength, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    return read(buffer, bufferLength, 0, count);
}

std::int64_t StringReader::skip(std::int64_t n) {
    const std::int64_t target = std::clamp<std::int64_t>(n, -static_cast<std::int64_t>(next_),
                                                         static_cast<std::int64_t>(length_ - next_));
    next_ = static_cast<std::int32_t>(next_ + target);
    return target;
}

void StringReader::mark(std::int32_t readAheadLimit) {
    if (readAheadLimit < 0) {
        throw IllegalArgumentException(std::string("Read-ahead limit < 0"));
    }
    mark_ = next_;
}

void StringReader::reset() { next_ = mark_; }

void StringReader::close() {
    if (text_ && !text_->empty()) {
        OPENSSL_cleanse(text_->data(), text_->size());
    }
    text_.reset();
    view_ = {};
    length_ = 0;
    next_ = 0;
    mark_ = 0;
}

}  // namespace vorn
