#include <gtest/gtest.h>

#include <string>

#include "SameTree.h"
#include "TreeTestSupport.h"
#include "foundation/records/KSONStringMapable.h"
#include "foundation/records/Lexan.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Parser.h"
#include "foundation/records/Serializer.h"
#include "foundation/records/StringReader.h"
#include "vocabulary/errors/IllegalArgumentException.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {
namespace {

using testing::expectRuntime;
using testing::sameTree;

// A record that stores a given tree as it is, to drive the writer.
struct TreeRecord : Mapable {
    std::shared_ptr<MappedObject> tree = std::make_shared<MappedObject>();
    void map(MappedObject& out) const override { out.insert(*tree); }
    void unmap(const MappedObject& in) override {
        tree = std::make_shared<MappedObject>();
        tree->insert(in);
    }
};

std::string write(const std::shared_ptr<MappedObject>& tree) {
    TreeRecord record;
    record.tree = tree;
    return Serializer::serialize(record);
}

// ---- the writer

struct Example : Mapable {
    void map(MappedObject& out) const override {
        out.add("name", "ok");
        out.add("count", 3);
        out.add("enabled", true);
        out.add("tags", std::vector<std::string>{"a", "b"});
        auto inner = std::make_shared<MappedObject>();
        inner->add("x", nullptr);
        out.add("inner", inner);
    }
    void unmap(const MappedObject&) override {}
};

constexpr const char* EXAMPLE = R"({name="ok",count="3",enabled="true",tags=["a","b"],inner={x=null}})";

TEST(KsonWriterTest, TheExampleLine) {
    const std::string text = Serializer::serialize(Example{});
    EXPECT_EQ(text, EXAMPLE);
    const auto tree = Serializer::parse(text);
    EXPECT_TRUE(sameTree(*tree, *Mapped::createMappedObject(Example{})));
    EXPECT_EQ(write(tree), EXAMPLE);
}

TEST(KsonWriterTest, EmptyForms) {
    EXPECT_EQ(write(std::make_shared<MappedObject>()), "{}");
    auto withList = std::make_shared<MappedObject>();
    withList->add("l", std::make_shared<MappedSequence>());
    EXPECT_EQ(write(withList), "{l=[]}");
    const auto back = Serializer::parse("{l=[]}");
    EXPECT_TRUE(back->getFromMap("l")->isSequence());
    EXPECT_TRUE(back->getFromMap("l")->asSequence().getSequence().empty());
}

TEST(KsonWriterTest, EscapesOnlyBackslashAndQuote) {
    EXPECT_EQ(Lexan::escapeValue("a\\b\"c\n\r\t\xc3\xa9"), "a\\\\b\\\"c\n\r\t\xc3\xa9");
    auto tree = std::make_shared<MappedObject>();
    const std::string tricky = "q\"uo\\te\\\" line\nbreak\r\ttab \xc4\x8d end\\";
    tree->add("v", tricky);
    const std::string text = write(tree);
    EXPECT_EQ(Serializer::parse(text)->getString("v"), tricky);
}

TEST(KsonWriterTest, AbsentPrimitiveIsWrittenAsNull) {
    auto tree = std::make_shared<MappedObject>();
    tree->add("p", std::make_shared<MappedPrimitive>(std::nullopt));
    EXPECT_EQ(write(tree), "{p=null}");
    EXPECT_TRUE(Serializer::parse(write(tree))->getFromMap("p")->isNull());
}

// The writer refuses what the reader would reject, so a saved file loads.
TEST(KsonWriterTest, RefusesNamesTheReaderRejects) {
    const char* bad[] = {"1abc", "a_b", "a-b", "\xc3\xa4", "null", "", "a b", "x:y"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        auto tree = std::make_shared<MappedObject>();
        tree->add(name, "v");
        EXPECT_THROW(write(tree), RuntimeException);
    }
    const char* good[] = {"nullable", "nul", "a1", "Z", "nullnull", "NULL"};
    for (const char* name : good) {
        SCOPED_TRACE(name);
        auto tree = std::make_shared<MappedObject>();
        tree->add(name, "v");
        EXPECT_EQ(Serializer::parse(write(tree))->getString(name), "v");
    }
}

TEST(KsonWriterTest, BadNameDeepInsideFailsTheWholeSave) {
    auto inner = std::make_shared<MappedObject>();
    inner->add("bad_name", "v");
    auto list = std::make_shared<MappedSequence>();
    list->add(inner);
    auto tree = std::make_shared<MappedObject>();
    tree->add("ok", list);
    expectRuntime([&] { write(tree); }, "Bad maping - member name \"bad_name\"");
}

std::shared_ptr<MappedObject> nestedObjects(std::size_t depth) {
    auto root = std::make_shared<MappedObject>();
    auto current = root;
    for (std::size_t level = 1; level < depth; ++level) {
        auto next = std::make_shared<MappedObject>();
        current->add("a", next);
        current = next;
    }
    return root;
}

TEST(KsonDepthTest, WriterAndReaderShareTheLimit) {
    const std::string atLimit = write(nestedObjects(Parser::MAX_DEPTH));
    EXPECT_NO_THROW(Serializer::parse(atLimit));
    expectRuntime([&] { write(nestedObjects(Parser::MAX_DEPTH + 1)); },
                  "Bad maping - nesting deeper than " + std::to_string(Parser::MAX_DEPTH));
    // The same depth reached through lists.
    auto tree = std::make_shared<MappedObject>();
    std::shared_ptr<MappedSequence> list = std::make_shared<MappedSequence>();
    tree->add("l", list);
    for (std::size_t level = 2; level < Parser::MAX_DEPTH; ++level) {
        auto next = std::make_shared<MappedSequence>();
        list->add(next);
        list = next;
    }
    const std::string lists = write(tree);
    EXPECT_NO_THROW(Serializer::parse(lists));
    list->add(std::make_shared<MappedSequence>());
    EXPECT_THROW(write(tree), RuntimeException);
    // A node that contains itself is refused instead of looping.
    auto loop = std::make_shared<MappedObject>();
    loop->add("self", loop);
    EXPECT_THROW(write(loop), RuntimeException);
    loop->add("self", nullptr);  // breaks the cycle for the destructor
}

TEST(KsonDepthTest, DeepNestingIsAParseErrorNotACrash) {
    std::string objects;
    for (int i = 0; i < 100000; ++i) {
        objects += "{a=";
    }
    expectRuntime([&] { Serializer::parse(objects); }, "Parse error");
    std::string lists = "{a=";
    for (int i = 0; i < 100000; ++i) {
        lists += "[";
    }
    expectRuntime([&] { Serializer::parse(lists); }, "Parse error");
    std::string closed = "{a=" + std::string(100000, '[') + std::string(100000, ']') + "}";
    expectRuntime([&] { Serializer::parse(closed); }, "Parse error");
}

TEST(KsonDepthTest, LongListsAndObjectsNeedNoStack) {
    constexpr int N = 100000;
    std::string list = "{l=[";
    for (int i = 0; i < N; ++i) {
        list += "\"" + std::to_string(i) + "\",";
    }
    list += "]}";
    const auto tree = Serializer::parse(list);
    const auto items = tree->getList<std::int32_t>("l");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), static_cast<std::size_t>(N));
    EXPECT_EQ((*items)[N - 1], N - 1);
    std::string object = "{";
    for (int i = 0; i < N; ++i) {
        object += "k" + std::to_string(i) + "=null,";
    }
    object += "}";
    const auto wide = Serializer::parse(object);
    EXPECT_EQ(wide->getMap().size(), static_cast<std::size_t>(N));
    EXPECT_EQ(write(wide), object.substr(0, object.size() - 2) + "}");
}

