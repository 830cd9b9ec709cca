/*
 * Turns changes to a user's local factors into action records and delivers them to other servers
 * through nested engine runs. Writers check the shared secret first, build records from a context
 * that holds manager, engine and time, then either send at once through doSynchronizeReplica,
 * append to the run's output, or fill lfSync_. That list is the state shared between calls: a
 * prepare method fills it and doPreparedSyncLf sends it later, so the prepare call has to come
 * first. Replies are folded into one return code, where UNKNOWN means that no status has been
 * merged yet and is reported as OK at the end.
 */
#include "localfactor/sync/VornLocalFactorSynchronization.h"

#include "core/records/VornCoreActionRecord.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalLink.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/bytes/WipedBytes.h"
#include "localfactor/manager/LocalFactorHelpers.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "localfactor/sync/VornLocalFactorSyncRecord.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using RetCode = VornReturnCode;
using ObjParam = VornObjectParameter;
using ObjMethod = VornObjectMethod;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;
using Builder = VornLocalFactorSyncRecord;
constexpr std::int32_t NOT_FOUND = VornLocalFactorMain::NOT_FOUND;

using Helpers = LocalFactorHelpers;

// Gate for the writers that take a role: any role outside these three makes them return
// VORN_RC_NTD before a record is built.
bool isRole(VornObjectParameter role) {
    return role == ObjParam::VOMP_PRIMARY_REPLICA || role == ObjParam::VOMP_SECONDARY_REPLICA || role == ObjParam::VOMP_NONE;
}

// Accepts null, so the result of a findRecord lookup can be passed in without a separate test.
bool isOn(const std::shared_ptr<VornCoreIdRecord>& identity) {
    return identity && identity->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON;
}

// Yields null for a null engine as well as for one of another dynamic type, so callers test the
// result before they touch members of the full engine.
VornCoreEngine* full(VornCoreRunEngine* engine) { return dynamic_cast<VornCoreEngine*>(engine); }

// The status of a server's reply merged into a result: the first status
// counts, and a later one replaces an OK.
void mergeStatus(RetCode& result, RetCode status) {
    // NTD counts as success here. Merging NTD, SCE and UU in turn into an UNKNOWN result gives OK,
    // then SCE, and SCE stays.
    if (status == RetCode::VORN_RC_NTD) {
        status = RetCode::VORN_RC_OK;
    }
    // Once the result is neither UNKNOWN nor OK it is final for this function; a later OK can't
    // hide an earlier error.
    if (result == RetCode::VORN_RC_UNKNOWN || (result == RetCode::VORN_RC_OK && status != RetCode::VORN_RC_OK)) {
        result = status;
    }
}

// One nested exchange; raises on anything but the secondary-communication error.
bool exchange(VornCoreRunPort& nested, VornCoreRunEngine* caller, const std::string& url, const OptChars& spid,
              const VornLocalFactorSynchronization::ActionRecords& records, bool creation, RetCode& outcome) {
    try {
        // The assignment happens only when the call returns, so on a false result the outcome
        // still holds what the caller put there.
        outcome = nested.secondaryVuxCommunication(caller, url, spid, &records, creation ? 1 : 0, true, false);
        return true;
    } catch (const std::exception& error) {
        // This one kind of error is turned into a return value, which lets a broadcast go on to
        // the next server; both senders map it to VORN_RC_SCE.
        if (Helpers::isSecondaryCommunicationError(error)) {
            return false;
        }
        // Other standard exceptions leave as UnsupportedOperationException, so callers see one
        // type whatever went wrong inside the nested run.
        throw UnsupportedOperationException(error);
    }
}

}  // namespace

std::int64_t VornLocalFactorSynchronization::now() const {
    return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
}

// ---------------------------------------------------------------- shared secret

OptBytes VornLocalFactorSynchronization::doVornEncryption(const OptBytes& data, const OptChars& spid,
                                                          std::int64_t timeStamp) {
    // Tested before the data, so a missing shared secret raises even when there is nothing to
    // encrypt.
    if (main_.isCurrentVornSharedSecretEmpty()) {
        unsupported();
    }
    if (!data) {
        return std::nullopt;
    }
    const auto& profile = main_.getLocalSecurityProfile();
    const WipedBytes secret(main_.getCurrentVornSharedSecret());
    return VornCoreMath::doLfSyncEncrypt(data, secret.value, profile.getLfSecretSyncHmacAlgorithm(),
                                         profile.getLfSecretSyncEncryptionAlgorithm(),
                                         profile.getLfInternalPrimaryKeyLength(), spid, timeStamp,
                                         profile.getLocalFactorCoding());
}

