#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SameTree.h"
#include "foundation/records/KSONStringMapable.h"
#include "foundation/records/KSONWriter.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Parser.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

using testing::sameTree;

// A record whose map is a given function.
struct Scripted : Mapable {
    std::function<void(MappedObject&)> script;
    explicit Scripted(std::function<void(MappedObject&)> s) : script(std::move(s)) {}
    void map(MappedObject& out) const override { script(out); }
    void unmap(const MappedObject&) override {}
};

struct Leaf : Mapable {
    std::optional<std::string> text;
    std::int32_t number = 0;
    void map(MappedObject& out) const override {
        out.add("text", text);
        out.add("number", number);
    }
    void unmap(const MappedObject&) override {}
};

// A record nested `levels` deep through its own member.
struct Chain : Mapable {
    std::size_t levels = 0;
    void map(MappedObject& out) const override {
        if (levels > 0) {
            Chain inner;
            inner.levels = levels - 1;
            out.add("inner", inner);
        } else {
            out.add("end", true);
        }
    }
    void unmap(const MappedObject&) override {}
};

std::string viaTree(const Mapable& record) { return KSONStringMapable::toText(*Mapped::createMappedObject(record)); }

// The error text the call raises, or "<none>".
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& error) {
        return error.getMessage().value_or("<absent>");
    } catch (const std::exception& error) {
        return error.what();
    }
    return "<none>";
}

