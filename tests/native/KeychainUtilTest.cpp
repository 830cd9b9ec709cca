/*
 * Checks the static KeychainUtil calls against a store held in memory, and LibsecretKeychainStore
 * against a real Secret Service. KeychainUtil takes its store from the process-wide
 * KeychainStore::ref, so the fixture installs a fresh MemoryKeychainStore before a test body and
 * clears the reference afterwards. KeychainUtil reports results as bool or optional, while the
 * stores themselves answer with status codes. The status text and message tests need no store and
 * stand outside the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "../foundation/LogCapture.h"
#include "MemoryKeychainStore.h"
#include "native/KeychainUtil.h"
#include "native/LibsecretKeychainStore.h"

namespace vorn {
namespace {

Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

class KeychainUtilTest : public ::testing::Test {
protected:
    void SetUp() override { KeychainStore::ref.set(store_); }
    void TearDown() override { KeychainStore::ref.set(nullptr); }
    // Built with the fixture object, before SetUp publishes it, so entries saved in one test are
    // not found in the next.
    std::shared_ptr<test::MemoryKeychainStore> store_ = std::make_shared<test::MemoryKeychainStore>();
};

TEST_F(KeychainUtilTest, SaveOverwriteLoadDelete) {
    EXPECT_FALSE(KeychainUtil::genericPasswdExistsForAccount("alice", "vorn", "pin"));
    // Both loads tell a missing entry from an empty value by answering nullopt.
    EXPECT_EQ(KeychainUtil::loadPasswdDataForAccount("alice", "vorn", "pin"), std::nullopt);
    EXPECT_EQ(KeychainUtil::loadPasswdStringForAccount("alice", "vorn", "pin"), std::nullopt);

    EXPECT_TRUE(KeychainUtil::saveGenericPasswd(bytes("1234"), "alice", "vorn", "pin"));
    EXPECT_TRUE(KeychainUtil::genericPasswdExistsForAccount("alice", "vorn", "pin"));
    EXPECT_FALSE(KeychainUtil::saveGenericPasswd(bytes("5678"), "alice", "vorn", "pin"));  // no overwrite
    EXPECT_EQ(KeychainUtil::loadPasswdStringForAccount("alice", "vorn", "pin"), "1234");
    // The fifth argument is the group and the last one permits overwriting; with it the save that
    // was refused two lines earlier goes through.
    EXPECT_TRUE(KeychainUtil::saveGenericPasswd(bytes("5678"), "alice", "vorn", "pin", std::nullopt, true));
    EXPECT_EQ(KeychainUtil::loadPasswdDataForAccount("alice", "vorn", "pin"), bytes("5678"));

    // The key name, the account, the service and the group are all part of the address.
    EXPECT_EQ(KeychainUtil::loadPasswdDataForAccount("alice", "vorn", "other"), std::nullopt);
    EXPECT_EQ(KeychainUtil::loadPasswdDataForAccount("bob", "vorn", "pin"), std::nullopt);
    EXPECT_EQ(KeychainUtil::loadPasswdDataForAccount("alice", "mail", "pin"), std::nullopt);
    EXPECT_EQ(KeychainUtil::loadPasswdDataForAccount("alice", "vorn", "pin", "group.a"), std::nullopt);

    // An update needs an existing entry: "pin" takes the new value, while "missing" is refused by
    // the store with ITEM_NOT_FOUND.
    EXPECT_TRUE(KeychainUtil::updateGenericPasswd(bytes("9"), "alice", "vorn", "pin"));
    EXPECT_FALSE(KeychainUtil::updateGenericPasswd(bytes("9"), "alice", "vorn", "missing"));
    EXPECT_EQ(KeychainUtil::loadPasswdStringForAccount("alice", "vorn", "pin"), "9");
    EXPECT_TRUE(KeychainUtil::deleteGenericPasswdForAccount("alice", "vorn", "pin"));
    // The second delete finds nothing left to remove and so answers false.
    EXPECT_FALSE(KeychainUtil::deleteGenericPasswdForAccount("alice", "vorn", "pin"));
    EXPECT_FALSE(KeychainUtil::genericPasswdExistsForAccount("alice", "vorn", "pin"));
}

TEST_F(KeychainUtilTest, WithoutAStoreEverythingIsFalseOrNone) {
    // Two ways of having no store: one that answers NOT_AVAILABLE to its calls, and a null
    // reference. The pointers are spelled as KeychainStore so that both list elements have one
    // type.
    for (const auto& store : {std::shared_ptr<KeychainStore>(std::make_shared<test::MemoryKeychainStore>(false)),
                              std::shared_ptr<KeychainStore>()}) {
        KeychainStore::ref.set(store);
        EXPECT_FALSE(KeychainUtil::saveGenericPasswd(bytes("1"), "a", "s", "k", std::nullopt, true));
        EXPECT_FALSE(KeychainUtil::updateGenericPasswd(bytes("1"), "a", "s", "k"));
        EXPECT_EQ(KeychainUtil::loadPasswdDataForAccount("a", "s", "k"), std::nullopt);
        EXPECT_FALSE(KeychainUtil::genericPasswdExistsForAccount("a", "s", "k"));
        EXPECT_FALSE(KeychainUtil::deleteGenericPasswdForAccount("a", "s", "k"));
    }
}

TEST(KeychainUtil, StatusTexts) {
    // Codes with a text of their own give that text; the last two rows have none and come back as
    // their decimal number.
    const struct {
        std::int64_t code;
        const char* text;
    } cases[] = {
        {0, "success"},
        {-26275, "unable to decode data"},
        {-25308, "user interaction not allowd"},
        {-25300, "the item cannot be found"},
        {-25299, "item already exists"},
        {-25291, "no trust results available"},
        {-108, "memory allocation error"},
        {-50, "parameter error"},
        {-4, "not implemented"},
        {-34018, "-34018"},
        {7, "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeychainUtil::fetchStatus(c.code), c.text) << c.code;
    }
}

TEST(KeychainUtil, AMessageIsWrittenAsItIs) {
    test::LogCapture log;
    // The placeholders must survive, so the message may not be used as a format string. Only the
    // prefix and the newline are added.
    KeychainUtil::dumpMessage("value %@ and %s");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[KeychainUtil]: value %@ and %s\n"});
}

#ifndef NDEBUG
// Built only without NDEBUG, like the diagnostics it calls. The listing names the key and the
// account, and comparing the whole output shows that "secret-value" is not in it.
TEST_F(KeychainUtilTest, DiagnosticsNeverShowAValue) {
    KeychainUtil::saveGenericPasswd(bytes("secret-value"), "alice", "vorn", "pin");
    std::ostringstream out;
    KeychainUtil::dumpCredentials(out);
    EXPECT_EQ(out.str(), "generic passwords:\n  0\n    generic   = 'pin'\n    account   = 'alice'\n");
    EXPECT_TRUE(KeychainUtil::resetCredentials());
    EXPECT_FALSE(KeychainUtil::genericPasswdExistsForAccount("alice", "vorn", "pin"));
}
#endif

// Against the desktop's Secret Service, when one answers on a session bus.
TEST(LibsecretKeychainStore, StoresAndRemovesInTheSecretService) {
    LibsecretKeychainStore store("invalid.vorn.VornTest");
    if (!store.isReachable()) {
        GTEST_SKIP() << "no Secret Service answers on a session bus";
    }
    const KeychainStore::Item item{"test-account", "test-service", "test-key", std::nullopt};
    // Clears an entry that an interrupted run may have left, since the first add would otherwise
    // answer DUPLICATE_ITEM. The result is ignored because normally there is nothing to remove.
    store.remove(item);
    // A zero byte and a byte that is not valid UTF-8 show that values are kept as binary and not
    // cut or converted as text.
    const Bytes value{0x00, 0xFF, 0x10};
    EXPECT_EQ(store.add(item, value), KeychainStore::SUCCESS);
    EXPECT_EQ(store.add(item, value), KeychainStore::DUPLICATE_ITEM);
    OptBytes found;
    EXPECT_EQ(store.find(item, found), KeychainStore::SUCCESS);
    EXPECT_EQ(found, value);
    EXPECT_EQ(store.update(item, Bytes{1}), KeychainStore::SUCCESS);
    EXPECT_EQ(store.find(item, found), KeychainStore::SUCCESS);
    EXPECT_EQ(found, Bytes{1});
    EXPECT_EQ(store.remove(item), KeychainStore::SUCCESS);
    EXPECT_EQ(store.find(item, found), KeychainStore::ITEM_NOT_FOUND);
}

TEST(LibsecretKeychainStore, WithoutASessionBusNothingIsAvailable) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because the pointer from getenv need not stay valid once the environment is changed.
    const std::string kept = bus != nullptr ? bus : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    LibsecretKeychainStore store("invalid.vorn.VornTest");
    OptBytes found;
    // The checks do not abort the test on failure, so the variable is restored below in either
    // case.
    EXPECT_EQ(store.find({"a", "s", "k", std::nullopt}, found), KeychainStore::NOT_AVAILABLE);
    EXPECT_EQ(store.add({"a", "s", "k", std::nullopt}, Bytes{1}), KeychainStore::NOT_AVAILABLE);
    EXPECT_FALSE(store.isReachable());
    // A variable that was not set stays unset instead of coming back as an empty string.
    if (bus != nullptr) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
    }
}

}  // namespace
}  // namespace vorn
