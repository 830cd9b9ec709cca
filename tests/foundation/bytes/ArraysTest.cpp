/*
 * Fixes the behaviour of the array helpers in Arrays and of System::arraycopy. An absent array is
 * an empty optional: comparing and cloning accept it, while copyOf, copyOfRange and
 * concatenateByteArrays throw NullPointerException when their other arguments are valid. Tables
 * hold the cases that differ only in their values, and each row's name is traced so that a failure
 * can be told from its neighbours.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes/Arrays.h"
#include "foundation/bytes/System.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {
namespace {

TEST(ArraysTest, EqualityOfByteArrays) {
    struct Row {
        const char* name;
        OptBytes a;
        OptBytes b;
        bool equal;
    };
    // Absent and empty are different values, and this is tried from both sides, so that a check of
    // only one argument would show. The differing bytes sit at the first and at the last position,
    // which catches a loop that starts late or stops early.
    const std::vector<Row> rows = {
        {"two absent", std::nullopt, std::nullopt, true},
        {"absent and empty", std::nullopt, Bytes{}, false},
        {"empty and absent", Bytes{}, std::nullopt, false},
        {"two empty", Bytes{}, Bytes{}, true},
        {"same bytes", Bytes{1, 2, 3}, Bytes{1, 2, 3}, true},
        {"last element differs", Bytes{1, 2, 3}, Bytes{1, 2, 4}, false},
        {"first element differs", Bytes{9, 2, 3}, Bytes{1, 2, 3}, false},
        {"lengths differ", Bytes{1, 2}, Bytes{1, 2, 3}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Arrays::areEqual(row.a, row.b), row.equal);
    }
    const Bytes same{5, 6};
    EXPECT_TRUE(Arrays::areEqual(same, same));
}

TEST(ArraysTest, EqualityOfCharAndIntArrays) {
    const std::optional<CharArray> none;
    EXPECT_TRUE(Arrays::areEqual(none, none));
    // As with bytes, an absent array does not equal one of length 0.
    EXPECT_FALSE(Arrays::areEqual(none, CharArray{}));
    EXPECT_TRUE(Arrays::areEqual(CharArray{u'a', u'b'}, CharArray{u'a', u'b'}));
    EXPECT_FALSE(Arrays::areEqual(CharArray{u'a', u'b'}, CharArray{u'a', u'c'}));
    const std::optional<std::vector<std::int32_t>> noInts;
    EXPECT_TRUE(Arrays::areEqual(noInts, noInts));
    EXPECT_FALSE(Arrays::areEqual(noInts, std::vector<std::int32_t>{}));
    EXPECT_TRUE(Arrays::areEqual(std::vector<std::int32_t>{-1, 7}, std::vector<std::int32_t>{-1, 7}));
    EXPECT_FALSE(Arrays::areEqual(std::vector<std::int32_t>{-1, 7}, std::vector<std::int32_t>{-1, 8}));
}

TEST(ArraysTest, ClonesAreIndependentCopies) {
    EXPECT_EQ(Arrays::clone(OptBytes{}), std::nullopt);
    EXPECT_EQ(Arrays::clone(std::optional<CharArray>{}), std::nullopt);
    Bytes source{1, 2, 3};
    OptBytes copy = Arrays::clone(source);
    ASSERT_TRUE(copy);
    (*copy)[0] = 9;
    // The write went to the copy, so an unchanged source proves that the two share no storage.
    EXPECT_EQ(source, (Bytes{1, 2, 3}));
    // Cloning an empty array must give a present, empty one; turning it into an absent one would
    // change how it compares.
    const OptBytes empty = Arrays::clone(Bytes{});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(Arrays::clone(std::vector<std::int32_t>{4, -5}), (std::vector<std::int32_t>{4, -5}));
}

TEST(ArraysTest, CopyOfCutsOrPads) {
    const Bytes three{1, 2, 3};
    // The length asked for is the length of the result: 5 from 3 bytes adds two zeros, and 2 drops
    // the last byte.
    EXPECT_EQ(Arrays::copyOf(three, 5), (Bytes{1, 2, 3, 0, 0}));
    EXPECT_EQ(Arrays::copyOf(three, 2), (Bytes{1, 2}));
    EXPECT_EQ(Arrays::copyOf(three, 0), Bytes{});
    EXPECT_THROW(Arrays::copyOf(OptBytes{}, 3), NullPointerException);
    EXPECT_THROW(Arrays::copyOf(three, -1), IllegalArgumentException);
}

TEST(ArraysTest, CopyOfRange) {
    const Bytes three{10, 11, 12};
    struct Row {
        const char* name;
        std::int32_t start;
        std::int32_t end;
        Bytes result;
    };
    // The result has end - start bytes, and only start is bound to the source. From 1 to 6 that is
    // 5 bytes: 11 and 12 are copied and three zeros follow. A start of 3, equal to the source
    // length, is still accepted and yields padding alone.
    const std::vector<Row> rows = {
        {"start equals end", 1, 1, {}},
        {"whole", 0, 3, {10, 11, 12}},
        {"end beyond the source pads", 1, 6, {11, 12, 0, 0, 0}},
        {"start at the end gives zeros", 3, 5, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Arrays::copyOfRange(three, row.start, row.end), row.result);
    }
    try {
        Arrays::copyOfRange(three, 3, 2);
        FAIL() << "reversed range accepted";
    } catch (const IllegalArgumentException& e) {
        // The message gives start and then end, so its text is part of what callers can rely on.
        EXPECT_EQ(e.getMessage(), std::optional<std::string>("3 > 2"));
    }
    // A start of 4 lies past the length of 3 and is refused, although an end of 6 alone would only
    // pad.
    EXPECT_THROW(Arrays::copyOfRange(three, 4, 6), IndexOutOfBoundsException);
    EXPECT_THROW(Arrays::copyOfRange(three, -1, 2), IndexOutOfBoundsException);
    EXPECT_THROW(Arrays::copyOfRange(OptBytes{}, 0, 2), NullPointerException);
    // the reversed range is found before the absent source
    EXPECT_THROW(Arrays::copyOfRange(OptBytes{}, 2, 1), IllegalArgumentException);
}

TEST(ArraysTest, ConcatenatesByteArrays) {
    EXPECT_EQ(Arrays::concatenateByteArrays(Bytes{}, Bytes{}), Bytes{});
    EXPECT_EQ(Arrays::concatenateByteArrays(Bytes{}, Bytes{4, 5}), (Bytes{4, 5}));
    EXPECT_EQ(Arrays::concatenateByteArrays(Bytes{1}, Bytes{2, 3}), (Bytes{1, 2, 3}));
    // Each side is left absent in turn, since an empty array is fine in either place but an absent
    // one in neither.
    EXPECT_THROW(Arrays::concatenateByteArrays(OptBytes{}, Bytes{1}), NullPointerException);
    EXPECT_THROW(Arrays::concatenateByteArrays(Bytes{1}, OptBytes{}), NullPointerException);
}

TEST(ArraysTest, LongToBytesIsBigEndian) {
    EXPECT_EQ(Arrays::longToBytes(1), (Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
    // All 64 bits of -1 are set, so each of the eight bytes is 0xFF.
    EXPECT_EQ(Arrays::longToBytes(-1), Bytes(8, 0xFF));
    EXPECT_EQ(Arrays::longToBytes(0x0102030405060708), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // Only the top bit is set, and it lands in the first byte as 0x80.
    EXPECT_EQ(Arrays::longToBytes(INT64_MIN), (Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SystemTest, ArraycopyCopiesInOrderAndStopsAtTheFirstBadIndex) {
    const Bytes source{1, 2, 3, 4};
    Bytes target(4, 0);
    System::arraycopy(source, 1, target, 0, 3);
    EXPECT_EQ(target, (Bytes{2, 3, 4, 0}));

    // nothing is tested for a count of 0 or less
    System::arraycopy(std::span<const std::uint8_t>(), 5, std::span<std::uint8_t>(), 7, 0);
    System::arraycopy(std::span<const std::uint8_t>(), 5, std::span<std::uint8_t>(), 7, -3);

    Bytes shortTarget(2, 0);
    // Source index 2 has no place in the target of 2 bytes, so the copy throws after writing 1 and
    // 2. Callers must expect a partly changed target after this exception.
    EXPECT_THROW(System::arraycopy(source, 0, shortTarget, 0, 4), IndexOutOfBoundsException);
    EXPECT_EQ(shortTarget, (Bytes{1, 2}));  // what fit was copied

    Bytes partial(4, 0);
    // Here the source runs out instead: indexes 2 and 3 are copied, index 4 does not exist, and
    // the last two target bytes stay 0.
    EXPECT_THROW(System::arraycopy(source, 2, partial, 0, 4), IndexOutOfBoundsException);
    EXPECT_EQ(partial, (Bytes{3, 4, 0, 0}));
    EXPECT_THROW(System::arraycopy(source, -1, partial, 0, 1), IndexOutOfBoundsException);
    EXPECT_THROW(System::arraycopy(source, 0, partial, -1, 1), IndexOutOfBoundsException);

    // The char and int forms follow the same argument order: source, its start, target, its start,
    // count.
    CharArray chars(2);
    System::arraycopy(CharArray{u'x', u'y'}, 0, chars, 0, 2);
    EXPECT_EQ(chars, (CharArray{u'x', u'y'}));
    std::vector<std::int32_t> ints(1);
    System::arraycopy(std::vector<std::int32_t>{-7}, 0, ints, 0, 1);
    EXPECT_EQ(ints[0], -7);
}

}  // namespace
}  // namespace vorn
