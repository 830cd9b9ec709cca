/*
 * Answers the core's requests for user dialogs, provider records, local factors and settings by
 * combining texts from the resource table with gui calls, the provider tables and the disc. A run
 * shows its progress, may ask for consent, and ends in `finishAuthentication`, which records the
 * code, shows the outcome and closes the dialogs. Comfort factors fall back to the picture
 * keyboard when they give no usable answer. The recall flag links the replica steps: a dialog or
 * story that did not go through raises it, and the core reads it back through `confirmReplica`.
 * `mutex_` is held briefly to copy or swap shared pointers, so dialogs run outside it.
 */
#include "env/VornUserWorkflow.h"

#include <openssl/crypto.h>

#include "core/VornCoreChars.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/run/VornCoreInput.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "crypto/entropy/EntropySeed.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornCorePublic.h"
#include "foundation/text/Base64.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/MessageFormat.h"
#include "foundation/text/URLDecoder.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/IOException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

constexpr std::string_view TAG = "VornUserWorkflow";
using Tech = LocalFactorTechnology;
using Code = VornCoreMessageCode;

std::optional<std::string> textOf(const OptChars& chars) { return VornCoreChars::toUtf8(chars); }

// Takes the bytes as characters one for one, without decoding; `confirmReplica` uses it for codes
// short enough to be shown as text.
std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Overwrites the bytes before their memory is freed; OPENSSL_cleanse is used because a plain
// memset before a free may be optimised away. The optional is empty afterwards, so a caller must
// read whatever it needs from the secret first. Copies held elsewhere are not touched.
void wipeSecret(OptBytes& secret) {
    if (secret) {
        OPENSSL_cleanse(secret->data(), secret->size());
        secret.reset();
    }
}

