#include "localfactor/sync/VornLocalFactorSyncRecord.h"

#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreConstants.h"
#include "core/run/VornCoreEngine.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"
#include "localfactor/manager/LocalFactorHelpers.h"
#include "localfactor/boards/VornLocalFactorBackupData.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using ObjParam = VornObjectParameter;
using Tech = LocalFactorTechnology;

using Helpers = LocalFactorHelpers;

OptChars text(std::optional<std::string_view> value) {
    if (!value) {
        return std::nullopt;
    }
    return VornCoreChars::fromUtf8(*value);
}

std::shared_ptr<VornCoreActionRecord> start(EOPTypeName type, VornObjectMethod method) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(type);
    record->setAction(method);
    return record;
}

void addHead(VornCoreActionRecord& record, std::int64_t time) {
    record.addVornTimestampParameter(time);
    record.addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, VornCryptoServices::generateUUID());
    record.addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string(VornCoreConstants::CURRENT_VORN_VERSION));
}

std::shared_ptr<VornLocalFactorBaseRecord> factorAt(VornLocalFactorMain& main, std::int32_t index) {
    auto factor = main.getLfRecordAt(index);
    if (!factor) {
        unsupported();
    }
    return factor;
}

std::shared_ptr<VornLocalFactorProviderRecord> providerAt(const VornLocalFactorBaseRecord& factor,
                                                          std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= factor.getSpRecordList().size()) {
        unsupported();
    }
    return factor.getSpRecordList()[static_cast<std::size_t>(index)];
}

void addSecretId(VornLocalFactorMain& main, VornCoreActionRecord& record) {
    record.addActionParameter(ObjParam::VO_PAR_VORN_USED_SECRET_ID, std::to_string(main.getCurrentVornSharedSecretId()));
}

bool hasUrl(const std::shared_ptr<VornCoreIdRecord>& record) {
    return record && record->getVuxUrl() && !record->getVuxUrl()->empty();
}

}  // namespace

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::newSyncRecord(VornObjectMethod method, std::int64_t time) {
    auto record = start(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, method);
    addHead(*record, time);
    return record;
}

void VornLocalFactorSyncRecord::addFactorHead(VornCoreActionRecord& record, const VornLocalFactorBaseRecord& factor) {
    record.addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, VornCoreChars::fromUtf8(factor.getLfId()));
    if (factor.getLfDisplayName()) {
        record.addActionParameter(ObjParam::VOMP_SYNC_LF_DISPLAY_NAME, *factor.getLfDisplayName());
    }
    record.addActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY, factor.getLocalFactorTechnologyIndex().getIntValue());
}

void VornLocalFactorSyncRecord::addReference(const Context& c, VornCoreActionRecord& record,
                                             const VornLocalFactorProviderRecord& provider) {
    record.addActionParameter(
        ObjParam::VOMP_SYNC_LF_REFERENCE,
        c.main.getSynchro().doVornEncryption(provider.getReferenceAuthValue(), provider.getSpid(), c.time),
        provider.getReferenceId());
    addSecretId(c.main, record);
}

void VornLocalFactorSyncRecord::addProviderBlock(const Context& c, VornCoreActionRecord& record,
                                                 const VornLocalFactorProviderRecord& provider, bool lockAndBuffer) {
    record.addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, provider.getSpid());
    syncVuxUrl(c, provider, record);
    record.addActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_NAME, provider.getVoName());
    record.addActionParameter(ObjParam::VOMP_VERIFY_LF_OBJECT_TYPE_NAME,
                              text(provider.getExtObjectType() ? provider.getExtObjectType()->getValue()
                                                               : std::nullopt));
    addReference(c, record, provider);
    record.addActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, text(provider.getAuthVectorType().getValue()));
    record.addActionParameter(ObjParam::VOMP_SYNC_LF_TYPE, provider.getLocalFactorType().getIntValue());
    if (!lockAndBuffer) {
        return;
    }
    const auto& lock = provider.getTimeLock();
    record.addActionParameter(ObjParam::VO_PROF_LF_LOCK_DELAY,
                              lock ? lock->getLockDelay() : VornLocalFactorTimeLock::DEFAULT_LOCK_DELAY);
    record.addActionParameter(ObjParam::VO_PROF_LF_LOCK_BUNDLE_COUNT,
                              lock ? lock->getLockBundleCount() : VornLocalFactorTimeLock::DEFAULT_BUNDLE_COUNT);
    record.addActionParameter(ObjParam::VO_PROF_LF_BUFFER_TIME, provider.getLocalFactorBufferTime());
    record.addActionParameter(ObjParam::VO_PROF_LF_BUFFER_REFRESH_ENABLED, provider.isLocalFactorBufferRefreshEnabled());
}