TEST(KSONWriterTest, WritesWhatTheTreeWrites) {
    const std::string longText(200000, 'x');
    std::string allBytes;
    for (int c = 1; c < 256; ++c) {
        allBytes.push_back(static_cast<char>(c));
    }
    Leaf leaf;
    leaf.text = "in \"quotes\"";
    leaf.number = -7;
    auto shared = std::make_shared<Leaf>(leaf);
    auto node = std::make_shared<MappedObject>();
    node->add("a", "b\\");
    node->add("list", std::vector<std::string>{"x", ""});
    auto sequence = std::make_shared<MappedSequence>();
    sequence->add(nullptr);
    sequence->add(node);

    struct Case {
        const char* label;
        std::function<void(MappedObject&)> script;
    } cases[] = {
        {"no members", [](MappedObject&) {}},
        {"texts with escapes", [](MappedObject& o) { o.add("q", "say \"hi\""); o.add("b", "a\\b\\"); o.add("both", "\\\""); }},
        {"empty and absent", [](MappedObject& o) { o.add("e", ""); o.add("n", nullptr); o.add("o", std::optional<std::string>()); }},
        {"non-ASCII", [](MappedObject& o) { o.add("u", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91"); }},
        {"every byte", [&](MappedObject& o) { o.add("all", allBytes); }},
        {"long value", [&](MappedObject& o) { o.add("long", longText); o.add("after", 1); }},
        {"numbers",
         [](MappedObject& o) {
             o.add("i", std::numeric_limits<std::int32_t>::min());
             o.add("b", static_cast<std::int8_t>(-128));
             o.add("l", std::numeric_limits<std::int64_t>::max());
             o.add("f", 0.1f);
             o.add("d", -2.5e300);
             o.add("t", true);
             o.add("c", u'\u00e9');
         }},
        {"byte and char arrays",
         [](MappedObject& o) {
             o.add("bytes", Bytes{0, 255, 62, 63});
             o.add("noBytes", Bytes{});
             o.add("chars", CharArray{u'a', 0xD83D, 0xDD11, 0xD800});
         }},
        {"records, shared and absent",
         [&](MappedObject& o) {
             o.add("leaf", leaf);
             o.add("shared", shared);
             o.add("none", std::shared_ptr<Leaf>());
         }},
        {"lists of records and numbers",
         [&](MappedObject& o) {
             o.add("leaves", std::vector<std::shared_ptr<Leaf>>{shared, nullptr, shared});
             o.add("ints", std::vector<std::int32_t>{1, -2});
             o.add("longs", std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min()});
             o.add("floats", std::vector<float>{1.5f});
             o.add("doubles", std::vector<double>{});
             o.add("texts", std::list<std::string>{"a", "\"", ""});
             o.add("nested", std::vector<std::vector<std::int32_t>>{{1}, {}, {2, 3}});
             MapValue::ObjArray array;
             array.items.emplace_back(nullptr);
             array.items.emplace_back(leaf);
             o.add("array", MapValue(std::move(array)));
         }},
        {"nodes in hand", [&](MappedObject& o) { o.add("node", node); o.add("seq", sequence); o.add("again", node); }},
        {"names trimmed", [](MappedObject& o) { o.add("  padded\t", 1); o.add("x1Y2", 2); }},
        {"a record 200 deep", [](MappedObject& o) { Chain c; c.levels = 200; o.add("c", c); }},
    };
    for (const auto& c : cases) {
        const Scripted record(c.script);
        const std::optional<std::string> text = KSONWriter::write(record);
        ASSERT_TRUE(text) << c.label << ": the writer gave up";
        EXPECT_EQ(*text, viaTree(record)) << c.label;
        EXPECT_EQ(Serializer::serialize(record), *text) << c.label;
        EXPECT_TRUE(sameTree(*Serializer::parse(*text), *Mapped::createMappedObject(record))) << c.label;
    }
}

// The writer starts from the size of the last text of the same record type:
// texts that grow, shrink and interleave with other types come out whole.
TEST(KSONWriterTest, TextsOfOneTypeThatGrowAndShrink) {
    for (const std::size_t size : {10u, 100000u, 3u, 0u, 250000u, 200000u, 1u}) {
        Leaf leaf;
        leaf.text = std::string(size, '"');
        leaf.number = static_cast<std::int32_t>(size);
        const std::optional<std::string> text = KSONWriter::write(leaf);
        ASSERT_TRUE(text) << size;
        EXPECT_EQ(*text, viaTree(leaf)) << size;
        const Chain other;
        EXPECT_EQ(KSONWriter::write(other), viaTree(other)) << size;
    }
}

// A text starts with the record's text only where every character of that
// text is there, however far in the first difference is.
TEST(KSONWriterTest, TellsWhetherATextStartsWithTheRecordsText) {
    Leaf leaf;
    leaf.text = std::string(300, 'x') + "\"\\" + std::string(700, 'y');
    leaf.number = 12;
    const std::string text = *KSONWriter::write(leaf);
    ASSERT_GT(text.size(), 1000u);
    const auto changedAt = [&](std::size_t at) {
        std::string changed = text;
        changed[at] = changed[at] == 'x' ? 'z' : 'x';
        return changed;
    };
    struct Row {
        const char* label;
        std::string candidate;
        bool starts;
    };
    const Row rows[] = {
        {"the text itself", text, true},
        {"the text and more", text + ",{other=\"1\"}]", true},
        {"the first character changed", changedAt(0), false},
        {"a character deep inside changed", changedAt(900), false},
        {"the last character changed", changedAt(text.size() - 1), false},
        {"one character short", text.substr(0, text.size() - 1), false},
        {"another writer's escape", std::string(text).replace(text.find('x'), 1, "\\x"), false},
        {"nothing", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::size_t length = 0;
        EXPECT_EQ(KSONWriter::startsText(leaf, row.candidate, length), row.starts);
        if (row.starts) {
            EXPECT_EQ(length, text.size());
        }
    }
    // Where the tree decides the text, nothing is vouched for.
    const Scripted twice([](MappedObject& out) {
        out.add("a", 1);
        out.add("a", 2);
    });
    std::size_t length = 0;
    EXPECT_FALSE(KSONWriter::startsText(twice, viaTree(twice), length));
}

// Where the writer cannot vouch for the text, the tree decides: the same
// text, or the same error.
TEST(KSONWriterTest, GivesUpWhereTheTreeMustDecide) {
    auto node = std::make_shared<MappedObject>();
    node->add("bad-name", 1);
    auto tree = std::make_shared<MappedObject>();
    tree->add("x", 1);
    struct Case {
        const char* label;
        std::function<void(MappedObject&)> script;
        const char* text;   // what the tree writes, or null
        const char* error;  // else the error it raises
    } cases[] = {
        {"a name given twice", [](MappedObject& o) { o.add("a", 1); o.add("b", 2); o.add("a", 3); },
         R"({a="3",b="2"})", nullptr},
        {"the same name after trimming", [](MappedObject& o) { o.add("a", 1); o.add(" a ", 2); }, R"({a="2"})",
         nullptr},
        {"a record that reads what it wrote",
         [](MappedObject& o) {
             o.add("a", 1);
             o.add("had", o.containsKey("a"));
         },
         R"({a="1",had="true"})", nullptr},
        {"a record that looks at its members",
         [](MappedObject& o) {
             o.add("a", 1);
             o.add("count", static_cast<std::int32_t>(o.getMap().size()));
         },
         R"({a="1",count="1"})", nullptr},
        {"a record that takes over a tree", [&](MappedObject& o) { o.add("gone", 1); o.insert(*tree); }, R"({x="1"})",
         nullptr},
        {"a name the reader refuses", [](MappedObject& o) { o.add("ok", 1); o.add("9lives", 2); }, nullptr,
         "Bad maping - member name \"9lives\""},
        {"the name null", [](MappedObject& o) { o.add("null", 1); }, nullptr, "Bad maping - member name \"null\""},
        {"an empty name", [](MappedObject& o) { o.add("   ", 1); }, nullptr, "Bad maping - member name \"\""},
        {"a bad name inside a node", [&](MappedObject& o) { o.add("n", node); }, nullptr,
         "Bad maping - member name \"bad-name\""},
        {"nesting too deep",
         [](MappedObject& o) {
             Chain c;
             c.levels = Parser::MAX_DEPTH;
             o.add("c", c);
         },
         nullptr, "Bad maping - nesting deeper than 256"},
        {"a value the tree does not take", [](MappedObject& o) { o.add("s", static_cast<std::int16_t>(1)); }, nullptr,
         "Non supported object for serialization!: int16 1"},
        {"a record that fails", [](MappedObject& o) { o.add("a", 1); throw RuntimeException(std::string("broken")); },
         nullptr, "broken"},
        {"a record that hides a failure",
         [](MappedObject& o) {
             try {
                 o.add("x", static_cast<std::int16_t>(1));
             } catch (...) {
             }
             o.add("y", 2);
         },
         R"({y="2"})", nullptr},
    };
    for (const auto& c : cases) {
        const Scripted record(c.script);
        EXPECT_FALSE(KSONWriter::write(record)) << c.label;
        if (c.text != nullptr) {
            EXPECT_EQ(Serializer::serialize(record), c.text) << c.label;
            EXPECT_EQ(viaTree(record), c.text) << c.label;
        } else {
            EXPECT_EQ(errorOf([&] { (void)Serializer::serialize(record); }), c.error) << c.label;
            EXPECT_EQ(errorOf([&] { (void)viaTree(record); }), c.error) << c.label;
        }
    }
}

}  // namespace
}  // namespace vorn
