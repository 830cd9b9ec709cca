/*
 * Proves, creates, links, changes and revokes the user's local factors, working on the factor
 * store behind main_. A factor record holds provider records per server (spid), whose reference is
 * an init secret encrypted under the factor's secret; proving a factor opens that reference and
 * sends the result as an auth vector for the server to judge. Creation goes through
 * getNewLocalFactor, which leaves its verdict in newLocalFactorReturnCode_, then stores a
 * reference and hands the indexes to the synchronizer. A comfort factor and its personal factor
 * name each other by record index, so the order of the records matters throughout.
 */
#include "localfactor/VornLocalFactorControl.h"

#include <algorithm>
#include <limits>

#include "core/VornCoreActionParameter.h"
#include "core/VornCoreActionRecord.h"
#include "core/VornCoreAuthVector.h"
#include "core/VornCoreDecimal.h"
#include "core/VornCoreEngine.h"
#include "core/VornCoreEnginePort.h"
#include "core/VornCoreExObjectPort.h"
#include "core/VornCoreIdRecord.h"
#include "core/VornCoreLocalLink.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreMemory.h"
#include "core/VornCoreRunPort.h"
#include "core/VornCoreSecurityProfile.h"
#include "core/VornCoreTextCoding.h"
#include "core/VornCoreExtObjectProfile.h"
#include "core/VornCoreExtObjectRecord.h"
#include "core/VornLocalFactorBaseRecord.h"
#include "core/VornLocalFactorExchange.h"
#include "core/VornLocalFactorMemRecord.h"
#include "core/VornLocalFactorProviderRecord.h"
#include "core/VornLocalFactorTemporaryBaseRecord.h"
#include "core/VornLocalFactorTimeLock.h"
#include "crypto/VornCryptoServices.h"
#include "localfactor/LocalFactorHelpers.h"
#include "localfactor/VornLocalFactorMain.h"
#include "localfactor/VornLocalFactorSynchronization.h"
#include "localfactor/VornLocalFactorUpdate.h"
#include "localfactor/VornLocalFactorUtils.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/Exception.h"
#include "vocabulary/IdRecordStatusType.h"
#include "vocabulary/VornObjectMethod.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;
using P = VornObjectParameter;
using A = AuthVectorType;
using RC = VornReturnCode;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

using Helpers = LocalFactorHelpers;

// Absent text becomes an empty byte string, not a missing one, so an absent id and an empty id
// give the encryption calls the same input.
OptBytes utf8(const std::optional<std::string>& text) {
    return text ? OptBytes(Bytes(text->begin(), text->end())) : OptBytes(Bytes{});
}

// A copy of a secret for the crypto calls, wiped when it goes.
struct WipedBytes {
    OptBytes value;
    WipedBytes() = default;
    explicit WipedBytes(OptBytes v) : value(std::move(v)) {}
    // Copying is deleted, and the implicit move goes with it, so a holder cannot leave a second
    // buffer behind that nobody wipes. Only value itself is wiped; what a callee copies out of it
    // is the callee's to clear.
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() {
        if (value) {
            SecureBytes::wipe(*value);
        }
    }
};

// An unset secret stays unset, so a caller can still tell it from an empty one. The result is a
// plain buffer outside the protection of SecureBytes, which is why the callers put it straight
// into a WipedBytes.
OptBytes copyOf(const std::optional<SecureBytes>& secret) {
    if (!secret) {
        return std::nullopt;
    }
    return Bytes(secret->view().begin(), secret->view().end());
}

// The spid under which the run keeps its factor data.
OptChars spidLf(const VornCoreEnginePort& engine) {
    // The primary spid wins; the secondary one serves only when there is no primary. The value can
    // still be unset when the engine has neither.
    OptChars spid = engine.getSpid();
    return spid ? spid : engine.getSecSpid();
}

// The new, old and replica variants count as comfort here, which lets creation treat them alike.
// canLocalFactorBeVeryfied is narrower: it compares with the plain comfort item only.
bool isComfortItem(A item) {
    return item == A::AUTH_VECTOR_ITEM_COMFORT_FACTOR || item == A::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR ||
           item == A::AUTH_VECTOR_ITEM_OLD_COMFORT_FACTOR || item == A::AUTH_VECTOR_ITEM_REPLICA_COMFORT_FACTOR ||
           item == A::AUTH_VECTOR_ITEM_REPLICA_SOCKET_COMFORT_FACTOR;
}

bool isPersonalItem(A item) {
    return item == A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR || item == A::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR ||
           item == A::AUTH_VECTOR_ITEM_OLD_PERSONAL_FACTOR || item == A::AUTH_VECTOR_ITEM_REPLICA_PERSONAL_FACTOR ||
           item == A::AUTH_VECTOR_ITEM_REPLICA_SOCKET_PERSONAL_FACTOR;
}

// Biometrics are tested first, the picture keyboard is knowledge, and whatever remains falls under
// possession, so a technology added later lands there unless it gets a case of its own.
P categoryOf(Tech technology) {
    if (Helpers::isBiometric(technology)) {
        return P::VOMP_LF_CATEGORY_INHERENT;
    }
    return technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD ? P(P::VOMP_LF_CATEGORY_KNOWLEDGE)
                                                                          : P(P::VOMP_LF_CATEGORY_POSSESSION);
}

// Null when the port is not a full engine, so test the result before use. The session key and the
// off-line references are reached through the full engine only.
VornCoreEngine* fullEngine(VornCoreEnginePort& engine) { return dynamic_cast<VornCoreEngine*>(&engine); }

}  // namespace

// ---------------------------------------------------------------- verification

std::int32_t VornLocalFactorControl::getLastId(const Ids& ids) {
    // The highest id of the list, wherever it stands: {3, 7, 5} gives 7. An empty list gives
    // NOT_FOUND, which callers store or compare as "no reference id".
    std::int32_t last = NOT_FOUND;
    for (const std::int32_t id : ids) {
        last = std::max(last, id);
    }
    return last;
}

// Flag, secret and ids are replaced together. No value clears the flag and the secret but still
// takes over the ids; a value that is present but empty counts as set.
void VornLocalFactorControl::setSyncVuxPersonalFactorReference(const OptBytes& value, const Ids& ids) {
    syncVuxPersonalFactorReferenceSet_ = value.has_value();
    syncVuxPersonalFactorReference_.reset();
    if (value) {
        syncVuxPersonalFactorReference_.emplace(std::span<const std::uint8_t>(*value));
    }
    syncPersonalFactorInitReferenceIds_ = ids;
}

// The comfort counterpart, kept apart from the personal set because verification and creation
// choose between the two by the item of the factor actually used.
void VornLocalFactorControl::setSyncVuxComfortFactorReference(const OptBytes& value, const Ids& ids) {
    syncVuxComfortFactorReferenceSet_ = value.has_value();
    syncVuxComfortFactorReference_.reset();
    if (value) {
        syncVuxComfortFactorReference_.emplace(std::span<const std::uint8_t>(*value));
    }
    syncComfortFactorInitReferenceIds_ = ids;
}

