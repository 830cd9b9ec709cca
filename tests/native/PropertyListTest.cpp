/*
 * Checks the binary property list reader and writer against a hand-laid list, round trips and
 * damaged input, then the keychain dictionaries that are stored in that form. The damaged lists
 * are made from one small valid list by changing a single byte, so a refusal can be traced to that
 * byte. The keychain tests run on an in-memory store that the fixture installs in a shared static
 * reference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryKeychainStore.h"
#include "native/KeychainUtil.h"
#include "native/PropertyList.h"

namespace vorn {
namespace {

// Takes ints so that characters and numbers can stand in one list; a value above 255 would lose
// its upper bits.
Bytes bytesOf(std::initializer_list<int> values) {
    Bytes out;
    for (const int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// The magic takes offsets 0 to 7, so position 0 of the rest is offset 8 of the list. That is why
// positions in the tests below are 8 higher than in the byte list above, as in 8 + 6 for the first
// entry of the offset table.
Bytes withMagic(const Bytes& rest) {
    Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// {"a": true} as the format lays it out: the dictionary, its key, its value,
// the offset table, and the trailer (offset size 1, reference size 1, three
// objects, the top one 0, the table at 14).
const Bytes kSmall = withMagic(bytesOf({0xD1, 0x01, 0x02, 0x51, 'a', 0x09, 0x08, 0x0B, 0x0D, 0, 0, 0, 0, 0, 0, 1, 1,
                                        0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14}));

TEST(PropertyListTest, ASmallDictionaryIsWrittenAsTheFormatLaysItOut) {
    const auto written = PropertyList::write({{"a", true}});
    ASSERT_TRUE(written);
    // Compares byte for byte, so a change in object order or in the integer sizes fails here even
    // if the list still reads back.
    EXPECT_EQ(*written, kSmall);
    const auto read = PropertyList::read(kSmall);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (PropertyList::Dictionary{{"a", true}}));
}

TEST(PropertyListTest, EveryKindOfValueReadsBackAsItWasWritten) {
    // The texts cover both encodings of the format: plain ASCII and UTF-16, where the last
    // character of "unicode" needs a surrogate pair. The empty text and the empty data must come
    // back as present but empty values.
    PropertyList::Dictionary dictionary = {
        {"text", std::string("plain")},
        {"long text", std::string("more than fifteen characters of text")},
        {"unicode", std::string("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80")},
        {"k\xC3\xA9y", std::string("a non-ASCII key")},
        {"empty", std::string()},
        {"data", Bytes{0x00, 0xFF, 0x10}},
        {"no data", Bytes{}},
        {"yes", true},
        {"no", false},
        {"small", std::int64_t{7}},
        {"wide", std::int64_t{70000}},
        {"huge", std::int64_t{1} << 40},
        {"negative", std::int64_t{-5}},
    };
    // 300 bytes do not fit a one-byte length. The values wrap at 256, so byte 256 is 0 again.
    Bytes longData;
    for (int i = 0; i < 300; ++i) {
        longData.push_back(static_cast<std::uint8_t>(i));
    }
    dictionary["long data"] = longData;
    // With the 14 entries above this makes 154, so keys, values and the dictionary itself come to
    // about 309 objects.
    for (int i = 0; i < 140; ++i) {  // over 255 objects: two-byte references
        dictionary["n" + std::to_string(i)] = std::int64_t{i};
    }
    const auto written = PropertyList::write(dictionary);
    ASSERT_TRUE(written);
    const auto read = PropertyList::read(*written);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, dictionary);
    // The optional is true once it holds a dictionary, even an empty one, so this checks that a
    // list without entries is still valid.
    EXPECT_TRUE(PropertyList::read(*PropertyList::write({})));
}

TEST(PropertyListTest, TextThatIsNoUtf8CannotBeWritten) {
    // C3 opens a two-byte sequence that never goes on, and FF occurs nowhere in UTF-8. One stands
    // in a value and one in a key, as both have to be converted.
    EXPECT_FALSE(PropertyList::write({{"bad", std::string("\xC3")}}));
    EXPECT_FALSE(PropertyList::write({{std::string("\xFF"), true}}));
}

TEST(PropertyListTest, DataThatIsNoSuchListIsRefused) {
    auto patched = [](std::size_t at, std::uint8_t value) {
        Bytes copy = kSmall;
        copy.at(at) = value;
        return copy;
    };
    // The list is 49 bytes long, so the trailer starts at 17. Within it byte 6 is the offset size,
    // byte 7 the reference size, and bytes 15, 23 and 31 are the lowest bytes of the object count,
    // the top object and the table's position.
    const std::size_t trailer = kSmall.size() - 32;
    // Without its last byte, the final 32 bytes start one too early, and the offset size would be
    // read as 0.
    const Bytes cut(kSmall.begin(), kSmall.end() - 1);
    // The value true (09) becomes an empty dictionary (D0). Both take one byte, so the offsets and
    // the trailer still hold and only the nesting can be the reason for the refusal.
    const Bytes nested = withMagic(bytesOf({0xD1, 0x01, 0x02, 0x51, 'a', 0xD0, 0x08, 0x0B, 0x0D, 0, 0, 0, 0, 0, 0, 1,
                                            1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            14}));
    struct Row {
        const char* name;
        Bytes data;
    };
    // Objects lie from 8 to 13 and the table from 14 to 16. So an entry of 0x30 (48) points behind
    // the table and 0x02 into the magic; 0xDE claims 14 entries where there are three objects;
    // 0x5E claims 14 characters from offset 12, which would end at 26.
    const std::vector<Row> rows = {
        {"empty", {}},
        {"cut short", cut},
        {"other magic", patched(7, '1')},
        {"top object outside", patched(trailer + 23, 3)},
        {"no objects", patched(trailer + 15, 0)},
        {"objects beyond the table", patched(trailer + 15, 200)},
        {"table inside the trailer", patched(trailer + 31, 200)},
        {"offset past the table", patched(8 + 6, 0x30)},
        {"offset into the magic", patched(8 + 6, 0x02)},
        {"top is no dictionary", patched(8, 0x51)},
        {"key refers to the dictionary", patched(9, 0x00)},
        {"reference outside", patched(10, 0x07)},
        {"more entries than objects", patched(8, 0xDE)},
        {"key is no text", patched(11, 0x09)},
        {"text longer than the data", patched(11, 0x5E)},
        {"reference size 0", patched(trailer + 7, 0)},
        {"offset size 9", patched(trailer + 6, 9)},
        {"a nested dictionary", nested},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(PropertyList::read(row.data));
    }
}

class KeychainDictionaryTest : public ::testing::Test {
protected:
    // The reference is static and outlives a test, so it is set for each test and cleared
    // afterwards; otherwise a later test would find this store.
    void SetUp() override { KeychainStore::ref.set(store_); }
    void TearDown() override { KeychainStore::ref.set(nullptr); }
    std::shared_ptr<test::MemoryKeychainStore> store_ = std::make_shared<test::MemoryKeychainStore>();
};

TEST_F(KeychainDictionaryTest, DescriptionsNameTheItemAndTheSearchAsksForOneWithItsData) {
    const auto description = KeychainUtil::dictionaryOfGenericPasswdForAccount("ann", "svc", "key");
    // The key is expected as bytes, while the account and the service are texts; a text "key"
    // would not compare equal.
    EXPECT_EQ(description, (KeychainUtil::Dictionary{{"class", std::string("genp")},
                                                     {"acct", std::string("ann")},
                                                     {"svce", std::string("svc")},
                                                     {"gena", Bytes{'k', 'e', 'y'}}}));
    auto search = KeychainUtil::searchDictionaryOfGenericPasswdForAccount("ann", "svc", "key", "group");
    // The map's values can hold several types, so the expected value is wrapped in the mapped type
    // before comparing.
    EXPECT_EQ(search.at("agrp"), KeychainUtil::Dictionary::mapped_type(std::string("group")));
    EXPECT_EQ(search.at("m_Limit"), KeychainUtil::Dictionary::mapped_type(std::string("m_LimitOne")));
    EXPECT_EQ(search.at("r_Attributes"), KeychainUtil::Dictionary::mapped_type(true));
    EXPECT_EQ(search.at("r_Data"), KeychainUtil::Dictionary::mapped_type(true));
}

TEST_F(KeychainDictionaryTest, AStoredItemLoadsAsADictionaryAndAsAPropertyList) {
    const Bytes secret = {'p', 'w'};
    ASSERT_TRUE(KeychainUtil::saveGenericPasswd(secret, "ann", "svc", "key"));
    const auto found = KeychainUtil::loadDictionaryOfGenericPasswdForAccount("ann", "svc", "key", std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at("v_Data"), KeychainUtil::Dictionary::mapped_type(secret));
    EXPECT_EQ(found->at("acct"), KeychainUtil::Dictionary::mapped_type(std::string("ann")));
    const auto list = KeychainUtil::loadGenericPasswdForAccount("ann", "svc", "key", std::nullopt);
    ASSERT_TRUE(list);
    // The second load gives the same item in its serialized form, so decoding it must lead back to
    // the dictionary of the first.
    EXPECT_EQ(KeychainUtil::dictionaryFromData(list), found);

    // Only the key differs from the saved item, so account and service alone must not be enough
    // for a match.
    EXPECT_FALSE(KeychainUtil::loadDictionaryOfGenericPasswdForAccount("ann", "svc", "other", std::nullopt));
    EXPECT_FALSE(KeychainUtil::loadGenericPasswdForAccount("ann", "svc", "other", std::nullopt));
    // A missing input gives a missing output, so the result of a failed load can be passed
    // straight on.
    EXPECT_FALSE(KeychainUtil::dataFromDictionary(std::nullopt));
    EXPECT_FALSE(KeychainUtil::dictionaryFromData(std::nullopt));
    EXPECT_FALSE(KeychainUtil::dictionaryFromData(Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace vorn
