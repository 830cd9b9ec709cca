// VornLocalFactorControl: the creation of a factor's reference at a server and the entry it takes.

#include "localfactor/lifecycle/VornLocalFactorControl.h"

#include <span>

#include "core/ports/VornCoreExtObjectPort.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "crypto/VornCryptoServices.h"
#include "localfactor/lifecycle/VornLocalFactorControlInternal.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_control_detail;

// ---------------------------------------------------------------- creation

namespace {

// Gives a server its reference for a local factor, or verifies the factor when a usable reference
// already exists. createLocalFactor first tries the direct verification; otherwise
// getNewLocalFactor obtains and checks an entry, and its outcome comes back in two parts, the
// returned exchange and newLocalFactorReturnCode_. That code selects the path: a new personal
// record, a reference added to an existing factor, a placeholder that just carries the lock, or
// nothing stored. A reference is an init secret encrypted under the digest of the factor's secret,
// taken from the current session or from an earlier synchronization. The store lock covers the
// changes to the lists, after which the new reference is synchronized.
bool isComfortItem(VecType item) {
    return item == VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR || item == VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR ||
           item == VecType::AUTH_VECTOR_ITEM_OLD_COMFORT_FACTOR || item == VecType::AUTH_VECTOR_ITEM_REPLICA_COMFORT_FACTOR ||
           item == VecType::AUTH_VECTOR_ITEM_REPLICA_SOCKET_COMFORT_FACTOR;
}

// Together with isComfortItem this splits the requested items into two groups; getNewLocalFactor
// treats an item in neither group as unsupported.
bool isPersonalItem(VecType item) {
    return item == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR || item == VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR ||
           item == VecType::AUTH_VECTOR_ITEM_OLD_PERSONAL_FACTOR || item == VecType::AUTH_VECTOR_ITEM_REPLICA_PERSONAL_FACTOR ||
           item == VecType::AUTH_VECTOR_ITEM_REPLICA_SOCKET_PERSONAL_FACTOR;
}

// Biometric technologies are sorted out first, then the picture keyboard counts as knowledge. What
// remains is possession, so an NFC tag or a Bluetooth device ends there.
ObjParam categoryOf(Tech technology) {
    if (Helpers::isBiometric(technology)) {
        return ObjParam::VOMP_LF_CATEGORY_INHERENT;
    }
    return technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD ? ObjParam(ObjParam::VOMP_LF_CATEGORY_KNOWLEDGE)
                                                                          : ObjParam(ObjParam::VOMP_LF_CATEGORY_POSSESSION);
}

// The factor's init secret from the run's session, under the management object's settings.
Bytes initSecretOf(VornCoreEnginePort& engine, const VornCoreExtObjectProfile* xoProfile, std::int32_t keyBits) {
    const VornCoreEngine* full = fullEngine(engine);
    // The session key can be read from the full engine only, so without one no init secret can be
    // derived.
    if (full == nullptr) {
        unsupported();
    }
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& p = xoProfile != nullptr ? *xoProfile : defaults;
    return VornCoreMath::doLfInitSecret(full->getPrimarySessionKey(), p.getLocalFactorHmacAlgorithm().value_or(""),
                                        p.getLocalFactorCoding().value_or(""), keyBits);
}

}  // namespace