// A parsed object of any size: every member found, a repeated name in its
// first place with the last value, and members added afterwards found too.
TEST(KsonReaderTest, ObjectsOfEverySizeFindEveryMember) {
    for (const int size : {1, 7, 8, 9, 10, 31, 32, 33, 64, 65, 1000}) {
        SCOPED_TRACE(size);
        std::string text = "{";
        std::string expected = "{";
        for (int i = 0; i < size; ++i) {
            text += "k" + std::to_string(i) + "=\"" + std::to_string(i) + "\",";
            expected += (i == 0 ? "" : ",") + ("k" + std::to_string(i)) + "=\"" +
                        std::to_string(i % 3 == 0 ? -i : i) + "\"";
        }
        for (int i = 0; i < size; i += 3) {
            text += "k" + std::to_string(i) + "=\"" + std::to_string(-i) + "\",";
        }
        text += "}";
        const auto tree = Serializer::parse(text);
        EXPECT_EQ(write(tree), expected + "}");
        for (int i = 0; i < size; ++i) {
            const std::string key = "k" + std::to_string(size - 1 - i);  // out of order
            const int n = size - 1 - i;
            EXPECT_EQ(tree->getInt(key), n % 3 == 0 ? -n : n) << key;
        }
        EXPECT_FALSE(tree->containsKey("k" + std::to_string(size)));
        for (int i = 0; i < 2 * size; ++i) {
            tree->add("m" + std::to_string(i), i);
        }
        tree->add("k0", "again");
        EXPECT_EQ(tree->getMap().size(), static_cast<std::size_t>(3 * size));
        EXPECT_EQ(tree->getMap().front().second->asPrimitive().getString(), "again");
        for (int i = 0; i < 2 * size; ++i) {
            EXPECT_EQ(tree->getInt("m" + std::to_string(i)), i);
        }
        EXPECT_EQ(tree->getString("k0"), "again");
    }
}