OptBytes VornLocalFactorSynchronization::doVornPrimaryEncryption(const OptBytes& secret, VornCoreLocalLink* link) {
    const auto& profile = main_.getLocalSecurityProfile();
    // A missing link becomes an absent key, so the test below covers three cases at once: no link,
    // no link secret and an empty secret.
    const WipedBytes key(link ? link->getLinkSecondarySecret(profile.getAuthVectorLocalEncryptionHmacAlgorithm(),
                                                        profile.getLocalFactorCoding())
                         : std::nullopt);
    if (!key.value || key.value->empty()) {
        // The shared secret never travels unprotected.
        throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTOGRAPHIC_ERROR));
    }
    // In contrast to doVornEncryption, no server is given and the smallest 32-bit integer fills
    // the time argument, so the inputs name neither a server nor a moment.
    return VornCoreMath::doLfSyncEncrypt(secret, key.value, profile.getLfSecretSyncHmacAlgorithm(),
                                         profile.getLfSecretSyncEncryptionAlgorithm(),
                                         profile.getLfInternalPrimaryKeyLength(), std::nullopt,
                                         std::numeric_limits<std::int32_t>::min(), profile.getLocalFactorCoding());
}

void VornLocalFactorSynchronization::doBackwardVornSharedSecretSync(VornCoreActionRecord& record,
                                                                    VornCoreLocalLink& link) {
    Builder::addSharedSecret(main_, record, link);
}

// ---------------------------------------------------------------- sending

VornReturnCode VornLocalFactorSynchronization::doSynchronizeReplica(const ActionRecords& batch, bool creation,
                                                                    VornCoreRunEngine* callerEngine) {
    // With no replica server, or with one whose identity is not on, nothing is sent, the result
    // stays UNKNOWN and the last line turns that into OK. Callers therefore can't tell from OK
    // alone that an exchange took place.
    const OptChars spid = main_.getReplicaVuxSpid();
    RetCode result = RetCode::VORN_RC_UNKNOWN;
    const auto nested = main_.newVornCore();
    // Marks the nested run as server communication before any exchange starts; doBroadcastToAll
    // does the same.
    nested->getEngine().setVornCommunication(true);
    if (spid) {
        const auto identity = main_.findRecord(spid);
        if (auto* engine = full(&nested->getEngine())) {
            engine->setActIdRecord(identity);
        }
        if (isOn(identity)) {
            const std::string url = identity->getVuxUrl().value_or("");
            // Without a caller engine, the manager's sx entries are handed to the nested run
            // explicitly.
            if (callerEngine == nullptr) {
                for (const auto& sx : main_.getSxSpid()) {
                    nested->addSxSpid(sx);
                }
            }
            // The nested run has a manager of its own, so the reinit server has to be copied into
            // that manager's update object before the exchange.
            if (auto* nestedMain = dynamic_cast<VornLocalFactorMain*>(&nested->getEngine().getLocalFactorMain())) {
                nestedMain->getUpdate().setReinitSpid(main_.getUpdate().getReinitSpid());
            }
            auto* caller = full(callerEngine);
            auto* target = full(&nested->getEngine());
            if (caller != nullptr && target != nullptr) {
                // Carries the caller's replica-factor flag over to the nested engine. Without a
                // caller, as in doSynchronizeChangedLf, the nested engine keeps its own value.
                target->setReplicaRfSync(caller->isReplicaRfSync());
            }
            RetCode outcome = RetCode::VORN_RC_UNKNOWN;
            // A communication error ends the call at once; the resend below is meant for an
            // exchange that went through but brought back an empty reply.
            if (!exchange(*nested, callerEngine, url, spid, batch, creation, outcome)) {
                return RetCode::VORN_RC_SCE;
            }
            auto reply = VornCoreEnginePort::of(nested->getEngine()).getActionInputRecord();
            // An empty first reply has two readings. If the nested engine reports UU, that is the
            // answer and is returned as it is; otherwise the same batch goes out once more on the
            // same nested run. At most two exchanges happen per call.
            if (!reply || reply->isClearEmpty()) {
                if (nested->getEngine().getStatusVorn() == RetCode::VUX_RC_UU) {
                    return RetCode::VUX_RC_UU;
                }
                if (!exchange(*nested, callerEngine, url, spid, batch, creation, outcome)) {
                    return RetCode::VORN_RC_SCE;
                }
                // The reply has to be fetched again, since the earlier one belongs to the first
                // exchange.
                reply = VornCoreEnginePort::of(nested->getEngine()).getActionInputRecord();
            }
            // After the possible resend, a reply that is still empty or carries no status is an
            // error, not a success: a silent server must not be reported as OK.
            if (!reply || reply->isClearEmpty() || !reply->isActionParameter(ObjParam::VOMP_R_STATUS)) {
                unsupported();
            }
            // The result is still UNKNOWN at this point, so the merge takes the server's status as
            // it is, except that NTD becomes OK.
            mergeStatus(result, reply->getExtObjectStatus(ObjParam::VOMP_R_STATUS));
        }
    }
    return result == RetCode::VORN_RC_UNKNOWN ? RetCode(RetCode::VORN_RC_OK) : result;
}

