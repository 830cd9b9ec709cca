#include "localfactor/VornLocalFactorReplica.h"

#include <algorithm>

#include "core/VornCoreActionRecord.h"
#include "core/VornCoreEnginePort.h"
#include "core/VornCoreIdRecord.h"
#include "core/VornCoreRunEngine.h"
#include "core/VornLocalFactorBaseRecord.h"
#include "core/VornLocalFactorProviderRecord.h"
#include "core/VornLocalFactorTemporaryBaseRecord.h"
#include "localfactor/VornLocalFactorControl.h"
#include "localfactor/VornLocalFactorMain.h"
#include "localfactor/VornLocalFactorUtils.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;
using RC = VornReturnCode;
using P = VornObjectParameter;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

}  // namespace

VornReturnCode VornLocalFactorReplica::removeServiceProvider(VornCoreIdRecord& record) {
    if (!main_.hasCurrentUser() || main_.getCurrentLfRecord().empty()) {
        return RC::VORN_RC_NTD;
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
    return RC::VORN_RC_OK;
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

VornReturnCode VornLocalFactorReplica::verifyReplicaLocalFactor2(VornCoreIdRecord& record, VornCoreRunEngine& engine,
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
    RC result = RC::VORN_RC_UNKNOWN;
    VornCoreEnginePort& port = VornCoreEnginePort::of(engine);
    const auto input = port.getActionInputRecord();
    std::int32_t position = 0;
    for (const auto& parameter : input->getParameters()) {
        if (parameter && parameter->getParameterName() == P::VO_PROF_LF_STATUS) {
            result = input->getLfStatus(position);
            if (result == RC::VORN_RC_OK) {
                main_.getUtils().confirmSuccess(record, port, lfIndex, item, linkAction);
            }
        }
        ++position;
    }
    return result;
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
