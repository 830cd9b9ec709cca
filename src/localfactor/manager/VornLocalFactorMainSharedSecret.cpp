// VornLocalFactorMain: the shared secret, the revocation time and the replica factor's references.

#include "localfactor/manager/VornLocalFactorMain.h"

#include "core/VornCoreMath.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/factors/VornLocalFactorSecretArchiveRecord.h"
#include "foundation/bytes/SecureBytes.h"
#include "localfactor/manager/VornLocalFactorMainInternal.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_main_detail;

// ---------------------------------------------------------------- shared secret, revocation, replica factor

bool VornLocalFactorMain::isCurrentVornSharedSecretEmpty() { return !getCurrentVornSharedSecret(); }

OptBytes VornLocalFactorMain::getCurrentVornSharedSecret() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getVornSharedSecret() : std::nullopt;
}

void VornLocalFactorMain::setCurrentVornSharedSecret(const OptBytes& secret) {
    Lock guard = lock();
    requireMemoryRecord().setVornSharedSecret(secret);
}

std::int64_t VornLocalFactorMain::getCurrentVornSharedSecretId() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getVornSharedSecretId() : VornLocalFactorMemRecord::UNSET_ID;
}

void VornLocalFactorMain::setCurrentVornSharedSecretId(std::int64_t id) {
    Lock guard = lock();
    requireMemoryRecord().setVornSharedSecretId(id);
}

VornLocalFactorMemRecord::Archive VornLocalFactorMain::getCurrentVornSharedSecretArchive() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getVornSharedSecretArchive() : VornLocalFactorMemRecord::Archive{};
}

void VornLocalFactorMain::addCurrentVornSharedSecretArchive(std::shared_ptr<VornLocalFactorSecretArchiveRecord> item) {
    Lock guard = lock();
    requireMemoryRecord().addVornSharedSecretArchiveItem(std::move(item));
}

void VornLocalFactorMain::addCurrentVornSharedSecretArchive(const OptBytes& secret, std::int64_t id) {
    addCurrentVornSharedSecretArchive(std::make_shared<VornLocalFactorSecretArchiveRecord>(secret, id));
}

void VornLocalFactorMain::clearCurrentVornSharedSecretArchive() {
    Lock guard = lock();
    requireMemoryRecord().clearVornSharedSecretArchive();
}

void VornLocalFactorMain::setCurrentDummyVornSharedSecret() {
    VornCoreSecurityProfile profile;
    profile.setRandomStringLength(localSecurityProfile_.getLfInternalPrimaryKeyLength());
    Bytes secret = VornCoreMath::getNewRs(profile);
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setVornSharedSecret(secret);
    record.setVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
    SecureBytes::wipe(secret);
}

void VornLocalFactorMain::setMeetingRoomId(const OptBytes& id) { utils_->setMeetingRoomId(id); }

void VornLocalFactorMain::initVornEncryption() {
    VornCoreSecurityProfile profile;
    profile.setRandomStringLength(localSecurityProfile_.getLfInternalPrimaryKeyLength());
    Bytes secret = VornCoreMath::getNewRs(profile);
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setVornSharedSecret(secret);
    record.setVornSharedSecretId(0);
    SecureBytes::wipe(secret);
}

void VornLocalFactorMain::resetVornSharedSecret() {
    const auto identities = findSpids();
    if (identities && !identities->empty()) {
        return;
    }
    Lock guard = lock();
    const auto record = memoryRecord();
    if (record && record->getVornSharedSecret()) {
        record->setVornSharedSecret(std::nullopt);
        record->setVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
    }
}

void VornLocalFactorMain::setLfRevocationTimeStamp() {
    if (lfRevocationTimeStamp_ < 0) {
        lfRevocationTimeStamp_ = now();
    }
}

std::int32_t VornLocalFactorMain::getReplicaFactorIndex() {
    return firstOf(getCurrentLfRecord(), [](const VornLocalFactorBaseRecord& r) {
        return r.getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA;
    });
}

namespace {

bool isPendingReplica(const Provider& p) {
    return p.getLocalFactorType() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA && p.getNewReferenceId() != Provider::UNSET;
}

void dropPending(Provider& p) {
    p.setNewReferenceId(Provider::UNSET);
    p.setNewReferenceAuthValue(std::nullopt);
}

}  // namespace

void VornLocalFactorMain::confirmReplicaFactor() {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        unsupported();
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (isPendingReplica(*provider)) {
            provider->setReferenceId(provider->getNewReferenceId());
            provider->setReferenceAuthValue(provider->getNewReferenceAuthValue());
            dropPending(*provider);
        }
    }
}

void VornLocalFactorMain::cleanTmpReplicaFactor() {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        unsupported();
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (isPendingReplica(*provider)) {
            dropPending(*provider);
        }
    }
}

void VornLocalFactorMain::recallReplicaFactor() {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        return;
    }
    Lock guard = lock();
    auto& providers = record->getSpRecordList();
    for (auto k = providers.size(); k-- > 0;) {
        Provider& provider = *providers[k];
        // A record that holds no reference at all (its identity went with
        // the withdrawn link) gives its server nothing: it goes too.
        const bool empty = provider.getLocalFactorType() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA &&
                           provider.getReferenceId() == Provider::UNSET && !provider.getReferenceAuthValue() &&
                           !isPendingReplica(provider);
        if (empty) {
            providers.erase(providers.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        if (!isPendingReplica(provider)) {
            continue;
        }
        if (provider.getReferenceId() == Provider::UNSET) {
            providers.erase(providers.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            dropPending(provider);
        }
    }
    // A replica factor that only the withdrawn link had given a server goes with it.
    if (providers.empty()) {
        removeFactorRecord(getReplicaFactorIndex());
    }
}

OptBytes VornLocalFactorMain::getReferenceValue(std::int32_t lfIndex, const OptChars& spid) {
    const auto record = getLfRecordAt(lfIndex);
    if (!record) {
        return std::nullopt;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getReferenceAuthValue()) {
            return provider->getReferenceAuthValue();
        }
    }
    return std::nullopt;
}

std::int32_t VornLocalFactorMain::getReferenceId(std::int32_t lfIndex, const OptChars& spid, bool) {
    if (getPersonalFactorIndex() == NOT_FOUND) {
        return NOT_FOUND;
    }
    const auto record = getLfRecordAt(lfIndex);
    if (!record) {
        return NOT_FOUND;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getReferenceId() != Provider::UNSET) {
            return provider->getReferenceId();
        }
    }
    return NOT_FOUND;
}

bool VornLocalFactorMain::isLfReference(const VornLocalFactorIndex& lookup) {
    const auto record = getLfRecordAt(lookup.getLocalFactorIndex());
    if (!record) {
        return false;
    }
    Lock guard = lock();
    const auto& providers = record->getSpRecordList();
    return within(lookup.getProviderIndex(), providers.size()) &&
           providers[static_cast<std::size_t>(lookup.getProviderIndex())]->getReferenceAuthValue().has_value();
}

std::optional<VornCoreLocalFactorPort::ReplicaReference> VornLocalFactorMain::getReplicaReference(
    const OptChars& spId) {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        return std::nullopt;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spId) {
            return ReplicaReference{provider->getReferenceId(), provider->getRevokedRfId(),
                                    provider->getReferenceAuthValue()};
        }
    }
    return std::nullopt;
}

}  // namespace vorn