// Proves a factor as far as the device can and leaves the verdict to the server. For a factor with
// a secret the usual result is VORN_RC_UNKNOWN: the opened reference is in the run as an auth
// vector, and nothing local has said whether it is right. A biometric factor is decided here with
// OK or KO. createLocalFactor calls this with initNewReferences to prove an existing factor and
// re-encrypt its reference in one go.
VornReturnCode VornLocalFactorControl::verifyLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                         VornObjectParameter method, bool skipLockCheck,
                                                         bool initNewReferences) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    VornCoreRunPort& core = engine.getVornCore();
    // createLocalFactor has already run this update before it calls in with initNewReferences, so
    // it is not repeated then. The record arrives as a plain reference; weak_from_this().lock()
    // finds its shared owner and gives null, where shared_from_this() would throw, if there is
    // none.
    if (!skipLockCheck && !initNewReferences) {
        core.doUpdateLocalFactor(idRecord.weak_from_this().lock());
    }
    const OptChars spid = idRecord.getSpid();
    const VornLocalFactorIndex index = main_.getLocalFactorIndexByMethod(method, spid);
    if (index.getLocalFactorIndex() == NOT_FOUND) {
        return RC::VORN_RC_ALF;
    }
    AuthVectorType item = index.getAuthVectorItem();
    const std::int32_t lfIndex = index.getLocalFactorIndex();
    const bool comfort = index.getLocalFactorMethodAttribute() == P::VOMP_USE_COMFORT_FACTOR;
    // The index found for the method may lie outside the current records. An out version of 8 or
    // more, or a secondary one above 7, makes this an error; with 7 and 0 the caller gets
    // VORN_RC_ALF instead.
    if (lfIndex < 0 || lfIndex >= static_cast<std::int32_t>(main_.getCurrentLfRecord().size())) {
        if (core.getOutVersion() >= 8 || core.getSecondaryOutVersion() > 7) {
            Helpers::unsupported();
        }
        return RC::VORN_RC_ALF;
    }
    // The lock is checked before anyone is asked for the factor.
    if (!skipLockCheck && isLfLocked(idRecord, lfIndex, initNewReferences)) {
        main_.displayLfIsLocked(spid, lfIndex);
        // The server is told as well: an auth vector of the expected type goes out with the lock
        // code in place of a factor value.
        setLfIsLocked(idRecord, engine, item, main_.getReferenceId(lfIndex, spid, true));
        return RC::VORN_RC_LLF;
    }
    // The buffer time is looked up under the run's spid, which may be the secondary one, while
    // locks and references use the spid of idRecord. The two can differ, so do not merge them.
    const OptChars runSpid = spidLf(engine);
    std::shared_ptr<VornLocalFactorExchange> entry;
    if (comfort) {
        entry = utils.getComfortFactorSecret(lfIndex, main_.getPersonalFactorIndex(),
                                             main_.getLocalFactorBufferTime(lfIndex, runSpid));
        // The comfort prompt may be answered with the personal factor. The vector is then typed as
        // personal, and the renewal at the end is switched off, because it works on the record at
        // lfIndex, the comfort factor's, and would be run with the personal secret.
        if (entry && entry->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
            item = A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
            utils.setPersonalFactorSubstitutesComfortFactor(true);
            initNewReferences = false;
        }
    } else {
        entry = utils.getPersonalFactorSecret(lfIndex, main_.getLocalFactorBufferTime(lfIndex, runSpid));
    }
    if (!entry) {
        return RC::VORN_RC_NAU;  // a prompt without a result is a factor not given
    }
    if (entry->getReturnCode() != RC::VORN_RC_OK) {
        return entry->getReturnCode();
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    const Tech technology = entry->getLocalFactorTechnologyIndex();
    if (Helpers::isBiometric(technology)) {
        output.addActionParameter(P::VOMP_LF_CATEGORY_INHERENT);
        // Only the device's own "passed" makes a biometric factor good.
        if (entry->isBioVerificationOk()) {
            // The lock list is separate from the records, so the index is checked against its own
            // size and an empty slot is passed over. Nothing but the failure count changes.
            auto& locks = main_.getTimeLock();
            if (static_cast<std::size_t>(lfIndex) < locks.size() && locks[static_cast<std::size_t>(lfIndex)]) {
                locks[static_cast<std::size_t>(lfIndex)]->clearSpFailureCount();
            }
            // A biometric pass ends here, before any reference is opened, and adds no auth vector
            // to the run.
            return RC::VORN_RC_OK;
        }
        return RC::VORN_RC_KO;
    }
    output.addActionParameter(technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD
                                  ? P::VOMP_LF_CATEGORY_KNOWLEDGE
                                  : P::VOMP_LF_CATEGORY_POSSESSION);
    // A device or tag that is linked to the personal factor but has no reference at this server
    // yet is registered first. The answer is then OK or KO from that registration, and no vector
    // is built in this pass.
    if (isNewComfortFactor(idRecord, lfIndex, *entry)) {
        return addTheComfortFactor(engine, lfIndex, *entry);
    }
    const OptBytes& secret = entry->getLocalFactorSecret();
    // When the personal factor answered for the comfort factor, the personal reference has to be
    // opened. With the personal factor at 0 and the comfort factor at 1, lfIndex is 1 but
    // chosenIndex is 0. Record, reference and id must all come from the chosen index, since the
    // record's lfId goes into the decryption.
    const bool personalForComfort = comfort && technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
    const std::int32_t chosenIndex = personalForComfort ? main_.getPersonalFactorIndex() : lfIndex;
    const auto chosen = personalForComfort ? main_.getPersonalFactorRecord() : main_.getLfRecordAt(lfIndex);
    WipedBytes reference(main_.getReferenceValue(chosenIndex, spid));
    if (!reference.value || !chosen) {
        Helpers::unsupported();
    }
    std::int32_t referenceId = main_.getReferenceId(chosenIndex, spid, false);
    const std::int32_t out = core.getOutVersion();
    const std::int32_t secondary = core.getSecondaryOutVersion();
    // Below version 6 the vector carries index 0 instead of the stored id: (5, 0) and (0, 5) give
    // 0, while (6, 0) and (5, 7) keep the id. The replacement comes before the next test, so for
    // those versions a missing id is no error.
    if ((out < 6 && secondary == 0) || (out == 0 && secondary < 6)) {
        referenceId = 0;
    }
    if (referenceId == NOT_FOUND) {
        Helpers::unsupported();
    }
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    WipedBytes value;
    try {
        value.value = VornCoreMath::getLocalDecryptMessage(
            reference.value, secret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
            profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
            utf8(chosen->getLfId()));
        // No result is turned into an exception so that it takes the same way as a decryption that
        // threw: both end with the spare value below.
        if (!value.value) {
            throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
        }
    } catch (const std::exception&) {
        // Nothing tells a failed opening apart: the server gets other bytes and decides.
        value.value = VornCoreMath::getSpareLocalDecryptMessage(keyBits / 8);
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(item);
    vector->setAuthValue(value.value);
    // The secondary index carries the reference id, so the value and the id in one vector must
    // belong to the same provider record.
    vector->setSecondaryIndex(referenceId);
    engine.addInputAuthVector(std::move(vector));
    engine.getExtObjects().setAutoVerifyLocalFactorInit(true);
    auto* full = dynamic_cast<VornCoreEngine*>(&engine);
    // Uses the item as it stands now, so a personal factor given in place of the comfort factor
    // prepares the off-line reference too. A port that is not a full engine skips this.
    if (item == A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && full != nullptr) {
        full->prepareOffLineAuthReference(idRecord, secret);
    }
    // A pending reference change takes over from here and its code becomes the result, so the
    // renewal below is not reached in such a run.
    if (utils.isLfReferenceChange()) {
        // The record whose reference was opened: the personal factor when it answered for the comfort factor.
        return utils.doLfReferenceChange(idRecord, engine, chosenIndex, referenceId, *entry, value.value);
    }
    if (initNewReferences) {
        const auto record = main_.getLfRecordAt(lfIndex);
        // Wraps an init secret received by synchronization under the factor secret just given. The
        // encryption runs before the store is locked, and without a provider record for this spid
        // and item nothing is stored. The lambda uses record unchecked; both conditions below test
        // it before they call.
        auto renew = [&](const std::optional<SecureBytes>& init, const Ids& ids) {
            WipedBytes plain(copyOf(init));
            const OptBytes encrypted = VornCoreMath::getLocalEncryptMessage(
                plain.value, secret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(record->getLfId()));
            const auto guard = main_.lockStore();
            if (const auto provider = record->getSpRecordBySpid(spid, item)) {
                provider->setReferenceAuthValue(encrypted);
                // The id goes into the new-reference field and the current id stays, because the
                // vector sent above still refers to the old reference. With ids {4, 6} the new id
                // is 6.
                provider->setNewReferenceId(getLastId(ids));
            }
        };
        if (record && item == A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && syncVuxPersonalFactorReferenceSet_) {
            renew(syncVuxPersonalFactorReference_, syncPersonalFactorInitReferenceIds_);
        } else if (record && item == A::AUTH_VECTOR_ITEM_COMFORT_FACTOR && syncVuxComfortFactorReferenceSet_) {
            renew(syncVuxComfortFactorReference_, syncComfortFactorInitReferenceIds_);
        }
    }
    // The proof is on its way and undecided. createLocalFactor turns this code into VORN_RC_OK for
    // its own result.
    return RC::VORN_RC_UNKNOWN;
}

// Tells createLocalFactor whether an existing factor can be proved, so that no new reference is
// needed. A personal item qualifies when this server's stored reference id is among the init ids.
// A comfort item qualifies when the personal and comfort records name each other, or when the
// personal reference has the newest init id. This is more than a query: on a mismatch it may
// remove the local factors of the server.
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
        // Only the list is copied, its entries are still the live records. The copy lets the loop
        // call into the engine and the utilities without holding the store lock.
        const auto guard = main_.lockStore();
        providers = record->getSpRecordList();
    }
    for (const auto& provider : providers) {
        if (provider->getSpid() != spid || !provider->getReferenceAuthValue()) {
            continue;
        }
        if (!initPersonalFactorReferenceId_.empty() && item == A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
            const auto& ids = initPersonalFactorReferenceId_;
            // Membership is enough here: with init ids {4, 5}, a stored 4 and a stored 5 both
            // qualify.
            if (std::find(ids.begin(), ids.end(), provider->getReferenceId()) != ids.end()) {
                return true;
            }
            // The stored reference is not one the init ids name. In a replica login or after a
            // direct init, the factors for this server are dropped and false lets the caller
            // create a reference afresh; in other runs the mismatch is an error.
            const VornCoreLocalLink* link = engine.getExtObjects().getLocalLink();
            const P action = link ? link->getAction() : P(P::VOMP_UNKNOWN);
            if (action == P::VOMP_PRIMARY_REPLICA || action == P::VOMP_SECONDARY_REPLICA ||
                action == P::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA || action == P::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA ||
                engine.getVornCore().wasDirectInit()) {
                main_.getUtils().removeTheVuxLfs(spid);
                return false;
            }
            Helpers::unsupported();
        }
    }
    // A personal item that was not settled in the loop ends here, for instance when no init ids
    // were received or the server has no stored reference.
    if (item != A::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        return false;
    }
    const std::int32_t p = main_.getPersonalFactorIndex();
    const std::int32_t c = main_.getComfortFactorIndex();
    const auto personal = main_.getPersonalFactorRecord();
    const auto comfortRecord = main_.getLfRecordAt(c);
    // The link has to hold both ways: with p = 0 and c = 1, record 0 must name 1 and record 1 must
    // name 0. A one-sided link falls through to the check of the personal reference.
    if (personal && comfortRecord && personal->getAlternativeLf() == c && comfortRecord->getAlternativeLf() == p) {
        return true;
    }
    const VornLocalFactorIndex pf = main_.getLocalFactorIndexByAuthVector(A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, spid);
    const auto pfRecord = main_.getLfRecordAt(pf.getLocalFactorIndex());
    if (!pfRecord) {
        return false;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : pfRecord->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getReferenceAuthValue()) {
            // Stricter than the membership test above: only the highest init id counts, so with
            // {4, 5} a stored 5 passes and a stored 4 does not. The first record of this server
            // that has a reference decides.
            return !initPersonalFactorReferenceId_.empty() &&
                   provider->getReferenceId() == getLastId(initPersonalFactorReferenceId_);
        }
    }
    return false;
}

// Asks the time lock that belongs to this server's provider record. Without a personal factor,
// without a record at the index, or with a buffered factor marked for multiple use the answer is
// "not locked", and no lock is consulted. tolerant is handed through to the lock itself.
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
                // The lock made here is stored in the provider record, so the next query for this
                // server meets the same lock and its state.
                if (!provider->getTimeLock()) {
                    provider->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
                }
                lock = provider->getTimeLock();
                break;
            }
        }
    }
    if (!lock) {
        // No provider record for this server yet: the lock is derived from the factor record,
        // serves this query and is not stored here. The call stands between the two guarded
        // sections, so the store is not locked during it.
        lock = main_.getNewTimeLock(*record, idRecord);
    }
    const auto guard = main_.lockStore();
    return lock->isLocked(oneLess, *record, current, home, tolerant);
}

// Answers the server's request for a factor with the code VORN_RC_LLF, encoded as text, where the
// factor value would stand. Item and reference id are those of a normal answer, so the server can
// tell which factor is meant. The text uses the identity's signature coding, or UTF-8 when its
// profile names none.
void VornLocalFactorControl::setLfIsLocked(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                           AuthVectorType item, std::int32_t referenceId) {
    const auto& security = idRecord.getSecurityProfile();
    const std::string coding = security && security->getSignatureCodingName()
                                   ? *security->getSignatureCodingName()
                                   : std::string("UTF-8");
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(item);
    vector->setAuthValue(VornCoreTextCoding::encode(RC(RC::VORN_RC_LLF).getValue(), coding));
    vector->setSecondaryIndex(referenceId);
    engine.addInputAuthVector(std::move(vector));
}

// ---------------------------------------------------------------- creation

namespace {

// The factor's init secret from the run's session, under the management object's settings.
Bytes initSecretOf(VornCoreEnginePort& engine, const VornCoreExtObjectProfile* xoProfile, std::int32_t keyBits) {
    // Only a full engine has the session key the secret is derived from, so any other port is
    // refused.
    const VornCoreEngine* full = fullEngine(engine);
    if (full == nullptr) {
        Helpers::unsupported();
    }
    // Stands in when the identity has no profile for the object. It must be declared before p,
    // which may refer to it until the return.
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& p = xoProfile != nullptr ? *xoProfile : defaults;
    return VornCoreMath::doLfInitSecret(full->getPrimarySessionKey(), p.getLocalFactorHmacAlgorithm().value_or(""),
                                        p.getLocalFactorCoding().value_or(""), keyBits);
}

}  // namespace

