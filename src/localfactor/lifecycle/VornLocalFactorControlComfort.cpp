// VornLocalFactorControl: adding and removing comfort factors and their references at the servers.

#include "localfactor/lifecycle/VornLocalFactorControl.h"

#include <span>

#include "core/convertors/VornCoreDecimal.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "crypto/VornCryptoServices.h"
#include "localfactor/lifecycle/VornLocalFactorControlInternal.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "vocabulary/client/IdRecordStatusType.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

using namespace localfactor_control_detail;

// ---------------------------------------------------------------- comfort factors

namespace {

// Links a second, more convenient factor to the personal one and takes it away again, together
// with the references servers hold for it. Adding first proves the personal factor; a Bluetooth
// device or NFC tag then gets one reference per reachable server through nested runs, while other
// technologies get a record on the device without providers. The two records point at each other
// by list index, which removal uses to find the pair. A second path puts the request into a run
// already in progress: the engine overload of addTheComfortFactor remembers the entry, and
// finishAddTheComfortFactor must follow once the answer has arrived. Lists are read and changed
// under the store lock, which is not held during communication.
VornCoreActionRecord comfortAction(VornObjectMethod method) {
    VornCoreActionRecord action;
    action.setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    action.setAction(method);
    return action;
}

// The reference id a server gave a new comfort-factor reference; "unsupported" without one.
std::int32_t comfortReferenceId(const VornCoreActionRecord& answer) {
    // One parameter carries two values: its primary value names the kind of reference and its
    // secondary value the id. A comfort-factor kind with a secondary value of "12" gives 12;
    // another kind or a lacking id ends as unsupported.
    const auto item = answer.getStringActionParameter(ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    if (!item || AuthVectorType::create(*item) != VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        unsupported();
    }
    const auto id = answer.getStringSecondaryActionParameter(ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    if (!id) {
        unsupported();
    }
    return VornCoreDecimal::parseInt(*id);
}

}  // namespace

// Decides whether a factor needs references at the servers. The two technologies named here do; a
// factor for which this is false gets a record without providers when it is added.
bool VornLocalFactorControl::isDualVerificationComfortFactor(const VornLocalFactorExchange& exchange) {
    const Tech t = exchange.getLocalFactorTechnologyIndex();
    return t == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE || t == Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG;
}

// Builds the comfort factor's entry for one server without attaching it; the caller adds it to the
// record. The lock source is the factor whose time lock state the new entry starts from: the
// personal factor when adding through nested runs, the comfort factor when finishing a request in
// the current run.
std::shared_ptr<VornLocalFactorProviderRecord> VornLocalFactorControl::newComfortProvider(
    VornCoreIdRecord& identity, const VornLocalFactorBaseRecord& personal, const VornLocalFactorBaseRecord& comfort,
    Tech technology, const OptBytes& sessionKey, const OptBytes& secret, std::int32_t referenceId,
    const VornLocalFactorBaseRecord& lockSource) {
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_VERIFY_LF, &identity);
    const auto xoProfile = identity.getExtObjectProfile(k);
    // Stands in when the identity has no profile for the management object, so the reads below
    // need no null check.
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& xo = xoProfile ? *xoProfile : defaults;
    auto provider = std::make_shared<VornLocalFactorProviderRecord>();
    {
        const auto guard = main_.lockStore();
        // The object name and type come from the personal factor's entry at the same server.
        // Without such an entry both stay unset.
        if (const auto own = personal.getSpRecordBySpid(identity.getSpid(), VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)) {
            provider->setVoName(own->getVoName());
            provider->setExtObjectType(own->getExtObjectType());
        }
    }
    provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    provider->setLocalFactorType(technology);
    // The init secret is derived from the session with this server, so the key passed in has to
    // come from the run in which the server created the reference.
    WipedBytes init(VornCoreMath::doLfInitSecret(sessionKey, xo.getLocalFactorHmacAlgorithm().value_or(""),
                                                 xo.getLocalFactorCoding().value_or(""), keyBits));
    // The init secret is stored encrypted under the comfort factor's own secret and bound to the
    // comfort record's id. Opening it later takes the same secret, id and profile settings.
    provider->setReferenceAuthValue(VornCoreMath::getLocalEncryptMessage(
        init.value, secret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
        profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
        utf8(comfort.getLfId())));
    provider->setReferenceId(referenceId);
    provider->setSpid(identity.getSpid());
    provider->setVuxUrl(identity.getVuxUrl());
    provider->setLocalFactorBufferTime(xo.getLfBufferTime());
    provider->setLocalFactorBufferRefreshEnabled(xo.isLocalFactorBufferRefreshEnabled());
    provider->setTimeLock(main_.getNewTimeLock(lockSource, identity));
    return provider;
}

// Wraps the actual adding for the settings: it describes the personal factor as an existing one,
// reduces the result to what the user can act on, and saves the store on success.
VornReturnCode VornLocalFactorControl::addComfortFactor(VornCoreRunPort& core) {
    main_.cleanLocalFactorBufferMultiuse();
    const auto personal = getPersonalFactor();
    if (!personal) {
        return RetCode::VORN_RC_NTD;
    }
    VornLocalFactorExchange exchange;
    exchange.setIsNew(false);
    exchange.setLfId(personal->getLfId());
    exchange.setLocalFactorTechnologyIndex(personal->getLocalFactorTechnologyIndex());
    exchange.setLfDisplayName(personal->getLfDisplayName());
    const RetCode rc = addTheComfortFactor(exchange, core);
    if (rc == RetCode::VORN_RC_LLF || rc == RetCode::VORN_RC_SCE) {
        return rc;  // the user learns why: locked, or no server reachable
    }
    // Other failures are merged into one code. A wrong personal factor, which arrives as
    // VORN_RC_KO, and an existing link, which arrives as VORN_RC_NTD, both leave here as
    // VORN_RC_NAU.
    if (rc != RetCode::VORN_RC_OK) {
        return RetCode::VORN_RC_NAU;  // nothing added (already linked included)
    }
    auto& asked = main_.getUtils().getSecondaryLfVerifiedVuxList();
    // An empty list skips the final update, but the store is still synchronized, because the new
    // record already stands in the list.
    if (!asked.empty()) {
        if (const auto record = main_.findRecord(VornCoreChars::fromUtf8(std::string_view(asked.front())))) {
            main_.finalLfUpdate(record);
        }
    }
    main_.syncStore();
    return RetCode::VORN_RC_OK;
}

// Proves the personal factor, lets the user pick a comfort factor and links the two records. Each
// failure returns before the linking at the end, so the personal record does not point at a factor
// that was not created.
VornReturnCode VornLocalFactorControl::addTheComfortFactor(const VornLocalFactorExchange& personalExchange,
                                                           VornCoreRunPort& core) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const std::int32_t index = main_.getLfRecordByName(personalExchange.getLfId());
    if (main_.isLfLockedByAnySp()) {
        return RetCode::VORN_RC_LLF;
    }
    main_.cleanCurrentTmpLfRecord();
    const auto entry = utils.getPersonalFactorSecret(index, main_.getLocalFactorBufferTime(index));
    if (!entry) {
        // The member keeps the exact outcome of the personal factor's check, while the return
        // value may be coarser: a failed verification below returns VORN_RC_KO whatever the member
        // holds.
        primaryBioLfVerification_ = RetCode::VORN_RC_NAU;
        return RetCode::VORN_RC_NAU;
    }
    if (entry->getReturnCode() != RetCode::VORN_RC_OK) {
        primaryBioLfVerification_ = entry->getReturnCode();
        return entry->getReturnCode();
    }
    {
        // The inner block ends the life of the personal secret before the user is asked for the
        // new factor, which does not need it.
        WipedBytes secret(entry->getLocalFactorSecret());
        main_.cleanCurrentTmpLfRecord();
        const VornLocalFactorUtils::SecretView view =
            secret.value ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret.value))
                         : std::nullopt;
        primaryBioLfVerification_ = utils.secondaryVerifyLocalFactor(view, index, nullptr, nullptr, &core.getEngine());
    }
    if (primaryBioLfVerification_ != RetCode::VORN_RC_OK) {
        return RetCode::VORN_RC_KO;
    }
    const auto personal = main_.getLfRecordAt(index);
    if (!personal) {
        return RetCode::VORN_RC_NAU;
    }
    // Both NOT_FOUND and -1 stand for no link. Any other value means a comfort factor is already
    // attached, and a second one is refused.
    if (personal->getAlternativeLf() != NOT_FOUND && personal->getAlternativeLf() != -1) {
        return RetCode::VORN_RC_NTD;
    }
    const auto technologies = main_.getAvailableComfortFactorTechnology();
    if (technologies.empty()) {
        return RetCode::VORN_RC_NAU;  // the device offers none
    }
    const auto fresh = main_.getNewComfortFactor(technologies);
    if (!fresh || fresh->getReturnCode() != RetCode::VORN_RC_OK) {
        return RetCode::VORN_RC_NAU;
    }
    fresh->setLfType(LocalFactorIndex::COMFORT_FACTOR);
    fresh->setIsNew(true);
    if (isDualVerificationComfortFactor(*fresh)) {
        // The call adds the finished record to the list itself, so success here leaves the new
        // record in last place, just as the other branch does.
        const RetCode created = createComfortFactorReferences(*fresh, index, core);
        if (created != RetCode::VORN_RC_OK) {
            return created;
        }
    } else {
        // This record gets no provider. Removal later recognizes a device-only factor by that
        // empty provider list.
        auto record = std::make_shared<VornLocalFactorBaseRecord>();
        record->setLfId(VornCryptoServices::generateUUID());
        record->setLfDisplayName(fresh->getLfDisplayName());
        record->setLocalFactorTechnologyIndex(fresh->getLocalFactorTechnologyIndex());
        // Each factor record has a temporary record at the same index. Both are appended under one
        // lock, as otherwise index lookups would drift apart.
        auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        tmp->setLocalFactorTechnologyIndex(fresh->getLocalFactorTechnologyIndex());
        const auto guard = main_.lockStore();
        const auto memory = main_.getCurrentLfMemRecord();
        if (!memory) {
            unsupported();
        }
        memory->getLFRecord().push_back(std::move(record));
        memory->getTmpLfRecord().push_back(std::move(tmp));
    }
    const auto guard = main_.lockStore();
    const auto records = main_.getCurrentLfRecord();
    // The link relies on the new record being the last. With the personal factor at 0 and one
    // record added, the size is 2, so the personal factor gets 1 and the comfort factor gets 0.
    const auto last = static_cast<std::int32_t>(records.size()) - 1;
    personal->setAlternativeLf(last);
    records.back()->setAlternativeLf(index);
    return RetCode::VORN_RC_OK;
}