// ---- the reader: the edge tables

struct ParseRow {
    const char* name;
    std::string input;
    const char* error;     // nullptr: accepted
    const char* rewrite;   // the accepted tree written again
};

TEST(KsonReaderTest, EdgeTable) {
    const ParseRow rows[] = {
        // accepted forms
        {"empty object", "{}", nullptr, "{}"},
        {"blanks inside", "{ \n\t }", nullptr, "{}"},
        {"members in order", R"({a="1",b=["x",null],c={}})", nullptr, R"({a="1",b=["x",null],c={}})"},
        {"trailing comma in object", R"({a="1",})", nullptr, R"({a="1"})"},
        {"trailing comma in list", R"({a=["1",]})", nullptr, R"({a=["1"]})"},
        {"line feed after", "{a=\"1\"}\n", nullptr, R"({a="1"})"},
        {"spread over lines", "\n {\n\ta = \"1\" ,\n\tb = [ \"x\" , null ]\n}\n\t ", nullptr,
         R"({a="1",b=["x",null]})"},
        {"null member", "{a=null}", nullptr, "{a=null}"},
        {"repeated name", R"({a="1",a="2"})", nullptr, R"({a="2"})"},
        {"repeated keeps first place", R"({a="1",b="2",a="3"})", nullptr, R"({a="3",b="2"})"},
        {"list in list", R"({a=[["1"]]})", nullptr, R"({a=[["1"]]})"},
        {"names nullable and nul", R"({nullable="1",nul="2",null1="3",NULL="4"})", nullptr,
         R"({nullable="1",nul="2",null1="3",NULL="4"})"},
        {"escapes", R"({a="x\"y",b="x\\y",c="x\ny"})", nullptr, R"({a="x\"y",b="x\\y",c="xny"})"},
        {"raw line break and CR in text", "{a=\"l1\nl2\r\"}", nullptr, "{a=\"l1\nl2\r\"}"},
        {"non-ascii in text", "{a=\"\xc4\x8d\xc3\xa9\"}", nullptr, "{a=\"\xc4\x8d\xc3\xa9\"}"},
        {"empty texts", R"({a="",b=[""],c=null})", nullptr, R"({a="",b=[""],c=null})"},
        {"repeated names at every level", R"({x={y="1",y="2"},z=[{x="2",w=[],x="3"}],x="4"})", nullptr,
         R"({x="4",z=[{x="3",w=[]}]})"},
        {"objects and lists side by side", R"({l=[{a="1",b="2"},{c="3"},[],["4",{d="5"}]],e="6",f={}})", nullptr,
         R"({l=[{a="1",b="2"},{c="3"},[],["4",{d="5"}]],e="6",f={}})"},
        {"escaped texts between plain ones", R"({a="p",b="e\\\"s",c="q",d=["\\",""]})", nullptr,
         R"({a="p",b="e\\\"s",c="q",d=["\\",""]})"},
        // "Parse error": where a rule cannot start
        {"comma alone", "{,}", "Parse error", nullptr},
        {"two commas", R"({a="1",,b="2"})", "Parse error", nullptr},
        {"two commas in list", R"({a=["1",,]})", "Parse error", nullptr},
        {"comma after [", R"({a=[,"1"]})", "Parse error", nullptr},
        {"bare number", "{a=1}", "Parse error", nullptr},
        {"bare word", "{a=true}", "Parse error", nullptr},
        {"quoted name", R"({"a"="1"})", "Parse error", nullptr},
        {"empty text", "", "Parse error", nullptr},
        {"list as whole", "[]", "Parse error", nullptr},
        {"text as whole", "\"1\"", "Parse error", nullptr},
        {"null as whole", "null", "Parse error", nullptr},
        {"closing brace missing", R"({a="1")", "Parse error", nullptr},
        {"NULL as value", "{a=NULL}", "Parse error", nullptr},
        {"null as name", R"({null="1"})", "Parse error", nullptr},
        {"unterminated text", R"({a="1)", "Parse error", nullptr},
        {"text ends in backslash", "{a=\"1\\", "Parse error", nullptr},
        {"list not closed", R"({a=["1"})", "Parse error", nullptr},
        {"non-ascii where a member starts", "{\xc3\xa4=\"1\"}", "Parse error", nullptr},
        {"non-ascii where a value starts", "{a=\xc3\xa4}", "Parse error", nullptr},
        {"CR between tokens", "{a=\"1\",\r\nb=\"2\"}", "Parse error", nullptr},
        {"member without value", "{a=}", "Parse error", nullptr},
        {"missing comma", R"({a="1" b="2"})", "Parse error", nullptr},
        // "Parsing error": a required token is missing
        {"colon for equals", R"({a:"1"})", "Parsing error", nullptr},
        {"name without equals", "{a}", "Parsing error", nullptr},
        {"CR LF after", "{a=\"1\"}\r\n", "Parsing error", nullptr},
        {"junk after", R"({a="1"}x)", "Parsing error", nullptr},
        {"second brace after", R"({a="1"}})", "Parsing error", nullptr},
        {"second object after", "{}{}", "Parsing error", nullptr},
        {"CR after a name", "{a\r=\"1\"}", "Parsing error", nullptr},
        {"non-ascii inside a name", "{a\xc3\xa4=\"1\"}", "Parsing error", nullptr},
        {"name cut off at the end", "{abc", "Parsing error", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.error) {
            expectRuntime([&] { Serializer::parse(row.input); }, row.error);
            continue;
        }
        std::shared_ptr<MappedObject> tree;
        ASSERT_NO_THROW(tree = Serializer::parse(row.input));
        EXPECT_EQ(write(tree), row.rewrite);
    }
}