// Returns where the reference stands, as factor index and provider index, along with the status.
// The paths that store no usable reference return a result with just the status set.
VornLocalFactorIndex VornLocalFactorControl::createLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                               std::int32_t extObjectIndex, VornObjectParameter method,
                                                               AuthVectorType item, VornObjectParameter linkAction) {
    VornCoreRunPort& core = engine.getVornCore();
    // The factor data are brought up to date before the test for a direct verification reads them.
    // The weak pointer yields a null pointer if the identity is not held by a shared pointer.
    core.doUpdateLocalFactor(idRecord.weak_from_this().lock());
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    // Verifies against an existing reference instead of creating one. It serves the early exit
    // below and the case of a personal factor given in place of a comfort factor.
    auto direct = [&](ObjParam usedMethod) {
        const RetCode code = verifyLocalFactor(idRecord, engine, usedMethod, false, true);
        engine.getExtObjects().setAutoVerifyLocalFactorInit(true);
        VornLocalFactorIndex result = main_.getLocalFactorIndexByMethod(usedMethod, idRecord.getSpid());
        // VORN_RC_UNKNOWN becomes OK in the result and adds no status to the output. Any other
        // code, OK included, goes into both.
        if (code == RetCode::VORN_RC_UNKNOWN) {
            result.setStatus(RetCode::VORN_RC_OK);
        } else {
            result.setStatus(code);
            output.addStatusParameter(ObjParam::VO_PROF_LF_STATUS, code);
        }
        return result;
    };
    if (canLocalFactorBeVeryfied(idRecord, item, engine)) {
        return direct(method);
    }
    const auto entry = getNewLocalFactor(engine, idRecord, item);
    // The code is read right after the call that sets it, since it is passed through a member
    // rather than in the entry.
    const RetCode code = newLocalFactorReturnCode_;
    const OptChars spid = spidLf(engine);
    const auto xoProfile = idRecord.getExtObjectProfile(extObjectIndex);
    const auto xoRecord = idRecord.getExtObjectRecord(extObjectIndex);
    const OptChars objectName = xoRecord ? xoRecord->getObjectName() : std::nullopt;
    const std::optional<EOPTypeName> objectType = xoProfile ? xoProfile->getExtObjectType() : std::nullopt;
    const std::int32_t bufferTime = xoProfile ? xoProfile->getLfBufferTime() : 0;
    const bool refresh = xoProfile && xoProfile->isLocalFactorBufferRefreshEnabled();
    // This refers into the entry and is used by the lambdas below; the shared pointer held in this
    // method keeps it valid until the return.
    const OptBytes& secret = entry->getLocalFactorSecret();
    // The factor's id is part of the encryption, so the id passed here must be the one of the
    // record that will hold the reference.
    auto encrypt = [&](const OptBytes& init, const std::optional<std::string>& lfId) {
        return VornCoreMath::getLocalEncryptMessage(init, secret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                                                    profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits,
                                                    profile.getLocalFactorCoding(), utf8(lfId));
    };
    auto freshReference = [&](const std::optional<std::string>& lfId) {
        WipedBytes init(initSecretOf(engine, xoProfile.get(), keyBits));
        return encrypt(init.value, lfId);
    };
    auto newProvider = [&](VecType providerItem, Tech technology) {
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setVoName(objectName);
        provider->setExtObjectType(objectType);
        provider->setAuthVectorType(providerItem);
        provider->setLocalFactorType(technology);
        return provider;
    };
    // Shared ending of the successful paths. It must run after the record and provider are in the
    // list, because the synchronization is given their indexes.
    auto finish = [&](VecType resultItem, std::int32_t lfIndex, std::int32_t providerIndex) {
        VornLocalFactorIndex result;
        result.setAuthVectorItem(resultItem);
        result.setLocalFactorIndex(lfIndex);
        result.setLocalFactorMethodAttribute(method);
        result.setProviderIndex(providerIndex);
        result.setStatus(code);
        main_.getSynchro().doSynchronizeNewLf(lfIndex, providerIndex, result, core.getEngine(), linkAction);
        // An off-line reference is made from the same secret, but only when the run has a full
        // engine.
        if (VornCoreEngine* full = fullEngine(engine)) {
            full->newOffLineAuthReference(idRecord, secret);
        }
        output.addActionParameter(categoryOf(entry->getLocalFactorTechnologyIndex()));
        return result;
    };
    auto nothing = [&] {
        VornLocalFactorIndex result;
        result.setStatus(code);
        return result;
    };

    // A new entry comes with OK when no personal factor existed before, so a whole record is
    // created here and not just a provider.
    if (code == RetCode::VORN_RC_OK && entry->getIsNew()) {
        // The user's first personal factor.
        auto record = std::make_shared<VornLocalFactorBaseRecord>();
        record->setLfId(entry->getLfId());
        record->setLfDisplayName(entry->getLfDisplayName());
        record->setLocalFactorTechnologyIndex(entry->getLocalFactorTechnologyIndex());
        record->setLfInternalId(entry->getLfInternalId());
        auto provider = newProvider(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, entry->getLocalFactorTechnologyIndex());
        provider->setReferenceAuthValue(freshReference(entry->getLfId()));
        provider->setReferenceId(getLastId(initPersonalFactorReferenceId_));
        provider->setSpid(spid);
        provider->setLocalFactorBufferTime(bufferTime);
        provider->setLocalFactorBufferRefreshEnabled(refresh);
        // During a revocation the provider also takes the revocation's time stamp.
        if (main_.isLfRevocation()) {
            provider->setNewReferenceTimeStamp(main_.getLfRevocationTimeStamp());
        }
        auto lock = std::make_shared<VornLocalFactorTimeLock>();
        // A first factor has no earlier lock state to take over, so its time lock is made from the
        // object's profile; the paths for existing factors derive it from their record.
        lock->createTimeLock(xoProfile.get());
        provider->setTimeLock(std::move(lock));
        record->addSpRecord(std::move(provider), false);
        std::int32_t lfIndex = NOT_FOUND;
        {
            const auto guard = main_.lockStore();
            const auto memory = main_.getCurrentLfMemRecord();
            if (!memory) {
                unsupported();
            }
            memory->getLFRecord().push_back(record);
            // The index is taken under the same lock as the append. A list that was empty has size
            // 1 afterwards, which gives index 0.
            lfIndex = static_cast<std::int32_t>(memory->getLFRecord().size()) - 1;
            auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
            tmp->setLocalFactorTechnologyIndex(record->getLocalFactorTechnologyIndex());
            // During a revocation the secret stays in the temporary record, confirmed and marked
            // for several uses.
            if (main_.isLfRevocation() && secret) {
                tmp->setLocalFactorSecret(std::span<const std::uint8_t>(*secret),
                                          entry->getLocalFactorTechnologyIndex(), LocalFactorIndex::PERSONAL_FACTOR);
                tmp->confirmLf();
                tmp->setMultiUse(true);
            }
            memory->getTmpLfRecord().push_back(std::move(tmp));
        }
        // The record was built with a single provider, so its index is 0.
        return finish(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, lfIndex, 0);
    }

    if (code == RetCode::VORN_RC_OK) {
        // An existing factor, proved elsewhere, gets a reference here.
        if (isComfortItem(item) && entry->getLfType() == LocalFactorIndex::PERSONAL_FACTOR &&
            canLocalFactorBeVeryfied(idRecord, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, engine)) {
            // The user gave the personal factor where a comfort factor was asked for, and this
            // server already has a reference for it. That reference is verified and no new one is
            // created; the buffered secret is marked for repeated use before the verification.
            main_.setLocalFactorBufferMultiuse(main_.getPersonalFactorIndex());
            VornLocalFactorIndex result = direct(ObjParam::VOMP_USE_PERSONAL_FACTOR);
            main_.getUtils().setPersonalFactorSubstitutesComfortFactor(true);
            return result;
        }
        std::int32_t lfIndex = main_.getLfRecordByName(entry->getLfId());
        // The kind of reference follows the factor the user presented, not the item that was asked
        // for. A comfort request answered with the personal factor thus yields a personal
        // reference.
        VecType usedItem = VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
        if (entry->getLfType() == LocalFactorIndex::COMFORT_FACTOR) {
            usedItem = VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR;
        } else if (entry->getLfType() != LocalFactorIndex::PERSONAL_FACTOR) {
            unsupported();
        }
        const auto record = main_.getLfRecordAt(lfIndex);
        if (!record) {
            unsupported();
        }
        const bool personalEntry = entry->getLfType() == LocalFactorIndex::PERSONAL_FACTOR;
        // Picks the list from which the reference id is taken. A method that names the personal
        // factor decides by itself; otherwise the flag does.
        auto idFor = [&](bool personalIndex) {
            if (method == ObjParam::VOMP_USE_PERSONAL_FACTOR || personalIndex) {
                return getLastId(initPersonalFactorReferenceId_);
            }
            return getLastId(initComfortFactorReferenceId_);
        };
        std::shared_ptr<VornLocalFactorProviderRecord> existing;
        std::int32_t existingIndex = NOT_FOUND;
        {
            const auto guard = main_.lockStore();
            existing = record->getSpRecordBySpid(spid, usedItem);
            existingIndex = record->getSpRecordIndexBySpid(spid, usedItem);
        }
        if (existing) {
            // An entry for this server and kind is renewed in place, so the factor does not get a
            // second one. Lock and reference are computed before the store lock is taken.
            auto lock = main_.getNewTimeLock(*record, idRecord);
            const OptBytes reference = freshReference(entry->getLfId());
            const auto guard = main_.lockStore();
            existing->setTimeLock(std::move(lock));
            existing->setReferenceAuthValue(reference);
            existing->setReferenceId(idFor(personalEntry));
            return finish(usedItem, lfIndex, existingIndex);
        }
        auto provider = newProvider(usedItem, entry->getLocalFactorTechnologyIndex());
        OptBytes reference;
        // If a synchronization has already delivered an init secret of this kind, that one is used
        // and its ids replace the current ones. Reference and id belong together, so the swap must
        // come before idFor reads the list.
        if (usedItem == VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && syncVuxPersonalFactorReferenceSet_) {
            // A copy goes into the holder, so that the member keeps its value when the holder
            // ends.
            WipedBytes init(copyOf(syncVuxPersonalFactorReference_));
            reference = encrypt(init.value, entry->getLfId());
            initPersonalFactorReferenceId_ = syncPersonalFactorInitReferenceIds_;
        } else if (usedItem == VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR && syncVuxComfortFactorReferenceSet_) {
            WipedBytes init(copyOf(syncVuxComfortFactorReference_));
            reference = encrypt(init.value, entry->getLfId());
            initComfortFactorReferenceId_ = syncComfortFactorInitReferenceIds_;
        }
        if (isComfortItem(usedItem)) {
            if (personalEntry) {
                if (!syncPersonalFactorInitReferenceIds_.empty()) {
                    initPersonalFactorReferenceId_ = syncPersonalFactorInitReferenceIds_;
                }
                usedItem = VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
                provider->setAuthVectorType(usedItem);
            } else if (lfIndex == main_.getPersonalFactorIndex()) {
                unsupported();
            }
        }
        // No synchronized init secret was taken above, so the reference is derived from the
        // current session.
        if (!reference) {
            reference = freshReference(entry->getLfId());
        }
        provider->setReferenceAuthValue(reference);
        provider->setReferenceId(idFor(lfIndex == main_.getPersonalFactorIndex()));
        provider->setSpid(spid);
        provider->setLocalFactorBufferTime(bufferTime);
        provider->setLocalFactorBufferRefreshEnabled(refresh);
        provider->setTimeLock(main_.getNewTimeLock(*record, idRecord));
        std::int32_t providerIndex = NOT_FOUND;
        {
            const auto guard = main_.lockStore();
            record->addSpRecord(std::move(provider), false);
            // The new provider is expected at the end of the list: with two providers before, the
            // size is 3 and the index 2.
            providerIndex = static_cast<std::int32_t>(record->getSpRecordList().size()) - 1;
        }
        return finish(usedItem, lfIndex, providerIndex);
    }

    if (code == RetCode::VORN_RC_KO || code == RetCode::VORN_RC_LLF) {
        // The server keeps a record without a reference, so that its lock is kept.
        const std::int32_t lfIndex = main_.getLfRecordByName(entry->getLfId());
        const auto record = main_.getLfRecordAt(lfIndex);
        if (record) {
            bool has = false;
            {
                const auto guard = main_.lockStore();
                // An existing entry for this server already carries a lock, so no placeholder is
                // needed beside it.
                has = record->getSpRecordBySpid(spid, item) != nullptr;
                const LocalFactorIndex kind = entry->getLfType();
                // When a comfort factor was asked for but the personal factor or an undetermined
                // one was given, an entry of the personal kind counts as well.
                if (!has && isComfortItem(item) &&
                    (kind == LocalFactorIndex::PERSONAL_FACTOR || kind == LocalFactorIndex::UNKNOWN)) {
                    has = record->getSpRecordBySpid(spid, VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) != nullptr;
                }
            }
            if (!has) {
                auto provider = newProvider(item, entry->getLocalFactorTechnologyIndex());
                provider->setVuxUrl(core.getVuxUrl());
                // The placeholder has NOT_FOUND as its reference id and no reference value; what
                // it holds for later is the time lock set below.
                provider->setReferenceId(NOT_FOUND);
                provider->setSpid(spid);
                provider->setLocalFactorBufferTime(bufferTime);
                provider->setLocalFactorBufferRefreshEnabled(refresh);
                provider->setTimeLock(main_.getNewTimeLock(*record, idRecord));
                const auto guard = main_.lockStore();
                record->addSpRecord(std::move(provider), false);
            }
        }
        return nothing();
    }
    // With these codes no list is changed, and the caller gets just the status.
    if (code == RetCode::VORN_RC_ULF || code == RetCode::VORN_RC_NAU || code == RetCode::VORN_RC_ULT || code == RetCode::VORN_RC_DLI ||
        code == RetCode::VORN_RC_NLF) {
        return nothing();
    }
    unsupported();
}

