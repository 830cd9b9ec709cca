/*
 * Checks Data as a chain of scopes, each pointing to the one outside it. A lookup starts at the
 * scope it is called on and goes outwards. A change is made where the key already is, and a new
 * key goes to the outermost scope, so most tests call the inner scope and look at ownSize further
 * out.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "app/forms/Data.h"

namespace vorn {
namespace {

// -1 stands for an empty value, so the tests store only other numbers. A value of another type
// makes any_cast throw.
int asInt(const std::any& value) { return value.has_value() ? std::any_cast<int>(value) : -1; }

// outer <- middle (named "Form") <- inner
struct Chain {
    // The order matters: each scope's initializer takes the one declared before it as its parent.
    std::shared_ptr<Data> outer = std::make_shared<Data>();
    std::shared_ptr<Data> middle = std::make_shared<Data>(outer, "Form");
    std::shared_ptr<Data> inner = std::make_shared<Data>(middle, "Dialog");
};

TEST(DataTest, LookupsFallThroughAndNewKeysLandOutermost) {
    Chain chain;
    chain.middle->set("m", 1);  // a new key: lands in the outermost scope
    EXPECT_EQ(chain.outer->ownSize(), 1u);
    EXPECT_EQ(chain.middle->ownSize(), 0u);
    EXPECT_EQ(asInt(chain.inner->get("m")), 1);
    EXPECT_TRUE(chain.inner->contains("m"));

    Data own;
    own.set("a", 2);
    EXPECT_EQ(asInt(own.set("a", 3)), 2);  // the earlier value
    EXPECT_EQ(own.ownSize(), 1u);
    EXPECT_EQ(asInt(own.get("a")), 3);
    EXPECT_FALSE(own.get("missing").has_value());
    EXPECT_FALSE(own.contains("missing"));
}

TEST(DataTest, SetAndRemoveGoToTheInnermostScopeThatHoldsTheKey) {
    auto holder = std::make_shared<Data>();
    holder->set("k", 1);  // its own key
    auto inner = std::make_shared<Data>(holder, "x");
    EXPECT_EQ(asInt(inner->set("k", 2)), 1);  // replaced where it was
    EXPECT_EQ(asInt(holder->get("k")), 2);
    EXPECT_EQ(inner->ownSize(), 0u);
    EXPECT_EQ(asInt(inner->remove("k")), 2);
    EXPECT_FALSE(inner->contains("k"));
    EXPECT_FALSE(inner->remove("k").has_value());
}

TEST(DataTest, EmptinessCoversTheWholeChain) {
    Chain chain;
    EXPECT_TRUE(chain.inner->isEmpty());
    chain.inner->set("a", 1);
    EXPECT_FALSE(chain.inner->isEmpty());
    EXPECT_FALSE(chain.outer->isEmpty());
    // The key lives in outer, where set put it, and is removed through inner.
    chain.inner->remove("a");
    EXPECT_TRUE(chain.inner->isEmpty());
}

TEST(DataTest, MergeFillsTheOutermostScopeAndOverwrites) {
    Chain chain;
    chain.outer->set("a", 2);
    Data other;
    other.set("a", 1);
    other.set("b", 3);
    chain.inner->merge(&other);
    EXPECT_EQ(asInt(chain.outer->get("a")), 1);
    EXPECT_EQ(asInt(chain.outer->get("b")), 3);
    EXPECT_EQ(chain.inner->ownSize(), 0u);
    chain.inner->merge(nullptr);  // nothing
    EXPECT_EQ(chain.outer->ownSize(), 2u);
}

TEST(DataTest, CutOfDetachesTheNamedScopeOrCountsDownItsNesting) {
    Chain chain;
    std::shared_ptr<Data> unnamed = std::make_shared<Data>();
    EXPECT_EQ(unnamed->cutOf("Form"), nullptr);  // no name: none, nothing changes

    // The search starts at inner and cuts at middle, which loses both its parent and its name; the
    // result is the parent it had.
    EXPECT_EQ(chain.inner->cutOf("Form"), chain.outer);  // the outside of "Form"
    EXPECT_EQ(chain.middle->parent(), nullptr);
    EXPECT_FALSE(chain.middle->name());

    // A new chain, since the first one is already cut. One nest call uses up one cutOf, so only
    // the second detaches the scope.
    Chain nested;
    nested.middle->nest();
    EXPECT_EQ(nested.inner->cutOf("Form"), nullptr);  // counted down, not cut
    EXPECT_EQ(nested.middle->parent(), nested.outer);
    EXPECT_EQ(nested.inner->cutOf("Form"), nested.outer);  // now cut
    // Null also means that no scope has the name, so the result alone does not tell this from a
    // nesting counted down.
    EXPECT_EQ(nested.inner->cutOf("Nowhere"), nullptr);
}

}  // namespace
}  // namespace vorn