// Asks each server that knows the personal factor for a comfort-factor reference and gathers the
// answers in a record that stays outside the list until the end. One accepted reference is enough:
// if one of three servers cannot be reached and two accept, the record is kept with two providers.
VornReturnCode VornLocalFactorControl::createComfortFactorReferences(const VornLocalFactorExchange& exchange,
                                                                     std::int32_t personalIndex,
                                                                     VornCoreRunPort& core) {
    const auto personal = main_.getLfRecordAt(personalIndex);
    if (!personal) {
        unsupported();
    }
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    auto record = std::make_shared<VornLocalFactorBaseRecord>();
    record->setLfId(VornCryptoServices::generateUUID());
    record->setLfDisplayName(exchange.getLfDisplayName());
    record->setLocalFactorTechnologyIndex(exchange.getLocalFactorTechnologyIndex());
    WipedBytes secret(VornCoreMath::getLocalFactorSecret(exchange.getLocalFactorSecret(),
                                                         profile.getLocalFactorHashMethod().value_or("")));
    std::vector<OptChars> spids;
    {
        // The server ids are copied first, so that the lock is not held while the servers are
        // contacted.
        const auto guard = main_.lockStore();
        for (const auto& provider : personal->getSpRecordList()) {
            spids.push_back(provider->getSpid());
        }
    }
    bool unreachable = false;
    for (const OptChars& spid : spids) {
        const auto identity = core.getMemory().findRecord(spid, core.getIndex());
        // Without a stored identity or an address the server cannot be contacted; it is passed
        // over and does not count as unreachable.
        if (!identity || !identity->getVuxUrl()) {
            continue;
        }
        try {
            const VornCoreRunPort::ActionRecords actions{
                std::make_shared<VornCoreActionRecord>(comfortAction(VornObjectMethod::VOM_CREATE_COMFORT_FACTOR_REFERENCE))};
            // A separate nested run per server gives each reference its own session, whose key
            // goes into the provider below.
            const std::unique_ptr<VornCoreRunPort> nested = core.newVornCore();
            nested->secondaryVuxCommunication(&core.getEngine(), *identity->getVuxUrl(), spid, &actions, 0, true,
                                              false);
            VornCoreEnginePort& engine = VornCoreEnginePort::of(nested->getEngine());
            const std::int32_t referenceId = comfortReferenceId(*engine.getActionInputRecord());
            // The session key is available from the full engine type only; with another engine an
            // empty key is passed on.
            const auto* full = dynamic_cast<const VornCoreEngine*>(&nested->getEngine());
            auto provider = newComfortProvider(*identity, *personal, *record, exchange.getLocalFactorTechnologyIndex(),
                                               full ? full->getPrimarySessionKey() : OptBytes(), secret.value,
                                               referenceId, *personal);
            record->addSpRecord(std::move(provider), false);
        } catch (const std::exception& error) {
            // Only a communication failure lets the loop go on to the next server. Other errors
            // leave the method, and the record has not entered the list by then.
            if (!Helpers::isSecondaryCommunicationError(error)) {
                throw;
            }
            unreachable = true;
        }
    }
    // A possession factor without any accepted reference could never be verified: it is not kept.
    if (record->getSpRecordList().empty()) {
        // The code tells the two empty outcomes apart: at least one communication failure gives
        // VORN_RC_SCE, otherwise there was no server to ask and it is VORN_RC_NAU.
        return unreachable ? RetCode::VORN_RC_SCE : RetCode::VORN_RC_NAU;
    }
    const auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        unsupported();
    }
    // The record and its temporary partner are appended together, which keeps their indexes equal
    // and makes this record the last, as the caller expects.
    memory->getLFRecord().push_back(record);
    auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
    tmp->setLocalFactorTechnologyIndex(record->getLocalFactorTechnologyIndex());
    memory->getTmpLfRecord().push_back(std::move(tmp));
    return RetCode::VORN_RC_OK;
}