VornReturnCode VornLocalFactorSynchronization::doBroadcastToAll(const Servers& servers, const ActionRecords& actions,
                                                                bool withCaller) {
    VornCoreRunEngine* callerEngine = withCaller ? &main_.getEngine() : nullptr;
    RetCode result = RetCode::VORN_RC_UNKNOWN;
    // One nested run serves the whole loop, so anything that belongs to a single server, such as
    // the identity, must be set again on each pass.
    const auto nested = main_.newVornCore();
    // Passes the manager's asked state on to the nested run before the first exchange.
    if (VornCoreEnginePort::of(main_.getEngine()).isAsked()) {
        nested->getEngine().setAsked();
    }
    nested->getEngine().setVornCommunication(true);
    for (const auto& server : servers) {
        if (!server) {
            continue;
        }
        const auto identity = main_.findRecord(server->getSpid());
        if (auto* engine = full(&nested->getEngine())) {
            engine->setActIdRecord(identity);
        }
        // A server whose identity is missing or not on is skipped without a trace in the result;
        // if that holds for the whole list, the call returns OK.
        if (!isOn(identity)) {
            continue;
        }
        const std::string url = identity->getVuxUrl().value_or("");
        if (callerEngine == nullptr) {
            for (const auto& sx : main_.getSxSpid()) {
                nested->addSxSpid(sx);
            }
        }
        RetCode outcome = RetCode::VORN_RC_UNKNOWN;
        if (!exchange(*nested, callerEngine, url, identity->getSpid(), actions, false, outcome)) {
            // The order of servers matters. If A is unreachable and B then answers OK, the result
            // is SCE, because the merge keeps it. If A answers OK and B is then unreachable, the
            // result stays OK. An earlier error status is replaced by SCE.
            if (result != RetCode::VORN_RC_OK) {
                result = RetCode::VORN_RC_SCE;
            }
            continue;
        }
        // A server that answers UU is cleaned up locally only if one of the sent records names it
        // as removed. Either way its answer leaves the result untouched, so removing a server
        // doesn't make the broadcast fail.
        if (outcome == RetCode::VUX_RC_UU) {
            for (const auto& record : actions) {
                for (const auto& parameter : record->getParameters(ObjParam::VOMP_SYNC_REMOVED_VUX_ID)) {
                    // Compared by identifier, because a record may list several removed servers
                    // and just the one that answered may be deleted here.
                    if (parameter->getCharParameterValue() == identity->getSpid()) {
                        main_.getIO().deleteDisplaySP(identity->getSpid(), nested->getIndex());
                        identity->deleteIdRecord(nested->getEngine().getLocalFactorMain());
                    }
                }
            }
            continue;
        }
        const auto reply = VornCoreEnginePort::of(nested->getEngine()).getActionInputRecord();
        // There is no resend here, unlike in doSynchronizeReplica; without a reply UNKNOWN is
        // merged, which doesn't raise.
        mergeStatus(result, reply ? reply->getExtObjectStatus(ObjParam::VOMP_R_STATUS) : RetCode(RetCode::VORN_RC_UNKNOWN));
    }
    return result == RetCode::VORN_RC_UNKNOWN ? RetCode(RetCode::VORN_RC_OK) : result;
}

