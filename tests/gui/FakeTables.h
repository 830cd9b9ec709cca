#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "env/VornLocalTablesPort.h"

namespace vorn::test {

// Local tables in memory: services (with a count of stores) and providers.
class FakeTables : public VornLocalTablesPort {
public:
    std::shared_ptr<VornProviderRecord> getProviderBySpId(const std::string& spId) override {
        std::lock_guard lock(mutex_);
        for (const auto& provider : providers) {
            if (provider->getName() == spId) {
                return provider;
            }
        }
        return nullptr;
    }
    std::shared_ptr<VornProviderRecord> newProvider() override { return std::make_shared<VornProviderRecord>(); }
    void insertOrUpdateProvider(const std::shared_ptr<VornProviderRecord>& provider) override {
        std::lock_guard lock(mutex_);
        std::erase_if(providers, [&](const auto& p) { return p->getName() == provider->getName(); });
        providers.push_back(provider);
    }
    void deleteProviderBySpId(const std::string& spId) override {
        std::lock_guard lock(mutex_);
        std::erase_if(providers, [&](const auto& p) { return p->getName() == spId; });
    }
    void insertOrUpdate(const VornProviderHistoryEntry&) override {}
    std::int32_t getProviderHistoryLastId() override { return -1; }
    void wipeData() override {}

    std::vector<std::shared_ptr<VornServiceRecord>> getServices() override {
        std::lock_guard lock(mutex_);
        return services;
    }
    std::shared_ptr<VornServiceRecord> getServiceBySpId(const std::string& name) override {
        std::lock_guard lock(mutex_);
        for (const auto& service : services) {
            if (service->getName() == name) {
                return service;
            }
        }
        return nullptr;
    }
    std::shared_ptr<VornServiceRecord> newService() override { return std::make_shared<VornServiceRecord>(); }
    void insertOrUpdateService(const std::shared_ptr<VornServiceRecord>& service) override {
        std::lock_guard lock(mutex_);
        for (auto& present : services) {
            if (present->getName() == service->getName()) {
                present = service;
                return;
            }
        }
        services.push_back(service);
    }
    void deleteServiceBySpId(const std::string& name) override {
        std::lock_guard lock(mutex_);
        ++deletes;
        std::erase_if(services, [&](const auto& s) { return s->getName() == name; });
    }
    void storeServices(const std::optional<std::string>& syncServer) override {
        std::lock_guard lock(mutex_);
        storedFor.push_back(syncServer.value_or("<none>"));
    }

    std::vector<std::string> stores() const {
        std::lock_guard lock(mutex_);
        return storedFor;
    }

    std::vector<std::shared_ptr<VornProviderRecord>> providers;
    std::vector<std::shared_ptr<VornServiceRecord>> services;
    int deletes = 0;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> storedFor;
};

}  // namespace vorn::test
