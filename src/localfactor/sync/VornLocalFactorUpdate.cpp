#include "localfactor/sync/VornLocalFactorUpdate.h"

#include <algorithm>
#include <functional>

#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreConstants.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalLink.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorSecretArchiveRecord.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/bytes/WipedBytes.h"
#include "localfactor/manager/LocalFactorHelpers.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "localfactor/boards/PictureBoardUtils.h"
#include "localfactor/boards/VornLocalFactorBackupData.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using RetCode = VornReturnCode;
using ObjParam = VornObjectParameter;
using ObjMethod = VornObjectMethod;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;
using Provider = VornLocalFactorProviderRecord;
using Factor = VornLocalFactorBaseRecord;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

using Helpers = LocalFactorHelpers;

bool isEveryPass(ObjMethod method) {
    return method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL || method == ObjMethod::VOM_SYNCHRONIZE_NEW_RF ||
           method == ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF || method == ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE;
}

bool isLive(const Provider& p) {
    return p.getReferenceAuthValue() || p.getReferenceId() != NOT_FOUND || p.getNewReferenceAuthValue() ||
           p.getNewReferenceId() != NOT_FOUND;
}

std::shared_ptr<VornCoreExtObjectProfile> profileOf(const VornCoreIdRecord& record, std::int32_t i) {
    return record.getExtObjectProfile(i);
}

}  // namespace

VornLocalFactorUpdate::VornLocalFactorUpdate(VornLocalFactorMain& main)
    : main_(main), mergeLfRecord_(std::make_shared<Factor>()) {}

VornLocalFactorUpdate::~VornLocalFactorUpdate() = default;

bool VornLocalFactorUpdate::isEventMode() const {
    const auto [out, secondary] = main_.getVersions();
    return out > 5 || secondary >= 6;
}

void VornLocalFactorUpdate::addStatus(VornCoreRunEngine& engine, VornReturnCode status) {
    VornCoreEnginePort::of(engine).getActionOutputRecord().addStatusParameter(ObjParam::VOMP_SYNC_LF_STATUS, status);
}

// ---------------------------------------------------------------- the driver

void VornLocalFactorUpdate::updateLf(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                                     const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                     const ActionRecords& records, VornCoreLocalLink* link) {
    if (!objectRecord || !record) {
        return;
    }
    if (isUpdateLf(engine)) {
        verifyVornVersion(records);
        if (updateVornSharedSecret(engine, records, link) == RetCode::VORN_RC_URM) {
            addStatus(engine, RetCode::VORN_RC_URM);
            engine.setStatusVorn(RetCode::VORN_RC_URM);
            return;
        }
        main_.setLfSync(true);
        std::int64_t t = getNextTimeStamp(records, objectRecord->getLastVuxSyncTimeStamp());
        mergeLfPossible_ = isMergeLfPossible(records, engine, record->getSpid());
        for (;;) {
            dropLfAfterUpdate_ = false;
            replicaMergeLf_ = false;
            main_.setLfUpdateStatus(RetCode::VORN_RC_UNKNOWN);
            for (const auto& action : records) {
                if (!action) {
                    continue;
                }
                if (action->getVuxTimeStamp() == t || isEveryPass(action->getAction())) {
                    dispatch(*action, *record, engine, objectRecord, link);
                }
            }
            cleanLocalFactorData();
            if (dropLfAfterUpdate_) {
                main_.getUtils().removeLocalFactorData(dropLfIndex_);
            }
            const RetCode status = main_.getLfUpdateStatus();
            if (status == RetCode::VORN_RC_KO) {
                removeByIds({dropLfIndex_, newLfIndex_});
                directInitCleanup(engine, true);
                addStatus(engine, RetCode::VORN_RC_URM);
                return;
            }
            if (status == RetCode::VORN_RC_SLS) {
                if (dropLfIndex_ != NOT_FOUND && dropLfIndex_ != main_.getReplicaFactorIndex()) {
                    if (link != nullptr) {
                        // The link may still fail: the own factor is kept to come back then.
                        const auto received = main_.getLfRecordAt(newLfIndex_);
                        main_.keepReplacedFactor(dropLfIndex_, received ? received->getLfId() : std::nullopt);
                    }
                    if (const auto tmp = main_.getTmpRecordAt(dropLfIndex_)) {
                        tmp->resetLocalFactorSecret();
                    }
                    main_.getUtils().removeLocalFactorData(dropLfIndex_);
                }
                return;
            }
            if (status == RetCode::VORN_RC_BLS) {
                addStatus(engine, RetCode::VORN_RC_BLS);
                return;
            }
            if (replicaMergeLf_) {
                const RetCode merged = checkReplicaMergeLf(*record, engine, std::nullopt);
                if (merged != RetCode::VORN_RC_OK && merged != RetCode::VORN_RC_NTD) {
                    main_.getUtils().removeLocalFactorData(dropLfIndex_);
                    directInitCleanup(engine, false);
                    addStatus(engine, merged);
                    return;
                }
            }
            t = getNextTimeStamp(records, t);
            if (t == LAST_TIME) {
                addStatus(engine, RetCode::VORN_RC_SLS);
                break;
            }
        }
    }
    if (isLfReferenceChange(engine)) {
        main_.getUtils().doChangeLfReference(*record, engine);
    }
}

void VornLocalFactorUpdate::dispatch(const VornCoreActionRecord& action, VornCoreIdRecord& record,
                                     VornCoreRunEngine& engine,
                                     const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                     VornCoreLocalLink* link) {
    const EOPTypeName type = action.getObjectType();
    if (type == EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
        updateOneLfSpRecord(action, record, engine, objectRecord, link);
    } else if (type == EOPTypeName::EOP_TYPE_0_VORN_MGMT) {
        if (action.getAction() == ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF) {
            updateOneLfSpRecord(action, record, engine, objectRecord, link);
        } else {
            updateMgmtObject(action, record, engine, objectRecord);
        }
    }
}

void VornLocalFactorUpdate::removeByIds(const std::vector<std::int32_t>& positions) {
    // Each record is found again by its id: the first removal shifts the positions after it.
    std::vector<std::optional<std::string>> ids;
    for (const std::int32_t position : positions) {
        const auto factor = main_.getLfRecordAt(position);
        if (factor && factor->getLfId() && std::find(ids.begin(), ids.end(), factor->getLfId()) == ids.end()) {
            ids.push_back(factor->getLfId());
        }
    }
    for (const auto& id : ids) {
        const std::int32_t position = main_.getLfRecordByName(id);
        if (position != NOT_FOUND) {
            main_.getUtils().removeLocalFactorData(position);
        }
    }
}