void VornLocalFactorSyncRecord::addPictureBlock(const Context& c, VornCoreActionRecord& record,
                                                const VornLocalFactorBaseRecord& factor, const OptChars& spid,
                                                const Batch& earlier, Board board) {
    const Tech technology = factor.getLocalFactorTechnologyIndex();
    if (technology == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE || technology == Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG ||
        technology == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID ||
        technology == Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID) {
        return;  // no board: biometric factors never leave the device, tags and devices have none
    }
    if (technology != Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
        unsupported();
    }
    if (isKeyTheBoardSynchronized(earlier, factor)) {
        return;
    }
    const auto& internalId = factor.getLfInternalId();
    std::shared_ptr<VornLocalFactorBackupData> data;
    if (board == Board::OPTIONAL) {
        if (!internalId) {
            return;
        }
        data = c.main.getLocalFactorKeyboardData(internalId);
        if (!data) {
            return;
        }
    } else {
        data = c.main.getLocalFactorKeyboardData(internalId);
        if (!data) {
            unsupported();
        }
    }
    record.addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_ID, VornCoreChars::fromUtf8(internalId));
    for (const auto& pair : data->getData()) {
        OptBytes hash = pair->getHash();
        record.addActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY, pair->getValue(),
                                  c.main.getSynchro().doVornEncryption(hash, spid, c.time));
        if (hash) {
            SecureBytes::wipe(*hash);
        }
    }
    addSecretId(c.main, record);
}

bool VornLocalFactorSyncRecord::isKeyTheBoardSynchronized(const Batch& batch, const VornLocalFactorBaseRecord& factor) {
    for (const auto& record : batch) {
        if (!record || !record->isActionParameter(ObjParam::VOMP_SYNC_LF_PICTURE_KEY)) {
            continue;
        }
        const auto id = record->getStringActionParameter(ObjParam::VOMP_VERIFY_LF_ID);
        if (id && factor.getLfId() && *id == *factor.getLfId()) {
            return true;
        }
    }
    return false;
}

void VornLocalFactorSyncRecord::syncVuxUrl(const Context& c, const VornLocalFactorProviderRecord& provider,
                                           VornCoreActionRecord& record) {
    const auto [out, secondary] = c.main.getVersions();
    const bool asked = (out < 6 && out != 0) || (secondary < 6 && secondary != 0);
    if (!asked) {
        return;
    }
    std::optional<std::string> url;
    if (const auto identity = c.main.findRecord(provider.getSpid())) {
        url = identity->getVuxUrl();
    } else if (auto* engine = dynamic_cast<VornCoreEngine*>(c.engine)) {
        for (const auto& candidate : {engine->getActIdRecord(), engine->getIdBuffer(), engine->getActSecIdRecord()}) {
            if (hasUrl(candidate)) {
                url = candidate->getVuxUrl();
                break;
            }
        }
    }
    if (url) {
        record.addActionParameter(ObjParam::VOMP_SYNC_LF_VUXURL, *url);
    }
}