TEST(KsonReaderTest, QuotedTextEscapesGiveExactCharacters) {
    const auto tree = Serializer::parse(R"({a="x\"y",b="x\\y",c="x\ny"})");
    EXPECT_EQ(tree->getString("a"), "x\"y");
    EXPECT_EQ(tree->getString("b"), "x\\y");
    EXPECT_EQ(tree->getString("c"), "xny");
}

TEST(KsonReaderTest, NullMembersAndItemsStayAsNullNodes) {
    const auto tree = Serializer::parse(R"({a="1",b=["x",null],c={}})");
    ASSERT_EQ(tree->getMap().size(), 3u);
    EXPECT_TRUE(tree->getFromMap("a")->isPrimitive());
    const auto& b = tree->getFromMap("b")->asSequence().getSequence();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_TRUE(b[1]->isNull());
    EXPECT_TRUE(tree->getFromMap("c")->isObject());
}

TEST(KsonReaderTest, FailedParseLeavesTheTargetAsItWas) {
    MappedObject target;
    target.add("keep", "1");
    const KSONStringMapable broken(std::string(R"({a="1",,})"));
    EXPECT_THROW(broken.map(target), RuntimeException);
    EXPECT_EQ(target.getString("keep"), "1");
    expectRuntime([] { KSONStringMapable().map(*std::make_shared<MappedObject>()); }, "Parse error");
}