void VornLocalFactorUpdate::directInitCleanup(VornCoreRunEngine& engine, bool homeMap) {
    VornCoreEnginePort& port = VornCoreEnginePort::of(engine);
    VornCoreRunPort& core = port.getVornCore();
    const auto actual = port.getActIdRecord();
    if (!core.wasDirectInit() || !actual || main_.getControl().isReplicaFactor()) {
        return;
    }
    core.getIO().deleteDisplaySP(actual->getSpid(), core.getIndex());
    if (homeMap) {
        const RetCode cleaned = engine.getExtObjects().cleanupHomeVornMap(actual->getSpid(), core.getVuxUrl(), *actual,
                                                                     engine);
        if (cleaned != RetCode::VORN_RC_OK && cleaned != RetCode::VORN_RC_NTD) {
            unsupported();
        }
    }
    actual->deleteTmpIdRecord(main_);
}

bool VornLocalFactorUpdate::isUpdateLf(VornCoreRunEngine& engine) const {
    static constexpr ObjParam NAMES[] = {ObjParam::VOMP_SYNC_LF_REFERENCE,     ObjParam::VOMP_SYNC_LF_PICTURE_KEY,
                                  ObjParam::VOMP_VERIFY_LF_ID,          ObjParam::VOMP_SYNC_LF_INTERNAL_ID,
                                  ObjParam::VOMP_SYNC_LF_DELETE_SYNC_GUI, ObjParam::VOMP_SYNC_LF_INTERNAL_KEY,
                                  ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, ObjParam::VOMP_SYNC_REMOVED_VUX_ID,
                                  ObjParam::VOMP_USE_REPLICA_FACTOR};
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        for (const ObjParam name : NAMES) {
            if (record->isActionParameter(name)) {
                return true;
            }
        }
    }
    return false;
}

std::optional<std::string> VornLocalFactorUpdate::getVornVersion(const VornCoreActionRecord* record) {
    if (record == nullptr) {
        return std::nullopt;
    }
    return record->getStringActionParameter(ObjParam::VOMP_VORN_VERSION);
}

void VornLocalFactorUpdate::verifyVornVersion(const ActionRecords& records) {
    constexpr std::int32_t current = VornCoreConstants::CURRENT_VORN_VERSION_INDEX;
    for (const auto& record : records) {
        if (!record || !record->isActionParameter(ObjParam::VOMP_VORN_VERSION)) {
            continue;
        }
        const std::string version = getVornVersion(record.get()).value_or("");
        std::int32_t index = 0;
        for (std::size_t i = 0; i < VornCoreConstants::VORN_VERSIONS.size(); ++i) {
            const auto& entry = VornCoreConstants::VORN_VERSIONS[i];
            if (entry.size() == version.size() &&
                std::equal(entry.begin(), entry.end(), version.begin(), [](char a, char b) {
                    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
                    return lower(a) == lower(b);
                })) {
                index = static_cast<std::int32_t>(i);
                break;
            }
        }
        if (index != 0) {
            sourceVornVersion_ = index;
        }
        if (index == current) {
            continue;
        }
        if (index < current) {
            if (!obsoleteOtherVornShown_) {
                main_.getIO().displayEmergencyWarning(VornCoreMessageCode::OBSOLETE_OTHER_VORN);
            }
            obsoleteOtherVornShown_ = true;
        }
        if (index > current || index == 0) {
            if (!obsoleteThisVornShown_) {
                main_.getIO().displayEmergencyWarning(VornCoreMessageCode::OBSOLETE_THIS_VORN);
            }
            obsoleteThisVornShown_ = true;
            newerVorn_ = true;
        }
    }
}

std::int64_t VornLocalFactorUpdate::getNextTimeStamp(const ActionRecords& records, std::int64_t time) {
    std::int64_t next = LAST_TIME;
    for (const auto& record : records) {
        if (!record) {
            continue;
        }
        const std::int64_t stamp = record->getVuxTimeStamp();
        if (stamp > time && stamp < next) {
            next = stamp;
        }
    }
    return next;
}

void VornLocalFactorUpdate::setSyncEvent(const VornCoreActionRecord& record, VornCoreRunEngine& engine,
                                         const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord) {
    if (!isEventMode()) {
        if (objectRecord) {
            objectRecord->setLastVuxSyncTimeStamp(record.getVuxTimeStamp());
        }
        return;
    }
    const OptChars id = record.getCharActionParameter(ObjParam::VOMP_SYNC_EVENT_ID);
    if (!id) {
        unsupported();
    }
    const std::int64_t t = record.getVornTimeStamp();
    VornCoreMemory& memory = main_.getCoreMemory();
    const auto event = memory.findEvent(id, engine.getIndex(), VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC);
    if (event && event->getTimeStamp() == t) {
        return;
    }
    memory.addEvent(
        std::make_shared<VornCoreEventRecord>(id, t, VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC, engine.getIndex()));
}

void VornLocalFactorUpdate::setAllLastVornSyncTimeStamp(std::int32_t lfIndex, std::int64_t time) {
    const auto factor = main_.getLfRecordAt(lfIndex);
    if (!factor) {
        return;
    }
    for (const auto& provider : factor->getSpRecordList()) {
        const auto identity = main_.findRecord(provider->getSpid());
        if (!identity || identity->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
            continue;
        }
        for (std::int32_t i = 0; i <= identity->getLastExtObjectIndex(); ++i) {
            const auto profile = profileOf(*identity, i);
            const auto object = identity->getExtObjectRecord(i);
            if (profile && object && provider->getExtObjectType() &&
                profile->getExtObjectType() == *provider->getExtObjectType()) {
                object->setLastVornSyncTimeStamp(time);
            }
        }
    }
}

// ---------------------------------------------------------------- checks

bool VornLocalFactorUpdate::isFirstPfSync(const VornCoreActionRecord& record, VornCoreRunEngine& engine,
                                          const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord) {
    const std::int64_t t = record.getVornTimeStamp();
    if (!isEventMode()) {
        const std::int64_t last = objectRecord ? objectRecord->getLastVornSyncTimeStamp() : NO_TIME;
        return t > last || t == lastVornTimeStamp_;
    }
    const OptChars id = record.getCharActionParameter(ObjParam::VOMP_SYNC_EVENT_ID);
    if (!id) {
        unsupported();
    }
    if (t < lfRecoveryTimeStamp_) {
        return false;
    }
    const auto event =
        main_.getCoreMemory().findEvent(id, engine.getIndex(), VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC);
    if (!event || event->getTimeStamp() != t) {
        return true;
    }
    if (event->isConfirmed()) {
        engine.addActionOutputRecord(main_.getLfReconfirmation(*event));
    }
    return false;
}

