// VornLocalFactorMain: the removal of a server and the recall of a factor.

#include "localfactor/manager/VornLocalFactorMain.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string>

#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreConstants.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/log/Log.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/manager/VornLocalFactorMainInternal.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"

namespace vorn {

using namespace localfactor_main_detail;

// ---------------------------------------------------------------- removal of a server and recall

VornReturnCode VornLocalFactorMain::removeTheVux(const OptChars& spId) {
    removalReport_ = VornCoreRemovalReport();
    const auto record = findRecord(spId);
    if (!record) {
        io_.deleteDisplaySP(spId, lfUserIndex_);
        return VornReturnCode::VORN_RC_NTD;
    }
    getEngine().setAsked();
    std::shared_ptr<VornLocalFactorExchange> factor;
    if (const auto personal = control_->getPersonalFactor()) {
        factor = std::make_shared<VornLocalFactorExchange>();
        factor->setIsNew(false);
        factor->setLfId(personal->getLfId());
        factor->setLocalFactorTechnologyIndex(personal->getLocalFactorTechnologyIndex());
        factor->setLfDisplayName(personal->getLfDisplayName());
    }
    VornReturnCode rc = VornReturnCode::VORN_RC_UNKNOWN;
    try {
        rc = removeTheVux(record, spId, factor);
    } catch (...) {
        // The attempt the user made is counted whatever went wrong after it.
        try {
            finalLfUpdate(record);
            syncStore();
        } catch (const std::exception& error) {
            Log::d(TAG, error.what());
        }
        throw;
    }
    if (memory_.isEmpty(index_)) {
        // The last server takes every factor along, the replica factor too.
        utils_->removeAllRf();
        utils_->doRecoverPersonalFactor(false, {});
    }
    finishRemoval(record);
    return rc;
}

void VornLocalFactorMain::finishRemoval(const std::shared_ptr<VornCoreIdRecord>& record) {
    finalLfUpdate(record);
    syncStore();
    getEngine().resetAsked();
}

VornReturnCode VornLocalFactorMain::removeTheVux(const std::shared_ptr<VornCoreIdRecord>& record,
                                                 const OptChars& spid,
                                                 const std::shared_ptr<VornLocalFactorExchange>& factor) {
    VornReturnCode rc = VornReturnCode::VORN_RC_OK;
    if (factor) {
        const std::int32_t lfIndex = getLfRecordByName(factor->getLfId());
        if (isLfLockedByAnySp()) {
            return VornReturnCode::VORN_RC_LLF;
        }
        cleanCurrentTmpLfRecord();
        const auto entered = utils_->getPersonalFactorSecret(lfIndex, getLocalFactorBufferTime(lfIndex));
        if (!entered) {
            return VornReturnCode::VORN_RC_NAU;
        }
        if (entered->getReturnCode() != VornReturnCode::VORN_RC_OK) {
            return entered->getReturnCode();
        }
        const OptBytes& secret = entered->getLocalFactorSecret();
        const VornLocalFactorUtils::SecretView view =
            secret ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret)) : std::nullopt;
        if (utils_->secondaryVerifyLocalFactor(view, lfIndex, nullptr, nullptr, nullptr) !=
            VornReturnCode::VORN_RC_OK) {
            return VornReturnCode::VORN_RC_KO;
        }
    }
    const std::int64_t time = now();
    const std::string eventId = VornCryptoServices::generateUUID();
    const auto identities = findSpids();
    if (identities && !identities->empty() && !isCurrentVornSharedSecretEmpty()) {
        VornLocalFactorSynchronization::Servers servers;
        for (const auto& entry : *identities) {
            auto server = std::make_shared<Provider>();
            server->setSpid(entry.getSpid());
            server->setVuxUrl(entry.getVuxUrl());
            servers.push_back(std::move(server));
        }
        auto message = std::make_shared<VornCoreActionRecord>();
        message->setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        message->setSyncObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        message->setAction(VornObjectMethod::VOM_SYNCHRONIZE_REMOVED_VUX);
        message->addVornTimestampParameter(time);
        message->addActionParameter(VornObjectParameter::VOMP_SYNC_EVENT_ID, eventId);
        message->addActionParameter(VornObjectParameter::VOMP_VORN_VERSION,
                                    std::string(VornCoreConstants::CURRENT_VORN_VERSION));
        message->addActionParameter(VornObjectParameter::VOMP_SYNC_REMOVED_VUX_ID, spid,
                                    VornCoreChars::fromUtf8(record->getVuxUrl()));
        rc = synchro_->doBroadcastToAll(servers, {message}, false);
    }
    VornCoreRunEngine& engine = getEngine();
    const std::string removedSpid = VornCoreChars::toUtf8(spid).value_or("");
    VornReturnCode removal = VornReturnCode::VORN_RC_UNKNOWN;
    try {
        removal = engine.getExtObjects().doOneVuxRemove(engine, *record, time,
                                                        VornCoreChars::fromUtf8(std::string_view(eventId)), false);
    } catch (const std::exception& error) {
        if (!Helpers::isSecondaryCommunicationError(error)) {
            throw;
        }
        // The server keeps the identity: nothing more to tell its home server.
        Log::d(TAG, "the server to remove could not be reached");
        removalReport_.addUnreachable(removedSpid);
        return VornReturnCode::VORN_RC_SCE;
    }
    if (removal != VornReturnCode::VORN_RC_OK) {
        // The server keeps the identity, and so do its map and the factors here.
        removalReport_.addRefused(removedSpid);
        return removal;
    }
    removalReport_.addRemoved(removedSpid);
    if (engine.getLocalFactorMain().isHomeVux()) {
        const std::string homeSpid = VornCoreChars::toUtf8(getMyHomeVuxSpid()).value_or("");
        try {
            const VornReturnCode cleaned =
                engine.getExtObjects().cleanupHomeVornMap(spid, record->getVuxUrl(), *record, engine);
            if (cleaned != VornReturnCode::VORN_RC_OK && cleaned != VornReturnCode::VORN_RC_NTD) {
                // The removal stands; only the home server's map still names the server.
                removalReport_.addRefused(homeSpid);
            }
        } catch (const std::exception& error) {
            if (!Helpers::isSecondaryCommunicationError(error)) {
                throw;
            }
            Log::d(TAG, "the home server could not be reached");
            removalReport_.addUnreachable(homeSpid);
            return VornReturnCode::VORN_RC_SCE;
        }
    }
    return rc;
}