// Tells whether this server still lacks a reference for the given factor. The answer is false for
// technologies that need none and for an unknown index.
bool VornLocalFactorControl::isNewComfortFactor(VornCoreIdRecord& idRecord, std::int32_t lfIndex,
                                                const VornLocalFactorExchange& entry) {
    if (!isDualVerificationComfortFactor(entry)) {
        return false;
    }
    const auto record = main_.getLfRecordAt(lfIndex);
    if (!record) {
        return false;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == idRecord.getSpid()) {
            // An entry with a reference value means the factor is known here. An entry without one
            // is not treated as new but ends as unsupported.
            if (provider->getReferenceAuthValue()) {
                return false;
            }
            unsupported();
        }
    }
    return true;
}

// Starts the creation within the current run: it verifies the secret, writes the request into the
// outgoing action record and notes what finishAddTheComfortFactor will need when the answer comes.
VornReturnCode VornLocalFactorControl::addTheComfortFactor(VornCoreEnginePort& engine, std::int32_t lfIndex,
                                                           const VornLocalFactorExchange& entry) {
    const OptBytes& secret = entry.getLocalFactorSecret();
    const VornLocalFactorUtils::SecretView view =
        secret ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret)) : std::nullopt;
    VornCoreRunEngine& runEngine = engine.getVornCore().getEngine();
    // The verification has to succeed before the request is written; otherwise the output record
    // and the pending state stay untouched.
    if (main_.getUtils().secondaryVerifyLocalFactor(view, lfIndex, nullptr, &runEngine, nullptr) != RetCode::VORN_RC_OK) {
        return RetCode::VORN_RC_KO;
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    output.setAction(VornObjectMethod::VOM_CREATE_COMFORT_FACTOR_REFERENCE);
    addedComfortFactorIndex_ = lfIndex;
    // The entry is copied because it is needed after this call, when the caller's object may be
    // gone.
    addedComfortFactorExchange_ = std::make_shared<VornLocalFactorExchange>(entry);
    addedComfortFactorPending_ = true;
    return RetCode::VORN_RC_OK;
}

