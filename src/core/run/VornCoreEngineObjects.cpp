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
    using ObjType = EOPTypeName;
    using ObjMethod = VornObjectMethod;
    ActionRecords management;
    ActionRecords crypto;
    ActionRecords templates;
    ActionRecords browser;
    extObjects_->applyReceivedRevocation(record, *this, primary);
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
        const ObjType sync = input->getSyncObjectType();
        ActionRecords* target = nullptr;
        bool listed = true;
        switch (input->getAction().id()) {
            case ObjMethod::EOM_SYNCHRONIZE_XOBJECT:
                switch (sync.id()) {
                    case ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case ObjType::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case ObjType::EOP_TYPE_1_CRYPTO: target = &crypto; break;
                    case ObjType::EOP_TYPE_2_TEMPLATE: target = &templates; break;
                    case ObjType::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case ObjType::EOP_TYPE_UNKNOWN: break;
                    default: unsupported();
                }
                break;
            case ObjMethod::VOM_SYNCHRONIZE_REMOVED_VUX:
                switch (sync.id()) {
                    case ObjType::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case ObjType::EOP_TYPE_1_CRYPTO: target = &crypto; break;
                    case ObjType::EOP_TYPE_2_TEMPLATE: target = &templates; break;
                    case ObjType::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case ObjType::EOP_TYPE_UNKNOWN: break;
                    default: unsupported();
                }
                break;
            case ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH:
                switch (sync.id()) {
                    case ObjType::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case ObjType::EOP_TYPE_UNKNOWN:
                    case ObjType::EOP_TYPE_1_CRYPTO:
                    case ObjType::EOP_TYPE_2_TEMPLATE:
                    case ObjType::EOP_TYPE_3_BROWSER_CONTROL: break;
                    default: unsupported();
                }
                break;
            case ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF:
            case ObjMethod::VOM_SYNCHRONIZE_NEW_LF:
            case ObjMethod::EOM_SYNCHRONIZE_MERGED_LF:
            case ObjMethod::EOM_SYNCHRONIZE_DELETED_LF:
            case ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE:
            case ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF:
            case ObjMethod::VOM_SYNCHRONIZE_NEW_RF:
            case ObjMethod::VOM_SYNCHRONIZE_REINIT_RF:
            case ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF:
            case ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL:
            case ObjMethod::VOM_SYNCHRONIZE_RF_ACK:
                switch (sync.id()) {
                    case ObjType::EOP_TYPE_UNKNOWN:
                    case ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case ObjType::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case ObjType::EOP_TYPE_1_CRYPTO:
                    case ObjType::EOP_TYPE_2_TEMPLATE:
                    case ObjType::EOP_TYPE_3_BROWSER_CONTROL: break;
                    default: unsupported();
                }
                break;
            case ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL:
            case ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES:
            case ObjMethod::VOM_WRITE_BROWSER_VARIABLES:
                switch (sync.id()) {
                    case ObjType::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case ObjType::EOP_TYPE_UNKNOWN:
                    case ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case ObjType::EOP_TYPE_0_VORN_MGMT:
                    case ObjType::EOP_TYPE_1_CRYPTO:
                    case ObjType::EOP_TYPE_2_TEMPLATE: break;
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
        extObjects_->doUpdate(ObjType::EOP_TYPE_0_VORN_MGMT, record, *this, management, localLink);
    }
    if (getStatusVorn() == VornReturnCode::VORN_RC_OK) {
        if (!crypto.empty()) {
            extObjects_->doUpdate(ObjType::EOP_TYPE_1_CRYPTO, record, *this, crypto, localLink);
        }
        if (!browser.empty()) {
            extObjects_->doUpdate(ObjType::EOP_TYPE_3_BROWSER_CONTROL, record, *this, browser, localLink);
        }
        if (!templates.empty()) {
            extObjects_->doUpdate(ObjType::EOP_TYPE_2_TEMPLATE, record, *this, templates, localLink);
        }
        if (getStatusVorn() == VornReturnCode::VORN_RC_OK) {
            vornCore_->setUpdatedLfSpid(record.getSpid());
        }
    }
}

void VornCoreEngine::doSynchronizeAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* localLink) {
    using ObjType = EOPTypeName;
    localFactorMain_->prepareSyncLfData(*this, localLink);
    for (std::int32_t i = 0; i <= record.getLastExtObjectIndex(); ++i) {
        const auto profile = record.getExtObjectProfile(i);
        const ObjType type = VornCoreMath::getExtObjectType(profile.get());
        switch (type.id()) {
            case ObjType::EOP_TYPE_0_VORN_MGMT:
            case ObjType::EOP_TYPE_2_TEMPLATE:
            case ObjType::EOP_TYPE_3_BROWSER_CONTROL:
                extObjects_->doSynchronize(type, record, *this, i);
                break;
            case ObjType::EOP_TYPE_1_CRYPTO:
                break;
            default:
                unsupported();
        }
    }
    extObjects_->doSynchronize(ObjType::EOP_TYPE_1_CRYPTO, record, *this, -1);
}

void VornCoreEngine::setAokPostponedExtObject(EOPTypeName type, VornObjectMethod method) {
    aokPostponedExtObject_ = true;
    for (std::size_t i = 0; i < aokPostponedExtObjectTypes_.size(); ++i) {
        if (aokPostponedExtObjectTypes_[i] == type && aokPostponedExtObjectMethods_[i] == method) {
            return;
        }
    }
    aokPostponedExtObjectTypes_.push_back(type);
    aokPostponedExtObjectMethods_.push_back(method);
}

void VornCoreEngine::resetAokPostponedExtObject(EOPTypeName type, VornObjectMethod method) {
    for (std::size_t i = aokPostponedExtObjectTypes_.size(); i-- > 0;) {
        if (aokPostponedExtObjectTypes_[i] == type && aokPostponedExtObjectMethods_[i] == method) {
            aokPostponedExtObjectTypes_.erase(aokPostponedExtObjectTypes_.begin() + static_cast<std::ptrdiff_t>(i));
            aokPostponedExtObjectMethods_.erase(aokPostponedExtObjectMethods_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (aokPostponedExtObjectTypes_.empty()) {
        aokPostponedExtObject_ = false;
    }
}

void VornCoreEngine::clearExtObjectTemporaryFlags() {
    using ObjType = EOPTypeName;
    if (!actIdRecord_ || actIdRecord_->getLastExtObjectIndex() < 1) {
        return;
    }
    for (std::int32_t i = 0; i <= actIdRecord_->getLastExtObjectIndex(); ++i) {
        switch (VornCoreMath::getExtObjectType(actIdRecord_->getExtObjectProfile(i).get()).id()) {
            case ObjType::EOP_TYPE_0_VORN_MGMT:
            case ObjType::EOP_TYPE_1_CRYPTO:
            case ObjType::EOP_TYPE_2_TEMPLATE:
            case ObjType::EOP_TYPE_3_BROWSER_CONTROL:
                break;
            default:
                unsupported();
        }
    }
}

}  // namespace vorn
