/*
 * Runs the persistent tables over a storage whose file-system calls can be made to fail, and
 * compares what is stored with what is in memory. Each test opens the tables on a store of its
 * own, changes them, forces the writing with flush or stop, then reads the entry back as text. The
 * failure tests keep the text from before the fault and expect exactly that text afterwards.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TablesTestSupport.h"
#include "app/tables/AppPersistenceFile.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::FaultyFileSystem;
using test::TableStore;
using Call = FaultyFileSystem::Call;

// The name acts as the key: inserting a second provider of the same name updates the first, which
// is why 80 inserts below end as 20 entries.
std::shared_ptr<ProviderVO> provider(const std::string& name, std::int32_t level) {
    auto p = std::make_shared<ProviderVO>();
    p->setName(name);
    p->setSecurityLevel(level);
    p->setVisibility(1);
    return p;
}

// Two threads change one table at once, one of them also reordering it and
// reading it; the file ends with the table's last state.
TEST(TablesConcurrencyTest, TwoThreadsChangingOneTable) {
    TableStore store;
    auto tables = store.open();
    constexpr int kChanges = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // t is captured by value, since the loop changes it while the thread may still be
        // starting; the rest is shared by reference and outlives the threads because they are
        // joined below.
        threads.emplace_back([&, t] {
            const std::string prefix = t == 0 ? "a" : "b";
            for (int i = 0; i < kChanges; ++i) {
                // Ten names per thread, so later rounds are updates with another level: "a0" gets
                // 0, 1, 2 and 0 at i = 0, 10, 20 and 30.
                tables->insertOrUpdateProvider(provider(prefix + std::to_string(i % 10), i % 3));
                if (t == 1 && i % 5 == 0) {
                    // Runs at i = 0, 5, ... 35, so 8 times. At i = 0 the other thread may not have
                    // inserted "a0" yet.
                    tables->getProviderTable()->swap("b0", "a0");
                }
                (void)tables->getProviders();
                // Uses i itself, not i % 10, so all 80 addresses differ and the history must hold
                // 80 entries.
                tables->addBrowserHistory("https://" + prefix + std::to_string(i) + ".example", "page", std::nullopt);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    tables->flush();
    const auto table = tables->getProviderTable();
    EXPECT_EQ(table->getAll().size(), 20u);
    std::string expected;
    {
        std::lock_guard lock(table->mutex());
        expected = Serializer::serialize(*table);
    }
    EXPECT_EQ(store.text("Providers.dat"), expected);
    EXPECT_EQ(tables->getHistory().size(), 2u * kChanges);
    // Writes coalesce: never more than one per change.
    EXPECT_LE(table->writes(), 2 * kChanges + kChanges / 5);
    // And a new process reads exactly that.
    tables.reset();
    // The first instance is destroyed before this one opens on the same disc, so the content has
    // to come from the stored entries.
    auto reopened = store.open();
    EXPECT_EQ(Serializer::serialize(*reopened->getProviderTable()), expected);
    EXPECT_EQ(reopened->getHistory().size(), 2u * kChanges);
}

TEST(TablesConcurrencyTest, AFailingRenameLeavesTheOldFileWhole) {
    TableStore store;
    auto tables = store.open();
    tables->insertOrUpdateProvider(provider("bank", 1));
    tables->flush();
    const auto before = store.text("Providers.dat");
    // Without an entry here, the later comparison would hold for two missing texts and prove
    // nothing.
    ASSERT_TRUE(before.has_value());

    store.fs().failCall(Call::Rename, EIO);
    tables->insertOrUpdateProvider(provider("shop", 2));
    tables->flush();
    EXPECT_EQ(store.text("Providers.dat"), before);
    EXPECT_EQ(tables->getProviders().size(), 2u);  // memory keeps the change

    store.fs().heal();
    tables->insertOrUpdateProvider(provider("mail", 0));
    tables->flush();
    // The file now holds "shop" too: the change whose write failed goes out with the next
    // successful one.
    EXPECT_EQ(store.text("Providers.dat"), Serializer::serialize(*tables->getProviderTable()));
}

TEST(TablesConcurrencyTest, AWriteCutShortLeavesTheOldFileWhole) {
    TableStore store;
    auto tables = store.open();
    tables->addBookmark(std::make_shared<Bookmark>());
    tables->addBrowserHistory("https://a.example", "A", std::nullopt);
    tables->flush();
    const auto before = store.text("Boomarks.dat");
    store.fs().limitWrites(10);  // the disc fills up in the middle of the file
    tables->addBrowserHistory("https://b.example", "B", std::nullopt);
    tables->flush();
    EXPECT_EQ(store.text("Boomarks.dat"), before);
}

TEST(TablesConcurrencyTest, StoppingWritesWhatIsPending) {
    TableStore store;
    auto tables = store.open();
    tables->insertOrUpdateProvider(provider("bank", 1));
    tables->insertOrUpdateService(std::make_shared<ServiceVO>());
    tables->addBrowserHistory("https://a.example", "A", std::nullopt);
    // No flush comes first, so the stop itself has to write all three entries.
    tables->stop();
    EXPECT_TRUE(store.exists("Providers.dat"));
    EXPECT_TRUE(store.exists("Services.dat"));
    // Only a history visit was added, no bookmark, so this entry holds the history as well.
    EXPECT_TRUE(store.exists("Boomarks.dat"));
    // Changes after a stop are written again.
    tables->insertOrUpdateProvider(provider("shop", 1));
    tables->stop();
    EXPECT_NE(store.text("Providers.dat")->find("shop"), std::string::npos);
}

}  // namespace
}  // namespace vorn
