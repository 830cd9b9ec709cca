// VornLocalFactorControl: the verification of a factor at a server and its locks.

#include "localfactor/lifecycle/VornLocalFactorControl.h"

#include <algorithm>
#include <span>

#include "core/protocol/VornCoreAuthVector.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/ports/VornCoreLocalLink.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/protocol/VornCoreTextCoding.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "localfactor/lifecycle/VornLocalFactorControlInternal.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_control_detail;

// ---------------------------------------------------------------- verification

std::int32_t VornLocalFactorControl::getLastId(const Ids& ids) {
    std::int32_t last = NOT_FOUND;
    for (const std::int32_t id : ids) {
        last = std::max(last, id);
    }
    return last;
}

void VornLocalFactorControl::setSyncVuxPersonalFactorReference(const OptBytes& value, const Ids& ids) {
    syncVuxPersonalFactorReferenceSet_ = value.has_value();
    syncVuxPersonalFactorReference_.reset();
    if (value) {
        syncVuxPersonalFactorReference_.emplace(std::span<const std::uint8_t>(*value));
    }
    syncPersonalFactorInitReferenceIds_ = ids;
}

void VornLocalFactorControl::setSyncVuxComfortFactorReference(const OptBytes& value, const Ids& ids) {
    syncVuxComfortFactorReferenceSet_ = value.has_value();
    syncVuxComfortFactorReference_.reset();
    if (value) {
        syncVuxComfortFactorReference_.emplace(std::span<const std::uint8_t>(*value));
    }
    syncComfortFactorInitReferenceIds_ = ids;
}