bool VornLocalFactorUpdate::isMergeLfPossible(const ActionRecords& records, VornCoreRunEngine& /*engine*/,
                                              const OptChars& spid) {
    const bool events = isEventMode();
    for (const auto& factor : main_.getCurrentLfRecord()) {
        if (factor->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
            continue;
        }
        for (const auto& record : records) {
            if (!record || !record->isActionParameter(ObjParam::VOMP_SYNC_LF_SPID)) {
                continue;
            }
            const OptChars other = record->getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID);
            if (!factor->isSpRecordBySpid(other)) {
                continue;
            }
            if (!events) {
                return false;
            }
            if (!record->isActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR) &&
                record->getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID) != factor->getLfId() && other != spid) {
                return false;
            }
        }
    }
    return true;
}

void VornLocalFactorUpdate::checkLfReplicaUpdate(const VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    if (main_.getLfUpdateStatus() != RetCode::VORN_RC_UNKNOWN) {
        return;
    }
    const OptChars& spid = record.getSpid();
    const std::int32_t pf = main_.getPersonalFactorIndex();
    const bool home = main_.isMyHomeVux(spid);
    if (pf == NOT_FOUND && !home) {
        main_.setLfUpdateStatus(RetCode::VORN_RC_OK);
        return;
    }
    const auto inputs = engine.getAllActionInputRecords();
    for (const auto& input : inputs) {
        if (input && input->isActionParameter(ObjParam::VOMP_R_STATUS) &&
            input->getStringActionParameter(ObjParam::VOMP_R_STATUS) == std::string(RetCode(RetCode::VORN_RC_RLI).getValue())) {
            main_.setReplicaUpdateStatus(RetCode::VORN_RC_RLI);
        }
    }
    const auto factors = main_.getCurrentLfRecord();
    const Tech replicaTech = Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA;
    const std::function<bool(const std::function<bool(const Factor&)>&)> nonReplica =
        [&factors, replicaTech](const std::function<bool(const Factor&)>& test) {
            for (const auto& f : factors) {
                if (f->getLocalFactorTechnologyIndex() != replicaTech && test(*f)) {
                    return true;
                }
            }
            return false;
        };
    bool referenceSeen = false;
    bool syncSeen = false;
    bool ownPf = false;
    const auto merge = [&] {
        dropLfIndex_ = static_cast<std::int32_t>(main_.getCurrentLfRecord().size());
        main_.setLfUpdateStatus(mergeLfPossible_ ? RetCode::VORN_RC_LFM : RetCode::VORN_RC_KO);
    };
    for (const auto& input : inputs) {
        if (!input || !input->isActionParameter(ObjParam::VOMP_VERIFY_LF_ID) ||
            !input->isActionParameter(ObjParam::VOMP_SYNC_LF_SPID) || input->isActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR)) {
            continue;
        }
        syncSeen = true;
        const std::optional<std::string> lfId = input->getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID);
        bool goOn = false;
        if (input->getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID) == spid &&
            input->isActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE) && referenceId(*input) != NOT_FOUND) {
            referenceSeen = true;
            if (main_.getLfRecordByName(lfId) != NOT_FOUND) {
                main_.setLfUpdateStatus(RetCode::VORN_RC_OK);
                return;
            }
            const bool gives = !nonReplica([&](const Factor& f) {
                const auto& providers = f.getSpRecordList();
                return !(providers.empty() || (providers.size() == 1 && providers.front()->getSpid() == spid));
            });
            if (gives) {
                main_.setLfUpdateStatus(RetCode::VORN_RC_SLS);
                return;
            }
            goOn = true;
        }
        if (!goOn && main_.isUserLf() && pf != NOT_FOUND) {
            ownPf = true;
        }
        if (main_.isHomeVux() && !home) {
            continue;
        }
        if (main_.getLfRecordByName(lfId) != NOT_FOUND) {
            main_.setLfUpdateStatus(RetCode::VORN_RC_OK);
            return;
        }
        if (pf != NOT_FOUND) {
            merge();
            return;
        }
        const std::int32_t cf = main_.getComfortFactorIndex();
        // Without a personal factor there is nothing to merge a comfort factor with.
        const auto pfRecord = main_.getLfRecordAt(pf);
        const auto cfRecord = main_.getLfRecordAt(cf);
        if (pfRecord && cfRecord && pfRecord->getAlternativeLf() == cf && cfRecord->getAlternativeLf() == pf) {
            merge();
            return;
        }
    }
    RetCode status = RetCode::VORN_RC_UNKNOWN;
    if (referenceSeen) {
        status = RetCode::VORN_RC_KO;
    } else if (pf == NOT_FOUND) {
        status = home ? RetCode::VORN_RC_BLS : RetCode::VORN_RC_KO;
    } else if (home) {
        status = RetCode::VORN_RC_BLS;
    } else if (nonReplica([&](const Factor& f) { return f.isSpRecordBySpid(spid); })) {
        status = RetCode::VORN_RC_BLS;
    } else if (!syncSeen) {
        status = RetCode::VORN_RC_BLS;
    } else {
        status = ownPf ? RetCode::VORN_RC_OK : RetCode::VORN_RC_KO;
    }
    main_.setLfUpdateStatus(status);
}