// Completes a request noted by the engine overload of addTheComfortFactor. When nothing is pending
// or the answer holds no comfort-factor item, it returns quietly, so it may be called for runs
// that did not ask for a reference.
void VornLocalFactorControl::finishAddTheComfortFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    if (!addedComfortFactorPending_ || !addedComfortFactorExchange_) {
        return;
    }
    const auto answer = engine.getActionInputRecord();
    const auto item = answer->getStringActionParameter(ObjParam::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    // The kind is tested here first, because comfortReferenceId would treat a differing answer as
    // unsupported instead of leaving quietly.
    if (!item || AuthVectorType::create(*item) != VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        return;
    }
    const auto comfort = main_.getLfRecordAt(addedComfortFactorIndex_);
    if (!comfort) {
        return;
    }
    // The way back to the personal factor is the link in the record, so the two must have been
    // linked before.
    const auto personal = main_.getLfRecordAt(comfort->getAlternativeLf());
    if (!personal) {
        return;  // nothing to take the server's object from
    }
    const VornCoreEngine* full = fullEngine(engine);
    // The provider is built completely before the lock is taken, which leaves just the append
    // under it.
    auto provider = newComfortProvider(idRecord, *personal, *comfort,
                                       addedComfortFactorExchange_->getLocalFactorTechnologyIndex(),
                                       full ? full->getPrimarySessionKey() : OptBytes(),
                                       addedComfortFactorExchange_->getLocalFactorSecret(), comfortReferenceId(*answer),
                                       *comfort);
    const auto guard = main_.lockStore();
    comfort->addSpRecord(std::move(provider), false);
}

