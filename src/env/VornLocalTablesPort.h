#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "env/VornProviderHistoryEntry.h"
#include "env/VornProviderRecord.h"

namespace vorn {

// The local tables of providers and of the provider history, as the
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
};

}  // namespace vorn
