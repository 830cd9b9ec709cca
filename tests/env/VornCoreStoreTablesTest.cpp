#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "TablesStandIn.h"
#include "platform/run/FakeClock.h"

namespace vorn {
namespace {

using test::StoreRig;
using test::TempDirectory;

constexpr const char* MAIN = "KELMAR-VORN.dat";

// Tables whose write looks, through another program's storage of the same
// folder, whether the store's lock file is still held while it writes.
class LockProbingTables : public test::TablesStandIn {
public:
    explicit LockProbingTables(std::shared_ptr<VornStoreDisc> probe) : probe_(std::move(probe)) {}

    void writePending() override {
        ++writes;
        heldWhileWriting = probe_->tryLock(std::string(MAIN) + std::string(VornCoreStore::LOCK_SUFFIX)) == nullptr;
    }
    int writes = 0;
    bool heldWhileWriting = false;

private:
    std::shared_ptr<VornStoreDisc> probe_;
};

// A request's changes to the tables reach their files while the store is
// still this program's: another program that takes it next reads them whole.
TEST(StoreTablesWrite, TheTablesAreWrittenBeforeTheLockIsLetGo) {
    TempDirectory dir;
    test::ListenerScope listener;
    test::PoolScope pool;
    StoreRig probe(dir.sub("store"));
    StoreRig here(dir.sub("store"));
    auto tables = std::make_shared<LockProbingTables>(probe.disc);
    here.store->shareWith(tables);
    {
        const auto held = here.store->holdForRequest();
        ASSERT_NE(held, nullptr);
    }
    EXPECT_EQ(tables->writes, 1);
    EXPECT_TRUE(tables->heldWhileWriting);
    // And let go after the write.
    EXPECT_NE(probe.disc->tryLock(std::string(MAIN) + std::string(VornCoreStore::LOCK_SUFFIX)), nullptr);
}

}  // namespace
}  // namespace vorn
