#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TablesTestSupport.h"
#include "app/tables/ProviderTable.h"
#include "app/tables/ServiceTable.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::TableStore;

std::shared_ptr<ProviderVO> provider(std::optional<std::string> name, std::int32_t visibility = 1) {
    auto p = std::make_shared<ProviderVO>();
    p->setName(std::move(name));
    p->setVisibility(visibility);
    return p;
}

std::vector<std::string> names(const std::vector<std::shared_ptr<ProviderVO>>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) {
        out.push_back(p->getName().value_or("-"));
    }
    return out;
}

// A provider table writing "Providers.dat" through the disc.
class ProviderTableTest : public ::testing::Test {
protected:
    ProviderTableTest() {
        table.setDisc(store.disc());
        table.setFileName("Providers.dat");
    }
    void fill(const std::vector<std::optional<std::string>>& list) {
        for (const auto& name : list) {
            table.update(provider(name));
        }
        table.flush();
    }

    TableStore store;
    ProviderTable table;
};

TEST_F(ProviderTableTest, Swap) {
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> before;
        std::optional<std::string> source, target;
        std::vector<std::string> after;
        bool writes;
    } cases[] = {
        {"forward lands after the target", {"A", "B", "C", "D"}, "A", "C", {"B", "C", "A", "D"}, true},
        {"backward lands before the target", {"A", "B", "C", "D"}, "D", "B", {"A", "D", "B", "C"}, true},
        {"unknown source", {"A", "B", "C", "D"}, "X", "B", {"A", "B", "C", "D"}, false},
        {"unknown target puts it first", {"A", "B", "C", "D"}, "C", "X", {"C", "A", "B", "D"}, true},
        {"onto itself", {"A", "B", "C", "D"}, "C", "C", {"A", "B", "C", "D"}, false},
        {"a record without name counts", {"A", std::nullopt, "C", "D"}, "D", "C", {"A", "-", "D", "C"}, true},
        {"forward past a record without name", {"A", std::nullopt, "C", "D"}, "A", "C", {"-", "C", "A", "D"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableStore caseStore;
        ProviderTable t;
        t.setDisc(caseStore.disc());
        t.setFileName("Providers.dat");
        for (const auto& name : c.before) {
            t.update(provider(name));
        }
        t.flush();
        const auto writesBefore = t.writes();
        const auto fileBefore = caseStore.text("Providers.dat");
        t.swap(c.source, c.target);
        t.flush();
        EXPECT_EQ(names(t.getAll()), c.after);
        EXPECT_EQ(t.writes() > writesBefore, c.writes);
        if (!c.writes) {
            EXPECT_EQ(caseStore.text("Providers.dat"), fileBefore);
        }
    }
}

TEST_F(ProviderTableTest, InsertReplaceAndDelete) {
    const auto first = provider("A");
    EXPECT_EQ(table.update(first), first);  // a new name answers the record itself
    table.update(provider("B"));
    const auto second = provider("A");
    EXPECT_EQ(table.update(second), first);  // a replacement answers the one before
    EXPECT_EQ(names(table.getAll()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(table.getAll()[0], second);  // in place

    const auto removed = table.deleteBy("spid", "A");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(*removed, (std::vector<std::shared_ptr<ProviderVO>>{second}));
    table.flush();
    const auto writes = table.writes();
    const auto unknown = table.deleteBy("spid", "nobody");  // nothing removed, still written
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(*unknown, (std::vector<std::shared_ptr<ProviderVO>>{nullptr}));
    table.flush();
    EXPECT_GT(table.writes(), writes);
    EXPECT_EQ(store.text("Providers.dat"), Serializer::serialize(table));
}

TEST_F(ProviderTableTest, Lookups) {
    table.update(provider("A", 1));
    table.update(provider("B", 0));
    table.update(provider("C", 1));
    table.swap("C", "A");  // list order changes, index order does not
    EXPECT_EQ(names(table.getAll()), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(names(*table.selectBy("visibility", "1")), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(table.selectBy("visibility", "x")->empty());
    EXPECT_TRUE(table.selectBy("visibility", "1 ")->empty());
    EXPECT_EQ(table.selectBy("spid", "A"), std::nullopt);
    EXPECT_EQ(table.getBy("spid", "B")->getName(), "B");
    EXPECT_EQ(table.getBy("name", "B"), nullptr);  // only "spid" finds
    EXPECT_EQ(table.getBy("SPID", "B"), nullptr);
    EXPECT_TRUE(table.existsBy("spid", "C"));
    EXPECT_FALSE(table.existsBy("visibility", "C"));
}

TEST_F(ProviderTableTest, ABatchOfNewRecordsIsWritten) {
    EXPECT_FALSE(table.update(std::vector<std::shared_ptr<ProviderVO>>{}));
    table.flush();
    EXPECT_EQ(table.writes(), 0);
    EXPECT_FALSE(store.exists("Providers.dat"));
    EXPECT_TRUE(table.update(std::vector{provider("A"), provider("B")}));
    table.flush();
    EXPECT_EQ(table.writes(), 1);
    EXPECT_EQ(store.text("Providers.dat"), Serializer::serialize(table));
}

class CountingObserver : public Observer {
public:
    void update(Observable&, const std::any&) override { ++calls; }
    int calls = 0;
};

TEST(PersistableTableTest, ObserversAndTheChangeTime) {
    test::ClockScope clock(1000);
    ProviderTable table;
    EXPECT_EQ(table.getChangeTimestamp(), 1000);
    auto observer = std::make_shared<CountingObserver>();
    table.addObserver(observer, true);  // told at once
    EXPECT_EQ(observer->calls, 1);
    clock.clock().set(2000);
    table.update(provider("A"));
    EXPECT_EQ(observer->calls, 2);
    EXPECT_EQ(table.getChangeTimestamp(), 2000);
    clock.clock().set(3000);
    table.deleteBy("spid", "nobody");  // a delete of nothing is a change too
    EXPECT_EQ(observer->calls, 3);
    EXPECT_EQ(table.getChangeTimestamp(), 3000);
    table.addObserver(observer, false);  // not twice
    table.update(provider("B"));
    EXPECT_EQ(observer->calls, 4);
    table.flush();
}

TEST(PersistableTableTest, WithoutDiscTheChangeIsLoggedAndKept) {
    test::LogScope log;
    ProviderTable table;
    table.update(provider("A"));
    table.flush();
    EXPECT_EQ(table.getAll().size(), 1u);
    EXPECT_NE(log.all().find("[PersistableTable]: Table persistance starts"), std::string::npos);
    EXPECT_NE(log.all().find("Table persistance failed"), std::string::npos);
    ServiceTable services;  // a disc but no file name yet
    TableStore store;
    services.setDisc(store.disc());
    services.update(std::make_shared<ServiceVO>());
    services.flush();
    EXPECT_FALSE(store.exists("Services.dat"));
    services.setFileName("Services.dat");
    services.update(std::make_shared<ServiceVO>());
    services.flush();
    EXPECT_TRUE(store.exists("Services.dat"));
    EXPECT_NE(log.all().find("Table persistance ended: success? true"), std::string::npos);
}

TEST(ProviderVOTest, SecurityLevelIsClamped) {
    struct Case {
        std::int32_t set, stored;
    } cases[] = {{-2, -1}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, -1}, {INT32_MIN, -1}, {INT32_MAX, -1}};
    for (const auto& c : cases) {
        ProviderVO p;
        p.setSecurityLevel(c.set);
        EXPECT_EQ(p.getSecurityLevel(), c.stored) << c.set;
    }
}

TEST(ProviderVOTest, NewRecordWrittenAndReadBack) {
    auto p = provider("A", 1);
    const std::string text = Serializer::serialize(*p);
    EXPECT_EQ(text,
              R"({mName="A",mVersion=null,mProviderName=null,mDescription=null,mProviderUrl=null,)"
              R"(mSecurityLevel="0",mVisibility="1",deleted="false"})");
    const auto back = Serializer::deserialize<ProviderVO>(text);
    EXPECT_EQ(back.getVersion(), std::nullopt);
    EXPECT_EQ(back.getImage(), std::nullopt);
    EXPECT_FALSE(back.isDeleted());
}

TEST(ServiceTableTest, DeletedServicesLeaveAtLoad) {
    const std::string text =
        R"({services=[{name="a",version="1",providerName="p",description="d",providerUrl="u",visibility="1",deleted="true"},)"
        R"({name="b",version="1",providerName="p",description="d",providerUrl="u",visibility="1"}]})";
    ServiceTable table;
    table.unmap(*Serializer::parse(text));
    EXPECT_EQ(table.getAll().size(), 2u);  // still listed until cleaned up
    table.cleanupDeleted();
    ASSERT_EQ(table.getAll().size(), 1u);
    EXPECT_EQ(table.getAll()[0]->getName(), "b");
    EXPECT_EQ(table.getBy("spid", "a"), nullptr);
    auto again = std::make_shared<ServiceVO>();
    again->setName("a");
    EXPECT_EQ(table.update(again), again);  // appended anew
    EXPECT_EQ(table.getAll().back(), again);
}

}  // namespace
}  // namespace vorn