// Looks for linked pairs, revokes the references of the comfort factor and deletes its record.
// Local removal goes ahead even if a server fails; that failure is then the return value.
VornReturnCode VornLocalFactorControl::removeComfortFactor(VornCoreRunPort& core) {
    main_.cleanLocalFactorBufferMultiuse();
    bool removed = false;
    RetCode failure = RetCode::VORN_RC_OK;
    // The count runs from the last index down to 0, so a size of 2 visits 1 and then 0. With the
    // personal factor at 0 and its comfort factor at 1, the first step sees the link from the
    // wrong side and skips it; the second removes record 1.
    for (auto i = static_cast<std::int32_t>(main_.getCurrentLfRecord().size()); i-- > 0;) {
        const auto record = main_.getLfRecordAt(i);
        if (!record) {
            continue;
        }
        const std::int32_t a = record->getAlternativeLf();
        // The lookup comes before the test for a negative index, and the condition below rejects
        // both a negative link and a link without a record.
        const auto comfort = main_.getLfRecordAt(a);
        if (a < 0 || !comfort) {
            continue;
        }
        bool providers = false;
        VecType item = VecType::AUTH_VECTOR_UNUSED;
        {
            const auto guard = main_.lockStore();
            providers = !comfort->getSpRecordList().empty();
            if (providers) {
                item = comfort->getSpRecord(0)->getAuthVectorType();
            }
        }
        const Tech technology = comfort->getLocalFactorTechnologyIndex();
        if (!providers) {
            // A biometric factor lives on the device only; a possession factor
            // that never got a reference has nothing to revoke either.
            if (technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
                // A picture-keyboard factor without providers is the personal factor, reached
                // through its comfort factor's link, and must stay.
                continue;
            }
            if (!Helpers::isBiometric(technology) && technology != Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE &&
                technology != Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG) {
                unsupported();
            }
        } else if (item == VecType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
            // The servers are asked while the record still exists, since its provider list names
            // the servers to contact.
            const RetCode rc = removeComfortFactorReferences(a, core);
            if (failure == RetCode::VORN_RC_OK) {
                failure = rc;
            }
        } else {
            continue;  // the personal factor, seen from its comfort factor
        }
        // The link is cut before the record goes, so the personal factor is not left pointing at
        // an index that is gone or taken by another record.
        record->setAlternativeLf(NOT_FOUND);
        main_.removeFactorRecord(a);
        removed = true;
    }
    if (const auto record = core.getEngine().getActIdRecord()) {
        main_.finalLfUpdate(record);
    }
    if (!removed) {
        return RetCode::VORN_RC_KO;
    }
    main_.syncStore();
    // The store has been saved by now, so a code other than OK means that the factor is gone here
    // but a server did not confirm the revocation.
    return failure;
}