// Gives this server a reference for a local factor, in one of three ways. A factor that can
// already be proved is verified and renewed. Otherwise getNewLocalFactor obtains one, and either a
// first personal factor is stored or an existing factor gets a reference for this server. A wrong
// or locked factor leaves at most a provider record without a reference. A refused factor is no
// exception: callers must read the status of the returned index.
VornLocalFactorIndex VornLocalFactorControl::createLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                               std::int32_t extObjectIndex, VornObjectParameter method,
                                                               AuthVectorType item, VornObjectParameter linkAction) {
    VornCoreRunPort& core = engine.getVornCore();
    core.doUpdateLocalFactor(idRecord.weak_from_this().lock());
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    // The way through verifyLocalFactor. VORN_RC_UNKNOWN means that the vector was added, and is
    // reported as OK. Any other code, including the OK of a biometric pass, is also written to the
    // output as the factor status. The index is looked up after the verification, not before.
    auto direct = [&](P usedMethod) {
        const RC code = verifyLocalFactor(idRecord, engine, usedMethod, false, true);
        engine.getExtObjects().setAutoVerifyLocalFactorInit(true);
        VornLocalFactorIndex result = main_.getLocalFactorIndexByMethod(usedMethod, idRecord.getSpid());
        if (code == RC::VORN_RC_UNKNOWN) {
            result.setStatus(RC::VORN_RC_OK);
        } else {
            result.setStatus(code);
            output.addStatusParameter(P::VO_PROF_LF_STATUS, code);
        }
        return result;
    };
    if (canLocalFactorBeVeryfied(idRecord, item, engine)) {
        return direct(method);
    }
    const auto entry = getNewLocalFactor(engine, idRecord, item);
    // The verdict comes through this member and not through the entry, whose own return code is
    // not consulted here. Every branch below works from this copy.
    const RC code = newLocalFactorReturnCode_;
    const OptChars spid = spidLf(engine);
    // Both may be missing; each use below then falls back to no name, no type, buffer time 0 and
    // no refresh.
    const auto xoProfile = idRecord.getExtObjectProfile(extObjectIndex);
    const auto xoRecord = idRecord.getExtObjectRecord(extObjectIndex);
    const OptChars objectName = xoRecord ? xoRecord->getObjectName() : std::nullopt;
    const std::optional<EOPTypeName> objectType = xoProfile ? xoProfile->getExtObjectType() : std::nullopt;
    const std::int32_t bufferTime = xoProfile ? xoProfile->getLfBufferTime() : 0;
    const bool refresh = xoProfile && xoProfile->isLocalFactorBufferRefreshEnabled();
    // A reference into entry, shared by the lambdas below, so entry has to live until the method
    // returns.
    const OptBytes& secret = entry->getLocalFactorSecret();
    auto encrypt = [&](const OptBytes& init, const std::optional<std::string>& lfId) {
        return VornCoreMath::getLocalEncryptMessage(init, secret, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                                                    profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits,
                                                    profile.getLocalFactorCoding(), utf8(lfId));
    };
    // Derives the init secret from the session key of this run. encrypt alone is for init secrets
    // that came by synchronization; in both cases the factor's id enters the encryption, so the id
    // must be final before either is called.
    auto freshReference = [&](const std::optional<std::string>& lfId) {
        WipedBytes init(initSecretOf(engine, xoProfile.get(), keyBits));
        return encrypt(init.value, lfId);
    };
    // Fills only what the three uses share. Reference, reference id, spid, buffer settings and
    // lock are left to the caller and must be set before the record goes into the store.
    auto newProvider = [&](A providerItem, Tech technology) {
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setVoName(objectName);
        provider->setExtObjectType(objectType);
        provider->setAuthVectorType(providerItem);
        provider->setLocalFactorType(technology);
        return provider;
    };
    // Common end of the branches that stored a reference. The synchronizer gets indexes and not
    // records, so the records have to be in the store before this is called. The off-line
    // reference is then built from the same secret, and the category reported is that of the
    // factor really given.
    auto finish = [&](A resultItem, std::int32_t lfIndex, std::int32_t providerIndex) {
        VornLocalFactorIndex result;
        result.setAuthVectorItem(resultItem);
        result.setLocalFactorIndex(lfIndex);
        result.setLocalFactorMethodAttribute(method);
        result.setProviderIndex(providerIndex);
        result.setStatus(code);
        main_.getSynchro().doSynchronizeNewLf(lfIndex, providerIndex, result, core.getEngine(), linkAction);
        if (VornCoreEngine* full = fullEngine(engine)) {
            full->newOffLineAuthReference(idRecord, secret);
        }
        output.addActionParameter(categoryOf(entry->getLocalFactorTechnologyIndex()));
        return result;
    };
    // A result with a status only: no index is set, so the caller must check the status before
    // using the indexes.
    auto nothing = [&] {
        VornLocalFactorIndex result;
        result.setStatus(code);
        return result;
    };

    // The entry is marked new only when getNewLocalFactor found no personal record, so this branch
    // cannot add a second personal factor beside an existing one.
    if (code == RC::VORN_RC_OK && entry->getIsNew()) {
        // The user's first personal factor.
        auto record = std::make_shared<VornLocalFactorBaseRecord>();
        record->setLfId(entry->getLfId());
        record->setLfDisplayName(entry->getLfDisplayName());
        record->setLocalFactorTechnologyIndex(entry->getLocalFactorTechnologyIndex());
        record->setLfInternalId(entry->getLfInternalId());
        auto provider = newProvider(A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, entry->getLocalFactorTechnologyIndex());
        provider->setReferenceAuthValue(freshReference(entry->getLfId()));
        provider->setReferenceId(getLastId(initPersonalFactorReferenceId_));
        provider->setSpid(spid);
        provider->setLocalFactorBufferTime(bufferTime);
        provider->setLocalFactorBufferRefreshEnabled(refresh);
        if (main_.isLfRevocation()) {
            provider->setNewReferenceTimeStamp(main_.getLfRevocationTimeStamp());
        }
        auto lock = std::make_shared<VornLocalFactorTimeLock>();
        // A first factor has no earlier record to derive a lock from, so its lock is set up from
        // the object profile, where the branches below use getNewTimeLock.
        lock->createTimeLock(xoProfile.get());
        provider->setTimeLock(std::move(lock));
        record->addSpRecord(std::move(provider), false);
        std::int32_t lfIndex = NOT_FOUND;
        {
            const auto guard = main_.lockStore();
            const auto memory = main_.getCurrentLfMemRecord();
            if (!memory) {
                Helpers::unsupported();
            }
            // The factor record and its temporary record are added under one guard and at the same
            // position, because code such as isLfLocked reads both lists with one index. In an
            // empty store the size is 1 after the push, which makes the index 0.
            memory->getLFRecord().push_back(record);
            lfIndex = static_cast<std::int32_t>(memory->getLFRecord().size()) - 1;
            auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
            tmp->setLocalFactorTechnologyIndex(record->getLocalFactorTechnologyIndex());
            // During a revocation the secret just entered is kept, confirmed and open to repeated
            // use. finishAddThePersonalFactor needs the secret in a temporary record and gives up
            // without it, and isLfLocked does not consult a lock for a factor marked this way.
            if (main_.isLfRevocation() && secret) {
                tmp->setLocalFactorSecret(std::span<const std::uint8_t>(*secret),
                                          entry->getLocalFactorTechnologyIndex(), LocalFactorIndex::PERSONAL_FACTOR);
                tmp->confirmLf();
                tmp->setMultiUse(true);
            }
            memory->getTmpLfRecord().push_back(std::move(tmp));
        }
        return finish(A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, lfIndex, 0);
    }

    if (code == RC::VORN_RC_OK) {
        // An existing factor, proved elsewhere, gets a reference here.
        if (isComfortItem(item) && entry->getLfType() == LocalFactorIndex::PERSONAL_FACTOR &&
            canLocalFactorBeVeryfied(idRecord, A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, engine)) {
            main_.setLocalFactorBufferMultiuse(main_.getPersonalFactorIndex());
            VornLocalFactorIndex result = direct(P::VOMP_USE_PERSONAL_FACTOR);
            main_.getUtils().setPersonalFactorSubstitutesComfortFactor(true);
            return result;
        }
        std::int32_t lfIndex = main_.getLfRecordByName(entry->getLfId());
        // The item follows the factor that was given, not the one requested: a request for the new
        // comfort factor answered with the personal factor is stored as a personal reference.
        A usedItem = A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
        if (entry->getLfType() == LocalFactorIndex::COMFORT_FACTOR) {
            usedItem = A::AUTH_VECTOR_ITEM_COMFORT_FACTOR;
        } else if (entry->getLfType() != LocalFactorIndex::PERSONAL_FACTOR) {
            Helpers::unsupported();
        }
        const auto record = main_.getLfRecordAt(lfIndex);
        if (!record) {
            Helpers::unsupported();
        }
        const bool personalEntry = entry->getLfType() == LocalFactorIndex::PERSONAL_FACTOR;
        // Reads the id lists when called, not when defined. The code below first replaces those
        // lists with the synchronized ones, so an earlier call would return an id that does not
        // fit the reference.
        auto idFor = [&](bool personalIndex) {
            if (method == P::VOMP_USE_PERSONAL_FACTOR || personalIndex) {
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
        // This server already has a record for the item, so it is renewed in place and keeps its
        // index; adding another would leave two records for one spid and item. Lock and reference
        // are worked out before the guard, which then covers the three changes together.
        if (existing) {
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
        // A synchronized init secret goes before one derived from the session key. Its ids are
        // taken over in the same step, because the server knows the secret under these ids. Where
        // neither flag applies, reference stays empty and a fresh one is made further down.
        if (usedItem == A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && syncVuxPersonalFactorReferenceSet_) {
            WipedBytes init(copyOf(syncVuxPersonalFactorReference_));
            reference = encrypt(init.value, entry->getLfId());
            initPersonalFactorReferenceId_ = syncPersonalFactorInitReferenceIds_;
        } else if (usedItem == A::AUTH_VECTOR_ITEM_COMFORT_FACTOR && syncVuxComfortFactorReferenceSet_) {
            WipedBytes init(copyOf(syncVuxComfortFactorReference_));
            reference = encrypt(init.value, entry->getLfId());
            initComfortFactorReferenceId_ = syncComfortFactorInitReferenceIds_;
        }
        if (isComfortItem(usedItem)) {
            if (personalEntry) {
                if (!syncPersonalFactorInitReferenceIds_.empty()) {
                    initPersonalFactorReferenceId_ = syncPersonalFactorInitReferenceIds_;
                }
                usedItem = A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR;
                provider->setAuthVectorType(usedItem);
            } else if (lfIndex == main_.getPersonalFactorIndex()) {
                Helpers::unsupported();
            }
        }
        // Nothing synchronized for this kind of factor: the init secret comes from this run's
        // session, and the ids are the ones already held.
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
            providerIndex = static_cast<std::int32_t>(record->getSpRecordList().size()) - 1;
        }
        return finish(usedItem, lfIndex, providerIndex);
    }

    if (code == RC::VORN_RC_KO || code == RC::VORN_RC_LLF) {
        // The server keeps a record without a reference, so that its lock is kept.
        const std::int32_t lfIndex = main_.getLfRecordByName(entry->getLfId());
        const auto record = main_.getLfRecordAt(lfIndex);
        if (record) {
            bool has = false;
            {
                const auto guard = main_.lockStore();
                // A record for the same item is enough, with or without a reference, so repeated
                // failures do not pile up records.
                has = record->getSpRecordBySpid(spid, item) != nullptr;
                const LocalFactorIndex kind = entry->getLfType();
                // For a comfort request that was answered with the personal factor, or whose kind
                // is not known, the server's personal record counts too, since it already carries
                // a lock.
                if (!has && isComfortItem(item) &&
                    (kind == LocalFactorIndex::PERSONAL_FACTOR || kind == LocalFactorIndex::UNKNOWN)) {
                    has = record->getSpRecordBySpid(spid, A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) != nullptr;
                }
            }
            if (!has) {
                auto provider = newProvider(item, entry->getLocalFactorTechnologyIndex());
                provider->setVuxUrl(core.getVuxUrl());
                // NOT_FOUND together with the reference value left unset marks a record that only
                // carries the lock. A later success finds this record by spid and item and fills
                // it in.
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
    // These codes leave the store as it is; only the status travels back to the caller.
    if (code == RC::VORN_RC_ULF || code == RC::VORN_RC_NAU || code == RC::VORN_RC_ULT || code == RC::VORN_RC_DLI ||
        code == RC::VORN_RC_NLF) {
        return nothing();
    }
    // Any other code has no defined outcome here. The call does not return, which is why no result
    // follows it.
    Helpers::unsupported();
}

// Obtains the factor for createLocalFactor, from the buffer or by a prompt, and has an existing
// personal factor verified before a reference is built on it. The verdict goes into
// newLocalFactorReturnCode_, which every path sets before it returns. The returned entry is never
// null, and the caller relies on that.
std::shared_ptr<VornLocalFactorExchange> VornLocalFactorControl::getNewLocalFactor(VornCoreEnginePort& engine,
                                                                                   VornCoreIdRecord& idRecord,
                                                                                   AuthVectorType item) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const OptChars spid = spidLf(engine);
    const auto pf = getPersonalFactor();
    // Every failure around a first factor becomes VORN_RC_NAU, whatever the prompt reported, and a
    // missing entry is replaced by an empty one so that the caller can use it unchecked.
    auto refused = [&](std::shared_ptr<VornLocalFactorExchange> entry) {
        newLocalFactorReturnCode_ = RC::VORN_RC_NAU;
        if (!entry) {
            entry = std::make_shared<VornLocalFactorExchange>();
        }
        entry->setReturnCode(RC::VORN_RC_NAU);
        return entry;
    };
    // Puts the digest in place of the entered secret; encryption, buffering and verification work
    // with the digest. It must run once per prompt and before the secret is buffered. A secret
    // taken from the buffer is a digest already and is not put through this again.
    auto digestInto = [&](VornLocalFactorExchange& entry) {
        WipedBytes digest(VornCoreMath::getLocalFactorSecret(entry.getLocalFactorSecret(),
                                                             profile.getLocalFactorHashMethod().value_or("")));
        entry.setLocalFactorSecret(digest.value);
        return digest.value.has_value();
    };
    if (!pf) {
        const std::string id = VornCryptoServices::generateUUID();
        auto entry = main_.getNewPersonalFactor();
        if (!entry || entry->getReturnCode() == RC::VORN_RC_NAU) {
            return refused(entry);
        }
        entry->setIsNew(true);
        // The id enters the encryption of every reference of this factor, so it is fixed before
        // the first one is made. changeTheLocalFactor keeps it too when the factor changes.
        entry->setLfId(id);
        if (entry->getReturnCode() != RC::VORN_RC_OK || !digestInto(*entry)) {
            return refused(entry);
        }
        newLocalFactorReturnCode_ = RC::VORN_RC_OK;
        return entry;
    }
    // What the caller gets for an existing factor, filled from the prompt's entry only after that
    // succeeded. An early return therefore carries the personal factor's id but no secret.
    auto result = std::make_shared<VornLocalFactorExchange>();
    result->setLfId(pf->getLfId());
    result->setIsNew(false);
    const std::int32_t lfIndex = main_.getLfRecordByName(result->getLfId());
    // Checked before the buffer and the prompt, so a locked factor is neither reused nor asked
    // for. The server learns of it through the same lock vector that verifyLocalFactor sends.
    if (isLfLocked(idRecord, lfIndex, true)) {
        main_.displayLfIsLocked(spid, lfIndex);
        setLfIsLocked(idRecord, engine, item, main_.getReferenceId(lfIndex, spid, true));
        newLocalFactorReturnCode_ = RC::VORN_RC_LLF;
        return result;
    }
    std::shared_ptr<VornLocalFactorExchange> entry;
    // Keeps the given secret for later use in the run. Without a secret or without a temporary
    // record at the position nothing is kept, and the next need for the factor prompts again.
    auto buffer = [&](const VornLocalFactorExchange& given, std::int32_t position, LocalFactorIndex kind) {
        const OptBytes& secret = given.getLocalFactorSecret();
        if (const auto tmp = main_.getTmpRecordAt(position); tmp && secret) {
            tmp->setLocalFactorSecret(std::span<const std::uint8_t>(*secret), given.getLocalFactorTechnologyIndex(),
                                      kind);
        }
    };
    if (isPersonalItem(item)) {
        // The buffer is asked first; the prompt, the digest and the buffering below happen only on
        // a miss.
        entry = utils.getLocalFactorSecretFromBuffer(P::VOMP_USE_PERSONAL_FACTOR,
                                                     main_.getLocalFactorBufferTime(lfIndex, spid));
        if (!entry) {
            entry = main_.getPersonalFactor(main_.getLfRecordAt(lfIndex), lfIndex);
            if (!entry) {
                Helpers::unsupported();
            }
            entry->setLfType(LocalFactorIndex::PERSONAL_FACTOR);
            entry->setLfId(pf->getLfId());
            entry->setIsNew(false);
            if (entry->getReturnCode() != RC::VORN_RC_OK) {
                newLocalFactorReturnCode_ = entry->getReturnCode();
                return result;
            }
            digestInto(*entry);
            buffer(*entry, lfIndex, LocalFactorIndex::PERSONAL_FACTOR);
        }
    } else if (isComfortItem(item)) {
        const std::int32_t c = main_.getComfortFactorIndex();
        entry = utils.getLocalFactorSecretFromBuffer(P::VOMP_USE_COMFORT_FACTOR,
                                                     main_.getLocalFactorBufferTime(lfIndex, spid));
        if (!entry) {
            // Without a linked comfort factor, c is NOT_FOUND and the personal factor is asked for
            // instead. With one, the prompt gets both records, as the user may answer with either
            // factor.
            entry = c == NOT_FOUND ? main_.getPersonalFactor(main_.getLfRecordAt(lfIndex), lfIndex)
                                   : main_.getComfortFactor(main_.getLfRecordAt(c), main_.getPersonalFactorRecord(), c,
                                                            main_.getPersonalFactorIndex());
            if (!entry) {
                Helpers::unsupported();
            }
            // The technology of the answer tells which factor was given, not the prompt that was
            // shown: the picture keyboard is the personal factor even when the comfort factor was
            // asked for. Type, id and buffer position all follow from this.
            const bool personal =
                entry->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
            const auto named = personal ? pf : main_.getLfRecordAt(c);
            entry->setLfType(personal ? LocalFactorIndex::PERSONAL_FACTOR : LocalFactorIndex::COMFORT_FACTOR);
            entry->setLfId(named ? named->getLfId() : std::nullopt);
            entry->setIsNew(false);
            if (personal) {
                utils.setPersonalFactorSubstitutesComfortFactor(true);
            }
            if (entry->getReturnCode() != RC::VORN_RC_OK) {
                newLocalFactorReturnCode_ = entry->getReturnCode();
                return result;
            }
            digestInto(*entry);
            // The position is looked up by the id just set, so a personal answer lands in the
            // personal factor's slot and not in the comfort factor's.
            buffer(*entry, main_.getLfRecordByName(entry->getLfId()), entry->getLfType());
            const Tech technology = entry->getLocalFactorTechnologyIndex();
            if (Helpers::isBiometric(technology)) {
                const auto tmp = main_.getTmpRecordAt(main_.getTmpComfortFactorIndex());
                // The biometric mark and the cleared failure count need the device's own pass. c
                // may be NOT_FOUND or beyond the lock list, hence the tests on both ends.
                if (tmp && entry->isBioVerificationOk()) {
                    tmp->setBiometricLocalFactor(technology);
                    auto& locks = main_.getTimeLock();
                    if (c >= 0 && static_cast<std::size_t>(c) < locks.size() && locks[static_cast<std::size_t>(c)]) {
                        locks[static_cast<std::size_t>(c)]->clearSpFailureCount();
                    }
                }
                // The category is reported for a failed biometric check as well; the verdict
                // itself is set further down.
                engine.getActionOutputRecord().addActionParameter(P::VOMP_LF_CATEGORY_INHERENT);
            }
        }
    } else {
        Helpers::unsupported();
    }
    result->setLocalFactorTechnologyIndex(entry->getLocalFactorTechnologyIndex());
    result->setLfType(entry->getLfType());
    result->setLfId(entry->getLfId());
    result->setLfDisplayName(entry->getLfDisplayName());
    if (entry->getLfType() == LocalFactorIndex::COMFORT_FACTOR) {
        if (Helpers::isBiometric(entry->getLocalFactorTechnologyIndex())) {
            // Only the device's own pass counts.
            newLocalFactorReturnCode_ = entry->isBioVerificationOk() ? RC::VORN_RC_OK : RC::VORN_RC_KO;
            result->setBioVerificationOk(entry->isBioVerificationOk());
            return result;
        }
        newLocalFactorReturnCode_ = addTheComfortFactor(engine, lfIndex, *entry);
    } else {
        const OptBytes& secret = entry->getLocalFactorSecret();
        // The view only points into the entry's secret, so entry must stay alive and unchanged
        // during the call. A missing secret is passed as no view, not as an empty one.
        const VornLocalFactorUtils::SecretView view =
            secret ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret)) : std::nullopt;
        VornCoreRunEngine& runEngine = engine.getVornCore().getEngine();
        // An existing personal factor has to be proved before it may protect a new reference.
        // Otherwise a mistyped factor would be stored for this server, and the right one could not
        // open that reference later.
        newLocalFactorReturnCode_ = utils.secondaryVerifyLocalFactor(view, lfIndex, nullptr, &runEngine, &runEngine);
    }
    result->setLocalFactorSecret(entry->getLocalFactorSecret());
    return result;
}

// ---------------------------------------------------------------- comfort factors

namespace {

VornCoreActionRecord comfortAction(VornObjectMethod method) {
    VornCoreActionRecord action;
    action.setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    action.setAction(method);
    return action;
}

// The reference id a server gave a new comfort-factor reference; "unsupported" without one.
std::int32_t comfortReferenceId(const VornCoreActionRecord& answer) {
    // The parameter is a pair: its first value names the item, its second is the id as decimal
    // text. Comfort with "12" gives 12. An answer for another item is refused, so the id cannot be
    // stored with the wrong factor.
    const auto item = answer.getStringActionParameter(P::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    if (!item || AuthVectorType::create(*item) != A::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        Helpers::unsupported();
    }
    const auto id = answer.getStringSecondaryActionParameter(P::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    if (!id) {
        Helpers::unsupported();
    }
    return VornCoreDecimal::parseInt(*id);
}

}  // namespace

// Bluetooth devices and NFC tags yield a secret that servers verify, so they need a reference at
// each server. A comfort factor of another technology is linked on the device alone, with no
// provider records.
bool VornLocalFactorControl::isDualVerificationComfortFactor(const VornLocalFactorExchange& exchange) {
    const Tech t = exchange.getLocalFactorTechnologyIndex();
    return t == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE || t == Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG;
}

// Builds a provider record for a comfort factor without storing it; both callers add it to the
// comfort record themselves. The lock comes from lockSource: the personal factor when the comfort
// factor is created for all servers, the comfort factor when it is registered at one more server.
std::shared_ptr<VornLocalFactorProviderRecord> VornLocalFactorControl::newComfortProvider(
    VornCoreIdRecord& identity, const VornLocalFactorBaseRecord& personal, const VornLocalFactorBaseRecord& comfort,
    Tech technology, const OptBytes& sessionKey, const OptBytes& secret, std::int32_t referenceId,
    const VornLocalFactorBaseRecord& lockSource) {
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_VERIFY_LF, &identity);
    const auto xoProfile = identity.getExtObjectProfile(k);
    // Used when the identity has no profile for verifying local factors, and alive as long as xo,
    // which may refer to it.
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& xo = xoProfile ? *xoProfile : defaults;
    auto provider = std::make_shared<VornLocalFactorProviderRecord>();
    {
        const auto guard = main_.lockStore();
        // The object name and type are taken from this server's personal record. If it has none,
        // both stay unset and the record is built all the same.
        if (const auto own = personal.getSpRecordBySpid(identity.getSpid(), A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)) {
            provider->setVoName(own->getVoName());
            provider->setExtObjectType(own->getExtObjectType());
        }
    }
    provider->setAuthVectorType(A::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
    provider->setLocalFactorType(technology);
    WipedBytes init(VornCoreMath::doLfInitSecret(sessionKey, xo.getLocalFactorHmacAlgorithm().value_or(""),
                                                 xo.getLocalFactorCoding().value_or(""), keyBits));
    // Encrypted with the comfort factor's own id, because verifyLocalFactor opens the reference
    // with the id of the record it belongs to. The personal factor's id here would make every
    // later opening fail.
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

// Adds a comfort factor to the personal factor at the user's request. Without a personal factor
// the result is VORN_RC_NTD. Lock and communication failures keep their codes, and the rest become
// VORN_RC_NAU: a wrong personal factor, VORN_RC_KO inside, arrives as NAU.
VornReturnCode VornLocalFactorControl::addComfortFactor(VornCoreRunPort& core) {
    main_.cleanLocalFactorBufferMultiuse();
    const auto personal = getPersonalFactor();
    if (!personal) {
        return RC::VORN_RC_NTD;
    }
    VornLocalFactorExchange exchange;
    exchange.setIsNew(false);
    exchange.setLfId(personal->getLfId());
    exchange.setLocalFactorTechnologyIndex(personal->getLocalFactorTechnologyIndex());
    exchange.setLfDisplayName(personal->getLfDisplayName());
    const RC rc = addTheComfortFactor(exchange, core);
    if (rc == RC::VORN_RC_LLF || rc == RC::VORN_RC_SCE) {
        return rc;  // the user learns why: locked, or no server reachable
    }
    if (rc != RC::VORN_RC_OK) {
        return RC::VORN_RC_NAU;  // nothing added (already linked included)
    }
    // Filled while the personal factor was being verified. Only its first server is used for the
    // final update, and an empty list or an unknown server skips that step without failing the
    // call.
    auto& asked = main_.getUtils().getSecondaryLfVerifiedVuxList();
    if (!asked.empty()) {
        if (const auto record = main_.findRecord(VornCoreChars::fromUtf8(std::string_view(asked.front())))) {
            main_.finalLfUpdate(record);
        }
    }
    main_.syncStore();
    return RC::VORN_RC_OK;
}

// The order is the protection: lock check, entry of the personal factor, its verification, and
// only then the request for the comfort factor. So a comfort factor cannot be linked without proof
// of the personal one. The link is written last, after the new record is in the store, so a
// failure on the way leaves the personal factor unlinked.
VornReturnCode VornLocalFactorControl::addTheComfortFactor(const VornLocalFactorExchange& personalExchange,
                                                           VornCoreRunPort& core) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const std::int32_t index = main_.getLfRecordByName(personalExchange.getLfId());
    if (main_.isLfLockedByAnySp()) {
        return RC::VORN_RC_LLF;
    }
    // The buffers live in the temporary records. Clearing them before the prompt keeps an earlier
    // entry from answering in the user's place, and clearing them again after it drops what this
    // prompt left.
    main_.cleanCurrentTmpLfRecord();
    const auto entry = utils.getPersonalFactorSecret(index, main_.getLocalFactorBufferTime(index));
    if (!entry) {
        primaryBioLfVerification_ = RC::VORN_RC_NAU;
        return RC::VORN_RC_NAU;
    }
    if (entry->getReturnCode() != RC::VORN_RC_OK) {
        primaryBioLfVerification_ = entry->getReturnCode();
        return entry->getReturnCode();
    }
    {
        // Copied before the temporary records are cleaned again, since the verification below
        // still needs the secret. The block ends right after that, so the copy is wiped before the
        // device is asked for anything.
        WipedBytes secret(entry->getLocalFactorSecret());
        main_.cleanCurrentTmpLfRecord();
        const VornLocalFactorUtils::SecretView view =
            secret.value ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret.value))
                         : std::nullopt;
        primaryBioLfVerification_ = utils.secondaryVerifyLocalFactor(view, index, nullptr, nullptr, &core.getEngine());
    }
    // The caller gets VORN_RC_KO for every failed verification, while primaryBioLfVerification_
    // keeps the exact code.
    if (primaryBioLfVerification_ != RC::VORN_RC_OK) {
        return RC::VORN_RC_KO;
    }
    const auto personal = main_.getLfRecordAt(index);
    if (!personal) {
        return RC::VORN_RC_NAU;
    }
    // A personal factor has at most one comfort factor. An existing link gives VORN_RC_NTD, and
    // the device is not asked.
    if (personal->getAlternativeLf() != NOT_FOUND && personal->getAlternativeLf() != -1) {
        return RC::VORN_RC_NTD;
    }
    const auto technologies = main_.getAvailableComfortFactorTechnology();
    if (technologies.empty()) {
        return RC::VORN_RC_NAU;  // the device offers none
    }
    const auto fresh = main_.getNewComfortFactor(technologies);
    if (!fresh || fresh->getReturnCode() != RC::VORN_RC_OK) {
        return RC::VORN_RC_NAU;
    }
    fresh->setLfType(LocalFactorIndex::COMFORT_FACTOR);
    fresh->setIsNew(true);
    // A factor with server references gets its references first, and createComfortFactorReferences
    // adds the two records itself. Other technologies get just the local pair, added in the branch
    // below.
    if (isDualVerificationComfortFactor(*fresh)) {
        const RC created = createComfortFactorReferences(*fresh, index, core);
        if (created != RC::VORN_RC_OK) {
            return created;
        }
    } else {
        auto record = std::make_shared<VornLocalFactorBaseRecord>();
        record->setLfId(VornCryptoServices::generateUUID());
        record->setLfDisplayName(fresh->getLfDisplayName());
        record->setLocalFactorTechnologyIndex(fresh->getLocalFactorTechnologyIndex());
        auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        tmp->setLocalFactorTechnologyIndex(fresh->getLocalFactorTechnologyIndex());
        // Held over both pushes, so that the record and its temporary record get the same index.
        const auto guard = main_.lockStore();
        const auto memory = main_.getCurrentLfMemRecord();
        if (!memory) {
            Helpers::unsupported();
        }
        memory->getLFRecord().push_back(std::move(record));
        memory->getTmpLfRecord().push_back(std::move(tmp));
    }
    const auto guard = main_.lockStore();
    const auto records = main_.getCurrentLfRecord();
    // Either branch added the new record at the end, so the last index is the comfort factor's.
    // With the personal factor at 0 and a replica record at 1 it is 2: the personal record then
    // names 2 and the comfort record names 0. canLocalFactorBeVeryfied accepts the link only when
    // both sides are set.
    const auto last = static_cast<std::int32_t>(records.size()) - 1;
    personal->setAlternativeLf(last);
    records.back()->setAlternativeLf(index);
    return RC::VORN_RC_OK;
}

// Asks each server that knows the personal factor for a comfort reference, one nested run per
// server. One success is enough. A server that could not be reached has no provider record
// afterwards, which isNewComfortFactor notices at the next use there, and verifyLocalFactor then
// registers the factor.
VornReturnCode VornLocalFactorControl::createComfortFactorReferences(const VornLocalFactorExchange& exchange,
                                                                     std::int32_t personalIndex,
                                                                     VornCoreRunPort& core) {
    const auto personal = main_.getLfRecordAt(personalIndex);
    if (!personal) {
        Helpers::unsupported();
    }
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    auto record = std::make_shared<VornLocalFactorBaseRecord>();
    record->setLfId(VornCryptoServices::generateUUID());
    record->setLfDisplayName(exchange.getLfDisplayName());
    record->setLocalFactorTechnologyIndex(exchange.getLocalFactorTechnologyIndex());
    WipedBytes secret(VornCoreMath::getLocalFactorSecret(exchange.getLocalFactorSecret(),
                                                         profile.getLocalFactorHashMethod().value_or("")));
    // The spids are copied under the lock and the servers called after it is released, so the
    // store is not blocked while a server answers.
    std::vector<OptChars> spids;
    {
        const auto guard = main_.lockStore();
        for (const auto& provider : personal->getSpRecordList()) {
            spids.push_back(provider->getSpid());
        }
    }
    bool unreachable = false;
    for (const OptChars& spid : spids) {
        const auto identity = core.getMemory().findRecord(spid, core.getIndex());
        // Without an identity or an address there is nobody to ask; this does not count as
        // unreachable.
        if (!identity || !identity->getVuxUrl()) {
            continue;
        }
        try {
            const VornCoreRunPort::ActionRecords actions{
                std::make_shared<VornCoreActionRecord>(comfortAction(VornObjectMethod::VOM_CREATE_COMFORT_FACTOR_REFERENCE))};
            const std::unique_ptr<VornCoreRunPort> nested = core.newVornCore();
            nested->secondaryVuxCommunication(&core.getEngine(), *identity->getVuxUrl(), spid, &actions, 0, true,
                                              false);
            VornCoreEnginePort& engine = VornCoreEnginePort::of(nested->getEngine());
            // The nested run's input record holds the server's answer, and the session key below
            // has to come from the same run: id and init secret belong together. Both must be read
            // before nested goes out of scope.
            const std::int32_t referenceId = comfortReferenceId(*engine.getActionInputRecord());
            const auto* full = dynamic_cast<const VornCoreEngine*>(&nested->getEngine());
            auto provider = newComfortProvider(*identity, *personal, *record, exchange.getLocalFactorTechnologyIndex(),
                                               full ? full->getPrimarySessionKey() : OptBytes(), secret.value,
                                               referenceId, *personal);
            // No lock is needed, since the record is not in the store yet and no other code can
            // see it.
            record->addSpRecord(std::move(provider), false);
        } catch (const std::exception& error) {
            // Only a communication error lets the loop go on. Anything else ends the whole
            // creation, and as the record has not been added yet, the store is unchanged.
            if (!Helpers::isSecondaryCommunicationError(error)) {
                throw;
            }
            unreachable = true;
        }
    }
    // A possession factor without any accepted reference could never be verified: it is not kept.
    if (record->getSpRecordList().empty()) {
        // If no server gave a reference, one communication error is enough to report VORN_RC_SCE,
        // which addComfortFactor passes on to the user. If there was none, the servers were merely
        // skipped and the code is VORN_RC_NAU.
        return unreachable ? RC::VORN_RC_SCE : RC::VORN_RC_NAU;
    }
    const auto guard = main_.lockStore();
    const auto memory = main_.getCurrentLfMemRecord();
    if (!memory) {
        Helpers::unsupported();
    }
    memory->getLFRecord().push_back(record);
    auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
    tmp->setLocalFactorTechnologyIndex(record->getLocalFactorTechnologyIndex());
    memory->getTmpLfRecord().push_back(std::move(tmp));
    return RC::VORN_RC_OK;
}

// True when a Bluetooth or NFC factor has no provider record for this server, so that it still has
// to be registered there. A record with a reference means it is known. A record without one is an
// error and does not count as new.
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
            if (provider->getReferenceAuthValue()) {
                return false;
            }
            Helpers::unsupported();
        }
    }
    return true;
}