VornReturnCode VornLocalFactorMain::forgetTheVux(const OptChars& spId) {
    const auto record = findRecord(spId);
    if (!record) {
        io_.deleteDisplaySP(spId, lfUserIndex_);
        return VornReturnCode::VORN_RC_NTD;
    }
    getEngine().setAsked();
    removeTheVuxLfs(spId);
    record->deleteIdRecord(*this);
    io_.deleteDisplaySP(spId, lfUserIndex_);
    if (memory_.isEmpty(index_)) {
        utils_->removeAllRf();
        utils_->doRecoverPersonalFactor(false, {});
    }
    finalLfUpdate(record);
    const std::int32_t saved = syncStore();
    getEngine().resetAsked();
    return saved >= 0 ? VornReturnCode::VORN_RC_OK : VornReturnCode::VORN_RC_ERR;
}

void VornLocalFactorMain::recallLocalFactor(const std::optional<std::string>& lfId) {
    if (!lfId) {
        return;
    }
    const auto list = getCurrentLfRecord();
    for (auto i = list.size(); i-- > 0;) {
        if (list[i]->getLfId() == lfId) {
            utils_->removeLocalFactorData(static_cast<std::int32_t>(i));
            return;
        }
    }
}

void VornLocalFactorMain::keepReplacedFactor(std::int32_t position, const std::optional<std::string>& replacingLfId) {
    const auto record = getLfRecordAt(position);
    if (!record) {
        return;
    }
    ReplacedFactor kept;
    kept.position = position;
    kept.record = record;
    kept.alternative = record->getAlternativeLf();
    if (kept.alternative > position) {
        kept.comfort = getLfRecordAt(kept.alternative);
    }
    kept.replacingLfId = replacingLfId;
    replacedFactor_ = std::move(kept);
}

void VornLocalFactorMain::keepReceivedFactor(const std::optional<std::string>& lfId) {
    if (lfId && std::find(receivedFactors_.begin(), receivedFactors_.end(), *lfId) == receivedFactors_.end()) {
        receivedFactors_.push_back(*lfId);
    }
}

void VornLocalFactorMain::putBackReplacedFactor() {
    const std::vector<std::string> received = std::move(receivedFactors_);
    receivedFactors_.clear();
    for (const auto& lfId : received) {
        recallLocalFactor(lfId);
    }
    if (!replacedFactor_) {
        return;
    }
    ReplacedFactor kept = std::move(*replacedFactor_);
    replacedFactor_.reset();
    if (kept.replacingLfId) {
        const std::int32_t received = getLfRecordByName(kept.replacingLfId);
        if (received != NOT_FOUND) {
            utils_->removeLocalFactorData(received);
        }
    }
    insertFactorRecord(kept.position, kept.record);
    if (kept.comfort) {
        insertFactorRecord(kept.alternative, kept.comfort);
    }
    // Its comfort factor's removal had unlinked it.
    kept.record->setAlternativeLf(kept.alternative);
    syncStore();
}

}  // namespace vorn