// Every prefix of a valid text fails cleanly (or, for the last, parses).
TEST(KsonReaderTest, EveryPrefixOfAValidText) {
    const std::string text = "{a=\"1\\\"x\",nullable=[\"p\",null,{b=[]},[]],c={d=null},}\n";
    const std::size_t complete = text.size() - 1;  // the closing brace, without the line feed
    for (std::size_t length = 0; length < complete; ++length) {
        SCOPED_TRACE(length);
        const std::string prefix = text.substr(0, length);
        EXPECT_THROW(Serializer::parse(prefix), RuntimeException);
    }
    EXPECT_NO_THROW(Serializer::parse(text.substr(0, complete)));
    EXPECT_NO_THROW(Serializer::parse(text));
}

// ---- a record with every leaf kind, written and read back

struct Child : Mapable {
    Child() = default;
    explicit Child(std::string n) : name(std::move(n)) {}
    std::string name;
    void map(MappedObject& out) const override { out.add("name", name); }
    void unmap(const MappedObject& in) override { name = in.getString("name").value_or(""); }
    bool operator==(const Child& other) const { return name == other.name; }
};

struct Everything : Mapable {
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    std::int8_t i8 = 0;
    bool flag = false;
    char16_t ch = u'?';
    double dbl = 0;
    float flt = 0;
    std::optional<std::string> text;
    std::optional<std::string> absentText;
    OptBytes bytes;
    OptBytes emptyBytes;
    std::optional<CharArray> chars;
    std::optional<Child> child;
    std::optional<Child> noChild;
    std::vector<std::optional<std::string>> texts;
    std::vector<std::optional<Child>> children;
    std::vector<std::optional<std::int64_t>> longs;

    void map(MappedObject& out) const override {
        out.add("i32", i32);
        out.add("i64", i64);
        out.add("i8", i8);
        out.add("flag", flag);
        out.add("ch", ch);
        out.add("dbl", dbl);
        out.add("flt", flt);
        out.add("text", text);
        out.add("absentText", absentText);
        out.add("bytes", bytes);
        out.add("emptyBytes", emptyBytes);
        out.add("chars", chars);
        out.add("child", child);
        out.add("noChild", noChild);
        out.add("texts", texts);
        out.add("children", children);
        out.add("longs", longs);
    }
    void unmap(const MappedObject& in) override {
        i32 = *in.getInt("i32");
        i64 = *in.getLong("i64");
        i8 = *in.getFromMap("i8")->get<std::int8_t>();
        flag = in.getBoolean("flag");
        ch = *in.getFromMap("ch")->get<char16_t>();
        dbl = *in.getFromMap("dbl")->get<double>();
        flt = *in.getFromMap("flt")->get<float>();
        text = in.getString("text");
        absentText = in.getString("absentText");
        bytes = in.getByteArray("bytes");
        emptyBytes = in.getByteArray("emptyBytes");
        chars = in.getCharArray("chars");
        child = in.getObject<Child>("child");
        noChild = in.getObject<Child>("noChild");
        texts = *in.getList<std::string>("texts");
        children = *in.getList<Child>("children");
        longs = *in.getList<std::int64_t>("longs");
    }
};

