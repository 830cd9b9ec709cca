#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// A character source over an in-memory text (UTF-8 code units), with the
// one-character step-back the KSON lexer uses.
class StringReader {
public:
    explicit StringReader(std::optional<std::string> text);
    // Reads a text its owner keeps (and wipes) for as long as the reader is used: nothing is copied.
    struct Borrowed {};
    StringReader(Borrowed, std::string_view text);
    ~StringReader();  // wipes its copy of the text
    StringReader(const StringReader&) = delete;
    StringReader& operator=(const StringReader&) = delete;

    // The next unit (0..255), or -1 at the end (without advancing).
    int read() {
        if (next_ >= length_) {
            return -1;
        }
        return static_cast<unsigned char>(view_[static_cast<std::size_t>(next_++)]);
    }
    // The units not read yet, for scanners that take a run at once (with skip).
    std::string_view remaining() const noexcept {
        return view_.substr(static_cast<std::size_t>(next_), static_cast<std::size_t>(length_ - next_));
    }
    // Moves on over units just seen in remaining() (n at most its size).
    void advance(std::size_t n) noexcept { next_ = static_cast<std::int32_t>(next_ + static_cast<std::int32_t>(n)); }
    // Copies up to count units into buffer at offset; 0 for count 0, -1 at the
    // end. A bad range raises IndexOutOfBoundsException.
    int read(char* buffer, std::size_t bufferLength, std::int32_t offset, std::int32_t count);
    int read(char* buffer, std::size_t bufferLength);
    // Moves by n (also backwards), clamped to the text; the distance moved.
    std::int64_t skip(std::int64_t n);
    bool ready() const { return true; }
    bool markSupported() const { return true; }
    // A negative limit raises IllegalArgumentException("Read-ahead limit < 0").
    void mark(std::int32_t readAheadLimit);
    void reset();
    void close();

private:
    std::optional<std::string> text_;  // the own copy, if any
    std::string_view view_;            // what is read: the own copy or the borrowed text
    std::int32_t length_ = 0;
    std::int32_t next_ = 0;
    std::int32_t mark_ = 0;
};

}  // namespace vorn
