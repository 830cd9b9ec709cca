/*
 * Tests Streams::readFully and the shared arrays of EmptyArray. Two small streams drive the reads:
 * ChunkStream hands out its data in pieces and counts the calls, while FailingStream gives one
 * byte and then throws. The destinations start with known contents, so a test can tell which bytes
 * a read wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "foundation/bytes/EmptyArray.h"
#include "foundation/bytes/Streams.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {
namespace {

// Delivers its bytes at most `chunk` at a time, then reports the end.
class ChunkStream : public InputStream {
public:
    ChunkStream(Bytes data, std::size_t chunk) : data_(std::move(data)), chunk_(chunk) {}
    std::int32_t read(std::span<std::uint8_t> buffer) override {
        // Counted before the end check, so a call that only reports the end counts too.
        ++calls;
        if (position_ == data_.size()) return -1;
        // The least of the three limits wins: with 5 bytes of data, a chunk of 3 and room for 8,
        // the calls give 3, then 2, then -1.
        const std::size_t n = std::min({chunk_, buffer.size(), data_.size() - position_});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), n, buffer.begin());
        position_ += n;
        return static_cast<std::int32_t>(n);
    }
    int calls = 0;

private:
    Bytes data_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

class FailingStream : public InputStream {
public:
    std::int32_t read(std::span<std::uint8_t> buffer) override {
        if (first_) {
            first_ = false;
            buffer[0] = 0xAB;
            return 1;
        }
        throw std::runtime_error("device gone");
    }

private:
    bool first_ = true;
};

TEST(StreamsTest, ReadFully) {
    struct Row {
        const char* name;
        Bytes data;
        std::size_t chunk;
        std::int32_t offset, count;
        std::int32_t result;
        Bytes after;  // the destination of 8 bytes, first filled with 0xEE
    };
    const std::uint8_t E = 0xEE;
    const std::vector<Row> rows = {
        {"one byte per call", {1, 2, 3, 4, 5, 6, 7, 8}, 1, 0, 8, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ends after 5 of 8", {1, 2, 3, 4, 5}, 3, 0, 8, 5, {1, 2, 3, 4, 5, E, E, E}},
        {"at an offset", {1, 2, 3}, 2, 4, 3, 3, {E, E, E, E, 1, 2, 3, E}},
        {"count 0", {1}, 1, 0, 0, 0, {E, E, E, E, E, E, E, E}},
        {"negative count", {1}, 1, 0, -2, 0, {E, E, E, E, E, E, E, E}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChunkStream in(row.data, row.chunk);
        Bytes dst(8, E);
        EXPECT_EQ(Streams::readFully(in, dst, row.offset, row.count), row.result);
        EXPECT_EQ(dst, row.after);
        // With nothing to read, the stream must not be called at all; a negative count is treated
        // like 0.
        if (row.count <= 0) {
            EXPECT_EQ(in.calls, 0);
        }
    }
}

TEST(StreamsTest, ErrorsOfTheStreamPassAndRangesAreChecked) {
    FailingStream failing;
    Bytes dst(4, 0);
    EXPECT_THROW(Streams::readFully(failing, dst, 0, 4), std::runtime_error);
    EXPECT_EQ(dst[0], 0xAB);  // read before the error stays
    ChunkStream in({1, 2}, 1);
    // Offset 2 plus count 3 ends at 5, past the 4 bytes of dst. The next call fails for its
    // negative offset.
    EXPECT_THROW(Streams::readFully(in, dst, 2, 3), IndexOutOfBoundsException);
    EXPECT_THROW(Streams::readFully(in, dst, -1, 1), IndexOutOfBoundsException);
}

TEST(EmptyArrayTest, SharedConstants) {
    EXPECT_TRUE(EmptyArray::EMPTY_BYTES().empty());
    EXPECT_EQ(EmptyArray::ZERO_BYTES(), Bytes(20, 0));
    Bytes copy = EmptyArray::ZERO_BYTES();
    copy[0] = 1;
    EXPECT_EQ(EmptyArray::ZERO_BYTES(), Bytes(20, 0));
    // Equal addresses show that every caller shares one object, which is why the change above had
    // to be made on a copy.
    EXPECT_EQ(&EmptyArray::ZERO_BYTES(), &EmptyArray::ZERO_BYTES());
}

}  // namespace
}  // namespace vorn
