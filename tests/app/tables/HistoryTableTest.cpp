#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TablesTestSupport.h"
#include "app/tables/HistoryTable.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::TableStore;

std::shared_ptr<ProviderHistoryVO> entry(int id, const std::string& name) {
    return std::make_shared<ProviderHistoryVO>(ProviderHistoryVO::Builder()
                                                   .setId(std::to_string(id))
                                                   .setName(name)
                                                   .setStatus(HistoryStatus::GREEN)
                                                   .setTimestamp(1000 + id)
                                                   .build());
}

std::vector<std::string> ids(const std::vector<std::shared_ptr<ProviderHistoryVO>>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) {
        out.push_back(r->getId().value_or("-"));
    }
    return out;
}

std::vector<std::string> range(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        out.push_back(std::to_string(i));
    }
    return out;
}

TEST(HistoryTableTest, KeepsTheNewestThirty) {
    TableStore store;
    HistoryTable table;
    table.setDisc(store.disc());
    for (int i = 0; i < 30; ++i) {
        table.update(entry(i, i % 2 ? "odd" : "even"));
    }
    EXPECT_EQ(ids(table.getAll()), range(0, 29));
    EXPECT_EQ(table.update(entry(30, "odd")), nullptr);
    EXPECT_EQ(ids(table.getAll()), range(1, 30));
    EXPECT_EQ(table.getLastId(), "30");
    // The dropped record left its provider's list too.
    EXPECT_EQ(table.selectBy("spid", "even")->size(), 14u);
    table.flush();
    // The file holds the 30 newest, oldest first, and the new last id.
    const auto text = store.text("History.dat");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->rfind(R"({lastId="30",allRecords=[{mId="1",)", 0), 0u);
    EXPECT_EQ(Serializer::serialize(table), *text);
}

TEST(HistoryTableTest, DeleteByProvider) {
    HistoryTable table;
    table.update(entry(0, "a"));
    table.update(entry(1, "b"));
    table.update(entry(2, "a"));
    table.update(entry(3, "c"));
    const auto removed = table.deleteBy("spid", "a");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(ids(*removed), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(ids(table.getAll()), (std::vector<std::string>{"1", "3"}));
    EXPECT_FALSE(table.existsBy("spid", "a"));
    EXPECT_EQ(table.deleteBy("spid", "unknown"), std::nullopt);
    EXPECT_EQ(table.deleteBy("name", "b"), std::nullopt);  // only "spid"
    EXPECT_EQ(ids(table.getAll()), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(table.getBy("spid", "b"), nullptr);  // records are not found one by one
    EXPECT_TRUE(table.selectBy("spid", "nobody")->empty());
    EXPECT_EQ(table.selectBy("visibility", "1"), std::nullopt);
}

TEST(HistoryTableTest, AMessageCodeOfNoneEntersAsEmptyText) {
    HistoryTable table;
    const auto record = entry(0, "a");
    ASSERT_EQ(record->getMessageCode(), std::nullopt);
    table.update(record);
    EXPECT_EQ(record->getMessageCode(), "");
}

TEST(HistoryTableTest, RequiredKeysOfTheFile) {
    const std::string record = R"({mId="1",mName="a",mStatus="0",mTimestamp="5",mReason=null})";
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    } cases[] = {
        {"complete", R"({lastId="1",allRecords=[)" + record + "]}", true},
        {"null last id", R"({lastId=null,allRecords=[]})", true},
        {"without last id", R"({allRecords=[]})", false},
        {"without records", R"({lastId="1"})", false},
        {"null records", R"({lastId="1",allRecords=null})", false},
        {"a record without name", R"({lastId="1",allRecords=[{mId="1",mStatus="0",mTimestamp="5",mReason=null}]})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryTable table;
        bool reads = true;
        try {
            table.unmap(*Serializer::parse(c.text));
        } catch (const std::exception&) {
            reads = false;
        }
        EXPECT_EQ(reads, c.reads);
    }
}

}  // namespace
}  // namespace vorn