// Registers a linked comfort factor at the server of the running engine. The factor is verified
// first, then the request for a reference goes into the run's output. The reference id comes only
// with the answer, so the index and a copy of the exchange wait in members until
// finishAddTheComfortFactor. The copy includes the secret, which the new reference is encrypted
// with.
VornReturnCode VornLocalFactorControl::addTheComfortFactor(VornCoreEnginePort& engine, std::int32_t lfIndex,
                                                           const VornLocalFactorExchange& entry) {
    const OptBytes& secret = entry.getLocalFactorSecret();
    const VornLocalFactorUtils::SecretView view =
        secret ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret)) : std::nullopt;
    VornCoreRunEngine& runEngine = engine.getVornCore().getEngine();
    if (main_.getUtils().secondaryVerifyLocalFactor(view, lfIndex, nullptr, &runEngine, nullptr) != RC::VORN_RC_OK) {
        return RC::VORN_RC_KO;
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    output.setAction(VornObjectMethod::VOM_CREATE_COMFORT_FACTOR_REFERENCE);
    addedComfortFactorIndex_ = lfIndex;
    addedComfortFactorExchange_ = std::make_shared<VornLocalFactorExchange>(entry);
    addedComfortFactorPending_ = true;
    return RC::VORN_RC_OK;
}