VornReturnCode VornLocalFactorUpdate::checkReplicaMergeLf(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                          const OptBytes& value) {
    const auto pf = main_.getControl().getPersonalFactor();
    const std::int32_t p = main_.getPersonalFactorIndex();
    const auto current = main_.getLfRecordAt(p);
    if (!pf || !current) {
        unsupported();
    }
    if (main_.getReplicaUpdateStatus() == RetCode::VORN_RC_RLI) {
        {
            const auto guard = main_.lockStore();
            auto& providers = current->getSpRecordList();
            providers.erase(std::remove_if(providers.begin(), providers.end(),
                                           [&](const auto& provider) { return provider->getSpid() == record.getSpid(); }),
                            providers.end());
        }
        if (current->getSpRecordList().empty()) {
            const std::int32_t k = main_.getLfRecordByName(pf->getLfId());
            main_.getSynchro().prepareSyncReplicaDeletedLf(k, p, record, engine, value);
            main_.removeFactorRecord(p);
            return RetCode::VORN_RC_NTD;
        }
    }
    if (!main_.displayLfMergeConfirmation(pf->getLfDisplayName(), mergeLfRecord_->getLfDisplayName())) {
        return RetCode::VORN_RC_NAU;
    }
    if (main_.isLfLockedByAnySp()) {
        return RetCode::VORN_RC_LLF;
    }
    auto oldEntry = std::make_shared<VornLocalFactorExchange>();
    oldEntry->setLfId(pf->getLfId());
    auto newEntry = std::make_shared<VornLocalFactorExchange>();
    newEntry->setLfId(mergeLfRecord_->getLfId());
    main_.cleanCurrentTmpLfRecord();
    const auto secret = main_.getUtils().getPersonalFactorSecret(p, main_.getLocalFactorBufferTime(p));
    if (!secret || secret->getReturnCode() != RetCode::VORN_RC_OK) {
        return secret ? secret->getReturnCode() : RetCode(RetCode::VORN_RC_NAU);
    }
    main_.cleanCurrentTmpLfRecord();
    const WipedBytes pfSecret(secret->getLocalFactorSecret());
    const VornLocalFactorUtils::SecretView view =
        pfSecret.value ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*pfSecret.value))
                       : std::nullopt;
    const RetCode verified = main_.getUtils().secondaryVerifyLocalFactor(view, p, nullptr, nullptr, &engine);
    if (verified != RetCode::VORN_RC_OK) {
        return verified == RetCode::VORN_RC_ULF ? RetCode::VORN_RC_ULF : RetCode::VORN_RC_KO;
    }
    main_.getUtils().getSecondaryLfVerifiedVuxList().clear();
    const std::int32_t n = main_.getLfRecordByName(newEntry->getLfId());
    const auto entered = main_.getPersonalFactor(main_.getLfRecordAt(n), n);
    if (!entered || entered->getReturnCode() != RetCode::VORN_RC_OK) {
        return RetCode::VORN_RC_NAU;  // no merged factor entered: the merge is refused
    }
    entered->setIsNew(false);
    const WipedBytes hashed(VornCoreMath::getLocalFactorSecret(
        entered->getLocalFactorSecret(), main_.getLocalSecurityProfile().getLocalFactorHashMethod().value_or("")));
    if (auto entry = entered->getLocalFactorSecret()) {
        SecureBytes::wipe(*entry);
    }
    newEntry->setLocalFactorTechnologyIndex(entered->getLocalFactorTechnologyIndex());
    return main_.getUtils().mergePersonalFactor(*newEntry, hashed.value, *oldEntry, pfSecret.value, record, engine,
                                                value);
}

bool VornLocalFactorUpdate::isLfReferenceChange(VornCoreRunEngine& engine) const {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->isActionParameter(ObjParam::VOMP_SYNC_LF_NEW_REFERENCE_VALUE)) {
            return true;
        }
    }
    return false;
}

void VornLocalFactorUpdate::updateMgmtObject(const VornCoreActionRecord& action, const VornCoreIdRecord& record,
                                             VornCoreRunEngine& engine,
                                             const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord) {
    const ObjMethod method = action.getAction();
    if (method == ObjMethod::VOM_SYNCHRONIZE_REMOVED_VUX) {
        if (!isFirstPfSync(action, engine, objectRecord) || !action.isActionParameter(ObjParam::VOMP_SYNC_REMOVED_VUX_ID)) {
            return;
        }
        const OptChars removed = action.getCharActionParameter(ObjParam::VOMP_SYNC_REMOVED_VUX_ID);
        if (removed == record.getSpid()) {
            return;
        }
        if (const auto identity = main_.findRecord(removed)) {
            try {
                engine.getExtObjects().doOneVuxRemove(main_.getEngine(), *identity, action.getVornTimeStamp(),
                                                      action.getCharActionParameter(ObjParam::VOMP_SYNC_EVENT_ID), false);
            } catch (const std::exception& error) {
                if (!Helpers::isSecondaryCommunicationError(error)) {
                    throw;
                }
            }
        }
        setSyncEvent(action, engine, objectRecord);
        return;
    }
    if (method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH) {
        auto identity = main_.findRecord(record.getSpid());
        if (!identity) {
            unsupported();
        }
        engine.getExtObjects().doVornSecretUpdate(*identity, engine, action);
        return;
    }
    if (method == ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF || method == ObjMethod::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION ||
        method == ObjMethod::VOM_VORN_LOCAL_LINK || method == ObjMethod::VOM_SYNCHRONIZE_GET_VORN_MAP ||
        method == ObjMethod::VOM_SYNCHRONIZE_MY_REVOCATION || method == ObjMethod::VOM_UNKNOWN || method == ObjMethod::VOM_DUMMY) {
        return;
    }
    unsupported();
}

// ---------------------------------------------------------------- received values

std::int64_t VornLocalFactorUpdate::secretId(const VornCoreActionRecord& action) {
    const auto text = action.getStringActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID);
    return text ? VornCoreDecimal::parseLong(*text) : NO_TIME;
}

std::int32_t VornLocalFactorUpdate::referenceId(const VornCoreActionRecord& action) {
    const auto text = action.getStringSecondaryActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE);
    return text ? VornCoreDecimal::parseInt(*text) : NOT_FOUND;
}

OptBytes VornLocalFactorUpdate::decrypt(const VornCoreActionRecord& action, const OptBytes& data,
                                        const OptChars& spid) {
    return doVornDecryption(data, spid, action.getVornTimeStamp(), secretId(action));
}

OptBytes VornLocalFactorUpdate::reference(const VornCoreActionRecord& action, const OptChars& spid) {
    return decrypt(action, action.getByteActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE), spid);
}

void VornLocalFactorUpdate::check(const VornCoreActionRecord& action, VornCoreRunEngine& engine) {
    // Every value that is parsed or opened later is parsed or opened here
    // first, before anything of the record is stored.
    const std::int64_t vux = action.getVuxTimeStamp();
    (void)action.getVornTimeStamp();
    if (!isEventMode() && vux != LAST_TIME && vux <= 0) {
        unsupported();
    }
    (void)secretId(action);
    for (const ObjParam name : {ObjParam::VOMP_SYNC_LF_TECHNOLOGY, ObjParam::VOMP_SYNC_LF_TYPE, ObjParam::VO_PROF_LF_LOCK_DELAY,
                         ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT, ObjParam::VO_PROF_LF_BUFFER_TIME}) {
        (void)action.getIntegerActionParameter(name);
    }
    const OptChars spid = action.getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID);
    if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE)) {
        (void)referenceId(action);
        const WipedBytes opened(reference(action, spid));
    }
    if (action.isActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM)) {
        (void)action.getAuthVectorItem();
    }
    const auto internalId = action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID);
    if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID) &&
        (!internalId || !PictureBoardModel::isBoardId(*internalId))) {
        unsupported();
    }
    if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
        if (!internalId) {
            unsupported();
        }
        VornLocalFactorBackupData backup(internalId);
        for (const auto& parameter : action.getParameters(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
            backup.add(decrypt(action, parameter->getByteParameterSecondaryValue(), spid),
                       parameter->getByteParameterValue());
        }
        const bool wellFormed = PictureBoardUtils::isWellFormed(backup);
        for (auto& pair : backup.getData()) {
            if (auto hash = pair->getHash()) {
                SecureBytes::wipe(*hash);
            }
        }
        if (!wellFormed) {
            unsupported();
        }
    }
    (void)engine;
}

