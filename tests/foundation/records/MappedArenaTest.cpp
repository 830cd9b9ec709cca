#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "foundation/records/KSONStringMapable.h"
#include "foundation/records/MappedArena.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

// Nodes carved from a shared arena must stay valid for as long as anything
// holds them, whoever built the tree and whichever thread drops it.

TEST(MappedArenaTest, ASubtreeOutlivesTheTreeItCameFrom) {
    std::shared_ptr<Mapped> kept;
    {
        auto tree = Serializer::parse(R"({a={b="one",c=["x",null,{d="deep"}]},e="two"})");
        kept = tree->asObject().getFromMap("a");
    }
    // The root and its arena scope are gone; the kept branch still reads whole.
    const MappedObject& a = kept->asObject();
    EXPECT_EQ(a.getString("b"), "one");
    const auto& list = a.getFromMap("c")->asSequence().getSequence();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->asPrimitive().getString(), "x");
    EXPECT_TRUE(list[1]->isNull());
    EXPECT_EQ(list[2]->asObject().getString("d"), "deep");
}

TEST(MappedArenaTest, NodesAddedLaterAndOutsideAScopeMixWithArenaNodes) {
    auto tree = Serializer::parse(R"({a="1"})");
    tree->add("b", std::string("2"));  // made on the heap: no scope is open now
    {
        const MappedArena::Scope scope;
        tree->add("c", std::string("3"));
        tree->add("a", std::string("replaced"));  // the old arena node is let go
    }
    EXPECT_EQ(KSONStringMapable::toText(*tree), R"({a="replaced",b="2",c="3"})");
}

TEST(MappedArenaTest, ATreeBuiltOnOneThreadIsDroppedOnAnother) {
    auto tree = Serializer::parse(R"({list=["a","b","c"],o={k="v"}})");
    std::shared_ptr<Mapped> branch = tree->getFromMap("o");
    std::thread other([t = std::move(tree)]() mutable {
        EXPECT_EQ(t->getFromMap("list")->asSequence().getSequence().size(), 3u);
        t.reset();
    });
    other.join();
    EXPECT_EQ(branch->asObject().getString("k"), "v");
}

TEST(MappedArenaTest, NestedScopesServeFromTheOuterArenaAndCloseCleanly) {
    std::shared_ptr<MappedObject> outer;
    {
        const MappedArena::Scope first;
        outer = MappedArena::make<MappedObject>();
        {
            const MappedArena::Scope second;  // nothing new is opened
            outer->addNode("inner", Serializer::parse(R"({x="1"})"));
        }
        outer->add("after", std::string("still here"));
    }
    EXPECT_EQ(outer->getFromMap("inner")->asObject().getString("x"), "1");
    EXPECT_EQ(outer->getString("after"), "still here");
}

TEST(MappedArenaTest, LargeTextsAndManyNodesRoundTrip) {
    // Values far larger than an arena block and enough nodes to fill many blocks.
    std::string text = "{big=\"" + std::string(200000, 'z') + "\",many=[";
    for (int i = 0; i < 20000; ++i) {
        text += (i ? ",{n=\"" : "{n=\"") + std::to_string(i) + "\"}";
    }
    text += "]}";
    auto tree = Serializer::parse(text);
    EXPECT_EQ(tree->getString("big")->size(), 200000u);
    const auto& many = tree->getFromMap("many")->asSequence().getSequence();
    ASSERT_EQ(many.size(), 20000u);
    EXPECT_EQ(many[19999]->asObject().getString("n"), "19999");
    EXPECT_EQ(KSONStringMapable::toText(*tree), text);
}

}  // namespace
}  // namespace vorn