// Second half of the registration, to be called once the server's answer is in the input record.
// It does nothing when no registration is waiting or when the answer holds no comfort reference
// id, so it may be called after runs that registered nothing.
void VornLocalFactorControl::finishAddTheComfortFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    if (!addedComfortFactorPending_ || !addedComfortFactorExchange_) {
        return;
    }
    const auto answer = engine.getActionInputRecord();
    const auto item = answer->getStringActionParameter(P::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    if (!item || AuthVectorType::create(*item) != A::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        return;
    }
    const auto comfort = main_.getLfRecordAt(addedComfortFactorIndex_);
    if (!comfort) {
        return;
    }
    // The comfort record's alternative index leads back to the personal factor, whose provider
    // record supplies the object name and type for this server.
    const auto personal = main_.getLfRecordAt(comfort->getAlternativeLf());
    if (!personal) {
        return;  // nothing to take the server's object from
    }
    const VornCoreEngine* full = fullEngine(engine);
    auto provider = newComfortProvider(idRecord, *personal, *comfort,
                                       addedComfortFactorExchange_->getLocalFactorTechnologyIndex(),
                                       full ? full->getPrimarySessionKey() : OptBytes(),
                                       addedComfortFactorExchange_->getLocalFactorSecret(), comfortReferenceId(*answer),
                                       *comfort);
    const auto guard = main_.lockStore();
    comfort->addSpRecord(std::move(provider), false);
}

