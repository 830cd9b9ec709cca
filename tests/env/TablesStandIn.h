#pragma once

#include <memory>
#include <string>
#include <vector>

#include "env/VornLocalTablesPort.h"

namespace vorn::test {

// Local tables that hold nothing: a test overrides what it watches.
class TablesStandIn : public VornLocalTablesPort {
public:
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
};

}  // namespace vorn::test