// Obtains the factor for a new reference and checks it against what is already known. The verdict
// is left in newLocalFactorReturnCode_, and each return path sets it first; the exchange carries
// the id, kind and secret the caller needs to store the reference.
std::shared_ptr<VornLocalFactorExchange> VornLocalFactorControl::getNewLocalFactor(VornCoreEnginePort& engine,
                                                                                   VornCoreIdRecord& idRecord,
                                                                                   AuthVectorType item) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const OptChars spid = spidLf(engine);
    const auto pf = getPersonalFactor();
    // Common exit when the user gives no new factor. It makes an empty entry if there is none, so
    // the caller can use the pointer without a test.
    auto refused = [&](std::shared_ptr<VornLocalFactorExchange> entry) {
        newLocalFactorReturnCode_ = RetCode::VORN_RC_NAU;
        if (!entry) {
            entry = std::make_shared<VornLocalFactorExchange>();
        }
        entry->setReturnCode(RetCode::VORN_RC_NAU);
        return entry;
    };
    // Replaces the entered secret by its digest in the entry itself, so the code after it handles
    // the digest. It returns false if no digest came out.
    auto digestInto = [&](VornLocalFactorExchange& entry) {
        WipedBytes digest(VornCoreMath::getLocalFactorSecret(entry.getLocalFactorSecret(),
                                                             profile.getLocalFactorHashMethod().value_or("")));
        entry.setLocalFactorSecret(digest.value);
        return digest.value.has_value();
    };
    // Without a personal factor there is nothing to verify against: the user sets one up, and it
    // gets a fresh id.
    if (!pf) {
        const std::string id = VornCryptoServices::generateUUID();
        auto entry = main_.getNewPersonalFactor();
        if (!entry || entry->getReturnCode() == RetCode::VORN_RC_NAU) {
            return refused(entry);
        }
        entry->setIsNew(true);
        entry->setLfId(id);
        // A code other than OK or a missing digest is reported as VORN_RC_NAU, so a half-made
        // factor does not reach the creation.
        if (entry->getReturnCode() != RetCode::VORN_RC_OK || !digestInto(*entry)) {
            return refused(entry);
        }
        newLocalFactorReturnCode_ = RetCode::VORN_RC_OK;
        return entry;
    }
    auto result = std::make_shared<VornLocalFactorExchange>();
    result->setLfId(pf->getLfId());
    result->setIsNew(false);
    const std::int32_t lfIndex = main_.getLfRecordByName(result->getLfId());
    // A locked factor ends the call before the buffer or the user is asked. The result already
    // holds the factor's id, with which the caller finds the record for a placeholder.
    if (isLfLocked(idRecord, lfIndex, true)) {
        main_.displayLfIsLocked(spid, lfIndex);
        setLfIsLocked(idRecord, engine, item, main_.getReferenceId(lfIndex, spid, true));
        newLocalFactorReturnCode_ = RetCode::VORN_RC_LLF;
        return result;
    }
    std::shared_ptr<VornLocalFactorExchange> entry;
    // Puts the digest into the temporary record at the given index for later requests. Without a
    // secret or a temporary record it does nothing.
    auto buffer = [&](const VornLocalFactorExchange& given, std::int32_t position, LocalFactorIndex kind) {
        const OptBytes& secret = given.getLocalFactorSecret();
        if (const auto tmp = main_.getTmpRecordAt(position); tmp && secret) {
            tmp->setLocalFactorSecret(std::span<const std::uint8_t>(*secret), given.getLocalFactorTechnologyIndex(),
                                      kind);
        }
    };
    if (isPersonalItem(item)) {
        // The buffer is tried first, within the buffer time that applies to this server, so the
        // user is not asked again while it lasts.
        entry = utils.getLocalFactorSecretFromBuffer(ObjParam::VOMP_USE_PERSONAL_FACTOR,
                                                     main_.getLocalFactorBufferTime(lfIndex, spid));
        if (!entry) {
            entry = main_.getPersonalFactor(main_.getLfRecordAt(lfIndex), lfIndex);
            if (!entry) {
                unsupported();
            }
            entry->setLfType(LocalFactorIndex::PERSONAL_FACTOR);
            entry->setLfId(pf->getLfId());
            entry->setIsNew(false);
            if (entry->getReturnCode() != RetCode::VORN_RC_OK) {
                // The entry failed, so the result goes back with the id of the personal factor but
                // without a secret.
                newLocalFactorReturnCode_ = entry->getReturnCode();
                return result;
            }
            // Digesting happens only for a freshly entered secret. What the buffer holds was
            // stored after this step, and a second digest would not match.
            digestInto(*entry);
            buffer(*entry, lfIndex, LocalFactorIndex::PERSONAL_FACTOR);
        }
    } else if (isComfortItem(item)) {
        const std::int32_t c = main_.getComfortFactorIndex();
        entry = utils.getLocalFactorSecretFromBuffer(ObjParam::VOMP_USE_COMFORT_FACTOR,
                                                     main_.getLocalFactorBufferTime(lfIndex, spid));
        if (!entry) {
            // Without a comfort factor the personal factor is requested at once. With one, both
            // records are passed, and the user may answer with either.
            entry = c == NOT_FOUND ? main_.getPersonalFactor(main_.getLfRecordAt(lfIndex), lfIndex)
                                   : main_.getComfortFactor(main_.getLfRecordAt(c), main_.getPersonalFactorRecord(), c,
                                                            main_.getPersonalFactorIndex());
            if (!entry) {
                unsupported();
            }
            // The technology of the answer shows which factor was used: the picture keyboard means
            // the personal one, which then gives the entry its kind and its id.
            const bool personal =
                entry->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
            const auto named = personal ? pf : main_.getLfRecordAt(c);
            entry->setLfType(personal ? LocalFactorIndex::PERSONAL_FACTOR : LocalFactorIndex::COMFORT_FACTOR);
            entry->setLfId(named ? named->getLfId() : std::nullopt);
            entry->setIsNew(false);
            if (personal) {
                utils.setPersonalFactorSubstitutesComfortFactor(true);
            }
            if (entry->getReturnCode() != RetCode::VORN_RC_OK) {
                newLocalFactorReturnCode_ = entry->getReturnCode();
                return result;
            }
            digestInto(*entry);
            // The index is looked up by the entry's id, since the entry may belong to either
            // factor.
            buffer(*entry, main_.getLfRecordByName(entry->getLfId()), entry->getLfType());
            const Tech technology = entry->getLocalFactorTechnologyIndex();
            if (Helpers::isBiometric(technology)) {
                const auto tmp = main_.getTmpRecordAt(main_.getTmpComfortFactorIndex());
                if (tmp && entry->isBioVerificationOk()) {
                    tmp->setBiometricLocalFactor(technology);
                    auto& locks = main_.getTimeLock();
                    // The index is checked against the lock list before use, as c may be NOT_FOUND
                    // or lie beyond the list. A biometric pass on the device then clears that
                    // factor's failure count.
                    if (c >= 0 && static_cast<std::size_t>(c) < locks.size() && locks[static_cast<std::size_t>(c)]) {
                        locks[static_cast<std::size_t>(c)]->clearSpFailureCount();
                    }
                }
                engine.getActionOutputRecord().addActionParameter(ObjParam::VOMP_LF_CATEGORY_INHERENT);
            }
        }
    } else {
        unsupported();
    }
    result->setLocalFactorTechnologyIndex(entry->getLocalFactorTechnologyIndex());
    result->setLfType(entry->getLfType());
    result->setLfId(entry->getLfId());
    result->setLfDisplayName(entry->getLfDisplayName());
    // The kind decides how the entry is proved: biometric by the device's verdict, another comfort
    // factor through the request for a reference, the personal factor by a secondary verification.
    if (entry->getLfType() == LocalFactorIndex::COMFORT_FACTOR) {
        if (Helpers::isBiometric(entry->getLocalFactorTechnologyIndex())) {
            // Only the device's own pass counts.
            newLocalFactorReturnCode_ = entry->isBioVerificationOk() ? RetCode::VORN_RC_OK : RetCode::VORN_RC_KO;
            result->setBioVerificationOk(entry->isBioVerificationOk());
            // The biometric path returns without copying a secret into the result.
            return result;
        }
        // Besides verifying the entry, this call writes the request for a comfort-factor reference
        // into the run's output.
        newLocalFactorReturnCode_ = addTheComfortFactor(engine, lfIndex, *entry);
    } else {
        const OptBytes& secret = entry->getLocalFactorSecret();
        const VornLocalFactorUtils::SecretView view =
            secret ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret)) : std::nullopt;
        VornCoreRunEngine& runEngine = engine.getVornCore().getEngine();
        newLocalFactorReturnCode_ = utils.secondaryVerifyLocalFactor(view, lfIndex, nullptr, &runEngine, &runEngine);
    }
    // The secret is handed over even if the verification failed; the caller goes by the return
    // code and encrypts a reference with it only when that is OK.
    result->setLocalFactorSecret(entry->getLocalFactorSecret());
    return result;
}

}  // namespace vorn
