#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/records/Bookmark.h"
#include "app/tables/BookmarkTable.h"
#include "app/records/HistoryStatus.h"
#include "app/records/ProviderHistoryVO.h"
#include "app/records/ServiceVO.h"
#include "app/tables/SessionTable.h"
#include "app/records/SessionVO.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

// The error text of reading `text` as T, or none when it reads.
template <class T>
std::optional<std::string> readError(const std::string& text) {
    try {
        (void)Serializer::deserialize<T>(text);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

TEST(HistoryStatusTest, CodesAndLookup) {
    struct Case {
        std::optional<std::int32_t> code;
        std::optional<std::string_view> name;
    } cases[] = {{0, "GREEN"}, {1, "RED"}, {2, "ORANGE"}, {-1, "NOT_DEFINED"}, {3, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        const auto status = HistoryStatus::get(c.code);
        EXPECT_EQ(status ? std::optional<std::string_view>(status->name()) : std::nullopt, c.name);
        if (status) {
            EXPECT_EQ(status->getCode(), c.code);
        }
    }
    EXPECT_EQ(HistoryStatus::values().size(), 4u);
}

TEST(ServiceVOTest, StoredForm) {
    ServiceVO service;
    service.setName("svc");
    service.setProviderName("Provider");
    service.setVisibility(1);
    // Version and description stay null; no image key; scope always, null allowed.
    EXPECT_EQ(Serializer::serialize(service),
              R"({name="svc",version=null,providerName="Provider",description=null,providerUrl=null,)"
              R"(visibility="1",scope=null,deleted="false"})");
    const std::string full =
        R"({name="n",version="1.0",providerName="P",description="d",providerUrl="https://p.example",)"
        R"(visibility="0",image="aW1n",scope="ws",deleted="true"})";
    const auto back = Serializer::deserialize<ServiceVO>(full);
    EXPECT_EQ(back.getVersion(), "1.0");
    EXPECT_EQ(back.getDescription(), "d");
    EXPECT_EQ(back.getImage(), "aW1n");
    EXPECT_EQ(back.getScope(), "ws");
    EXPECT_TRUE(back.isDeleted());
    EXPECT_FALSE(back.isVisible());
    EXPECT_EQ(Serializer::serialize(back), full);
}

TEST(ServiceVOTest, RequiredKeys) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> error;
    } cases[] = {
        {"without version", R"({name="n",providerName="P",description="d",providerUrl="u",visibility="1"})",
         "Key is not present! version"},
        {"without visibility", R"({name="n",version="v",providerName="P",description="d",providerUrl="u"})",
         "Key is not present! visibility"},
        {"null visibility", R"({name="n",version="v",providerName="P",description="d",providerUrl="u",visibility=null})",
         "visibility"},
        {"null texts read as none, defaults for the rest",
         R"({name="n",version=null,providerName=null,description=null,providerUrl=null,visibility="1"})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError<ServiceVO>(c.text), c.error);
    }
}

TEST(ProviderHistoryVOTest, BuilderInsistsOnAnId) {
    struct Case {
        const char* name;
        std::optional<std::string> id;
        bool builds;
    } cases[] = {
        {"no id", std::nullopt, false},
        {"empty", "", false},
        {"blanks", "   ", false},
        {"tab and control characters", "\t\x01\n", false},
        {"a digit between blanks, kept untrimmed", " 7 ", true},
        {"plain", "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderHistoryVO::Builder builder;
        builder.setId(c.id);
        if (c.builds) {
            EXPECT_EQ(builder.build().getId(), c.id);  // every other field may stay empty
        } else {
            try {
                (void)builder.build();
                ADD_FAILURE() << "built";
            } catch (const IllegalArgumentException& error) {
                EXPECT_STREQ(error.what(), "Mandatory ID parameter missing!");
            }
        }
    }
}

TEST(ProviderHistoryVOTest, StoredForm) {
    const ProviderHistoryVO record = ProviderHistoryVO::Builder()
                                         .setId("4")
                                         .setName("sp")
                                         .setStatus(HistoryStatus::ORANGE)
                                         .setTimestamp(1700000000123)
                                         .setReason(-100)
                                         .build();
    // A message code of none is written as the empty text.
    const std::string text = R"({mId="4",mName="sp",mStatus="2",mTimestamp="1700000000123",mReason="-100",mMessageCode=""})";
    EXPECT_EQ(Serializer::serialize(record), text);
    const auto back = Serializer::deserialize<ProviderHistoryVO>(text);
    EXPECT_EQ(back.getStatus(), HistoryStatus(HistoryStatus::ORANGE));
    EXPECT_EQ(back.getMessageCode(), "");
    EXPECT_EQ(Serializer::serialize(back), text);
    EXPECT_EQ(record.toString(), "ProviderHistoryVO(id=4, name=sp, status=ORANGE)");
    EXPECT_EQ(ProviderHistoryVO().toString(), "ProviderHistoryVO(id=null, name=null, status=null)");
    EXPECT_EQ(ProviderHistoryVO().getReason(), 1);
}

TEST(ProviderHistoryVOTest, Reading) {
    const std::string head = R"({mId="1",mName="sp",)";
    struct Case {
        const char* name;
        std::string text;
        bool reads;
        std::optional<std::string> messageCode;
        bool hasStatus;
    } cases[] = {
        {"no message code", head + R"(mStatus="0",mTimestamp="5",mReason=null})", true, std::nullopt, true},
        {"message code of another kind", head + R"(mStatus="0",mTimestamp="5",mReason="3",mMessageCode=["x"]})", true,
         std::nullopt, true},
        {"unknown status code", head + R"(mStatus="7",mTimestamp="5",mReason="3",mMessageCode="MC"})", true, "MC",
         false},
        {"without reason", head + R"(mStatus="0",mTimestamp="5"})", false, std::nullopt, false},
        {"without time stamp", head + R"(mStatus="0",mReason="3"})", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.reads) {
            EXPECT_NE(readError<ProviderHistoryVO>(c.text), std::nullopt);
            continue;
        }
        const auto record = Serializer::deserialize<ProviderHistoryVO>(c.text);
        EXPECT_EQ(record.getMessageCode(), c.messageCode);
        EXPECT_EQ(record.getStatus().has_value(), c.hasStatus);
    }
}

TEST(SessionVOTest, StoredForm) {
    const SessionTable table({std::make_shared<SessionVO>("1", "https://a.example", std::nullopt, true),
                              std::make_shared<SessionVO>("2", "https://b.example", "B", false)});
    const std::string text =
        R"({sessions=[{id="1",url="https://a.example",active="true"},{id="2",url="https://b.example",title="B",active="false"}]})";
    EXPECT_EQ(Serializer::serialize(table), text);
    const auto back = Serializer::deserialize<SessionTable>(text);
    ASSERT_EQ(back.getSessions().size(), 2u);
    EXPECT_EQ(back.getSessions()[0]->getTitle(), std::nullopt);
    EXPECT_TRUE(back.getSessions()[0]->isActive());
    EXPECT_EQ(Serializer::serialize(back), text);
    EXPECT_TRUE(Serializer::deserialize<SessionTable>("{}").getSessions().empty());
    EXPECT_EQ(readError<SessionTable>(R"({sessions=[{id="1"}]})"), "Key is not present! url");
    EXPECT_FALSE(Serializer::deserialize<SessionTable>(R"({sessions=[{id="1",url="u"}]})").getSessions()[0]->isActive());
}

TEST(BookmarkTest, IdsComeFromOneCounterAndAreNotStored) {
    const Bookmark first;
    const Bookmark second;
    EXPECT_EQ(std::stoi(second.getId()), std::stoi(first.getId()) + 1);
    Bookmark visited;
    visited.setUrl("https://a.example");
    visited.setCount(3);
    EXPECT_EQ(Serializer::serialize(visited), R"({url="https://a.example",description=null})");
    const auto back = Serializer::deserialize<Bookmark>(Serializer::serialize(visited));
    EXPECT_NE(back.getId(), visited.getId());
    EXPECT_EQ(back.getCount(), 0);
    EXPECT_EQ(back.getImage(), std::nullopt);
    const Bookmark copy = visited;  // a copy is the same entry
    EXPECT_EQ(copy.getId(), visited.getId());
}

std::shared_ptr<Bookmark> bookmark(std::optional<std::string> url, std::optional<std::string> description) {
    auto b = std::make_shared<Bookmark>();
    b->setUrl(std::move(url));
    b->setDescription(std::move(description));
    return b;
}

std::vector<std::string> urls(const BookmarkTable::List& list) {
    std::vector<std::string> out;
    for (const auto& b : list) {
        out.push_back(b->getUrl().value_or("-"));
    }
    return out;
}

TEST(BookmarkTableTest, AddIsAToggleAndStripsSchemes) {
    BookmarkTable table;
    table.addBookmark(bookmark("https://a.example", "https://a.example/x and http://b and https://"));
    table.addBookmark(bookmark(std::nullopt, "ignored"));
    table.addBookmark(bookmark("https://b.example", std::nullopt));
    ASSERT_EQ(urls(table.getBookmarks()), (std::vector<std::string>{"https://a.example", "https://b.example"}));
    EXPECT_EQ(table.getBookmarks()[0]->getDescription(), "a.example/x and b and ");
    EXPECT_EQ(table.getBookmarks()[1]->getDescription(), std::nullopt);

    table.addBookmark(bookmark("https://a.example", "again"));  // removes it
    EXPECT_EQ(urls(table.getBookmarks()), (std::vector<std::string>{"https://b.example"}));
    EXPECT_FALSE(table.getBookmarkHash().contains("https://a.example"));
    table.addBookmark(bookmark("https://a.example", "back"));  // and once more adds it
    EXPECT_EQ(urls(table.getBookmarks()), (std::vector<std::string>{"https://b.example", "https://a.example"}));
}

TEST(BookmarkTableTest, RemoveById) {
    BookmarkTable table;
    const auto a = bookmark("https://a.example", "A");
    table.addBookmark(a);
    table.removeBookmark("https://a.example");  // a URL is no id
    EXPECT_EQ(table.getBookmarks().size(), 1u);
    table.removeBookmark(a->getId());
    EXPECT_TRUE(table.getBookmarks().empty());
    EXPECT_TRUE(table.getBookmarkHash().empty());
}

TEST(BookmarkTableTest, ReadingKeepsTheFirstOfTwinBookmarks) {
    const std::string text =
        R"({bookmarks=[{url="https://a.example",description="first https://x"},{description="no url"},)"
        R"({url="https://a.example",description="second"}],)"
        R"(history=[{url="https://h.example",description="new http://h"},{url="https://h.example",description="old"}]})";
    auto table = Serializer::deserialize<BookmarkTable>(text);
    ASSERT_EQ(table.getBookmarks().size(), 1u);
    EXPECT_EQ(table.getBookmarks()[0]->getDescription(), "first x");
    // The history keeps both twins, its schemes, and files the later one.
    ASSERT_EQ(table.getHistory().size(), 2u);
    EXPECT_EQ(table.getHistory()[0]->getDescription(), "new http://h");
    EXPECT_EQ(table.getHistoryHash().at("https://h.example"), table.getHistory()[1]);
    EXPECT_EQ(Serializer::serialize(table),
              R"({bookmarks=[{url="https://a.example",description="first x"}],)"
              R"(history=[{url="https://h.example",description="new http://h"},{url="https://h.example",description="old"}]})");
}

}  // namespace
}  // namespace vorn