// Asks each server listed in the factor's providers to drop its reference. A failure does not stop
// the loop, and the first one is what the caller gets; a missing record counts as success.
VornReturnCode VornLocalFactorControl::removeComfortFactorReferences(std::int32_t comfortIndex,
                                                                     VornCoreRunPort& core) {
    const auto record = main_.getLfRecordAt(comfortIndex);
    if (!record) {
        return RetCode::VORN_RC_OK;
    }
    std::vector<OptChars> spids;
    {
        const auto guard = main_.lockStore();
        for (const auto& provider : record->getSpRecordList()) {
            spids.push_back(provider->getSpid());
        }
    }
    RetCode first = RetCode::VORN_RC_OK;
    for (const OptChars& spid : spids) {
        const auto identity = core.getMemory().findRecord(spid, core.getIndex());
        if (!identity || identity->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON || !identity->getVuxUrl()) {
            continue;  // a server the user no longer uses keeps nothing to revoke for us
        }
        try {
            const VornCoreRunPort::ActionRecords actions{
                std::make_shared<VornCoreActionRecord>(comfortAction(VornObjectMethod::VOM_REMOVE_COMFORT_FACTOR_REFERENCE))};
            const std::unique_ptr<VornCoreRunPort> nested = core.newVornCore();
            nested->secondaryVuxCommunication(&core.getEngine(), *identity->getVuxUrl(), spid, &actions, 0, false,
                                              true);
            const RetCode status = nested->getEngine().getStatusVorn();
            // VORN_RC_UNKNOWN is not counted as a failure. If the statuses are UNKNOWN, an error
            // and then another error, the first error is returned.
            if (first == RetCode::VORN_RC_OK && status != RetCode::VORN_RC_OK && status != RetCode::VORN_RC_UNKNOWN) {
                first = status;
            }
        } catch (const std::exception& error) {
            if (!Helpers::isSecondaryCommunicationError(error)) {
                throw;
            }
            if (first == RetCode::VORN_RC_OK) {
                // An unreachable server is noted unless an earlier failure was, and the remaining
                // servers are still asked.
                first = RetCode::VORN_RC_SCE;
            }
        }
    }
    return first;
}

}  // namespace vorn