VornReturnCode VornLocalFactorControl::verifyLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                         VornObjectParameter method, bool skipLockCheck,
                                                         bool initNewReferences) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    VornCoreRunPort& core = engine.getVornCore();
    if (!skipLockCheck && !initNewReferences) {
        core.doUpdateLocalFactor(idRecord.weak_from_this().lock());
    }
    const OptChars spid = idRecord.getSpid();
    const VornLocalFactorIndex index = main_.getLocalFactorIndexByMethod(method, spid);
    if (index.getLocalFactorIndex() == NOT_FOUND) {
        return RetCode::VORN_RC_ALF;
    }
    AuthVectorType item = index.getAuthVectorItem();
    const std::int32_t lfIndex = index.getLocalFactorIndex();
    const bool comfort = index.getLocalFactorMethodAttribute() == ObjParam::VOMP_USE_COMFORT_FACTOR;
    if (lfIndex < 0 || lfIndex >= static_cast<std::int32_t>(main_.getCurrentLfRecord().size())) {
        if (core.getOutVersion() >= 8 || core.getSecondaryOutVersion() > 7) {
            unsupported();
        }
        return RetCode::VORN_RC_ALF;
    }
    // The lock is checked before anyone is asked for the factor.
    if (!skipLockCheck && isLfLocked(idRecord, lfIndex, initNewReferences)) {
        main_.displayLfIsLocked(spid, lfIndex);
        setLfIsLocked(idRecord, engine, item, main_.getReferenceId(lfIndex, spid, true));
        return RetCode::VORN_RC_LLF;
    }
    const OptChars runSpid = spidLf(engine);
    std::shared_ptr<VornLocalFactorExchange> entry;
    if (comfort) {
        entry = utils.getComfortFactorSecret(lfIndex, main_.getPersonalFactorIndex(),
                                             main_.getLocalFactorBufferTime(lfIndex, runSpid));
        if (entry && entry->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
            item = VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
            utils.setPersonalFactorSubstitutesComfortFactor(true);
            initNewReferences = false;
        }
    } else {
        entry = utils.getPersonalFactorSecret(lfIndex, main_.getLocalFactorBufferTime(lfIndex, runSpid));
    }
    if (!entry) {
        return RetCode::VORN_RC_NAU;  // a prompt without a result is a factor not given
    }
    if (entry->getReturnCode() != RetCode::VORN_RC_OK) {
        return entry->getReturnCode();
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    const Tech technology = entry->getLocalFactorTechnologyIndex();
    if (Helpers::isBiometric(technology)) {
        output.addActionParameter(ObjParam::VOMP_LF_CATEGORY_INHERENT);
        // Only the device's own "passed" makes a biometric factor good.
        if (entry->isBioVerificationOk()) {
            auto& locks = main_.getTimeLock();
            if (static_cast<std::size_t>(lfIndex) < locks.size() && locks[static_cast<std::size_t>(lfIndex)]) {
                locks[static_cast<std::size_t>(lfIndex)]->clearSpFailureCount();
            }
            return RetCode::VORN_RC_OK;
        }
        return RetCode::VORN_RC_KO;
    }
    output.addActionParameter(technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD
                                  ? ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE
                                  : ObjParam::VOMP_LF_CATEGORY_POSSESSION);
    if (isNewComfortFactor(idRecord, lfIndex, *entry)) {
        return addTheComfortFactor(engine, lfIndex, *entry);
    }
    const OptBytes& secret = entry->getLocalFactorSecret();
    const bool personalForComfort = comfort && technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
    const std::int32_t chosenIndex = personalForComfort ? main_.getPersonalFactorIndex() : lfIndex;
    const auto chosen = personalForComfort ? main_.getPersonalFactorRecord() : main_.getLfRecordAt(lfIndex);
    WipedBytes reference(main_.getReferenceValue(chosenIndex, spid));
    if (!reference.value || !chosen) {
        unsupported();
    }
    std::int32_t referenceId = main_.getReferenceId(chosenIndex, spid, false);
    const std::int32_t out = core.getOutVersion();
    const std::int32_t secondary = core.getSecondaryOutVersion();
    if ((out < 6 && secondary == 0) || (out == 0 && secondary < 6)) {
        referenceId = 0;
    }
    if (referenceId == NOT_FOUND) {
        unsupported();
    }
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    WipedBytes value;
    try {
        value.value = VornCoreMath::getLocalDecryptMessage(
            reference.value, secret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
            profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
            utf8(chosen->getLfId()));
        if (!value.value) {
            unsupported();
        }
    } catch (const std::exception&) {
        // Nothing tells a failed opening apart: the server gets other bytes and decides.
        value.value = VornCoreMath::getSpareLocalDecryptMessage(keyBits / 8);
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(item);
    vector->setAuthValue(value.value);
    vector->setSecondaryIndex(referenceId);
    engine.addInputAuthVector(std::move(vector));
    engine.getExtObjects().setAutoVerifyLocalFactorInit(true);
    auto* full = dynamic_cast<VornCoreEngine*>(&engine);
    if (item == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && full != nullptr) {
        full->prepareOffLineAuthReference(idRecord, secret);
    }
    if (utils.isLfReferenceChange()) {
        // The record whose reference was opened: the personal factor when it answered for the comfort factor.
        return utils.doLfReferenceChange(idRecord, engine, chosenIndex, referenceId, *entry, value.value);
    }
    if (initNewReferences) {
        const auto record = main_.getLfRecordAt(lfIndex);
        auto renew = [&](const std::optional<SecureBytes>& init, const Ids& ids) {
            WipedBytes plain(copyOf(init));
            const OptBytes encrypted = VornCoreMath::getLocalEncryptMessage(
                plain.value, secret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(record->getLfId()));
            const auto guard = main_.lockStore();
            if (const auto provider = record->getSpRecordBySpid(spid, item)) {
                provider->setReferenceAuthValue(encrypted);
                provider->setNewReferenceId(getLastId(ids));
            }
        };
        if (record && item == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && syncVuxPersonalFactorReferenceSet_) {
            renew(syncVuxPersonalFactorReference_, syncPersonalFactorInitReferenceIds_);
        } else if (record && item == VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR && syncVuxComfortFactorReferenceSet_) {
            renew(syncVuxComfortFactorReference_, syncComfortFactorInitReferenceIds_);
        }
    }
    return RetCode::VORN_RC_UNKNOWN;
}

bool VornLocalFactorControl::canLocalFactorBeVeryfied(VornCoreIdRecord& idRecord, AuthVectorType item,
                                                      VornCoreEnginePort& engine) {
    const OptChars spid = idRecord.getSpid();
    const VornLocalFactorIndex index = main_.getLocalFactorIndexByAuthVector(item, spid);
    if (index.getLocalFactorIndex() == NOT_FOUND) {
        return false;
    }
    const auto record = main_.getLfRecordAt(index.getLocalFactorIndex());
    if (!record) {
        return false;
    }
    VornLocalFactorMain::LfRecords::value_type::element_type::SpRecords providers;
    {
        const auto guard = main_.lockStore();
        providers = record->getSpRecordList();
    }
    for (const auto& provider : providers) {
        if (provider->getSpid() != spid || !provider->getReferenceAuthValue()) {
            continue;
        }
        if (!initPersonalFactorReferenceId_.empty() && item == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
            const auto& ids = initPersonalFactorReferenceId_;
            if (std::find(ids.begin(), ids.end(), provider->getReferenceId()) != ids.end()) {
                return true;
            }
            const VornCoreLocalLink* link = engine.getExtObjects().getLocalLink();
            const ObjParam action = link ? link->getAction() : ObjParam(ObjParam::VOMP_UNKNOWN);
            if (action == ObjParam::VOMP_PRIMARY_REPLICA || action == ObjParam::VOMP_SECONDARY_REPLICA ||
                action == ObjParam::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA || action == ObjParam::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA ||
                engine.getVornCore().wasDirectInit()) {
                main_.getUtils().removeTheVuxLfs(spid);
                return false;
            }
            unsupported();
        }
    }
    if (item != VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        return false;
    }
    const std::int32_t p = main_.getPersonalFactorIndex();
    const std::int32_t c = main_.getComfortFactorIndex();
    const auto personal = main_.getPersonalFactorRecord();
    const auto comfortRecord = main_.getLfRecordAt(c);
    if (personal && comfortRecord && personal->getAlternativeLf() == c && comfortRecord->getAlternativeLf() == p) {
        return true;
    }
    const VornLocalFactorIndex pf = main_.getLocalFactorIndexByAuthVector(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, spid);
    const auto pfRecord = main_.getLfRecordAt(pf.getLocalFactorIndex());
    if (!pfRecord) {
        return false;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : pfRecord->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getReferenceAuthValue()) {
            return !initPersonalFactorReferenceId_.empty() &&
                   provider->getReferenceId() == getLastId(initPersonalFactorReferenceId_);
        }
    }
    return false;
}