// Removes linked comfort factors, first their references at the servers and then the local record.
// The local removal goes ahead even if a server fails: the first failure is returned, but the
// factor is gone from the device. VORN_RC_KO means that there was nothing to remove.
VornReturnCode VornLocalFactorControl::removeComfortFactor(VornCoreRunPort& core) {
    main_.cleanLocalFactorBufferMultiuse();
    bool removed = false;
    RC failure = RC::VORN_RC_OK;
    // Goes through the indexes downwards, with records fetched again by index each time, as the
    // list shrinks during the loop. Example: personal factor at 0, comfort factor at 1. Index 1
    // leads to the personal factor and is passed over; index 0 leads to 1, which is removed.
    for (auto i = static_cast<std::int32_t>(main_.getCurrentLfRecord().size()); i-- > 0;) {
        const auto record = main_.getLfRecordAt(i);
        if (!record) {
            continue;
        }
        // The record at i is one side of a link and a is the other. Records without a link have no
        // valid a and are skipped.
        const std::int32_t a = record->getAlternativeLf();
        const auto comfort = main_.getLfRecordAt(a);
        if (a < 0 || !comfort) {
            continue;
        }
        bool providers = false;
        A item = A::AUTH_VECTOR_UNUSED;
        {
            const auto guard = main_.lockStore();
            providers = !comfort->getSpRecordList().empty();
            if (providers) {
                // The first provider record tells which side of the link was reached, since the
                // two records themselves do not say which of them is the personal factor.
                item = comfort->getSpRecord(0)->getAuthVectorType();
            }
        }
        const Tech technology = comfort->getLocalFactorTechnologyIndex();
        if (!providers) {
            // A biometric factor lives on the device only; a possession factor
            // that never got a reference has nothing to revoke either.
            if (technology == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
                // A picture keyboard is the personal factor, seen from its comfort factor, and
                // must not be removed even when it has no provider records.
                continue;
            }
            if (!Helpers::isBiometric(technology) && technology != Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE &&
                technology != Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG) {
                Helpers::unsupported();
            }
        } else if (item == A::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
            const RC rc = removeComfortFactorReferences(a, core);
            if (failure == RC::VORN_RC_OK) {
                failure = rc;
            }
        } else {
            continue;  // the personal factor, seen from its comfort factor
        }
        // The link is cleared before the record goes, so that the personal factor does not keep an
        // index to a record that no longer exists.
        record->setAlternativeLf(NOT_FOUND);
        main_.removeFactorRecord(a);
        removed = true;
    }
    if (const auto record = core.getEngine().getActIdRecord()) {
        main_.finalLfUpdate(record);
    }
    if (!removed) {
        return RC::VORN_RC_KO;
    }
    main_.syncStore();
    return failure;
}

// Asks every server that holds a reference to drop it. A failure does not stop the loop: the other
// servers are still asked and the first bad code is returned. A missing record counts as done.
VornReturnCode VornLocalFactorControl::removeComfortFactorReferences(std::int32_t comfortIndex,
                                                                     VornCoreRunPort& core) {
    const auto record = main_.getLfRecordAt(comfortIndex);
    if (!record) {
        return RC::VORN_RC_OK;
    }
    std::vector<OptChars> spids;
    {
        const auto guard = main_.lockStore();
        for (const auto& provider : record->getSpRecordList()) {
            spids.push_back(provider->getSpid());
        }
    }
    RC first = RC::VORN_RC_OK;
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
            const RC status = nested->getEngine().getStatusVorn();
            // VORN_RC_UNKNOWN is not treated as a failure here, and a later failure does not
            // replace the first one.
            if (first == RC::VORN_RC_OK && status != RC::VORN_RC_OK && status != RC::VORN_RC_UNKNOWN) {
                first = status;
            }
        } catch (const std::exception& error) {
            // A server that cannot be reached is noted as VORN_RC_SCE and the loop goes on; other
            // errors leave the method and with it the remaining servers.
            if (!Helpers::isSecondaryCommunicationError(error)) {
                throw;
            }
            if (first == RC::VORN_RC_OK) {
                first = RC::VORN_RC_SCE;
            }
        }
    }
    return first;
}

// The first record that is not the replica factor. This relies on the order of creation: a comfort
// factor is only added once a personal one exists, so it stands behind it. Reordering the records
// would break this.
std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorControl::getPersonalFactor() {
    for (const auto& record : main_.getCurrentLfRecord()) {
        if (record && record->getLocalFactorTechnologyIndex() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
            return record;
        }
    }
    return nullptr;
}

// A null spid pointer selects the records of all servers. A pointer to an unset spid is different:
// it matches only records whose own spid is unset. The loop runs downwards, so the indexes still
// to come stay valid if removeRf takes a record out.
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

