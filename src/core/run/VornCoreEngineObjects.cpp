// VornCoreEngine: the reply's additions (push token, software versions) and the updates of the identity's objects.
#include "core/run/VornCoreEngine.h"

#include "core/VornCoreConstants.h"
#include "core/run/VornCoreEngineInternal.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunPort.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ reply additions, software versions

void VornCoreEngine::preparePushNotificationToken() {
    if (outVersion() <= 5 && vornCore_->getSecondaryOutVersion() < 6) {
        return;
    }
    const auto token = vornCore_->getIO().getPushToken();
    if (!token) {
        return;
    }
    VornCoreActionRecord& record = getActionOutputRecord();
    record.addActionParameter(VornObjectParameter::VO_PAR_LOCAL_PUSH_NOTIFICATION_TOKEN, *token);
    if (!record.isActionParameter(VornObjectParameter::VO_PAR_OBJECT_TYPE)) {
        record.setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    }
}

void VornCoreEngine::addVornSwVersionName() {
    getActionOutputRecord().addActionParameter(VornObjectParameter::VOMP_VORN_SW_VERSION,
                                               VornCoreConstants::CURRENT_SW_VERSION_INDEX);
}

void VornCoreEngine::readVuxSwVersionName() {
    for (const auto& record : allActionInputRecords_) {
        if (record && record->isActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION)) {
            vuxSwVersion_ = record->getIntegerActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION);
            return;
        }
    }
}

void VornCoreEngine::doInitHwReferenceUpgrade(VornCoreIdRecord& record) const {
    record.setSwVersion(vuxSwVersion_ >= 1 && vuxSwVersion_ < VornCoreConstants::CURRENT_SW_VERSION_INDEX
                            ? vuxSwVersion_
                            : VornCoreConstants::CURRENT_SW_VERSION_INDEX);
}

void VornCoreEngine::confirmSwUpgrade(VornCoreIdRecord& record) {
    std::int32_t confirmed = 0;
    bool hwConfirmed = false;
    for (const auto& input : allActionInputRecords_) {
        if (!input) {
            continue;
        }
        if (input->isActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION)) {
            confirmed = input->getIntegerActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION);
        }
        if (input->isActionParameter(VornObjectParameter::VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION)) {
            hwConfirmed = true;
        }
    }
    if (VornCoreMath::isSwUpgradeAcceptable(record.getSwVersion(), confirmed)) {
        record.setSwVersion(confirmed);
        if (hwConfirmed && !record.getHwCheckBuffer().empty()) {
            record.getHwCheckBuffer().front()->setAuthValue(hwCheckUpgradeValue_);
        }
    }
}

// ------------------------------------------------------------------ objects