std::shared_ptr<Provider> VornLocalFactorUpdate::newProvider(const VornCoreActionRecord& action, const OptChars& spid,
                                                             bool defaultItem) {
    auto provider = std::make_shared<Provider>();
    provider->setSpid(spid);
    provider->setVoName(action.getCharActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_NAME));
    provider->setExtObjectType(EOPTypeName::create(action.getStringActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_TYPE_NAME)));
    provider->setReferenceAuthValue(reference(action, spid));
    provider->setReferenceId(referenceId(action));
    if (defaultItem && !action.isActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM)) {
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    } else {
        const VecType item = action.getAuthVectorItem();
        if (item == VecType::AUTH_VECTOR_ITEM_UNKNOWN) {
            unsupported();
        }
        provider->setAuthVectorType(item);
    }
    provider->setLocalFactorType(Tech::create(action.getIntegerActionParameter(ObjParam::VOMP_SYNC_LF_TYPE)));
    auto lock = std::make_shared<VornLocalFactorTimeLock>();
    // Absent, zero or negative settings give the defaults: no peer switches the lock off.
    lock->createTimeLock(action.getIntegerActionParameter(ObjParam::VO_PROF_LF_LOCK_DELAY),
                         action.getIntegerActionParameter(ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT));
    provider->setTimeLock(std::move(lock));
    const std::int32_t buffer = action.getIntegerActionParameter(ObjParam::VO_PROF_LF_BUFFER_TIME);
    provider->setLocalFactorBufferTime(buffer == NOT_FOUND ? 0 : buffer);
    provider->setLocalFactorBufferRefreshEnabled(action.getBooleanActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED));
    return provider;
}

void VornLocalFactorUpdate::processPictureKeys(const VornCoreActionRecord& action, const OptChars& spid) {
    const auto internalId = action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID);
    if (!internalId) {
        unsupported();
    }
    auto backup = std::make_shared<VornLocalFactorBackupData>(internalId);
    for (const auto& parameter : action.getParameters(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
        backup->add(decrypt(action, parameter->getByteParameterSecondaryValue(), spid),
                    parameter->getByteParameterValue());
    }
    const bool stored = main_.setLocalFactorKeyBoardData(backup);
    for (auto& pair : backup->getData()) {
        if (auto hash = pair->getHash()) {
            SecureBytes::wipe(*hash);
        }
    }
    if (!stored) {
        unsupported();
    }
}

std::int32_t VornLocalFactorUpdate::appendFactor(std::shared_ptr<Factor> factor) {
    const auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        unsupported();
    }
    auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
    tmp->setLocalFactorTechnologyIndex(factor->getLocalFactorTechnologyIndex());
    const auto position = static_cast<std::int32_t>(memory->getLFRecord().size());
    memory->getLFRecord().push_back(std::move(factor));
    memory->getTmpLfRecord().push_back(std::move(tmp));
    return position;
}

void VornLocalFactorUpdate::markApplied(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                                        const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord) {
    setSyncEvent(action, engine, objectRecord);
    lastVornTimeStamp_ = action.getVornTimeStamp();
}

// ---------------------------------------------------------------- applying one record

void VornLocalFactorUpdate::updateOneLfSpRecord(const VornCoreActionRecord& action, VornCoreIdRecord& record,
                                                VornCoreRunEngine& engine,
                                                const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                                VornCoreLocalLink* link) {
    const auto* full = dynamic_cast<VornCoreEngine*>(&engine);
    if (full != nullptr && full->isClearingUpdate()) {
        setSyncEvent(action, engine, objectRecord);
        return;
    }
    try {
        check(action, engine);
        apply(action, record, engine, objectRecord, link);
    } catch (...) {
        // The server learns of the refused record; nothing of it was stored.
        addStatus(engine, RetCode::VORN_RC_ERR);
        throw;
    }
}

void VornLocalFactorUpdate::apply(const VornCoreActionRecord& action, VornCoreIdRecord& record,
                                  VornCoreRunEngine& engine,
                                  const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                  VornCoreLocalLink* link) {
    const ObjMethod method = action.getAction();
    if (method == ObjMethod::VOM_SYNCHRONIZE_NEW_LF || method == ObjMethod::EOM_SYNCHRONIZE_XOBJECT ||
        method == ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF) {
        newOrRevokedLf(action, record, engine, objectRecord, link);
    } else if (method == ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF || method == ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE) {
        changedLf(action, engine, objectRecord);
    } else if (method == ObjMethod::EOM_SYNCHRONIZE_MERGED_LF) {
        mergedLf(action, engine, objectRecord);
    } else if (method == ObjMethod::EOM_SYNCHRONIZE_DELETED_LF) {
        deletedLf(action, engine, objectRecord);
    } else if (method == ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION) {
        return;
    } else if (method == ObjMethod::VOM_SYNCHRONIZE_RF_ACK) {
        markApplied(action, engine, objectRecord);
    } else if (method == ObjMethod::VOM_SYNCHRONIZE_NEW_RF || method == ObjMethod::VOM_SYNCHRONIZE_REINIT_RF ||
               method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF || method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL) {
        replicaLf(action, engine, objectRecord, link);
    } else {
        unsupported();
    }
}

