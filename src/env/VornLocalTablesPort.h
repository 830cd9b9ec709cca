#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "env/VornProviderHistoryEntry.h"
#include "env/VornProviderRecord.h"
#include "env/VornServiceRecord.h"

namespace vorn {

// The local tables of providers, services and the provider history, as the
// workflow and the screens use them. The tables themselves (their records,
// files and the rest of their facade) live above; their facade implements
// this. Every changing operation saves its table.
class VornLocalTablesPort {
public:
    virtual ~VornLocalTablesPort() = default;

    // The provider whose key equals `spId`, or none.
    virtual std::shared_ptr<VornProviderRecord> getProviderBySpId(const std::string& spId) = 0;
    // A new provider record of the tables' own kind, not yet stored.
    virtual std::shared_ptr<VornProviderRecord> newProvider() = 0;
    // Stores the record under its key, replacing one with the same key.
    virtual void insertOrUpdateProvider(const std::shared_ptr<VornProviderRecord>& provider) = 0;
    // Deletes the provider, its stored picture and its history; nothing when unknown.
    virtual void deleteProviderBySpId(const std::string& spId) = 0;
    // Appends the record to the provider history, which keeps the newest 30.
    virtual void insertOrUpdate(const VornProviderHistoryEntry& entry) = 0;
    // The last history id as a number; -1 when the history is empty.
    virtual std::int32_t getProviderHistoryLastId() = 0;
    // Empties every local table (providers, services, history, bookmarks
    // with the browser history, sessions) and removes the providers'
    // pictures; the files are written when it returns.
    virtual void wipeData() = 0;

    // The services in stored order.
    virtual std::vector<std::shared_ptr<VornServiceRecord>> getServices() = 0;
    // The service whose key equals `name`, or none.
    virtual std::shared_ptr<VornServiceRecord> getServiceBySpId(const std::string& name) = 0;
    // A new service record of the tables' own kind, not yet stored.
    virtual std::shared_ptr<VornServiceRecord> newService() = 0;
    // Adds the service, or replaces the one with the same key.
    virtual void insertOrUpdateService(const std::shared_ptr<VornServiceRecord>& service) = 0;
    // Removes the service with that key; nothing when unknown.
    virtual void deleteServiceBySpId(const std::string& name) = 0;
    // Hands the services to the synchronisation server; nothing in this system.
    virtual void storeServices(const std::optional<std::string>& /*syncServer*/) {}
};

}  // namespace vorn
