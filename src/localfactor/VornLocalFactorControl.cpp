#include "localfactor/VornLocalFactorControl.h"

#include "core/VornLocalFactorBaseRecord.h"
#include "localfactor/VornLocalFactorMain.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;

[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

}  // namespace

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorControl::getPersonalFactor() {
    for (const auto& record : main_.getCurrentLfRecord()) {
        if (record && record->getLocalFactorTechnologyIndex() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
            return record;
        }
    }
    return nullptr;
}

void VornLocalFactorControl::revokeReplicaFactors(const OptChars* spid, const OptBytes& uid, bool wipe) {
    const auto guard = main_.lockStore();
    const auto record = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!record) {
        return;
    }
    for (auto k = static_cast<std::int32_t>(record->getSpRecordList().size()); k-- > 0;) {
        if (spid == nullptr || record->getSpRecord(k)->getSpid() == *spid) {
            record->removeRf(k, uid, wipe);
        }
    }
}

void VornLocalFactorControl::removeAllReplicaFactors() { revokeReplicaFactors(nullptr, std::nullopt, false); }

void VornLocalFactorControl::removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool wipe) {
    revokeReplicaFactors(&spid, uid, wipe);
}

bool VornLocalFactorControl::isReplicaFactor() { return main_.getReplicaFactorIndex() != VornLocalFactorMain::NOT_FOUND; }

void VornLocalFactorControl::createReplicaFactor(VornCoreIdRecord&, VornCoreRunEngine&, bool) {}

bool VornLocalFactorControl::isAvailablePersonalFactor() {
    return !main_.isEmptyLf() && main_.hasCurrentUser() && !main_.getCurrentLfRecord().empty() &&
           main_.getPersonalFactorIndex() != VornLocalFactorMain::NOT_FOUND;
}

bool VornLocalFactorControl::isAvailableComfortFactor() {
    if (!isAvailablePersonalFactor() || main_.getCurrentLfRecord().size() < 2) {
        return false;
    }
    return main_.getPersonalFactorRecord()->getAlternativeLf() != VornLocalFactorMain::NOT_FOUND;
}

bool VornLocalFactorControl::allowAddComfortFactor() {
    const auto personal = getPersonalFactor();
    return personal && personal->getAlternativeLf() < 0 &&
           personal->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
}

VornReturnCode VornLocalFactorControl::addComfortFactor(VornCoreRunPort&) { unsupported(); }
VornReturnCode VornLocalFactorControl::removeComfortFactor(VornCoreRunPort&) { unsupported(); }
VornReturnCode VornLocalFactorControl::changePersonalFactor() { unsupported(); }
VornReturnCode VornLocalFactorControl::recoverPersonalFactor() { unsupported(); }

}  // namespace vorn