TEST(KsonRoundTripTest, EveryLeafKindComesBackIdentically) {
    Everything e;
    e.i32 = std::numeric_limits<std::int32_t>::min();
    e.i64 = std::numeric_limits<std::int64_t>::max();
    e.i8 = -128;
    e.flag = true;
    e.ch = u'\u010d';
    e.dbl = 0.1 + 0.2;
    e.flt = 1.1f;
    e.text = "quote \" backslash \\ newline \n tab \t \xe2\x82\xac";
    e.bytes = Bytes{0, 0xff, 0x10, 0x80, 0x7f};
    e.emptyBytes = Bytes{};
    e.chars = CharArray{u'p', u'i', u'n', 0xD83D, 0xDE00};
    e.child = Child{"kid"};
    e.texts = {"a", std::nullopt, ""};
    e.children = {Child{"one"}, std::nullopt, Child{"three"}};
    e.longs = {-1, 4294967296LL};

    const std::string text = Serializer::serialize(e);
    const Everything back = Serializer::deserialize<Everything>(text);
    EXPECT_EQ(back.i32, e.i32);
    EXPECT_EQ(back.i64, e.i64);
    EXPECT_EQ(back.i8, e.i8);
    EXPECT_EQ(back.flag, e.flag);
    EXPECT_EQ(back.ch, e.ch);
    EXPECT_EQ(back.dbl, e.dbl);
    EXPECT_EQ(back.flt, e.flt);
    EXPECT_EQ(back.text, e.text);
    EXPECT_EQ(back.absentText, std::nullopt);
    EXPECT_EQ(back.bytes, e.bytes);
    EXPECT_EQ(back.emptyBytes, Bytes{});
    EXPECT_EQ(back.chars, e.chars);
    EXPECT_EQ(back.child, e.child);
    EXPECT_EQ(back.noChild, std::nullopt);
    EXPECT_EQ(back.texts, e.texts);
    EXPECT_EQ(back.children, e.children);
    EXPECT_EQ(back.longs, e.longs);
    EXPECT_EQ(Serializer::serialize(back), text);
}

TEST(KsonRoundTripTest, ErrorsOfTheRecordPassThrough) {
    struct NeedsX : Mapable {
        void map(MappedObject&) const override {}
        void unmap(const MappedObject& in) override { in.getString("x"); }
    };
    expectRuntime([] { Serializer::deserialize<NeedsX>("{}"); }, "Key is not present! x");
    expectRuntime([] { Serializer::deserialize<NeedsX>("{x=\"1\""); }, "Parse error");
    struct BadValue : Mapable {
        void map(MappedObject& out) const override { out.add("s", std::int16_t{1}); }
        void unmap(const MappedObject&) override {}
    };
    expectRuntime([] { Serializer::serialize(BadValue{}); }, "Non supported object for serialization!: int16 1");
}

// ---- the character source

TEST(StringReaderTest, ReadSkipMarkReset) {
    StringReader r(std::string("abcdef"));
    EXPECT_EQ(r.read(), 'a');
    EXPECT_EQ(r.skip(-5), -1);
    EXPECT_EQ(r.skip(100), 6);
    EXPECT_EQ(r.read(), -1);
    EXPECT_EQ(r.skip(-2), -2);
    r.mark(0);
    char buffer[4] = {};
    EXPECT_EQ(r.read(buffer, sizeof buffer, 1, 3), 2);
    EXPECT_EQ(std::string(buffer + 1, 2), "ef");
    EXPECT_EQ(r.read(buffer, sizeof buffer, 0, 0), 0);
    EXPECT_EQ(r.read(buffer, sizeof buffer, 0, 1), -1);
    r.reset();
    EXPECT_EQ(r.read(), 'e');
    EXPECT_THROW(r.read(buffer, sizeof buffer, 2, 3), IndexOutOfBoundsException);
    EXPECT_THROW(r.read(buffer, sizeof buffer, -1, 1), IndexOutOfBoundsException);
    try {
        r.mark(-1);
        ADD_FAILURE();
    } catch (const IllegalArgumentException& error) {
        EXPECT_EQ(error.getMessage(), "Read-ahead limit < 0");
    }
    r.close();
    EXPECT_EQ(r.read(), -1);
    EXPECT_EQ(StringReader(std::nullopt).read(), -1);
}

