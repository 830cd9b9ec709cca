#include "localfactor/link/VornLocalFactorReplica.h"

#include <algorithm>

#include "core/records/VornCoreActionRecord.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunPort.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/errors/UnsupportedFeature.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;
using RetCode = VornReturnCode;
using ObjParam = VornObjectParameter;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

}  // namespace

VornReturnCode VornLocalFactorReplica::removeServiceProvider(VornCoreIdRecord& record) {
    if (!main_.hasCurrentUser() || main_.getCurrentLfRecord().empty()) {
        return RetCode::VORN_RC_NTD;
    }
    const OptChars spid = record.getSpid();
    for (auto i = static_cast<std::int32_t>(main_.getCurrentLfRecord().size()); i-- > 0;) {
        if (i == main_.getReplicaFactorIndex()) {
            continue;
        }
        const auto factor = main_.getLfRecordAt(i);
        if (!factor) {
            continue;
        }
        bool emptied = false;
        std::int32_t alternative = NOT_FOUND;
        {
            const auto guard = main_.lockStore();
            auto& providers = factor->getSpRecordList();
            for (std::size_t k = 0; k < providers.size();) {
                if (providers[k]->getSpid() == spid) {
                    providers.erase(providers.begin() + static_cast<std::ptrdiff_t>(k));
                    if (providers.empty()) {
                        emptied = true;
                        break;
                    }
                } else {
                    ++k;
                }
            }
            alternative = factor->getAlternativeLf();
        }
        if (!emptied) {
            continue;
        }
        const auto count = static_cast<std::int32_t>(main_.getCurrentLfRecord().size());
        if (alternative > i && alternative < count) {
            main_.removeFactorRecord(alternative);
        }
        main_.removeFactorRecord(i);
        main_.setSpRecordRemoved(true);
    }
    return RetCode::VORN_RC_OK;
}

bool VornLocalFactorReplica::isReplicaLocalFactor(const VornCoreIdRecord& record) {
    const std::int32_t last = VornLocalFactorControl::getLastId(main_.getControl().getInitPersonalFactorReferenceId());
    const std::int32_t replica = main_.getReplicaFactorIndex();
    const auto records = main_.getCurrentLfRecord();
    const auto guard = main_.lockStore();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (static_cast<std::int32_t>(i) == replica) {
            continue;
        }
        for (const auto& provider : records[i]->getSpRecordList()) {
            if (provider->getSpid() == record.getSpid() && provider->getReferenceId() == last) {
                return true;
            }
        }
    }
    return false;
}

bool VornLocalFactorReplica::isLfTechnologySupported(Tech technology) {
    if (technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
        return true;
    }
    const auto offered = main_.getAvailableComfortFactorTechnology();
    if (std::find(offered.begin(), offered.end(), technology) == offered.end()) {
        return false;
    }
    if (technology != Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE) {
        return true;
    }
    const auto records = main_.getCurrentLfRecord();
    bool hasDevice = false;
    for (const auto& record : records) {
        hasDevice = hasDevice || record->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE;
    }
    return hasDevice && main_.isBtDeviceVisible();
}

VornReturnCode VornLocalFactorReplica::readReplicaLfVerdicts(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                                 VornObjectParameter linkAction) {
    std::int32_t lfIndex = NOT_FOUND;
    AuthVectorType item = AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    const auto records = main_.getCurrentLfRecord();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!isLfTechnologySupported(records[i]->getLocalFactorTechnologyIndex())) {
            continue;
        }
        const auto guard = main_.lockStore();
        for (const auto& provider : records[i]->getSpRecordList()) {
            if (provider->getSpid() == record.getSpid()) {
                item = provider->getAuthVectorType();
                lfIndex = static_cast<std::int32_t>(i);
            }
        }
    }
    RetCode result = RetCode::VORN_RC_UNKNOWN;
    VornCoreEnginePort& port = VornCoreEnginePort::of(engine);
    const auto input = port.getActionInputRecord();
    std::int32_t position = 0;
    for (const auto& parameter : input->getParameters()) {
        if (parameter && parameter->getParameterName() == ObjParam::VO_PROF_LF_STATUS) {
            result = input->getLfStatus(position);
            if (result == RetCode::VORN_RC_OK) {
                main_.getUtils().confirmSuccess(record, port, lfIndex, item, linkAction);
            }
        }
        ++position;
    }
    return result;
}