void VornLocalFactorUpdate::newOrRevokedLf(const VornCoreActionRecord& action, VornCoreIdRecord& record,
                                           VornCoreRunEngine& engine,
                                           const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                           VornCoreLocalLink* link) {
    if (!isFirstPfSync(action, engine, objectRecord)) {
        markApplied(action, engine, objectRecord);
        return;
    }
    const std::int64_t t = action.getVornTimeStamp();
    const ObjMethod method = action.getAction();
    const auto lfId = action.getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID);
    if (action.isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA)) {
        checkLfReplicaUpdate(record, engine);
        const RetCode status = main_.getLfUpdateStatus();
        if (status == RetCode::VORN_RC_LFM && !mergeLfRecord_->getLfId()) {
            mergeLfRecord_->setLfId(lfId);
            mergeLfRecord_->setLfDisplayName(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_DISPLAY_NAME));
            mergeLfRecord_->setLfInternalId(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID));
            mergeLfRecord_->setLocalFactorTechnologyIndex(
                Tech::create(action.getIntegerActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY)));
            if (Helpers::isBiometric(mergeLfRecord_->getLocalFactorTechnologyIndex())) {
                mergeLfRecord_->setLfId(std::nullopt);
                replicaMergeLf_ = false;
                return;
            }
            if (mergeLfRecord_->getLfId()) {
                replicaMergeLf_ = true;
            }
        }
        if (status == RetCode::VORN_RC_SLS) {
            const std::int32_t i = main_.getLfRecordByName(lfId);
            if (i == NOT_FOUND) {
                const std::int32_t pf = main_.getPersonalFactorIndex();
                dropLfIndex_ = pf < 0 ? NOT_FOUND : pf;
            } else if (!main_.isPersonalFactor(i)) {
                unsupported();
            }
        }
        if (status == RetCode::VORN_RC_BLS) {
            return;
        }
    }
    const OptChars spid = action.getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID);
    const std::int32_t i = main_.getLfRecordByName(lfId);
    if (i != NOT_FOUND) {
        if (!spid) {
            unsupported();
        }
        const auto factor = main_.getLfRecordAt(i);
        const auto provider = factor->getSpRecordBySpid(spid, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        if (provider) {
            if (provider->getNewReferenceTimeStamp() >= t || provider->getLastLfChangeTimeStamp() >= t) {
                return;
            }
            if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE)) {
                // The item is required as for a new provider record: an absent
                // or unknown one would take the factor away from this server.
                const VecType item = action.getAuthVectorItem();
                if (item == VecType::AUTH_VECTOR_ITEM_UNKNOWN) {
                    unsupported();
                }
                auto value = reference(action, spid);
                const auto guard = main_.lockStore();
                provider->setVoName(action.getCharActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_NAME));
                provider->setExtObjectType(
                    EOPTypeName::create(action.getStringActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_TYPE_NAME)));
                provider->setReferenceAuthValue(value);
                provider->setReferenceId(referenceId(action));
                provider->setAuthVectorType(item);
                provider->setLocalFactorType(Tech::create(action.getIntegerActionParameter(ObjParam::VOMP_SYNC_LF_TYPE)));
            }
            if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
                processPictureKeys(action, spid);
            }
            setSyncEvent(action, engine, objectRecord);
        } else {
            if (method == ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF) {
                for (const auto& other : factor->getSpRecordList()) {
                    if (other->getNewReferenceTimeStamp() != t) {
                        return;
                    }
                }
            }
            auto added = newProvider(action, spid, false);
            if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
                processPictureKeys(action, spid);
            }
            {
                const auto guard = main_.lockStore();
                factor->addSpRecord(std::move(added), false);
            }
            setSyncEvent(action, engine, objectRecord);
        }
        if (const auto identity = main_.findRecord(spid)) {
            identity->eraseOffLineAuthReference();
        }
    } else if (spid) {
        auto factor = std::make_shared<Factor>();
        factor->setLfId(lfId);
        factor->setLfDisplayName(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_DISPLAY_NAME));
        factor->setLocalFactorTechnologyIndex(Tech::create(action.getIntegerActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY)));
        if (Helpers::isBiometric(factor->getLocalFactorTechnologyIndex())) {
            return;  // biometric factors stay on the device that owns them
        }
        auto provider = newProvider(action, spid, false);
        if (method == ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF) {
            provider->setNewReferenceTimeStamp(t);
        }
        if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
            factor->setLfInternalId(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID));
            processPictureKeys(action, spid);
        }
        factor->addSpRecord(std::move(provider), false);
        newLfIndex_ = appendFactor(std::move(factor));
        if (link != nullptr) {
            // The link may still fail: the factor it brought goes then.
            main_.keepReceivedFactor(lfId);
        }
        setSyncEvent(action, engine, objectRecord);
    } else if (!action.isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY) &&
               !action.isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA) && !main_.isVornEncryption() && link == nullptr) {
        unsupported();
    }
    markApplied(action, engine, objectRecord);
}

void VornLocalFactorUpdate::changedLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                                      const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord) {
    const bool replica = action.isActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
    if (!replica && !isFirstPfSync(action, engine, objectRecord)) {
        markApplied(action, engine, objectRecord);
        return;
    }
    std::int32_t a = NOT_FOUND;
    if (replica) {
        a = main_.getReplicaFactorIndex();
    } else {
        if (!action.isActionParameter(ObjParam::VOMP_VERIFY_LF_ID)) {
            unsupported();
        }
        a = main_.getLfRecordByName(action.getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID));
    }
    const auto factor = main_.getLfRecordAt(a);
    if (!factor) {
        if (!main_.isSpRecordRemoved()) {
            unsupported();
        }
        markApplied(action, engine, objectRecord);
        return;
    }
    if (replica) {
        markApplied(action, engine, objectRecord);
        return;
    }
    const std::int64_t t = action.getVornTimeStamp();
    if (const auto tmp = main_.getTmpRecordAt(a)) {
        tmp->resetLocalFactorSecret();
    }
    if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_DISPLAY_NAME)) {
        factor->setLfDisplayName(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_DISPLAY_NAME));
    }
    if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_SPID)) {
        const OptChars spid = action.getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID);
        const auto provider = factor->getSpRecordBySpid(spid, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        if (provider && t <= provider->getLastLfChangeTimeStamp()) {
            setSyncEvent(action, engine, objectRecord);
            return;
        }
        if (provider && provider->getNewReferenceTimeStamp() >= t) {
            return;
        }
        const std::int32_t id = referenceId(action);
        if (provider && id < provider->getReferenceId()) {
            return;
        }
        if (provider) {
            auto value = reference(action, spid);
            const auto guard = main_.lockStore();
            provider->setReferenceAuthValue(value);
            provider->setReferenceId(id);
            provider->setNewReferenceId(NOT_FOUND);
            provider->setNewReferenceAuthValue(std::nullopt);
        } else {
            // A server this installation does not have yet: the personal-factor item and lock defaults.
            auto added = newProvider(action, spid, true);
            const auto guard = main_.lockStore();
            factor->addSpRecord(std::move(added), false);
        }
        if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
            factor->setLfInternalId(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID));
            processPictureKeys(action, spid);
        }
        if (!provider) {
            setSyncEvent(action, engine, objectRecord);
        }
        if (const auto now = factor->getSpRecordBySpid(spid, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)) {
            now->setLastLfChangeTimeStamp(t);
        }
        if (action.getAction() == ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF) {
            if (const auto identity = main_.findRecord(spid)) {
                identity->eraseOffLineAuthReference();
            }
        }
    }
    if (action.isActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY)) {
        factor->setLocalFactorTechnologyIndex(Tech::create(action.getIntegerActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY)));
        if (Helpers::isBiometric(factor->getLocalFactorTechnologyIndex())) {
            return;
        }
    }
    setSyncEvent(action, engine, objectRecord);
    markApplied(action, engine, objectRecord);
}