// A name ends at the first character that is no letter or digit, wherever it
// falls, whatever it is.
TEST(LexanTest, NamesEndAtTheFirstOtherCharacter) {
    const std::string letters = "aZ09bYcXdWeVfUgThSiRjQkPlOmNnMoLpKqJrIsHtGuFvEwDxCyBzA12345678";
    std::string ends = std::string("=, \t\n\r\"{}[]_-@`:/\x7f\x80\xc3\xff") + '\0';
    for (std::size_t length = 1; length <= 40; ++length) {
        const std::string name = letters.substr(0, length);
        for (const char end : ends) {
            for (const std::string& after : {std::string(1, end) + "abcdefghijk", std::string(1, end)}) {
                StringReader r(name + after);
                Lexan lex(r);
                ASSERT_EQ(lex.next(), Lexan::NAME) << length << " " << int(end);
                EXPECT_EQ(lex.getString(), name) << length << " " << int(end);
                EXPECT_EQ(r.read(), static_cast<unsigned char>(end)) << length;
            }
        }
        StringReader whole(name);
        Lexan lex(whole);
        EXPECT_EQ(lex.next(), Lexan::NAME);
        EXPECT_EQ(lex.getString(), name);
        EXPECT_EQ(lex.next(), Lexan::END);
    }
    for (int c = 0; c < 256; ++c) {
        const std::string text = "abcdefgh" + std::string(1, static_cast<char>(c)) + "ijklmnopqrs";
        StringReader r(text);
        Lexan lex(r);
        ASSERT_EQ(lex.next(), Lexan::NAME) << c;
        const bool inside = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        EXPECT_EQ(lex.getString(), inside ? text : std::string("abcdefgh")) << c;
    }
    StringReader nul(std::string("nullnull1=null,null}"));
    Lexan words(nul);
    EXPECT_EQ(words.next(), Lexan::NAME);
    EXPECT_EQ(words.getString(), "nullnull1");
    EXPECT_EQ(words.next(), Lexan::EQUALS);
    EXPECT_EQ(words.next(), Lexan::NULL_WORD);
    EXPECT_EQ(words.next(), Lexan::SEPARATOR);
    EXPECT_EQ(words.next(), Lexan::NULL_WORD);
}

TEST(LexanTest, TokenKinds) {
    StringReader r(std::string(" {}[],=name \"q\\\"\" null nullable nul\r"));
    Lexan lex(r);
    const int expected[] = {Lexan::OBJECT_OPEN, Lexan::OBJECT_CLOSE, Lexan::LIST_OPEN, Lexan::LIST_CLOSE,
                            Lexan::SEPARATOR,   Lexan::EQUALS,       Lexan::NAME,      Lexan::QUOTED,
                            Lexan::NULL_WORD,   Lexan::NAME,         Lexan::NAME,      Lexan::ERROR};
    const char* texts[] = {"", "", "", "", "", "", "name", "q\"", "null", "nullable", "nul", ""};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lex.next(), expected[i]);
        if (expected[i] == Lexan::NAME || expected[i] == Lexan::QUOTED) {
            EXPECT_EQ(lex.getString(), texts[i]);
        }
    }
    EXPECT_EQ(lex.next(), Lexan::END);
}

}  // namespace
}  // namespace vorn
