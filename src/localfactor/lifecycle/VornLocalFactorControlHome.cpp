// VornLocalFactorControl: the personal factor's reference at the home server and the init references servers send.

#include "localfactor/lifecycle/VornLocalFactorControl.h"

#include <algorithm>
#include <span>

#include "core/records/VornCoreActionParameter.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/ports/VornCoreRunPort.h"
#include "localfactor/lifecycle/VornLocalFactorControlInternal.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_control_detail;

// ---------------------------------------------------------------- the personal factor at the home server

namespace {

// The init secrets' key length, in bits.
constexpr std::int32_t INIT_SECRET_BITS = 128;

std::optional<VecType> itemOf(const OptChars& text) {
    const std::optional<std::string> name = VornCoreChars::toUtf8(text);
    if (!name) {
        return std::nullopt;
    }
    return AuthVectorType::create(std::string_view(*name));
}

}  // namespace

bool VornLocalFactorControl::isIdIncluded(const Ids& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void VornLocalFactorControl::createLocalFactorHome(VornCoreIdRecord&, VornCoreEnginePort& engine, AuthVectorType) {
    const std::optional<std::string> url = main_.getMyHomeVuxR3Url();
    const OptChars spid = main_.getMyHomeVuxSpid();
    if (!url || !spid) {
        return;  // no home server to ask
    }
    auto action = std::make_shared<VornCoreActionRecord>();
    action->setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    action->setAction(VornObjectMethod::VOM_EXECUTE_PERSONAL_FACTOR_INIT);
    const VornCoreRunPort::ActionRecords actions{std::move(action)};
    const std::unique_ptr<VornCoreRunPort> nested = engine.getVornCore().newVornCore();
    auto* nestedMain = dynamic_cast<VornLocalFactorMain*>(&nested->getEngine().getLocalFactorMain());
    if (nestedMain == nullptr) {
        unsupported();
    }
    if (main_.isLfRevocation()) {
        nestedMain->setLfRevocation(true);
    }
    try {
        nested->secondaryVuxCommunication(&nested->getEngine(), *url, spid, &actions, 1, true, false);
        nestedMain->setLfRevocationTimeStamp(main_.getLfRevocationTimeStamp());
        VornCoreEnginePort& nestedEngine = VornCoreEnginePort::of(nested->getEngine());
        const auto home = nestedEngine.getActSecIdRecord();
        if (!home) {
            unsupported();
        }
        nestedMain->getControl().finishAddThePersonalFactor(*home, nestedEngine);
    } catch (const std::exception& error) {
        if (!Helpers::isSecondaryCommunicationError(error)) {
            throw;
        }
        // The home server gets no reference in this run.
    }
}

VornReturnCode VornLocalFactorControl::finishAddThePersonalFactor(VornCoreIdRecord& idRecord,
                                                                  VornCoreEnginePort& engine) {
    const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_INIT, &idRecord);
    const std::int32_t pfIndex = main_.getPersonalFactorIndex();
    const auto personal = main_.getLfRecordAt(pfIndex);
    if (!personal) {
        return RetCode::VORN_RC_NTD;
    }
    const auto tmp = main_.getTmpPersonalFactorRecord();
    WipedBytes secret;
    if (tmp) {
        const auto view = tmp->getLocalFactorSecret();
        if (view) {
            secret.value = Bytes(view->begin(), view->end());
        }
    }
    // Without the secret just entered there is nothing to protect a reference with.
    if (!secret.value || secret.value->empty()) {
        return RetCode::VORN_RC_NAU;
    }
    const auto xoRecord = idRecord.getExtObjectRecord(k);
    const auto xoProfile = idRecord.getExtObjectProfile(k);
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& xo = xoProfile ? *xoProfile : defaults;
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    VornCoreEngine* full = fullEngine(engine);
    for (const auto& received : engine.getAllActionInputRecords()) {
        if (!received || !received->isActionParameter(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
            continue;
        }
        const auto parameters = received->getParameters(ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID);
        const auto& first = *parameters.front();
        if (itemOf(first.getCharParameterValue()) != VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
            continue;
        }
        const std::int32_t referenceId =
            VornCoreDecimal::parseInt(VornCoreChars::toUtf8(first.getCharParameterSecondaryValue()).value_or(""));
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setVoName(xoRecord ? xoRecord->getObjectName() : std::nullopt);
        provider->setExtObjectType(xoProfile ? xoProfile->getExtObjectType() : std::nullopt);
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        provider->setLocalFactorType(tmp->getLocalFactorTechnologyIndex());
        {
            WipedBytes init(VornCoreMath::doLfInitSecret(full ? full->getPrimarySessionKey() : OptBytes(),
                                                         xo.getLocalFactorHmacAlgorithm().value_or(""),
                                                         xo.getLocalFactorCoding().value_or(""), INIT_SECRET_BITS));
            provider->setReferenceAuthValue(VornCoreMath::getLocalEncryptMessage(
                init.value, secret.value, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), profile.getAuthVectorLocalEncryptionKeyLength(),
                profile.getLocalFactorCoding(), utf8(personal->getLfId())));
        }
        provider->setReferenceId(referenceId);
        provider->setSpid(idRecord.getSpid());
        provider->setVuxUrl(idRecord.getVuxUrl());
        provider->setLocalFactorBufferTime(xo.getLfBufferTime());
        provider->setLocalFactorBufferRefreshEnabled(xo.isLocalFactorBufferRefreshEnabled());
        provider->setTimeLock(main_.getNewTimeLock(*personal, idRecord));
        provider->setNewReferenceTimeStamp(main_.getLfRevocationTimeStamp());
        std::int32_t providerIndex = NOT_FOUND;
        {
            const auto guard = main_.lockStore();
            personal->addSpRecord(std::move(provider), false);
            // The record that holds the server now, whether appended or updated in place.
            providerIndex = personal->getSpRecordIndexBySpid(idRecord.getSpid(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        }
        VornLocalFactorIndex result;
        result.setAuthVectorItem(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        result.setLocalFactorIndex(pfIndex);
        result.setLocalFactorMethodAttribute(ObjParam::VOMP_USE_PERSONAL_FACTOR);
        result.setProviderIndex(providerIndex);
        result.setStatus(newLocalFactorReturnCode_);
        main_.getSynchro().doSynchronizeNewLf(pfIndex, providerIndex, result, engine.getVornCore().getEngine(),
                                              ObjParam::VOMP_NONE);
        if (full != nullptr) {
            full->newOffLineAuthReference(idRecord, secret.value);
        }
    }
    return RetCode::VORN_RC_OK;
}

void VornLocalFactorControl::doUpdateSyncVuxLfReference(VornCoreEnginePort& engine) {
    for (const auto& received : engine.getAllActionInputRecords()) {
        if (!received || !received->isActionParameter(ObjParam::VOMP_SYNC_LF_VUX_REFERENCE)) {
            continue;
        }
        for (const auto& parameter : received->getParameters()) {
            if (!parameter) {
                continue;
            }
            const ObjParam name = parameter->getParameterName();
            const std::optional<VecType> item = itemOf(parameter->getCharParameterValue());
            if (name == ObjParam::VOMP_SYNC_LF_VUX_REFERENCE) {
                const OptBytes& value = parameter->getByteParameterSecondaryValue();
                auto keep = [&](bool& set, std::optional<SecureBytes>& secret) {
                    set = true;
                    secret.reset();
                    if (value) {
                        secret.emplace(std::span<const std::uint8_t>(*value));
                    }
                };
                if (item == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
                    keep(syncVuxPersonalFactorReferenceSet_, syncVuxPersonalFactorReference_);
                } else if (item == VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
                    keep(syncVuxComfortFactorReferenceSet_, syncVuxComfortFactorReference_);
                }
            } else if (name == ObjParam::VOMP_SYNC_LF_INIT_REFERENCE_ID) {
                if (item != VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && item != VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
                    continue;
                }
                const std::int32_t id = VornCoreDecimal::parseInt(
                    VornCoreChars::toUtf8(parameter->getCharParameterSecondaryValue()).value_or(""));
                (item == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR ? syncPersonalFactorInitReferenceIds_
                                                            : syncComfortFactorInitReferenceIds_)
                    .push_back(id);
            }
        }
    }
}

}  // namespace vorn