// Live means that both a reference id and a reference value are present. A revoked record may
// remain for its revoked ids, and it does not count.
bool VornLocalFactorControl::isMyReplicaFactor(const VornCoreIdRecord& record) {
    const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!replica) {
        return false;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : replica->getSpRecordList()) {
        if (provider->getSpid() == record.getSpid() && provider->getReferenceId() != NOT_FOUND &&
            provider->getReferenceAuthValue()) {
            return true;
        }
    }
    return false;
}

// Tells whether the id a server offers clashes with a live replica factor. Take reference 8, no
// revoked id and old revoked id 7: an offered 7 is a known revoked one and no conflict, an offered
// 9 is a conflict. A record that was revoked and has no new reference yet never conflicts.
bool VornLocalFactorControl::isReplicaFactorSyncConflict(const VornCoreIdRecord& record, std::int32_t id) {
    const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!replica) {
        return false;
    }
    const auto guard = main_.lockStore();
    for (const auto& provider : replica->getSpRecordList()) {
        if (provider->getSpid() != record.getSpid()) {
            continue;
        }
        if (provider->getRevokedRfId() != NOT_FOUND && provider->getReferenceId() == NOT_FOUND) {
            return false;
        }
        if (id == provider->getRevokedRfId() || id == provider->getOldRevokedRfId()) {
            return false;
        }
        if (provider->getReferenceId() != NOT_FOUND && provider->getReferenceAuthValue()) {
            return true;
        }
    }
    return false;
}

// Sets up the replica factor for the server of this run and announces it through the synchronizer.
// Normally the server has to supply the reference id. A live factor is left alone unless reinit is
// set, and an id that conflicts with it is an error. The replica record is shared by all servers
// and is created with the first of them.
void VornLocalFactorControl::createReplicaFactor(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool reinit) {
    VornCoreEnginePort& port = VornCoreEnginePort::of(engine);
    auto* full = dynamic_cast<VornCoreEngine*>(&port);
    const std::int32_t k =
        VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT, VornObjectMethod::VOM_INIT, &record);
    // The identity has no management object for VOM_INIT, so one is added, with the type set and
    // the rest at its defaults. With a last index of 2, a k of 3 or of -1 leads here.
    if (k < 0 || k > record.getLastExtObjectIndex()) {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        record.addExObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::move(profile));
    }
    const auto input = port.getActionInputRecord();
    const bool given = input->isActionParameter(P::VOMP_SYNC_RF_INIT_REFERENCE_ID);
    std::int32_t id = NOT_FOUND;
    if (given) {
        const auto text = input->getStringActionParameter(P::VOMP_SYNC_RF_INIT_REFERENCE_ID);
        if (!text) {
            Helpers::unsupported();
        }
        id = VornCoreDecimal::parseInt(*text);
    }
    // Comes before the test for a missing id, so a run without an id is fine as long as the live
    // factor is only to be kept.
    if (isMyReplicaFactor(record) && !reinit) {
        if (given && isReplicaFactorSyncConflict(record, id)) {
            Helpers::unsupported();
        }
        return;
    }
    if (!given && !reinit) {
        Helpers::unsupported();
    }
    const OptChars spid = engine.getSpid();
    auto makeProvider = [&] {
        const auto& security = record.getSecurityProfile();
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        provider->setAuthVectorType(A::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        provider->setLocalFactorType(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        // The replica reference is the init secret itself: no user secret protects it.
        provider->setReferenceAuthValue(VornCoreMath::doReplicaInitSecret(
            full ? full->getPrimarySessionKey() : OptBytes(),
            security && security->getHmacAlgorithmName() ? *security->getHmacAlgorithmName() : std::string(),
            security && security->getSignatureCodingName() ? *security->getSignatureCodingName() : std::string(),
            main_.getLocalSecurityProfile().getAuthVectorLocalEncryptionKeyLength()));
        return provider;
    };
    // Reads id when called; both branches therefore make sure that there is an id before they use
    // this.
    auto complete = [&](VornLocalFactorProviderRecord& provider) {
        provider.setReferenceId(id);
        provider.setSpid(spid);
        if (main_.isLfRevocation()) {
            provider.setNewReferenceTimeStamp(main_.getLfRevocationTimeStamp());
        }
    };
    if (isReplicaFactor()) {
        const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
        auto provider = makeProvider();
        // Without an id, a reinit leaves a live factor untouched and returns before anything is
        // announced. If there is no live factor, nothing can be renewed and it is an error.
        if (id == NOT_FOUND) {
            if (reinit && isMyReplicaFactor(record)) {
                return;  // the live replica factor stays as it is
            }
            Helpers::unsupported();
        }
        complete(*provider);
        const auto guard = main_.lockStore();
        replica->addSpRecord(std::move(provider), reinit);
        if (reinit) {
            main_.getUpdate().setReinitSpid(spid);
        }
        const std::int32_t position = replica->getSpRecordIndexBySpid(record.getSpid(), A::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        if (position != NOT_FOUND) {
            const auto& renewed = replica->getSpRecord(position);
            // The new reference replaces a revoked one. The engine is told, and the revoked id
            // moves to the old field. isMyReplicaFactor then sees a live factor, while
            // isReplicaFactorSyncConflict still recognizes a late repeat of the old id.
            if (renewed->getRevokedRfId() != NOT_FOUND) {
                if (full != nullptr) {
                    full->setRevokedRf(true);
                }
                renewed->setOldRevokedRfId(renewed->getRevokedRfId());
                renewed->setRevokedRfId(NOT_FOUND);
            }
        }
    } else {
        auto replica = std::make_shared<VornLocalFactorBaseRecord>();
        replica->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        auto provider = makeProvider();
        if (id == NOT_FOUND) {
            Helpers::unsupported();
        }
        complete(*provider);
        // Still private to this call, so the lock is taken only afterwards, for adding it to the
        // store.
        replica->addSpRecord(std::move(provider), false);
        const auto guard = main_.lockStore();
        const auto memory = main_.getCurrentLfMemRecord();
        if (!memory) {
            Helpers::unsupported();
        }
        memory->getLFRecord().push_back(std::move(replica));
        auto tmp = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        tmp->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        memory->getTmpLfRecord().push_back(std::move(tmp));
    }
    VornLocalFactorSynchronization::ActionRecords batch;
    // Fills the batch for the other side; the flags below are set whether or not it holds
    // anything, and an empty batch is not sent.
    main_.getSynchro().doPrepareSynchronizeRf(
        batch, record.getSpid(), engine,
        reinit ? VornObjectMethod::VOM_SYNCHRONIZE_REINIT_RF : VornObjectMethod::VOM_SYNCHRONIZE_NEW_RF, false);
    engine.setEnforcedDelete(false);
    main_.setNewRf(true);
    if (!batch.empty()) {
        main_.getSynchro().doSynchronizeReplica(batch, false, engine);
    }
}

bool VornLocalFactorControl::isAvailablePersonalFactor() {
    return !main_.isEmptyLf() && main_.hasCurrentUser() && !main_.getCurrentLfRecord().empty() &&
           main_.getPersonalFactorIndex() != VornLocalFactorMain::NOT_FOUND;
}

// Starts with the personal check, because the last line uses the personal record without a null
// test. A comfort factor needs a second record besides the personal one, hence the minimum of two;
// two records alone prove nothing, as the second may be the replica factor.
bool VornLocalFactorControl::isAvailableComfortFactor() {
    if (!isAvailablePersonalFactor() || main_.getCurrentLfRecord().size() < 2) {
        return false;
    }
    return main_.getPersonalFactorRecord()->getAlternativeLf() != VornLocalFactorMain::NOT_FOUND;
}

// A negative alternative index means no link, since a linked factor has an index of 0 or more.
// Only a picture keyboard factor may get a comfort factor beside it.
bool VornLocalFactorControl::allowAddComfortFactor() {
    const auto personal = getPersonalFactor();
    return personal && personal->getAlternativeLf() < 0 &&
           personal->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
}

// Wraps changeTheLocalFactor with the steps that follow it. The final update, done for the first
// identity that can be found, and the store synchronization run whatever the change returned, and
// its code is passed on afterwards.
VornReturnCode VornLocalFactorControl::changePersonalFactor() {
    main_.cleanLocalFactorBufferMultiuse();
    const auto personal = getPersonalFactor();
    if (!personal) {
        return RC::VORN_RC_NTD;
    }
    VornLocalFactorExchange current;
    current.setIsNew(false);
    current.setLfId(personal->getLfId());
    current.setLocalFactorTechnologyIndex(personal->getLocalFactorTechnologyIndex());
    current.setLfDisplayName(personal->getLfDisplayName());
    const RC rc = changeTheLocalFactor(current);
    for (const auto& spid : main_.getSxSpid()) {
        if (const auto record = main_.findRecord(spid)) {
            main_.finalLfUpdate(record);
            break;
        }
    }
    main_.syncStore();
    return rc;
}

// Replaces the personal factor while keeping its record, its id and its references' init secrets,
// so the servers need no new references. The old factor is verified before a new one is asked for.
// Then every reference is re-encrypted in memory, next the off-line references, and only at the
// end is the record changed. An error in the middle leaves the old factor in force.
VornReturnCode VornLocalFactorControl::changeTheLocalFactor(const VornLocalFactorExchange& current) {
    VornLocalFactorUtils& utils = main_.getUtils();
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    const std::int32_t keyBits = profile.getAuthVectorLocalEncryptionKeyLength();
    const std::int32_t index = main_.getLfRecordByName(current.getLfId());
    if (main_.isLfLockedByAnySp()) {
        return RC::VORN_RC_LLF;
    }
    utils.updateLfFromHomeVux();
    main_.cleanCurrentTmpLfRecord();
    const auto entry = utils.getPersonalFactorSecret(index, main_.getLocalFactorBufferTime(index));
    if (!entry) {
        return RC::VORN_RC_NAU;
    }
    if (entry->getReturnCode() != RC::VORN_RC_OK) {
        return entry->getReturnCode();
    }
    // Needed twice after the prompt: to verify the factor and to open every existing reference. It
    // is wiped on each way out of the method.
    WipedBytes oldSecret(entry->getLocalFactorSecret());
    {
        const VornLocalFactorUtils::SecretView view =
            oldSecret.value ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*oldSecret.value))
                            : std::nullopt;
        // The old factor must be accepted before the new one is asked for, or someone else at the
        // device could replace it. Every failure here reads as VORN_RC_WLF.
        if (utils.secondaryVerifyLocalFactor(view, index, nullptr, nullptr, nullptr) != RC::VORN_RC_OK) {
            return RC::VORN_RC_WLF;
        }
    }
    const auto fresh = main_.getNewPersonalFactor();
    if (!fresh || fresh->getReturnCode() != RC::VORN_RC_OK) {
        return RC::VORN_RC_NAU;
    }
    fresh->setIsNew(true);
    // The id stays the same because it is part of the encryption of the references, and the record
    // is later found again under it.
    fresh->setLfId(current.getLfId());
    WipedBytes newSecret(VornCoreMath::getLocalFactorSecret(fresh->getLocalFactorSecret(),
                                                            profile.getLocalFactorHashMethod().value_or("")));
    if (!newSecret.value) {
        return RC::VORN_RC_NAU;
    }
    const auto record = main_.getLfRecordAt(index);
    if (!record) {
        Helpers::unsupported();
    }
    // Every reference is opened and closed again first; nothing changes unless all of them do.
    std::vector<std::shared_ptr<VornLocalFactorProviderRecord>> providers;
    {
        const auto guard = main_.lockStore();
        providers = record->getSpRecordList();
    }
    // Runs parallel to providers: each pass either adds one entry or leaves the method, so
    // renewed[k] belongs to providers[k]. Nothing is written to the provider records yet.
    std::vector<OptBytes> renewed;
    for (const auto& provider : providers) {
        try {
            WipedBytes init(VornCoreMath::getLocalDecryptMessage(
                provider->getReferenceAuthValue(), oldSecret.value, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(record->getLfId())));
            if (!init.value) {
                // Raised inside the try block, so a reference that does not open ends as
                // VORN_RC_ERR like any other failure here.
                Helpers::unsupported();
            }
            renewed.push_back(VornCoreMath::getLocalEncryptMessage(
                init.value, newSecret.value, profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                profile.getAuthVectorLocalEncryptionAlgorithm(), keyBits, profile.getLocalFactorCoding(),
                utf8(record->getLfId())));
        } catch (const std::exception&) {
            return RC::VORN_RC_ERR;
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
                // The vectors themselves are copied, because a copy of the pointers would follow
                // the changes made by the re-encryption and bring nothing back.
                copy.push_back(vector ? std::make_shared<VornCoreAuthVector>(*vector) : nullptr);
            }
            // Saved before the re-encryption, so the identity that fails halfway is restored
            // together with those already finished.
            kept.emplace_back(identity, std::move(copy));
            identity->recryptOffLineAuthReference(&main_, oldSecret.value, newSecret.value);
        }
    } catch (const std::exception&) {
        for (auto& [identity, buffer] : kept) {
            identity->setOffLineBuffer(std::move(buffer));
        }
        return RC::VORN_RC_ERR;
    }
    {
        // The switch happens under one guard: the record's technology, name and references change
        // together, and no code that takes the lock sees a mix of old and new.
        const auto guard = main_.lockStore();
        record->setLocalFactorTechnologyIndex(fresh->getLocalFactorTechnologyIndex());
        record->setLfDisplayName(fresh->getLfDisplayName());
        record->setLfInternalId(fresh->getLfInternalId());
        for (std::size_t k = 0; k < providers.size(); ++k) {
            providers[k]->setReferenceAuthValue(renewed[k]);
        }
    }
    // The local change is complete by now and is not undone. VORN_RC_NTD from the synchronizer
    // counts as success; any other code is passed on although the new factor is already in force
    // on the device.
    const RC synchronized = main_.getSynchro().doSynchronizeChangedLf(index);
    return synchronized == RC::VORN_RC_NTD ? RC(RC::VORN_RC_OK) : synchronized;
}

