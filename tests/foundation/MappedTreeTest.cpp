#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <string_view>

#include "TreeTestSupport.h"
#include "foundation/text/Base64.h"
#include "foundation/records/MappingUtils.h"
#include "foundation/records/MappedObject.h"
#include "foundation/text/NumberFormatException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {
namespace {

using testing::expectRuntime;

struct Point : Mapable {
    std::int32_t x = 0;
    std::optional<std::string> label;
    void map(MappedObject& out) const override {
        out.add("x", x);
        out.add("label", label);
    }
    void unmap(const MappedObject& in) override {
        x = in.getInt("x", 0).value_or(0);
        label = in.getString("label", std::nullopt);
    }
};


// ---- keys and order

TEST(MappedObjectTest, KeysAreTrimmedButLookupsAreNot) {
    MappedObject o;
    o.add(" \t name \n", "v");
    o.add(std::string("\x01key\x1f", 5), "w");
    EXPECT_EQ(o.getString("name"), "v");
    EXPECT_EQ(o.getString("key"), "w");
    expectRuntime([&] { o.getString(" name "); }, "Key is not present!  name ");
}

TEST(MappedObjectTest, RepeatedKeyKeepsFirstPlaceTakesLastValue) {
    MappedObject o;
    o.add("a", 1);
    o.add("b", 2);
    o.add("a", 3);
    ASSERT_EQ(o.getMap().size(), 2u);
    EXPECT_EQ(o.getMap()[0].first, "a");
    EXPECT_EQ(o.getMap()[1].first, "b");
    EXPECT_EQ(o.getInt("a"), 3);
}

TEST(MappedObjectTest, LargeObjectsKeepOrderAndFindEveryKey) {
    // Past a few members the object keeps an index: the same answers as the
    // search in order, at every size it grows through.
    for (const int count : {1, 8, 9, 33, 64, 65, 1000}) {
        SCOPED_TRACE(count);
        MappedObject o;
        for (int i = 0; i < count; ++i) {
            o.add("k" + std::to_string(i), i);
        }
        o.add(" k0 ", "again");  // a key already there keeps its place
        ASSERT_EQ(o.getMap().size(), static_cast<std::size_t>(count));
        EXPECT_EQ(o.getMap().front().first, "k0");
        EXPECT_EQ(o.getString("k0"), "again");
        for (int i = count - 1; i > 0; --i) {  // backwards: no help from the order
            ASSERT_EQ(o.getInt("k" + std::to_string(i)), i);
            EXPECT_EQ(std::string(o.getMap()[static_cast<std::size_t>(i)].first), "k" + std::to_string(i));
        }
        EXPECT_FALSE(o.containsKey("k" + std::to_string(count)));
        EXPECT_FALSE(o.containsKey("k"));
        expectRuntime([&] { o.getString("missing"); }, "Key is not present! missing");
    }
}

TEST(MappedObjectTest, NodesInHandAreStoredAsGiven) {
    MappedObject o;
    auto inner = std::make_shared<MappedObject>();
    o.addNode("inner", inner);
    o.addNode(" \tgap\n", nullptr);  // trimmed; no node is a null node
    EXPECT_EQ(o.getFromMap("inner").get(), inner.get());
    EXPECT_TRUE(o.getFromMap("gap")->isNull());
    MappedSequence s;
    s.addNode(inner);
    s.addNode(nullptr);
    ASSERT_EQ(s.getSequence().size(), 2u);
    EXPECT_EQ(s.getSequence()[0].get(), inner.get());
    EXPECT_TRUE(s.getSequence()[1]->isNull());
}

TEST(MappedObjectTest, FailedAddLeavesEarlierEntries) {
    MappedObject o;
    o.add("a", 1);
    expectRuntime([&] { o.add("b", std::int16_t{5}); }, "Non supported object for serialization!: int16 5");
    ASSERT_EQ(o.getMap().size(), 1u);
    EXPECT_FALSE(o.containsKey("b"));
}

// ---- getters, defaults, null nodes, wrong kinds

TEST(MappedObjectTest, DefaultsOnlyForAbsentKeys) {
    MappedObject o;
    o.add("n", nullptr);
    o.add("t", "True");
    expectRuntime([&] { o.getInt("missing"); }, "Key is not present! missing");
    EXPECT_EQ(o.getInt("missing", 7), 7);
    EXPECT_EQ(o.getInt("n", 7), std::nullopt);  // a present null node is not the default
    EXPECT_EQ(o.getString("n", "d"), std::nullopt);
    EXPECT_EQ(o.getLong("n", 1), std::nullopt);
    EXPECT_FALSE(o.getBoolean("n"));
    EXPECT_FALSE(o.getBoolean("n", true));
    EXPECT_TRUE(o.getBoolean("missing", true));
    EXPECT_TRUE(o.getBoolean("t"));
    EXPECT_EQ(o.getByteArray("n", Bytes{1}), std::nullopt);
    EXPECT_EQ(o.getCharArray("n", CharArray{u'x'}), std::nullopt);
    EXPECT_EQ(o.getObject<Point>("n"), std::nullopt);
    EXPECT_EQ((o.getList<std::string>("n")), std::nullopt);
}

// A read with a default: the default only for a missing key, the value of a
// present one, and a present node of another kind refused as without one.
TEST(MappedObjectTest, ReadsWithADefault) {
    MappedObject o;
    o.add("s", "text long enough to leave the small buffer");
    o.add("i", -5);
    o.add("l", std::int64_t{1} << 40);
    o.add("b", "TRUE");
    o.add("c", CharArray{u'a', u'\u00e9'});
    o.add("y", Bytes{9, 8, 7});
    o.add("seq", std::make_shared<MappedSequence>());
    const std::optional<std::string> text("default");
    EXPECT_EQ(o.getString("s", text), "text long enough to leave the small buffer");
    EXPECT_EQ(o.getString("missing", text), "default");
    EXPECT_EQ(o.getInt("i", 1), -5);
    EXPECT_EQ(o.getLong("l", 1), std::int64_t{1} << 40);
    EXPECT_EQ(o.getLong("missing", 3), 3);
    EXPECT_TRUE(o.getBoolean("b", false));
    EXPECT_EQ(o.getCharArray("c", CharArray{u'x'}), (CharArray{u'a', u'\u00e9'}));
    EXPECT_EQ(o.getCharArray("missing", CharArray{u'x'}), CharArray{u'x'});
    EXPECT_EQ(o.getByteArray("y", Bytes{1}), (Bytes{9, 8, 7}));
    EXPECT_EQ(o.getByteArray("missing", Bytes{1}), Bytes{1});
    expectRuntime([&] { o.getString("seq", text); }, "Bad object type!");
    expectRuntime([&] { o.getInt("seq", 1); }, "Bad object type!");
    expectRuntime([&] { o.getLong("seq", 1); }, "Bad object type!");
    expectRuntime([&] { o.getBoolean("seq", true); }, "Bad object type!");
    expectRuntime([&] { o.getCharArray("seq", CharArray{}); }, "Bad object type!");
    expectRuntime([&] { o.getByteArray("seq", Bytes{}); }, "Bad object type!");
    EXPECT_THROW(o.getInt("s", 1), NumberFormatException);
}

TEST(MappedObjectTest, WrongNodeKindIsBadObjectType) {
    MappedObject o;
    o.add("obj", std::make_shared<MappedObject>());
    o.add("seq", std::make_shared<MappedSequence>());
    o.add("prim", "x");
    expectRuntime([&] { o.getString("obj"); }, "Bad object type!");
    expectRuntime([&] { o.getString("seq"); }, "Bad object type!");
    expectRuntime([&] { o.getInt("seq"); }, "Bad object type!");
    expectRuntime([&] { o.getBoolean("obj"); }, "Bad object type!");
    expectRuntime([&] { o.getByteArray("seq"); }, "Bad object type!");
    expectRuntime([&] { o.getList<std::string>("prim"); }, "Bad object type!");
    expectRuntime([&] { o.getObject<Point>("seq"); }, "Bad object type!");
}

TEST(MappedObjectTest, BooleanTexts) {
    struct Row {
        const char* text;
        bool value;
    } rows[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"tRuE", true}, {"yes", false},
                {"1", false},   {"false", false}, {"", false},   {" true", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        MappedObject o;
        o.add("b", row.text);
        EXPECT_EQ(o.getBoolean("b"), row.value);
        EXPECT_EQ(MappedPrimitive(row.text).get<bool>(), row.value);
    }
}

TEST(MappedPrimitiveTest, DecimalReaders) {
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::int32_t> asInt;  // absent: number-format error
        std::optional<std::int64_t> asLong;
    } rows[] = {
        {"plain", "42", 42, 42},
        {"negative", "-5", -5, -5},
        {"int limits", "-2147483648", std::numeric_limits<std::int32_t>::min(), -2147483648LL},
        {"just past int", "2147483648", std::nullopt, 2147483648LL},
        {"2^32 only as long", "4294967296", std::nullopt, 4294967296LL},
        {"long max", "9223372036854775807", std::nullopt, std::numeric_limits<std::int64_t>::max()},
        {"past long", "9223372036854775808", std::nullopt, std::nullopt},
        {"plus sign", "+5", std::nullopt, std::nullopt},
        {"leading blank", " 5", std::nullopt, std::nullopt},
        {"trailing blank", "5 ", std::nullopt, std::nullopt},
        {"decimal point", "5.0", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt, std::nullopt},
        {"minus only", "-", std::nullopt, std::nullopt},
        {"hex", "0x10", std::nullopt, std::nullopt},
        {"arabic-indic digit", "\xd9\xa5", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MappedPrimitive p(row.text);
        if (row.asInt) {
            EXPECT_EQ(p.getInt(), *row.asInt);
            EXPECT_EQ(p.get<std::int32_t>(), *row.asInt);
        } else {
            EXPECT_THROW(p.getInt(), NumberFormatException);
        }
        if (row.asLong) {
            EXPECT_EQ(p.getLong(), *row.asLong);
        } else {
            EXPECT_THROW(p.getLong(), NumberFormatException);
        }
    }
}

TEST(MappedPrimitiveTest, TypedReadsInTheirOrder) {
    const MappedPrimitive n("42");
    EXPECT_EQ(n.get<std::int32_t>(), 42);
    EXPECT_EQ(n.get<std::int64_t>(), 42);
    EXPECT_EQ(n.get<std::string>(), "42");
    EXPECT_EQ(n.get<double>(), 42.0);
    EXPECT_EQ(n.get<float>(), 42.0f);
    EXPECT_EQ(n.get<std::int8_t>(), 42);
    EXPECT_THROW(MappedPrimitive("128").get<std::int8_t>(), NumberFormatException);
    EXPECT_EQ(MappedPrimitive("-128").get<std::int8_t>(), -128);
    EXPECT_EQ(MappedPrimitive("xyz").get<char16_t>(), u'x');
    EXPECT_EQ(MappedPrimitive("\xc3\xa9t\xc3\xa9").get<char16_t>(), u'\u00e9');
    EXPECT_THROW(MappedPrimitive("").get<char16_t>(), IndexOutOfBoundsException);
    expectRuntime([] { MappedPrimitive("5").get<std::int16_t>(); }, "Bad object! 5 for int16");
    expectRuntime([] { MappedPrimitive("5").get<Point>(); }, "Bad object! 5 for vorn::(anonymous namespace)::Point");
}

TEST(MappedPrimitiveTest, FloatingTextReadsBack) {
    const double values[] = {0.1, -1e10, 1e-300, 3.141592653589793, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity()};
    for (double v : values) {
        SCOPED_TRACE(v);
        auto node = Mapped::createMapped(v);
        EXPECT_EQ(node->asPrimitive().getDouble(), v);
    }
    EXPECT_TRUE(std::isnan(Mapped::createMapped(std::nan(""))->asPrimitive().getDouble()));
    auto f = Mapped::createMapped(0.1f);
    EXPECT_EQ(f->asPrimitive().getFloat(), 0.1f);
    // Other writers' spellings of the special values and exponents.
    EXPECT_EQ(MappedPrimitive("1.0E10").getDouble(), 1e10);
    EXPECT_EQ(MappedPrimitive("-Infinity").getDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(MappedPrimitive("NaN").getDouble()));
    EXPECT_THROW(MappedPrimitive("1.5x").getDouble(), NumberFormatException);
}

// ---- values into nodes

TEST(CreateMappedTest, PrimitiveTexts) {
    struct Row {
        const char* name;
        MapValue value;
        const char* text;
    } rows[] = {
        {"int32", std::int32_t{-42}, "-42"},
        {"int8", std::int8_t{-7}, "-7"},
        {"int64", std::int64_t{4294967296}, "4294967296"},
        {"zero", 0, "0"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"char", u'\u00e9', "\xc3\xa9"},
        {"text", "as is \"x\"", "as is \"x\""},
        {"bytes", Bytes{0xde, 0xad, 0xbe, 0xef}, "3q2+7w=="},
        {"empty bytes", Bytes{}, ""},
        {"chars", CharArray{u'a', u'b', u'\u010d'}, "ab\xc4\x8d"},
        {"double", 1.5, "1.5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto node = Mapped::createMapped(row.value);
        ASSERT_TRUE(node->isPrimitive());
        EXPECT_EQ(node->asPrimitive().getString(), row.text);
    }
}

TEST(CreateMappedTest, BytesRoundTripAndAbsence) {
    MappedObject o;
    o.add("b", Bytes{0, 1, 2, 255});
    o.add("empty", Bytes{});
    o.add("none", OptBytes{});
    EXPECT_EQ(o.getByteArray("b"), (Bytes{0, 1, 2, 255}));
    EXPECT_EQ(o.getByteArray("empty"), Bytes{});
    EXPECT_TRUE(o.getFromMap("none")->isNull());
    EXPECT_EQ(o.getByteArray("none"), std::nullopt);
    o.add("bad", "not base64!");
    EXPECT_THROW(o.getByteArray("bad"), RuntimeException);
}

TEST(CreateMappedTest, NodesAreStoredNotCopied) {
    auto inner = std::make_shared<MappedObject>();
    MappedObject o;
    o.add("inner", inner);
    inner->add("late", "x");
    EXPECT_EQ(o.getFromMap("inner").get(), inner.get());
    EXPECT_EQ(o.getFromMap("inner")->asObject().getString("late"), "x");
}

TEST(CreateMappedTest, RecordBecomesObjectInItsOrder) {
    Point p;
    p.x = 3;
    p.label = "here";
    MappedObject o;
    o.add("p", p);
    const auto& node = o.getFromMap("p");
    ASSERT_TRUE(node->isObject());
    ASSERT_EQ(node->asObject().getMap().size(), 2u);
    EXPECT_EQ(node->asObject().getMap()[0].first, "x");
    EXPECT_EQ(node->asObject().getMap()[1].first, "label");
    const auto back = o.getObject<Point>("p");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, 3);
    EXPECT_EQ(back->label, "here");
}

TEST(CreateMappedTest, ListsArraysAndTheirNulls) {
    MappedObject o;
    o.add("ints", std::vector<std::int32_t>{1, 2, 3});
    o.add("strings", std::vector<std::optional<std::string>>{"a", std::nullopt, "c"});
    o.add("longs", std::list<std::int64_t>{5000000000LL});
    o.add("doubles", std::vector<double>{0.5});
    o.add("objects", MapValue::ObjArray{{MapValue("x"), MapValue(1), MapValue()}});
    EXPECT_EQ(o.getList<std::int32_t>("ints"), (std::vector<std::optional<std::int32_t>>{1, 2, 3}));
    const auto strings = o.getList<std::string>("strings");
    ASSERT_TRUE(strings);
    ASSERT_EQ(strings->size(), 3u);
    EXPECT_EQ((*strings)[1], std::nullopt);
    EXPECT_TRUE(o.getFromMap("strings")->asSequence().getSequence()[1]->isNull());
    EXPECT_EQ(o.getList<std::int64_t>("longs"), (std::vector<std::optional<std::int64_t>>{5000000000LL}));
    EXPECT_EQ(o.getList<std::string>("objects"),
              (std::vector<std::optional<std::string>>{"x", "1", std::nullopt}));
    EXPECT_EQ(o.getFromMap("doubles")->asSequence().getSequence()[0]->asPrimitive().getString(), "0.5");
}

TEST(CreateMappedTest, ListOfListsWritesButDoesNotReadBack) {
    MappedObject o;
    o.add("nested", std::vector<std::vector<std::string>>{{"a"}, {"b", "c"}});
    const auto& seq = o.getFromMap("nested")->asSequence();
    ASSERT_EQ(seq.getSequence().size(), 2u);
    EXPECT_TRUE(seq.getSequence()[0]->isSequence());
    expectRuntime([&] { o.getList<std::string>("nested"); },
                  "Unsupported operation - maybe sequence inside sequence.");
}

TEST(CreateMappedTest, UnsupportedKinds) {
    expectRuntime([] { Mapped::createMapped(std::int16_t{-3}); },
                  "Non supported object for serialization!: int16 -3");
    expectRuntime([] { Mapped::createMapped(std::vector<bool>{true, false}); },
                  "Non supported object for serialization!: boolean[] [true, false]");
}

TEST(CreateMappedTest, TypeTests) {
    const InstanceOf& is = Mapped::instanceOf();
    EXPECT_TRUE(is.oNumber(std::int8_t{1}));
    EXPECT_TRUE(is.oNumber(1.0f));
    EXPECT_FALSE(is.oNumber(std::int16_t{1}));
    EXPECT_FALSE(is.oNumber(MapValue()));
    EXPECT_FALSE(is.oString(MapValue()));
    EXPECT_FALSE(is.oObjArray(std::vector<std::int32_t>{1}));
    EXPECT_TRUE(is.oIntArray(std::vector<std::int32_t>{1}));
    EXPECT_TRUE(Mapped::instanceofArray(std::vector<std::int64_t>{1}));
    EXPECT_FALSE(Mapped::instanceofPrimitivesArray(CharArray{u'a'}));
    EXPECT_TRUE(Mapped::instanceofCollection(std::vector<std::string>{"a"}));
    EXPECT_TRUE(Mapped::instanceofMapping(std::make_shared<MappedNull>()));
    EXPECT_TRUE(Mapped::instanceofMapable(Point{}));
}

TEST(MappedObjectTest, GetWithTypeThatIsNoRecord) {
    MappedObject o;
    o.add("inner", std::make_shared<MappedObject>());
    expectRuntime([&] { o.getObject<std::string>("inner"); }, "Unable to create object: string");
    expectRuntime([&] { Mapped::unmapFrom<std::int32_t>(o); }, "Unable to create object: int32");
}

TEST(MappedObjectTest, InsertSharesTheEntries) {
    MappedObject a;
    MappedObject b;
    b.add("x", "1");
    a.insert(b);
    b.add("y", "2");
    EXPECT_EQ(a.getString("y"), "2");
}

TEST(MappedSequenceTest, DiagnosticText) {
    MappedSequence empty;
    EXPECT_EQ(empty.toString(), "[]");
    MappedSequence two;
    two.add("a");
    two.add("b");
    EXPECT_EQ(two.toString(), "[a, b]");
    EXPECT_EQ(MappedNull().toString(), "null");
}

// ---- teardown

// A chain of nodes built in code, far deeper than a parsed text may be: the
// kinds of the levels cycle through the given pattern ('o' object, 's' sequence).
std::shared_ptr<Mapped> deepChain(std::size_t levels, std::string_view pattern) {
    std::shared_ptr<Mapped> inner = std::make_shared<MappedPrimitive>(std::string("leaf"));
    for (std::size_t i = 0; i < levels; ++i) {
        if (pattern[i % pattern.size()] == 'o') {
            auto object = std::make_shared<MappedObject>();
            object->add("a", 1);
            object->add("next", std::move(inner));
            inner = std::move(object);
        } else {
            auto sequence = std::make_shared<MappedSequence>();
            sequence->add(std::move(inner));
            sequence->add(nullptr);
            inner = std::move(sequence);
        }
    }
    return inner;
}

TEST(MappedTeardownTest, MillionLevelsDeepGoWithoutRecursion) {
    constexpr std::size_t LEVELS = 1'000'000;
    for (const std::string_view pattern : {"o", "s", "os"}) {
        SCOPED_TRACE(pattern);
        std::shared_ptr<Mapped> root = deepChain(LEVELS, pattern);
        ASSERT_TRUE(root->isObject() || root->isSequence());
        root.reset();  // overflowed the stack when each level destroyed the next
    }
}

TEST(MappedTeardownTest, NodesHeldElsewhereSurviveWhole) {
    // A subtree another owner still holds keeps all its levels.
    std::shared_ptr<Mapped> kept = deepChain(1000, "os");
    auto holder = std::make_shared<MappedSequence>();
    holder->add(kept);
    auto top = std::make_shared<MappedObject>();
    top->add("held", holder);
    holder.reset();
    top.reset();
    std::size_t depth = 0;
    const Mapped* node = kept.get();
    while (!node->isPrimitive()) {
        node = node->isObject() ? node->asObject().getFromMap("next").get() : node->asSequence().getSequence()[0].get();
        ++depth;
    }
    EXPECT_EQ(depth, 1000u);
    EXPECT_EQ(node->asPrimitive().getString(), "leaf");

    // Entries shared by insert stay with the other object node.
    MappedObject copy;
    {
        MappedObject source;
        source.add("inner", deepChain(10, "o"));
        copy.insert(source);
    }
    EXPECT_TRUE(copy.getFromMap("inner")->asObject().containsKey("next"));
}

TEST(MappingUtilsTest, CharArraysAndTexts) {
    EXPECT_EQ(MappingUtils::asString(std::nullopt), std::nullopt);
    EXPECT_EQ(MappingUtils::asCharArray(std::nullopt), std::nullopt);
    EXPECT_EQ(MappingUtils::asCharArray(std::string()), CharArray{});
    // A character outside the BMP is two units; a lone surrogate survives.
    const CharArray smile{0xD83D, 0xDE00};
    EXPECT_EQ(MappingUtils::asString(smile), "\xF0\x9F\x98\x80");
    EXPECT_EQ(MappingUtils::asCharArray("\xF0\x9F\x98\x80"), smile);
    const CharArray lone{u'a', 0xD800, u'b'};
    EXPECT_EQ(MappingUtils::asCharArray(MappingUtils::asString(lone)), lone);
    EXPECT_EQ(MappingUtils::asCharArray("\xff"), (CharArray{0xFFFD}));
}

}  // namespace
}  // namespace vorn