// ---------------------------------------------------------------- change writers

VornReturnCode VornLocalFactorSynchronization::doSynchronizeNewLf(std::int32_t lfIndex, std::int32_t providerIndex,
                                                                  const VornLocalFactorIndex& result,
                                                                  VornCoreRunEngine& engine,
                                                                  VornObjectParameter role) {
    // Both conditions are ordinary outcomes and give NTD, whereas a factor index without a record,
    // tested next, raises.
    if (main_.isCurrentVornSharedSecretEmpty() || !isRole(role)) {
        return RetCode::VORN_RC_NTD;
    }
    const auto factor = main_.getLfRecordAt(lfIndex);
    if (!factor) {
        unsupported();
    }
    const Tech technology = factor->getLocalFactorTechnologyIndex();
    if (technology == Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID ||
        technology == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID) {
        return RetCode::VORN_RC_NTD;
    }
    std::int64_t time = now();
    ObjMethod method = ObjMethod::VOM_SYNCHRONIZE_NEW_LF;
    // For a revocation the method and the time change together: the record then carries the moment
    // of the revocation, not the moment of sending.
    if (main_.isLfRevocation()) {
        method = ObjMethod::VOM_SYNCHRONIZE_REVOKED_LF;
        time = main_.getLfRevocationTimeStamp();
    }
    const Builder::Context c{main_, &engine, time};
    // Both records are built from the same context and so share one time stamp; the factor record
    // goes first and its link record follows.
    ActionRecords batch{Builder::newFactor(c, lfIndex, providerIndex, method)};
    // Version 9 sends two records, version 10 sends the factor record alone. There is no lower
    // bound here, while doPrepareSynchronizeOneVux also requires at least version 4.
    if (main_.getVersions().first <= 9) {
        batch.push_back(Builder::newFactorLink(c, lfIndex, result, result.getStatus()));
    }
    return doSynchronizeReplica(batch, false, &engine);
}

void VornLocalFactorSynchronization::doPrepareSynchronizeOneVux(ActionRecords& batch, std::int32_t lfIndex,
                                                                std::int32_t spIndex,
                                                                const VornLocalFactorIndex& factor,
                                                                VornCoreRunEngine& engine) {
    // The clock is read on each call, so when a caller loops over servers, each server's factor
    // and link records share a stamp that may differ from the next server's.
    const Builder::Context c{main_, &engine, now()};
    batch.push_back(Builder::newFactor(c, lfIndex, spIndex, ObjMethod::VOM_SYNCHRONIZE_NEW_LF));
    const std::int32_t version = main_.getVersions().first;
    // Versions 4 to 9 get the extra link record; with version 3 or 10 the factor record stands
    // alone.
    if (version >= 4 && version <= 9) {
        // The link record names the factor's provider at that server.
        VornLocalFactorIndex link = factor;
        // The position is changed on a local copy, so the index the caller passed in keeps its own
        // provider position.
        link.setProviderIndex(spIndex);
        batch.push_back(Builder::newFactorLink(c, lfIndex, link, RetCode::VORN_RC_OK));
    }
}

VornReturnCode VornLocalFactorSynchronization::doSynchronizeChangedLf(std::int32_t lfIndex) {
    if (main_.isCurrentVornSharedSecretEmpty()) {
        return RetCode::VORN_RC_NTD;
    }
    const auto factor = main_.getLfRecordAt(lfIndex);
    if (!factor) {
        unsupported();
    }
    // No engine is given, neither to the records nor to the sending step, which therefore passes
    // on the sx entries itself.
    const Builder::Context c{main_, nullptr, now()};
    ActionRecords batch;
    const auto count = static_cast<std::int32_t>(factor->getSpRecordList().size());
    for (std::int32_t i = 0; i < count; ++i) {
        // The builder also receives the batch as it stands before this record is added: with three
        // providers, the third call sees two finished records.
        batch.push_back(Builder::changedFactor(c, lfIndex, i, batch));
    }
    return doSynchronizeReplica(batch, false, nullptr);
}