LocalFactorStatus VornLocalFactorReplica::getLocalFactorStatus(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    using LfStatus = LocalFactorStatus;
    if (main_.isEmptyLf() || main_.getPersonalFactorIndex() == NOT_FOUND || !main_.isUserLf()) {
        return LfStatus::LOCAL_FACTOR_STATUS_NONE;
    }
    const VornLocalFactorIndex here =
        main_.getLocalFactorIndexByAuthVector(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, record.getSpid());
    if (here.getLocalFactorIndex() != NOT_FOUND) {
        const auto* full = dynamic_cast<const VornCoreEngine*>(&engine);
        const bool referenced = main_.isLfReference(here);
        if (referenced && full != nullptr && full->getLfReferenceStatus() == RetCode::VORN_RC_OK) {
            return LfStatus::LOCAL_FACTOR_STATUS_ON_THE_VUX;
        }
        const std::int32_t out = main_.getVersions().first;
        const std::int32_t secondary = main_.getVersions().second;
        const bool newer = (out >= 6 && secondary == 0) || (out == 0 && secondary >= 6);
        if (!newer && referenced) {
            return LfStatus::LOCAL_FACTOR_STATUS_ON_THE_VUX;
        }
    }
    const auto personal = main_.getPersonalFactorRecord();
    std::vector<OptChars> spids;
    {
        const auto guard = main_.lockStore();
        for (const auto& provider : personal->getSpRecordList()) {
            spids.push_back(provider->getSpid());
        }
    }
    for (const OptChars& spid : spids) {
        if (!main_.findRecord(spid)) {
            continue;
        }
        const VornLocalFactorIndex there =
            main_.getLocalFactorIndexByAuthVector(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, spid);
        if (there.getLocalFactorIndex() != NOT_FOUND && main_.isLfReference(there)) {
            return LfStatus::LOCAL_FACTOR_STATUS_ON_OTHER_VUX;
        }
    }
    return LfStatus::LOCAL_FACTOR_STATUS_NONE;
}

VornReturnCode VornLocalFactorReplica::beginReplicaLfVerification(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                                 bool primary, VornObjectParameter linkAction) {
    using LfStatus = LocalFactorStatus;
    const LfStatus status = getLocalFactorStatus(record, engine);
    const std::int32_t pf = main_.getPersonalFactorIndex();
    if (status == LfStatus::LOCAL_FACTOR_STATUS_ON_THE_VUX) {
        return main_.isLfLockedByAnySp() ? RetCode(RetCode::VORN_RC_LLF) : verifyLocalFactorOnMyVux(record, engine, pf);
    }
    if (status == LfStatus::LOCAL_FACTOR_STATUS_ON_OTHER_VUX) {
        if (primary) {
            main_.setImplicitFailureCounted(true);
            return main_.isLfLockedByAnySp() ? RetCode(RetCode::VORN_RC_LLF)
                                             : primInitLocalFactorOnMyVux(record, engine, pf, linkAction);
        }
        if (main_.isLfLockedByAnySp()) {
            return RetCode::VORN_RC_LLF;
        }
        return main_.getLfUpdateStatus() != RetCode::VORN_RC_BLS ? RetCode(RetCode::VORN_RC_OK)
                                                            : secInitLocalFactorOnMyVux(record, engine, pf, linkAction);
    }
    if (status != LfStatus::LOCAL_FACTOR_STATUS_NONE) {
        unsupported();
    }
    if (primary) {
        return RetCode::VORN_RC_ULF;
    }
    const RetCode update = main_.getLfUpdateStatus();
    if (main_.isMyHomeVux(record.getSpid()) && update == RetCode::VORN_RC_BLS) {
        const auto [out, secondary] = main_.getVersions();
        if (out >= 10 || secondary >= 10) {
            return main_.isForcedReplicaLf() ? secInitLocalFactorOnMyVux(record, engine, pf, linkAction)
                                             : RetCode(RetCode::VORN_RC_OK);
        }
        return secInitLocalFactorOnMyVux(record, engine, pf, linkAction);
    }
    return update == RetCode::VORN_RC_DSV ? RetCode(RetCode::VORN_RC_DSV) : RetCode(RetCode::VORN_RC_OK);
}