VornReturnCode VornLocalFactorControl::recoverPersonalFactor() {
    return main_.getUtils().doRecoverPersonalFactor(true, {});
}

// ---------------------------------------------------------------- the personal factor at the home server

namespace {

// The init secrets' key length, in bits.
constexpr std::int32_t INIT_SECRET_BITS = 128;

// Missing text gives no item, which is equal to no type: the callers' comparisons then treat the
// parameter as belonging to another factor and skip it.
std::optional<A> itemOf(const OptChars& text) {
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

// Gives the personal factor a reference at the home server in a nested run of its own. The
// identity and the item are not used; address and spid come from main_. A home server that cannot
// be reached does not fail the caller, while other errors go through.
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
    // finishAddThePersonalFactor is called on the nested run's own control object, so it works
    // with that run's main object. The revocation state therefore has to be carried over by hand.
    auto* nestedMain = dynamic_cast<VornLocalFactorMain*>(&nested->getEngine().getLocalFactorMain());
    if (nestedMain == nullptr) {
        Helpers::unsupported();
    }
    if (main_.isLfRevocation()) {
        nestedMain->setLfRevocation(true);
    }
    try {
        nested->secondaryVuxCommunication(&nested->getEngine(), *url, spid, &actions, 1, true, false);
        // Set before finishAddThePersonalFactor, which writes this time stamp into the new
        // provider record.
        nestedMain->setLfRevocationTimeStamp(main_.getLfRevocationTimeStamp());
        VornCoreEnginePort& nestedEngine = VornCoreEnginePort::of(nested->getEngine());
        const auto home = nestedEngine.getActSecIdRecord();
        if (!home) {
            Helpers::unsupported();
        }
        nestedMain->getControl().finishAddThePersonalFactor(*home, nestedEngine);
    } catch (const std::exception& error) {
        if (!Helpers::isSecondaryCommunicationError(error)) {
            throw;
        }
        // The home server gets no reference in this run.
    }
}

// Stores a reference for each personal-factor id found in the server's answers and announces it.
// The factor's secret has to be in the temporary record, since nobody is asked here. VORN_RC_OK
// says only that the answers were processed; it is also returned when none of them held an id for
// the personal factor.
VornReturnCode VornLocalFactorControl::finishAddThePersonalFactor(VornCoreIdRecord& idRecord,
                                                                  VornCoreEnginePort& engine) {
    const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_INIT, &idRecord);
    const std::int32_t pfIndex = main_.getPersonalFactorIndex();
    const auto personal = main_.getLfRecordAt(pfIndex);
    if (!personal) {
        return RC::VORN_RC_NTD;
    }
    const auto tmp = main_.getTmpPersonalFactorRecord();
    WipedBytes secret;
    if (tmp) {
        const auto view = tmp->getLocalFactorSecret();
        if (view) {
            // A wiped copy, so the references below no longer depend on what happens to the
            // temporary record's buffer.
            secret.value = Bytes(view->begin(), view->end());
        }
    }
    // Without the secret just entered there is nothing to protect a reference with.
    if (!secret.value || secret.value->empty()) {
        return RC::VORN_RC_NAU;
    }
    const auto xoRecord = idRecord.getExtObjectRecord(k);
    const auto xoProfile = idRecord.getExtObjectProfile(k);
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& xo = xoProfile ? *xoProfile : defaults;
    const VornLocalSecurityProfile& profile = main_.getLocalSecurityProfile();
    VornCoreEngine* full = fullEngine(engine);
    for (const auto& received : engine.getAllActionInputRecords()) {
        if (!received || !received->isActionParameter(P::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
            continue;
        }
        const auto parameters = received->getParameters(P::VOMP_SYNC_LF_INIT_REFERENCE_ID);
        // The list cannot be empty here, as the record was just tested for this parameter. Only
        // the first parameter of the name is read: its main value names the item and its secondary
        // value holds the id.
        const auto& first = *parameters.front();
        if (itemOf(first.getCharParameterValue()) != A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
            continue;
        }
        const std::int32_t referenceId =
            VornCoreDecimal::parseInt(VornCoreChars::toUtf8(first.getCharParameterSecondaryValue()).value_or(""));
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setVoName(xoRecord ? xoRecord->getObjectName() : std::nullopt);
        provider->setExtObjectType(xoProfile ? xoProfile->getExtObjectType() : std::nullopt);
        provider->setAuthVectorType(A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        // tmp needs no test: without a temporary record there is no secret, and the method has
        // already returned.
        provider->setLocalFactorType(tmp->getLocalFactorTechnologyIndex());
        {
            // The init secret always has 128 bits, or 16 bytes, while the encryption around it
            // uses the profile's key length. The two lengths are separate settings. The block
            // wipes the secret as soon as the reference is made.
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
            providerIndex = personal->getSpRecordIndexBySpid(idRecord.getSpid(), A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        }
        VornLocalFactorIndex result;
        result.setAuthVectorItem(A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        result.setLocalFactorIndex(pfIndex);
        result.setLocalFactorMethodAttribute(P::VOMP_USE_PERSONAL_FACTOR);
        result.setProviderIndex(providerIndex);
        result.setStatus(newLocalFactorReturnCode_);
        // Comes after the record is in the store, since only its two indexes are passed on.
        main_.getSynchro().doSynchronizeNewLf(pfIndex, providerIndex, result, engine.getVornCore().getEngine(),
                                              P::VOMP_NONE);
        if (full != nullptr) {
            full->newOffLineAuthReference(idRecord, secret.value);
        }
    }
    return RC::VORN_RC_OK;
}

// Gathers the synchronized init secrets and reference ids that verifyLocalFactor and
// createLocalFactor use later; no reference is changed here. Only answers that contain a reference
// parameter are read, so ids in other answers are passed over. A later secret for the same factor
// replaces the earlier one, whereas ids accumulate.
void VornLocalFactorControl::doUpdateSyncVuxLfReference(VornCoreEnginePort& engine) {
    for (const auto& received : engine.getAllActionInputRecords()) {
        if (!received || !received->isActionParameter(P::VOMP_SYNC_LF_VUX_REFERENCE)) {
            continue;
        }
        for (const auto& parameter : received->getParameters()) {
            if (!parameter) {
                continue;
            }
            const P name = parameter->getParameterName();
            const std::optional<A> item = itemOf(parameter->getCharParameterValue());
            if (name == P::VOMP_SYNC_LF_VUX_REFERENCE) {
                const OptBytes& value = parameter->getByteParameterSecondaryValue();
                // The flag records that the server sent the parameter, even without bytes, and an
                // older secret is dropped in any case, so it cannot be paired with the new ids.
                auto keep = [&](bool& set, std::optional<SecureBytes>& secret) {
                    set = true;
                    secret.reset();
                    if (value) {
                        secret.emplace(std::span<const std::uint8_t>(*value));
                    }
                };
                if (item == A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
                    keep(syncVuxPersonalFactorReferenceSet_, syncVuxPersonalFactorReference_);
                } else if (item == A::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
                    keep(syncVuxComfortFactorReferenceSet_, syncVuxComfortFactorReference_);
                }
            } else if (name == P::VOMP_SYNC_LF_INIT_REFERENCE_ID) {
                if (item != A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR && item != A::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
                    continue;
                }
                // Added to whatever the list already holds. The order of arrival does not matter,
                // because getLastId later takes the highest: 5 followed by 3 still gives 5.
                const std::int32_t id = VornCoreDecimal::parseInt(
                    VornCoreChars::toUtf8(parameter->getCharParameterSecondaryValue()).value_or(""));
                (item == A::AUTH_VECTOR_ITEM_PERSONAL_FACTOR ? syncPersonalFactorInitReferenceIds_
                                                            : syncComfortFactorInitReferenceIds_)
                    .push_back(id);
            }
        }
    }
}

}  // namespace vorn
