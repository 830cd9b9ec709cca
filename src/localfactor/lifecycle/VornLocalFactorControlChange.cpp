// VornLocalFactorControl: the settings' questions, the change of the personal factor and its recovery.

#include "localfactor/lifecycle/VornLocalFactorControl.h"

#include <span>
#include <utility>
#include <vector>

#include "core/protocol/VornCoreAuthVector.h"
#include "localfactor/lifecycle/VornLocalFactorControlInternal.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_control_detail;

// Finds the personal factor, answers whether a comfort factor exists or may be added, and swaps
// the personal factor's secret for a new one. The change runs in stages: prove the old secret,
// obtain the new one, prepare each server reference aside, renew the off-line references, then
// write the results into the shared record and synchronize them. The order matters, because until
// the off-line stage a failure can simply return, and from there on it needs the saved copies. The
// factor list is shared state, so the record and its providers are read and written under the
// store lock, while the cryptography runs outside it.
std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorControl::getPersonalFactor() {
    for (const auto& record : main_.getCurrentLfRecord()) {
        // The first record that is not a replica wins, so the personal factor has to stand before
        // its comfort factor; new comfort factors are appended at the end of the list, which keeps
        // it so.
        if (record && record->getLocalFactorTechnologyIndex() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
            return record;
        }
    }
    return nullptr;
}

bool VornLocalFactorControl::isAvailablePersonalFactor() {
    return !main_.isEmptyLf() && main_.hasCurrentUser() && !main_.getCurrentLfRecord().empty() &&
           main_.getPersonalFactorIndex() != VornLocalFactorMain::NOT_FOUND;
}

bool VornLocalFactorControl::isAvailableComfortFactor() {
    // A comfort factor is a second record linked from the personal one, so with a single record
    // the link need not be read.
    if (!isAvailablePersonalFactor() || main_.getCurrentLfRecord().size() < 2) {
        return false;
    }
    return main_.getPersonalFactorRecord()->getAlternativeLf() != VornLocalFactorMain::NOT_FOUND;
}

bool VornLocalFactorControl::allowAddComfortFactor() {
    const auto personal = getPersonalFactor();
    // A negative link means that no comfort factor is attached yet. With a link to record 1, for
    // example, the answer is false.
    return personal && personal->getAlternativeLf() < 0 &&
           personal->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
}

VornReturnCode VornLocalFactorControl::changePersonalFactor() {
    main_.cleanLocalFactorBufferMultiuse();
    const auto personal = getPersonalFactor();
    if (!personal) {
        return RetCode::VORN_RC_NTD;
    }
    VornLocalFactorExchange current;
    current.setIsNew(false);
    current.setLfId(personal->getLfId());
    current.setLocalFactorTechnologyIndex(personal->getLocalFactorTechnologyIndex());
    current.setLfDisplayName(personal->getLfDisplayName());
    const RetCode rc = changeTheLocalFactor(current);
    // The loop stops at the first server id that has a record, so the final update runs at most
    // once. It and the store synchronization run whatever rc says.
    for (const auto& spid : main_.getSxSpid()) {
        if (const auto record = main_.findRecord(spid)) {
            main_.finalLfUpdate(record);
            break;
        }
    }
    main_.syncStore();
    return rc;
}