// --- the kinds

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::newFactor(const Context& c, std::int32_t lfIndex,
                                                                      std::int32_t spIndex, VornObjectMethod method) {
    const auto factor = factorAt(c.main, lfIndex);
    const auto provider = providerAt(*factor, spIndex);
    auto record = newSyncRecord(method, c.time);
    addFactorHead(*record, *factor);
    addProviderBlock(c, *record, *provider, true);
    addPictureBlock(c, *record, *factor, provider->getSpid(), {}, Board::OPTIONAL);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::newFactorLink(const Context& c, std::int32_t lfIndex,
                                                                          const VornLocalFactorIndex& index,
                                                                          VornReturnCode status) {
    const auto factor = factorAt(c.main, lfIndex);
    const auto provider = providerAt(*factor, index.getProviderIndex());
    auto record = start(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_LINK, VornObjectMethod::VOM_SYNCHRONIZE_NEW_LF);
    addHead(*record, c.time);
    record->addActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, text(index.getAuthVectorItem().getValue()));
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_OBJECT_METHOD_ATTRIBUTE_NAME,
                               text(index.getLocalFactorMethodAttribute().getValue()));
    record->addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, VornCoreChars::fromUtf8(factor->getLfId()));
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, provider->getSpid());
    record->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, status);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::changedFactor(const Context& c, std::int32_t lfIndex,
                                                                          std::int32_t spIndex, const Batch& batch) {
    const auto factor = factorAt(c.main, lfIndex);
    const auto provider = providerAt(*factor, spIndex);
    auto record = newSyncRecord(VornObjectMethod::VOM_SYNCHRONIZE_CHANGED_LF, c.time);
    addFactorHead(*record, *factor);
    addPictureBlock(c, *record, *factor, provider->getSpid(), batch, Board::REQUIRED);
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, provider->getSpid());
    addReference(c, *record, *provider);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::changedReference(const Context& c, std::int32_t lfIndex,
                                                                             std::int32_t spIndex) {
    const auto factor = factorAt(c.main, lfIndex);
    const auto provider = providerAt(*factor, spIndex);
    auto record = newSyncRecord(VornObjectMethod::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE, c.time);
    if (factor->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
        record->addActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
    }
    record->addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, VornCoreChars::fromUtf8(factor->getLfId()));
    record->addActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, text(provider->getAuthVectorType().getValue()));
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, provider->getSpid());
    addReference(c, *record, *provider);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::mergedFactor(const Context& c, std::int32_t keptIndex,
                                                                         const std::optional<std::string>& mergedId,
                                                                         std::int32_t spIndex) {
    const auto factor = factorAt(c.main, keptIndex);
    const auto provider = providerAt(*factor, spIndex);
    auto record = newSyncRecord(VornObjectMethod::EOM_SYNCHRONIZE_MERGED_LF, c.time);
    record->addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, VornCoreChars::fromUtf8(factor->getLfId()));
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_MERGED_ID, VornCoreChars::fromUtf8(mergedId));
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, provider->getSpid());
    addReference(c, *record, *provider);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::deletedFactor(const Context& c,
                                                                          const std::optional<std::string>& deletedId) {
    auto record = newSyncRecord(VornObjectMethod::EOM_SYNCHRONIZE_DELETED_LF, c.time);
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_MERGED_ID, VornCoreChars::fromUtf8(deletedId));
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::dataSetSecret(const Context& c, VornCoreLocalLink* link,
                                                                          bool confirmed) {
    auto record = newSyncRecord(VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT, c.time);
    record->setSyncObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    record->addActionParameter(ObjParam::VOMP_PRIMARY_REPLICA);
    if (c.main.isReplicaSharedSecretSync()) {
        OptBytes secret = c.main.getCurrentVornSharedSecret();
        OptBytes key = c.main.getSynchro().doVornPrimaryEncryption(secret, link);
        if (secret) {
            SecureBytes::wipe(*secret);
        }
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, key);
        record->addActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID,
                                   std::to_string(c.main.getCurrentVornSharedSecretId()));
    }
    if (confirmed) {
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_VERIFIED);
    }
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::dataSetFactor(const Context& c, std::int32_t lfIndex,
                                                                          std::int32_t spIndex, const Batch& earlier) {
    const auto factor = factorAt(c.main, lfIndex);
    const auto provider = providerAt(*factor, spIndex);
    auto record = newSyncRecord(VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT, c.time);
    record->setSyncObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    record->addActionParameter(ObjParam::VOMP_PRIMARY_REPLICA);
    addFactorHead(*record, *factor);
    addPictureBlock(c, *record, *factor, provider->getSpid(), earlier, Board::REQUIRED);
    addProviderBlock(c, *record, *provider, true);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::dataSetLink(const Context& c, std::int32_t lfIndex,
                                                                        const VornLocalFactorIndex& index) {
    const auto factor = factorAt(c.main, lfIndex);
    const auto provider = providerAt(*factor, index.getProviderIndex());
    auto record = start(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_LINK, VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT);
    record->setSyncObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    record->addVornTimestampParameter(c.time);
    record->addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, VornCryptoServices::generateUUID());
    record->addActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, text(index.getAuthVectorItem().getValue()));
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_OBJECT_METHOD_ATTRIBUTE_NAME,
                               text(index.getLocalFactorMethodAttribute().getValue()));
    record->addActionParameter(ObjParam::VOMP_VERIFY_LF_ID, VornCoreChars::fromUtf8(factor->getLfId()));
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, provider->getSpid());
    record->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, VornReturnCode::VORN_RC_OK);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::replicaFactor(const Context& c, VornObjectMethod method,
                                                                          std::int32_t rfIndex,
                                                                          std::int32_t spIndex) {
    const auto factor = factorAt(c.main, rfIndex);
    const auto provider = providerAt(*factor, spIndex);
    auto record = newSyncRecord(method, c.time);
    record->addActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
    record->addActionParameter(ObjParam::VOMP_SYNC_LF_TECHNOLOGY, Tech(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA).getIntValue());
    addProviderBlock(c, *record, *provider, false);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::emptyReplica(const Context& c) {
    auto record = newSyncRecord(VornObjectMethod::VOM_SYNCHRONIZE_REPLICA_RF, c.time);
    record->addActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
    return record;
}

VornLocalFactorSyncRecord::Record VornLocalFactorSyncRecord::replicaAck(const Context& c,
                                                                       const std::vector<CharArray>& spids) {
    auto record = newSyncRecord(VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK, c.time);
    record->addActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
    for (const auto& spid : spids) {
        record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, OptChars(spid));
    }
    return record;
}

void VornLocalFactorSyncRecord::addSharedSecret(VornLocalFactorMain& main, VornCoreActionRecord& record,
                                                VornCoreLocalLink& link) {
    if (main.isCurrentVornSharedSecretEmpty()) {
        record.addActionParameter(ObjParam::VO_PAR_VORN_NO_SECRET);
        return;
    }
    OptBytes secret = main.getCurrentVornSharedSecret();
    OptBytes key = main.getSynchro().doVornPrimaryEncryption(secret, &link);
    if (secret) {
        SecureBytes::wipe(*secret);
    }
    record.addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string(VornCoreConstants::CURRENT_VORN_VERSION));
    record.addActionParameter(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY, key);
    record.addActionParameter(ObjParam::VO_PAR_VORN_SECRET_REFRESH_ID, std::to_string(main.getCurrentVornSharedSecretId()));
}

}  // namespace vorn