bool VornLocalFactorControl::isLfLocked(VornCoreIdRecord& idRecord, std::int32_t lfIndex, bool tolerant) {
    if (main_.getPersonalFactorIndex() == NOT_FOUND) {
        return false;
    }
    const auto tmp = main_.getTmpRecordAt(lfIndex);
    if (tmp && tmp->isMultiUse()) {
        return false;
    }
    const auto record = main_.getLfRecordAt(lfIndex);
    if (!record) {
        return false;
    }
    const OptChars spid = idRecord.getSpid();
    const OptChars home = main_.getMyHomeVuxSpid();
    const OptChars current = main_.getEngine().getSpidLf();
    const bool oneLess = main_.isImplicitFailureCounted();
    std::shared_ptr<VornLocalFactorTimeLock> lock;
    {
        const auto guard = main_.lockStore();
        for (const auto& provider : record->getSpRecordList()) {
            if (provider->getSpid() == spid) {
                if (!provider->getTimeLock()) {
                    provider->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
                }
                lock = provider->getTimeLock();
                break;
            }
        }
    }
    if (!lock) {
        lock = main_.getNewTimeLock(*record, idRecord);
    }
    const auto guard = main_.lockStore();
    return lock->isLocked(oneLess, *record, current, home, tolerant);
}

void VornLocalFactorControl::setLfIsLocked(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                           AuthVectorType item, std::int32_t referenceId) {
    const auto& security = idRecord.getSecurityProfile();
    const std::string coding = security && security->getSignatureCodingName()
                                   ? *security->getSignatureCodingName()
                                   : std::string("UTF-8");
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(item);
    vector->setAuthValue(VornCoreTextCoding::encode(RetCode(RetCode::VORN_RC_LLF).getValue(), coding));
    vector->setSecondaryIndex(referenceId);
    engine.addInputAuthVector(std::move(vector));
}

}  // namespace vorn
