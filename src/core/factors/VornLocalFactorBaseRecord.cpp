#include "core/factors/VornLocalFactorBaseRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using Provider = VornLocalFactorProviderRecord;

std::size_t checked(std::int32_t position, std::size_t size) {
    if (position < 0 || static_cast<std::size_t>(position) >= size) {
        throw IndexOutOfBoundsException("Index: " + std::to_string(position) + ", Size: " + std::to_string(size));
    }
    return static_cast<std::size_t>(position);
}

bool isEmpty(const Provider& p) {
    return p.getRevokedRfId() == Provider::UNSET && p.getReferenceId() == Provider::UNSET &&
           p.getNewReferenceId() == Provider::UNSET && !p.getReferenceAuthValue() && !p.getNewReferenceAuthValue();
}

bool isRevoked(const Provider& p) {
    return p.getRevokedRfId() != Provider::UNSET && p.getReferenceId() == Provider::UNSET &&
           !p.getReferenceAuthValue();
}

// What a merge takes over: the server's settings and pending reference, and
// the current reference only when asked; never the spid, object name, lock,
// refresh permission or revocations.
void takeSettings(Provider& entry, const Provider& record, bool withReference) {
    entry.setVuxUrl(record.getVuxUrl());
    entry.setAuthVectorType(record.getAuthVectorType());
    entry.setExtObjectType(record.getExtObjectType());
    entry.setLocalFactorType(record.getLocalFactorType());
    if (withReference) {
        entry.setReferenceAuthValue(record.getReferenceAuthValue());
        entry.setReferenceId(record.getReferenceId());
    }
    entry.setNewReferenceAuthValue(record.getNewReferenceAuthValue());
    entry.setNewReferenceId(record.getNewReferenceId());
    entry.setNewReferenceTimeStamp(record.getNewReferenceTimeStamp());
    entry.setLastLfChangeTimeStamp(record.getLastLfChangeTimeStamp());
    entry.setLocalFactorBufferTime(record.getLocalFactorBufferTime());
}

}  // namespace

const std::shared_ptr<VornLocalFactorProviderRecord>& VornLocalFactorBaseRecord::getSpRecord(
    std::int32_t position) const {
    return spRecordList_[checked(position, spRecordList_.size())];
}

std::shared_ptr<VornLocalFactorProviderRecord> VornLocalFactorBaseRecord::removeSpRecord(std::int32_t position) {
    const std::size_t i = checked(position, spRecordList_.size());
    auto removed = spRecordList_[i];
    spRecordList_.erase(spRecordList_.begin() + static_cast<std::ptrdiff_t>(i));
    return removed;
}

std::shared_ptr<VornLocalFactorProviderRecord> VornLocalFactorBaseRecord::getSpRecordBySpid(
    const OptChars& spid, AuthVectorType type) const {
    const std::int32_t i = getSpRecordIndexBySpid(spid, type);
    return i == UNSET ? nullptr : spRecordList_[static_cast<std::size_t>(i)];
}

std::int32_t VornLocalFactorBaseRecord::getSpRecordIndexBySpid(const OptChars& spid, AuthVectorType type) const {
    for (std::size_t i = 0; i < spRecordList_.size(); ++i) {
        const auto& p = spRecordList_[i];
        if (p && p->getSpid() == spid && p->getAuthVectorType() == type) {
            return static_cast<std::int32_t>(i);
        }
    }
    return UNSET;
}

bool VornLocalFactorBaseRecord::isSpRecordBySpid(const OptChars& spid) const {
    for (const auto& p : spRecordList_) {
        if (p && p->getSpid() == spid) {
            return true;
        }
    }
    return false;
}

void VornLocalFactorBaseRecord::addSpRecord(std::shared_ptr<VornLocalFactorProviderRecord> record, bool force) {
    if (!record) {
        return;
    }
    std::shared_ptr<Provider> entry;
    for (const auto& p : spRecordList_) {
        if (p && p->getSpid() == record->getSpid()) {
            entry = p;
            break;
        }
    }
    if (!entry) {
        spRecordList_.push_back(std::move(record));
        return;
    }
    if (entry->getAuthVectorType() == AuthVectorType::AUTH_VECTOR_UNUSED) {
        takeSettings(*entry, *record, false);  // a placeholder keeps its own current reference
        return;
    }
    if (isRevoked(*entry) || force) {
        entry->setReferenceAuthValue(record->getReferenceAuthValue());
        entry->setReferenceId(record->getReferenceId());
        entry->setNewReferenceTimeStamp(record->getNewReferenceTimeStamp());
        return;
    }
    if (isEmpty(*entry)) {
        takeSettings(*entry, *record, true);
        return;
    }
    unsupported();
}

void VornLocalFactorBaseRecord::removeRf(std::int32_t position, const OptBytes& revocationId, bool forget) {
    Provider& p = *spRecordList_[checked(position, spRecordList_.size())];
    if (p.getReferenceId() == Provider::UNSET) {
        return;
    }
    if (forget) {
        p.setRevokedRfId(Provider::UNSET);
        p.setRevokedRfUid(std::nullopt);
    } else {
        p.setRevokedRfId(p.getReferenceId());
        p.setRevokedRfUid(revocationId);
    }
    p.setReferenceId(Provider::UNSET);
    p.setNewReferenceId(Provider::UNSET);
    p.setReferenceAuthValue(std::nullopt);
    p.setNewReferenceAuthValue(std::nullopt);
}

void VornLocalFactorBaseRecord::map(MappedObject& target) const {
    target.add("lfId", lfId_);
    target.add("lfDisplayName", lfDisplayName_);
    target.add("lfInternalId", lfInternalId_);
    target.add("localFactorTechnologyIndex", technology_.getIntValue());
    target.add("spRecord", VornCoreMapping::listValue(spRecordList_));
    target.add("alternativeLf", alternativeLf_);
}

void VornLocalFactorBaseRecord::unmap(const MappedObject& source) {
    lfId_ = source.getString("lfId", lfId_);
    lfDisplayName_ = source.getString("lfDisplayName", lfDisplayName_);
    lfInternalId_ = source.getString("lfInternalId", std::nullopt);
    if (!lfInternalId_) {
        lfInternalId_ = source.getString("lfHashHelp", std::nullopt);
    }
    technology_ = LocalFactorTechnology::create(
        VornCoreMapping::requireInt(source, "localFactorTechnologyIndex", technology_.getIntValue()));
    auto list = VornCoreMapping::readList<VornLocalFactorProviderRecord>(source, "spRecord", spRecordList_);
    spRecordList_.clear();
    if (list) {
        for (auto& provider : *list) {
            if (provider) {  // a null element carries nothing
                spRecordList_.push_back(std::move(provider));
            }
        }
    }
    alternativeLf_ = VornCoreMapping::requireInt(source, "alternativeLf", alternativeLf_);
}

}  // namespace vorn
