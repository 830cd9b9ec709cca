#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "app/tables/CollecionIndex.h"
#include "app/tables/Index.h"

namespace vorn {
namespace {

using Key = std::optional<std::string>;

TEST(IndexTest, PutKeepsTheFirstPlaceOfAKey) {
    Index<Key, int> index;
    EXPECT_EQ(index.put("b", 1), std::nullopt);
    EXPECT_EQ(index.put("a", 2), std::nullopt);
    EXPECT_EQ(index.put(std::nullopt, 3), std::nullopt);  // a record without name is indexed too
    EXPECT_EQ(index.put("b", 4), 1);
    EXPECT_EQ(index.values(), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(index.get("b"), 4);
    EXPECT_EQ(index.get(std::nullopt), 3);
    EXPECT_EQ(index.get("B"), std::nullopt);  // keys compare by value, case included
    EXPECT_TRUE(index.exists("a"));
    EXPECT_FALSE(index.exists("c"));
}

TEST(IndexTest, RemoveGivesTheValueAndForgetsTheKey) {
    Index<Key, int> index;
    index.put("a", 1);
    index.put("b", 2);
    index.put("c", 3);
    EXPECT_EQ(index.remove("b"), 2);
    EXPECT_EQ(index.remove("b"), std::nullopt);
    EXPECT_FALSE(index.exists("b"));
    index.put("b", 5);  // a key put again after removal goes last
    EXPECT_EQ(index.values(), (std::vector<int>{1, 3, 5}));
    ASSERT_EQ(index.getMap().size(), 3u);
    EXPECT_EQ(index.getMap().front().first, "a");
}

TEST(CollecionIndexTest, ListsPerKey) {
    CollecionIndex<Key, int> index;
    index.add("p", 1);
    index.add("q", 2);
    index.add("p", 3);
    EXPECT_EQ(index.get("p"), (std::list<int>{1, 3}));
    EXPECT_EQ(index.remove("p"), (std::list<int>{1, 3}));
    EXPECT_FALSE(index.exists("p"));
    EXPECT_EQ(index.get("q"), (std::list<int>{2}));
}

TEST(CollecionIndexTest, UnknownKeys) {
    CollecionIndex<Key, int> index;
    // get of an unknown key answers an empty list and stores nothing ...
    EXPECT_TRUE(index.get("x").empty());
    EXPECT_FALSE(index.exists("x"));
    // ... while remove(key, value) stores an empty list first.
    EXPECT_FALSE(index.remove("x", 7));
    EXPECT_TRUE(index.exists("x"));
    EXPECT_TRUE(index.get("x").empty());
    // getCollection stores one too.
    index.getCollection("y").push_back(4);
    EXPECT_EQ(index.get("y"), (std::list<int>{4}));
}

TEST(CollecionIndexTest, RemoveValueTakesTheFirstOccurrence) {
    CollecionIndex<Key, int> index;
    index.add("p", 1);
    index.add("p", 2);
    index.add("p", 1);
    EXPECT_TRUE(index.remove("p", 1));
    EXPECT_EQ(index.get("p"), (std::list<int>{2, 1}));
    EXPECT_FALSE(index.remove("p", 9));
    EXPECT_TRUE(index.remove("p", 2));
    EXPECT_TRUE(index.remove("p", 1));
    EXPECT_TRUE(index.exists("p"));  // the emptied list stays
}

}  // namespace
}  // namespace vorn
