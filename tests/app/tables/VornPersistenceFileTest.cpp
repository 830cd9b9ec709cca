#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TablesTestSupport.h"
#include "app/tables/AppPersistenceFile.h"
#include "foundation/text/Base64.h"
#include "foundation/records/Serializer.h"
#include "platform/storage/MemoryStorage.h"

namespace vorn {
namespace {

using test::golden;
using test::TableStore;

std::shared_ptr<ProviderVO> provider(const std::string& name) {
    auto p = std::make_shared<ProviderVO>();
    p->setName(name);
    p->setProviderName("Provider " + name);
    p->setVisibility(1);
    return p;
}

std::shared_ptr<ServiceVO> service(const std::string& name) {
    auto s = std::make_shared<ServiceVO>();
    s->setName(name);
    s->setVisibility(1);
    return s;
}

std::shared_ptr<Bookmark> bookmark(const std::string& url, std::optional<std::string> description) {
    auto b = std::make_shared<Bookmark>();
    b->setUrl(url);
    b->setDescription(std::move(description));
    return b;
}

void addHistory(VornPersistenceFile& tables, const std::string& id, const std::string& name) {
    tables.insertOrUpdate(std::make_shared<ProviderHistoryVO>(ProviderHistoryVO::Builder()
                                                                  .setId(id)
                                                                  .setName(name)
                                                                  .setStatus(HistoryStatus::GREEN)
                                                                  .setTimestamp(5)
                                                                  .build()));
}

template <class List>
std::vector<std::string> urls(const List& list) {
    std::vector<std::string> out;
    for (const auto& b : list) {
        out.push_back(b->getUrl().value_or("-"));
    }
    return out;
}

TEST(VornPersistenceFileTest, GoldenFilesReadAndWrittenBackByteForByte) {
    struct Case {
        const char* file;
        std::function<void(VornPersistenceFile&)> rewrite;
    } cases[] = {
        {"Providers.dat", [](VornPersistenceFile& t) { t.getProviderTable()->setChange(); }},
        {"Services.dat", [](VornPersistenceFile& t) { t.getServicesTable()->setChange(); }},
        {"History.dat", [](VornPersistenceFile& t) { t.getHistoryTable()->setChange(); }},
        {"Boomarks.dat", [](VornPersistenceFile& t) { t.removeBookmark("no such id"); }},
        {"Sessions.dat", [](VornPersistenceFile& t) { t.storeTabSessions(t.getSessions()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TableStore store;
        const std::string fixture = golden(c.file);
        ASSERT_FALSE(fixture.empty());
        store.put(c.file, fixture);
        auto tables = store.open();
        (void)tables->getSessions();
        store.put(c.file, "stale");  // so only a rewrite brings the text back
        c.rewrite(*tables);
        tables->flush();
        EXPECT_EQ(store.text(c.file), fixture);
    }
}

TEST(VornPersistenceFileTest, GoldenFilesReadAsTheirFormatSays) {
    TableStore store;
    for (const char* file : {"Providers.dat", "Services.dat", "History.dat", "Boomarks.dat", "Sessions.dat"}) {
        store.put(file, golden(file));
    }
    auto tables = store.open();
    const auto providers = tables->getProviders();
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_EQ(providers[0]->getImage(), "aWNvbg==");
    EXPECT_EQ(providers[1]->getVersion(), std::nullopt);  // null reads as nothing
    EXPECT_EQ(providers[1]->getSecurityLevel(), -1);
    EXPECT_TRUE(providers[1]->isDeleted());
    EXPECT_EQ(tables->getServiceBySpId("docs")->getScope(), std::nullopt);
    EXPECT_EQ(tables->getProviderHistoryLastId(), 2);
    const auto history = tables->getHistoryTable()->getAll();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1]->getReason(), std::nullopt);
    EXPECT_EQ(history[1]->getStatus(), HistoryStatus(HistoryStatus::RED));
    EXPECT_EQ(urls(tables->getBookmarks()), (std::vector<std::string>{"https://news.example", "https://bank.example/login"}));
    EXPECT_EQ(tables->getHistory()[0]->getDescription(), "Bank login https://x");
    EXPECT_EQ(tables->getHistory()[0]->getCount(), 0);
    const auto sessions = tables->getSessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1]->getTitle(), std::nullopt);
    EXPECT_TRUE(sessions[1]->isActive());
}

TEST(VornPersistenceFileTest, FreshInstall) {
    TableStore store;
    auto tables = store.open();
    EXPECT_TRUE(tables->getProviders().empty());
    EXPECT_TRUE(tables->getServices().empty());
    EXPECT_TRUE(tables->getSessions().empty());
    EXPECT_TRUE(tables->getBookmarks().empty());
    EXPECT_TRUE(tables->getHistory().empty());
    EXPECT_EQ(tables->getProviderHistoryLastId(), -1);
    tables->flush();
    for (const char* file : {"Providers.dat", "Services.dat", "History.dat", "Boomarks.dat", "Sessions.dat"}) {
        EXPECT_FALSE(store.exists(file)) << file;  // reading writes nothing
    }
    // The workflow numbers the first record "0".
    addHistory(*tables, std::to_string(tables->getProviderHistoryLastId() + 1), "bank");
    EXPECT_EQ(tables->getProviderHistoryLastId(), 0);
    tables->flush();
    EXPECT_NE(store.text("History.dat")->find(R"(mId="0")"), std::string::npos);
}

TEST(VornPersistenceFileTest, ADamagedFileIsSetAsideAndItsTableStartsEmpty) {
    const std::string provider = R"({mName="a",mProviderName="A",mDescription=null,mProviderUrl=null,)"
                                 R"(mSecurityLevel="0",mVisibility="1"})";
    struct Case {
        const char* file;
        std::string text;
        std::function<std::size_t(VornPersistenceFile&)> size;
    } cases[] = {
        {"Providers.dat", "{providers=[" + provider + "]}", [](auto& t) { return t.getProviders().size(); }},
        {"Services.dat", R"({services=[{name="s"}]})", [](auto& t) { return t.getServices().size(); }},
        {"History.dat", R"({allRecords=[]})", [](auto& t) { return t.getHistoryTable()->getAll().size(); }},
        {"Boomarks.dat", R"({bookmarks=[{url="https://a.example")", [](auto& t) { return t.getBookmarks().size(); }},
        {"Sessions.dat", R"({sessions="none"})", [](auto& t) { return t.getSessions().size(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TableStore store;
        test::LogScope log;
        store.put(c.file, c.text);
        std::unique_ptr<AppPersistenceFile> tables;
        ASSERT_NO_THROW(tables = store.open());
        EXPECT_EQ(c.size(*tables), 0u);
        EXPECT_FALSE(store.exists(c.file));
        EXPECT_EQ(store.text(std::string(c.file) + ".bad"), c.text);
        EXPECT_NE(log.all().find(std::string(c.file) + " is damaged"), std::string::npos);
        // A later damaged file takes the place of the earlier one.
        tables.reset();
        store.put(c.file, "{");
        tables = store.open();
        (void)c.size(*tables);
        EXPECT_EQ(store.text(std::string(c.file) + ".bad"), "{");
    }
}

TEST(VornPersistenceFileTest, ADamagedFileThatCannotBeSetAsideStays) {
    TableStore store;
    store.put("Providers.dat", "{providers=[{}]}");
    store.fs().failCall(test::FaultyFileSystem::Call::Open, EACCES, 2);  // the reads pass, the copy fails
    auto tables = store.open();
    store.fs().heal();
    EXPECT_TRUE(tables->getProviders().empty());
    EXPECT_EQ(store.text("Providers.dat"), "{providers=[{}]}");
    EXPECT_FALSE(store.exists("Providers.dat.bad"));
}

// A store that cannot tell whether the providers file exists.
class UnsureStorage : public MemoryStorage {
public:
    bool exists(std::string_view name) override {
        if (name == "Providers.dat") {
            throw IOException(std::string("device not ready"));
        }
        return MemoryStorage::exists(name);
    }
};

TEST(VornPersistenceFileTest, AStoreThatCannotTellDoesNotStopTheStart) {
    auto disc = std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(),
                                                   std::make_shared<UnsureStorage>());
    std::unique_ptr<AppPersistenceFile> tables;
    ASSERT_NO_THROW(tables = std::make_unique<AppPersistenceFile>(disc));
    EXPECT_TRUE(tables->getProviders().empty());
}

TEST(VornPersistenceFileTest, IconNamesAreEscaped) {
    struct Case {
        const char* name;
        std::string provider;
        std::string file;
    } cases[] = {
        {"dot", "a.b", "vorn/a_2eb_2epng"},
        {"underscore", "x_y", "vorn/x_5fy_2epng"},
        {"tab", "a\tb", "vorn/a_09b_2epng"},
        {"e acute, one UTF-16 unit", "\xC3\xA9", "vorn/_e9_2epng"},
        {"beyond the BMP, two escaped surrogates", "\xF0\x9F\x98\x80", "vorn/_d83d_de00_2epng"},
        {"a path", "../x", "vorn/_2e_2e_2fx_2epng"},
    };
    TableStore store;
    auto tables = store.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tables->insertOrUpdateProvider(provider(c.provider));
        EXPECT_EQ(tables->getProviderIconPath(c.provider), c.file);
        tables->setProviderImage(c.provider, test::bytesOf("png"));
        EXPECT_EQ(store.text(c.file), "png");
        EXPECT_EQ(tables->getProviderImage(c.provider), test::bytesOf("png"));
    }
    EXPECT_EQ(tables->getProviderIconPath("unknown"), std::nullopt);
    EXPECT_EQ(tables->getProviderImage("unknown"), std::nullopt);
    // The plain facade escapes as well; only the folder differs. It reads the
    // providers file, which the first one's writer may still be writing.
    tables->flush();
    VornPersistenceFile plain(store.disc());
    EXPECT_EQ(plain.getProviderIconPath("a.b"), "a_2eb_2epng");
}

TEST(VornPersistenceFileTest, IconsMigrateIntoProvidersWithoutImage) {
    TableStore store;
    store.put("Providers.dat", golden("Providers.dat"));
    {
        // "bank" has an image already; "shop" has none but is marked deleted.
        auto tables = store.open();
        tables->insertOrUpdateProvider(provider("plain"));
        tables->setProviderImage("plain", test::bytesOf("icon"));
        tables->setProviderImage("shop", test::bytesOf("icon"));
        tables->setProviderImage("bank", test::bytesOf("other"));
    }
    auto tables = store.open();
    const auto providers = tables->getProviders();
    ASSERT_EQ(providers.size(), 3u);
    EXPECT_EQ(providers[0]->getImage(), "aWNvbg==");
    EXPECT_EQ(providers[1]->getImage(), std::nullopt);
    EXPECT_EQ(providers[2]->getImage(), Base64::encode(test::bytesOf("icon")));
}

TEST(VornPersistenceFileTest, BrowserHistory) {
    TableStore store;
    auto tables = store.open();
    tables->addBrowserHistory("about:blank", "Blank", std::nullopt);
    tables->addBrowserHistory(std::nullopt, "None", std::nullopt);
    tables->flush();
    EXPECT_TRUE(tables->getHistory().empty());
    EXPECT_FALSE(store.exists("Boomarks.dat"));  // nothing written

    tables->addBrowserHistory("https://a.example", "A", "img-a");
    tables->addBrowserHistory("view:http", "anywhere", std::nullopt);  // "http" anywhere counts
    tables->addBrowserHistory("https://a.example", "A again", std::nullopt);
    auto history = tables->getHistory();
    ASSERT_EQ(urls(history), (std::vector<std::string>{"https://a.example", "view:http"}));
    EXPECT_EQ(history[0]->getCount(), 2);
    EXPECT_EQ(history[0]->getDescription(), "A again");
    EXPECT_EQ(history[0]->getImage(), "img-a");  // a visit without image keeps it
    tables->addBrowserHistory("https://a.example", "A", "");
    EXPECT_EQ(tables->getHistory()[0]->getImage(), "");  // an empty text replaces it
    EXPECT_EQ(tables->getHistory()[0]->getCount(), 3);
    tables->flush();
    EXPECT_EQ(store.text("Boomarks.dat"),
              R"({bookmarks=[],history=[{url="https://a.example",description="A",image=""},)"
              R"({url="view:http",description="anywhere"}]})");
}

// A title reported after the visit names its entry and is stored; it
// counts no visit, moves nothing and makes no entry of its own.
TEST(VornPersistenceFileTest, ALateTitleNamesTheVisitedEntry) {
    TableStore store;
    auto tables = store.open();
    tables->addBrowserHistory("https://a.example", "", std::nullopt);
    tables->addBrowserHistory("https://b.example", "https://b.example", std::nullopt);
    tables->titleBrowserHistory("https://a.example", "Page A");
    tables->titleBrowserHistory("https://b.example", "");                 // nothing to name it by
    tables->titleBrowserHistory("https://unknown.example", "Unknown");    // never visited
    tables->titleBrowserHistory(std::nullopt, "None");
    const auto history = tables->getHistory();
    ASSERT_EQ(urls(history), (std::vector<std::string>{"https://b.example", "https://a.example"}));
    EXPECT_EQ(history[0]->getDescription(), "https://b.example");
    EXPECT_EQ(history[1]->getDescription(), "Page A");
    EXPECT_EQ(history[1]->getCount(), 1);
    tables->flush();
    EXPECT_EQ(store.text("Boomarks.dat"),
              R"({bookmarks=[],history=[{url="https://b.example",description="https://b.example"},)"
              R"({url="https://a.example",description="Page A"}]})");
}

TEST(VornPersistenceFileTest, Bookmarks) {
    TableStore store;
    auto tables = store.open();
    tables->addBookmark(bookmark("https://a.example", "https://a.example/ and http://b"));
    tables->addBookmark(bookmark("https://b.example", "B"));
    EXPECT_EQ(tables->findBookmark("https://a.example")->getDescription(), "a.example/ and b");
    tables->addBookmark(bookmark("https://a.example", "toggle"));
    EXPECT_EQ(tables->findBookmark("https://a.example"), nullptr);
    EXPECT_EQ(urls(tables->getBookmarks()), (std::vector<std::string>{"https://b.example"}));

    // Refreshing needs an image; a bookmark is refreshed only for its URL.
    tables->updateBookmark("https://b.example", "new", std::nullopt);
    tables->updateBookmark("https://b.example", "new", "");
    EXPECT_EQ(tables->findBookmark("https://b.example")->getDescription(), "B");
    tables->updateBookmark("https://b.example", "new", "img");
    EXPECT_EQ(tables->findBookmark("https://b.example")->getDescription(), "new");
    EXPECT_EQ(tables->findBookmark("https://b.example")->getImage(), "img");
    tables->updateBookmark("https://c.example", "c", "img");
    EXPECT_EQ(tables->getBookmarks().size(), 1u);

    // A URL is no id: nothing is removed, and the file is written all the same.
    tables->flush();
    store.put("Boomarks.dat", "stale");
    tables->removeBookmark("https://b.example");
    tables->flush();
    EXPECT_EQ(tables->getBookmarks().size(), 1u);
    EXPECT_EQ(store.text("Boomarks.dat"),
              R"({bookmarks=[{url="https://b.example",description="new",image="img"}],history=[]})");
    tables->removeBookmark(tables->getBookmarks()[0]->getId());
    EXPECT_TRUE(tables->getBookmarks().empty());
}

TEST(VornPersistenceFileTest, BookmarkIdsOfAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process: its counter starts at 0
    EXPECT_EXIT(
        {
            bool ok = false;
            {
                TableStore store;
                store.put("Boomarks.dat",
                          R"({bookmarks=[{url="u1"},{url="u2"},{url="u3"}],history=[{url="h1"},{url="h2"}]})");
                auto tables = store.open();
                const auto b = tables->getBookmarks();
                const auto h = tables->getHistory();
                ok = b.size() == 3 && h.size() == 2 && b[0]->getId() == "0" && b[1]->getId() == "1" &&
                     b[2]->getId() == "2" && h[0]->getId() == "3" && h[1]->getId() == "4" && Bookmark().getId() == "5";
            }
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(VornPersistenceFileTest, DeletingAProvider) {
    TableStore store;
    auto tables = store.open();
    tables->insertOrUpdateProvider(provider("bank"));
    tables->insertOrUpdateProvider(provider("shop"));
    tables->setProviderImage("bank", test::bytesOf("icon"));
    addHistory(*tables, "0", "bank");
    addHistory(*tables, "1", "shop");
    tables->deleteProviderBySpId("bank");
    tables->flush();
    EXPECT_FALSE(store.exists("vorn/bank_2epng"));
    EXPECT_EQ(tables->getProviderBySpId("bank"), nullptr);
    EXPECT_EQ(tables->getHistoryTable()->getAll().size(), 1u);
    EXPECT_EQ(tables->getProviders().size(), 1u);

    // An unknown one deletes nothing, but both files are written.
    store.put("History.dat", "stale");
    store.put("Providers.dat", "stale");
    tables->deleteProviderBySpId("nobody");
    tables->flush();
    EXPECT_EQ(store.text("Providers.dat"), Serializer::serialize(*tables->getProviderTable()));
    EXPECT_EQ(store.text("History.dat"), Serializer::serialize(*tables->getHistoryTable()));
}

TEST(VornPersistenceFileTest, DeletingAServiceKeepsTheProvidersData) {
    TableStore store;
    auto tables = store.open();
    tables->insertOrUpdateProvider(provider("bank"));
    tables->setProviderImage("bank", test::bytesOf("icon"));
    addHistory(*tables, "0", "bank");
    tables->insertOrUpdateService(service("bank"));
    tables->deleteServiceBySpId("bank");
    tables->flush();
    EXPECT_TRUE(tables->getServices().empty());
    EXPECT_TRUE(store.exists("vorn/bank_2epng"));
    EXPECT_EQ(tables->getHistoryTable()->getAll().size(), 1u);
    EXPECT_NE(tables->getProviderBySpId("bank"), nullptr);
}

TEST(VornPersistenceFileTest, WipeEmptiesEveryTableAndRemovesTheIcons) {
    TableStore store;
    {
        auto tables = store.open();
        tables->insertOrUpdateProvider(provider("bank"));
        tables->setProviderImage("bank", test::bytesOf("icon"));
        tables->insertOrUpdateService(service("mail"));
        addHistory(*tables, "0", "bank");
        tables->addBookmark(bookmark("https://a.example", "A"));
        tables->addBrowserHistory("https://b.example", "B", std::nullopt);
        tables->storeTabSessions({std::make_shared<SessionVO>("1", "https://a.example", "A", true)});
        tables->wipeData();
        // Written when it returns, and empty in memory.
        EXPECT_EQ(store.text("Providers.dat"), "{providers=[]}");
        EXPECT_EQ(store.text("Services.dat"), "{services=[]}");
        EXPECT_EQ(store.text("History.dat"), "{lastId=null,allRecords=[]}");
        EXPECT_EQ(store.text("Boomarks.dat"), "{bookmarks=[],history=[]}");
        EXPECT_EQ(store.text("Sessions.dat"), "{sessions=[]}");
        EXPECT_FALSE(store.exists("vorn/bank_2epng"));
        EXPECT_EQ(tables->getProviderHistoryLastId(), -1);
        EXPECT_TRUE(tables->getHistory().empty());
    }
    auto reopened = store.open();
    EXPECT_TRUE(reopened->getProviders().empty());
    EXPECT_TRUE(reopened->getBookmarks().empty());
    EXPECT_TRUE(reopened->getSessions().empty());
}

TEST(VornPersistenceFileTest, LastIdThatIsNoNumber) {
    const auto file = [](const std::string& lastId, std::vector<std::string> ids) {
        std::string records;
        for (const auto& id : ids) {
            records += (records.empty() ? "" : ",") + std::string(R"({mId=")") + id +
                       R"(",mName="a",mStatus="0",mTimestamp="5",mReason=null})";
        }
        return "{lastId=" + lastId + ",allRecords=[" + records + "]}";
    };
    struct Case {
        const char* name;
        std::string text;
        std::int32_t lastId;
    } cases[] = {
        {"a number", file(R"("12")", {"12"}), 12},
        {"null", file("null", {"3"}), -1},
        {"no number: the largest numeric id", file(R"("x")", {"3", "y", "7", "5"}), 7},
        {"no number and no numeric id", file(R"("x")", {"y"}), -1},
        {"parsed strictly", file(R"(" 5")", {"2"}), 2},
        {"beyond 32 bits", file(R"("4294967296")", {"9"}), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableStore store;
        store.put("History.dat", c.text);
        EXPECT_EQ(store.open()->getProviderHistoryLastId(), c.lastId);
    }
}

TEST(VornPersistenceFileTest, SessionsAreReadWhenFirstAskedFor) {
    TableStore store;
    {
        auto tables = store.open();
        tables->storeTabSessions({std::make_shared<SessionVO>("1", "https://a.example", std::nullopt, true)});
    }  // destroying writes what is pending
    EXPECT_EQ(store.text("Sessions.dat"), R"({sessions=[{id="1",url="https://a.example",active="true"}]})");
    auto tables = store.open();
    store.put("Sessions.dat", R"({sessions=[{id="9",url="https://later.example"}]})");
    ASSERT_EQ(tables->getSessions().size(), 1u);
    EXPECT_EQ(tables->getSessions()[0]->getId(), "9");
}

TEST(VornPersistenceFileTest, ThroughTheWorkflowsPort) {
    TableStore store;
    auto tables = store.open();
    VornLocalTablesPort& port = *tables;
    auto fresh = port.newProvider();
    fresh->setName("bank");
    fresh->setSecurityLevel(7);
    port.insertOrUpdateProvider(fresh);
    // A record of the workflow's own kind is kept as a copy.
    auto plain = std::make_shared<VornProviderRecord>();
    plain->setName("shop");
    port.insertOrUpdateProvider(plain);
    EXPECT_EQ(port.getProviderBySpId("bank"), fresh);
    EXPECT_EQ(port.getProviderBySpId("bank")->getSecurityLevel(), -1);
    EXPECT_NE(port.getProviderBySpId("shop"), nullptr);
    EXPECT_NE(port.getProviderBySpId("shop"), plain);
    port.insertOrUpdateProvider(nullptr);
    EXPECT_EQ(tables->getProviders().size(), 2u);

    VornProviderHistoryEntry entry;
    entry.id = "0";
    entry.name = "bank";
    entry.status = VornProviderHistoryEntry::Status::ORANGE;
    entry.timestampMillis = 1700000000000;
    entry.reason = -100;
    entry.messageCode = "MC";
    port.insertOrUpdate(entry);
    entry.id = " ";
    port.insertOrUpdate(entry);  // refused: no id
    const auto history = tables->getHistoryTable()->getAll();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]->getStatus(), HistoryStatus(HistoryStatus::ORANGE));
    EXPECT_EQ(history[0]->getTimestamp(), 1700000000000);
    EXPECT_EQ(history[0]->getMessageCode(), "MC");
    EXPECT_EQ(port.getProviderHistoryLastId(), 0);
}

// Two programs' tables over one folder: what one wrote the other reads again
// before its next request, and only then, without writing it back.
TEST(VornPersistenceFileTest, TablesAnotherProgramReplacedAreReadAgain) {
    TableStore store;
    auto here = store.open();
    here->insertOrUpdateProvider(provider("bank"));
    here->insertOrUpdateService(service("portal"));
    here->flush();
    const auto bank = here->getProviderBySpId("bank");

    // Nothing replaced: the tables keep their records.
    here->rereadChangedFiles();
    EXPECT_EQ(here->getProviderBySpId("bank"), bank);

    {
        auto other = store.open();
        other->insertOrUpdateProvider(provider("shop"));
        VornProviderHistoryEntry entry;
        entry.id = "4";
        entry.name = "shop";
        entry.status = VornProviderHistoryEntry::Status::GREEN;
        other->insertOrUpdate(entry);
        other->deleteServiceBySpId("portal");
        other->writePending();
    }
    const std::int64_t writes = here->getProviderTable()->writes();
    here->rereadChangedFiles();
    EXPECT_NE(here->getProviderBySpId("shop"), nullptr);
    EXPECT_NE(here->getProviderBySpId("bank"), nullptr);
    EXPECT_EQ(here->getProviderHistoryLastId(), 4);
    EXPECT_EQ(here->getServiceBySpId("portal"), nullptr);
    here->writePending();
    EXPECT_EQ(here->getProviderTable()->writes(), writes);
    // A change of its own is written over what it read.
    here->insertOrUpdateService(service("mail"));
    here->writePending();
    EXPECT_NE(store.text("Services.dat")->find("mail"), std::string::npos);
    EXPECT_EQ(store.text("Services.dat")->find("portal"), std::string::npos);
}

TEST(VornPersistenceFileTest, ServicesThroughTheScreensPort) {
    TableStore store;
    auto tables = store.open();
    VornLocalTablesPort& port = *tables;
    auto fresh = port.newService();
    ASSERT_NE(std::dynamic_pointer_cast<ServiceVO>(fresh), nullptr);
    fresh->setName("mail");
    fresh->setVisibility(1);
    port.insertOrUpdateService(fresh);
    // A record of the screens' own kind is kept as a copy.
    auto plain = std::make_shared<VornServiceRecord>();
    plain->setName("docs");
    plain->setScope("sp");
    port.insertOrUpdateService(plain);
    port.insertOrUpdateService(nullptr);
    EXPECT_EQ(port.getServiceBySpId("mail"), fresh);
    EXPECT_NE(port.getServiceBySpId("docs"), plain);
    EXPECT_EQ(port.getServiceBySpId("docs")->getScope(), std::optional<std::string>("sp"));
    EXPECT_EQ(port.getServices().size(), 2u);
    port.deleteServiceBySpId("docs");
    EXPECT_EQ(port.getServiceBySpId("docs"), nullptr);
    EXPECT_EQ(tables->getServicesTable()->getAll().size(), 1u);
}

TEST(VornPersistenceFileTest, BrowsingDataThroughTheScreensPort) {
    TableStore store;
    {
        auto tables = store.open();
        VornLocalTablesPort& port = *tables;
        port.storeSessionEntries({{std::string("4"), std::string("https://a.example"), std::string("A"), std::nullopt, true},
                                  {std::string("5"), std::string("https://b.example"), std::nullopt, std::nullopt, false}});
        const auto sessions = port.getSessionEntries();
        ASSERT_EQ(sessions.size(), 2u);
        EXPECT_EQ(sessions[0].description, std::optional<std::string>("A"));
        EXPECT_TRUE(sessions[0].active);
        EXPECT_EQ(sessions[1].url, std::optional<std::string>("https://b.example"));

        tables->addBookmark(bookmark("https://mail.example/", std::string("Mail")));
        port.addBrowserHistory(std::string("https://mail.example/"), std::string("Mail box"), std::nullopt);
        port.updateBookmark(std::string("https://mail.example/"), std::string("Mail box"), std::string("aWNvbg=="));
        const auto bookmarks = port.getBookmarkEntries();
        ASSERT_EQ(bookmarks.size(), 1u);
        EXPECT_EQ(bookmarks[0].description, std::optional<std::string>("Mail box"));
        EXPECT_EQ(bookmarks[0].image, std::optional<std::string>("aWNvbg=="));
        ASSERT_TRUE(bookmarks[0].id);
        port.removeBookmark(*bookmarks[0].id);
        EXPECT_TRUE(port.getBookmarkEntries().empty());
        EXPECT_EQ(tables->getHistory().size(), 1u);
    }
    EXPECT_EQ(store.text("Sessions.dat"),
              R"({sessions=[{id="4",url="https://a.example",title="A",active="true"},{id="5",url="https://b.example",active="false"}]})");
}

TEST(VornPersistenceFileTest, ProviderOrderAndLevelThroughTheScreensPort) {
    TableStore store;
    auto tables = store.open();
    VornLocalTablesPort& port = *tables;
    for (const char* name : {"a", "b", "c"}) {
        tables->insertOrUpdateProvider(provider(name));
    }
    const auto before = tables->getProviderBySpId("b");
    port.swapProviders("c", "a");
    std::vector<std::string> order;
    for (const auto& p : tables->getProviders()) {
        order.push_back(p->getName().value_or(""));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));
    port.updateSecurityLevel(2);
    for (const auto& p : tables->getProviders()) {
        EXPECT_EQ(p->getSecurityLevel(), 2);
    }
    // Changed as copies: a record handed out before keeps its level.
    EXPECT_NE(before->getSecurityLevel(), 2);
}

}  // namespace
}  // namespace vorn
