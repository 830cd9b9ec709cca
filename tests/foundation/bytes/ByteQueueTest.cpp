/*
 * Exercises ByteQueue, a ring buffer of signed bytes that grows as inserts fill it, up to CEILING.
 * The tests look at the raw buffer and the front and back indexes as well as at the bytes taken
 * out, because wrapping and growth show only there. Once a queue is full and can grow no further,
 * an insert is dropped without an error, whereas taking from an empty queue throws. Calling
 * toByteArray also rearranges the queue itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes/ByteQueue.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/NoSuchElementException.h"

namespace vorn {
namespace {

// Lists each capacity the queue passes through while CEILING bytes go in; the starting capacity
// itself is not in the list.
std::vector<std::int32_t> capacitiesFrom(std::int32_t initial) {
    ByteQueue queue(initial);
    std::vector<std::int32_t> seen;
    std::int32_t last = queue.capacity();
    for (int i = 0; i < ByteQueue::CEILING; ++i) {
        queue.insert(1);
        if (queue.capacity() != last) {
            last = queue.capacity();
            seen.push_back(last);
        }
    }
    return seen;
}

TEST(ByteQueueTest, GrowsToTheCeiling) {
    // A full queue of capacity n grows to 2n + 1, capped at the ceiling: 10 gives 21, and 5631
    // would give 11263 but stops at 8196. The added 1 is what lets a queue of capacity 0 grow at
    // all.
    EXPECT_EQ(capacitiesFrom(10),
              (std::vector<std::int32_t>{21, 43, 87, 175, 351, 703, 1407, 2815, 5631, 8196}));
    EXPECT_EQ(capacitiesFrom(1024), (std::vector<std::int32_t>{2049, 4099, 8196}));
    EXPECT_EQ(capacitiesFrom(0), (std::vector<std::int32_t>{1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095,
                                                          8191, 8196}));
    EXPECT_EQ(ByteQueue().capacity(), 10);
}

TEST(ByteQueueTest, DropsInsertsAtTheCeilingUntilABytesIsTaken) {
    ByteQueue queue;
    // One insert more than the queue can hold: the last byte is dropped and the oldest, 0, stays
    // at the front.
    for (int i = 0; i < ByteQueue::CEILING + 1; ++i) {
        queue.insert(static_cast<std::int8_t>(i));
    }
    EXPECT_EQ(queue.size(), ByteQueue::CEILING);
    EXPECT_EQ(queue.getFront(), 0);
    // Taking one byte has freed position 0, so this insert wraps round to it without any growth.
    queue.insert(42);
    EXPECT_EQ(queue.size(), ByteQueue::CEILING);
    EXPECT_EQ(queue.capacity(), ByteQueue::CEILING);
    EXPECT_EQ(queue.backIndex(), 0);  // wrapped
    EXPECT_EQ(queue.buffer()[0], 42);
}

TEST(ByteQueueTest, WrapsAndUnwrapsWhenGrowing) {
    ByteQueue queue(3);
    queue.insert(1);
    queue.insert(2);
    queue.insert(3);
    EXPECT_EQ(queue.getFront(), 1);
    queue.insert(4);
    // The 4 took the place left by the 1, so the raw order is 4, 2, 3 while the queue order is 2,
    // 3, 4 from index 1.
    EXPECT_EQ(queue.buffer(), (Bytes{4, 2, 3}));
    EXPECT_EQ(queue.frontIndex(), 1);

    ByteQueue grown(queue);
    // The copy is full at capacity 3 and grows to 7. Growing must lay the bytes out from the
    // oldest at index 0; keeping the old layout would leave the wrapped 4 ahead of the 2.
    // backIndex names the last byte stored, hence 3 for four bytes.
    grown.insert(5);
    EXPECT_EQ(grown.capacity(), 7);
    EXPECT_EQ(grown.frontIndex(), 0);
    EXPECT_EQ(grown.backIndex(), 3);
    EXPECT_EQ(Bytes(grown.buffer().begin(), grown.buffer().begin() + 4), (Bytes{2, 3, 4, 5}));

    EXPECT_EQ(queue.getFront(), 2);
    EXPECT_EQ(queue.getFront(), 3);
    EXPECT_EQ(queue.getFront(), 4);
}

TEST(ByteQueueTest, UnderflowRaisesAndLeavesTheQueue) {
    ByteQueue queue;
    queue.insert(7);
    EXPECT_EQ(queue.getFront(), 7);
    try {
        queue.getFront();
        FAIL() << "no underflow";
    } catch (const NoSuchElementException& e) {
        EXPECT_EQ(e.getMessage(), std::optional<std::string>("Queue underflow"));
    }
    EXPECT_EQ(queue.size(), 0);
    // The failed take must not move the indexes or the size, or this byte would not come out next.
    queue.insert(8);
    EXPECT_EQ(queue.getFront(), 8);
}

TEST(ByteQueueTest, BytesComeOutSigned) {
    ByteQueue queue;
    queue.insert(static_cast<std::int8_t>(0xFF));
    queue.insert(-128);
    // A byte of 0xFF comes back as -1, not as 255.
    EXPECT_EQ(queue.getFront(), -1);
    EXPECT_EQ(queue.getFront(), -128);
}

TEST(ByteQueueTest, NegativeCapacityIsRefused) {
    try {
        ByteQueue queue(-1);
        FAIL() << "accepted";
    } catch (const IllegalArgumentException& e) {
        EXPECT_EQ(e.getMessage(), std::optional<std::string>("initialCapacity is negative: -1"));
    }
}

TEST(ByteQueueTest, ToByteArrayTrimsAndReturnsACopy) {
    ByteQueue queue;
    for (std::int8_t b : {0, 0, 0, 0, 0, 2, 3, 4}) {
        queue.insert(b);
    }
    for (int i = 0; i < 5; ++i) {
        queue.getFront();
    }
    EXPECT_EQ(queue.frontIndex(), 5);
    // Five of the eight bytes are gone, so the three left move to index 0 and the capacity shrinks
    // from 10 to 3.
    Bytes bytes = queue.toByteArray();
    EXPECT_EQ(bytes, (Bytes{2, 3, 4}));
    EXPECT_EQ(queue.capacity(), 3);
    EXPECT_EQ(queue.frontIndex(), 0);

    // the result is the caller's own: neither side sees the other's changes
    bytes[0] = 99;
    EXPECT_EQ(queue.getFront(), 2);
    queue.insert(5);
    EXPECT_EQ(bytes, (Bytes{99, 3, 4}));
}

TEST(ByteQueueTest, ToByteArrayOfAnEmptyQueue) {
    ByteQueue queue;
    EXPECT_TRUE(queue.toByteArray().empty());
    EXPECT_EQ(queue.capacity(), 0);
    queue.insert(1);
    // The call above cut the capacity to 0, and the next insert grows it to 2 * 0 + 1.
    EXPECT_EQ(queue.capacity(), 1);
}

TEST(ByteQueueTest, ToByteArrayOfAFullWrappedQueueIsOldestFirst) {
    ByteQueue queue(3);
    queue.insert(1);
    queue.insert(2);
    queue.insert(3);
    queue.getFront();
    queue.insert(4);  // full, oldest at position 1
    EXPECT_EQ(queue.toByteArray(), (Bytes{2, 3, 4}));
}

TEST(ByteQueueTest, CopyIsIndependent) {
    ByteQueue queue;
    queue.insert(1);
    queue.insert(2);
    ByteQueue copy(queue);
    EXPECT_EQ(copy.toByteArray(), queue.toByteArray());
    copy.insert(3);
    EXPECT_EQ(queue.size(), 2);
    EXPECT_EQ(queue.getFront(), 1);
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(copy.getFront(), 1);
}

TEST(ByteQueueTest, QueueLargerThanTheCeilingNeverOverwrites) {
    ByteQueue queue(ByteQueue::CEILING + 4);
    for (int i = 0; i < ByteQueue::CEILING + 10; ++i) {
        // The capacity is CEILING + 4 from the start, so of CEILING + 10 inserts the last six are
        // dropped. The remainder by 100 keeps the values within a signed byte, and the first two
        // coming out as 0 and 1 show that nothing was overwritten.
        queue.insert(static_cast<std::int8_t>(i % 100));
    }
    EXPECT_EQ(queue.size(), ByteQueue::CEILING + 4);
    EXPECT_EQ(queue.getFront(), 0);
    EXPECT_EQ(queue.getFront(), 1);
}

}  // namespace
}  // namespace vorn