void VornCoreEngine::doUpdateAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* localLink, bool primary,
                                        bool updateObjects) {
    using E = EOPTypeName;
    using M = VornObjectMethod;
    ActionRecords management;
    ActionRecords crypto;
    ActionRecords templates;
    ActionRecords browser;
    extObjects_->recoverLocalFactorWithInit2(record, *this, primary);
    if (!primary) {
        for (const auto& input : allActionInputRecords_) {
            if (input) {
                allSecActionInputRecords_.push_back(std::make_shared<VornCoreActionRecord>(input->duplicate()));
            }
        }
    }
    if (!updateObjects) {
        return;
    }
    for (const auto& input : allActionInputRecords_) {
        if (!input) {
            continue;
        }
        const E sync = input->getSyncObjectType();
        ActionRecords* target = nullptr;
        bool listed = true;
        switch (input->getAction().id()) {
            case M::EOM_SYNCHRONIZE_XOBJECT:
                switch (sync.id()) {
                    case E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_1_CRYPTO: target = &crypto; break;
                    case E::EOP_TYPE_2_TEMPLATE: target = &templates; break;
                    case E::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case E::EOP_TYPE_UNKNOWN: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_REMOVED_VUX:
                switch (sync.id()) {
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_1_CRYPTO: target = &crypto; break;
                    case E::EOP_TYPE_2_TEMPLATE: target = &templates; break;
                    case E::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case E::EOP_TYPE_UNKNOWN: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH:
                switch (sync.id()) {
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_UNKNOWN:
                    case E::EOP_TYPE_1_CRYPTO:
                    case E::EOP_TYPE_2_TEMPLATE:
                    case E::EOP_TYPE_3_BROWSER_CONTROL: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_CHANGED_LF:
            case M::VOM_SYNCHRONIZE_NEW_LF:
            case M::EOM_SYNCHRONIZE_MERGED_LF:
            case M::EOM_SYNCHRONIZE_DELETED_LF:
            case M::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE:
            case M::VOM_SYNCHRONIZE_REVOKED_LF:
            case M::VOM_SYNCHRONIZE_NEW_RF:
            case M::VOM_SYNCHRONIZE_REINIT_RF:
            case M::VOM_SYNCHRONIZE_REPLICA_RF:
            case M::VOM_SYNCHRONIZE_REPLICA_RF_FINAL:
            case M::VOM_SYNCHRONIZE_RF_ACK:
                switch (sync.id()) {
                    case E::EOP_TYPE_UNKNOWN:
                    case E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_1_CRYPTO:
                    case E::EOP_TYPE_2_TEMPLATE:
                    case E::EOP_TYPE_3_BROWSER_CONTROL: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_BROWSER_CONTROL:
            case M::VOM_SYNCHRONIZE_BROWSER_VARIABLES:
            case M::VOM_WRITE_BROWSER_VARIABLES:
                switch (sync.id()) {
                    case E::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case E::EOP_TYPE_UNKNOWN:
                    case E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case E::EOP_TYPE_0_VORN_MGMT:
                    case E::EOP_TYPE_1_CRYPTO:
                    case E::EOP_TYPE_2_TEMPLATE: break;
                    default: unsupported();
                }
                break;
            default:
                listed = false;
        }
        if (listed && target != nullptr) {
            target->push_back(std::make_shared<VornCoreActionRecord>(input->duplicate()));
        }
    }
    if (!management.empty()) {
        extObjects_->doUpdate(E::EOP_TYPE_0_VORN_MGMT, record, *this, management, localLink);
    }
    if (getStatusVorn() == VornReturnCode::VORN_RC_OK) {
        if (!crypto.empty()) {
            extObjects_->doUpdate(E::EOP_TYPE_1_CRYPTO, record, *this, crypto, localLink);
        }
        if (!browser.empty()) {
            extObjects_->doUpdate(E::EOP_TYPE_3_BROWSER_CONTROL, record, *this, browser, localLink);
        }
        if (!templates.empty()) {
            extObjects_->doUpdate(E::EOP_TYPE_2_TEMPLATE, record, *this, templates, localLink);
        }
        if (getStatusVorn() == VornReturnCode::VORN_RC_OK) {
            vornCore_->setUpdatedLfSpid(record.getSpid());
        }
    }
}

void VornCoreEngine::doSynchronizeAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* localLink) {
    using E = EOPTypeName;
    localFactorMain_->prepareSyncLfData(*this, localLink);
    for (std::int32_t i = 0; i <= record.getLastExtObjectIndex(); ++i) {
        const auto profile = record.getExtObjectProfile(i);
        const E type = VornCoreMath::getExtObjectType(profile.get());
        switch (type.id()) {
            case E::EOP_TYPE_0_VORN_MGMT:
            case E::EOP_TYPE_2_TEMPLATE:
            case E::EOP_TYPE_3_BROWSER_CONTROL:
                extObjects_->doSynchronize(type, record, *this, i);
                break;
            case E::EOP_TYPE_1_CRYPTO:
                break;
            default:
                unsupported();
        }
    }
    extObjects_->doSynchronize(E::EOP_TYPE_1_CRYPTO, record, *this, -1);
}

void VornCoreEngine::setAokPosponedExtObject(EOPTypeName type, VornObjectMethod method) {
    aokPosponedExtObject_ = true;
    for (std::size_t i = 0; i < aokPosponedExtObjectTypes_.size(); ++i) {
        if (aokPosponedExtObjectTypes_[i] == type && aokPosponedExtObjectMethods_[i] == method) {
            return;
        }
    }
    aokPosponedExtObjectTypes_.push_back(type);
    aokPosponedExtObjectMethods_.push_back(method);
}

void VornCoreEngine::resetAokPosponedExtObject(EOPTypeName type, VornObjectMethod method) {
    for (std::size_t i = aokPosponedExtObjectTypes_.size(); i-- > 0;) {
        if (aokPosponedExtObjectTypes_[i] == type && aokPosponedExtObjectMethods_[i] == method) {
            aokPosponedExtObjectTypes_.erase(aokPosponedExtObjectTypes_.begin() + static_cast<std::ptrdiff_t>(i));
            aokPosponedExtObjectMethods_.erase(aokPosponedExtObjectMethods_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (aokPosponedExtObjectTypes_.empty()) {
        aokPosponedExtObject_ = false;
    }
}

void VornCoreEngine::clearExtObjectTemporaryFlags() {
    using E = EOPTypeName;
    if (!actIdRecord_ || actIdRecord_->getLastExtObjectIndex() < 1) {
        return;
    }
    for (std::int32_t i = 0; i <= actIdRecord_->getLastExtObjectIndex(); ++i) {
        switch (VornCoreMath::getExtObjectType(actIdRecord_->getExtObjectProfile(i).get()).id()) {
            case E::EOP_TYPE_0_VORN_MGMT:
            case E::EOP_TYPE_1_CRYPTO:
            case E::EOP_TYPE_2_TEMPLATE:
            case E::EOP_TYPE_3_BROWSER_CONTROL:
                break;
            default:
                unsupported();
        }
    }
}

}  // namespace vorn