VornReturnCode VornLocalFactorSynchronization::doSynchronizeNewReferenceLf(std::int32_t lfIndex, const OptChars& spid,
                                                                           VornCoreRunEngine& engine,
                                                                           VornObjectParameter role) {
    if (main_.isCurrentVornSharedSecretEmpty() || !isRole(role)) {
        return RetCode::VORN_RC_NTD;
    }
    const auto factor = main_.getLfRecordAt(lfIndex);
    if (!factor) {
        unsupported();
    }
    const Builder::Context c{main_, &engine, now()};
    ActionRecords batch;
    const auto& providers = factor->getSpRecordList();
    // The loop doesn't stop at the first match, so a server that appears in several provider
    // entries gets one record for each.
    for (std::size_t i = 0; i < providers.size(); ++i) {
        if (providers[i]->getSpid() == spid) {
            batch.push_back(Builder::changedReference(c, lfIndex, static_cast<std::int32_t>(i)));
        }
    }
    return doSynchronizeReplica(batch, false, &engine);
}

void VornLocalFactorSynchronization::prepareSyncMergedLf(std::int32_t kept, std::int32_t merged,
                                                         VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                         const OptBytes& value) {
    // Cleared before any check, so after an early return or an error doPreparedSyncLf finds an
    // empty list and can't send records of an earlier merge.
    lfSync_.clear();
    // Either the shared secret or a given value is enough to go on; only when both are missing is
    // there nothing to prepare.
    if (main_.isCurrentVornSharedSecretEmpty() && !value) {
        return;
    }
    const auto keptFactor = main_.getLfRecordAt(kept);
    const auto mergedFactor = main_.getLfRecordAt(merged);
    if (!keptFactor || !mergedFactor) {
        unsupported();
    }
    const Builder::Context c{main_, &engine, now()};
    const auto providers = keptFactor->getSpRecordList();
    // Two passes put the merge records ahead of the others. With providers A, B and C and the
    // record of B, the list holds B's merge record, then the new-factor records for A and C.
    for (std::size_t i = 0; i < providers.size(); ++i) {
        if (providers[i]->getSpid() == record.getSpid()) {
            auto built = Builder::mergedFactor(c, kept, mergedFactor->getLfId(), static_cast<std::int32_t>(i));
            // A duplicate goes into the list, because the list outlives this call and is sent
            // later by doPreparedSyncLf.
            lfSync_.push_back(std::make_shared<VornCoreActionRecord>(built->duplicate()));
        }
    }
    for (std::size_t i = 0; i < providers.size(); ++i) {
        if (providers[i]->getSpid() == record.getSpid()) {
            continue;
        }
        const auto identity = main_.findRecord(providers[i]->getSpid());
        // The other servers get records only while their identity is on; the server of the merge
        // record is not tested for that.
        if (!isOn(identity)) {
            continue;
        }
        // Looked up per server for the link record; its provider position is then overwritten with
        // the loop position.
        const auto index = main_.getLocalFactorIndexByAuthVector(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR,
                                                                 identity->getSpid());
        doPrepareSynchronizeOneVux(lfSync_, kept, static_cast<std::int32_t>(i), index, engine);
    }
}

VornReturnCode VornLocalFactorSynchronization::doPreparedSyncLf(VornCoreRunEngine& engine) {
    if (lfSync_.empty()) {
        return RetCode::VORN_RC_NTD;
    }
    return doSynchronizeReplica(lfSync_, false, &engine);
}

// ---------------------------------------------------------------- replica writers

