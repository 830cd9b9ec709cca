#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "env/VornBrowsingEntry.h"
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

    // Before a request: the tables whose files another program replaced
    // since they were read are read again.
    virtual void rereadChangedFiles() {}
    // At a request's end: returns once every change made is on file.
    virtual void writePending() {}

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
    // Removes the services a server pushed (those of its scope): they would
    // lead to a server that no longer knows this device. True when any went.
    bool deleteServicesOfScope(const std::string& scope);
    // Hands the services to the synchronisation server; nothing in this system.
    virtual void storeServices(const std::optional<std::string>& /*syncServer*/) {}
    // Hands the providers to the synchronisation server; nothing in this system.
    virtual void storeProviders(const std::optional<std::string>& /*syncServer*/) {}

    // ---- the order and the level of the providers
    // Moves the provider named `source` to the place of the one named `target`.
    virtual void swapProviders(const std::string& /*source*/, const std::string& /*target*/) {}
    // Every provider gets this confirmation level.
    virtual void updateSecurityLevel(std::int32_t /*level*/) {}

    // ---- bookmarks, browsing history and saved tabs; the addresses handed
    // in are kept as given (the screens strip them first)
    // The bookmarks in stored order (id, address, description, image).
    virtual std::vector<VornBrowsingEntry> getBookmarkEntries() { return {}; }
    // The browsing history, most recent first, with the visit counts.
    virtual std::vector<VornBrowsingEntry> getHistoryEntries() { return {}; }
    // A new bookmark with this address, description and image (the tables'
    // own rule: one for an address already bookmarked removes that one).
    virtual void addBookmark(const std::optional<std::string>& /*url*/,
                             const std::optional<std::string>& /*description*/,
                             const std::optional<std::string>& /*image*/) {}
    // Removes the bookmark with this id; nothing when unknown.
    virtual void removeBookmark(const std::string& /*id*/) {}
    // Records a visit (see the tables' own rule for which addresses count).
    virtual void addBrowserHistory(const std::optional<std::string>& /*url*/,
                                   const std::optional<std::string>& /*description*/,
                                   const std::optional<std::string>& /*image*/) {}
    // Names the history entry of this address by the page's title, which
    // the engine may report only after the visit was recorded; no visit counts.
    virtual void titleBrowserHistory(const std::optional<std::string>& /*url*/,
                                     const std::optional<std::string>& /*description*/) {}
    // Refreshes the description and image of the bookmark with this address.
    virtual void updateBookmark(const std::optional<std::string>& /*url*/,
                                const std::optional<std::string>& /*description*/,
                                const std::optional<std::string>& /*image*/) {}
    // Replaces the saved tabs (id, address, title as description, active).
    virtual void storeSessionEntries(const std::vector<VornBrowsingEntry>& /*sessions*/) {}
    // The saved tabs in stored order.
    virtual std::vector<VornBrowsingEntry> getSessionEntries() { return {}; }
};

}  // namespace vorn