VornReturnCode VornLocalFactorControl::changeTheLocalFactor(const VornLocalFactorExchange& current) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    const std::int32_t index = main_.getLfRecordByName(current.getLfId());
    // The lock is checked before the user is asked for anything, so a locked factor costs no
    // attempt.
    if (main_.isLfLockedByAnySp()) {
        return RetCode::VORN_RC_LLF;
    }
    utils.updateLfFromHomeVux();
    main_.cleanCurrentTmpLfRecord();
    const auto entry = utils.getPersonalFactorSecret(index, main_.getLocalFactorBufferTime(index));
    if (!entry) {
        return RetCode::VORN_RC_NAU;
    }
    if (entry->getReturnCode() != RetCode::VORN_RC_OK) {
        return entry->getReturnCode();
    }
    // The old secret is needed past its verification: it opens the server references and the
    // off-line ones further down.
    WipedBytes oldSecret(entry->getLocalFactorSecret());
    {
        const VornLocalFactorUtils::SecretView view =
            oldSecret.value ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*oldSecret.value))
                            : std::nullopt;
        // Whatever the reason for the failed verification, the caller sees a wrong factor.
        if (utils.secondaryVerifyLocalFactor(view, index, nullptr, nullptr, nullptr) != RetCode::VORN_RC_OK) {
            return RetCode::VORN_RC_WLF;
        }
    }
    // The new factor is requested after the old one has been proved; a cancelled or failed entry
    // leaves the stored data as it was.
    const auto fresh = main_.getNewPersonalFactor();
    if (!fresh || fresh->getReturnCode() != RetCode::VORN_RC_OK) {
        return RetCode::VORN_RC_NAU;
    }
    fresh->setIsNew(true);
    // The factor keeps its id. The id also goes into the encryption of the references, so a new
    // one would no longer match the record.
    fresh->setLfId(current.getLfId());
    WipedBytes newSecret(VornCoreMath::getLocalFactorSecret(fresh->getLocalFactorSecret(),
                                                            profile.getLocalFactorHashMethod().value_or("")));
    if (!newSecret.value) {
        return RetCode::VORN_RC_NAU;
    }
    const auto record = main_.getLfRecordAt(index);
    if (!record) {
        unsupported();
    }
    // Every reference is opened and closed again first; nothing changes unless all of them do.
    std::vector<std::shared_ptr<VornLocalFactorProviderRecord>> providers;
    {
        // The list is copied under the lock, and the loop below works on the copy without holding
        // it.
        const auto guard = main_.lockStore();
        providers = record->getSpRecordList();
    }
    std::vector<OptBytes> renewed;
    for (const auto& provider : providers) {
        try {
            WipedBytes init(VornCoreMath::getLocalDecryptMessage(
                provider->getReferenceAuthValue(), oldSecret.value, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(record->getLfId())));
            if (!init.value) {
                unsupported();
            }
            // Results are collected in provider order, so renewed[k] belongs to providers[k]. If
            // the second of three fails, one result is dropped and no provider has been touched.
            renewed.push_back(VornCoreMath::getLocalEncryptMessage(
                init.value, newSecret.value, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(record->getLfId())));
        } catch (const std::exception&) {
            return RetCode::VORN_RC_ERR;
        }
    }
    // The off-line references follow; should one fail, those already renewed go back.
    std::vector<std::pair<std::shared_ptr<VornCoreIdRecord>, VornCoreIdRecord::AuthVectors>> kept;
    try {
        for (const auto& entryId : main_.findSpids().value_or(std::vector<VornCoreVuxIdRecord>{})) {
            const auto identity = main_.findRecord(entryId.getSpid());
            if (!identity) {
                continue;
            }
            VornCoreIdRecord::AuthVectors copy;
            for (const auto& vector : identity->getOffLineBuffer()) {
                // The vectors themselves are copied, not just their pointers, so a change made in
                // place cannot reach the saved copy.
                copy.push_back(vector ? std::make_shared<VornCoreAuthVector>(*vector) : nullptr);
            }
            // The copy is stored before the renewal starts, so an identity that fails halfway is
            // restored along with the earlier ones.
            kept.emplace_back(identity, std::move(copy));
            identity->recryptOffLineAuthReference(&main_, oldSecret.value, newSecret.value);
        }
    } catch (const std::exception&) {
        for (auto& [identity, buffer] : kept) {
            identity->setOffLineBuffer(std::move(buffer));
        }
        return RetCode::VORN_RC_ERR;
    }
    {
        // From here on there is only assignment under one lock, so another holder of the lock sees
        // either the old factor or the new one, not a mixture.
        const auto guard = main_.lockStore();
        record->setLocalFactorTechnologyIndex(fresh->getLocalFactorTechnologyIndex());
        record->setLfDisplayName(fresh->getLfDisplayName());
        record->setLfInternalId(fresh->getLfInternalId());
        for (std::size_t k = 0; k < providers.size(); ++k) {
            providers[k]->setReferenceAuthValue(renewed[k]);
        }
    }
    const RetCode synchronized = main_.getSynchro().doSynchronizeChangedLf(index);
    // Nothing to do at the synchronization counts as success, since the local change is already
    // complete.
    return synchronized == RetCode::VORN_RC_NTD ? RetCode(RetCode::VORN_RC_OK) : synchronized;
}

VornReturnCode VornLocalFactorControl::recoverPersonalFactor() {
    return main_.getUtils().doRecoverPersonalFactor(true, {});
}

}  // namespace vorn
