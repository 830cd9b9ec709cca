#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/run/FakeClock.h"

namespace vorn {
namespace {

using test::StoreRig;
using test::TempDirectory;

constexpr const char* MAIN = "KELMAR-VORN.dat";

// Tables whose write looks, through another program's storage of the same
// folder, whether the store's lock file is still held while it writes.
class LockProbingTables : public VornLocalTablesPort {
public:
    explicit LockProbingTables(std::shared_ptr<VornStoreDisc> probe) : probe_(std::move(probe)) {}

    void writePending() override {
        ++writes;
        heldWhileWriting = probe_->tryLock(std::string(MAIN) + std::string(VornCoreStore::LOCK_SUFFIX)) == nullptr;
    }
    int writes = 0;
    bool heldWhileWriting = false;

    std::shared_ptr<VornProviderRecord> getProviderBySpId(const std::string&) override { return nullptr; }
    std::shared_ptr<VornProviderRecord> newProvider() override { return nullptr; }
    void insertOrUpdateProvider(const std::shared_ptr<VornProviderRecord>&) override {}
    void deleteProviderBySpId(const std::string&) override {}
    void insertOrUpdate(const VornProviderHistoryEntry&) override {}
    std::int32_t getProviderHistoryLastId() override { return -1; }
    void wipeData() override {}
    std::vector<std::shared_ptr<VornServiceRecord>> getServices() override { return {}; }
    std::shared_ptr<VornServiceRecord> getServiceBySpId(const std::string&) override { return nullptr; }
    std::shared_ptr<VornServiceRecord> newService() override { return nullptr; }
    void insertOrUpdateService(const std::shared_ptr<VornServiceRecord>&) override {}
    void deleteServiceBySpId(const std::string&) override {}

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