void VornLocalFactorUpdate::mergedLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                                     const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord) {
    if (!isFirstPfSync(action, engine, objectRecord)) {
        return;
    }
    const std::int64_t t = action.getVornTimeStamp();
    const std::int32_t keptIndex = main_.getLfRecordByName(action.getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID));
    const std::int32_t mergedIndex = main_.getLfRecordByName(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_MERGED_ID));
    const auto kept = main_.getLfRecordAt(keptIndex);
    const auto merged = main_.getLfRecordAt(mergedIndex);
    const OptChars spid = action.getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID);
    if (!kept || !merged) {
        return;
    }
    const auto source = merged->getSpRecordBySpid(spid, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    if (!source || source->getNewReferenceTimeStamp() >= t || source->getLastLfChangeTimeStamp() >= t) {
        return;
    }
    if (const auto own = kept->getSpRecordBySpid(spid, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)) {
        return;  // stale or already served: nothing more
    }
    auto provider = std::make_shared<Provider>();
    provider->setExtObjectType(source->getExtObjectType());
    provider->setAuthVectorType(source->getAuthVectorType());
    provider->setLocalFactorBufferTime(source->getLocalFactorBufferTime());
    provider->setLocalFactorBufferRefreshEnabled(source->isLocalFactorBufferRefreshEnabled());
    provider->setLocalFactorType(source->getLocalFactorType());
    provider->setVoName(source->getVoName());
    provider->setSpid(source->getSpid());
    provider->setTimeLock(source->getTimeLock());
    provider->setReferenceAuthValue(reference(action, source->getSpid()));
    provider->setReferenceId(referenceId(action));
    {
        const auto guard = main_.lockStore();
        kept->addSpRecord(std::move(provider), false);
    }
    dropLfAfterUpdate_ = true;
    dropLfIndex_ = mergedIndex;
    setAllLastVornSyncTimeStamp(keptIndex, t);
    markApplied(action, engine, objectRecord);
}

void VornLocalFactorUpdate::deletedLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                                      const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord) {
    if (!isFirstPfSync(action, engine, objectRecord)) {
        return;
    }
    const std::int32_t position =
        main_.getLfRecordByName(action.getStringActionParameter(ObjParam::VOMP_SYNC_LF_MERGED_ID));
    if (position == NOT_FOUND) {
        return;
    }
    // With its buffer, working lock and the links of the others kept consistent.
    main_.removeFactorRecord(position);
    markApplied(action, engine, objectRecord);
}

void VornLocalFactorUpdate::replicaLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                                      const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                      VornCoreLocalLink* link) {
    if (!action.isActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR)) {
        unsupported();
    }
    const std::int64_t t = action.getVornTimeStamp();
    const ObjMethod method = action.getAction();
    const OptChars spid = action.getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID);
    const bool held = method == ObjMethod::VOM_SYNCHRONIZE_NEW_RF || method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL;
    const auto fill = [&](Provider& p) {
        p.setSpid(spid);
        p.setVoName(action.getCharActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_NAME));
        p.setExtObjectType(EOPTypeName::create(action.getStringActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_TYPE_NAME)));
    };
    const auto finish = [&](Provider& p) {
        const VecType item = action.getAuthVectorItem();
        if (item == VecType::AUTH_VECTOR_ITEM_UNKNOWN) {
            unsupported();
        }
        p.setAuthVectorType(item);
        p.setLocalFactorType(Tech::create(action.getIntegerActionParameter(ObjParam::VOMP_SYNC_LF_TYPE)));
    };
    const std::int32_t rf = main_.getReplicaFactorIndex();
    const auto replica = main_.getLfRecordAt(rf);
    if (!replica) {
        if (spid) {
            auto factor = std::make_shared<Factor>();
            factor->setLocalFactorTechnologyIndex(
                Tech::create(action.getIntegerActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY)));
            auto provider = std::make_shared<Provider>();
            fill(*provider);
            if (held) {
                provider->setReferenceAuthValue(reference(action, spid));
                provider->setReferenceId(referenceId(action));
            } else if (method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF) {
                provider->setNewReferenceAuthValue(reference(action, spid));
                provider->setNewReferenceId(referenceId(action));
            }
            finish(*provider);
            factor->addSpRecord(std::move(provider), false);
            newLfIndex_ = appendFactor(std::move(factor));
            setSyncEvent(action, engine, objectRecord);
        } else {
            if (!action.isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY) &&
                !action.isActionParameter(ObjParam::VOMP_PRIMARY_REPLICA) && !main_.isVornEncryption() && link == nullptr) {
                unsupported();
            }
            setSyncEvent(action, engine, objectRecord);
        }
    } else if (spid) {
        const auto old = replica->getSpRecordBySpid(spid, VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        if (old && isLive(*old)) {
            if (old->getNewReferenceTimeStamp() >= t || (reinitSpid_ && spid == reinitSpid_)) {
                return;
            }
            if (link == nullptr) {
                if (method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF) {
                    return;
                }
                if (held) {
                    const WipedBytes value(reference(action, spid));
                    const std::int32_t id = referenceId(action);
                    if (id == old->getRevokedRfId() || id == old->getOldRevokedRfId()) {
                        return;
                    }
                    if (!VornCryptoServices::isMacEqual(value.value, old->getReferenceAuthValue()) ||
                        id < old->getReferenceId()) {
                        unsupported();
                    }
                    setSyncEvent(action, engine, objectRecord);
                    return;
                }
                // A re-initialised reference replaces the old one; later records for the spid are ignored.
                auto value = reference(action, spid);
                {
                    const auto guard = main_.lockStore();
                    old->setReferenceAuthValue(value);
                    old->setReferenceId(referenceId(action));
                }
                setSyncEvent(action, engine, objectRecord);
                reinitSpid_ = spid;
                return;
            }
            const VornObjectParameter role = link->getAction();
            if ((role == ObjParam::VOMP_PRIMARY_REPLICA || role == ObjParam::VOMP_SECONDARY_REPLICA) && link->isTargetVornRf() &&
                action.isActionParameter(ObjParam::VOMP_SYNC_LF_REFERENCE)) {
                auto value = reference(action, spid);
                const auto guard = main_.lockStore();
                old->setNewReferenceAuthValue(value);
                old->setNewReferenceId(referenceId(action));
            }
            setSyncEvent(action, engine, objectRecord);
        } else {
            auto provider = std::make_shared<Provider>();
            fill(*provider);
            const auto* full = dynamic_cast<VornCoreEngine*>(&engine);
            const bool resync = full != nullptr && full->isReplicaRfSync();
            const std::int32_t id = referenceId(action);
            if (held || method == ObjMethod::VOM_SYNCHRONIZE_REINIT_RF) {
                if (held && old && old->getRevokedRfId() == id && !resync) {
                    return;  // a revoked replica factor comes back only in a re-synchronisation
                }
                if (held && old && old->getOldRevokedRfId() == id) {
                    return;
                }
                provider->setReferenceAuthValue(reference(action, spid));
                provider->setReferenceId(id);
            } else {
                if (old && old->getRevokedRfId() == id && resync) {
                    auto value = reference(action, spid);
                    const auto guard = main_.lockStore();
                    old->setNewReferenceId(id);
                    old->setNewReferenceAuthValue(value);
                    return;
                }
                provider->setNewReferenceAuthValue(reference(action, spid));
                provider->setNewReferenceId(id);
            }
            finish(*provider);
            {
                const auto guard = main_.lockStore();
                replica->addSpRecord(std::move(provider), false);
            }
            setSyncEvent(action, engine, objectRecord);
        }
        if (const auto identity = main_.findRecord(spid)) {
            identity->eraseOffLineAuthReference();
        }
    }
    if (method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF) {
        main_.getSynchro().doConfirmReplicaSynchronizeRf(engine);
    }
    markApplied(action, engine, objectRecord);
}

