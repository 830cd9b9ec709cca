// VornCoreMgmtObject: the server maps and the home server, its map of a server included.
#include "objects/management/VornCoreMgmtObject.h"

#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreMemory.h"
#include "foundation/bytes/SecureBytes.h"
#include "objects/management/VornCoreMgmtObjectInternal.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {

using namespace object0_detail;

namespace {

// Wipes a copy of a chain value or secret when the operation ends, however it ends.
struct WipeOnExit {
    OptBytes& bytes;
    ~WipeOnExit() {
        if (bytes) {
            SecureBytes::wipe(*bytes);
        }
    }
};

// Adds the chain request of the run's request to `request`: the secret's id
// and the digest of K; K goes to `valueK`. False when the request carries no chain.
bool addChainRequest(const VornCoreActionRecord& input, VornCoreActionRecord& request, OptBytes& valueK,
                     std::optional<std::string>& algorithm) {
    if (!input.isActionParameter(ObjParam::VOMP_VSA_SECRET_ID)) {
        return false;
    }
    algorithm = input.getStringActionParameter(ObjParam::VOMP_VSA_HASH_ALGORITHM);
    if (!algorithm) {
        unsupported();
    }
    valueK = input.getByteActionParameter(ObjParam::VOMP_VSA_VALUE_K);
    request.addActionParameter(ObjParam::VOMP_VSA_SECRET_ID, input.getCharActionParameter(ObjParam::VOMP_VSA_SECRET_ID));
    request.addActionParameter(ObjParam::VOMP_VSA_SUCCESSOR_K, VornCoreMath::getValueK(valueK, *algorithm));
    return true;
}

// One exchange with the user's home server (creation mode 1, the run's
// secondary servers handed on) carrying `request`, with the run's chain
// request added when `chain` is asked for; the nested run is returned for its
// answer, and the home server's provider joins the run's secondary servers.
std::unique_ptr<VornCoreRunPort> askHomeServer(VornCoreEnginePort& engine,
                                               const std::shared_ptr<VornCoreActionRecord>& request, OptBytes* valueK,
                                               std::optional<std::string>* algorithm) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const std::optional<std::string> homeUrl = lf.getMyHomeVuxR3Url();
    const std::string& url = requireUrl(homeUrl);
    const bool chain = valueK != nullptr && addChainRequest(*engine.getActionInputRecord(), *request, *valueK, *algorithm);
    auto nested = engine.getVornCore().newVornCore();
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    if (chain) {
        nestedEngine.setValueK(*valueK);
    }
    copySxSpids(engine, nestedEngine);
    exchange(*nested, &nested->getEngine(), url, lf.getMyHomeVuxSpid(), {request}, 1, false, true);
    engine.addSxSpid(nestedEngine.getSecSpid());
    return nested;
}

}  // namespace

// ------------------------------------------------------------------ server maps and home server

void VornCoreMgmtObject::writeVuxMap(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto servers = engine.getCoreMemory().findSpids(engine.getIndex());
    auto record = std::make_shared<VornCoreActionRecord>();
    if (servers) {
        for (const auto& server : *servers) {
            if (server.getSpid() && server.getVuxUrl() && !VornCoreMath::isSpidEqual(server.getSpid(), idRecord.getSpid())) {
                record->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, server.getSpid(),
                                           chars(server.getVuxUrl()));
            }
        }
    }
    if (record->isClearEmpty()) {
        return;
    }
    record->setAction(ObjMethod::VOM_SYNCHRONIZE_VUX_LIST);
    record->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    engine.addActionOutputRecord(std::move(record));
}

VornCoreActionRecord VornCoreMgmtObject::readVornMap(VornCoreEnginePort& engine, const OptChars& targetSpid) const {
    VornCoreActionRecord map;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        map.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        map.setAction(ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP);
        if (record->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID) &&
            record->getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID) == targetSpid) {
            copyParameters(*record, map,
                           {ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_VID,
                            ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE});
            map.addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, targetSpid);
        }
    }
    return map;
}

