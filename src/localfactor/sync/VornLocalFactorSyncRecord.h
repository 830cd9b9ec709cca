#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorIndex.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreLocalLink;
class VornCoreRunEngine;
class VornLocalFactorBaseRecord;
class VornLocalFactorMain;
class VornLocalFactorProviderRecord;

// The local-factor synchronisation records, one builder per kind. Writers
// call these and nothing else, so the order of the parameters, the head and
// the blocks shared by several kinds are fixed here once; readers rely on
// that order only through the parameter names.
//
// Every "LF###SYNCHRO" record starts with object type, method, then the head:
// time stamp, a new event id and the writer's version. Secret values are
// encrypted under the shared secret with the spid of the value's server and
// the record's time stamp (the manager's synchronisation worker does it).
class VornLocalFactorSyncRecord {
public:
    using Record = std::shared_ptr<VornCoreActionRecord>;
    using Batch = std::vector<Record>;

    // The context of one writing call: the manager, the run's engine (none
    // outside a run: no server URL then) and the call's time stamp.
    struct Context {
        VornLocalFactorMain& main;
        VornCoreRunEngine* engine;
        std::int64_t time;
    };

    // A new synchronisation ("LF###SYNCHRO") record with its head.
    static Record newSyncRecord(VornObjectMethod method, std::int64_t time);

    // 1: a factor newly known at one server (new or revoked method).
    static Record newFactor(const Context& c, std::int32_t lfIndex, std::int32_t spIndex, VornObjectMethod method);
    // 2: the link record of a new factor; the spid of the provider the index names.
    static Record newFactorLink(const Context& c, std::int32_t lfIndex, const VornLocalFactorIndex& factor,
                                VornReturnCode status);
    // 3: a changed factor for one server; the board only when no earlier record of the batch has it.
    static Record changedFactor(const Context& c, std::int32_t lfIndex, std::int32_t spIndex, const Batch& batch);
    // 4: a new reference of the factor at one server.
    static Record changedReference(const Context& c, std::int32_t lfIndex, std::int32_t spIndex);
    // 5: the merged factor folded into the kept one, for the kept factor's provider.
    static Record mergedFactor(const Context& c, std::int32_t keptIndex, const std::optional<std::string>& mergedId,
                               std::int32_t spIndex);
    // 6: a deleted factor.
    static Record deletedFactor(const Context& c, const std::optional<std::string>& deletedId);
    // 7: the first record of the full data set: the shared secret when the
    // link asked for it (protected by the link), and the confirmation flag.
    static Record dataSetSecret(const Context& c, VornCoreLocalLink* link, bool confirmed);
    // 8: the personal factor at one server in the full data set.
    static Record dataSetFactor(const Context& c, std::int32_t lfIndex, std::int32_t spIndex, const Batch& earlier);
    // 9: the link record of the full data set (no version in it).
    static Record dataSetLink(const Context& c, std::int32_t lfIndex, const VornLocalFactorIndex& factor);
    // 10: the replica factor at one server.
    static Record replicaFactor(const Context& c, VornObjectMethod method, std::int32_t rfIndex, std::int32_t spIndex);
    // 11: the empty replica record.
    static Record emptyReplica(const Context& c);
    // 12: the replica-factor acknowledgement listing the servers.
    static Record replicaAck(const Context& c, const std::vector<CharArray>& spids);
    // 13: the shared secret added to a record of the local link, or the "no secret" flag.
    static void addSharedSecret(VornLocalFactorMain& main, VornCoreActionRecord& record, VornCoreLocalLink& link);

    // Whether an earlier record of the batch carries the factor's board.
    static bool isKeyTheBoardSynchronized(const Batch& batch, const VornLocalFactorBaseRecord& factor);
    // Appends "LF##VuxUrl" when the run's versions ask for it and an identity gives one.
    static void syncVuxUrl(const Context& c, const VornLocalFactorProviderRecord& provider,
                           VornCoreActionRecord& record);

private:
    enum class Board { OPTIONAL, REQUIRED };
    static void addFactorHead(VornCoreActionRecord& record, const VornLocalFactorBaseRecord& factor);
    static void addProviderBlock(const Context& c, VornCoreActionRecord& record,
                                 const VornLocalFactorProviderRecord& provider, bool lockAndBuffer);
    static void addReference(const Context& c, VornCoreActionRecord& record,
                             const VornLocalFactorProviderRecord& provider);
    static void addPictureBlock(const Context& c, VornCoreActionRecord& record, const VornLocalFactorBaseRecord& factor,
                                const OptChars& spid, const Batch& earlier, Board board);
};

}  // namespace vorn