void VornLocalFactorUpdate::cleanLocalFactorData() {
    {
        const auto guard = main_.lockStore();
        const auto memory = main_.getCurrentLfMemRecord();
        if (!memory) {
            return;
        }
        for (const auto& factor : memory->getLFRecord()) {
            auto& providers = factor->getSpRecordList();
            for (std::size_t i = providers.size(); i-- > 0;) {
                if (providers[i]->getLocalFactorType() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA &&
                    !providers[i]->getReferenceAuthValue()) {
                    providers.erase(providers.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
        const std::int32_t pf = main_.getPersonalFactorIndex();
        const std::int32_t cf = main_.getComfortFactorIndex();
        const auto pfRecord = main_.getLfRecordAt(pf);
        for (std::int32_t i = static_cast<std::int32_t>(memory->getLFRecord().size()); i-- > 0;) {
            const auto factor = memory->getLFRecord()[static_cast<std::size_t>(i)];
            if (!factor->getSpRecordList().empty()) {
                continue;
            }
            if (pfRecord && i == pfRecord->getAlternativeLf() && i == cf) {
                if (factor->getAlternativeLf() == pf) {
                    continue;
                }
                unsupported();
            }
            main_.removeFactorRecord(i);
        }
    }
    main_.syncStore();
}

// ---------------------------------------------------------------- shared secret

OptBytes VornLocalFactorUpdate::getVornKeyFromArchive(std::int64_t secretId) {
    for (const auto& entry : main_.getCurrentVornSharedSecretArchive()) {
        if (entry && entry->getSecretId() == secretId) {
            return entry->getSecret();
        }
    }
    return std::nullopt;
}

OptBytes VornLocalFactorUpdate::doVornDecryption(const OptBytes& data, const OptChars& spid, std::int64_t timeStamp,
                                                 std::int64_t secretId) {
    const WipedBytes key(secretId == main_.getCurrentVornSharedSecretId() ? main_.getCurrentVornSharedSecret()
                                                                    : getVornKeyFromArchive(secretId));
    if (!key.value) {
        if (VornCoreEnginePort::of(main_.getEngine()).isEnforcedDelete()) {
            return std::nullopt;
        }
        unsupported();
    }
    const auto& profile = main_.getLocalSecurityProfile();
    const std::string cipher = sourceVornVersion_ > 2 ? profile.getLfSecretSyncEncryptionAlgorithm()
                                                       : profile.getLfOldSecretSyncEncryptionAlgorithm();
    return VornCoreMath::doLfSyncDecrypt(data, key.value, profile.getLfSecretSyncHmacAlgorithm(), cipher,
                                         profile.getLfInternalPrimaryKeyLength(), spid, timeStamp,
                                         profile.getLocalFactorCoding());
}

OptBytes VornLocalFactorUpdate::doVornPrimaryDecryption(const OptBytes& data, VornCoreLocalLink* link) {
    const auto& profile = main_.getLocalSecurityProfile();
    const WipedBytes key(link ? link->getLinkSecondarySecret(profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                                                        profile.getLocalFactorCoding())
                         : std::nullopt);
    if (!key.value || key.value->empty()) {
        // A shared secret that did not travel under the link is refused.
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
    }
    const std::string cipher = sourceVornVersion_ > 2 ? profile.getLfSecretSyncEncryptionAlgorithm()
                                                       : profile.getLfOldSecretSyncEncryptionAlgorithm();
    return VornCoreMath::doLfSyncDecrypt(data, key.value, profile.getLfSecretSyncHmacAlgorithm(), cipher,
                                         profile.getLfInternalPrimaryKeyLength(), std::nullopt,
                                         std::numeric_limits<std::int32_t>::min(), profile.getLocalFactorCoding());
}

VornReturnCode VornLocalFactorUpdate::updateVornSharedSecret(VornCoreRunEngine& engine, const ActionRecords& records,
                                                             VornCoreLocalLink* link) {
    for (const auto& record : records) {
        if (!record) {
            continue;
        }
        if (record->isActionParameter(ObjParam::VOMP_SYNC_LF_VERIFIED)) {
            engine.getExtObjects().setLfSyncIsConfirmed();
        }
        if (!record->isActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY)) {
            continue;
        }
        if (link == nullptr) {
            unsupported();
        }
        const WipedBytes received(
            doVornPrimaryDecryption(record->getByteActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY), link));
        const auto idText = record->getStringActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID);
        if (!idText || !received.value) {
            unsupported();
        }
        const std::int64_t id = VornCoreDecimal::parseLong(*idText);
        const WipedBytes current(main_.getCurrentVornSharedSecret());
        const std::int64_t currentId = main_.getCurrentVornSharedSecretId();
        if (current.value && currentId != NO_TIME) {
            if (VornCryptoServices::isMacEqual(received.value, current.value)) {
                return RetCode::VORN_RC_OK;
            }
            if (main_.isAnyLf()) {
                return RetCode::VORN_RC_URM;
            }
        }
        main_.setCurrentVornSharedSecret(received.value);
        main_.setCurrentVornSharedSecretId(id);
        return RetCode::VORN_RC_OK;
    }
    return RetCode::VORN_RC_OK;
}

}  // namespace vorn
