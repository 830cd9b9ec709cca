/*
 * Exercises the text tables end to end: a set of key-to-text tables is built in memory or loaded
 * from the record format, handed to a VornRes, and read through the table that setLang last
 * selected. The first group covers that selection, the fallback to English and swapping while
 * other threads read. The next group covers writing and reading the stored form, including what
 * each kind of broken input leaves behind. The last tests read the resource in the source tree and
 * check its three languages against the key list and each other. Table order matters throughout:
 * index 0 is English, 1 Czech, 2 Slovak.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "TreeTestSupport.h"
#include "foundation/log/PlatformLog.h"
#include "foundation/lang/LangTables.h"
#include "foundation/log/Log.h"
#include "foundation/records/Serializer.h"
#include "foundation/lang/VornRes.h"
#include "platform/log/RecordingLogSink.h"
#include "platform/storage/ResourceLoader.h"
#include "foundation/text/NumberFormatException.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {
namespace {

using testing::expectRuntime;

LangTable tableOf(std::initializer_list<std::pair<const char*, const char*>> texts) {
    LangTable table;
    for (const auto& [key, text] : texts) {
        table.put(key, text);
    }
    return table;
}

// A small three-language set: Czech lacks "help", Slovak has only "ok".
std::shared_ptr<const LangTables> smallSet() {
    // Language choice works by index, so the three slots have to be filled in this order. The gaps
    // are deliberate: a lookup that borrowed a text from another language would show up as a value
    // where the tests expect none.
    LangTables set(3);
    set.setTable(0, tableOf({{"ok", "OK"}, {"help", "Help"}, {"yes", "Yes"}}));
    set.setTable(1, tableOf({{"ok", "Dobře"}, {"yes", "Ano"}}));
    set.setTable(2, tableOf({{"ok", "Dobre"}}));
    return std::make_shared<const LangTables>(std::move(set));
}

// ---- language choice

TEST(ResAbstractTest, NothingBeforeTheFirstSetLang) {
    // Constructing with a filled set selects nothing: until setLang runs there is no current
    // table, so even a key present in all three languages gives nullopt.
    VornRes res(smallSet());
    EXPECT_EQ(res.get_ok(), std::nullopt);
    EXPECT_EQ(res.get("help"), std::nullopt);
    res.setLang("en");
    EXPECT_EQ(res.get_ok(), "OK");
}

TEST(ResAbstractTest, LanguageCodes) {
    // Both "cz" and "cs" lead to table 1, and letter case is ignored. An absent code, an empty
    // one, an unknown one such as "de" and a longer form such as "cs_cz" all end at English, so a
    // code is matched whole and not by its first two letters.
    struct Row {
        std::optional<std::string_view> code;
        const char* ok;
    } rows[] = {
        {"en", "OK"},    {"EN", "OK"},      {"En", "OK"},         {std::nullopt, "OK"}, {"cz", "Dobře"},
        {"CS", "Dobře"}, {"cs", "Dobře"},   {"sk", "Dobre"},      {"SK", "Dobre"},      {"de", "OK"},
        {"en-us", "OK"}, {"cs_cz", "OK"},   {"", "OK"},
    };
    VornRes res(smallSet());
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.code.value_or("<absent>")));
        res.setLang("sk");  // start elsewhere so that each row really selects
        // Rows that ask for Slovak in either case start from English instead. For "SK" the text
        // must change from "OK" to "Dobre"; starting from Slovak, a setLang that did nothing would
        // pass.
        if (row.code && AsciiCase::lower(*row.code) == "sk") {
            res.setLang("en");
        }
        res.setLang(row.code);
        EXPECT_EQ(res.get_ok(), row.ok);
    }
}

// The fallback to English applies to a whole missing table, not to a single key. Once a table is
// selected, a key it lacks gives nullopt although English has the text.
TEST(ResAbstractTest, NoFallbackForAMissingKey) {
    VornRes res(smallSet());
    res.setLang("cz");
    EXPECT_EQ(res.get_help(), std::nullopt);
    res.setLang("sk");
    EXPECT_EQ(res.get_yes(), std::nullopt);
    EXPECT_EQ(res.get("no_such_key"), std::nullopt);
}

// A set without the requested language shows English instead of failing.
TEST(ResAbstractTest, MissingLanguageFallsBackToEnglish) {
    LangTables two(2);
    two.setTable(0, tableOf({{"ok", "OK"}}));
    two.setTable(1, tableOf({{"ok", "Dobře"}}));
    VornRes res(std::make_shared<const LangTables>(std::move(two)));
    // Czech is selected first so that "OK" below proves a real switch. Slovak would be index 2 in
    // a set of size 2, and keeping the previous table would show "Dobře" here.
    res.setLang("cz");
    EXPECT_NO_THROW(res.setLang("sk"));
    EXPECT_EQ(res.get_ok(), "OK");
    // With no tables at all there is not even an English one to fall back to, so setLang leaves
    // nothing selected and lookups give nullopt. A null set is accepted in the same way.
    VornRes none(std::make_shared<const LangTables>());
    EXPECT_NO_THROW(none.setLang("en"));
    EXPECT_EQ(none.get_ok(), std::nullopt);
    EXPECT_NO_THROW(VornRes(nullptr).setLang("cz"));
}

TEST(ResAbstractTest, SetLangTablesKeepsTheCurrentTable) {
    VornRes res(smallSet());
    res.setLang("en");
    LangTables other(1);
    other.setTable(0, tableOf({{"ok", "Other"}}));
    // Replacing the set does not select anything from it. Texts keep coming from the table chosen
    // earlier, which must stay readable after its set has been replaced, until the next setLang
    // picks from the new set.
    res.setLangTables(std::make_shared<const LangTables>(std::move(other)));
    EXPECT_EQ(res.get_ok(), "OK");
    res.setLang("en");
    EXPECT_EQ(res.get_ok(), "Other");
}

TEST(ResAbstractTest, ReverseLookupIgnoresAsciiCase) {
    VornRes res(smallSet());
    res.setLang("en");
    // The search compares texts and returns the key: "yES" matches the text "Yes" and gives "yes".
    // Spaces are not trimmed, so "Help " with its trailing blank finds nothing.
    EXPECT_EQ(res.getKey("yES"), "yes");
    EXPECT_EQ(res.getKey("Help "), std::nullopt);
    EXPECT_EQ(res.getKey(std::nullopt), std::nullopt);
    res.setLang("cz");
    EXPECT_EQ(res.getKey("DOBŘE"), std::nullopt);  // only A-Z fold
    // D, O and B fold to lower case while the two bytes of "ř" already match exactly. In the
    // upper-case form above, "Ř" has different bytes and stays unfolded.
    EXPECT_EQ(res.getKey("DOBře"), "ok");
}

// Readers on other threads see the old or the new table, never a torn one.
TEST(ResAbstractTest, LanguageSwapsWhileOthersRead) {
    VornRes res(smallSet());
    // A language has to be selected before the readers start, since a lookup without a current
    // table gives nullopt and would be counted as bad.
    res.setLang("en");
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const auto ok = res.get_ok();
                // This is a second, separate read, so a swap may fall between the two and the
                // table can belong to the other language than the text. The check therefore asks
                // only that the table is not empty, not that both agree.
                const auto table = res.getLangTable();
                if (!ok || (*ok != "OK" && *ok != "Dobře") || table->getHashTable().empty()) {
                    ++bad;
                }
            }
        });
    }
    for (int i = 0; i < 20000; ++i) {
        res.setLang((i % 2) ? "cz" : "en");
    }
    // Readers loop until they see this flag, so it must be set before the joins or they would wait
    // for ever. The joins in turn must come before the locals captured by reference go out of
    // scope.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(bad.load(), 0);
}

// ---- the stored form of a table

TEST(LangTableTest, WrittenInAscendingKeyOrder) {
    // The keys are given out of order on purpose. Comparison goes by character code, so the
    // capital in "Zed" puts it ahead of "continueKey"; an order that ignored case would put it
    // last.
    const LangTable table = tableOf({{"yes", "Y"}, {"continueKey", "C"}, {"ok", "O"}, {"Zed", "Z"}});
    MappedObject out;
    table.map(out);
    const auto entries = out.getList<LangTable::LangTableExport>("langTableExport");
    ASSERT_TRUE(entries);
    std::vector<std::string> keys;
    for (const auto& entry : *entries) {
        keys.push_back(*entry->getKey());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Zed", "continueKey", "ok", "yes"}));
}

TEST(LangTableTest, ReadingTheRecord) {
    {
        SCOPED_TRACE("later duplicate wins");
        LangTable t;
        t.unmap(*Serializer::parse(R"({langTableExport=[{key="a",value="1"},{key="a",value="2"}]})"));
        EXPECT_EQ(t.getHashTable().size(), 1u);
        EXPECT_EQ(t.get("a"), "2");
    }
    {
        SCOPED_TRACE("empty sequence");
        // Starting with an old entry shows that reading replaces the contents: an empty sequence
        // is valid input and clears the table, unlike a missing one.
        LangTable t = tableOf({{"old", "x"}});
        t.unmap(*Serializer::parse("{langTableExport=[]}"));
        EXPECT_TRUE(t.getHashTable().empty());
    }
    struct Bad {
        const char* name;
        const char* text;
        const char* message;  // nullptr: a null-value error
    } bad[] = {
        {"missing sequence", "{}", "Key is not present! langTableExport"},
        {"wrong kind", R"({langTableExport="x"})", "Bad object type!"},
        {"entry without value", R"({langTableExport=[{key="a"}]})", "Key is not present! value"},
        {"entry without key", R"({langTableExport=[{value="a"}]})", "Key is not present! key"},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh filled table, so the surviving "old" entry shows that these
        // failures are raised before the existing texts are dropped.
        LangTable t = tableOf({{"old", "x"}});
        expectRuntime([&] { t.unmap(*Serializer::parse(row.text)); }, row.message);
        EXPECT_EQ(t.get("old"), "x");  // the old texts stay
    }
    LangTable t = tableOf({{"old", "x"}});
    // A null value fails later than a missing one. By then the old texts are gone and the first
    // entry is stored, so the table is left partly filled: "a" is there, "old" is not.
    EXPECT_THROW(t.unmap(*Serializer::parse(R"({langTableExport=[{key="a",value="1"},{key="b",value=null}]})")),
                 NullPointerException);
    EXPECT_EQ(t.get("a"), "1");
    EXPECT_EQ(t.get("old"), std::nullopt);
}

TEST(LangTablesTest, WriteAndReadBack) {
    const auto set = smallSet();
    const std::string text = Serializer::serialize(*set);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with this prefix. It fixes the count as a quoted string and "help" before "ok".
    EXPECT_EQ(text.rfind(R"({langs="3",tables=[{langTableExport=[{key="help",value="Help"},{key="ok")", 0), 0u);
    const LangTables back = LangTables::load(text);
    EXPECT_EQ(back.getCount(), 3);
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.getLangTable(i)->getHashTable(), set->getLangTable(i)->getHashTable());
    }
}

// A text table whose tables cannot be read is a load error, not an empty set.
TEST(LangTablesTest, BrokenResourceIsAnError) {
    expectRuntime([] { LangTables::load(R"({tables=[]})"); }, "Key is not present! langs");
    EXPECT_THROW(LangTables::load(R"({langs="x",tables=[]})"), NumberFormatException);
    // The record itself is well formed here; the line end after the closing brace is what makes
    // parsing fail.
    expectRuntime([] { LangTables::load("{langs=\"3\"}\r\n"); }, "Parsing error");
    // Here the count is readable and the tables are not. load turns that into an exception with
    // its own prefix, while the bare unmap tested further down does not throw.
    expectRuntime([] { LangTables::load(R"({langs="3"})"); }, "Text table not readable: Key is not present! tables");
    EXPECT_THROW(LangTables::load(R"({langs="1",tables=[{langTableExport=[{key="a",value=null}]}]})"),
                 RuntimeException);
    EXPECT_THROW(LangTables::load(R"({langs="1",tables=[null]})"), RuntimeException);
    MemoryResourceLoader empty;
    expectRuntime([&] { LangTables::loadResource(empty); }, "Text table not found: /res.dat");
    EXPECT_THROW(VornRes::fromResource(empty), RuntimeException);
}

// The bare reader keeps its documented behaviour: the failure is logged under
// "LangTables" and the list stays as it was.
TEST(LangTablesTest, UnmapLogsTheTablesFailure) {
    auto sink = std::make_shared<RecordingLogSink>();
    LogSink::ref.set(sink);
    Log::setImpl(std::make_shared<PlatformLog>());
    Log::setDebug(true);
    LangTables set;
    // The count is taken before the tables are looked for, which is why getCount gives 3 although
    // no table was read. The reason for the failure stays available through readFailure.
    set.unmap(*Serializer::parse(R"({langs="3"})"));
    // The process-wide log settings are put back before the checks, because a failing ASSERT_EQ
    // leaves the test at once and would hand them on to later tests.
    Log::setDebug(false);
    Log::setImpl(nullptr);
    LogSink::ref.set(nullptr);
    EXPECT_EQ(set.getCount(), 3);
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.readFailure(), "Key is not present! tables");
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_EQ(sink->lines()[0].text, "[LangTables]: Key is not present! tables\n");
}

TEST(LangTablesTest, TwoTableResourceLoads) {
    MemoryResourceLoader loader;
    loader.put("/res.dat",
               R"({langs="2",tables=[{langTableExport=[{key="ok",value="OK"}]},{langTableExport=[{key="ok",value="Dobře"}]}]})");
    const auto res = VornRes::fromResource(loader);
    // A VornRes made from a resource answers in English straight away, without a setLang call,
    // unlike one constructed directly from a set.
    EXPECT_EQ(res->get_ok(), "OK");
    res->setLang("cs");
    EXPECT_EQ(res->get_ok(), "Dobře");
    res->setLang("sk");
    EXPECT_EQ(res->get_ok(), "OK");
}

// ---- the shipped resource

class ShippedResourceTest : public ::testing::Test {
protected:
    DirectoryResourceLoader loader{std::string(VORN_SOURCE_DIR) + "/src/foundation/res"};
};

TEST_F(ShippedResourceTest, EveryKeyInEveryLanguage) {
    const auto raw = loader.read("/res.dat");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->find('\r'), std::string::npos);  // CR outside texts would not load
    const LangTables tables = LangTables::loadResource(loader);
    EXPECT_EQ(tables.getCount(), 3);
    ASSERT_EQ(tables.size(), 3u);
    // The number is fixed on purpose: adding or removing a key means changing it here as well as
    // the texts in all three languages.
    ASSERT_EQ(VornRes::keys().size(), 257u);
    const std::set<std::string_view> expected(VornRes::keys().begin(), VornRes::keys().end());
    for (std::size_t lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE(lang);
        const auto& table = tables.getLangTable(lang)->getHashTable();
        std::set<std::string_view> have;
        for (const auto& [key, text] : table) {
            // The set holds views into the keys of the table. They stay valid because the loop
            // binds each entry by reference and the loaded tables outlive the set.
            have.insert(key);
            EXPECT_FALSE(text.empty()) << key;
        }
        EXPECT_EQ(have, expected);
    }
    const auto res = VornRes::fromResource(loader);
    for (const char* code : {"en", "cz", "sk"}) {
        SCOPED_TRACE(code);
        res->setLang(code);
        EXPECT_TRUE(res->get_ok());
        EXPECT_TRUE(res->get_continueKey());
        EXPECT_TRUE(res->get_vorn_name());
        // Arguments are put in at these marks, so a translation that lost one would drop a value
        // from the shown text. Each language is checked, as a missing mark in one would not show
        // in the others.
        EXPECT_NE(res->get_lf_keyboard_create_hint()->find("{0}"), std::string::npos);
        EXPECT_NE(res->get_lf_allow_remove()->find("{0}"), std::string::npos);
        EXPECT_NE(res->get_lf_allow_merge()->find("{0}"), std::string::npos);
        EXPECT_NE(res->get_lf_allow_merge()->find("{1}"), std::string::npos);
    }
    res->setLang("cs");
    EXPECT_NE(res->get_yes(), res->getLangTables()->getLangTable(std::size_t{0})->get("yes"));
}

// Czech and Slovak say every text in their own words: a text the same as
// the English one is a name or a word the languages share, listed here.
TEST_F(ShippedResourceTest, CzechAndSlovakTranslateEveryText) {
    const LangTables tables = LangTables::loadResource(loader);
    const std::set<std::string> shared = {"day_abbr", "lang_cz", "lang_en", "lf_faceid_title", "lf_touchid_title", "ok"};
    const auto& english = tables.getLangTable(std::size_t{0})->getHashTable();
    for (std::size_t lang = 1; lang < 3; ++lang) {
        SCOPED_TRACE(lang);
        std::set<std::string> same;
        for (const auto& [key, text] : tables.getLangTable(lang)->getHashTable()) {
            const auto found = english.find(key);
            if (found != english.end() && found->second == text) {
                same.insert(key);
            }
        }
        // Equality works both ways and for each language: an untranslated text not listed above
        // fails, and so does a listed key whose text differs from English in either language.
        EXPECT_EQ(same, shared);
    }
}

TEST(ResourceLoaderTest, NamesStayBelowTheRoot) {
    struct Row {
        const char* name;
        // One leading slash is optional. Dot segments, empty segments, a trailing slash, a
        // backslash and a blank each make a name unacceptable, wherever they stand in it.
        bool safe;
    } rows[] = {{"/res.dat", true},  {"res.dat", true},    {"/theme/a-b_c.png", true}, {"/../etc/passwd", false},
                {"/a/../b", false}, {"/./res.dat", false}, {"", false},                {"/", false},
                {"//res.dat", false}, {"/a\\b", false},    {"/a b", false},            {"/res.dat/", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ResourceLoader::isSafeName(row.name), row.safe);
    }
    MemoryResourceLoader memory;
    memory.put("/x.dat", "bytes");
    // The entry was stored with a leading slash and is found without it, so both spellings name
    // the same resource.
    EXPECT_EQ(memory.read("x.dat"), "bytes");
    EXPECT_EQ(memory.read("/y.dat"), std::nullopt);
    const DirectoryResourceLoader dir(std::string(VORN_SOURCE_DIR) + "/src/foundation/res");
    // This path would lead back into the same directory, to the file that the tests above load.
    // Getting nothing therefore shows that the name is refused, not that the file is missing.
    EXPECT_EQ(dir.read("/../res/res.dat"), std::nullopt);
    EXPECT_EQ(dir.read("/missing.dat"), std::nullopt);
}

}  // namespace
}  // namespace vorn