VornReturnCode VornLocalFactorReplica::verifyLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                                std::int32_t personalIndex) {
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    const OptChars spid = record.getSpid();
    main_.cleanCurrentTmpLfRecord();  // the user is always asked
    const auto entry =
        main_.getUtils().getPersonalFactorSecret(personalIndex, main_.getLocalFactorBufferTime(personalIndex, spid));
    if (!entry) {
        return RetCode::VORN_RC_NAU;
    }
    if (entry->getReturnCode() != RetCode::VORN_RC_OK) {
        return entry->getReturnCode();
    }
    const auto personal = main_.getLfRecordAt(personalIndex);
    OptBytes reference = main_.getReferenceValue(personalIndex, spid);
    std::int32_t referenceId = main_.getReferenceId(personalIndex, spid, false);
    const auto [out, secondary] = main_.getVersions();
    if ((out < 6 && secondary == 0) || (out == 0 && secondary < 6)) {
        referenceId = 0;
    }
    OptBytes value;
    try {
        const std::optional<std::string> lfId = personal ? personal->getLfId() : std::nullopt;
        value = VornCoreMath::getLocalDecryptMessage(
            reference, entry->getLocalFactorSecret(), profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
            profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
            lfId ? OptBytes(Bytes(lfId->begin(), lfId->end())) : OptBytes(Bytes{}));
        if (!value) {
            unsupported();
        }
    } catch (const std::exception&) {
        value = VornCoreMath::getSpareLocalDecryptMessage(keyBits / 8);
    }
    if (reference) {
        SecureBytes::wipe(*reference);
    }
    main_.prepareLfVerification(engine, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, value, referenceId);
    if (value) {
        SecureBytes::wipe(*value);
    }
    VornCoreEnginePort::of(engine).getActionOutputRecord().addActionParameter(
        ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM, std::string("VPO/LocalFactor"));
    main_.setPendingLfIndex(personalIndex);
    return RetCode::VORN_RC_DLV;
}

VornReturnCode VornLocalFactorReplica::initLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                              std::int32_t personalIndex,
                                                              VornObjectParameter linkAction, bool primary) {
    const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_VERIFY_LF, &record);
    if (k < 0 || k > record.getLastExtObjectIndex()) {
        unsupported();
    }
    VornCoreEnginePort& port = VornCoreEnginePort::of(engine);
    const VornLocalFactorIndex created =
        main_.getControl().createLocalFactor(record, port, k, ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                             AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, linkAction);
    if (created.getStatus() != RetCode::VORN_RC_OK) {
        return created.getStatus();
    }
    secondaryLfInit_ = true;
    if (engine.getExtObjects().isAutoVerifyLocalFactorInit()) {
        port.getActionOutputRecord().addActionParameter(ObjParam::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM,
                                                        std::string("VPO/LocalFactor"));
        main_.setPendingLfIndex(personalIndex);
        return RetCode::VORN_RC_DLV;
    }
    if (primary) {
        engine.getExtObjects().setLfSyncIsConfirmed();
        return RetCode::VORN_RC_RLI;
    }
    return RetCode::VORN_RC_OK;
}

VornReturnCode VornLocalFactorReplica::primInitLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                                  std::int32_t personalIndex,
                                                                  VornObjectParameter linkAction) {
    return initLocalFactorOnMyVux(record, engine, personalIndex, linkAction, true);
}

VornReturnCode VornLocalFactorReplica::secInitLocalFactorOnMyVux(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                                 std::int32_t personalIndex,
                                                                 VornObjectParameter linkAction) {
    return initLocalFactorOnMyVux(record, engine, personalIndex, linkAction, false);
}

void VornLocalFactorReplica::confirmLfVerificationSuccess() {
    if (!main_.isUserLf()) {
        return;
    }
    if (const auto tmp = main_.getTmpPersonalFactorRecord()) {
        tmp->confirmLf();
    }
}

}  // namespace vorn