void VornLocalFactorSynchronization::prepareSyncLfData(VornCoreRunEngine& engine, VornCoreLocalLink* localLink) {
    // Raises where most change writers return NTD: the data set starts with the secret, so it
    // can't be written without one.
    if (main_.isCurrentVornSharedSecretEmpty()) {
        unsupported();
    }
    const Builder::Context c{main_, &engine, now()};
    // The secret's record is added to the output before the factor records.
    engine.addActionOutputRecord(Builder::dataSetSecret(c, localLink, engine.getExtObjects().isLfSyncConfirmed()));
    const std::int32_t pf = main_.getPersonalFactorIndex();
    const auto factor = main_.getLfRecordAt(pf);
    // Without a user factor, or with one that has no providers, the data set consists of the
    // secret's record alone.
    if (!main_.isUserLf() || !factor || factor->getSpRecordList().empty()) {
        return;
    }
    const auto providers = factor->getSpRecordList();
    for (std::size_t i = 0; i < providers.size(); ++i) {
        // The builder is given the output written so far, including the secret's record and the
        // records of earlier providers.
        engine.addActionOutputRecord(
            Builder::dataSetFactor(c, pf, static_cast<std::int32_t>(i), engine.getAllActionOutputRecords()));
        const auto identity = main_.findRecord(providers[i]->getSpid());
        const std::int32_t management = VornCoreMath::findExtObject(
            std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_INIT, identity.get());
        // The lookup may have found nothing and the identity may be null; prepareSyncLfLink sorts
        // out both cases and then adds no link record.
        prepareSyncLfLink(identity.get(), engine, management);
    }
}

void VornLocalFactorSynchronization::prepareSyncLfLink(const VornCoreIdRecord* identity, VornCoreRunEngine& engine,
                                                       std::int32_t position) {
    // Not-found answers of the object lookup are no position.
    if (position == NOT_FOUND || position < 0 || position == std::numeric_limits<std::int32_t>::max() ||
        identity == nullptr) {
        return;
    }
    // The position has done its work as a gate by now and doesn't enter the record; what follows
    // depends on the personal factor and on its index at this server.
    const std::int32_t pf = main_.getPersonalFactorIndex();
    if (pf == NOT_FOUND) {
        return;
    }
    const auto index = main_.getLocalFactorIndexByAuthVector(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, identity->getSpid());
    if (index.getLocalFactorIndex() == NOT_FOUND) {
        return;
    }
    // From version 10 on no link record is written, in line with the other writers.
    if (main_.getVersions().first <= 9) {
        const Builder::Context c{main_, &engine, now()};
        engine.addActionOutputRecord(Builder::dataSetLink(c, index.getLocalFactorIndex(), index));
    }
}

void VornLocalFactorSynchronization::prepareSyncReplicaDeletedLf(std::int32_t kept, std::int32_t deleted,
                                                                 VornCoreIdRecord& /*record*/,
                                                                 VornCoreRunEngine& engine, const OptBytes& value) {
    // Emptied first for the same reason as in prepareSyncMergedLf: an early return must leave
    // nothing to send.
    lfSync_.clear();
    if (main_.isCurrentVornSharedSecretEmpty() && !value) {
        return;
    }
    const auto keptFactor = main_.getLfRecordAt(kept);
    const auto deletedFactor = main_.getLfRecordAt(deleted);
    if (!keptFactor || !deletedFactor) {
        unsupported();
    }
    const Builder::Context c{main_, &engine, now()};
    // The deletion stands first in the list and the kept factor's records follow, stored as a
    // duplicate because sending happens later.
    lfSync_.push_back(
        std::make_shared<VornCoreActionRecord>(Builder::deletedFactor(c, deletedFactor->getLfId())->duplicate()));
    const auto providers = keptFactor->getSpRecordList();
    for (std::size_t i = 0; i < providers.size(); ++i) {
        // Unlike in prepareSyncMergedLf, each provider entry gets its records whether or not its
        // identity is on.
        const auto index = main_.getLocalFactorIndexByAuthVector(VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR,
                                                                 providers[i]->getSpid());
        doPrepareSynchronizeOneVux(lfSync_, kept, static_cast<std::int32_t>(i), index, engine);
    }
}

