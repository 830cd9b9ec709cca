#include <gtest/gtest.h>

#include <string>

#include "CoreTestSupport.h"
#include "core/records/BrowserControlSet.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::chars;

BrowserControlSet sample() {
    BrowserControlSet set;
    set.setBcValue(std::string("{name=\"mail\",type=\"BROWSER\"}"));
    set.setBcId(std::string("c-1"));
    set.setBcUrl(std::string("https://mail.example"));
    set.setBcSpid(chars("sp-\xC5\xBE"));
    set.setIndex(3);
    return set;
}

TEST(BrowserControlSetTest, KsonRoundTripKeepsEveryField) {
    const BrowserControlSet set = sample();
    const auto back = Serializer::deserialize<BrowserControlSet>(Serializer::serialize(set));
    EXPECT_EQ(back.getBcValue(), set.getBcValue());
    EXPECT_EQ(back.getBcId(), set.getBcId());
    EXPECT_EQ(back.getBcUrl(), set.getBcUrl());
    EXPECT_EQ(back.getBcSpid(), set.getBcSpid());
    EXPECT_EQ(back.getIndex(), 3);
}

TEST(BrowserControlSetTest, WritesItsKeysInOrder) {
    MappedObject node(sample());
    std::string keys;
    for (const auto& entry : node.getMap()) {
        keys += entry.first + " ";
    }
    EXPECT_EQ(keys, "bcValue bcId bcUrl bcSpid index ");
    EXPECT_EQ(node.getString("bcSpid"), std::optional<std::string>("sp-\xC5\xBE"));
}

TEST(BrowserControlSetTest, MissingKeysKeepCurrentValues) {
    BrowserControlSet fresh;
    fresh.unmap(MappedObject());
    EXPECT_EQ(fresh.getBcValue(), std::nullopt);
    EXPECT_EQ(fresh.getBcSpid(), std::nullopt);
    EXPECT_EQ(fresh.getIndex(), 0);

    BrowserControlSet set = sample();
    set.unmap(*Serializer::parse("{bcId=\"c-2\"}"));
    EXPECT_EQ(set.getBcId(), std::optional<std::string>("c-2"));
    EXPECT_EQ(set.getBcUrl(), std::optional<std::string>("https://mail.example"));
    EXPECT_EQ(set.getBcSpid(), chars("sp-\xC5\xBE"));
    EXPECT_EQ(set.getIndex(), 3);
}

TEST(BrowserControlSetTest, TextShowsTheLengthOfTheCommandNeverTheCommand) {
    BrowserControlSet set;
    set.setBcId(std::string("c-1"));
    set.setBcUrl(std::string("https://x.example"));
    EXPECT_EQ(set.toString(), "BrowserControlSet [bcValue=null, bcId=c-1, bcUrl=https://x.example]");
    set.setBcValue(std::string("secret \xF0\x9F\x98\x80"));  // 7 + a surrogate pair
    EXPECT_EQ(set.toString(), "BrowserControlSet [bcValue(length)=9, bcId=c-1, bcUrl=https://x.example]");
}

TEST(BrowserControlSetTest, SpidIsACopy) {
    CharArray spid = chars("sp");
    BrowserControlSet set;
    set.setBcSpid(spid);
    spid[0] = u'X';
    EXPECT_EQ(set.getBcSpid(), chars("sp"));
}

}  // namespace
}  // namespace vorn