// The provider's picture as bytes for a dialog; none when it is not Base64.
OptBytes pictureOf(const std::shared_ptr<VornProviderRecord>& record) {
    // A missing record, a missing image and an image that `HtmlText::base64` answers with nothing
    // are sorted out before decoding; a decoding error below also gives none, so the dialog simply
    // goes without a picture.
    if (!record || !record->getImage() || HtmlText::base64(*record->getImage()).empty()) {
        return std::nullopt;
    }
    try {
        return Base64::decode(*record->getImage());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The text key of each message code; none for a code without one.
std::optional<std::string_view> keyOf(Code code) {
    // Several codes may share a key: FINISH_CONFIRMATION and the two RECALL codes use "not_found",
    // and both DUPLICIT_IDENTITY codes use "message_duplicit_identity". The keys are literals, so
    // the returned view stays valid. They are looked up exactly as spelled here, so changing a
    // letter loses the text.
    switch (code) {
        case Code::KO: return "reason_failure_general_error";
        case Code::OK: return "message_ok";
        case Code::NOT_ACCPTED_BY_USER: return "reason_failure_not_accept_user";
        case Code::ATTACK_WARNING: return "message_aw";
        case Code::UCOMPATIBLE_VORN_STORE_VERSION: return "message_umv";
        case Code::READ_DATA_FAILURE: return "message_rdf";
        case Code::VORN_STORE_READ_ERROR: return "message_mre";
        case Code::VORN_STORE_WRITE_ERROR: return "message_mwe";
        case Code::VORN_STORE_INITIALIZATION: return "message_mi";
        case Code::FAKED_SERVICE_PROVIDER: return "message_fsp";
        case Code::UNKNOWN_SERVICE_PROVIDER: return "message_usp";
        case Code::POSSIBLY_FAKED_SERVICE_PROVIDER: return "message_pfsp";
        case Code::START_SECONDARY_VORN: return "message_umsg_ssv";
        case Code::PREPARE_CONFIRMATION: return "message_umsg_pc";
        case Code::FINISH_CONFIRMATION: return "not_found";
        case Code::CONFIRM_REPLICA: return "message_umsg_cr";
        case Code::MEETING_ROOM_ENTER_TIMEOUT: return "message_met";
        case Code::MEETING_ROOM_CONFIRM_TIMEOUT: return "message_mct";
        case Code::RECALL_CONFIRMATION: return "not_found";
        case Code::RECALL_LOCAL_LINK: return "not_found";
        case Code::REPLICA_IMPOSSIBLE: return "message_replica_impossible";
        case Code::NETWORK_ERROR: return "reason_failure_comm_error";
        case Code::SECONDARY_VORN_ERROR: return "reason_failure_secondary_vorn_error";
        case Code::DUPLICATE_REPLICA: return "reason_failure_duplicate_replica";
        case Code::PROCESS_TIMEOUT: return "reason_failure_timeout_expires";
        case Code::MISSING_PERSONAL_FACTOR: return "reason_failure_missing_personal_factor";
        case Code::UNSUPPORTED_REPLICA_MODE: return "message_replica_urm";
        case Code::REPLICA_UNSUPPORTED_TOPOLOGY: return "message_replica_rut";
        case Code::UNTRUSTED_REPLICA: return "message_replica_utr";
        case Code::REPLICA_VERIFICATION: return "message_replica_verification";
        case Code::GLOBAL_REPLICA_REQUIRED: return "message_global_replica_required";
        case Code::UNVALID_ID: return "message_unvalid_id";
        case Code::LOCKED_ID: return "message_locked_id";
        case Code::DUPLICIT_IDENTITY_GLOBAL_REPLICA_REQUIRED: return "message_duplicit_identity";
        case Code::MISSING_OFF_LINE_REFERENCE: return "message_missing_off_line_reference";
        case Code::SECONDARY_COMMUNICATION_ERROR: return "message_seconary_communication_error";
        case Code::UNKNOWN_SECONDARY_SERVICE_PROVIDER: return "message_unknown_secondary_service_provider";
        case Code::UNFINISHED_OPERATION: return "message_ufo";
        case Code::UNKNOWN_MEETING_ROOM: return "message_unknown_meeting_room";
        case Code::CLOSED_MEETING_ROOM: return "message_closed_meeting_room";
        case Code::DUPLICIT_MEETING_ROOM: return "message_duplicit_meeting_room";
        case Code::COMMUNICATION_TIME_OUT: return "message_communication_time_out";
        case Code::UNKNOWN_USER: return "message_unknown_user";
        case Code::MISSING_IDENTITY: return "message_missing_identity";
        case Code::DUPLICIT_IDENTITY: return "message_duplicit_identity";
        case Code::OBSOLETE_THIS_VORN: return "message_obsolete_this_vorn";
        case Code::OBSOLETE_OTHER_VORN: return "message_obsolete_other_vorn";
        case Code::REPLICA_HOMEVUX_ERROR: return "message_homevux_error";
        case Code::CHANGE_REFUSED: return "change_refused";
        case Code::VALID_ID: return "rechange_not_due";
        case Code::INVALID_TEXT: return "server_text_invalid";
        case Code::OTHER_DEVICE_CANCELLED: return "link_other_cancelled";
        case Code::WRONG_PERSONAL_CODE: return "link_wrong_code";
        case Code::OTHER_DEVICE_FAILED: return "link_other_failed";
        // `getVornCoreMessageText` turns this none into an exception.
        case Code::UNKNOWN: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- construction and accessors

VornUserWorkflow::VornUserWorkflow(std::shared_ptr<PictureBoardPort> boards, std::shared_ptr<VornStoreDisc> disc,
                                   std::shared_ptr<VornLocalTablesPort> tables, std::shared_ptr<VornRes> res)
    : boards_(std::move(boards)), disc_(std::move(disc)), tables_(std::move(tables)), res_(std::move(res)) {
    // Runs with construction, so the entropy pool is initialised before this object can add to it
    // or read a seed.
    EntropySeed::initialize();
}

// The flow is built on first use under the lock, so concurrent first callers share one object. Its
// callback asks for the personal code and captures `this`, so a flow held by someone else must not
// run that callback after the workflow is gone.
std::shared_ptr<ComfortFactorFlow> VornUserWorkflow::getComfortFactorFlow() {
    std::lock_guard lock(mutex_);
    if (!comfortFlow_) {
        comfortFlow_ = std::make_shared<ComfortFactorFlow>(
            ComfortFactorDevice::get(), [this](const std::shared_ptr<VornLocalFactorBaseRecord>& record) {
                return getPersonalFactor(record, 0);
            });
    }
    return comfortFlow_;
}

// Builds the new flow before taking the lock and swaps only the pointer under it. A caller that
// already holds the old flow keeps using it with the old device; no device means the one from
// `ComfortFactorDevice::get()`.
void VornUserWorkflow::setComfortFactorDevice(std::shared_ptr<ComfortFactorDevice> device) {
    auto flow = std::make_shared<ComfortFactorFlow>(
        device ? std::move(device) : ComfortFactorDevice::get(),
        [this](const std::shared_ptr<VornLocalFactorBaseRecord>& record) { return getPersonalFactor(record, 0); });
    std::lock_guard lock(mutex_);
    comfortFlow_ = std::move(flow);
}

// 1 is passed, -1 is failed, 0 is no verdict. The difference between -1 and 0 matters to
// `getComfortFactor`: a failed check is handed on as an answer, while 0 leads to the personal
// code.
std::int32_t VornUserWorkflow::touchIdResult(ComfortFactorDevice::Verdict verdict) {
    switch (verdict) {
        case ComfortFactorDevice::Verdict::PASSED: return 1;
        case ComfortFactorDevice::Verdict::FAILED: return -1;
        case ComfortFactorDevice::Verdict::CANCELLED:
        case ComfortFactorDevice::Verdict::NOT_AVAILABLE: return 0;
    }
    return 0;
}

// Only the first text reaches the device check; the other two are accepted and ignored. Both Touch
// ID and Face ID requests come through here.
std::int32_t VornUserWorkflow::getLocalFactorFingerprintTouchId(const Text& reason, const Text&, const Text&) {
    return touchIdResult(getComfortFactorFlow()->checkBiometric(reason.value_or("")));
}

std::shared_ptr<VornRes> VornUserWorkflow::getVornRes() const {
    // The copied pointer keeps the table alive for the caller even if `setVornRes` replaces it
    // meanwhile.
    std::lock_guard lock(mutex_);
    return res_;
}

void VornUserWorkflow::setVornRes(std::shared_ptr<VornRes> res) {
    std::lock_guard lock(mutex_);
    res_ = std::move(res);
}

// Both halves are held weakly and must still be alive; if either is gone the result is null, so
// callers have to test it. The returned environment holds them strongly for as long as it is used.
std::shared_ptr<VornCoreEnv> VornUserWorkflow::getVornCoreEnv() {
    std::shared_ptr<VornCoreStoreEnv> store;
    std::shared_ptr<VornCoreIOEnv> io;
    {
        std::lock_guard lock(mutex_);
        store = store_.lock();
        io = io_.lock();
    }
    if (!store || !io) {
        return nullptr;
    }
    return std::make_shared<VornCoreEnv>(std::move(store), std::move(io));
}

void VornUserWorkflow::setVornCoreEnv(const VornCoreEnv& env) {
    std::lock_guard lock(mutex_);
    // Stored as weak references: the workflow does not keep the environment alive, and whoever
    // owns it decides when it ends.
    store_ = env.storePtr();
    io_ = env.ioPtr();
}

void VornUserWorkflow::setLaunchText(LaunchText writer) {
    std::lock_guard lock(mutex_);
    launchText_ = std::move(writer);
}

std::optional<VornCoreMessageCode> VornUserWorkflow::getVornCoreMessageCode() const {
    std::lock_guard lock(mutex_);
    return lastCode_;
}

VornUserWorkflow::Text VornUserWorkflow::res(std::string_view key) const {
    // The lookup works on a copy of the pointer, outside the lock. No table and no entry for the
    // key both give none.
    const auto table = getVornRes();
    return table ? table->get(key) : std::nullopt;
}

// Throws for a code without a key, such as UNKNOWN, but returns none when the key exists and the
// table has no text for it. Callers therefore handle two different kinds of absence.
VornUserWorkflow::Text VornUserWorkflow::getVornCoreMessageText(VornCoreMessageCode code) const {
    const auto key = keyOf(code);
    if (!key) {
        throw UnsupportedOperationException(std::string(CoreErrors::DISPLAY_MESSAGE_PREFIX) + code.toString());
    }
    if (code == Code::OBSOLETE_THIS_VORN) {
        Log::i("VORN-GUI", "VORN maintenance error: this Vorn is obsolete ");
    } else if (code == Code::OBSOLETE_OTHER_VORN) {
        Log::i("VORN-GUI", "VORN maintenance warning: the replica of this Vorn may be obsolete ");
    }
    Text text = res(*key);
    // Only this message has a second key, tried after the first has found nothing.
    if (!text && code == Code::START_SECONDARY_VORN) {
        text = res("message_umsg_ssp");  // the text table's name for this message
    }
    return text;
}

// Null for a missing id, for missing tables or for an unknown provider. A non-null result
// therefore proves that `tables_` is set, which `finishAuthentication` and `writeHistory` rely on
// when they use the tables without a test.
std::shared_ptr<VornProviderRecord> VornUserWorkflow::getProvider(const OptChars& spId) {
    if (!spId || !tables_) {
        return nullptr;
    }
    return tables_->getProviderBySpId(VornCoreChars::toUtf8(*spId));
}

// ---------------------------------------------------------------- run progress and consent

void VornUserWorkflow::startDisplayActivity(const Text& guiControl) {
    Log::d(TAG, "startDisplayActivity");
    // No provider is involved yet, so the picture and names are none and -1 is passed as the
    // security level.
    guiSetupDisplay(res("working"), VornProcessStatus::Working, std::nullopt, std::nullopt, std::nullopt, -1,
                    guiControl);
}

void VornUserWorkflow::showDisplay(const OptChars& spId, const Text& guiControl, std::int32_t) {
    const auto record = getProvider(spId);
    if (record) {
        guiSetupDisplay(res("working"), VornProcessStatus::Working, record->getImage(), record->getProviderName(),
                        record->getName(), record->getSecurityLevel(), guiControl);
    } else {
        // An unknown provider clears the text and status as well, instead of showing "working"
        // without a name.
        guiSetupDisplay(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, -1, guiControl);
    }
}

void VornUserWorkflow::displayUidWait() {
    guiSetupDisplay(res("working"), VornProcessStatus::Working, std::nullopt, std::nullopt, std::nullopt, -1,
                    std::nullopt);
}

// A level of 0 or more in the record wins; a negative one, or no record, gives the user's default,
// which may itself be none. With a record level of -1 and a default of 2 the result is 2.
std::optional<std::int32_t> VornUserWorkflow::providerSecurityIndex(const std::shared_ptr<VornProviderRecord>& record) {
    if (record && record->getSecurityLevel() >= 0) {
        return record->getSecurityLevel();
    }
    return getDefaultSecurity();
}

// Returns 1 without asking when the security level allows it, otherwise the dialog's answer.
// Deletion is always asked, and so is an operation without an spId, apart from message
// verification under AO_XUSE. With an spId, level 0 asks nothing, level 1 asks only for AO_INIT,
// and level 2 asks for every operation; a default security of 0 additionally lets AO_INIT through
// at any level.
std::int32_t VornUserWorkflow::verifyAction(AOType operation, VornObjectMethod method, const OptChars& spId,
                                            std::int32_t) {
    const auto record = getProvider(spId);
    if (operation != AOType::AO_DELETE) {
        if (operation == AOType::AO_XUSE && method == VornObjectMethod::VOM_VERIFY_MESSAGE) {
            return 1;
        }
        if (spId) {
            const auto level = providerSecurityIndex(record);
            // Looks at the user's default, not at the provider's level: with a default of 0 and a
            // record at level 3, AO_INIT passes here without a dialog.
            if (getDefaultSecurity() == 0 && operation == AOType::AO_INIT) {
                return 1;
            }
            // `level` is optional and none does not equal 0, so a provider without any known level
            // falls through to the dialog.
            if (level == 0 && operation != AOType::AO_REINIT) {
                return 1;
            }
            // The test of `level` must come before the dereference. AO_REINIT at level 0, excluded
            // from the rule above, is let through here.
            if (level && *level <= 1 && operation != AOType::AO_INIT) {
                return 1;
            }
        }
    }
    std::string_view key;
    // Chooses the question's text key; operations already let through above do not get this far.
    switch (operation) {
        case AOType::AO_INIT: key = "id_new"; break;
        case AOType::AO_REINIT: key = "id_reinit"; break;
        case AOType::AO_OPEN: key = "id_use"; break;
        case AOType::AO_CHANGE: key = "id_change"; break;
        case AOType::AO_RECHANGE: key = "id_rechange"; break;
        case AOType::AO_DELETE: key = "id_delete"; break;
        case AOType::AO_XUSE: key = "id_xuse"; break;
        case AOType::AO_UNKNOWN: key = "unknown_operation"; break;
        case AOType::AO_OTP_VERIFICATION:
        case AOType::AO_FORCED_OPEN:
        case AOType::AO_FORCED_XUSE:
        case AOType::AIO_ACHANGE:
        case AOType::AIO_SECONDARY_LINK:
        case AOType::AIO_NONE:
        // These operations have no question. With an spId, AO_FORCED_OPEN returned 1 above at
        // level 1 and reaches this call at level 2.
        case AOType::AIO_SECONDARY_XUSE: unsupported();
    }
    // A provider without a record is named by the text for an unknown service provider, and
    // `pictureOf` then gives no picture.
    const Text name = record ? record->getProviderName() : res("message_usp");
    return guiVerifyAction(res(key), name, pictureOf(record));
}

void VornUserWorkflow::displayEmergencyWarning(VornCoreMessageCode code) {
    Log::d(TAG, "displayEmergencyWarning, " + std::string(code.getValue().value_or("null")));
    // An unknown provider has a display of its own; every other code needs a text key, or
    // `getVornCoreMessageText` throws.
    if (code == Code::UNKNOWN_SERVICE_PROVIDER) {
        guiDisplayUSP();
    } else {
        guiDisplayEmergencyWarning(getVornCoreMessageText(code));
    }
}

void VornUserWorkflow::displayReinitWarning(bool dropsPersonalCode) {
    if (!dropsPersonalCode) {
        // Without a personal code to lose, the inherited warning is enough.
        VornCoreIOEnv::displayReinitWarning(false);
        return;
    }
    // One warning: the user answers it knowing that the code goes too.
    Log::d(TAG, "displayReinitWarning, the personal code goes with the identity");
    const Text warning = getVornCoreMessageText(Code::POSSIBLY_FAKED_SERVICE_PROVIDER);
    const Text drops = res("reinit_drops_code");
    // Joins both texts with a space when both exist, otherwise shows whichever is there, so a gap
    // in the text table does not suppress the other half.
    guiDisplayEmergencyWarning(warning && drops ? Text(*warning + " " + *drops) : warning ? warning : drops);
}

// The record must not be null, and its presence implies that the tables are set. Errors are logged
// and swallowed, because a history entry that cannot be written must not stop the rest of
// `finishAuthentication`.
void VornUserWorkflow::writeHistory(const std::shared_ptr<VornProviderRecord>& record, VornCoreMessageCode code,
                                    bool success, bool orange) {
    try {
        // Widened before the addition: a last id of 2147483647 gives "2147483648" instead of
        // overflowing a 32-bit sum.
        const std::int64_t next = std::int64_t{tables_->getProviderHistoryLastId()} + 1;
        VornProviderHistoryEntry entry;
        entry.id = std::to_string(next);
        entry.name = record->getName();
        // Orange is tested first and so takes precedence over success.
        entry.status = orange    ? VornProviderHistoryEntry::Status::ORANGE
                       : success ? VornProviderHistoryEntry::Status::GREEN
                                 : VornProviderHistoryEntry::Status::RED;
        entry.timestampMillis = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
        entry.reason = VornReturnCode(VornReturnCode::VORN_RC_ERR).getOldValue();
        // A code without a value is stored as none, not as empty text.
        entry.messageCode = code.getValue() ? std::optional<std::string>(*code.getValue()) : std::nullopt;
        tables_->insertOrUpdate(entry);
    } catch (const std::exception& error) {
        Log::e("HISTORY", "finishAuthnectication", error);
    }
}

// Ends a run in a fixed order: remember the code, tell the GUI, show the outcome, write the
// history, then close what is still open. The display and the history are guarded separately, so
// that an error in one of them still lets the replica dialogs be closed at the end.
void VornUserWorkflow::finishAuthentication(VornCoreMessageCode code, bool orange, const OptChars& spId,
                                             const Text& guiControl, std::int32_t) {
    Log::d(TAG, "finishAuthnectication, " + std::string(code.getValue().value_or("null")));
    {
        // Set before the gui calls, so `getVornCoreMessageCode` already answers with this code
        // while they run. The lock ends here because those calls come back for texts through
        // `getVornRes`, which takes the same mutex.
        std::lock_guard lock(mutex_);
        lastCode_ = code;
    }
    const bool success = code == Code::OK;
    guiAuthenticationFinished(success, guiControl);
    // A failing code needs a text key: one without it throws here, before the final display is set
    // up.
    Text text = success ? res("success") : getVornCoreMessageText(code);
    // Orange counts only for a success here; a failure is Red whatever the flag says.
    const VornProcessStatus status = !success ? VornProcessStatus::Red
                                     : orange ? VornProcessStatus::Orange
                                              : VornProcessStatus::Green;
    // Each timeout closes the dialog that was waiting: entering the meeting room has the cancel
    // dialog, confirming has the confirmation.
    if (code == Code::MEETING_ROOM_ENTER_TIMEOUT) {
        guiHideCancelReplicaDialog();
    } else if (code == Code::MEETING_ROOM_CONFIRM_TIMEOUT) {
        guiHideConfirmation();
    }
    if (code == Code::UNKNOWN_SERVICE_PROVIDER) {
        // Leaves the outcome without text, both in the display and in the static message further
        // down.
        text.reset();
    }
    const auto record = getProvider(spId);
    if (record) {
        writeHistory(record, code, success, orange);
        // Caught on its own, so that a display error does not skip the provider cleanup or the
        // closing of dialogs.
        try {
            guiSetupDisplay(text, status, record->getImage(), record->getProviderName(), record->getName(),
                            record->getSecurityLevel(), guiControl);
        } catch (const std::exception& error) {
            Log::e("HISTORY", "guiSetupDisplay", error);
        }
        std::shared_ptr<VornCoreStoreEnv> store;
        {
            // The weak reference is turned into a strong one under the lock and then used outside
            // it; the store cannot disappear during the check.
            std::lock_guard lock(mutex_);
            store = store_.lock();
        }
        // Needs a live store and a named record. The record's name is the spId, as
        // `createOrUpdateProvider` sets it, which is why it can serve as the key for the deletion.
        if (store && VornCoreMemory(*store).isSpidUniqueAllVorns(spId) && record->getName()) {
            tables_->deleteProviderBySpId(*record->getName());
        }
    } else {
        guiSetupDisplay(text, status, std::nullopt, std::nullopt, std::nullopt, -1, guiControl);
    }
    // OK and KO get no static message; the display set above is all that is shown for them.
    if (code != Code::OK && code != Code::KO) {
        guiDisplayStaticMessage(text, guiControl);
    }
    if (success) {
        guiSignalReplicaFinish();
    } else {
        guiCancelReplicaUse();
    }
    // Runs for every outcome, including the timeout that has already hidden the confirmation.
    guiHideConfirmation();
}

// ---------------------------------------------------------------- providers

void VornUserWorkflow::showProvider(const std::shared_ptr<VornProviderRecord>& record) {
    // The record must not be null. No text is passed, only the working status with the provider's
    // own details.
    guiSetupDisplay(std::nullopt, VornProcessStatus::Working, record->getImage(), record->getProviderName(),
                    record->getName(), record->getSecurityLevel(), std::nullopt);
}

// With `create` false the spId must belong to a known provider, because the record found is used
// without a test; both callers look it up first. An update rewrites the names and the URL but
// leaves the security level and visibility as they were.
void VornUserWorkflow::createOrUpdateProvider(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                                              const OptChars& homeUrl, bool create) {
    std::shared_ptr<VornProviderRecord> record;
    if (create) {
        record = tables_->newProvider();
        // Without a default security the level becomes -1, which `providerSecurityIndex` later
        // reads as "use the default". Such a provider follows a default that is chosen afterwards.
        record->setSecurityLevel(getDefaultSecurity().value_or(-1));
        record->setVisibility(true);
    } else {
        record = getProvider(spId);
    }
    record->setName(textOf(spId));
    record->setProviderName(textOf(displayName));
    record->setProviderUrl(textOf(homeUrl));
    // Stored before it is shown; a provider that comes without an icon gets the warning icon.
    guiStoreProvider(record, icon ? icon : getWarningIcon());
    showProvider(record);
}

void VornUserWorkflow::newDisplaySP(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                                    const OptChars& homeUrl, std::int32_t) {
    // Looked up before the update, since afterwards the provider exists in either case and new
    // could not be told from known.
    const auto existing = getProvider(spId);
    // A known provider is updated and shown, then shown once more.
    createOrUpdateProvider(icon, displayName, spId, homeUrl, existing == nullptr);
    if (existing) {
        const auto record = getProvider(spId);
        // The record is fetched again to show what the tables now hold; the earlier one is used if
        // that lookup finds nothing.
        showProvider(record ? record : existing);
    }
}

void VornUserWorkflow::changeDisplaySP(const OptBytes& icon, const OptChars& displayName, const OptChars& spId,
                                       const OptChars& homeUrl, std::int32_t) {
    // A change for a provider that is not in the tables creates it, so `createOrUpdateProvider` is
    // not asked to update a missing record.
    const bool known = getProvider(spId) != nullptr;
    createOrUpdateProvider(icon, displayName, spId, homeUrl, !known);
}

void VornUserWorkflow::deleteDisplaySP(const OptChars& spId, std::int32_t) {
    // Without an id or tables there is nothing to delete, and the call does nothing.
    if (spId && tables_) {
        tables_->deleteProviderBySpId(VornCoreChars::toUtf8(*spId));
    }
}

void VornUserWorkflow::browserControlsWithdrawn(const OptChars& spId, bool lastOfServer, std::int32_t) {
    const auto scope = VornCoreChars::toUtf8(spId);
    // Services are dropped only with the server's last controls; while others remain, or without a
    // scope, they stay. The result of the deletion is not used.
    if (lastOfServer && scope && tables_) {
        (void)tables_->deleteServicesOfScope(*scope);
    }
}

std::shared_ptr<VornCoreSecurityProfile> VornUserWorkflow::getSecurityParameters(APTypeName methodIndex) {
    auto profile = std::make_shared<VornCoreSecurityProfile>();
    profile->setMethodIndex(methodIndex);
    // The disc and its build parameters must be set. Each call fills a new profile from them, so a
    // caller may change its copy without affecting later ones.
    const auto& params = *disc_->getVornParams();
    profile->setValidityTime(params.getVornSpValidityTime());
    profile->setOrangeTime(params.getVornSpOrangeTime());
    profile->setValidityCount(params.getVornSpValidityCount());
    profile->setOrangeCount(params.getVornSpOrangeCount());
    profile->setAuthKeyLength(params.getVornSpAuthKeyLength());
    profile->setSecretInfoLength(params.getVornSpSharedSecretLength());
    profile->setAsymetricKeySize(params.getVornSpAsymetricKeySize());
    profile->setRandomStringLength(params.getVornSpRandomStringLength());
    return profile;
}

std::shared_ptr<VornCoreExtObjectProfile> VornUserWorkflow::getExtObjectParameters(EOPTypeName) {
    // The requested type is ignored: every caller gets a new profile with its default values.
    return std::make_shared<VornCoreExtObjectProfile>();
}

void VornUserWorkflow::addEntropySeed(std::int64_t value) { EntropySeed::addLong(value); }

void VornUserWorkflow::addEntropySeed(const OptBytes& bytes) { EntropySeed::addBytes(bytes); }

// Seeds are added to and read from `EntropySeed`'s static functions, not from state in this
// object, so several workflows share them.
OptBytes VornUserWorkflow::getEntropySeed() { return EntropySeed::getSeed(); }

VornUserWorkflow::VornCoreOffLineData::VornCoreOffLineData(std::shared_ptr<VornCoreOffLineLoginData> data,
                                                           std::shared_ptr<VornRes> res)
    : data_(std::move(data)), res_(std::move(res)) {}

namespace {
// Puts the label before the value: "Login" and "1234" give "Login 1234". No value gives none, so
// the caller can leave the line out; a missing label is written as "null" and the value still
// appears.
std::optional<std::string> labelled(const std::shared_ptr<VornRes>& res, std::string_view key,
                                    const std::optional<std::string>& value) {
    if (!value) {
        return std::nullopt;
    }
    const auto label = res ? res->get(key) : std::nullopt;
    return label.value_or("null") + " " + *value;
}
}  // namespace

std::optional<std::string> VornUserWorkflow::VornCoreOffLineData::getUserNumber() const {
    return labelled(res_, "offline_label_login", data_->getUserNumber());
}

std::optional<std::string> VornUserWorkflow::VornCoreOffLineData::getPassNumber() const {
    return labelled(res_, "offline_label_password", data_->getPassNumber());
}

std::optional<std::string> VornUserWorkflow::VornCoreOffLineData::getLoginWord() const {
    return labelled(res_, "offline_label_loginword", data_->getLoginWord());
}

std::shared_ptr<VornUserWorkflow::VornCoreOffLineData> VornUserWorkflow::prepareVornCoreOfflineLoginData(
    const std::shared_ptr<VornCoreOffLineLoginData>& data) const {
    // The text table is taken at this moment; a later `setVornRes` does not change the labels of
    // data already prepared.
    return std::make_shared<VornCoreOffLineData>(data, getVornRes());
}

// ---------------------------------------------------------------- local factors

std::shared_ptr<PictureBoardModelPort> VornUserWorkflow::newBoard() {
    // Null when no board port was given, so each caller tests the result before using the board.
    return boards_ ? boards_->newBoard(16, disc_) : nullptr;
}

// Asks for the offered technologies on every call, so a factor set up earlier is refused once its
// technology is no longer available.
bool VornUserWorkflow::isTechAllowed(LocalFactorTechnology technology) {
    for (const LocalFactorTechnology offered : getAvailableComfortFactorTechnology(0)) {
        if (offered == technology) {
            return true;
        }
    }
    return false;
}

// The path is put in front without a separator, so it has to end with its own: "/data/" gives
// "/data/bt-help.dat", while "/data" would give "/databt-help.dat".
std::string VornUserWorkflow::btHelpName(std::string_view ending) const {
    const auto& params = disc_->getVornParams();
    return params->getDataPath().value_or("") + "bt-help" + std::string(ending);
}

void VornUserWorkflow::setBtHashHelp(const Text& text) {
    if (!text) {
        return;  // nothing to recognise the device by: the files keep what they hold
    }
    // Two separate copies of the same text, each written and verified by itself. Their results are
    // dropped; `getBtHashHelp` reads the second when the first cannot be read.
    disc_->secureWriteTxtFile(btHelpName(".dat"), *text);
    disc_->secureWriteTxtFile(btHelpName(".sec"), *text);
}

VornUserWorkflow::Text VornUserWorkflow::getBtHashHelp() {
    // Any text that can be read counts, even an empty one; only an unreadable main file leads to
    // the second copy.
    if (auto main = disc_->readTxtFile(btHelpName(".dat"))) {
        return main;
    }
    return disc_->readTxtFile(btHelpName(".sec"));
}

// Despite the name, the digest is returned as Base64. No data, no method in the profile and a
// failing hash all give none, and `setBtHashHelp` then leaves the stored files alone.
VornUserWorkflow::Text VornUserWorkflow::doHexDigest(const OptBytes& data, const VornCoreLocalSecurityProfile& profile) {
    try {
        const auto method = profile.getLocalFactorBluetoothHelperHashMethod();
        if (!data || !method) {
            return std::nullopt;
        }
        const OptBytes digest = VornCoreMath::getHash(data, *method);
        return digest ? std::optional<std::string>(Base64::encode(*digest)) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Asks for the picture code of a stored board. The exchange starts as VORN_RC_NAU, so every early
// return is a refusal, and the result is never null.
std::shared_ptr<VornLocalFactorExchange> VornUserWorkflow::getPersonalFactor(
    const std::shared_ptr<VornLocalFactorBaseRecord>& record, std::int32_t) {
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    exchange->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
    const auto board = newBoard();
    // A keyboard that cannot be loaded is not shown empty: the entry fails.
    if (!record || !board || !board->load(record->getLfInternalId())) {
        Log::d(TAG, "getPersonalFactor: no stored keyboard");
        return exchange;
    }
    board->setEntryProfile();
    OptBytes secret = getLocalFactorKeyboard(*board, res("lf_keyboard_verify_title"), res("lf_keyboard_verify"),
                                             record->getLfDisplayName(), 0);
    exchange->setLocalFactorSecret(secret);
    // The code is decided before the wipe, because `wipeSecret` empties the optional and a later
    // test would read every entry as refused.
    exchange->setReturnCode(secret ? VornReturnCode::VORN_RC_OK : VornReturnCode::VORN_RC_NAU);
    wipeSecret(secret);
    return exchange;
}

// Tries the comfort factor and falls back to the picture keyboard when there is no record, when
// the technology is not offered, when a biometric check gives no verdict, or when a device or tag
// yields no secret. A failed biometric check does not fall back.
std::shared_ptr<VornLocalFactorExchange> VornUserWorkflow::getComfortFactor(
    const std::shared_ptr<VornLocalFactorBaseRecord>& record,
    const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord, std::int32_t index) {
    if (!record) {
        return getPersonalFactor(personalRecord, index);
    }
    const LocalFactorTechnology technology = record->getLocalFactorTechnologyIndex();
    if (!isTechAllowed(technology)) {
        return getPersonalFactor(personalRecord, index);
    }
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
    exchange->setLocalFactorTechnologyIndex(technology);
    OptBytes secret;
    switch (technology) {
        case Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID:
        case Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID: {
            const bool touch = technology == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID;
            const std::int32_t r =
                touch ? getLocalFactorFingerprintTouchId(res("lf_touchid_title"), res("lf_touchid_text"),
                                                         record->getLfDisplayName())
                      : getLocalFactorFingerprintTouchId(res("lf_faceid_title"), res("lf_select_faceid"),
                                                         res("cf_create_faceid_hint"));
            // Only 1 and -1 are verdicts. A cancelled or unavailable check gives 0, and the user
            // enters the personal code instead.
            if (r != 1 && r != -1) {
                return getPersonalFactor(personalRecord, index);
            }
            // A failed check is still an answer: the verdict travels, never a secret.
            exchange->setBioVerificationOk(r == 1);
            exchange->setLocalFactorSecret(std::nullopt);
            exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
            exchange->setLocalFactorTechnologyIndex(technology);
            return exchange;
        }
        case Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE:
            // The digest kept when the factor was created is passed along so that the device can
            // be recognised.
            secret = getLocalFactorBt(getBtHashHelp(), res("lf_bluetooth_verify_title"), res("lf_bt_verify_device"),
                                      record->getLfDisplayName());
            break;
        case Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG:
            secret = getLocalFactorNfc(res("lf_nfc_verify_title"), res("lf_nfc_verify_device"),
                                       record->getLfDisplayName());
            break;
        case Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN:
        case Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD:
        // These have no comfort check of their own, so the personal code is asked at once.
        case Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA: return getPersonalFactor(personalRecord, index);
    }
    exchange->setLocalFactorSecret(secret);
    if (secret) {
        exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
    }
    // Must follow the two uses above, since it empties `secret`. From here on the return code
    // alone tells whether an entry was made.
    wipeSecret(secret);
    if (exchange->getReturnCode() == VornReturnCode::VORN_RC_NAU) {
        return getPersonalFactor(personalRecord, index);
    }
    return exchange;
}

// Lets the user choose a picture code, name it and enter it again until both entries match. A
// missing board or a cancelled step returns an exchange with VORN_RC_NAU, but a board that cannot
// be stored returns null, so the caller has to tell the two apart.
std::shared_ptr<VornLocalFactorExchange> VornUserWorkflow::getNewPersonalFactor(
    const VornCoreLocalSecurityProfile& profile, std::int32_t) {
    auto exchange = std::make_shared<VornLocalFactorExchange>();
    exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
    exchange->setLocalFactorTechnologyIndex(Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    const auto board = newBoard();
    if (!board) {
        return exchange;
    }
    board->create(std::nullopt);
    const std::int32_t minLength = profile.getLocalFactorMinPwdLength();
    // The profile's rules apply to the first entry only; `setEntryProfile` replaces them for the
    // confirmation.
    board->setSecurityProfile(profile);
    const std::string hint = MessageFormat::format(res("lf_keyboard_create_hint").value_or(""), {minLength});
    // A code in place of the one in use is a new one the user chooses.
    bool changing = false;
    // Affects only the title. Without a live environment, or when the query throws, the code is
    // treated as a first one.
    if (const auto env = getVornCoreEnv()) {
        try {
            changing = VornCorePublic(0, *env).isLfAvaible(nullptr);
        } catch (const std::exception& error) {
            Log::d(TAG, error.what());
        }
    }
    const Text title = res(changing ? "lf_change_new_code" : "lf_keyboard_create");
    OptBytes first = getLocalFactorKeyboard(*board, title, hint, std::nullopt, 1);
    exchange->setLocalFactorSecret(first);
    if (!first) {
        return exchange;
    }
    const Text name = guiGetLocaFactorHint(res("lf_keyboard_help"), res("lf_keyboard_help2"), res("lf_default_help"));
    if (!name) {
        wipeSecret(first);
        return exchange;
    }
    exchange->setLfDisplayName(name);
    // The id under which `getPersonalFactor` later loads this board.
    exchange->setLfInternalId(board->getId());
    for (;;) {
        board->setEntryProfile();
        // The board is rearranged before each confirmation, so repeating the same positions does
        // not by itself repeat the code.
        board->shuffle();
        OptBytes second = getLocalFactorKeyboard(*board, title, res("lf_keyboard_confirm"),
                                                 exchange->getLfDisplayName(), 0);
        if (!second) {
            wipeSecret(first);
            return exchange;
        }
        const bool same = VornCoreMath::isHashEqual(first, second);
        // The second entry is wiped as soon as the comparison is done, whichever way it went; the
        // first is still needed for the result or for another round.
        wipeSecret(second);
        if (same) {
            try {
                // The board is stored only after matching entries, so cancelling before that
                // leaves no board stored by this method.
                board->store();
            } catch (const std::exception& error) {
                Log::d(TAG, error.what());
                wipeSecret(first);
                return nullptr;
            }
            exchange->setLocalFactorSecret(first);
            exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
            exchange->setIsNew(true);
            wipeSecret(first);
            return exchange;
        }
        // Only the confirmation is repeated, against the same first entry. There is no limit on
        // the rounds: the loop ends with a match or when the user cancels.
        guiDisplayError(res("lf_keyboard_second_enter_failed"));
    }
}

// Creates a comfort factor of a chosen technology, with a secret and a display name. Here nothing
// falls back to the keyboard: a failed or cancelled step comes back as VORN_RC_NAU, and the result
// is never null.
std::shared_ptr<VornLocalFactorExchange> VornUserWorkflow::getNewComfortFactor(
    const std::vector<LocalFactorTechnology>& technologies, const VornCoreLocalSecurityProfile& profile,
    std::int32_t) {
    auto refused = [] {
        auto none = std::make_shared<VornLocalFactorExchange>();
        none->setReturnCode(VornReturnCode::VORN_RC_NAU);
        return none;
    };
    std::shared_ptr<VornLocalFactorExchange> exchange;
    // A single technology needs no selection dialog. An empty list is not handled as a special
    // case and goes to the selector like a list of several.
    if (technologies.size() == 1) {
        exchange = std::make_shared<VornLocalFactorExchange>();
        exchange->setLocalFactorTechnologyIndex(technologies.front());
        exchange->setIsNew(true);
    } else {
        exchange = guiLocalFactorTechnologySelector(res("cf_create"), res("lf_technology_select"), std::string(),
                                                    technologies);
        if (exchange) {
            exchange->setIsNew(true);
        }
    }
    if (!exchange) {
        return refused();
    }
    // The selector's own refusal is returned as it came.
    if (exchange->getReturnCode() == VornReturnCode::VORN_RC_NAU) {
        return exchange;
    }
    OptBytes secret;
    const LocalFactorTechnology technology = exchange->getLocalFactorTechnologyIndex();
    switch (technology) {
        case Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID:
        case Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID: {
            const bool touch = technology == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID;
            const std::int32_t r =
                touch ? getLocalFactorFingerprintTouchId(res("cf_create_fingerprint"), res("cf_create_fingerprint_text"),
                                                         res("cf_create_fingerprint_hint"))
                      : getLocalFactorFingerprintTouchId(res("cf_create_faceid"), res("cf_create_faceid_text"),
                                                         res("cf_create_faceid_hint"));
            // Stricter than `getComfortFactor`: a failed check (-1) and a cancelled one (0) both
            // refuse, because a factor is set up only after a passed check.
            if (r != 1) {
                return refused();
            }
            exchange->setLfDisplayName(res(touch ? "lf_touchid_title" : "lf_faceid_title"));
            exchange->setBioVerificationOk(true);
            // Each biometric factor gets a secret of its own; the check itself carries none.
            exchange->setLocalFactorSecret(VornCryptoServices::generateRandom(4));
            exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
            return exchange;
        }
        case Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE:
        case Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG: {
            const bool bt = technology == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE;
            // No digest is passed because no device has been chosen yet; the one picked here
            // supplies it.
            secret = bt ? getLocalFactorBt(std::nullopt, res("cf_create"), res("lf_bt_select_device"),
                                           res("lf_bt_select_device_desc"))
                        : getLocalFactorNfc(res("cf_create"), res("lf_nfc_select_device"),
                                            res("lf_nfc_select_device_desc"));
            exchange->setLocalFactorSecret(secret);
            if (!secret) {
                exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
                return exchange;
            }
            if (bt) {
                // Kept for `getComfortFactor`, which hands it to the device check later. It must
                // be taken before `secret` is wiped.
                setBtHashHelp(doHexDigest(secret, profile));
            }
            const Text name = bt ? guiGetComfortFactorHint(res("lf_bt_help2"), res("cf_default_help_bt"),
                                                           res("lf_bt_help"))
                                 : guiGetComfortFactorHint(res("lf_nfc_help2"), res("cf_default_help_nfc"),
                                                           res("lf_nfc_help"));
            if (!name) {
                wipeSecret(secret);
                // Without a name the factor is not created, so the secret is taken out of the
                // exchange as well as wiped here.
                exchange->setLocalFactorSecret(std::nullopt);
                exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
                return exchange;
            }
            exchange->setLfDisplayName(name);
            break;
        }
        case Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN:
        case Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD:
        case Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA: unsupported();
    }
    wipeSecret(secret);
    // Tests the exchange's secret, not the local one, which the line above has just emptied.
    if (exchange->getLocalFactorSecret()) {
        exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
        return exchange;
    }
    return refused();
}

// ---------------------------------------------------------------- confirmations, backups, notices

bool VornUserWorkflow::displayLfDeleteConfirmation(const Text& name) {
    // The factor's name is put into the question; the empty second text takes the place of a
    // provider name.
    return guiVerifyAction(MessageFormat::format(res("lf_allow_remove").value_or(""), {name}), std::string());
}

bool VornUserWorkflow::displayLfMergeConfirmation(const Text& nameA, const Text& nameB, std::int32_t) {
    return guiVerifyAction(MessageFormat::format(res("lf_allow_merge").value_or(""), {nameA, nameB}), std::string());
}

std::shared_ptr<VornLocalFactorBackupData> VornUserWorkflow::getLocalFactorBackupData(const Text& boardId) {
    // Throws when there is no board port or no id, unlike `setLocalFactorBackupData`, which
    // answers false for missing input.
    if (!boards_ || !boardId) {
        throw UnsupportedOperationException(std::string(CoreErrors::PICTURE_BOARD_MODEL_MISSING));
    }
    return boards_->createBackupData(*boardId, disc_);
}

bool VornUserWorkflow::setLocalFactorBackupData(const std::shared_ptr<VornLocalFactorBackupData>& data) {
    // The tests run from left to right, so neither the port nor the data is used when missing.
    return boards_ && data && boards_->createAndStoreFrom(*data, disc_);
}

// True only when the board was loaded and its removal reported success. A board that cannot be
// loaded has its id deleted through another new board, yet the result stays false.
bool VornUserWorkflow::localFactorDeleted(const Text& id) {
    if (!id) {
        return false;
    }
    const auto board = newBoard();
    if (!board) {
        return false;
    }
    if (board->load(id)) {
        try {
            // A false from `remove` is returned directly; only an IOException goes on to the log
            // line at the end.
            return board->remove();
        } catch (const IOException& error) {
            Log::e(TAG, error.what(), error);
        }
    } else if (const auto other = newBoard()) {
        other->deleteIds(*id);
    }
    Log::d(TAG, "Model with id: " + *id + " does not exist or delete failed!");
    return false;
}

// Builds a complete page with one table row per provider, or the "not_found" text for an empty
// list. Titles, names, images and ids are escaped before they are inserted, so a name such as
// "a<b" is shown as text and does not become markup; new content must be escaped the same way.
std::string VornUserWorkflow::renderServiceProviders(const Text& title, const std::vector<std::string>& providers) {
    std::string page = "<html><body><h2>" + HtmlText::escape(title.value_or("null")) + "</h2>";
    if (!providers.empty()) {
        page += "<table style=''>";
        for (const std::string& id : providers) {
            const auto provider = tables_ ? tables_->getProviderBySpId(id) : nullptr;
            page += "<tr><td valign='middle'>";
            if (provider && provider->getImage()) {
                page += "<img valign='middle' width='64' height='64' src='data:image/png;base64," +
                        HtmlText::escape(*provider->getImage()) + "' />";
            }
            page += "</td><td valign='middle'>";
            if (provider) {
                page += HtmlText::escape(provider->getProviderName().value_or("null"));
            } else {
                // An id without a record still gets a row, made of the "unknown_provider" text, a
                // colon and the id.
                page += HtmlText::escape(res("unknown_provider").value_or("null")) + ": " + HtmlText::escape(id);
            }
            page += "</td></tr>";
        }
        page += "</table>";
    } else {
        page += HtmlText::escape(res("not_found").value_or("null"));
    }
    return page + "</body></html>";
}

void VornUserWorkflow::displayLfMissingReplica(const std::vector<std::string>& providers) {
    guiShowPage(renderServiceProviders(res("lf_missing_replica"), providers));
}

void VornUserWorkflow::displayLfCommunicationProblem(const std::vector<std::string>& providers) {
    guiShowPage(renderServiceProviders(res("lf_communication_problem"), providers));
}

// ---------------------------------------------------------------- replicas and the local link

bool VornUserWorkflow::confirmReplica(VornCoreMessageCode code, const OptBytes& shownCode, std::int32_t,
                                      const OptBytes& dialogValue) {
    // Each code is one step of the replica dialog. True means the user confirmed
    // (CONFIRM_REPLICA), or the recall flag is set (the two RECALL codes); the remaining steps
    // only drive the GUI and return false.
    switch (code) {
        case Code::START_SECONDARY_VORN: {
            guiSignalReplicaUse(code);
            const Text text = getVornCoreMessageText(code);
            // With a recall already pending the dialog is not opened. If it could not be shown,
            // the flag is raised, and the core learns of it through a later RECALL_CONFIRMATION.
            if (!getRecallConfirmReplica()) {
                const bool shown = guiShowCancelReplicaDialog(text, dialogValue);
                setRecallConfirmReplica(!shown);
            }
            return false;
        }
        case Code::PREPARE_CONFIRMATION: {
            guiSignalReplicaUse(code);
            const Text text = getVornCoreMessageText(code);
            // Without a code there is nothing to compare, so the message is shown as an error and
            // the open dialogs stay.
            if (!shownCode) {
                guiDisplayError(text);
                return false;
            }
            guiHideCancelReplicaDialog();
            guiHideConfirmation();
            // Five bytes or more are passed on as bytes; up to four are shown as characters, so 41
            // 37 4B 32 appears as "A7K2". In the short form the code takes the first place and the
            // explanation the second. CONFIRM_REPLICA splits at the same length, and the two
            // limits have to stay equal for both sides to present a code alike.
            if (shownCode->size() >= 5) {
                guiPrepareConfirmation(text, shownCode);
            } else {
                guiPrepareConfirmation(Text(textOf(*shownCode)), res("message_umsg_pc_chars"));
            }
            return false;
        }
        case Code::FINISH_CONFIRMATION: guiHideConfirmation(); return false;
        case Code::CONFIRM_REPLICA: {
            guiSignalReplicaUse(code);
            const Text text = getVornCoreMessageText(code);
            guiHideCancelReplicaDialog();
            std::int32_t answer = 0;
            // The existence test comes first; a missing code goes to the general dialog, an empty
            // one counts as characters.
            if (shownCode && shownCode->size() <= 4) {
                answer = guiVerifyAction(res("message_umsg_cr_chars"), Text(textOf(*shownCode)), OptBytes());
            } else {
                answer = guiVerifyDialog(text, shownCode);
            }
            // Only 1 confirms; any other answer counts as a refusal.
            return answer == 1;
        }
        case Code::RECALL_CONFIRMATION:
        // Only reports the flag and does not clear it; `startLocalCommunication` and a completed
        // story do that.
        case Code::RECALL_LOCAL_LINK: return getRecallConfirmReplica();
        default: unsupported();
    }
}

// Asks the user for a story over a grid of pictures, either a new one or one to repeat. A story of
// at least two bytes clears the recall flag; a shorter or missing one, or a grid that does not
// fit, raises it. Missing pictures and exceptions from the dialog give none without changing the
// flag.
OptBytes VornUserWorkflow::familiarizationStory(std::int32_t sizeA, std::int32_t sizeB, const Pictures& pictures,
                                                bool create) {
    try {
        if (!pictures) {
            return std::nullopt;
        }
        OptBytes story;
        // The product in 64 bits: no size pair can overflow into a match.
        const std::int64_t count = std::int64_t{sizeA} * std::int64_t{sizeB};
        // A 4 by 6 grid needs exactly 24 pictures. Both sizes must be positive because -4 times -6
        // is also 24. In 32 bits 65536 times 65536 would wrap to 0 and match an empty list; here
        // it is 4294967296.
        if (sizeA > 0 && sizeB > 0 && count == static_cast<std::int64_t>(pictures->size())) {
            story = create ? guiCreateReplicaStory(sizeA, sizeB, *pictures)
                           : guiGetReplicaStory(sizeA, sizeB, *pictures);
        }
        if (story && story->size() >= 2) {
            setRecallConfirmReplica(false);
            return story;
        }
        setRecallConfirmReplica(true);
        return std::nullopt;
    } catch (const std::exception& error) {
        Log::d(TAG, error.what());
        return std::nullopt;
    }
}

OptBytes VornUserWorkflow::getFamiliarizationStory(std::int32_t sizeA, std::int32_t sizeB, const Pictures& pictures) {
    return familiarizationStory(sizeA, sizeB, pictures, false);
}

OptBytes VornUserWorkflow::createFamiliarizationStory(std::int32_t sizeA, std::int32_t sizeB,
                                                      const Pictures& pictures) {
    return familiarizationStory(sizeA, sizeB, pictures, true);
}

// Makes a launch text fit for the log by blanking the values of local parameters: with "pin"
// local, "app?a=1&pin=77&type=qr" becomes "app?a=1&pin=&type=qr". `LogRedact::url` is applied to
// the result in every case, also when there is no query.
std::string VornUserWorkflow::qrLogText(const std::string& qrText, const VornCoreInput& input) {
    const auto query = qrText.find('?');
    if (query == std::string::npos) {
        return LogRedact::url(qrText);
    }
    std::string out = qrText.substr(0, query + 1);
    std::string_view rest = std::string_view(qrText).substr(query + 1);
    bool firstPiece = true;
    while (true) {
        const auto amp = rest.find('&');
        // With no further "&" the position is npos, and `substr` takes everything that is left.
        const std::string_view piece = rest.substr(0, amp);
        const auto eq = piece.find('=');
        bool local = false;
        if (eq != std::string_view::npos) {
            // The name is decoded before the comparison, so "p%69n" is recognised as "pin" too.
            const std::string name = URLDecoder::decode(piece.substr(0, eq));
            if (const auto parameters = input.getLocalParameters()) {
                for (const auto& parameter : *parameters) {
                    if (parameter.getParameterName() && *parameter.getParameterName() == name) {
                        local = true;
                    }
                }
            }
        }
        if (!firstPiece) {
            out.push_back('&');
        }
        // Copies the piece in its original encoding. A local one is cut after its "=", which keeps
        // the name visible; `local` can be true only when an "=" was found, so `eq` is valid.
        out.append(local ? piece.substr(0, eq + 1) : piece);
        firstPiece = false;
        if (amp == std::string_view::npos) {
            // The last piece has been copied; an empty one, as in "a=1&&b=2", is kept as well, so
            // the text keeps its structure.
            break;
        }
        rest = rest.substr(amp + 1);
    }
    return LogRedact::url(out);
}

void VornUserWorkflow::startLocalCommunication(const VornCoreInput& input) {
    // Clears a recall left over from an earlier attempt before the new code is shown.
    setRecallConfirmReplica(false);
    // The cancel callback holds the recall object itself and not the workflow, so it stays valid
    // even if the QR display outlives this object.
    const std::shared_ptr<Recall> recall = recall_;
    auto cancel = [recall] { recall->set(true); };
    LaunchText writer;
    {
        std::lock_guard lock(mutex_);
        // The writer is copied under the lock and called outside it, so it may call methods here
        // that take the lock.
        writer = launchText_;
    }
    if (!writer) {
        unsupported();  // no launch-URL writer wired
    }
    // Appended with "&", so the writer's text must already contain a "?" with at least one
    // parameter.
    const std::string qrText = writer(input) + "&type=qr";
    // Only the redacted form is logged; `qrText` itself carries the values of the local
    // parameters.
    Log::v(TAG, "Show QR: " + qrLogText(qrText, input));
    guiDisplayQRCode(qrText, res("scan_qr_code"), std::move(cancel));
}

void VornUserWorkflow::finishLocalCommunication() { guiHideQRCode(); }

}  // namespace vorn