VornLocalFactorSynchronization::ActionRecords& VornLocalFactorSynchronization::doPrepareSynchronizeRf(
    ActionRecords& batch, const OptChars& spid, VornCoreRunEngine& engine, VornObjectMethod method, bool skipOwn) {
    // Without a shared secret or a replica factor the batch comes back as it was passed in,
    // including records it already held.
    if (main_.isCurrentVornSharedSecretEmpty()) {
        return batch;
    }
    const Builder::Context c{main_, &engine, now()};
    const std::int32_t rf = main_.getReplicaFactorIndex();
    const auto replica = main_.getLfRecordAt(rf);
    if (!replica) {
        return batch;
    }
    for (const auto& provider : replica->getSpRecordList()) {
        if (provider->getAuthVectorType() != VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR) {
            continue;
        }
        const bool own = provider->getSpid() == spid;
        // For VOM_SYNCHRONIZE_REPLICA_RF each replica provider with a reference qualifies, and
        // skipOwn takes out the given server. For any other method only the given server
        // qualifies, so skipOwn then leaves nothing. With A and B and spid A, the first case
        // yields both, or just B with skipOwn; the second yields A, or nothing.
        if (!(own || method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF) || provider->getReferenceId() == NOT_FOUND ||
            (skipOwn && own)) {
            continue;
        }
        const std::int32_t i = replica->getSpRecordIndexBySpid(provider->getSpid(), VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        batch.push_back(Builder::replicaFactor(c, method, rf, i));
    }
    // Tests the whole batch, so the placeholder record is added only if the caller's batch was
    // empty too. It lets this method still send a record when no provider qualifies.
    if (method == ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF && batch.empty()) {
        batch.push_back(Builder::emptyReplica(c));
    }
    return batch;
}

void VornLocalFactorSynchronization::doConfirmReplicaSynchronizeRf(VornCoreRunEngine& engine) {
    // Checked before the replica factor, so an enforced delete returns quietly even where the next
    // test would raise.
    if (VornCoreEnginePort::of(engine).isEnforcedDelete()) {
        return;
    }
    const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (main_.isCurrentVornSharedSecretEmpty() || !replica) {
        unsupported();
    }
    std::vector<CharArray> spids;
    for (const auto& provider : replica->getSpRecordList()) {
        // Entries of another type or without an identifier are left out of the acknowledgement.
        if (provider->getAuthVectorType() == VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR && provider->getSpid()) {
            spids.push_back(*provider->getSpid());
        }
    }
    const Builder::Context c{main_, &engine, now()};
    bool found = false;
    // Existing acknowledgements are completed, not replaced. If one lists A and the replica factor
    // has A and B, only B is added; a second call then adds nothing.
    for (const auto& record : engine.getAllActionOutputRecords()) {
        if (!record || record->getAction() != ObjMethod::VOM_SYNCHRONIZE_RF_ACK) {
            continue;
        }
        found = true;
        for (const auto& spid : spids) {
            bool listed = false;
            // The listed servers are read by rising position until one is absent, so the values
            // must be numbered from 0 without gaps.
            for (std::int32_t n = 0;; ++n) {
                const OptChars listedSpid = record->getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID, n);
                if (!listedSpid) {
                    break;
                }
                listed = listed || *listedSpid == spid;
            }
            if (!listed) {
                record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, OptChars(spid));
            }
        }
    }
    // A new acknowledgement is added only after the walk over the output records, so the output
    // doesn't grow while it is being read.
    if (!found) {
        engine.addActionOutputRecord(Builder::replicaAck(c, spids));
    }
}

void VornLocalFactorSynchronization::doPrepareFinalRfSynchronization(const OptChars& spid, VornCoreRunEngine& engine) {
    const auto replica = main_.getLfRecordAt(main_.getReplicaFactorIndex());
    if (!replica) {
        return;  // nothing to announce without a replica factor
    }
    VornCoreLocalLink* link = engine.getExtObjects().getLocalLink();
    // Without a local link nothing is skipped.
    const bool skipOwn = link != nullptr && link->isTargetVornRf();
    ActionRecords batch;
    const auto providers = replica->getSpRecordList();
    for (const auto& provider : providers) {
        // The given server is left out and each other one is passed on as its own target, which
        // under the final method selects that server's records alone. With A, B and C and spid A,
        // records for B and C result, unless skipOwn is set, which leaves none.
        if (provider->getSpid() != spid) {
            doPrepareSynchronizeRf(batch, provider->getSpid(), engine, ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF_FINAL, skipOwn);
        }
    }
    // Appends without clearing, unlike the other prepare methods, so records already prepared stay
    // in front and go out in the same batch.
    lfSync_.insert(lfSync_.end(), batch.begin(), batch.end());
}

}  // namespace vorn