void VornCoreMgmtObject::syncVornMaps(VornCoreEnginePort& engine) {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record || record->getAction() != ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP ||
            !record->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)) {
            continue;
        }
        try {
            const OptChars target = record->getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID);
            // A map goes only to a server the user holds an identity at, and
            // to that identity's own URL: never to a URL the server names.
            const auto identity = engine.getCoreMemory().findRecord(target, engine.getIndex());
            if (!identity || identity->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON ||
                !identity->getVuxUrl()) {
                continue;
            }
            const VornCoreActionRecord map = readVornMap(engine, target);
            if (map.isClearEmpty()) {
                continue;
            }
            auto nested = engine.getVornCore().newVornCore();
            exchange(*nested, &runEngine(engine), *identity->getVuxUrl(), target,
                     {std::make_shared<VornCoreActionRecord>(map)}, 0, true, false);
        } catch (const Exception& error) {
            if (!isSecondaryCommunicationError(error)) {
                throw;
            }
        }
    }
}

VornReturnCode VornCoreMgmtObject::cleanupHomeVornMap(const OptChars& targetSpid,
                                                     const std::optional<std::string>& targetUrl,
                                                     VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (!lf.isHomeVux() || lf.isMyHomeVux(text(targetSpid))) {
        return RetCode::VORN_RC_NTD;
    }
    auto request = mgmtRequest(ObjMethod::VOM_SYNCHRONIZE_CLEANUP_VORN_MAP);
    request->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, targetSpid, chars(targetUrl));
    OptBytes valueK;
    const WipeOnExit wipeK{valueK};
    std::optional<std::string> algorithm;
    const auto nested = askHomeServer(engine, request, &valueK, &algorithm);
    const RetCode status = enginePort(*nested).getStatusVorn();
    if (status == RetCode::VORN_RC_UI) {
        engine.setStatusVorn(status);
        return status;
    }
    if (status == RetCode::VORN_RC_OK || status == RetCode::VORN_RC_NTD) {
        return RetCode::VORN_RC_OK;
    }
    return status;  // UU and every other refusal are the home server's answer
}

std::optional<std::vector<std::shared_ptr<VornCoreActionParameter>>> VornCoreMgmtObject::readReplicaRemoteVuxList(
    const OptChars& /*spid*/, VornCoreEnginePort& engine,
    const std::vector<std::shared_ptr<VornCoreActionParameter>>& remoteVuxParameters) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (!lf.isHomeVux()) {
        return std::nullopt;
    }
    auto request = mgmtRequest(ObjMethod::VOM_SYNCHRONIZE_REMOTE_VUX_LIST);
    for (const auto& parameter : remoteVuxParameters) {
        request->addActionParameter(ObjParam::VOMP_REMOTE_VUX, parameter->getCharParameterValue());
    }
    auto nested = askHomeServer(engine, request, nullptr, nullptr);
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    std::vector<std::shared_ptr<VornCoreActionParameter>> result;
    RetCode status = RetCode::VORN_RC_UNKNOWN;
    for (const auto& record : nestedEngine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        for (const auto& parameter : record->getParameters(ObjParam::VOMP_REPLICA_REMOTE_VUX)) {
            result.push_back(parameter);
        }
        if (record->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            status = statusOf(*record, ObjParam::VOMP_R_STATUS);
        }
    }
    if (status != RetCode::VORN_RC_OK) {
        return std::nullopt;
    }
    return result;
}

void VornCoreMgmtObject::setHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    if (core.getOutVersion() >= 10 || core.getSecondaryOutVersion() >= 10) {
        lf.settleMyHomeVux(idRecord, engine);
        return;
    }
    const auto input = engine.getActionInputRecord();
    if (input->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID) &&
        VornCoreMath::isSpidEqual(input->getCharActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID),
                                  idRecord.getSpid()) &&
        !lf.isHomeVux()) {
        lf.setMyHomeVux(idRecord.getSpid(), idRecord.getVuxUrl());
    }
}

