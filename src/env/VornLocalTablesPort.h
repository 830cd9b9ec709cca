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
    // Inserts the record, or replaces the one with the same id.
    virtual void insertOrUpdate(const VornProviderHistoryEntry& entry) = 0;
    // The last history id as a number; -1 when the history is empty.
    virtual std::int32_t getProviderHistoryLastId() = 0;
    // Empties the providers and the history (bookmarks, services and
    // sessions stay) and reloads both.
    virtual void wipeData() = 0;
};

}  // namespace vorn
