/*
 * Answers the core's local-factor calls from one plain struct and writes a text log, so that an
 * object test can set the outcome beforehand and check the order of calls afterwards. Managers
 * built over the same struct and log share both, and a setter called on one shows in the queries
 * of another. Synchronisation records go round a loop: doPrepareSynchronizeRf and
 * prepareSyncLfData build them, updateLf logs and acknowledges them, and checkRfAck finds the
 * acknowledgement among a run's input records. With keptInStore the replica server, its factor
 * entry and the shared secret are mirrored into the store's local-factor memory, where a pending
 * reference is later confirmed or dropped.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/records/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "core/ports/VornCoreLocalLink.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn::test {

// The local-factor state that every manager of a test shares (one user, one
// factor store), and how the managers answer.
struct LocalFactorScript {
    // Buffer indexes of the two factors; NONE when the user has no such factor.
    std::int32_t personalIndex = 0;
    // By default the user has both factors, at the distinct indexes 0 and 1. isLocked tells them
    // apart by these numbers alone, so a test that moves one should keep them different.
    std::int32_t comfortIndex = 1;
    // The installation holds a personal code of its own (the user can enter it here).
    bool personalFactorAvailable = false;
    // Answers of verification and creation by kind ("PF", "CF"); OK when not named.
    std::map<std::string, std::optional<VornReturnCode>> verify;
    // An entry that holds no value counts as not named: createLocalFactor answers OK for it, just
    // as for a missing key.
    std::map<std::string, std::optional<VornReturnCode>> create;
    // Factors ("PF", "CF") under their time lock.
    std::set<std::string> locked;
    // Answer of isReplicaFactor, whichever identity record is asked about.
    bool replicaFactor = false;
    // Changed by setPersonalFactorSubstitutesComfortFactor; the copy variant of that call is
    // logged but leaves this flag alone.
    bool substitutes = false;
    bool firstPfSync = true;
    // Follows setLfRevocation, whose calls are logged. The primary's flag below changes without a
    // log line, so a test has to read it here.
    bool revocation = false;
    bool primaryRevocation = false;
    // Set by setReplicaVuxSpid and cleared by resetLocalReplica. While it is empty, no server
    // counts as another replica server.
    OptChars replicaVuxSpid;
    // Provider entries ("spid/item") of the user's factor records.
    std::set<std::string> spRecords;
    std::int32_t recordCount = 0;
    std::vector<std::int64_t> referenceTimes;
    // The home server.
    OptChars homeSpid;
    // Needed together with homeSpid: isHomeVux answers false while either of the two is missing.
    std::optional<std::string> homeUrl;
    bool homeReplica = false;
    // The installation's shared secret and its archive.
    OptBytes secret;
    // Names the current secret. doVornDecryption compares the requested id with this one and with
    // the ids in the archive.
    std::int64_t secretId = 0;
    // Pairs of secret and id in the order they were added. Nothing removes duplicates, and for a
    // repeated id doVornDecryption uses the pair added last.
    std::vector<std::pair<OptBytes, std::int64_t>> archive;
    // Factors ("PF", "CF") whose reference the identity's server already holds.
    std::set<std::string> verifiable;
    // Factor records by index: the alternative factor, reference values by
    // provider ("index/spid"); the secret the user enters and its answer; the
    // authentication value the servers accept as the factor's proof.
    std::map<std::int32_t, std::int32_t> alternatives;
    // For example, "0/sp.a" holds the reference value of the factor at index 0 for server sp.a. A
    // missing key makes getProviderReference answer none.
    std::map<std::string, Bytes> references;
    OptBytes entered;
    // Returned next to the entered secret but independent of it, so a failed entry needs this code
    // set as well as, or instead of, an empty secret.
    VornReturnCode enteredCode{VornReturnCode::VORN_RC_OK};
    OptBytes proof;
    // What the replica synchronisation was given to send.
    std::vector<VornCoreActionRecord> replicaRecords;
    // What the local link handed over.
    OptBytes meetingRoomId;
    // This flag and the next one are written by their setters without a log line, so the struct is
    // the place to check them.
    bool forcedReplicaLf = false;
    bool replicaSharedSecretSync = false;
    // The replica factor across a link: the two verification steps' answers
    // (OK when none), its acknowledgement and synchronisation, the number of
    // its synchronisation records, and the status the factor update reports.
    std::optional<VornReturnCode> replicaVerify1;
    std::optional<VornReturnCode> replicaVerify2;
    bool rfAck = false;
    bool rfSync = false;
    // With 2, doPrepareSynchronizeRf appends two records, "rf0" and "rf1"; with 0 it returns the
    // records it was given.
    std::int32_t rfRecords = 0;
    // Reported by updateLfWithLink alone; a plain updateLf never adds the status parameter.
    std::optional<VornReturnCode> updateStatus;
    // The secondary side: a new replica factor, received records applied, the
    // secondary's factor being made, a held comfort-factor outcome.
    bool newRf = false;
    // The answer of isLfSync. It is independent of the record list that getLfSync hands out, so
    // filling that list does not raise this flag.
    bool lfSync = false;
    bool secondaryLfInit = false;
    VornReturnCode bioOutcome{VornReturnCode::VORN_RC_UNKNOWN};
    // Also keep the replica server and its type, the shared secret and the
    // replica factor in the store's local-factor memory, as the manager does,
    // so that they reach the identity file: the replica factor's reference at
    // the replica server is pending from the naming of the server on and
    // becomes the confirmed one when the replica is confirmed.
    bool keptInStore = false;
    // Records the link carries: the factors whose full data set
    // `prepareSyncLfData` writes ("Synchronize##Object", each with a picture
    // hash); whether `updateLf` logs the synchronisation records it is given
    // and acknowledges each replica-factor record's server once; whether
    // `checkRfAck` looks for that acknowledgement in the answer instead of
    // answering `rfAck`.
    std::vector<std::string> objectLfIds;
    bool takesRecords = false;
    // Servers already acknowledged by takeRecords. It lives in the shared struct so that a second
    // manager does not acknowledge the same server again; emptying it makes a new acknowledgement
    // possible.
    std::set<std::string> acknowledged;
    bool rfAckFromAnswer = false;
};

// The run's local-factor manager as a script: every call the objects make is
// logged as one line ("verifyLocalFactor PF sp.a"), queries answer from the
// shared script.
class ScriptedLocalFactors : public VornCoreLocalFactorPort {
public:
    // Keeps references to all three arguments, so the run, the script and the log must outlive
    // this object. Sharing the log is what puts the calls of several managers into one order.
    ScriptedLocalFactors(VornCoreRunPort& core, LocalFactorScript& script, std::vector<std::string>& log)
        : core_(core), script_(script), log_(log) {}

    // Log form of a server id. An absent id becomes "(none)", which keeps the number of words in a
    // log line the same.
    static std::string text(const OptChars& spid) { return VornCoreChars::toUtf8(spid).value_or("(none)"); }
    // These short names are also the keys of the script's verify, create and locked entries.
    // Changing "PF" or "CF" here would make those entries silently miss and the answers fall back
    // to their defaults.
    static std::string kind(VornObjectParameter p) {
        return p == VornObjectParameter::VOMP_USE_PERSONAL_FACTOR ? "PF" : p == VornObjectParameter::VOMP_USE_COMFORT_FACTOR ? "CF" : "?";
    }
    // Has to give the same names as the overload above, because verifiable and spRecords are
    // looked up with this one.
    static std::string kind(AuthVectorType item) {
        return item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR  ? "PF"
               : item == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR ? "CF"
                                                                         : "?";
    }

    // Logs only: the script's replica server and the kept memory stay as they are.
    void removeMyReplicaFactor(const OptChars& spid, const OptBytes&, bool) override {
        log("removeMyReplicaFactor " + text(spid));
    }
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    // One default-built profile serves all managers of the process. It is const and static, so the
    // returned reference stays valid after this manager is gone.
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override {
        static const VornCoreLocalSecurityProfile profile;
        return profile;
    }
    void updateLf(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                  const std::shared_ptr<VornCoreExtObjectRecord>&, const ActionRecords& records) override {
        // Written before the records are looked at, so "updateLf sp.a 2" comes ahead of its
        // "takes" lines. The number counts all records passed, including those takeRecords skips.
        log("updateLf " + text(record ? record->getSpid() : OptChars()) + " " + std::to_string(records.size()));
        if (script_.takesRecords) {
            takeRecords(VornCoreEnginePort::of(engine), records);
        }
    }
    void updateLfWithLink(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                          const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord, const ActionRecords& records,
                          VornCoreLocalLink*) override {
        // The plain update runs first, so its log lines and any acknowledgement record come before
        // the status is added.
        updateLf(record, engine, objectRecord, records);
        if (script_.updateStatus) {
            VornCoreEnginePort::of(engine).getActionOutputRecord().addStatusParameter(
                VornObjectParameter::VOMP_SYNC_LF_STATUS, *script_.updateStatus);
        }
    }
    OptChars getReplicaVuxSpid() override { return script_.replicaVuxSpid; }
    bool isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>&) override { return script_.replicaFactor; }
    // Compares the UTF-8 text exactly, letter case included. Without a home server or without an
    // id to compare, the answer is false, so two absent ids do not match.
    bool isMyHomeVux(const std::optional<std::string>& spid) override {
        return script_.homeSpid && spid && VornCoreChars::toUtf8(*script_.homeSpid) == *spid;
    }
    bool isHomeVux() override { return script_.homeSpid.has_value() && script_.homeUrl.has_value(); }

    // --- factors and buffer
    bool hasPersonalFactor() override { return script_.personalIndex != VornLocalFactorIndex::NONE; }
    bool isAvailablePersonalFactor() override { return script_.personalFactorAvailable; }
    std::int32_t getPersonalFactorIndex() override { return script_.personalIndex; }
    std::int32_t getComfortFactorIndex() override { return script_.comfortIndex; }
    VornLocalFactorIndex getLocalFactorIndexByMethod(VornObjectParameter method, const OptChars&) override {
        // Any method other than the personal factor gets the comfort factor; there is no error for
        // an unknown one. The method asked for is stored in the result.
        return method == VornObjectParameter::VOMP_USE_PERSONAL_FACTOR
                   ? factor(script_.personalIndex, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, method)
                   : factor(script_.comfortIndex, AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, method);
    }
    VornLocalFactorIndex getLocalFactorIndexByAuthVector(AuthVectorType item, const OptChars&) override {
        // Same choice as by method, but the result carries VOMP_NONE as its method because none
        // was given.
        return item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR ? factor(script_.personalIndex, item)
                                                                        : factor(script_.comfortIndex, item);
    }
    // A made-up id that depends on the index alone: index 0 gives 100 and index 1 gives 101, for
    // any server. Log lines with a reference id can thus be traced back to the factor.
    std::int32_t getReferenceId(std::int32_t index, const OptChars&, bool) override { return 100 + index; }
    void cleanLocalFactorBufferMultiuse() override { log("cleanLocalFactorBufferMultiuse"); }
    void setLocalFactorBufferMultiuse(std::int32_t index) override {
        log("setLocalFactorBufferMultiuse " + std::to_string(index));
    }
    void resetLocalFactorBufferMultiuse(std::int32_t index) override {
        log("resetLocalFactorBufferMultiuse " + std::to_string(index));
    }
    // Both lock queries look at the index only; the servers and the identity play no part. Time
    // does not lift a lock here: it lasts while the script names the factor.
    bool isLfLockedDual(const OptChars&, const OptChars&, std::int32_t index) override { return isLocked(index); }
    bool isLfLocked(VornCoreIdRecord&, std::int32_t index, bool) override { return isLocked(index); }
    void displayLfIsLocked(const OptChars& spid, const OptChars& linked, std::int32_t index) override {
        log("displayLfIsLocked " + text(spid) + " " + text(linked) + " " + std::to_string(index));
    }
    // Only logs the request. The factor is not added to the script's locked set, so later lock
    // queries answer as before.
    void setLfIsLocked(VornCoreIdRecord&, VornCoreEnginePort&, AuthVectorType item, std::int32_t reference) override {
        log("setLfIsLocked " + kind(item) + " " + std::to_string(reference));
    }
    void mergeTimeLock(VornCoreLocalFactorPort&) override { log("mergeTimeLock"); }
    void setLfRevocation(bool flag) override {
        script_.revocation = flag;
        log(std::string("setLfRevocation ") + (flag ? "true" : "false"));
    }
    bool isLfRevocation() override { return script_.revocation; }
    void setLfRevocationTimeStamp() override { log("setLfRevocationTimeStamp"); }
    void setPrimaryLfRevocation(bool flag) override { script_.primaryRevocation = flag; }
    bool isPrimaryLfRevocation() override { return script_.primaryRevocation; }
    std::int32_t getCurrentLfRecordCount() override { return script_.recordCount; }
    std::vector<std::int64_t> getNewReferenceTimeStamps() override { return script_.referenceTimes; }
    bool hasSpRecord(const VornLocalFactorIndex&, const OptChars& spid, AuthVectorType item) override {
        // The key joins server and kind, for example "sp.a/PF". The factor index is ignored, so
        // the entry holds for whichever factor is asked about.
        return script_.spRecords.count(text(spid) + "/" + kind(item)) != 0;
    }
    std::shared_ptr<VornCoreIdRecord> findRecord(const OptChars& spid) override {
        // Looks in the real core memory under this run's index, not in the script, so the test has
        // to place its identities there.
        return core_.getMemory().findRecord(spid, core_.getIndex());
    }

    // --- servers
    OptChars getMyHomeVuxSpid() override { return script_.homeSpid; }
    std::optional<std::string> getMyHomeVuxR3Url() override { return script_.homeUrl; }
    bool isHomeVuxReplica() override { return script_.homeReplica; }
    // Takes over server and URL without checking them, unlike changeMyHomeVux. A server given
    // without a URL makes isMyHomeVux match while isHomeVux stays false.
    void setMyHomeVux(const OptChars& spid, const std::optional<std::string>& url) override {
        script_.homeSpid = spid;
        script_.homeUrl = url;
        log("setMyHomeVux " + text(spid));
    }
    void settleMyHomeVux(VornCoreIdRecord& record, VornCoreEnginePort&) override {
        // The home server in the script does not change here; a test that expects a new home has
        // to set it or go through setMyHomeVux or changeMyHomeVux.
        log("settleMyHomeVux " + text(record.getSpid()));
    }
    void setReplicaHomeVux(VornCoreIdRecord& record, VornCoreEnginePort&) override {
        log("setReplicaHomeVux " + text(record.getSpid()));
    }

    // --- what the local link needs
    bool isOtherReplicaVuxSpid(const OptChars& spid) override {
        // True only when a replica server is known and differs. With sp.a known, sp.a gives false
        // and sp.b gives true; an absent id also differs and gives true.
        return script_.replicaVuxSpid.has_value() && script_.replicaVuxSpid != spid;
    }
    void resetLocalReplica() override {
        // Clears the script's server only. The copy in the store's memory and its factor entry are
        // left as they are, even with keptInStore.
        script_.replicaVuxSpid.reset();
        log("resetLocalReplica");
    }
    void setMeetingRoomId(const OptBytes& id) override { script_.meetingRoomId = id; }
    void initHomeVuxParams() override { log("initHomeVuxParams"); }
    void initHomeVuxParams(const VornCoreIdRecord& record) override {
        log("initHomeVuxParams " + text(record.getSpid()));
    }
    void setReplicaHomeVuxParams(VornCoreEnginePort&) override { log("setReplicaHomeVuxParams"); }
    // Only one of the user's identities (same spid, URL ignoring ASCII case) becomes the home.
    void changeMyHomeVux(const VornCoreIdRecord* record, const OptChars& spid, const std::optional<std::string>& r3Url,
                         const std::optional<std::string>&) override {
        // Logged ahead of the check, so a refused change is visible in the log too.
        log("changeMyHomeVux " + text(spid));
        // The URL is compared with the one in the identity record, so the caller cannot move the
        // home to an address the identity does not have. A missing URL on either side is refused,
        // and home server and URL are left untouched then.
        if (record == nullptr || record->getSpid() != spid || !record->getVuxUrl() || !r3Url ||
            !AsciiCase::equalsIgnoreCase(*record->getVuxUrl(), *r3Url)) {
            unsupported();
        }
        script_.homeSpid = spid;
        script_.homeUrl = r3Url;
    }
    void setForcedReplicaLf(bool forced) override { script_.forcedReplicaLf = forced; }
    void setReplicaSharedSecretSync(bool sync) override { script_.replicaSharedSecretSync = sync; }
    void initVornEncryption() override {
        // A fixed secret keeps test runs repeatable. The id restarts at 0, and the previous secret
        // is replaced without going into the archive, so a caller that still needs it has to
        // archive it first.
        script_.secret = Bytes(32, 0x5A);
        script_.secretId = 0;
        // Has to follow both assignments, since it copies secret and id together into the store's
        // memory.
        keepSecret();
        log("initVornEncryption");
    }
    // The scripted cipher: the secret XOR the link's key, so only a holder of the link secret reads it.
    static OptBytes xorWith(const OptBytes& data, const OptBytes& key) {
        // An empty key must be turned away here, because the loop below takes the index modulo the
        // key's length.
        if (!data || !key || key->empty()) {
            return std::nullopt;
        }
        Bytes out(*data);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The key repeats when it is shorter than the data: with a 32-byte key, byte 33 uses
            // key byte 1. Applying the same key twice restores the data, for example 0x5A ^ 0x0F =
            // 0x55 and 0x55 ^ 0x0F = 0x5A.
            out[i] ^= (*key)[i % key->size()];
        }
        return out;
    }
    void doBackwardVornSharedSecretSync(VornCoreActionRecord& record, VornCoreLocalLink& link,
                                        const OptChars&) override {
        // Without a secret the record carries just the marker for that, and no version, key or id
        // that the other side could mistake for a usable secret.
        if (!script_.secret) {
            record.addActionParameter(VornObjectParameter::VO_PAR_VORN_NO_SECRET);
            return;
        }
        record.addActionParameter(VornObjectParameter::VOMP_VORN_VERSION, std::string("1"));
        // The secret travels masked with the link's secondary secret. doVornPrimaryDecryption must
        // ask the link with the same two names, or it would unmask with another key.
        record.addActionParameter(VornObjectParameter::VOMP_SYNC_LF_INTERNAL_KEY,
                                  xorWith(script_.secret, link.getLinkSecondarySecret("HmacSHA256", "UTF-8")));
        record.addActionParameter(VornObjectParameter::VO_PAR_VORN_SECRET_REFRESH_ID, std::to_string(script_.secretId));
    }
    OptBytes doVornPrimaryDecryption(const OptBytes& encrypted, VornCoreLocalLink& link) override {
        // The mask is its own inverse, so the same function reads what
        // doBackwardVornSharedSecretSync wrote. If data or key is missing, the result is none.
        return xorWith(encrypted, link.getLinkSecondarySecret("HmacSHA256", "UTF-8"));
    }

    void confirmLfVerificationSuccess() override { log("confirmLfVerificationSuccess"); }
    VornReturnCode beginReplicaLfVerification(VornCoreIdRecord& record, VornCoreEnginePort&, bool,
                                             VornObjectParameter) override {
        log("beginReplicaLfVerification " + text(record.getSpid()));
        // The first step's answer is separate from that of readReplicaLfVerdicts, so a test can
        // let the first step pass and the second one fail.
        return script_.replicaVerify1.value_or(VornReturnCode(VornReturnCode::VORN_RC_OK));
    }
    VornReturnCode readReplicaLfVerdicts(VornCoreIdRecord& record, VornCoreEnginePort&,
                                             VornObjectParameter) override {
        log("readReplicaLfVerdicts " + text(record.getSpid()));
        return script_.replicaVerify2.value_or(VornReturnCode(VornReturnCode::VORN_RC_OK));
    }
    bool checkRfAck(VornCoreEnginePort& engine) override {
        // The scripted answer returns without a log line; the search below logs its outcome in
        // either case.
        if (!script_.rfAckFromAnswer) {
            return script_.rfAck;
        }
        // A match needs both the acknowledgement action and the replica-factor marker, which is
        // what takeRecords puts into its record. The first match ends the search, so a second
        // acknowledgement in the same input is not logged.
        for (const auto& record : engine.getAllActionInputRecords()) {
            if (record && record->getAction() == VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK &&
                record->isActionParameter(VornObjectParameter::VOMP_USE_REPLICA_FACTOR)) {
                std::string line = "checkRfAck";
                // One record can name several servers. Servers sp.a and sp.b give the line
                // "checkRfAck sp.a sp.b".
                for (const auto& spid : record->getParameters(VornObjectParameter::VOMP_SYNC_LF_SPID)) {
                    line += " " + text(spid->getCharParameterValue());
                }
                log(line);
                return true;
            }
        }
        log("checkRfAck none");
        return false;
    }
    bool checkRfSync(VornCoreEnginePort&) override { return script_.rfSync; }
    ActionRecords doPrepareSynchronizeRf(ActionRecords records, const OptChars& spid, VornCoreEnginePort&,
                                         VornObjectMethod method, bool target) override {
        log("doPrepareSynchronizeRf " + text(spid) + (target ? " target" : ""));
        // New records go behind those passed in, which keep their order. The list is taken by
        // value, so the caller's own list changes only if it assigns the result.
        for (std::int32_t i = 0; i < script_.rfRecords; ++i) {
            auto record = std::make_shared<VornCoreActionRecord>();
            record->setObjectType(EOPTypeName(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO));
            record->setAction(method);
            record->addActionParameter(VornObjectParameter::VOMP_VERIFY_LF_ID, "rf" + std::to_string(i));
            // The server id is what lets takeRecords on the receiving side acknowledge this
            // record. Without takesRecords the record carries just its factor id.
            if (script_.takesRecords) {
                record->addActionParameter(VornObjectParameter::VOMP_USE_REPLICA_FACTOR);
                record->addActionParameter(VornObjectParameter::VOMP_SYNC_LF_SPID, text(spid));
            }
            records.push_back(std::move(record));
        }
        return records;
    }

    // --- the shared secret
    OptBytes getCurrentVornSharedSecret() override { return script_.secret; }
    std::int64_t getCurrentVornSharedSecretId() override { return script_.secretId; }
    bool isCurrentVornSharedSecretEmpty() override { return !script_.secret.has_value(); }
    // Replaces the secret but keeps the id. A caller that changes both has to call both setters,
    // and between the two calls the new secret stands under the old id.
    void setCurrentVornSharedSecret(const OptBytes& secret) override {
        script_.secret = secret;
        keepSecret();
    }
    void setCurrentVornSharedSecretId(std::int64_t id) override {
        script_.secretId = id;
        keepSecret();
    }
    void addCurrentVornSharedSecretArchive(const OptBytes& secret, std::int64_t id) override {
        // The archive is held in the script only and is not copied to the store's memory, unlike
        // the current secret.
        script_.archive.emplace_back(secret, id);
    }

    // --- the workers
    VornReturnCode verifyLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort&, VornObjectParameter k, bool flag1,
                                     bool) override {
        // Logged whatever the answer will be. The word "link" is added when the first flag is set;
        // the second flag is ignored.
        log("verifyLocalFactor " + kind(k) + " " + text(record.getSpid()) + (flag1 ? " link" : ""));
        const auto it = script_.verify.find(kind(k));
        // Two cases give OK: no entry for the kind, and an entry without a value. For example,
        // verify["PF"] set to a failure code fails the personal factor while "CF" still passes.
        return it == script_.verify.end() || !it->second ? VornReturnCode(VornReturnCode::VORN_RC_OK) : *it->second;
    }
    VornLocalFactorIndex createLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort&, std::int32_t objectIndex,
                                           VornObjectParameter k, AuthVectorType item, VornObjectParameter) override {
        log("createLocalFactor " + kind(k) + " " + text(record.getSpid()) + " " + std::to_string(objectIndex));
        const auto it = script_.create.find(kind(k));
        const VornReturnCode status =
            it == script_.create.end() || !it->second ? VornReturnCode(VornReturnCode::VORN_RC_OK) : *it->second;
        // The index is 0 for either kind and does not follow the script's personalIndex or
        // comfortIndex. A failure shows in the status alone, so callers must check that and not
        // the index.
        return VornLocalFactorIndex(0, status, item);
    }
    void createLocalFactorHome(VornCoreIdRecord& record, VornCoreEnginePort&, AuthVectorType item) override {
        log("createLocalFactorHome " + kind(item) + " " + text(record.getSpid()));
    }
    void finishAddTheComfortFactor(VornCoreIdRecord& record, VornCoreEnginePort&) override {
        log("finishAddTheComfortFactor " + text(record.getSpid()));
    }
    void doUpdateSyncVuxLfReference(VornCoreEnginePort&) override { log("doUpdateSyncVuxLfReference"); }
    void setInitPersonalFactorReferenceId(const std::vector<std::int32_t>& ids) override {
        log("setInitPersonalFactorReferenceId " + numbers(ids));
    }
    void setInitComfortFactorReferenceId(const std::vector<std::int32_t>& ids) override {
        log("setInitComfortFactorReferenceId " + numbers(ids));
    }
    void confirmPersonalFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort&, const VornLocalFactorIndex&,
                                      VornObjectParameter) override {
        log("confirmPersonalFactorSuccess " + text(record.getSpid()));
    }
    void confirmComfortFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort&, VornObjectParameter) override {
        log("confirmComfortFactorSuccess " + text(record.getSpid()));
    }
    void setPersonalFactorSubstitutesComfortFactor(bool flag) override {
        script_.substitutes = flag;
        log(std::string("setPersonalFactorSubstitutesComfortFactor ") + (flag ? "true" : "false"));
    }
    bool isPersonalFactorSubstitutesComfortFactor() override { return script_.substitutes; }
    void copyPersonalFactorSubstitutesComfortFactor(bool flag) override {
        // Deliberately different from the setter above in its effect: the script's flag keeps its
        // value, so the query answers as before the call.
        log(std::string("copyPersonalFactorSubstitutesComfortFactor ") + (flag ? "true" : "false"));
    }
    void doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spids) override {
        // The servers follow in the given order, for example "doRecoverPersonalFactor others sp.a
        // sp.b"; with an empty list the line ends after "others" or "all".
        std::string line = std::string("doRecoverPersonalFactor ") + (others ? "others" : "all");
        for (const auto& spid : spids) {
            line += " " + VornCoreChars::toUtf8(spid);
        }
        log(line);
    }
    void removeLocalFactorData(std::int32_t n) override { log("removeLocalFactorData " + std::to_string(n)); }
    void removeTheVuxLfs(const OptChars& spid) override { log("removeTheVuxLfs " + text(spid)); }
    void verifyVornVersion(const ActionRecords& records) override {
        log("verifyVornVersion " + std::to_string(records.size()));
    }
    bool isFirstPfSync(const VornCoreActionRecord&, const std::shared_ptr<VornCoreExtObjectRecord>&) override {
        return script_.firstPfSync;
    }
    void setLfRecoveryTimeStamp(std::int64_t time) override { log("setLfRecoveryTimeStamp " + std::to_string(time)); }
    bool canLocalFactorBeVeryfied(VornCoreIdRecord&, AuthVectorType item, VornCoreEnginePort&) override {
        // Depends on the factor kind only, so the answer is the same for each identity.
        return script_.verifiable.count(kind(item)) != 0;
    }
    // Encryption counts as on exactly while a secret is present, so it agrees with
    // isCurrentVornSharedSecretEmpty and with the check in doVornEncryption.
    bool isVornEncryption() override { return script_.secret.has_value(); }
    std::int32_t getAlternativeLf(std::int32_t index) override {
        const auto it = script_.alternatives.find(index);
        // -1 stands for no alternative, since 0 is a valid factor index.
        return it == script_.alternatives.end() ? -1 : it->second;
    }
    std::optional<ProviderReference> getProviderReference(std::int32_t index, const OptChars& spid) override {
        const auto it = script_.references.find(std::to_string(index) + "/" + text(spid));
        if (it == script_.references.end()) {
            return std::nullopt;
        }
        return ProviderReference{0, it->second};
    }
    std::optional<std::string> getLfId(std::int32_t index) override { return "lf-" + std::to_string(index); }
    std::shared_ptr<VornLocalFactorExchange> getPersonalFactorSecret(std::int32_t index, std::int32_t) override {
        log("getPersonalFactorSecret " + std::to_string(index));
        auto exchange = std::make_shared<VornLocalFactorExchange>();
        // Code and secret are passed on as scripted, for any index. With the defaults the caller
        // gets OK together with no secret.
        exchange->setReturnCode(script_.enteredCode);
        exchange->setLocalFactorSecret(script_.entered);
        return exchange;
    }
    // A secondary run to the provider's server with the records, then the factor's proof.
    VornReturnCode askVuxLF(std::int32_t factorIndex, std::int32_t, const OptBytes& authValue,
                            const ActionRecords& records, VornCoreRunPort& nested, VornCoreEnginePort&,
                            const OptChars& spid) override {
        // A negative index means that no factor is to be proved, logged as "none"; for example
        // "askVuxLF sp.a none".
        log("askVuxLF " + text(spid) + " " + (factorIndex < 0 ? std::string("none") : std::to_string(factorIndex)));
        const auto identity = findRecord(spid);
        // An unknown identity or one without a URL leads to an empty URL, and the nested run is
        // still started with it.
        const std::string url = identity && identity->getVuxUrl() ? *identity->getVuxUrl() : std::string();
        // The nested run comes before the factor is looked at, so the records are sent even when
        // there is nothing to prove. Any result but OK ends here as an error, which keeps a failed
        // connection apart from a wrong proof.
        if (nested.secondaryVuxCommunication(nullptr, url, spid, &records, 0, true, false) != VornReturnCode::VORN_RC_OK) {
            return VornReturnCode::VORN_RC_ERR;
        }
        // The records went through but no factor was checked, so the result is neither success nor
        // refusal.
        if (factorIndex < 0) {
            return VornReturnCode::VORN_RC_UNKNOWN;
        }
        // The proof must be present before the comparison: two absent optionals compare equal, and
        // a script without a proof would otherwise accept a missing value.
        return script_.proof && authValue == script_.proof ? VornReturnCode(VornReturnCode::VORN_RC_OK)
                                                           : VornReturnCode(VornReturnCode::VORN_RC_KO);
    }
    VornReturnCode doSynchronizeReplica(const ActionRecords& records, bool, VornCoreEnginePort&) override {
        log("doSynchronizeReplica " + text(script_.replicaVuxSpid) + " " + std::to_string(records.size()));
        // Stores duplicates instead of the shared records and adds them behind those of earlier
        // calls, so the list covers the whole test and not just the last call.
        for (const auto& record : records) {
            script_.replicaRecords.push_back(record->duplicate());
        }
        return VornReturnCode::VORN_RC_OK;
    }
    // Synchronisation under the shared secret (or an archived one by id), as the manager does it.
    OptBytes doVornEncryption(const OptBytes& data, const OptBytes&, std::int64_t ivNumber) override {
        if (!script_.secret) {
            unsupported();
        }
        // doVornDecryption must use the same algorithm names, key length, number and text
        // encoding; a change on one side alone breaks the round trip.
        return VornCoreMath::doLfSyncEncrypt(data, script_.secret, "HmacSHA256", "AES/CBC/PKCS5Padding", 128,
                                             std::nullopt, ivNumber, "UTF-8");
    }
    OptBytes doVornDecryption(const OptBytes& data, const OptBytes&, std::int64_t ivNumber,
                              std::int64_t secretId) override {
        OptBytes secret;
        // With current id 2 and archived ids 0 and 1, a request for 2 takes the current secret,
        // one for 1 the archived one, and one for 3 finds none and is refused.
        if (secretId == script_.secretId) {
            secret = script_.secret;
        }
        // The loop runs to the end, so an archived secret with the requested id replaces the
        // current one picked above, and the last such pair wins.
        for (const auto& [archived, id] : script_.archive) {
            if (id == secretId) {
                secret = archived;
            }
        }
        if (!secret) {
            unsupported();
        }
        return VornCoreMath::doLfSyncDecrypt(data, secret, "HmacSHA256", "AES/CBC/PKCS5Padding", 128, std::nullopt,
                                             ivNumber, "UTF-8");
    }
    void setReplicaVuxSpid(const OptChars& spid, ReplicaType type) override {
        // The script is updated with or without keptInStore, so queries work either way; the part
        // below only adds the copy in the store.
        script_.replicaVuxSpid = spid;
        log("setReplicaVuxSpid " + text(spid) + " " + std::string(type.getStringValue().value_or("(none)")));
        if (auto* kept = keptMemory()) {
            kept->setReplicaVuxSpid(spid);
            kept->setReplicaType(type);
            // Clearing the server adds no entry. Each call with a server appends a new entry and
            // does not look for an existing one.
            if (spid) {
                auto provider = std::make_shared<VornLocalFactorProviderRecord>();
                provider->setSpid(spid);
                provider->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
                provider->setLocalFactorType(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
                // Setting just the new reference id makes the entry pending. It stays so until
                // settlePendingReplica turns it into the reference id or drops it.
                provider->setNewReferenceId(kReplicaReferenceId);
                replicaFactor(*kept).getSpRecordList().push_back(std::move(provider));
            }
        }
    }
    // Must differ from VornLocalFactorProviderRecord::UNSET, or a fresh entry would not count as
    // pending.
    static constexpr std::int32_t kReplicaReferenceId = 1;
    void prepareSyncLfData(VornCoreRunEngine& engine, VornCoreLocalLink*) override {
        log("prepareSyncLfData");
        // Without ids the call leaves its log line and no records, not even the secret record.
        if (script_.objectLfIds.empty()) {
            return;
        }
        // The full data set: the secret record first, then one record per factor.
        auto& port = VornCoreEnginePort::of(engine);
        // Builds a new record on each call, because the output list receives shared pointers and
        // the factor records are filled further after this.
        const auto objectRecord = [] {
            auto record = std::make_shared<VornCoreActionRecord>();
            record->setObjectType(EOPTypeName(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO));
            record->setAction(VornObjectMethod::EOM_SYNCHRONIZE_XOBJECT);
            record->addActionParameter(VornObjectParameter::VO_PAR_SYNC_OBJECT_TYPE, std::string("KELMAR###VORN-MGMT"));
            record->addActionParameter(VornObjectParameter::VOMP_PRIMARY_REPLICA);
            return record;
        };
        // This first record has no factor id, so takeRecords logs it without one, and its picture
        // check does not apply.
        port.addActionOutputRecord(objectRecord());
        for (const auto& id : script_.objectLfIds) {
            auto record = objectRecord();
            record->addActionParameter(VornObjectParameter::VOMP_VERIFY_LF_ID, id);
            record->addActionParameter(VornObjectParameter::VOMP_SYNC_LF_INTERNAL_ID, "board-" + id);
            // The picture is the primary value and the hash the secondary value of one parameter.
            // takeRecords reads them back in these two places to see whether they arrived
            // unchanged.
            record->addActionParameter(VornObjectParameter::VOMP_SYNC_LF_PICTURE_KEY, OptBytes(pictureOf(id)),
                                       OptBytes(pictureHashOf(id)));
            port.addActionOutputRecord(std::move(record));
        }
    }
    // A factor's picture and its hash as the scripted data set carries them: no text.
    static Bytes pictureOf(const std::string& id) {
        // The id follows five fixed bytes, so different ids give different pictures: "lf-7" makes
        // nine bytes. Both ends can compute the picture from the id alone, without sharing any
        // data.
        Bytes out{0x89, 0x50, 0x4e, 0x47, 0xff};
        out.insert(out.end(), id.begin(), id.end());
        return out;
    }
    static Bytes pictureHashOf(const std::string& id) {
        Bytes out{0xc0, 0xaf, 0x00};
        // Only the length of the id enters, so "lf-7" and "lf-8" both end in 4 and share a hash. A
        // mix-up of such ids shows in the picture, not here.
        out.push_back(static_cast<std::uint8_t>(id.size()));
        return out;
    }
    // --- the secondary side and the replica's end
    void recallLocalFactor(const std::optional<std::string>& id) override {
        log("recallLocalFactor " + id.value_or("(none)"));
    }
    void recallReplicaFactor() override {
        log("recallReplicaFactor");
        // Drops the pending reference; one that was confirmed earlier stays valid.
        settlePendingReplica(false);
    }
    void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>& record) override {
        log("finalLfUpdate " + text(record ? record->getSpid() : OptChars()));
    }
    void confirmReplicaFactor() override {
        log("confirmReplicaFactor");
        // Turns the pending reference into the valid one in the kept memory. Without keptInStore
        // the log line is the only effect.
        settlePendingReplica(true);
    }
    void cleanTmpReplicaFactor() override {
        log("cleanTmpReplicaFactor");
        settlePendingReplica(false);
    }
    bool isNewRf() const override { return script_.newRf; }
    bool isLfSync() const override { return script_.lfSync; }
    void doPrepareFinalRfSynchronization(const OptChars& spid, VornCoreEnginePort&) override {
        log("doPrepareFinalRfSynchronization " + text(spid));
    }
    // Logs how many records the list holds at this moment, so what the caller added through
    // getLfSync shows up in the number. The list is not emptied.
    void doPreparedSyncLf(VornCoreEnginePort&) override { log("doPreparedSyncLf " + std::to_string(lfSync_.size())); }
    // Hands out the manager's own list, not a copy: the caller may add to it, and the pointer is
    // valid as long as this manager lives.
    ActionRecords* getLfSync() override { return &lfSync_; }
    bool isSecondaryLfInit() override { return script_.secondaryLfInit; }
    void setRfAckBuffer(VornCoreEnginePort&) override { log("setRfAckBuffer"); }
    void addFromRfAckBuffer(VornCoreEnginePort&) override { log("addFromRfAckBuffer"); }
    VornReturnCode getPrimaryBioLfVerification() override { return script_.bioOutcome; }
    void prepareSyncLfLink(VornCoreIdRecord& record, VornCoreEnginePort&, std::int32_t position) override {
        log("prepareSyncLfLink " + text(record.getSpid()) + " " + std::to_string(position));
    }

    // --- what the scripted runs leave alone: no replica factor is made, its
    // references stay, no confirmation, home address or buffered secret is
    // kept, and no replaced factor waits for the link's end.
    std::optional<ReplicaReference> getReplicaReference(const OptChars&) override { return std::nullopt; }
    void createReplicaFactor(VornCoreIdRecord&, VornCoreRunEngine&, bool) override {}
    void confirmRfChangeSuccess(VornCoreIdRecord&, VornCoreRunEngine&) override {}
    void resetVornSharedSecret() override {}
    std::shared_ptr<VornCoreActionRecord> getLfConfirmation() override { return nullptr; }
    std::optional<std::string> getMyHomeVuxGuiUrl() override { return std::nullopt; }
    std::int32_t getLocalFactorBufferTime(std::int32_t) override { return 0; }
    void putBackReplacedFactor() override {}
    void forgetReplacedFactor() override {}

private:
    // Logs each synchronisation record ("takes Synchronize##Object lf-7 picture",
    // "takes SynchronizeReplica##RF rf0 sp.home") and acknowledges the replica
    // factor at each server not acknowledged yet.
    void takeRecords(VornCoreEnginePort& engine, const ActionRecords& records) {
        // Collects the servers that are new in this call, so that a single acknowledgement can
        // name them all.
        std::vector<std::string> spids;
        for (const auto& record : records) {
            // Null records and records of other types are passed over without a log line.
            if (!record || record->getObjectType() != EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
                continue;
            }
            std::string line = "takes " + std::string(record->getAction().getValue().value_or("?"));
            const auto id = record->getStringActionParameter(VornObjectParameter::VOMP_VERIFY_LF_ID);
            if (id) {
                line += " " + *id;
            }
            const auto spid = record->getStringActionParameter(VornObjectParameter::VOMP_SYNC_LF_SPID);
            if (spid) {
                line += " " + *spid;
            }
            // The id is required because the expected picture and hash are computed from it.
            if (id && record->isActionParameter(VornObjectParameter::VOMP_SYNC_LF_PICTURE_KEY)) {
                const auto key = VornObjectParameter::VOMP_SYNC_LF_PICTURE_KEY;
                // Both parts must match byte for byte. A change on the way gives "damaged picture"
                // in the log, where a test can see it, and does not stop the remaining records.
                const bool intact = record->getByteActionParameter(key) == OptBytes(pictureOf(*id)) &&
                                    record->getByteActionSecondaryParameter(key) == OptBytes(pictureHashOf(*id));
                line += intact ? " picture" : " damaged picture";
            }
            log(line);
            // The order of the tests matters: the server is inserted only for a replica-factor
            // record that names one. With rf0 and rf1 both for sp.home, the first insert succeeds
            // and the second does not, so sp.home is acknowledged once.
            if (record->getAction() == VornObjectMethod::VOM_SYNCHRONIZE_REPLICA_RF && spid &&
                script_.acknowledged.insert(*spid).second) {
                spids.push_back(*spid);
            }
        }
        // Without a new server no record is sent, so a repeated synchronisation gets no second
        // acknowledgement and the exchange can come to an end.
        if (spids.empty()) {
            return;
        }
        auto ack = std::make_shared<VornCoreActionRecord>();
        ack->setObjectType(EOPTypeName(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO));
        ack->setAction(VornObjectMethod::VOM_SYNCHRONIZE_RF_ACK);
        ack->addActionParameter(VornObjectParameter::VOMP_USE_REPLICA_FACTOR);
        // The same parameter is added once per server; checkRfAck reads them all back with
        // getParameters.
        for (const auto& spid : spids) {
            ack->addActionParameter(VornObjectParameter::VOMP_SYNC_LF_SPID, spid);
        }
        engine.addActionOutputRecord(std::move(ack));
    }

    // Belongs to this manager alone, unlike the script and the log, so another manager of the same
    // test does not see these records.
    ActionRecords lfSync_;
    static std::string numbers(const std::vector<std::int32_t>& ids) {
        std::string out;
        for (const auto id : ids) {
            // Puts a comma before each number but the first: 3 and 5 give "3,5", and an empty list
            // gives an empty text.
            out += (out.empty() ? "" : ",") + std::to_string(id);
        }
        return out;
    }
    static VornLocalFactorIndex factor(std::int32_t index, AuthVectorType item,
                                       VornObjectParameter method = VornObjectParameter::VOMP_NONE) {
        // The status is OK even if the index is NONE, so a caller learns from the index, not from
        // the status, that the user lacks the factor.
        VornLocalFactorIndex found(index, VornReturnCode::VORN_RC_OK, item);
        found.setLocalFactorMethodAttribute(method);
        return found;
    }
    bool isLocked(std::int32_t index) const {
        // With indexes 0 and 1 and only "CF" locked, index 1 is locked and 0 is not. An index that
        // belongs to neither factor is never locked.
        return (index == script_.personalIndex && script_.locked.count("PF")) ||
               (index == script_.comfortIndex && script_.locked.count("CF"));
    }
    void log(std::string line) { log_.push_back(std::move(line)); }

    // The store's local-factor memory when the script keeps its state there.
    VornLocalFactorMemRecord* keptMemory() {
        // A null result tells the callers to skip the store, which leaves it untouched unless the
        // test asks for the copy.
        if (!script_.keptInStore) {
            return nullptr;
        }
        auto& list = core_.getStore().getLf();
        // The first entry is the one in use, so a missing or null first entry gets a new memory
        // put in front of it. SavedIdentityFile reads the first entry as well.
        if (list.empty() || !list.front()) {
            list.insert(list.begin(), std::make_shared<VornLocalFactorMemRecord>());
        }
        return list.front().get();
    }
    static VornLocalFactorBaseRecord& replicaFactor(VornLocalFactorMemRecord& memory) {
        // Finds the replica factor by its technology and makes it on first use, so later calls
        // reach the same record and its provider list.
        for (const auto& record : memory.getLFRecord()) {
            if (record && record->getLocalFactorTechnologyIndex() == LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
                return *record;
            }
        }
        auto record = std::make_shared<VornLocalFactorBaseRecord>();
        record->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        // The list takes shared ownership here; without that, the reference returned below would
        // dangle once the local pointer is gone.
        memory.getLFRecord().push_back(record);
        return *record;
    }
    void settlePendingReplica(bool confirm) {
        auto* kept = keptMemory();
        if (kept == nullptr) {
            return;
        }
        for (const auto& provider : replicaFactor(*kept).getSpRecordList()) {
            // Entries without a pending reference are left alone, so settling twice changes
            // nothing more.
            if (provider->getNewReferenceId() != VornLocalFactorProviderRecord::UNSET) {
                if (confirm) {
                    // Must come before the pending id is cleared. A new entry with pending id 1
                    // ends with reference id 1 when confirmed, and SavedIdentityFile then reads
                    // "confirmed"; when dropped, its reference id is not touched.
                    provider->setReferenceId(provider->getNewReferenceId());
                }
                provider->setNewReferenceId(VornLocalFactorProviderRecord::UNSET);
            }
        }
    }
    void keepSecret() {
        // Writes secret and id together, so each setter also stores the other value as it stands
        // in the script.
        if (auto* kept = keptMemory()) {
            kept->setVornSharedSecret(script_.secret);
            kept->setVornSharedSecretId(script_.secretId);
        }
    }

    // Not owned, like the two references below; the caller keeps all three alive.
    VornCoreRunPort& core_;
    LocalFactorScript& script_;
    std::vector<std::string>& log_;
};

}  // namespace vorn::test