void VornCoreMgmtObject::setReplicaHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    if (core.getOutVersion() >= 10 || core.getSecondaryOutVersion() >= 10) {
        if (engine.getStatusVorn() == RetCode::VORN_RC_OK) {
            lf.setReplicaHomeVux(idRecord, engine);
        }
        return;
    }
    if (lf.isHomeVuxReplica()) {
        lf.setMyHomeVux(idRecord.getSpid(), idRecord.getVuxUrl());
    }
}

void VornCoreMgmtObject::evalSyncVornMaps(VornCoreEnginePort& engine) {
    const ActionRecords all = engine.getAllActionInputRecords();
    if (all.empty()) {
        return;
    }
    RetCode status = RetCode::VORN_RC_UNKNOWN;
    const auto first = engine.getActionInputRecord();
    // The status is always the first record's, whichever record carries one.
    for (const auto& record : all) {
        if (record && record->isActionParameter(ObjParam::VOMP_R_STATUS) && first->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            status = statusOf(*first, ObjParam::VOMP_R_STATUS);
        }
    }
    if (status == RetCode::VORN_RC_REP) {
        centralReplica_ = true;
    }
}

std::shared_ptr<VornCoreActionRecord> VornCoreMgmtObject::getHomeVornMap(const OptChars& spid,
                                                                        const std::optional<std::string>& vuxUrl,
                                                                        VornCoreIdRecord& /*idRecord*/,
                                                                        VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (!lf.isHomeVux() || lf.isMyHomeVux(text(spid))) {
        return nullptr;
    }
    const OptChars homeSpid = lf.getMyHomeVuxSpid();
    auto request = mgmtRequest(ObjMethod::VOM_SYNCHRONIZE_GET_VORN_MAP);
    request->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, spid, chars(vuxUrl));
    OptBytes valueK;
    const WipeOnExit wipeK{valueK};
    std::optional<std::string> algorithm;
    auto nested = askHomeServer(engine, request, &valueK, &algorithm);
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    const RetCode status = nestedEngine.getStatusVorn();
    if (status == RetCode::VUX_RC_UU) {
        return nullptr;
    }
    if (status == RetCode::VORN_RC_UI || status == RetCode::VUX_RC_LI) {
        engine.setStatusVorn(status);
        return nullptr;
    }
    auto map = std::make_shared<VornCoreActionRecord>();
    const auto refuse = [&](RetCode code) {
        map->setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
        map->addStatusParameter(ObjParam::VOMP_R_STATUS, code);
        return map;
    };
    bool found = false;
    OptBytes valuePK;
    const WipeOnExit wipePK{valuePK};
    for (const auto& record : nestedEngine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        if (record->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID)) {
            copyParameters(*record, *map,
                           {ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID, ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_VID,
                            ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE});
            found = true;
        }
        if (record->isActionParameter(ObjParam::VOMP_VSA_VALUE_PK)) {
            valuePK = record->getByteActionParameter(ObjParam::VOMP_VSA_VALUE_PK);
        }
        if (record->isActionParameter(ObjParam::VOMP_R_STATUS)) {
            const RetCode refused = statusOf(*record, ObjParam::VOMP_R_STATUS);
            if (refused != RetCode::VORN_RC_OK) {
                return refuse(refused);
            }
        }
    }
    if (!found) {
        throw NetworkOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    map->addActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, homeSpid);
    if (valuePK) {
        // A predecessor value that cannot be checked (no chain was asked for) fails the check.
        if (!algorithm || !VornCoreMath::isHashEqual(VornCoreMath::getValueK(valuePK, *algorithm), valueK)) {
            return refuse(RetCode::VORN_RC_ICF);
        }
        engine.setValuePK(valuePK);
    }
    engine.setSecondaryVornCore(&keep(std::move(nested)));
    return map;
}

}  // namespace vorn
