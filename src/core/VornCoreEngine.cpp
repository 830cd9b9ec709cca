/*
 * Runs the client's side of an identity protocol: step methods take a parsed server response and
 * build the next request, a reply with a status only, or nothing when no further message is due.
 * The steps of one exchange share spid_, index_, apType_, the identity records and statusVorn_, so
 * they must run in order on the same object. Protocol computations go to authMethod4_, work on
 * objects to extObjects_ and local factor state to localFactorMain_. Received action records
 * collect in allActionInputRecords_, records to send in allActionOutputRecords_, and
 * authentication vectors in their own lists, which have to be filled before the message is built.
 * Expected refusals are reported through statusVorn_, while input that contradicts the run's state
 * throws.
 */
#include "core/VornCoreEngine.h"

#include <algorithm>
#include <limits>

#include "core/VornCoreChars.h"
#include "core/VornCoreConstants.h"
#include "core/VornCoreDecimal.h"
#include "core/VornCoreEngineSettings.h"
#include "core/VornCoreExObjectHandlers.h"
#include "core/VornCoreExtObjectProfile.h"
#include "core/VornCoreIOEnv.h"
#include "core/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreMemory.h"
#include "core/VornCoreR5Convertor.h"
#include "core/VornCoreRunPort.h"
#include "core/VornCoreTextCoding.h"
#include "crypto/ProtocolLabels.h"
#include "foundation/SecureBytes.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/IdRecordStatusType.h"
#include "vocabulary/ReplicaType.h"
#include "vocabulary/UnsupportedOperationException.h"
#include "vocabulary/VornInputType.h"

namespace vorn {

namespace {

// Ends the current step by throwing, so the code after a guarded call may rely on the tested
// condition. Being [[noreturn]], it can close a switch default or a null check in a function that
// returns a value, with no dummy return behind it.
[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

const VornCoreR5Convertor::Holder& R5 = VornCoreR5Convertor::ref;

// Marks an absent replica reference id in prepareRfVerification and prepareRfInit. It is the
// smallest 32-bit value, so 0 remains an ordinary id and must not be read as "none".
constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min();

// Stops a step before it calls authMethod4_ with a variant the client does not support. The steps
// call it after apType_ was taken from a proposal or a stored profile, because either source can
// hold a variant that this client cannot run.
void requireVariant(APTypeName type) {
    if (!VornCoreMath::isSupportedMethod(type)) {
        unsupported();
    }
}

// The opening steps treat a record in one of these states as if no identity were stored. A revoked
// record is not among them, so iu1, for example, goes on with it, and only iu2, which demands the
// state ON, turns it away.
bool isGone(IdRecordStatusType status) {
    return status == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID ||
           status == IdRecordStatusType::ID_RECORD_STATUS_REMOVED ||
           status == IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED;
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A request holding one reply part with a status only.
template <class Part, class Setter>
std::shared_ptr<KELMARrequest> statusReply(VornReturnCode status, Setter set, const OptBytes& uid = std::nullopt) {
    auto part = std::make_shared<Part>();
    part->setStatusVorn(R5.doR5StatusVORN(status));
    // Decided at compile time for each part type: the branch exists only where setUidVorn accepts
    // the uid's type, so one template serves parts with and without such a field. At run time an
    // absent uid leaves the field unset.
    if constexpr (requires { part->setUidVorn(uid); }) {
        if (uid) {
            part->setUidVorn(R5.doR5Uid(uid));
        }
    }
    // The member pointer decides which message of the request is filled. The part is moved into
    // it, so it has to be complete by this point.
    auto request = std::make_shared<KELMARrequest>();
    (request.get()->*set)(std::move(part));
    return request;
}

// Gives a reference into the profile that the record holds, so it must not outlive the record or a
// replacement of its profile. A record without a profile throws, which spares the callers a null
// check.
const VornCoreSecurityProfile& profileOf(const VornCoreIdRecord& record) {
    if (!record.getSecurityProfile()) {
        unsupported();
    }
    return *record.getSecurityProfile();
}

// Encrypting and decrypting of action parameters both take the coding from here, so a text written
// in one direction is read in the same coding in the other. A profile that names no coding gives
// the empty name.
std::string codingOf(const VornCoreIdRecord& record) {
    return profileOf(record).getSignatureCodingName().value_or("");
}

// The engine of every run.
class EngineFactory : public VornCoreRunEngine::Factory {
public:
    // The engine keeps a pointer to `core` and does not own it, so the core has to outlive the
    // engine it receives here.
    std::unique_ptr<VornCoreRunEngine> create(VornCoreRunPort& core, std::int32_t index) const override {
        return std::make_unique<VornCoreEngine>(core, index);
    }
};

}  // namespace

// ------------------------------------------------------------------ state

VornCoreEngine::VornCoreEngine(VornCoreRunPort& core, std::int32_t index)
    : vornCore_(&core),
      finalSecProf_(std::make_shared<VornCoreSecurityProfile>()),
      idBuffer_(VornCoreIdRecord::newIdRecord()),
      actSecIdRecord_(VornCoreIdRecord::newIdRecord()),
      refuseRequest_(std::make_shared<KELMARrequest>()),
      index_(index) {
    // authMethod4_ is handed the engine while that is still under construction. The members of the
    // initializer list are set by now, but extObjects_ and localFactorMain_ are not, so the order
    // of these statements matters to code that reads them through the engine.
    authMethod4_ = std::make_unique<VornCoreAuthMethod4>(*this);
    extObjects_ = VornCoreExObjectHandlers::get()->newObjectPort();
    // The port is bound to the local factor user found for the index given at construction. Steps
    // such as iu1 and xu1 may replace index_ later, and they do not recreate this port.
    localFactorMain_ =
        VornCoreLocalFactorPort::create(core, core.getMemory().findLFUser(index), index, core.getVornCoreEnv());
}

// The session key is overwritten before its memory is released, so its bytes do not stay behind in
// freed memory.
VornCoreEngine::~VornCoreEngine() {
    if (primarySessionKey_) {
        SecureBytes::wipe(*primarySessionKey_);
    }
}

// Puts this file's factory into the holder that VornCoreRunEngine offers. The call has to come
// before a run is expected to get an engine of this class through that holder.
void VornCoreEngine::install() { VornCoreRunEngine::ref.set(std::make_shared<const EngineFactory>()); }

// Built at the first call and shared afterwards; the language guarantees that a static local is
// initialised once even when threads race. prepareHwCheck decrypts with this label and
// prepareHwCheckReferenceUpgrade encrypts with it, so both have to keep to the same one.
const Bytes& VornCoreEngine::hwCheckLabel() {
    static const Bytes label = bytesOf(ProtocolLabels::HW_CHECK_IV_SECRET);
    return label;
}

// The label for off-line references, kept apart from the one for hardware references.
// newOffLineAuthReference and prepareOffLineAuthReference encrypt with it and the latter also
// decrypts with it, so a change would have to reach both directions and the references already
// stored.
const Bytes& VornCoreEngine::offLineLabel() {
    static const Bytes label = bytesOf(ProtocolLabels::OFF_LINE_IV_SECRET);
    return label;
}

VornCoreMemory& VornCoreEngine::getCoreMemory() { return vornCore_->getMemory(); }

std::int32_t VornCoreEngine::outVersion() const { return vornCore_->getOutVersion(); }

// An unset status reads as VORN_RC_UNKNOWN, so callers compare without testing for presence. It
// therefore never equals VORN_RC_OK by accident, and xuw turns exactly this value into OK before
// it builds its message.
VornReturnCode VornCoreEngine::getStatusVorn() const { return statusVorn_.value_or(VornReturnCode::VORN_RC_UNKNOWN); }

// Records consent as already given. Outside standby mode isRefused then finds asked_ true and the
// answer 1, skips the question and returns false.
void VornCoreEngine::setAsked() {
    asked_ = true;
    askedResult_ = 1;
}

// Forgets the stored answer, so the next isRefused puts the question to the user again instead of
// reusing the earlier reply.
void VornCoreEngine::resetAsked() {
    asked_ = false;
    askedResult_ = 0;
}

// The old key is wiped before the new value is assigned, since the assignment alone could release
// or reuse its memory with bytes still in it. `key` must not refer to primarySessionKey_ itself,
// because the wipe comes before the copy. An absent key just drops the old one.
void VornCoreEngine::setPrimarySessionKey(const OptBytes& key) {
    if (primarySessionKey_) {
        SecureBytes::wipe(*primarySessionKey_);
    }
    primarySessionKey_ = key;
}

// Null vectors are dropped on entry, which is why removeLocalLinkAntiAttackReference can read the
// type of an entry without a null test.
void VornCoreEngine::addReferenceAuthVector(std::shared_ptr<VornCoreAuthVector> v) {
    if (v) {
        referenceAuthVector_.push_back(std::move(v));
    }
}

// An absent list leaves the earlier results as they are, whereas a present but empty list clears
// them.
void VornCoreEngine::setAuthVectorResult(std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> list) {
    if (list) {
        authVectorResult_ = std::move(*list);
    }
}

// The list is stored unchecked by setAuthVectorResult, so null entries are skipped here. Of two
// results with the same type the first in the list wins, and no match gives null.
std::shared_ptr<VornCoreAuthVectorResult> VornCoreEngine::getAuthVectorResultItem(AuthVectorType type) const {
    for (const auto& r : authVectorResult_) {
        if (r && r->getIndex() == type) {
            return r;
        }
    }
    return nullptr;
}

void VornCoreEngine::addInputAuthVector(std::shared_ptr<VornCoreAuthVector> v) {
    if (v) {
        inputAuthVector_.push_back(std::move(v));
    }
}

void VornCoreEngine::cleanInputAuthVector() { inputAuthVector_ = AuthVectors(); }

// Creates the record at first use, so that additions such as the software version and the push
// token land together in the front record. The reference ends with the list's hold on that record:
// do not keep it across cleanActionParameters or setActionOutputRecord.
VornCoreActionRecord& VornCoreEngine::getActionOutputRecord() {
    if (allActionOutputRecords_.empty()) {
        allActionOutputRecords_.push_back(std::make_shared<VornCoreActionRecord>());
    }
    return *allActionOutputRecords_.front();
}

// Replaces the whole list by this one record. It must not be null, since getActionOutputRecord
// dereferences the front entry without a test.
void VornCoreEngine::setActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) {
    allActionOutputRecords_.clear();
    allActionOutputRecords_.push_back(std::move(record));
}

// A null or empty record is left out, so callers such as xu2 can pass on what they got without
// putting an empty action into the message.
void VornCoreEngine::addActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) {
    if (record && !record->isClearEmpty()) {
        allActionOutputRecords_.push_back(std::move(record));
    }
}

// Gives a fresh empty record when the list is empty or starts with null, so callers can ask for
// parameters without a null check. Changes to that fresh record are lost, as it is not put into
// the list; sx2r therefore tests isClearEmpty before it adds a parameter.
std::shared_ptr<VornCoreActionRecord> VornCoreEngine::getActionInputRecord() const {
    if (allActionInputRecords_.empty() || !allActionInputRecords_.front()) {
        return std::make_shared<VornCoreActionRecord>();
    }
    return allActionInputRecords_.front();
}

void VornCoreEngine::setActionInputRecord(std::shared_ptr<VornCoreActionRecord> record) {
    allActionInputRecords_.clear();
    allActionInputRecords_.push_back(std::move(record));
}

// ie1, xu2, xuwr, sx3r, sxwr and aok begin with this, so that records of an earlier message are
// not carried out a second time. allSecActionInputRecords_ is not touched: the copies made from
// secondary messages outlive the call.
void VornCoreEngine::cleanActionParameters() {
    allActionOutputRecords_.clear();
    allActionInputRecords_.clear();
    inputEncryptedParameters_.clear();
    outputEncryptedParameters_.clear();
}

void VornCoreEngine::addSxSpid(const OptChars& spid) {
    if (spid) {
        sxSpid_.push_back(*spid);
    }
}

std::optional<std::string> VornCoreEngine::getHomeVuxGuiUrl() { return localFactorMain_->getMyHomeVuxGuiUrl(); }

// Works with the variant and the identity of the secondary exchange, both of which sx1r sets, so
// it belongs after that step. An absent value returns before either of them is looked at.
OptBytes VornCoreEngine::getSecondaryLF(const OptBytes& value) {
    if (!value) {
        return std::nullopt;
    }
    requireVariant(apType_);
    return authMethod4_->getSecondaryLF(value, profileOf(*actSecIdRecord_));
}

std::optional<std::string> VornCoreEngine::spidText() const { return VornCoreChars::toUtf8(spid_); }

// ------------------------------------------------------------------ screening, messages, final signals

std::optional<VornCoreMessageCode> VornCoreEngine::convertVornMessage(std::optional<VornReturnCode> code) {
    using R = VornReturnCode;
    using M = VornCoreMessageCode;
    if (!code) {
        return std::nullopt;
    }
    switch (code->id()) {
        case R::VORN_RC_OK: return M::OK;
        case R::VORN_RC_USP: return M::UNKNOWN_SERVICE_PROVIDER;
        case R::VORN_RC_NAU: return M::NOT_ACCPTED_BY_USER;
        case R::VORN_RC_UI: return M::UNVALID_ID;
        case R::VUX_RC_LI: return M::LOCKED_ID;
        case R::VUX_RC_PTO: return M::PROCESS_TIMEOUT;
        case R::VORN_RC_NTE: return M::NETWORK_ERROR;
        case R::VORN_RC_SUV: return M::SECONDARY_VORN_ERROR;
        case R::VORN_RC_DR: return M::DUPLICATE_REPLICA;
        case R::VORN_RC_EOP:
        // Two statuses share this message: the user sees the same text whether the operation or
        // the replica mode was not supported by the status sent.
        case R::VORN_RC_URM: return M::UNSUPPORTED_REPLICA_MODE;
        case R::VORN_RC_RHE: return M::REPLICA_HOMEVUX_ERROR;
        case R::VORN_RC_GRR: return M::GLOBAL_REPLICA_REQUIRED;
        case R::VORN_RC_DGR: return M::DUPLICIT_IDENTITY_GLOBAL_REPLICA_REQUIRED;
        case R::VORN_RC_UTR: return M::UNTRUSTED_REPLICA;
        case R::VORN_RC_REV: return M::REPLICA_VERIFICATION;
        case R::VUX_RC_MET: return M::MEETING_ROOM_ENTER_TIMEOUT;
        case R::VUX_RC_MCT: return M::MEETING_ROOM_CONFIRM_TIMEOUT;
        case R::VORN_RC_USSP: return M::UNKNOWN_SECONDARY_SERVICE_PROVIDER;
        case R::VORN_RC_SCE: return M::SECONDARY_COMMUNICATION_ERROR;
        case R::VUX_RC_UMR: return M::UNKNOWN_MEETING_ROOM;
        case R::VUX_RC_CMR: return M::CLOSED_MEETING_ROOM;
        case R::VUX_RC_DMR: return M::DUPLICIT_MEETING_ROOM;
        case R::VUX_RC_CTO: return M::COMMUNICATION_TIME_OUT;
        case R::VORN_RC_DI: return M::DUPLICIT_IDENTITY;
        case R::VUX_RC_UU: return M::UNKNOWN_USER;
        case R::VORN_RC_MI: return M::MISSING_IDENTITY;
        // A status without a text of its own ends here; VORN_RC_UV, for one, is shown as KO. A new
        // status needs a case above if the user is to see something more precise.
        default: return M::KO;
    }
}

// A run that never set a status also reports KO, because the conversion returns nothing for an
// absent code.
VornCoreMessageCode VornCoreEngine::getVornMessage() const {
    return convertVornMessage(statusVorn_).value_or(VornCoreMessageCode::KO);
}

// Decides whether the action may go on. The user is asked once, the answer is kept for later
// calls, and a refusal leaves a ready reply in refuseRequest_ for the caller to return. Only the
// answer 1 counts as consent; standby mode refuses without a question.
bool VornCoreEngine::isRefused(AOType type) {
    using A = AOType;
    std::int32_t answer = asked_ ? askedResult_ : 0;
    const bool standby = vornCore_->getStore().isStandbyMode();
    if (!standby && !asked_) {
        switch (type.id()) {
            case A::AO_INIT:
            case A::AO_OPEN:
            case A::AO_CHANGE:
            case A::AO_DELETE:
            case A::AO_RECHANGE:
                answer = vornCore_->getIO().verifyAction(type, VornObjectMethod::VOM_UNKNOWN, spid_, index_);
                break;
            case A::AO_XUSE:
                // The extended use shows the requested method with the question, so xu1 has to set
                // oMethod_ before it calls here. The other actions pass VOM_UNKNOWN because they
                // have no method of their own.
                answer = vornCore_->getIO().verifyAction(type, oMethod_, spid_, index_);
                break;
            case A::AO_REINIT:
                // The warning is raised before the question, so that it is already out when the
                // user decides about replacing an existing identity.
                vornCore_->getIO().displayEmergencyWarning(VornCoreMessageCode::POSSIBLY_FAKED_SERVICE_PROVIDER);
                answer = vornCore_->getIO().verifyAction(type, VornObjectMethod::VOM_UNKNOWN, spid_, index_);
                break;
            default:
                unsupported();
        }
        // Kept after the question so that a second pass of the same message does not ask again. In
        // ri1, for instance, the check runs on every pass that gets an acceptable proposal, and
        // from the second one on it reuses this answer.
        asked_ = true;
        askedResult_ = answer;
    }
    // Standby is tested once more here, so consent stored earlier, by setAsked for example, does
    // not let an action through in standby mode.
    if (!standby && answer == 1) {
        return false;
    }
    statusVorn_ = VornReturnCode::VORN_RC_NAU;
    const std::string status = R5.doR5StatusVORN(*statusVorn_);
    // Only servers at index 7 or higher get the input type. Below that the optional stays empty
    // and the field of the reply is left unset.
    const std::optional<std::string> input = outVersion() >= 7
                                                 ? R5.doR5VornInputType(vornCore_->getInputType())
                                                 : std::optional<std::string>();
    // Builds the refusal in the reply type that belongs to the running exchange. The lambda is
    // generic over part and setter, so each case below only names its pair; a mismatched pair
    // would not compile.
    auto refusing = [&](auto part, auto set) {
        part->setStatusVorn(status);
        if (input) {
            part->setVornInputType(input);
        }
        refuseRequest_ = std::make_shared<KELMARrequest>();
        (refuseRequest_.get()->*set)(std::move(part));
    };
    switch (type.id()) {
        case A::AO_INIT: refusing(std::make_shared<Ii1RType>(), &KELMARrequest::setIi1R); break;
        case A::AO_OPEN: refusing(std::make_shared<Iu1RType>(), &KELMARrequest::setIu1R); break;
        case A::AO_CHANGE: refusing(std::make_shared<Ic1RType>(), &KELMARrequest::setIc1R); break;
        case A::AO_DELETE: refusing(std::make_shared<Ie1RType>(), &KELMARrequest::setIe1R); break;
        case A::AO_RECHANGE: refusing(std::make_shared<Rc1RType>(), &KELMARrequest::setRc1R); break;
        case A::AO_XUSE: refusing(std::make_shared<Xu1RType>(), &KELMARrequest::setXu1R); break;
        case A::AO_REINIT: refusing(std::make_shared<Ri1RType>(), &KELMARrequest::setRi1R); break;
        default: unsupported();
    }
    return true;
}

// Reports that a further identity would collide with a replica that exists already: shared
// encryption is on, no home server is set, and either the local replica is of the secondary kind
// or spid_ is already a personal factor. ii1 answers a true result with VORN_RC_DGR.
bool VornCoreEngine::isReplicaDuplicity() {
    VornCoreLocalFactorPort& lf = *localFactorMain_;
    return lf.isVornEncryption() && !lf.isHomeVux() &&
           (lf.getReplicaType() == ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN || lf.isPersonalFactor(spid_));
}

void VornCoreEngine::setFinalGuiSignals(VornReturnCode status) {
    // A run that has only its secondary side has no primary provider id, so the secondary one is
    // signalled instead.
    const OptChars spid = spid_ ? spid_ : secSpid_;
    bool orange = false;
    if (status == VornReturnCode::VORN_RC_OK) {
        const VornCoreIdRecord* record = nullptr;
        // Chooses the identity whose validity is judged. A buffer with a provider id holds the
        // identity made in this run and goes first, then the identity found in memory, and last
        // the secondary one. A buffer without a provider id was not filled and is passed over.
        if (idBuffer_ && idBuffer_->getSpid()) {
            record = idBuffer_.get();
        } else if (actIdRecord_) {
            record = actIdRecord_.get();
        } else {
            record = actSecIdRecord_.get();
        }
        orange = record != nullptr && record->getSecurityProfile() &&
                 VornCoreMath::isUidOrange(*record->getSecurityProfile());
    }
    // The text shown comes from statusVorn_ through getVornMessage, not from the `status`
    // argument, which only decides whether the validity mark is worked out. With the internal
    // browser as input no closing signal is sent.
    if (vornCore_->getInputType() != VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER) {
        vornCore_->getIO().finishAuthnectication(getVornMessage(), orange, spid, vornCore_->getGuiControl(), index_);
    }
}

// ------------------------------------------------------------------ encrypted action parameters

OptBytes VornCoreEngine::encryptMessage(const OptBytes& message, const VornCoreIdRecord& record, bool secondary) {
    requireVariant(apType_);
    // The flag selects the primary or the secondary call of authMethod4_. A list has to be
    // decrypted with the flag that matches its exchange, which is why the public variants fix the
    // flag and share one implementation.
    return secondary ? authMethod4_->secEncryptMessage(message, record) : authMethod4_->encryptMessage(message, record);
}

OptBytes VornCoreEngine::decryptMessage(const OptBytes& message, const VornCoreIdRecord& record, bool secondary) {
    requireVariant(apType_);
    return secondary ? authMethod4_->secDecryptMessage(message, record) : authMethod4_->decryptMessage(message, record);
}

std::optional<VornCoreEngine::EncryptedParameters> VornCoreEngine::multiEncryptActionParameters(
    const ActionRecords& records, const VornCoreIdRecord* record) {
    return uniMultiEncryptActionParameters(records, record, false);
}

std::optional<VornCoreEngine::EncryptedParameters> VornCoreEngine::secMultiEncryptActionParameters(
    const ActionRecords& records, const VornCoreIdRecord* record) {
    return uniMultiEncryptActionParameters(records, record, true);
}

VornCoreEngine::ActionRecords VornCoreEngine::multiDecryptActionParameters(const EncryptedParameters& list,
                                                                           const VornCoreIdRecord& record) {
    return uniMultiDecryptActionParameters(list, record, false);
}

VornCoreEngine::ActionRecords VornCoreEngine::secMultiDecryptActionParameters(const EncryptedParameters& list,
                                                                              const VornCoreIdRecord& record) {
    return uniMultiDecryptActionParameters(list, record, true);
}

// Flattens the records into one list in which name, value and secondary value are encrypted
// separately. Without a record or its security profile the coding cannot be found, and the result
// is absent, which is different from the empty list that records without parameters give.
std::optional<VornCoreEngine::EncryptedParameters> VornCoreEngine::uniMultiEncryptActionParameters(
    const ActionRecords& records, const VornCoreIdRecord* record, bool secondary) {
    if (record == nullptr || !record->getSecurityProfile()) {
        return std::nullopt;
    }
    const std::string coding = codingOf(*record);
    // A value held as bytes goes as it is, one held as characters in the coding.
    const auto plain = [&](const OptBytes& bytes, const OptChars& chars) -> OptBytes {
        if (bytes) {
            return bytes;
        }
        if (chars) {
            return VornCoreTextCoding::encodeChars(*chars, coding);
        }
        return std::nullopt;
    };
    EncryptedParameters out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A null record adds nothing but still uses up its number, because the suffix below is the
        // position in `records`.
        if (!records[i]) {
            continue;
        }
        for (const auto& parameter : records[i]->getParameters()) {
            std::string name(parameter->getParameterName().getValue().value_or(""));
            // The flat list has no record borders, so with several records the position is added
            // to each name. Parameter NAME of two records becomes NAME@@@0 and NAME@@@1, which
            // uniMultiDecryptActionParameters takes apart again. Names of a single record go
            // without a suffix.
            if (records.size() > 1) {
                name += "@@@" + std::to_string(i);
            }
            VornCoreExObjectEncryptedMethodParameter encrypted;
            encrypted.setParameterName(encryptMessage(VornCoreTextCoding::encode(name, coding), *record, secondary));
            const OptBytes value = plain(parameter->getByteParameterValue(), parameter->getCharParameterValue());
            // An absent value leaves the field unset, while a present but empty one is still
            // encrypted and sent. The receiving side can thus tell the two apart.
            if (value) {
                encrypted.setParameterValue(encryptMessage(value, *record, secondary));
            }
            const OptBytes second =
                plain(parameter->getByteParameterSecondaryValue(), parameter->getCharParameterSecondaryValue());
            if (second) {
                encrypted.setParameterSecondaryValue(encryptMessage(second, *record, secondary));
            }
            out.push_back(std::move(encrypted));
        }
    }
    return out;
}

namespace {

enum class ValueForm { Text, Bytes };

// How the values of a decrypted parameter are held: (value alone, value with
// a secondary value, secondary value).
struct Forms {
    ValueForm alone;
    ValueForm value;
    ValueForm secondary;
};

// Decrypted values arrive as plain bytes, and nothing in them tells whether they are text. The
// parameter's name decides, and for some names also the presence of a secondary value, so a new
// parameter that does not fit the default needs an entry here.
Forms formsOf(VornObjectParameter name) {
    using P = VornObjectParameter;
    switch (name.id()) {
        case P::VOMP_SYNC_LF_PICTURE_KEY:
        case P::VOMP_SYNC_CRYPTO_KEYS:
            // For these names a lone value is text, but next to a secondary value both are kept as
            // bytes. Decoding key material as characters could change it.
            return {ValueForm::Text, ValueForm::Bytes, ValueForm::Bytes};
        case P::VO_PAR_ACCESS_RIGHT:
        case P::VO_PROF_LF_STATUS:
        case P::VO_PAR_LOCAL_PARAMETER:
        case P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID:
        case P::VOMP_SYNC_LF_NEW_REFERENCE_ID:
        case P::VOMP_SYNC_LF_NEW_REFERENCE_TYPE:
        case P::VOMP_SYNC_LF_INIT_REFERENCE_ID:
        case P::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID:
        case P::VOMP_REPLICA_REMOTE_VUX:
        case P::VOMP_SYNC_BROWSER_VARIABLE_NAME:
        case P::VO_PAR_BROWSER_CONTROL:
        case P::VO_PAR_BROWSER_CONTROL_ID:
        case P::VO_PAR_BROWSER_CONTROL_URL:
        case P::VO_PAR_BROWSER_CONTROL_SPID:
        case P::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID:
        case P::VOMP_SYNC_REPLICA_HOME_VUX_SPID:
        case P::VOMP_SYNC_VORN_REPLICA_VUX_ID:
            return {ValueForm::Text, ValueForm::Text, ValueForm::Text};
        case P::VOMP_SYNC_LF_REFERENCE:
            return {ValueForm::Bytes, ValueForm::Bytes, ValueForm::Text};
        case P::VO_PAR_VORN_SECRET_REFRESH_VALUE:
        case P::VO_PAR_BROWSER_VARIABLE_KEY:
            return {ValueForm::Text, ValueForm::Bytes, ValueForm::Text};
        case P::VOMP_VERIFY_LF_VALUE:
        case P::VOMP_VSP_VALUE_K:
        case P::VOMP_VSP_SUCCESSOR_K:
        case P::VOMP_VSP_VALUE_PK:
        case P::VOMP_R_CONFIRMATION_ICON:
        case P::VOMP_SYNC_LF_INTERNAL_KEY:
        case P::VOMP_SYNC_VORN_MAP_VORN_ID:
        case P::VOMP_SYNC_VORN_MAP_REPLICA_VID:
        case P::VOMP_SYNC_VORN_MAP_IL_VID:
        case P::VOMP_SYNC_USER_REFERENCE_ID:
        case P::VOMP_SYNC_USER_ONE_TIME_ID:
        case P::VOMP_SYNC_VORN_MAP_SIGNATURE:
        case P::VOMP_SYNC_CRYPTO_TARGET_KEY:
        case P::VOMP_SYNC_CRYPTO_TARGET_KEY2:
        case P::VOMP_SYNC_CRYPTO_VORN_KEY:
        case P::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY:
        case P::VOMP_SYNC_CRYPTO_ENCRYPTED_TARGET_KEY2:
        case P::VOMP_VSA_VALUE_K:
        case P::VOMP_VSA_SUCCESSOR_K:
        case P::VOMP_VSA_VALUE_PK:
        case P::VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE:
        case P::VO_PAR_BROWSER_PUBLIC_KEY:
            // The form of the value turns with its company: alone it is bytes, but beside a
            // secondary value it is text and the bytes are in the secondary one. VOMP_VSP_VALUE_K
            // alone is therefore read as bytes.
            return {ValueForm::Bytes, ValueForm::Text, ValueForm::Bytes};
        default:
            // Applies to names not listed above and to items that came without a name, which keep
            // VOMP_UNKNOWN: the value is text and a secondary value is bytes.
            return {ValueForm::Text, ValueForm::Text, ValueForm::Bytes};
    }
}

// The pieces of a text between occurrences of a separator.
std::vector<std::string> splitAt(const std::string& text, std::string_view separator) {
    // The result has at least one piece. "A@@@1" gives "A" and "1", "A" gives just "A", and an
    // empty text gives one empty piece.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        // The search goes on behind the separator, so the pieces do not contain it and two
        // separators in a row give an empty piece between them.
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

// Turns the flat list back into records by the numbers that uniMultiEncryptActionParameters
// appends to the names. The list has to come in ascending record order, since a record that was
// closed is not opened again.
VornCoreEngine::ActionRecords VornCoreEngine::uniMultiDecryptActionParameters(const EncryptedParameters& list,
                                                                              const VornCoreIdRecord& record,
                                                                              bool secondary) {
    const std::string coding = codingOf(record);
    ActionRecords out;
    auto current = std::make_shared<VornCoreActionRecord>();
    // Starting at -1 keeps the first record open for names without a number: zero finished records
    // is not less than -1. A later name without a number keeps the position read last and so stays
    // in the same record.
    std::int32_t position = -1;
    for (const auto& encrypted : list) {
        VornObjectParameter name = VornObjectParameter::VOMP_UNKNOWN;
        if (encrypted.getParameterName()) {
            const OptBytes plainName = decryptMessage(encrypted.getParameterName(), record, secondary);
            const CharArray chars = VornCoreTextCoding::decodeChars(plainName.value_or(Bytes()), coding);
            const std::vector<std::string> pieces = splitAt(VornCoreChars::toUtf8(chars), "@@@");
            std::string wire = pieces.empty() ? std::string() : pieces[0];
            if (pieces.size() >= 2) {
                position = VornCoreDecimal::parseInt(pieces[1]);
            }
            name = VornObjectParameter::create(std::optional<std::string_view>(wire));
            // A name that is not recognised stops the whole list. Passing over the item would run
            // the action without one of its parameters.
            if (name == VornObjectParameter::VOMP_UNKNOWN) {
                unsupported();
            }
            // A higher number closes the open record. With A@@@0, B@@@1 and C@@@1, the comparisons
            // are 0 < 0, 0 < 1 and 1 < 1, so A is alone in the first record while B and C share
            // the second. The cast to a signed type is needed because position can be -1, which an
            // unsigned comparison would read as a huge number.
            if (static_cast<std::int64_t>(out.size()) < position) {
                out.push_back(current);
                current = std::make_shared<VornCoreActionRecord>();
            }
        }
        OptBytes value;
        OptBytes second;
        if (encrypted.getParameterValue()) {
            value = decryptMessage(encrypted.getParameterValue(), record, secondary);
        }
        if (encrypted.getParameterSecondaryValue()) {
            second = decryptMessage(encrypted.getParameterSecondaryValue(), record, secondary);
        }
        const Forms forms = formsOf(name);
        auto parameter = std::make_shared<VornCoreActionParameter>();
        parameter->setParameterName(name);
        // Puts a value into the byte or the character field that its form asks for. An absent
        // value sets neither field, so the reader of the parameter still sees it as absent.
        const auto put = [&](const OptBytes& bytes, ValueForm form, bool primary) {
            if (!bytes) {
                return;
            }
            if (form == ValueForm::Bytes) {
                primary ? parameter->setByteParameterValue(bytes) : parameter->setByteParameterSecondaryValue(bytes);
            } else {
                CharArray chars = VornCoreTextCoding::decodeChars(*bytes, coding);
                primary ? parameter->setCharParameterValue(std::move(chars))
                        : parameter->setCharParameterSecondaryValue(std::move(chars));
            }
        };
        if (second) {
            // A secondary value needs a value in the forms whose value is text.
            if (!value && forms.value == ValueForm::Text) {
                unsupported();
            }
            put(value, forms.value, true);
            put(second, forms.secondary, false);
        } else {
            put(value, forms.alone, true);
        }
        current->addParameter(std::move(parameter));
    }
    // The last record is still open when the loop ends and is added here. An empty list gives no
    // records at all rather than a single empty one.
    if (!list.empty()) {
        out.push_back(current);
    }
    return out;
}

// ------------------------------------------------------------------ vectors

void VornCoreEngine::prepareAnticopy(VornCoreIdRecord& record, const Bytes& key) {
    // Keeps a short history of values made from the keys of past calls and sends the older ones
    // for comparison. Slot 0 holds the newest value, and each call moves the others one place
    // down.
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t n = p.getAnticopyVectorLength();
    const std::int32_t version = outVersion();
    const std::int32_t secondary = vornCore_->getSecondaryOutVersion();
    // Nothing is done only if both sides are old: the primary server at most at index 3 and the
    // secondary at most at 4. One newer side is enough to go on.
    if (version <= 3 && secondary <= 4) {
        return;
    }
    if (n >= 1) {
        // If either side is at index 6 or higher, the history takes a hash of the key by the
        // profile's algorithm; otherwise it takes the key value itself.
        const OptBytes value = (version >= 6 || secondary >= 6)
                                   ? VornCoreMath::getHash(key, p.getHashAlgorithm().value_or(""))
                                   : OptBytes(key);
        auto& buffer = record.getAnticopyBuffer();
        // The history grows to n + 1 entries and then turns into a shift. With n = 2 and three
        // entries, slot 1 goes to 2, slot 0 goes to 1 and the new value takes slot 0, so the
        // oldest value drops out.
        if (buffer.size() > static_cast<std::size_t>(n)) {
            // Runs from the end to the front, so that each value is copied before its slot is
            // overwritten. In the other direction the value of slot 0 would spread over all the
            // slots.
            for (auto i = static_cast<std::size_t>(n); i >= 1; --i) {
                buffer[i]->setAuthValue(buffer[i - 1]->getAuthValue());
                buffer[i]->setType(buffer[i - 1]->getType());
            }
            buffer[0]->setAuthValue(value);
            buffer[0]->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY);
        } else {
            auto fresh = std::make_shared<VornCoreAuthVector>();
            fresh->setAuthValue(value);
            fresh->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY);
            buffer.insert(buffer.begin(), std::move(fresh));
        }
        // Starts at 1, because slot 0 belongs to the key just added and is sent only by a later
        // call, when it has moved down. The first call for an identity thus sends no history. New
        // vectors are made for sending, so a later shift does not change what was queued.
        for (std::size_t i = 1; i < buffer.size(); ++i) {
            auto sent = std::make_shared<VornCoreAuthVector>();
            sent->setType(buffer[i]->getType());
            sent->setSecondaryIndex(static_cast<std::int32_t>(i));
            sent->setAuthValue(buffer[i]->getAuthValue());
            addInputAuthVector(std::move(sent));
        }
    }
    prepareHwCheck(record);
    // The shifted history is handed to the store here, before the exchange goes on, and not at its
    // end.
    vornCore_->getStore().syncStore();
}

void VornCoreEngine::anticopyIsPrepared(const OptChars& spid) {
    // The provider is noted twice, in this engine's own list and in the core's. An absent id adds
    // nothing to the list kept here.
    addSxSpid(spid);
    vornCore_->addSxSpid(spid);
}

// Proves that the identity still runs on its hardware: each stored reference is decrypted under
// the hardware identification of the same index, and the result is queued as a vector for the
// server. The version test is repeated from prepareAnticopy, so the method also holds when called
// alone.
void VornCoreEngine::prepareHwCheck(VornCoreIdRecord& record) {
    const std::int32_t version = outVersion();
    const std::int32_t secondary = vornCore_->getSecondaryOutVersion();
    if (version <= 3 && secondary <= 4) {
        return;
    }
    readVuxSwVersionName();
    auto& buffer = record.getHwCheckBuffer();
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // Entry i of the buffer belongs to hardware identification i, and the same number goes out
        // as the secondary index. The order of the buffer must therefore stay as it was when the
        // references were written.
        const OptBytes hw = vornCore_->getIO().getHwIdentification(index);
        OptBytes value;
        if (version >= 6 || secondary >= 6) {
            // Without a management object the object's default protection applies.
            const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                               VornObjectMethod::VOM_INIT, &record);
            auto profile = record.getExtObjectProfile(m);
            if (!profile) {
                profile = std::make_shared<VornCoreExtObjectProfile>();
            }
            try {
                value = VornCoreMath::getLocalDecryptMessage(
                    buffer[i]->getAuthValue(), hw, profile->getOffLineReferenceHmacAlgorithmName().value_or(""),
                    profile->getOffLineLocalEncryptionAlgorithm().value_or(""),
                    profile->getOffLineLocalEncryptionKeyLength(), profile->getOffLineReferenceCodingName().value_or(""),
                    hwCheckLabel());
            } catch (const std::exception&) {
                // A failed decryption, as after a move to other hardware, does not stop the step.
                // A spare value of the expected length is sent in its place, and the comparison is
                // left to the server. The key length is in bits: 256 gives a value of 32 bytes.
                value = VornCoreMath::getSpareLocalDecryptMessage(profile->getOffLineLocalEncryptionKeyLength() / 8);
            }
            // Judged by the record's version only. When an upgrade is due, its vector enters the
            // list ahead of the check vector for the same index, which is added at the end of this
            // round.
            if (isHwCheckReferenceUpgrade(record, value)) {
                prepareHwCheckReferenceUpgrade(record, hw, m, index);
            }
        } else {
            // With both sides below index 6 the algorithms come from the local security profile
            // instead of the management object. The fallback to a spare value works as in the
            // branch above.
            const VornCoreLocalSecurityProfile& local = localFactorMain_->getLocalSecurityProfile();
            try {
                value = VornCoreMath::getLocalDecryptMessage(
                    buffer[i]->getAuthValue(), hw, local.getAuthVectorLocalEncryptionHmacAlgorithm(),
                    local.getAuthVectorLocalHwEncryptionAlgorithm(), local.getAuthVectorLocalEncryptionKeyLength(),
                    local.getLocalFactorCoding(), hwCheckLabel());
            } catch (const std::exception&) {
                value = VornCoreMath::getSpareLocalDecryptMessage(local.getAuthVectorLocalEncryptionKeyLength() / 8);
            }
        }
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK);
        vector->setSecondaryIndex(index);
        vector->setAuthValue(std::move(value));
        addInputAuthVector(std::move(vector));
    }
}

// A new reference is offered as long as the version stored with the identity differs from the
// client's own index: with the client at 10, a record at 9 says yes and one at 10 says no.
// confirmSwUpgrade moves the record forward, which ends the offers.
bool VornCoreEngine::isHwCheckReferenceUpgrade(const VornCoreIdRecord& record, const OptBytes& /*value*/) const {
    return record.getSwVersion() != VornCoreConstants::CURRENT_SW_VERSION_INDEX;
}

void VornCoreEngine::prepareHwCheckReferenceUpgrade(VornCoreIdRecord& record, const OptBytes& hw,
                                                    std::int32_t objectIndex, std::int32_t bufferIndex) {
    // Offers the server a new hardware reference without touching the record. The encrypted form
    // waits in hwCheckUpgradeValue_ until confirmSwUpgrade sees the server's confirmation, so a
    // lost message leaves the old reference in use on both sides.
    try {
        Bytes reference = authMethod4_->getNewHwLocalReference(record);
        auto profile = record.getExtObjectProfile(objectIndex);
        if (!profile) {
            profile = std::make_shared<VornCoreExtObjectProfile>();
        }
        hwCheckUpgradeValue_ = VornCoreMath::getLocalEncryptMessage(
            reference, hw, profile->getOffLineReferenceHmacAlgorithmName().value_or(""),
            profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
            profile->getOffLineReferenceCodingName().value_or(""), hwCheckLabel());
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE);
        vector->setSecondaryIndex(bufferIndex);
        // The reference is moved into the vector only now, because the encryption above still had
        // to read it.
        vector->setAuthValue(std::move(reference));
        addInputAuthVector(std::move(vector));
    } catch (const std::exception&) {
        // Unlike a failed check in prepareHwCheck, a failure here is not covered by a spare value.
        // A reference made of a spare value could later be confirmed and replace the real one, so
        // the step stops.
        unsupported();
    }
}

namespace {

// The local link's binding of its secret to the two public keys: the provider's
// key first in what is sent, the identity's first in what is expected back.
std::shared_ptr<VornCoreAuthVector> localLinkVector(const VornCoreIdRecord* record, const OptBytes& secret,
                                                    AuthVectorType type, bool providerFirst) {
    // Both the identity and the secret are needed. Leaving out the vector silently would weaken
    // the link to one without this binding, so a missing input throws.
    if (record == nullptr || !secret) {
        unsupported();
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(type);
    // The reversed key order makes the sent vector differ from the expected one, so a peer that
    // only echoes what it received does not match the reference.
    vector->setAuthValue(providerFirst
                             ? VornCoreMath::concatOf(secret, record->getSpEnPublicKey(), record->getUidEnPublicKey())
                             : VornCoreMath::concatOf(secret, record->getUidEnPublicKey(), record->getSpEnPublicKey()));
    return vector;
}

}  // namespace

void VornCoreEngine::prepareLocalLinkAntiAttack(const VornCoreIdRecord* record, const OptBytes& secret,
                                                AuthVectorType type, std::int32_t version) {
    // Servers below index 4 do not take part in this binding. For them the method returns without
    // looking at the record or the secret, so null is allowed there.
    if (version >= 4) {
        addInputAuthVector(localLinkVector(record, secret, type, true));
    }
}

void VornCoreEngine::prepareLocalLinkAntiAttackReference(const VornCoreIdRecord* record, const OptBytes& secret,
                                                         AuthVectorType type, std::int32_t version) {
    // Uses the same limit as the sending side. If the two limits drifted apart, the run would
    // expect a vector without sending its own, or the reverse.
    if (version >= 4) {
        addReferenceAuthVector(localLinkVector(record, secret, type, false));
    }
}

void VornCoreEngine::removeLocalLinkAntiAttackReference(AuthVectorType type, std::int32_t version) {
    if (version < 4) {
        return;
    }
    // Takes out every reference of this type, including those from repeated calls of
    // prepareLocalLinkAntiAttackReference. Vectors of other types keep their order.
    std::erase_if(referenceAuthVector_, [&](const auto& v) { return v->getType() == type; });
}

void VornCoreEngine::prepareRfVerification(VornCoreIdRecord& record) {
    // Three cases follow: no reference means that there is nothing to prove, a current reference
    // with a value is proved under its own id, and a reference that is only revoked is proved
    // under the revoked id. A mixture, such as a current id without a value, throws.
    const auto reference = localFactorMain_->getReplicaReference(record.getSpid());
    if (!reference) {
        return;
    }
    if (reference->referenceId != kNone && reference->value) {
        localFactorMain_->prepareLfVerification(*this, AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR,
                                                reference->value, reference->referenceId);
        localFactorMain_->doRfReferenceChange(record, *this);
    } else if (reference->referenceId == kNone && reference->revokedId != kNone) {
        localFactorMain_->prepareLfVerification(*this, AuthVectorType::AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR,
                                                reference->value, reference->revokedId);
    } else {
        unsupported();
    }
}

// Ties the exchange to the channel it runs on by queuing the channel's secrets as vectors. The
// vectors have to be in the list before the message is built, so the steps call this before the
// matching method of authMethod4_.
void VornCoreEngine::prepareBinding(const VornCoreIdRecord& record) {
    const std::int32_t version = outVersion();
    if (version < 3) {
        return;
    }
    // Takes the value as a copy of its own, so moving it into the vector does not empty the key or
    // certificate that the core still holds.
    const auto add = [&](AuthVectorType type, OptBytes value) {
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setType(type);
        vector->setAuthValue(std::move(value));
        addInputAuthVector(std::move(vector));
    };
    if (const OptBytes& key = vornCore_->getBindingKey()) {
        add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_BINDING, key);
        // The second vector joins the channel key with the public keys of both partners, the
        // identity's first. A channel key alone would match for any pair of partners; this value
        // fits only this one.
        add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK,
            VornCoreMath::concatOf(key, record.getUidEnPublicKey(), record.getSpEnPublicKey()));
    }
    // The certificate vectors are known to servers from index 10 on. Each one is added only when
    // the core has that certificate, so a channel without it sends fewer vectors and does not
    // fail.
    if (version >= 10) {
        if (const OptBytes& cert = vornCore_->getTlsBindingCert()) {
            add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_TLS_CERTIFICATE_BINDING, cert);
        }
        if (const OptBytes& cert = vornCore_->getTlsR3BindingCert()) {
            add(AuthVectorType::AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE, cert);
        }
    }
}

// ------------------------------------------------------------------ off-line references

namespace {

// The management object's profile for off-line references, when it has one
// with an HMAC named.
std::shared_ptr<VornCoreExtObjectProfile> offLineProfile(const VornCoreIdRecord& record) {
    // Looks up the management object that serves the VOM_INIT method. A negative index means that
    // the identity has none. The profile returned may still lack an HMAC name, which is why the
    // callers test for it themselves.
    const std::int32_t m = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_INIT, &record);
    if (m < 0) {
        return nullptr;
    }
    return record.getExtObjectProfile(m);
}

}  // namespace

// Starts the off-line reference anew, whatever the buffer held. The entry gets the confirmed type
// at once, unlike the one made by prepareOffLineAuthReference, which waits for
// confirmOffLineAuthReference.
void VornCoreEngine::newOffLineAuthReference(VornCoreIdRecord& record, const OptBytes& secret) {
    if (outVersion() < 6) {
        return;
    }
    const auto profile = offLineProfile(record);
    if (!profile || !profile->getOffLineReferenceHmacAlgorithmName()) {
        return;
    }
    auto& buffer = record.getOffLineBuffer();
    // Emptied only after the checks above, so an identity whose object has no off-line settings
    // keeps the references it had.
    buffer.clear();
    // The reference is made from the primary session key, so setPrimarySessionKey has to run
    // earlier in the exchange. The buffer keeps only its form encrypted under `secret`.
    Bytes initSecret = VornCoreMath::doOffLineInitSecret(primarySessionKey_, *profile);
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setAuthValue(VornCoreMath::getLocalEncryptMessage(
        initSecret, secret, *profile->getOffLineReferenceHmacAlgorithmName(),
        profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
        profile->getOffLineReferenceCodingName().value_or(""), offLineLabel()));
    // The plain value has served its purpose once the encrypted form exists, and it is overwritten
    // before the function ends.
    SecureBytes::wipe(initSecret);
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    vector->setSecondaryIndex(0);
    buffer.push_back(std::move(vector));
    // The output record carries this mark so that the server learns of the new reference in the
    // same message. It has to be added before that message is built.
    getActionOutputRecord().addActionParameter(VornObjectParameter::VO_SET_NEW_OFF_LINE_REFERENCE);
}

// Does one of two things: an identity without a reference gets its first one, still to be
// confirmed, and an identity with one has it decrypted under `secret` and sent as a vector.
void VornCoreEngine::prepareOffLineAuthReference(VornCoreIdRecord& record, const OptBytes& secret) {
    if (outVersion() < 6) {
        return;
    }
    const auto profile = offLineProfile(record);
    auto& buffer = record.getOffLineBuffer();
    if (buffer.empty()) {
        if (!profile || !profile->getOffLineReferenceHmacAlgorithmName()) {
            return;
        }
        Bytes initSecret = VornCoreMath::doOffLineInitSecret(primarySessionKey_, *profile);
        auto vector = std::make_shared<VornCoreAuthVector>();
        vector->setAuthValue(VornCoreMath::getLocalEncryptMessage(
            initSecret, secret, *profile->getOffLineReferenceHmacAlgorithmName(),
            profile->getOffLineLocalEncryptionAlgorithm().value_or(""), profile->getOffLineLocalEncryptionKeyLength(),
            profile->getOffLineReferenceCodingName().value_or(""), offLineLabel()));
        SecureBytes::wipe(initSecret);
        // Typed as new until the server agrees: confirmOffLineAuthReference then gives it the
        // lasting type, and confirmOffLineAuthReferenceFailure takes it out. In this state the
        // entry is not used to answer a check.
        vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH);
        vector->setSecondaryIndex(0);
        buffer.push_back(std::move(vector));
        getActionOutputRecord().addActionParameter(VornObjectParameter::VO_SET_NEW_OFF_LINE_REFERENCE);
        // The run that creates the reference sends no proof of it, since the server has nothing to
        // compare yet.
        return;
    }
    // Without the object's profile the object's defaults give the decoy's length.
    const VornCoreExtObjectProfile defaults;
    const VornCoreExtObjectProfile& p = profile ? *profile : defaults;
    OptBytes value;
    try {
        OptBytes stored;
        // Only a confirmed entry counts. If the buffer holds nothing but an unconfirmed one,
        // `stored` stays absent and the step ends with the decoy below.
        for (const auto& item : buffer) {
            if (item->getType() == AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH) {
                stored = item->getAuthValue();
                break;
            }
        }
        value = VornCoreMath::getLocalDecryptMessage(stored, secret, p.getOffLineReferenceHmacAlgorithmName().value_or(""),
                                                     p.getOffLineLocalEncryptionAlgorithm().value_or(""),
                                                     p.getOffLineLocalEncryptionKeyLength(),
                                                     p.getOffLineReferenceCodingName().value_or(""), offLineLabel());
        // An empty result is turned into an exception, so that it and a failing decryption end in
        // the same handler.
        if (!value) {
            throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
        }
    } catch (const std::exception&) {
        // A wrong secret does not show on the client's side: a value of the right length is sent
        // as if it were the reference, and the server finds the difference. A length of 128 bits
        // gives 16 bytes.
        value = VornCoreMath::getSpareLocalDecryptMessage(p.getOffLineLocalEncryptionKeyLength() / 8);
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
    vector->setAuthValue(std::move(value));
    vector->setSecondaryIndex(0);
    addInputAuthVector(std::move(vector));
}

void VornCoreEngine::confirmOffLineAuthReference(VornCoreIdRecord& record) {
    if (outVersion() < 6) {
        return;
    }
    for (const auto& item : record.getOffLineBuffer()) {
        // Gives the new entry its lasting type. From then on prepareOffLineAuthReference finds it
        // in its search and sends it as the proof.
        if (item->getType() == AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH) {
            item->setType(AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH);
        }
    }
}

void VornCoreEngine::confirmOffLineAuthReferenceFailure(VornCoreIdRecord& record) {
    if (outVersion() < 6) {
        return;
    }
    auto& buffer = record.getOffLineBuffer();
    for (auto it = buffer.begin(); it != buffer.end(); ++it) {
        if ((*it)->getType() == AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH) {
            // Leaves at once, because the erase makes the iterator invalid. One removal is enough,
            // as prepareOffLineAuthReference adds a new entry only to an empty buffer; with that
            // entry gone, the next run can create another.
            buffer.erase(it);
            return;
        }
    }
}

// ------------------------------------------------------------------ reply additions, software versions

void VornCoreEngine::preparePushNotificationToken() {
    // The token goes out when either side is at index 6 or higher, so a current secondary server
    // gets it even if the primary one is older.
    if (outVersion() <= 5 && vornCore_->getSecondaryOutVersion() < 6) {
        return;
    }
    const auto token = vornCore_->getIO().getPushToken();
    if (!token) {
        return;
    }
    VornCoreActionRecord& record = getActionOutputRecord();
    record.addActionParameter(VornObjectParameter::VO_PAR_LOCAL_PUSH_NOTIFICATION_TOKEN, *token);
    // The front record can already belong to another action, for example the map that
    // askHomeVornMap queued just before in ii2. Its object type must not be overwritten, so the
    // management type is set only where none is present.
    if (!record.isActionParameter(VornObjectParameter::VO_PAR_OBJECT_TYPE)) {
        record.setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    }
}

void VornCoreEngine::addVornSwVersionName() {
    // Sends the client's index, not a version text. The server's answer to it may come back as the
    // upgrade confirmation that confirmSwUpgrade reads.
    getActionOutputRecord().addActionParameter(VornObjectParameter::VOMP_VORN_SW_VERSION,
                                               VornCoreConstants::CURRENT_SW_VERSION_INDEX);
}

void VornCoreEngine::readVuxSwVersionName() {
    // The first record that carries the version decides. If none does, the value from an earlier
    // message stays. The call has to come before cleanActionParameters drops the records.
    for (const auto& record : allActionInputRecords_) {
        if (record && record->isActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION)) {
            vuxSwVersion_ = record->getIntegerActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION);
            return;
        }
    }
}

void VornCoreEngine::doInitHwReferenceUpgrade(VornCoreIdRecord& record) const {
    // A new identity starts at the server's version if that is known and older, otherwise at the
    // client's own. With the client at 10, a server at 8 gives 8, while 0, 10 and 11 all give 10.
    // An identity that starts at 8 is later offered a new hardware reference.
    record.setSwVersion(vuxSwVersion_ >= 1 && vuxSwVersion_ < VornCoreConstants::CURRENT_SW_VERSION_INDEX
                            ? vuxSwVersion_
                            : VornCoreConstants::CURRENT_SW_VERSION_INDEX);
}

// Carries out a software upgrade that the server confirmed: the record takes the new version and,
// if the server confirmed that as well, the hardware reference prepared earlier in the same run.
void VornCoreEngine::confirmSwUpgrade(VornCoreIdRecord& record) {
    // Stays 0 when no record brings a confirmation. The comparison with the record's version in
    // isSwUpgradeAcceptable then decides on that 0. If several records carry one, the last is
    // taken.
    std::int32_t confirmed = 0;
    bool hwConfirmed = false;
    for (const auto& input : allActionInputRecords_) {
        if (!input) {
            continue;
        }
        if (input->isActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION)) {
            confirmed = input->getIntegerActionParameter(VornObjectParameter::VOMP_VUX_SW_VERSION_UPGRADE_CONFIRMATION);
        }
        if (input->isActionParameter(VornObjectParameter::VOMP_VUX_HW_CHECK_REFERENCE_UPGRADE_CONFIRMATION)) {
            hwConfirmed = true;
        }
    }
    // The new reference is taken only together with an accepted version. A confirmation of the
    // reference alone changes nothing, so the identity keeps its old reference and its old version
    // side by side.
    if (VornCoreMath::isSwUpgradeAcceptable(record.getSwVersion(), confirmed)) {
        record.setSwVersion(confirmed);
        if (hwConfirmed && !record.getHwCheckBuffer().empty()) {
            record.getHwCheckBuffer().front()->setAuthValue(hwCheckUpgradeValue_);
        }
    }
}

// ------------------------------------------------------------------ objects

void VornCoreEngine::doUpdateAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* localLink, bool primary,
                                        bool updateObjects) {
    using E = EOPTypeName;
    using M = VornObjectMethod;
    // Received synchronisation records are sorted by the object type they address, and each group
    // is then handed over in a single call. The groups let management come first, no matter in
    // which order the server sent the records.
    ActionRecords management;
    ActionRecords crypto;
    ActionRecords templates;
    ActionRecords browser;
    // Runs ahead of the test of updateObjects, so the local factor is recovered even in a
    // secondary exchange that leaves its objects alone.
    extObjects_->recoverLocalFactorWithInit2(record, *this, primary);
    if (!primary) {
        for (const auto& input : allActionInputRecords_) {
            if (input) {
                // Records of a secondary message are copied into a list of their own, because the
                // next cleanActionParameters empties the input list while the primary side may
                // still need them.
                allSecActionInputRecords_.push_back(std::make_shared<VornCoreActionRecord>(input->duplicate()));
            }
        }
    }
    if (!updateObjects) {
        return;
    }
    for (const auto& input : allActionInputRecords_) {
        if (!input) {
            continue;
        }
        const E sync = input->getSyncObjectType();
        ActionRecords* target = nullptr;
        bool listed = true;
        // The action and the object type together choose the group. For each action some types are
        // ignored on purpose, which leaves `target` null, and types not named at all throw, so a
        // new object type has to be added to every switch here.
        switch (input->getAction().id()) {
            case M::EOM_SYNCHRONIZE_XOBJECT:
                switch (sync.id()) {
                    case E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_1_CRYPTO: target = &crypto; break;
                    case E::EOP_TYPE_2_TEMPLATE: target = &templates; break;
                    case E::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case E::EOP_TYPE_UNKNOWN: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_REMOVED_VUX:
                switch (sync.id()) {
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_1_CRYPTO: target = &crypto; break;
                    case E::EOP_TYPE_2_TEMPLATE: target = &templates; break;
                    case E::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case E::EOP_TYPE_UNKNOWN: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH:
                switch (sync.id()) {
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_UNKNOWN:
                    case E::EOP_TYPE_1_CRYPTO:
                    case E::EOP_TYPE_2_TEMPLATE:
                    case E::EOP_TYPE_3_BROWSER_CONTROL: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_CHANGED_LF:
            case M::VOM_SYNCHRONIZE_NEW_LF:
            case M::EOM_SYNCHRONIZE_MERGED_LF:
            case M::EOM_SYNCHRONIZE_DELETED_LF:
            case M::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE:
            case M::VOM_SYNCHRONIZE_REVOKED_LF:
            case M::VOM_SYNCHRONIZE_NEW_RF:
            case M::VOM_SYNCHRONIZE_REINIT_RF:
            case M::VOM_SYNCHRONIZE_REPLICA_RF:
            case M::VOM_SYNCHRONIZE_REPLICA_RF_FINAL:
            case M::VOM_SYNCHRONIZE_RF_ACK:
                switch (sync.id()) {
                    // For the local factor actions an unknown type also goes to management.
                    // VOM_SYNCHRONIZE_NEW_LF without a type is thus carried out, whereas
                    // EOM_SYNCHRONIZE_XOBJECT without one is ignored above.
                    case E::EOP_TYPE_UNKNOWN:
                    case E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case E::EOP_TYPE_0_VORN_MGMT: target = &management; break;
                    case E::EOP_TYPE_1_CRYPTO:
                    case E::EOP_TYPE_2_TEMPLATE:
                    case E::EOP_TYPE_3_BROWSER_CONTROL: break;
                    default: unsupported();
                }
                break;
            case M::VOM_SYNCHRONIZE_BROWSER_CONTROL:
            case M::VOM_SYNCHRONIZE_BROWSER_VARIABLES:
            case M::VOM_WRITE_BROWSER_VARIABLES:
                switch (sync.id()) {
                    case E::EOP_TYPE_3_BROWSER_CONTROL: target = &browser; break;
                    case E::EOP_TYPE_UNKNOWN:
                    case E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO:
                    case E::EOP_TYPE_0_VORN_MGMT:
                    case E::EOP_TYPE_1_CRYPTO:
                    case E::EOP_TYPE_2_TEMPLATE: break;
                    default: unsupported();
                }
                break;
            default:
                // Other actions are not synchronisation of objects at this point. They stay in the
                // input list, where xu2, for example, picks them up through dispatchXu2.
                listed = false;
        }
        if (listed && target != nullptr) {
            // A copy goes into the group, so changes made by a handler do not reach the input
            // records that later steps still read.
            target->push_back(std::make_shared<VornCoreActionRecord>(input->duplicate()));
        }
    }
    if (!management.empty()) {
        extObjects_->doUpdate(E::EOP_TYPE_0_VORN_MGMT, record, *this, management, localLink);
    }
    // Management goes first and its outcome counts: the handlers receive the engine and can set
    // its status, and anything but OK keeps the crypto, browser and template objects from being
    // updated on top of a failed change.
    if (getStatusVorn() == VornReturnCode::VORN_RC_OK) {
        if (!crypto.empty()) {
            extObjects_->doUpdate(E::EOP_TYPE_1_CRYPTO, record, *this, crypto, localLink);
        }
        if (!browser.empty()) {
            extObjects_->doUpdate(E::EOP_TYPE_3_BROWSER_CONTROL, record, *this, browser, localLink);
        }
        if (!templates.empty()) {
            extObjects_->doUpdate(E::EOP_TYPE_2_TEMPLATE, record, *this, templates, localLink);
        }
        // Tested again, because the updates just made may have changed the status. The provider is
        // noted as updated only if all of them ended well.
        if (getStatusVorn() == VornReturnCode::VORN_RC_OK) {
            vornCore_->setUpdatedLfSpid(record.getSpid());
        }
    }
}

void VornCoreEngine::doSynchronizeAllObjects(VornCoreIdRecord& record, VornCoreLocalLink* localLink) {
    using E = EOPTypeName;
    // The local factor data is prepared before the objects are visited, ahead of the
    // synchronisation calls that follow.
    localFactorMain_->prepareSyncLfData(*this, localLink);
    for (std::int32_t i = 0; i <= record.getLastExtObjectIndex(); ++i) {
        const auto profile = record.getExtObjectProfile(i);
        const E type = VornCoreMath::getExtObjectType(profile.get());
        switch (type.id()) {
            case E::EOP_TYPE_0_VORN_MGMT:
            case E::EOP_TYPE_2_TEMPLATE:
            case E::EOP_TYPE_3_BROWSER_CONTROL:
                extObjects_->doSynchronize(type, record, *this, i);
                break;
            // Crypto objects are passed over in the loop, since the single call behind it handles
            // them together.
            case E::EOP_TYPE_1_CRYPTO:
                break;
            default:
                unsupported();
        }
    }
    // The -1 stands where the other calls pass an object index: this call is not for one
    // particular object. It is made even when the identity has no crypto object.
    extObjects_->doSynchronize(E::EOP_TYPE_1_CRYPTO, record, *this, -1);
}

// Queues work that can be finished only after the server's acknowledgement; aok walks through the
// queue. The two vectors run in parallel, with type and method of one entry at the same index. A
// pair already queued is not added again, so its second half does not run twice.
void VornCoreEngine::setAokPosponedExtObject(EOPTypeName type, VornObjectMethod method) {
    aokPosponedExtObject_ = true;
    for (std::size_t i = 0; i < aokPosponedExtObjectTypes_.size(); ++i) {
        if (aokPosponedExtObjectTypes_[i] == type && aokPosponedExtObjectMethods_[i] == method) {
            return;
        }
    }
    aokPosponedExtObjectTypes_.push_back(type);
    aokPosponedExtObjectMethods_.push_back(method);
}

void VornCoreEngine::resetAokPosponedExtObject(EOPTypeName type, VornObjectMethod method) {
    // Goes backwards, so an erase does not shift entries that are still to be visited. Both
    // vectors lose the same index, which keeps the pairs together.
    for (std::size_t i = aokPosponedExtObjectTypes_.size(); i-- > 0;) {
        if (aokPosponedExtObjectTypes_[i] == type && aokPosponedExtObjectMethods_[i] == method) {
            aokPosponedExtObjectTypes_.erase(aokPosponedExtObjectTypes_.begin() + static_cast<std::ptrdiff_t>(i));
            aokPosponedExtObjectMethods_.erase(aokPosponedExtObjectMethods_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The flag falls only when no pair is left, so removing one postponed action does not cancel
    // the others.
    if (aokPosponedExtObjectTypes_.empty()) {
        aokPosponedExtObject_ = false;
    }
}

void VornCoreEngine::clearExObjectTemporaryFlags() {
    using E = EOPTypeName;
    if (!actIdRecord_ || actIdRecord_->getLastExtObjectIndex() < 1) {
        return;
    }
    for (std::int32_t i = 0; i <= actIdRecord_->getLastExtObjectIndex(); ++i) {
        switch (VornCoreMath::getExtObjectType(actIdRecord_->getExtObjectProfile(i).get()).id()) {
            case E::EOP_TYPE_0_VORN_MGMT:
            case E::EOP_TYPE_1_CRYPTO:
            case E::EOP_TYPE_2_TEMPLATE:
            case E::EOP_TYPE_3_BROWSER_CONTROL:
                break;
            default:
                unsupported();
        }
    }
}

// ------------------------------------------------------------------ final acknowledgement

void VornCoreEngine::aok(const KELMARresponse& response) {
    using E = EOPTypeName;
    using M = VornObjectMethod;
    // Records of the previous message are dropped first, so that the updates and confirmations
    // further down see only what this acknowledgement brought.
    cleanActionParameters();
    // The identity must still be of the variant the run has been using. Otherwise the
    // acknowledgement would be checked by the rules of another variant.
    if (!actIdRecord_ || profileOf(*actIdRecord_).getMethodIndex() != apType_) {
        unsupported();
    }
    requireVariant(apType_);
    VornCoreIdRecord& record = *actIdRecord_;
    const std::int32_t result = authMethod4_->aok(record, *vornCore_, response);
    record.updateVuxUrl(vornCore_->getVuxUrl());
    if (result != 1) {
        // A check of the exchange failed: nothing is confirmed, and the run
        // does not end in success whatever the server's status says.
        statusVorn_ = VornReturnCode::VORN_RC_ERR;
        return;
    }
    // From here on the acknowledgement has been accepted. The use count, the replica factor
    // change, the object updates and the software upgrade all stand behind the check, so a failed
    // exchange leaves them undone.
    vornCore_->getMemory().incrementValidityCount(record);
    cleanInputAuthVector();
    localFactorMain_->confirmRfChangeSuccess(record, *this);
    spid_ = record.getSpid();
    doUpdateAllObjects(record, nullptr, true, true);
    readVuxSwVersionName();
    confirmSwUpgrade(record);
    if (aokPosponedExtObject_) {
        for (std::size_t i = 0; i < aokPosponedExtObjectTypes_.size(); ++i) {
            // Type and method are copied out of the queue before a handler is called, because the
            // handler receives the engine that owns the queue.
            const E type = aokPosponedExtObjectTypes_[i];
            const M method = aokPosponedExtObjectMethods_[i];
            if (type == E::EOP_TYPE_0_VORN_MGMT) {
                switch (method.id()) {
                    case M::VOM_INIT:
                    case M::VOM_IDENTITY_LINK_WITH_INIT:
                    case M::VOM_ONE_TIME_LINK_WITH_INIT:
                        extObjects_->verifyLocalFactorWithInit2(record, *this);
                        break;
                    case M::VOM_CREATE_MEETING_ROOM_BY_STORY:
                        extObjects_->createMeetingRoomByStory2(*this);
                        break;
                    case M::VOM_ENTER_MEETING_ROOM_BY_STORY:
                        extObjects_->enterMeetingRoomByStory2(*this);
                        break;
                    case M::VOM_VERIFY_LF:
                    case M::VOM_VERIFY_MESSAGE:
                    case M::VOM_SMS_PROOFING:
                        // For these methods servers from index 8 on use the same second half as an
                        // init, while older ones have a step of their own. Each method queued here
                        // has its first half earlier in the run.
                        if (outVersion() >= 8) {
                            extObjects_->verifyLocalFactorWithInit2(record, *this);
                        } else {
                            extObjects_->verifyLocalFactor2(record, *this);
                        }
                        break;
                    case M::VOM_VORN_LOCAL_LINK:
                        extObjects_->primaryLocalLink2(record, *this, false);
                        break;
                    case M::VOM_VORN_IDENTITY_LINK_END:
                        extObjects_->identityLinkEnd(record, *this, response);
                        break;
                    default:
                        // A pair without a second half stops the run. Whoever queues a new method
                        // with setAokPosponedExtObject therefore has to add a case here.
                        unsupported();
                }
            } else if (type == E::EOP_TYPE_1_CRYPTO) {
                switch (method.id()) {
                    case M::VOM_AUTHENTICATED_ENCRYPT_WITH_LF:
                    case M::VOM_AUTHENTICATED_DECRYPT_WITH_LF:
                    case M::VOM_AUTHENTICATED_READ_KEY_WITH_LF:
                    case M::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF:
                        extObjects_->verifyLocalFactorWithInit2(record, *this);
                        break;
                    default:
                        unsupported();
                }
            } else if (type == E::EOP_TYPE_2_TEMPLATE && method == M::VOM_INIT) {
                extObjects_->templateInit2(record, *this);
            } else {
                unsupported();
            }
        }
    }
    clearExObjectTemporaryFlags();
}

// ------------------------------------------------------------------ init

bool VornCoreEngine::belowVersionFloor() const { return outVersion() < VornCoreEngineSettings::get()->outVersionFloor; }

// Gets the identity map from the user's home server and queues it for the next message. A false
// result means that statusVorn_ already holds the reason, and the caller just returns it to the
// server.
bool VornCoreEngine::askHomeVornMap() {
    try {
        const auto map = extObjects_->getHomeVornMap(spid_, vornCore_->getVuxUrl(), *idBuffer_, *this);
        if (getStatusVorn() != VornReturnCode::VORN_RC_OK) {
            return false;
        }
        // An absent or empty map is still a success; there is simply no record to send.
        if (map && !map->isClearEmpty()) {
            allActionOutputRecords_.push_back(map);
        }
        return true;
    } catch (const Exception& e) {
        // Only a failed connection to the other server becomes a status, so the provider gets an
        // orderly answer. Other exceptions are passed on unchanged.
        if (e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            statusVorn_ = VornReturnCode::VORN_RC_SCE;
            return false;
        }
        throw;
    }
}

// A new identity the server did not confirm is marked temporarily removed. One
// that never reached the memory is only marked and its key wiped: there is no
// stored self to refresh, and the provider's replica factor belongs to the
// identity that stays.
void VornCoreEngine::dropUnconfirmed(const RecordPtr& record) {
    {
        // The lock covers both the search and the deletion, so the record cannot enter or leave
        // the list between the two.
        std::lock_guard lock(vornCore_->getStore().getStoreLock());
        const auto& stored = vornCore_->getStore().getMemory();
        // Compares pointers, not contents. Another stored record for the same provider does not
        // count as this one, which keeps the old identity from being deleted when a change or
        // re-init fails.
        if (std::find(stored.begin(), stored.end(), record) != stored.end()) {
            record->deleteTmpIdRecord(*localFactorMain_);
            return;
        }
    }
    record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED);
    record->clearPrivateKey();
}

void VornCoreEngine::setNewHomeVuxGuiUrl(const std::optional<std::string>& url) {
    localFactorMain_->setNewMyHomeVuxGuiUrl(url);
}

// Judges the server's proposal for ii1 and ri1 and leaves inpSecProf_ and apType_ for
// agreeProfiles. On false statusVorn_ tells the reason: VORN_RC_UV for the version of the
// parameters, VORN_RC_UPR for the variant. The caller then replies with that status, and the
// server may send another proposal.
bool VornCoreEngine::acceptProposal(const std::shared_ptr<SecurityParametersType>& proposal) {
    if (!VornCoreMath::isSParVersionValid(proposal ? R5.doVornVersion(proposal->getVersion())
                                                   : std::optional<std::string>())) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return false;
    }
    inpSecProf_ = R5.doVornSecurityProfile(proposal.get(), outVersion());
    apType_ = VornCoreMath::getAuthMethod(inpSecProf_.get());
    // The first variant without a key agreement would send the session key in the clear.
    if (apType_ == APTypeName::AP_UNKNOWN ||
        (apType_ == APTypeName::AP_4_UKP && !VornCoreMath::isKeyAgreement(*inpSecProf_) &&
         !VornCoreEngineSettings::get()->allowPlainSessionKey)) {
        statusVorn_ = VornReturnCode::VORN_RC_UPR;
        return false;
    }
    return true;
}

// Needs inpSecProf_ and apType_, so it runs after the proposal was taken over. The first profile
// is what the client offers under its local limits; the second joins it with the server's proposal
// and is the one the new identity is made with.
void VornCoreEngine::agreeProfiles() {
    outputSecProf_ = VornCoreMath::getSecurityParametersLocalControl(localFactorMain_->getLocalSecurityProfile(), apType_);
    finalSecProf_ = VornCoreMath::getFinalSecurityParameters(apType_, *inpSecProf_, outputSecProf_.get());
}

// First step of an init. The first pass settles the provider, the user and the consent and looks
// for duplicates. If the server comes back with another proposal, only the negotiation is
// repeated.
VornCoreEngine::Request VornCoreEngine::ii1(const KELMARresponse& response, bool checkUnique, bool refuseAnyDuplicate) {
    using S = IdRecordStatusType;
    if (!response.getIi1()) {
        unsupported();
    }
    const Ii1Type& ii1 = *response.getIi1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&](const OptBytes& uid = std::nullopt) {
        return statusReply<Ii1RType>(getStatusVorn(), &KELMARrequest::setIi1R, uid);
    };
    localFactorMain_->resetVornSharedSecret();
    VornCoreMemory& memory = vornCore_->getMemory();
    if (firstPass_) {
        spid_ = R5.doVornSpId(ii1.getSpId());
        // With vornCommunication_ set, the index given to the engine stays in force. Otherwise the
        // interface names the user who is active for this provider.
        if (!vornCommunication_) {
            index_ = vornCore_->getIO().getCurrentUserProfile(spid_);
        }
        vornCore_->getIO().newDisplaySP(R5.doVornSpDisplayIcon(ii1.getDisplayIconSp()),
                                        R5.doVornSpDisplayName(ii1.getDisplayNameSp()), spid_,
                                        R5.doVornUriName(ii1.getHomeUrl()), index_);
        vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
        // The consent comes before the version and duplicate checks. A reply that gives away the
        // uid of a stored identity is therefore sent only after the user has agreed to deal with
        // this provider.
        if (isRefused(AOType::AO_INIT)) {
            return refuseRequest_;
        }
        if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion())) ||
            belowVersionFloor()) {
            statusVorn_ = VornReturnCode::VORN_RC_UV;
            return reply();
        }
        if (checkUnique) {
            if (!memory.isSpidUnique(spid_, index_)) {
                const auto stored = memory.findRecord(spid_, index_);
                const bool revoked = stored && stored->getIdStatus() == S::ID_RECORD_STATUS_REVOKED;
                const OptBytes storedUid = stored ? stored->getUid() : std::nullopt;
                // Two degrees of strictness: with the flag set a stored identity ends the step in
                // any case, as VORN_RC_PIR if it is revoked and as VORN_RC_DI if not. Without it a
                // revoked identity may be followed by a new one.
                if (refuseAnyDuplicate) {
                    statusVorn_ = revoked ? VornReturnCode::VORN_RC_PIR : VornReturnCode::VORN_RC_DI;
                    return reply(storedUid);
                }
                // The run's own identity counts as not removed when there is none.
                const bool runRemoved = actIdRecord_ && (actIdRecord_->getIdStatus() == S::ID_RECORD_STATUS_REMOVED ||
                                                         actIdRecord_->getIdStatus() == S::ID_RECORD_STATUS_TMP_REMOVED);
                if (!revoked && !runRemoved) {
                    statusVorn_ = VornReturnCode::VORN_RC_DI;
                    return reply(storedUid);
                }
            }
            if (isReplicaDuplicity()) {
                statusVorn_ = VornReturnCode::VORN_RC_DGR;
                return reply();
            }
        }
        // Set only when all the checks have passed. A return further up leaves it true, so the
        // next message goes through the checks again instead of slipping past them.
        firstPass_ = false;
    } else if (spid_ != R5.doVornSpId(ii1.getSpId())) {
        // Later passes must name the same provider. Otherwise the consent given for one provider
        // would be used for another.
        unsupported();
    }
    if (!acceptProposal(ii1.getSPar())) {
        return reply();
    }
    agreeProfiles();
    if (!memory.isFreeSpace()) {
        unsupported();
    }
    // Each pass starts with a new buffer, so nothing computed for a rejected proposal remains. The
    // object records of an identity already stored for this provider are carried over into it.
    idBuffer_ = VornCoreIdRecord::newIdRecord();
    if (const auto stored = memory.findRecord(spid_, index_)) {
        stored->copyExtObjectRecords(*idBuffer_);
    }
    requireVariant(apType_);
    auto request = authMethod4_->ii1(outputSecProf_.get(), *finalSecProf_, response);
    if (!request || !request->getIi1R()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::ii2(const KELMARresponse& response, bool sendVuxMap) {
    if (!response.getIi2()) {
        unsupported();
    }
    const Ii2Type& ii2 = *response.getIi2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    // The message must belong to the provider that ii1 accepted. A different id is not answered
    // with a status but stops the run.
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ii2.getSpId()))) {
        unsupported();
    }
    requireVariant(apType_);
    // The server's message is checked before the home server is asked and before anything is
    // queued, so no further party is contacted on the strength of an unchecked message.
    authMethod4_->ii2check(*finalSecProf_, response, "II");
    if (outVersion() >= 6) {
        if (localFactorMain_->isHomeVux()) {
            // The map is needed when a home server exists and this provider is not it. A run of
            // its own fetches the map; one inside another run takes over the primary core instead,
            // since opening a further exchange from there is not wanted by the condition above.
            if (!localFactorMain_->isMyHomeVux(spidText())) {
                if (!vornCommunication_ && !replicaIdentityLinkInit_) {
                    if (!askHomeVornMap()) {
                        return statusReply<Ii2RType>(getStatusVorn(), &KELMARrequest::setIi2R);
                    }
                } else if (vornCommunication_) {
                    secondaryVornCore_ = primaryVornCore_;
                }
            }
        } else if (sendVuxMap) {
            extObjects_->writeVuxMap(*idBuffer_, *this);
        }
        // This call and the next ones fill the output records. They stand ahead of
        // authMethod4_->ii2 because that call builds the message, and what is queued later would
        // not be in it.
        extObjects_->asyncInitMgmtObject(*idBuffer_, *this, secondaryVornCore_);
        preparePushNotificationToken();
        prepareRfInit();
        addVornSwVersionName();
    }
    auto request = authMethod4_->ii2(*finalSecProf_, *idBuffer_, response, "II");
    // Both pointers now share one record: it is not a copy. What later steps change through
    // actIdRecord_ also changes idBuffer_.
    actIdRecord_ = idBuffer_;
    return request;
}

VornCoreEngine::Request VornCoreEngine::ii3(const KELMARresponse& response, bool syncMaps) {
    using S = IdRecordStatusType;
    if (!response.getIi3()) {
        unsupported();
    }
    const Ii3Type& ii3 = *response.getIi3();
    // The buffer must hold an identity of the negotiated variant, which it gets in the earlier
    // steps. An ii3 that comes without them stops here.
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ii3.getSpId())) || !idBuffer_->getSecurityProfile() ||
        apType_ != idBuffer_->getSecurityProfile()->getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    authMethod4_->ii3(*finalSecProf_, *idBuffer_, *vornCore_, response);
    // The acknowledgement of an init comes with this message, so it is processed here directly and
    // not through the engine's own aok.
    authMethod4_->aok(*idBuffer_, *vornCore_, response);
    readVuxSwVersionName();
    // Gives the new record its first software version, which uses the server's version read just
    // before. With the calls swapped, an earlier or unset value would be used.
    doInitHwReferenceUpgrade(*idBuffer_);
    // What binds the client beyond this identity waits for the server's confirmation.
    const bool confirmed = R5.doVornStatusSP(ii3.getStatusSp()) == VornReturnCode::VORN_RC_OK;
    const VornCoreSecurityProfile& profile = *idBuffer_->getSecurityProfile();
    if (outVersion() >= 10 && confirmed) {
        localFactorMain_->createReplicaFactor(*idBuffer_, *this, false);
        const auto mode = profile.getHomeVuxMode();
        // The active mode makes this provider's home server the user's own unless there is one
        // already: enforcement is switched on only while isHomeVux() is false, and the record
        // remembers that it was. The passive mode takes over the address and switches enforcement
        // off.
        if (mode == HomeVuxMode::HOME_VUX_MODE_ACTIVE) {
            setNewHomeVuxGuiUrl(profile.getHomeVuxGuiUrl());
            if (localFactorMain_->isHomeVux()) {
                vornCore_->setEnforcedHomeVux(false);
            } else {
                vornCore_->setEnforcedHomeVux(true);
                idBuffer_->setEnforcedHomeVuxInitFlag(true);
            }
        } else if (mode == HomeVuxMode::HOME_VUX_MODE_PASSIVE) {
            setNewHomeVuxGuiUrl(profile.getHomeVuxGuiUrl());
            vornCore_->setEnforcedHomeVux(false);
        }
    }
    extObjects_->asyncInitMgmtObject(*idBuffer_, *this, secondaryVornCore_);
    if (outVersion() >= 6) {
        extObjects_->setHomeVux(*idBuffer_, *this);
        // The maps are exchanged only when the server confirmed the identity and this provider is
        // the home server itself. setHomeVux runs just before, as the answer can depend on it.
        if (confirmed && syncMaps && localFactorMain_->isMyHomeVux(spidText())) {
            extObjects_->syncVornMaps(*this);
        }
        extObjects_->setLfSupport(*idBuffer_, *this);
        extObjects_->setOffLineSupport(*idBuffer_, *this);
        authMethod4_->newHwCheckReference(*idBuffer_);
        doUpdateAllObjects(*idBuffer_, nullptr, true, true);
    }
    if (confirmed) {
        confirmSwUpgrade(*idBuffer_);
        VornCoreMemory& memory = vornCore_->getMemory();
        const auto stored = memory.findRecord(idBuffer_->getSpid(), index_);
        if (stored) {
            const auto status = stored->getIdStatus();
            // An old record may remain only if it is revoked, removed or empty, or if revokedRf_
            // allows its replacement. A live one would mean two identities for one provider, so
            // the step stops before addRecord.
            if (status != S::ID_RECORD_STATUS_REVOKED && status != S::ID_RECORD_STATUS_REMOVED &&
                status != S::ID_RECORD_STATUS_TMP_REMOVED && status != S::ID_RECORD_STATUS_EMPTY_CYID && !revokedRf_) {
                unsupported();
            }
            if (revokedRf_) {
                stored->deleteIdRecordOnly(*localFactorMain_);
            }
        }
        // The old record has been dealt with by now, so the new one can enter the memory. On the
        // other path dropUnconfirmed marks the new identity instead, and actIdRecord_ is not
        // assigned here.
        memory.addRecord(idBuffer_);
        actIdRecord_ = idBuffer_;
    } else {
        dropUnconfirmed(idBuffer_);
    }
    spid_ = idBuffer_->getSpid();
    // Without received records there is no object to work on, and the null result says that no
    // further message is needed.
    if (allActionInputRecords_.empty()) {
        return nullptr;
    }
    bool produced = false;
    if (getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        produced = extObjects_->replicaIdentityLink(*idBuffer_, *this, true) || produced;
    }
    // The call stands on the left of the || so that it runs in any case. Written the other way
    // round, a true `produced` from the line before would skip it, and the crypto or browser
    // object would not be initialised.
    produced = extObjects_->implicitInit(EOPTypeName::EOP_TYPE_1_CRYPTO, *idBuffer_, *this) || produced;
    produced = extObjects_->implicitInit(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL, *idBuffer_, *this) || produced;
    if (!produced) {
        return nullptr;
    }
    // An additional message is built only if one of the calls above produced something to send.
    return authMethod4_->ii3r(*idBuffer_, response, "II");
}

void VornCoreEngine::prepareRfInit() {
    // Tells the server which replica factor reference of this provider was revoked, so that it can
    // be replaced in the init. Without a reference or a revoked id nothing is added.
    const auto reference = localFactorMain_->getReplicaReference(spid_);
    if (reference && reference->revokedId != kNone) {
        getActionOutputRecord().addActionParameter(VornObjectParameter::VOMP_SYNC_RF_REVOKED_REFERENCE_ID,
                                                   reference->revokedId);
    }
}

// ------------------------------------------------------------------ re-init

VornCoreEngine::Request VornCoreEngine::ri1(const KELMARresponse& response) {
    if (!response.getRi1()) {
        unsupported();
    }
    const Ri1Type& ri1 = *response.getRi1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Ri1RType>(getStatusVorn(), &KELMARrequest::setRi1R); };
    // The version is checked before anything is shown or asked. A server that is too old gets its
    // answer without the user taking notice of it.
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion())) || belowVersionFloor()) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    VornCoreMemory& memory = vornCore_->getMemory();
    if (firstPass_) {
        spid_ = R5.doVornSpId(ri1.getSpId());
        // With vornCommunication_ set, the memory works out the index from the provider and the
        // present one; in other runs the interface names the active user.
        index_ = vornCommunication_ ? memory.getSystemIndex(spid_, index_)
                                    : vornCore_->getIO().getCurrentUserProfile(spid_);
        // A re-init replaces an identity, so there has to be one: without it the answer is
        // VORN_RC_MI. An identity that was made at another server address gives VORN_RC_FAD, so a
        // different server cannot have it replaced.
        if (!memory.isSpidDuplicit(spid_, index_)) {
            statusVorn_ = VornReturnCode::VORN_RC_MI;
            return reply();
        }
        const auto stored = memory.findRecord(spid_, index_);
        if (!stored || stored->getVuxUrl() != vornCore_->getVuxUrl()) {
            statusVorn_ = VornReturnCode::VORN_RC_FAD;
            return reply();
        }
        vornCore_->getIO().newDisplaySP(R5.doVornSpDisplayIcon(ri1.getDisplayIconSp()),
                                        R5.doVornSpDisplayName(ri1.getDisplayNameSp()), spid_,
                                        R5.doVornUriName(ri1.getHomeUrl()), index_);
        vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
        firstPass_ = false;
    } else if (spid_ != R5.doVornSpId(ri1.getSpId())) {
        unsupported();
    }
    if (!acceptProposal(ri1.getSPar())) {
        return reply();
    }
    // Asked only once the proposal is acceptable. A proposal that is turned down thus costs the
    // user no question, and a repeated pass reuses the stored answer.
    if (isRefused(AOType::AO_REINIT)) {
        return refuseRequest_;
    }
    agreeProfiles();
    idBuffer_ = VornCoreIdRecord::newIdRecord();
    // A re-init uses the computation of an init. The received fields are copied into an init
    // message, authMethod4_->ii1 works on that, and its reply is copied field by field into the
    // re-init reply. A new field in the messages has to be added to both copies.
    KELMARresponse copy;
    auto ii1 = std::make_shared<Ii1Type>();
    ii1->setSPar(ri1.getSPar());
    ii1->setSpId(ri1.getSpId());
    ii1->setUidSp(ri1.getUidSp());
    ii1->setSppuk(ri1.getSppuk());
    ii1->setEsppuk(ri1.getEsppuk());
    ii1->setDhpuk1(ri1.getDhpuk1());
    ii1->setDisplayNameSp(ri1.getDisplayNameSp());
    ii1->setDisplayIconSp(ri1.getDisplayIconSp());
    copy.setIi1(std::move(ii1));
    requireVariant(apType_);
    const auto initReply = authMethod4_->ii1(outputSecProf_.get(), *finalSecProf_, copy);
    if (!initReply || !initReply->getIi1R()) {
        unsupported();
    }
    const Ii1RType& from = *initReply->getIi1R();
    auto part = std::make_shared<Ri1RType>();
    part->setStatusVorn(from.getStatusVorn());
    part->setSPar(from.getSPar());
    part->setUidVorn(from.getUidVorn());
    part->setUipk(from.getUipk());
    part->setEuipk(from.getEuipk());
    part->setDhpuk2(from.getDhpuk2());
    part->setRs2(from.getRs2());
    part->setDhpuk1(from.getDhpuk1());
    if (outVersion() >= 7) {
        part->setVornInputType(from.getVornInputType());
    }
    // The old uid comes from the memory, because idBuffer_ already holds the identity that is to
    // replace it. The server needs it to find the one being replaced.
    const auto replaced = memory.findRecord(spid_, index_);
    part->setOldUid(R5.doR5Uid(replaced ? replaced->getUid() : std::nullopt));
    auto request = std::make_shared<KELMARrequest>();
    request->setRi1R(std::move(part));
    return request;
}

VornCoreEngine::Request VornCoreEngine::ri2(const KELMARresponse& response) {
    if (!response.getRi2()) {
        unsupported();
    }
    const Ri2Type& ri2 = *response.getRi2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ri2.getSpId()))) {
        unsupported();
    }
    if (outVersion() >= 6) {
        // Removing the replica factor and resetting the home server wait for
        // the server's confirmation of the new identity (ri3).
        if (localFactorMain_->isHomeVux() && !localFactorMain_->isMyHomeVux(spidText())) {
            if (vornCommunication_) {
                secondaryVornCore_ = primaryVornCore_;
            } else if (!askHomeVornMap()) {
                return statusReply<Ri2RType>(getStatusVorn(), &KELMARrequest::setRi2R);
            }
        }
        extObjects_->writeVuxMap(*idBuffer_, *this);
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    requireVariant(apType_);
    // The message is again recast as an init message, but the label "RI" goes into the check and
    // into the reply alike. Both must get the same label, or the two would be computed for
    // different exchanges.
    KELMARresponse copy;
    auto ii2 = std::make_shared<Ii2Type>();
    ii2->setStatusSp(ri2.getStatusSp());
    ii2->setSpId(ri2.getSpId());
    ii2->setUidSp(ri2.getUidSp());
    ii2->setSppuk(ri2.getSppuk());
    ii2->setEX(ri2.getEX());
    ii2->setDhpuk2(ri2.getDhpuk2());
    ii2->setSchnorrE(ri2.getSchnorrE());
    ii2->setSY(ri2.getSY());
    copy.setIi2(std::move(ii2));
    authMethod4_->ii2check(*finalSecProf_, copy, "RI");
    const auto initReply = authMethod4_->ii2(*finalSecProf_, *idBuffer_, copy, "RI");
    actIdRecord_ = idBuffer_;
    if (!initReply || !initReply->getIi2R()) {
        unsupported();
    }
    Ii2RType& from = *initReply->getIi2R();
    auto part = std::make_shared<Ri2RType>();
    part->setStatusVorn(from.getStatusVorn());
    part->setUidVorn(from.getUidVorn());
    part->setUipk(from.getUipk());
    part->setMgmtVorn(from.getMgmtVorn());
    part->setVornInputType(from.getVornInputType());
    // Emptied and filled one by one, so the reply holds exactly the vectors of the init reply and
    // in their order.
    part->getAuthenticationVector().clear();
    for (const auto& v : from.getAuthenticationVector()) {
        part->getAuthenticationVector().push_back(v);
    }
    part->setExtObject(from.getExtObject());
    part->setSZ(from.getSZ());
    auto request = std::make_shared<KELMARrequest>();
    request->setRi2R(std::move(part));
    return request;
}

void VornCoreEngine::ri3(const KELMARresponse& response) {
    if (!response.getRi3()) {
        unsupported();
    }
    const Ri3Type& ri3 = *response.getRi3();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    if (!VornCoreMath::isSpidEqual(spid_, R5.doVornSpId(ri3.getSpId())) || !idBuffer_->getSecurityProfile() ||
        apType_ != idBuffer_->getSecurityProfile()->getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    KELMARresponse copy;
    auto ii3 = std::make_shared<Ii3Type>();
    // The return status exists only for servers from index 6 on, so for older ones the field of
    // the copy stays unset.
    if (outVersion() >= 6) {
        ii3->setReturnStatus(ri3.getReturnStatus());
    }
    ii3->setStatusSp(ri3.getStatusSp());
    ii3->setSpId(ri3.getSpId());
    ii3->setSY(ri3.getSY());
    ii3->setVornReturnName(ri3.getVornReturnName());
    ii3->setExtObject(ri3.getExtObject());
    copy.setIi3(std::move(ii3));
    authMethod4_->ii3(*finalSecProf_, *idBuffer_, *vornCore_, copy);
    authMethod4_->aok(*idBuffer_, *vornCore_, copy);
    readVuxSwVersionName();
    confirmSwUpgrade(*idBuffer_);
    extObjects_->asyncInitMgmtObject(*idBuffer_, *this, secondaryVornCore_);
    // The stored identity is replaced only once the server confirmed the new
    // one; until then nothing that binds the old one is undone.
    if (R5.doVornStatusSP(ri3.getStatusSp()) == VornReturnCode::VORN_RC_OK) {
        // Fetched before the removals below. actIdRecord_ has pointed to the new record since ri2,
        // so the identity to be replaced can be found only through the memory.
        const auto stored = vornCore_->getMemory().findRecord(spid_, index_);
        if (outVersion() >= 6) {
            // The replica factor of the old identity goes before the new one is created. Both
            // belong to the same provider, so in the other order the removal would hit the new
            // factor.
            localFactorMain_->removeMyReplicaFactor(spid_, std::nullopt, false);
            if (localFactorMain_->isHomeVux() && localFactorMain_->isMyHomeVux(spidText())) {
                localFactorMain_->resetMyHomeVux();
            }
            localFactorMain_->createReplicaFactor(*idBuffer_, *this, true);
            extObjects_->setHomeVux(*idBuffer_, *this);
            if (localFactorMain_->isMyHomeVux(spidText())) {
                extObjects_->syncVornMaps(*this);
            }
            extObjects_->setLfSupport(*idBuffer_, *this);
            extObjects_->setOffLineSupport(*idBuffer_, *this);
            authMethod4_->newHwCheckReference(*idBuffer_);
        }
        localFactorMain_->removeServiceProvider(*actIdRecord_);
        // If the memory holds no record for the provider any more, the new one is passed as the
        // one to replace. The new record thus enters the memory in both cases.
        vornCore_->getMemory().reinitRecord(stored ? *stored : *actIdRecord_, idBuffer_);
        actIdRecord_ = idBuffer_;
    } else {
        // The server did not confirm. The old identity was not touched, so only the new one has to
        // be marked, and the run ends with VORN_RC_CR instead of a success.
        statusVorn_ = VornReturnCode::VORN_RC_CR;
        dropUnconfirmed(idBuffer_);
    }
    spid_ = idBuffer_->getSpid();
}

// ------------------------------------------------------------------ open

VornCoreEngine::Request VornCoreEngine::iu1(const KELMARresponse& response) {
    if (!response.getIu1()) {
        unsupported();
    }
    const Iu1Type& iu1 = *response.getIu1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Iu1RType>(getStatusVorn(), &KELMARrequest::setIu1R); };
    if (belowVersionFloor()) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    spid_ = R5.doVornSpId(iu1.getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    index_ = vornCommunication_ ? memory.getSystemIndex(spid_, index_) : vornCore_->getIO().getCurrentUserProfile(spid_);
    actIdRecord_ = memory.findRecord(spid_, index_);
    // A removed or empty record is answered like an unknown provider, and before the user is
    // asked, so no question appears for an identity that cannot be opened.
    if (!actIdRecord_ || isGone(actIdRecord_->getIdStatus())) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
    if (isRefused(AOType::AO_OPEN)) {
        return refuseRequest_;
    }
    const VornCoreSecurityProfile& profile = profileOf(*actIdRecord_);
    if (!VornCoreMath::isUidValid(profile)) {
        // An expired identity ends the step only for servers up to index 5. From 6 on the full
        // opening is sent with this status set, so the server can deal with the expired identity
        // itself.
        statusVorn_ = VornReturnCode::VORN_RC_UI;
        if (outVersion() <= 5) {
            return reply();
        }
    }
    apType_ = profile.getMethodIndex();
    requireVariant(apType_);
    auto request = authMethod4_->iu1(*actIdRecord_);
    if (!request || !request->getIu1R()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::iu2(const KELMARresponse& response) {
    if (!response.getIu2()) {
        unsupported();
    }
    const Iu2Type& iu2 = *response.getIu2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Iu2RType>(getStatusVorn(), &KELMARrequest::setIu2R); };
    // The record is looked up anew, because it may have been locked or removed since iu1. The
    // tests below judge its present state.
    actIdRecord_ = vornCore_->getMemory().findRecord(R5.doVornSpId(iu2.getSpId()), index_);
    if (!actIdRecord_ || actIdRecord_->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    // Only an identity that is switched on may open. Revoked and removed ones pass the test above
    // and are all answered here as locked.
    if (actIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        statusVorn_ = VornReturnCode::VUX_RC_LI;
        return reply();
    }
    if (!VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid())) {
        unsupported();
    }
    // Needs the public keys of the record, and its vectors must be in the list before authMethod4_
    // builds the reply at the end of the step.
    prepareBinding(*actIdRecord_);
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    if (outVersion() >= 6) {
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    requireVariant(apType_);
    authMethod4_->iu2check(*actIdRecord_, response, "IU");
    // Works on the records that came with the checked message, so it has to follow iu2check. The
    // reply is built only afterwards and can carry what the updates queued.
    doUpdateAllObjects(*actIdRecord_, nullptr, true, true);
    readVuxSwVersionName();
    if (!allActionInputRecords_.empty() &&
        getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actIdRecord_, *this, false);
    }
    auto request = authMethod4_->iu2(*actIdRecord_, response, "IU");
    if (!request || !request->getIu2R()) {
        unsupported();
    }
    return request;
}

// ------------------------------------------------------------------ exchanges built elsewhere

// ------------------------------------------------------------------ change and re-change

VornCoreEngine::Request VornCoreEngine::openChange(const KELMARresponse& response, const std::optional<std::string>& spId,
                                                   const std::shared_ptr<SecurityParametersType>& proposal,
                                                   bool rechange) {
    using S = IdRecordStatusType;
    // The common opening of a change and a re-change. They differ in the reply type, in the moment
    // the user is asked and in the validity they demand: a change needs a valid identity, a
    // re-change one whose validity has run out.
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] {
        return rechange ? statusReply<Rc1RType>(getStatusVorn(), &KELMARrequest::setRc1R)
                        : statusReply<Ic1RType>(getStatusVorn(), &KELMARrequest::setIc1R);
    };
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion()))) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    VornCoreMemory& memory = vornCore_->getMemory();
    if (firstPass_) {
        spid_ = R5.doVornSpId(spId);
        index_ = vornCommunication_ ? memory.getSystemIndex(spid_, index_) : vornCore_->getIO().getCurrentUserProfile(spid_);
        vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
        // A re-change asks on the first pass, before the identity is looked up. A change asks only
        // further down, once a usable identity has been found.
        if (rechange && isRefused(AOType::AO_RECHANGE)) {
            return refuseRequest_;
        }
        firstPass_ = false;
    } else if (spid_ != R5.doVornSpId(spId)) {
        unsupported();
    }
    if (!VornCoreMath::isSParVersionValid(proposal ? R5.doVornVersion(proposal->getVersion())
                                                   : std::optional<std::string>())) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    inpSecProf_ = R5.doVornSecurityProfile(proposal.get(), outVersion());
    apType_ = VornCoreMath::getAuthMethod(inpSecProf_.get());
    if (apType_ == APTypeName::AP_UNKNOWN) {
        statusVorn_ = VornReturnCode::VORN_RC_UPR;
        return reply();
    }
    actIdRecord_ = memory.findRecord(spid_, index_);
    // A re-change is stopped only by a missing or empty record, while a change is also stopped by
    // a removed one.
    const bool unusable = !actIdRecord_ || (rechange ? actIdRecord_->getIdStatus() == S::ID_RECORD_STATUS_EMPTY_CYID
                                                     : isGone(actIdRecord_->getIdStatus()));
    if (unusable) {
        vornCore_->getIO().displayEmergencyWarning(VornCoreMessageCode::UNKNOWN_SERVICE_PROVIDER);
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    const VornCoreSecurityProfile& stored = profileOf(*actIdRecord_);
    if (rechange) {
        // An identity still within its validity range has no need of a re-change and is answered
        // with VORN_RC_VI. This is the opposite of the test that a change makes below.
        if (VornCoreMath::isUidInValidityRange(stored)) {
            statusVorn_ = VornReturnCode::VORN_RC_VI;
            return reply();
        }
    } else {
        if (isRefused(AOType::AO_CHANGE)) {
            return refuseRequest_;
        }
        if (!VornCoreMath::isUidValid(stored)) {
            statusVorn_ = VornReturnCode::VORN_RC_UI;
            return reply();
        }
    }
    // The profiles follow the proposed variant; the exchange itself runs in the stored one.
    agreeProfiles();
    apType_ = stored.getMethodIndex();
    requireVariant(apType_);
    auto request = authMethod4_->ic1(*actIdRecord_, outputSecProf_.get(), *finalSecProf_);
    if (!request || !request->getIc1R()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::ic1(const KELMARresponse& response) {
    if (!response.getIc1()) {
        unsupported();
    }
    return openChange(response, response.getIc1()->getSpId(), response.getIc1()->getSParn(), false);
}

VornCoreEngine::Request VornCoreEngine::rc1(const KELMARresponse& response) {
    if (!response.getRc1()) {
        unsupported();
    }
    auto request = openChange(response, response.getRc1()->getSpId(), response.getRc1()->getSParn(), true);
    // Without an Ic1R part openChange has returned a refusal or a status, and that is already in
    // the re-change type. It goes out as it is; only a full change reply has to be repacked below.
    const auto& ic1r = request ? request->getIc1R() : nullptr;
    if (!ic1r) {
        return request;
    }
    auto part = std::make_shared<Rc1RType>();
    part->setStatusVorn(ic1r->getStatusVorn());
    part->setSParn(ic1r->getSParn());
    part->setUid(ic1r->getUid());
    part->setRs2(ic1r->getRs2());
    part->setDhpuk1(ic1r->getDhpuk1());
    part->setVornCommit(ic1r->getVornCommit());
    part->setNewVornCommit(ic1r->getNewVornCommit());
    if (outVersion() >= 7) {
        part->setVornInputType(ic1r->getVornInputType());
    }
    auto rechange = std::make_shared<KELMARrequest>();
    rechange->setRc1R(std::move(part));
    return rechange;
}

VornCoreEngine::Request VornCoreEngine::ic2(const KELMARresponse& response) {
    if (!response.getIc2()) {
        unsupported();
    }
    const Ic2Type& ic2 = *response.getIc2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Ic2RType>(getStatusVorn(), &KELMARrequest::setIc2R); };
    const OptChars spid = R5.doVornSpId(ic2.getSpId());
    actIdRecord_ = vornCore_->getMemory().findRecord(spid, index_);
    if (!actIdRecord_ || actIdRecord_->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    // Looked up and judged again as in iu2: the identity must still be switched on when the second
    // message arrives, whatever its state was in the first step.
    if (actIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        statusVorn_ = VornReturnCode::VUX_RC_LI;
        return reply();
    }
    if (!VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid())) {
        unsupported();
    }
    vornCore_->getIO().changeDisplaySP(R5.doVornSpDisplayIcon(ic2.getDisplayIconSp()),
                                       R5.doVornSpDisplayName(ic2.getDisplayNameSp()), spid,
                                       R5.doVornUriName(ic2.getHomeUrl()), index_);
    // The new identity is built in this buffer while actIdRecord_ goes on holding the old one.
    // Until ic3 decides, both exist side by side and the stored one stays in force.
    idBuffer_ = VornCoreIdRecord::newIdRecord();
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    // Stands while the check runs. If that throws, the run is left with an error status and not
    // with the OK set at the top.
    statusVorn_ = VornReturnCode::VORN_RC_ERR;
    requireVariant(apType_);
    statusVorn_ = authMethod4_->ic2check(*actIdRecord_, *idBuffer_, *finalSecProf_, response, "IC");
    doUpdateAllObjects(*actIdRecord_, nullptr, true, true);
    if (outVersion() >= 6) {
        // The server asks for the home server's map through its status. The map is fetched only if
        // a home server exists and this provider is not it; a failure ends the step with the
        // status already set.
        if (ic2.getStatusSp() && R5.doVornStatusVORN(ic2.getStatusSp()) == VornReturnCode::VUX_RC_HAR &&
            localFactorMain_->isHomeVux() && !localFactorMain_->isMyHomeVux(spidText())) {
            if (!askMapForChange()) {
                return reply();
            }
        }
        addVornSwVersionName();
    }
    if (!allActionInputRecords_.empty() &&
        getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actIdRecord_, *this, false);
    }
    // Uses the keys of the old identity, as the exchange is still carried by it.
    prepareBinding(*actIdRecord_);
    auto request = authMethod4_->ic2(*actIdRecord_, *idBuffer_, *finalSecProf_, response, "IC");
    if (!request || !request->getIc2R()) {
        unsupported();
    }
    return request;
}

bool VornCoreEngine::askMapForChange() {
    try {
        // Does the same as askHomeVornMap but speaks for the stored identity. idBuffer_ holds the
        // new one here, which the server has not confirmed yet.
        const auto map = extObjects_->getHomeVornMap(spid_, vornCore_->getVuxUrl(), *actIdRecord_, *this);
        if (getStatusVorn() != VornReturnCode::VORN_RC_OK) {
            return false;
        }
        if (map && !map->isClearEmpty()) {
            allActionOutputRecords_.push_back(map);
        }
        return true;
    } catch (const Exception& e) {
        if (e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            statusVorn_ = VornReturnCode::VORN_RC_SCE;
            return false;
        }
        throw;
    }
}

VornCoreEngine::Request VornCoreEngine::ic3(const KELMARresponse& response) {
    if (!response.getIc3()) {
        unsupported();
    }
    const Ic3Type& ic3 = *response.getIc3();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const OptChars spid = R5.doVornSpId(ic3.getSpId());
    actIdRecord_ = vornCore_->getMemory().findRecord(spid, index_);
    if (!actIdRecord_ || !VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid()) ||
        !VornCoreMath::isSpidEqual(spid, idBuffer_->getSpid())) {
        // The new identity is marked as dropped before the step throws, so a message for a wrong
        // provider does not leave a half-made identity behind.
        dropUnconfirmed(idBuffer_);
        unsupported();
    }
    preparePushNotificationToken();
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    // The request is built before the decision below, so check errors counted during this call are
    // still included in it.
    auto request = authMethod4_->ic3(*actIdRecord_, getStatusVorn(), response);
    // The new identity takes the old one's place only when the server confirmed
    // it and every check of the exchange held.
    const bool commit = R5.doVornStatusSP(ic3.getStatusSp()) == VornReturnCode::VORN_RC_OK &&
                        authMethod4_->getCheckErrorCount() == 0;
    readVuxSwVersionName();
    if (commit) {
        confirmSwUpgrade(*actIdRecord_);
    }
    // These settings are made on the new record before it is stored, so that changeRecord takes
    // over an identity that is ready for use.
    if (outVersion() >= 6) {
        extObjects_->setLfSupport(*idBuffer_, *this);
        extObjects_->setOffLineSupport(*idBuffer_, *this);
        authMethod4_->newHwCheckReference(*idBuffer_);
    }
    if (commit && outVersion() >= 10 && idBuffer_->getSecurityProfile()) {
        const auto mode = idBuffer_->getSecurityProfile()->getHomeVuxMode();
        if (mode == HomeVuxMode::HOME_VUX_MODE_ACTIVE) {
            setNewHomeVuxGuiUrl(idBuffer_->getSecurityProfile()->getHomeVuxGuiUrl());
            // Enforcement is touched only when the active mode is new. If the old identity was
            // active already, the present setting stays; otherwise it is switched on exactly when
            // no home server is set.
            if (profileOf(*actIdRecord_).getHomeVuxMode() != HomeVuxMode::HOME_VUX_MODE_ACTIVE) {
                vornCore_->setEnforcedHomeVux(!localFactorMain_->isHomeVux());
            }
        } else if (mode == HomeVuxMode::HOME_VUX_MODE_PASSIVE) {
            setNewHomeVuxGuiUrl(idBuffer_->getSecurityProfile()->getHomeVuxGuiUrl());
            vornCore_->setEnforcedHomeVux(false);
        }
    }
    if (commit) {
        vornCore_->getMemory().changeRecord(*actIdRecord_, idBuffer_);
    } else {
        // The reply is still returned to the caller, but the run ends with VORN_RC_CR. The old
        // identity remains the valid one, and the new one is only marked.
        statusVorn_ = VornReturnCode::VORN_RC_CR;
        dropUnconfirmed(idBuffer_);
    }
    return request;
}

// ------------------------------------------------------------------ erase

namespace {

bool reportsPir(const std::shared_ptr<VornCoreActionRecord>& record) {
    // Accepts null and records without a status, so callers can pass whatever they received. Both
    // count as no report.
    return record && record->isActionParameter(VornObjectParameter::VOMP_R_STATUS) &&
           record->getExObjectStatus(VornObjectParameter::VOMP_R_STATUS) == VornReturnCode::VORN_RC_PIR;
}

// The character values of every parameter of that name, in record order.
std::vector<OptChars> charValues(const VornCoreActionRecord& record, VornObjectParameter name) {
    // A parameter of the right name without a text adds an absent entry, so the callers test each
    // element before they use it.
    std::vector<OptChars> out;
    for (const auto& p : record.getParameters()) {
        if (p && p->getParameterName() == name) {
            out.push_back(p->getCharParameterValue());
        }
    }
    return out;
}

}  // namespace

VornCoreEngine::Request VornCoreEngine::ie1(const KELMARresponse& response) {
    if (!response.getIe1()) {
        unsupported();
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    // An erase starts without records from an earlier step. Those left over could otherwise be
    // taken for part of this exchange.
    cleanActionParameters();
    const auto reply = [&] { return statusReply<Ie1RType>(getStatusVorn(), &KELMARrequest::setIe1R); };
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion()))) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    spid_ = R5.doVornSpId(response.getIe1()->getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    index_ = vornCommunication_ ? memory.getSystemIndex(spid_, index_) : vornCore_->getIO().getCurrentUserProfile(spid_);
    vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
    actIdRecord_ = memory.findRecord(spid_, index_);
    if (!actIdRecord_ || isGone(actIdRecord_->getIdStatus())) {
        vornCore_->getIO().displayEmergencyWarning(VornCoreMessageCode::UNKNOWN_SERVICE_PROVIDER);
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    // Asked only after a stored identity was found, so the user is not asked to delete something
    // that does not exist.
    if (isRefused(AOType::AO_DELETE)) {
        return refuseRequest_;
    }
    apType_ = profileOf(*actIdRecord_).getMethodIndex();
    requireVariant(apType_);
    auto request = authMethod4_->ie1(*actIdRecord_);
    if (!request || !request->getIe1R()) {
        unsupported();
    }
    // The provider leaves the user's list only once the identity is gone (in ie2).
    return request;
}

VornCoreEngine::Request VornCoreEngine::ie2(const KELMARresponse& response) {
    if (!response.getIe2()) {
        unsupported();
    }
    const Ie2Type& ie2 = *response.getIe2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const std::int32_t version = outVersion();
    VornCoreMemory& memory = vornCore_->getMemory();
    actIdRecord_ = memory.findRecord(R5.doVornSpId(ie2.getSpId()), index_);
    if (!actIdRecord_ || actIdRecord_->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID) {
        // Only a missing or empty record is turned away here. A revoked identity can still be
        // erased, unlike in iu2, where it counts as locked.
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return statusReply<Ie2RType>(getStatusVorn(), &KELMARrequest::setIe2R);
    }
    if (!VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid())) {
        unsupported();
    }
    prepareBinding(*actIdRecord_);
    if (apType_ != profileOf(*actIdRecord_).getMethodIndex()) {
        unsupported();
    }
    requireVariant(apType_);
    authMethod4_->ie2check(*actIdRecord_, response);
    readVuxSwVersionName();
    VornCoreLocalFactorPort& lf = *localFactorMain_;
    if (version >= 6) {
        const auto input = getActionInputRecord();
        if (lf.isMyHomeVux(spidText())) {
            // The identity being erased is the home server's own, and the server reports it as
            // revoked. The personal factor then has to be recovered for the other providers that
            // the message lists.
            if (reportsPir(input)) {
                std::vector<CharArray> others;
                const OptChars origin = vornCore_->getRevokeOrigineVux();
                const OptChars primary = primaryVornCore_ ? primaryVornCore_->getEngine().getSpid() : OptChars();
                for (const auto& t : charValues(*input, VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)) {
                    // Leaves out this provider, the one that began the revocation and the one of
                    // the primary run. With spid_ A, origin B, no primary run and the list A, B,
                    // C, only C is passed on.
                    if (t && t != spid_ && t != origin && (!primaryVornCore_ || t != primary)) {
                        others.push_back(*t);
                    }
                }
                lf.doRecoverPersonalFactor(false, others);
            }
        } else if (lf.isHomeVux() && (!primaryVornCore_ || !primaryMyRevocation()) && !extObjects_->isVuxRemove(*this) &&
                   input->isActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID)) {
            verifyRevocationAtHome(*input);
        }
        if (enforcedDelete_) {
            lf.clearCurrentVornSharedSecretArchive();
        }
        if (version >= 10 && !replicaDelete_) {
            lf.removeRF(actIdRecord_->getSpid());
        }
        if (lf.isCurrentVornSharedSecretEmpty()) {
            lf.setCurrentDummyVornSharedSecret();
        } else {
            // A negative index means that the identity has no object for this method. updateLf
            // then gets null in place of the object's record.
            const std::int32_t i = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                               VornObjectMethod::VOM_VERIFY_LF, actIdRecord_.get());
            lf.updateLf(actIdRecord_, *this, i >= 0 ? actIdRecord_->getExtObjectRecord(i) : nullptr,
                        allActionInputRecords_);
        }
        const OptChars replica = lf.getReplicaVuxSpid();
        // The replica is tested before it is dereferenced, and its equality with spid_ also shows
        // that spid_ is present, which the next line relies on.
        if (!lf.isHomeVux() && replica && *replica == spid_) {
            lf.doRecoverPersonalFactor(true, {*spid_});
            lf.resetLocalReplica();
        }
        // Below index 10 the provider's local data goes before the reply is built. From 10 on the
        // same removal waits until authMethod4_->ie2 has returned.
        if (version < 10) {
            lf.removeServiceProvider(*actIdRecord_);
            lf.removeTheVuxLfs(actIdRecord_->getSpid());
        }
    }
    // With the home server's own identity everything that depends on it goes as well: the replica,
    // the shared secret with its id and the stored address. This comes after the recovery above,
    // which still needed to know that this provider was the home server.
    if (lf.isMyHomeVux(spidText())) {
        lf.resetLocalReplica();
        lf.setCurrentVornSharedSecret(std::nullopt);
        // The smallest 64-bit value marks that there is no secret id, so 0 is not mistaken for
        // "none".
        lf.setCurrentVornSharedSecretId(std::numeric_limits<std::int64_t>::min());
        lf.resetMyHomeVux();
        lf.clearReplicaVuxSpid();
        lf.syncStore();
    }
    auto request = authMethod4_->ie2(*actIdRecord_, response);
    if (version >= 10) {
        lf.removeServiceProvider(*actIdRecord_);
        lf.removeTheVuxLfs(actIdRecord_->getSpid());
        if (!replicaDelete_) {
            lf.removeRF(actIdRecord_->getSpid());
        }
        lf.syncStore();
    }
    if (!request || !request->getIe2R()) {
        unsupported();
    }
    // The record is deleted last, because the removals above still read its provider id. Only now
    // does the provider disappear from the display.
    actIdRecord_->deleteIdRecord(lf);
    vornCore_->getIO().deleteDisplaySP(spid_, index_);
    return request;
}

bool VornCoreEngine::primaryMyRevocation() const {
    // Expects primaryVornCore_ to be set, which ie2 tests first. An engine of another class counts
    // as not being a revocation.
    const auto* primary = dynamic_cast<const VornCoreEngine*>(&primaryVornCore_->getEngine());
    return primary != nullptr && primary->isMyRevocation();
}

// Asks the user's home server, through a nested run, whether it revoked the
// personal factor for this identity; a home server that cannot be reached
// leaves the erase to go on.
void VornCoreEngine::verifyRevocationAtHome(const VornCoreActionRecord& input) {
    VornCoreLocalFactorPort& lf = *localFactorMain_;
    OptChars homeSpid;
    OptBytes identityId;
    for (const auto& p : input.getParameters()) {
        if (p && p->getParameterName() == VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_SPID_VID) {
            homeSpid = p->getCharParameterValue();
            identityId = p->getByteParameterSecondaryValue();
        }
    }
    // Goes on only if the home server named by the erasing server is the one stored here.
    // Otherwise any server could make the client ask on its behalf.
    if (!homeSpid || homeSpid != lf.getMyHomeVuxSpid()) {
        return;
    }
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
    record->setAction(VornObjectMethod::VOM_VERIFY_REVOCATION);
    record->addActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, spid_);
    record->addActionParameter(VornObjectParameter::VOMP_SYNC_VORN_MAP_VORN_ID, identityId);
    // The nested run gets a pointer to this list, so it has to live until the call has returned.
    const ActionRecords list{record};
    auto nested = vornCore_->newVornCore();
    // Lets the nested run know who started the revocation, so that its own ie2 leaves this
    // provider out of the recovery.
    nested->setRevokeOrigineVux(spid_);
    try {
        nested->secondaryVuxCommunication(this, lf.getMyHomeVuxR3Url().value_or(""), lf.getMyHomeVuxSpid(), &list, 0,
                                          false, true);
    } catch (const Exception& e) {
        if (!e.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            throw;
        }
    }
    const auto answers = nested->getEngine().getAllActionInputRecords();
    // A home server that could not be reached left no records, so the method ends here without a
    // recovery. An answer that does not report the revocation ends in the same way.
    if (answers.empty() || !reportsPir(answers.front())) {
        return;
    }
    std::vector<CharArray> others;
    for (const auto& t : charValues(*answers.front(), VornObjectParameter::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)) {
        // Inside another run no name is collected, and the recovery is called with an empty list.
        if (t && t != spid_ && !primaryVornCore_) {
            others.push_back(*t);
        }
    }
    lf.doRecoverPersonalFactor(false, others);
}

// ------------------------------------------------------------------ extended use and wait rounds

namespace {

bool isSynchronisation(VornObjectMethod method) {
    using M = VornObjectMethod;
    // Tells dispatchXu2 which methods may find no object: for them a missing one is passed over in
    // silence instead of being reported as VORN_RC_NEO. VOM_SYNCHRONIZE_REVOKED_LF is not listed
    // and is handled by name there.
    switch (method.id()) {
        case M::VOM_SYNCHRONIZE_CHANGED_LF:
        case M::VOM_SYNCHRONIZE_NEW_LF:
        case M::EOM_SYNCHRONIZE_MERGED_LF:
        case M::EOM_SYNCHRONIZE_DELETED_LF:
        case M::EOM_SYNCHRONIZE_DELETED_LF_SP_ITEM:
        case M::VOM_CONFIRM_LF_SYNCHRONIZATION:
        case M::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE:
        case M::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH:
        case M::VOM_SYNCHRONIZE_GET_VORN_MAP:
        case M::VOM_SYNCHRONIZE_UPDATE_VORN_MAP:
        case M::VOM_SYNCHRONIZE_VUX_LIST:
        case M::VOM_SYNCHRONIZE_REVOKED_VORN:
        case M::VOM_SYNCHRONIZE_ACTIVATED_VORN:
        case M::VOM_SYNCHRONIZE_DEACTIVATED_VORN:
        case M::VOM_SYNCHRONIZE_MY_REVOCATION:
        case M::VOM_SYNCHRONIZE_REVOKED_LINKED_VORN:
        case M::VOM_SYNCHRONIZE_ACTIVATED_LINKED_VORN:
        case M::VOM_SYNCHRONIZE_DEACTIVATED_LINKED_VORN:
        case M::VOM_SYNCHRONIZE_IDENTITY_LINKED_USER_DATA:
        case M::VOM_SYNCHRONIZE_ONE_TIME_LINKED_USER_DATA:
        case M::VOM_SYNCHRONIZE_REMOTE_VUX_LIST:
        case M::VOM_SYNCHRONIZE_REMOVED_VUX:
        case M::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION:
        case M::EOM_SYNCHRONIZE_XOBJECT:
        case M::EOM_SYNCHRONIZE_SHADOW_XOBJECT:
        case M::VOM_SYNCHRONIZE_PING:
        case M::VOM_SYNCHRONIZE_BROWSER_CONTROL:
            return true;
        default:
            return false;
    }
}

// The statuses after which a wait round is followed by another one.
bool continuesWaiting(VornReturnCode status) {
    using R = VornReturnCode;
    switch (status.id()) {
        case R::VORN_RC_OK:
        case R::VORN_RC_AU:
        case R::VORN_RC_NAU:
        case R::VUX_RC_MET:
        case R::VUX_RC_MCT:
        case R::VORN_RC_KO:
        case R::VORN_RC_BLR:
        case R::VORN_RC_COR:
        case R::VORN_RC_ULF:
        case R::VORN_RC_LLF:
        case R::VORN_RC_DLV:
        case R::VORN_RC_WFC:
        case R::VORN_RC_URM:
        case R::VORN_RC_ICF:
        case R::VUX_RC_ADM:
        case R::VUX_RC_MAD:
        case R::VORN_RC_UTR:
        // Also covers a status that was never set, since getStatusVorn reports that as unknown. A
        // wait round without news is thus followed by the next one.
        case R::VORN_RC_UNKNOWN:
        case R::VORN_RC_GRR:
        case R::VORN_RC_DGR:
        case R::VORN_RC_FLS:
        case R::VORN_RC_DSV:
        case R::VORN_RC_RHE:
        case R::VORN_RC_ERR:
            return true;
        default:
            return false;
    }
}

bool isObjectType(EOPTypeName type) {
    using E = EOPTypeName;
    // True for the types that stand for stored objects. The IDO types and the unknown type give
    // false and are treated one by one in dispatchXu2.
    return type == E::EOP_TYPE_0_VORN_MGMT || type == E::EOP_TYPE_1_CRYPTO || type == E::EOP_TYPE_2_TEMPLATE ||
           type == E::EOP_TYPE_3_BROWSER_CONTROL;
}

}  // namespace

VornCoreEngine::Request VornCoreEngine::xu1(const KELMARresponse& response) {
    if (!response.getXu1()) {
        unsupported();
    }
    const Xu1Type& xu1 = *response.getXu1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Xu1RType>(getStatusVorn(), &KELMARrequest::setXu1R); };
    spid_ = R5.doVornSpId(xu1.getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    index_ = vornCommunication_ ? memory.getSystemIndex(spid_, index_) : vornCore_->getIO().getCurrentUserProfile(spid_);
    vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
    // Method and object name are set before isRefused, which shows the method to the user.
    // dispatchXu2 later takes both from here, so they have to survive until xu2.
    oMethod_ = R5.doVornExMethod(xu1.getExMethod());
    exObjectName_ = R5.doVornExObjectName(xu1.getExtObjectName());
    actIdRecord_ = memory.findRecord(spid_, index_);
    if (!actIdRecord_ || isGone(actIdRecord_->getIdStatus())) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    if (isRefused(AOType::AO_XUSE)) {
        return refuseRequest_;
    }
    // An expired identity is refused only by the older servers.
    if (!VornCoreMath::isUidValid(profileOf(*actIdRecord_)) && outVersion() <= 5) {
        statusVorn_ = VornReturnCode::VORN_RC_UI;
        return reply();
    }
    apType_ = profileOf(*actIdRecord_).getMethodIndex();
    requireVariant(apType_);
    // An extended use opens just like an ordinary opening. The reply of iu1 is computed and its
    // fields are copied into the Xu1R part.
    const auto opening = authMethod4_->iu1(*actIdRecord_);
    if (!opening || !opening->getIu1R()) {
        unsupported();
    }
    if (outVersion() >= 6) {
        extObjects_->evalSyncVornMaps(*this);
    }
    const Iu1RType& iu1r = *opening->getIu1R();
    auto part = std::make_shared<Xu1RType>();
    part->setStatusVorn(iu1r.getStatusVorn());
    part->setUid(iu1r.getUid());
    part->setRs2(iu1r.getRs2());
    part->setDhpuk1(iu1r.getDhpuk1());
    // The commitment belongs to this one variant. For the others the field stays unset.
    if (apType_ == APTypeName::AP_6_UKP3) {
        part->setVornCommit(iu1r.getVornCommit());
    }
    if (outVersion() >= 7) {
        part->setVornInputType(iu1r.getVornInputType());
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setXu1R(std::move(part));
    return request;
}

VornCoreEngine::Request VornCoreEngine::xu2(const KELMARresponse& response, bool prepareBindingVectors) {
    if (!response.getXu2()) {
        unsupported();
    }
    const Xu2Type& xu2 = *response.getXu2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    cleanActionParameters();
    const auto reply = [&] { return statusReply<Xu2RType>(getStatusVorn(), &KELMARrequest::setXu2R); };
    const OptChars stepSpid = R5.doVornSpId(xu2.getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    actIdRecord_ = memory.findRecord(stepSpid, index_);
    if (!actIdRecord_ || actIdRecord_->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    if (actIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        statusVorn_ = VornReturnCode::VUX_RC_LI;
        return reply();
    }
    if (!VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid())) {
        unsupported();
    }
    // The same flag goes into the check below, so that both know whether binding vectors take part
    // in this step.
    if (prepareBindingVectors) {
        prepareBinding(*actIdRecord_);
    }
    requireVariant(apType_);
    authMethod4_->xu2check(*actIdRecord_, response, prepareBindingVectors);
    doUpdateAllObjects(*actIdRecord_, nullptr, true, true);
    readVuxSwVersionName();
    RecordPtr working = VornCoreIdRecord::newIdRecord();
    // The loop runs over a copy, since the handlers called through dispatchXu2 receive the engine
    // that owns the input list.
    const ActionRecords received = allActionInputRecords_;
    for (std::size_t i = 0; i < received.size(); ++i) {
        // The last record that leads to an identity sets `working`. If none does, it remains the
        // empty record from above, so it is never null further down.
        if (const auto found = dispatchXu2(*received[i], i == 0, stepSpid)) {
            working = found;
        }
    }
    // A single failed record ends the step with a bare status. Nothing of what the other records
    // queued is sent.
    if (getStatusVorn() != VornReturnCode::VORN_RC_OK) {
        return reply();
    }
    // The link is made here, once, after all the records were visited. dispatchXu2 leaves the
    // method alone for that reason.
    if (!allActionInputRecords_.empty() &&
        getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actIdRecord_, *this, false);
    }
    if (const auto confirmation = localFactorMain_->getLfConfirmation()) {
        addActionOutputRecord(confirmation);
    }
    if (outVersion() >= 6) {
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    auto part = authMethod4_->xu2(*actIdRecord_, response, oMethod_);
    if (oType_ == EOPTypeName::EOP_TYPE_0_VORN_MGMT) {
        // Needs the result for the binding vector, which is why it stands after the message was
        // built and not among the handlers of the loop.
        if (oMethod_ == VornObjectMethod::VOM_SMS_PROOFING) {
            extObjects_->doSmsProofing2(*working, *this,
                                        authMethod4_->getAuthVectorResult(AuthVectorType::AUTH_VECTOR_ITEM_SMS_BINDING).get());
        }
    } else if (!isObjectType(oType_) && oType_ != EOPTypeName::EOP_TYPE_UNKNOWN) {
        unsupported();
    }
    // The second half of the message proofing gets the engine and can change the status after the
    // message was built, so the status in the message is written again.
    if (getStatusVorn() != VornReturnCode::VORN_RC_OK) {
        part->setStatusVorn(R5.doR5StatusVORN(getStatusVorn()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setXu2R(std::move(part));
    return request;
}

// One received action record of an extended use: finds the identity and the
// object it addresses, checks the right and runs the object's method. Returns
// the identity record it worked on, or none.
VornCoreEngine::RecordPtr VornCoreEngine::dispatchXu2(const VornCoreActionRecord& r, bool first,
                                                      const OptChars& stepSpid) {
    using E = EOPTypeName;
    using P = VornObjectParameter;
    // A record that names its object must name the one announced in xu1. Otherwise the user would
    // have agreed to one object and another would be used.
    if (r.isActionParameter(P::VO_PAR_OBJECT_NAME) && !VornCoreMath::isExObjectNameEqual(exObjectName_, r.getObjectName())) {
        unsupported();
    }
    EOPTypeName type = E::EOP_TYPE_UNKNOWN;
    if (r.isActionParameter(P::VO_PAR_OBJECT_TYPE)) {
        type = r.getObjectType();
        if (first) {
            oType_ = type;
        }
    }
    // The first record runs the method announced in xu1, the one the user was asked about. The
    // following records bring their own action.
    const VornObjectMethod method = first ? oMethod_ : r.getAction();
    VornCoreMemory& memory = vornCore_->getMemory();
    // A named owner leads straight to that identity. Otherwise the memory is searched for an
    // identity that has a fitting object.
    RecordPtr record = r.isActionParameter(P::VO_PAR_OBJECT_OWNER_NAME)
                           ? memory.findRecord(r.getObjectOwnerName(), index_)
                           : memory.findExtObjectRecord(exObjectName_, type, method, stepSpid, index_);
    exObjectIndex_ = VornCoreMath::findExtObject(exObjectName_, type, method, record.get());
    // A record without a type takes that of the object found: a built-in object counts as
    // management, any other has its type read from its profile.
    if (type == E::EOP_TYPE_UNKNOWN && record) {
        type = exObjectIndex_ == VornCoreMath::EXT_STATIC
                   ? EOPTypeName(E::EOP_TYPE_0_VORN_MGMT)
                   : VornCoreMath::getExtObjectType(record->getExtObjectProfile(exObjectIndex_).get());
    }
    newExtObject_ = false;
    bool skip = false;
    if (!record) {
        if (isObjectType(type)) {
            // An object that is to be created cannot be found yet, so the identity of the run
            // becomes its owner.
            if (method == VornObjectMethod::VOM_INIT) {
                record = actIdRecord_;
            } else if ((isSynchronisation(method) && method != VornObjectMethod::EOM_SYNCHRONIZE_DELETED_LF) ||
                       method == VornObjectMethod::VOM_SYNCHRONIZE_REVOKED_LF) {
                // There is nothing here to synchronise, which is no error.
                // EOM_SYNCHRONIZE_DELETED_LF is the exception and is reported as VORN_RC_NEO
                // below.
                skip = true;
            } else {
                statusVorn_ = VornReturnCode::VORN_RC_NEO;
            }
        } else if (type == E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO || type == E::IDO_TYPE_LOCAL_FACTOR_LINK ||
                   type == E::IDO_TYPE_XOBJECT_PARAMS) {
            skip = true;
        } else if (type == E::EOP_TYPE_UNKNOWN) {
            // Without a type and without an object only the first record and the synchronisations
            // may be passed over. A later record with another method must find its object.
            if (isSynchronisation(method) || first) {
                skip = true;
            } else {
                statusVorn_ = VornReturnCode::VORN_RC_NEO;
            }
        } else {
            unsupported();
        }
    }
    if (getStatusVorn() == VornReturnCode::VORN_RC_NEO || skip || !record) {
        return nullptr;
    }
    // A built-in object serves only the identity of the run's own provider;
    // another provider's identity needs the right granted to this one.
    const bool allowed = exObjectIndex_ == VornCoreMath::EXT_STATIC
                             ? VornCoreMath::isSpidEqual(spid_, record->getSpid())
                             : VornCoreMath::canMethodBeExecuted(spid_, method, *record, exObjectIndex_);
    if (!allowed) {
        statusVorn_ = VornReturnCode::VORN_RC_NER;
        // The record is returned although the right is missing. The status stops the run in xu2,
        // which answers with it once the loop is over.
        return record;
    }
    if (type == E::EOP_TYPE_UNKNOWN) {
        return record;
    }
    if (type == E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO || type == E::IDO_TYPE_LOCAL_FACTOR_LINK ||
        type == E::IDO_TYPE_XOBJECT_PARAMS) {
        unsupported();
    }
    // Left to xu2, which makes the link itself after the loop. A call here would run it a second
    // time.
    if (type == E::EOP_TYPE_0_VORN_MGMT && method == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        return record;
    }
    extObjects_->xu2(type, method, *record, *this);
    return record;
}

VornCoreEngine::Request VornCoreEngine::xuw(const KELMARresponse& response) {
    if (!actIdRecord_) {
        unsupported();
    }
    // Before the message is signed: the signature covers the status the message carries.
    if (getStatusVorn() == VornReturnCode::VORN_RC_UNKNOWN) {
        statusVorn_ = VornReturnCode::VORN_RC_OK;
    }
    auto part = authMethod4_->xuw(*actIdRecord_, response);
    // Set when a handler has made a new object in this round. The message gets a copy of it, so
    // later changes to exObject_ do not reach a message already built.
    if (newExtObject_) {
        part->setExtObject(std::make_shared<ExtObjectType>(exObject_));
    }
    part->setStatusVorn(R5.doR5StatusVORN(getStatusVorn()));
    auto request = std::make_shared<KELMARrequest>();
    request->setXuw(std::move(part));
    // A wait message without the authentication id could not be matched to its run, so a missing
    // id throws.
    if (!vornCore_->getAuthId()) {
        unsupported();
    }
    request->setAuthId(R5.doR5Authid(vornCore_->getAuthId()));
    return request;
}

VornCoreEngine::Request VornCoreEngine::xuwr(const KELMARresponse& response) {
    if (!response.getXuwr() || !actIdRecord_) {
        unsupported();
    }
    cleanActionParameters();
    inputAuthVector_ = AuthVectors();
    authMethod4_->xuwrCheck(*actIdRecord_, response);
    // Only a run that waits for something has a waiting control. Its object type and method lead
    // the server's answer to the handler that opened the wait.
    if (waitingControl_) {
        extObjects_->xuwr(waitingControl_->getPersonalObjectType(), waitingControl_->getPersonalObjectMethod(),
                          *actIdRecord_, *this, response);
    }
    // A null result means that the waiting goes on and the caller has no closing message to send.
    // Any other status is sent to the server in a last message.
    if (continuesWaiting(getStatusVorn())) {
        confirmSwUpgrade(*actSecIdRecord_);
        return nullptr;
    }
    auto part = std::make_shared<XuwType>();
    part->setStatusVorn(R5.doR5StatusVORN(getStatusVorn()));
    auto request = std::make_shared<KELMARrequest>();
    request->setXuw(std::move(part));
    return request;
}

// ------------------------------------------------------------------ secondary exchange

VornCoreEngine::Request VornCoreEngine::sx1r(const KELMARresponse& response) {
    if (!response.getSx1R()) {
        unsupported();
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    if (!VornCoreMath::isR3InterfaceVersionValid(R5.doVornVersion(response.getVersion()))) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return R5.doErrorMessage(getStatusVorn());
    }
    // The secondary provider is kept apart from spid_, so the primary identity of the run stays
    // available next to it.
    secSpid_ = R5.doVornSpId(response.getSx1R()->getSpId());
    actSecIdRecord_ = vornCore_->getMemory().findRecord(secSpid_, index_);
    if (!actSecIdRecord_) {
        statusVorn_ = VornReturnCode::VORN_RC_USSP;
        // The pointer is given an empty record instead of null, because getSecondaryLF and
        // setFinalGuiSignals use it without expecting a missing one.
        actSecIdRecord_ = VornCoreIdRecord::newIdRecord();
        return statusReply<Sx2Type>(getStatusVorn(), &KELMARrequest::setSx2);
    }
    // An expired identity still serves a current primary run talking to an older secondary server.
    const bool expiredAllowed = outVersion() >= 6 && vornCore_->getSecondaryOutVersion() < 6;
    if (!VornCoreMath::isUidValid(profileOf(*actSecIdRecord_)) && !expiredAllowed) {
        statusVorn_ = VornReturnCode::VORN_RC_UI;
        return R5.doErrorMessage(getStatusVorn());
    }
    // From here on apType_ is the variant of the secondary identity, which the later steps of this
    // exchange rely on.
    apType_ = profileOf(*actSecIdRecord_).getMethodIndex();
    requireVariant(apType_);
    auto request = authMethod4_->sx1r(*actSecIdRecord_);
    if (!request || !request->getSx2()) {
        unsupported();
    }
    return request;
}

VornCoreEngine::Request VornCoreEngine::sx2r(const KELMARresponse& response, bool dynamicAnticopy) {
    using E = EOPTypeName;
    using M = VornObjectMethod;
    if (!response.getSx2R()) {
        unsupported();
    }
    if (!VornCoreMath::isSpidEqual(secSpid_, R5.doVornSpId(response.getSx2R()->getSpId()))) {
        unsupported();
    }
    // The identity must be switched on. The empty record left by sx1r for an unknown provider is
    // meant to fail here as well, with the same status.
    if (!actSecIdRecord_ || actSecIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        statusVorn_ = VornReturnCode::VORN_RC_USSP;
        return statusReply<Sx3Type>(getStatusVorn(), &KELMARrequest::setSx3);
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    inputAuthVector_ = AuthVectors();
    requireVariant(apType_);
    authMethod4_->sx2rCheck(*actSecIdRecord_, response, "SX");
    // With `primary` false the received records are also copied into the secondary list. The last
    // argument decides whether the objects of this identity are updated at all.
    doUpdateAllObjects(*actSecIdRecord_, nullptr, false, secondaryUpdate_);
    // oType_ and oMethod_ come from the primary run. They tell which kind of link this secondary
    // exchange was opened for.
    if (oType_ == E::EOP_TYPE_0_VORN_MGMT) {
        if (oMethod_ == M::VOM_IDENTITY_LINK || oMethod_ == M::VOM_ONE_TIME_LINK) {
            extObjects_->secondaryLink(*this, true);
        } else if (oMethod_ == M::VOM_REPLICA_IDENTITY_LINK) {
            extObjects_->secondaryLink(*this, false);
        }
    }
    // The secondary server's index decides here, not the primary one's, because this message goes
    // to the secondary server.
    if (vornCore_->getSecondaryOutVersion() >= 6) {
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    if (!allActionInputRecords_.empty() && getActionInputRecord()->getAction() == M::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actSecIdRecord_, *this, false);
    }
    auto request = authMethod4_->sx2r(*actSecIdRecord_, response, "SX", dynamicAnticopy);
    const auto input = getActionInputRecord();
    // Both statuses have to be present: a replica reported with VORN_RC_REP and a local factor
    // synchronisation that ended well. The test for an empty record comes first, since a parameter
    // added to a fresh record would be lost.
    if (!input->isClearEmpty() && input->isActionParameter(VornObjectParameter::VOMP_R_STATUS) &&
        input->getExObjectStatus(VornObjectParameter::VOMP_R_STATUS) == VornReturnCode::VORN_RC_REP &&
        input->isActionParameter(VornObjectParameter::VOMP_SYNC_LF_STATUS) &&
        input->getExObjectStatus(VornObjectParameter::VOMP_SYNC_LF_STATUS) == VornReturnCode::VORN_RC_OK) {
        input->addActionParameter(VornObjectParameter::VO_PAR_WAITING_MESSAGE,
                                  std::string(*WaitMessage(WaitMessage::WAIT_MESSAGE_XW).getValue()));
        if (actIdRecord_) {
            extObjects_->verifyLocalFactorWithInit1(*actIdRecord_, *this, false);
        }
        extObjects_->setCentralReplica(true);
        // Only the first half of the verification runs now. The pair queued here lets aok run the
        // second half, and sx3r looks at the flag that is set with it.
        setAokPosponedExtObject(E::EOP_TYPE_0_VORN_MGMT, M::VOM_INIT);
    }
    return request;
}

void VornCoreEngine::sx3r(const KELMARresponse& response) {
    if (!response.getSx3R() || !actSecIdRecord_) {
        unsupported();
    }
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    cleanActionParameters();
    inputAuthVector_ = AuthVectors();
    requireVariant(apType_);
    authMethod4_->sx3r(*actSecIdRecord_, *vornCore_, response);
    readVuxSwVersionName();
    confirmSwUpgrade(*actSecIdRecord_);
    // A session key that is not genuine ends the exchange as an error: no key,
    // no return name for the caller.
    if (authMethod4_->secondaryCheckFailed()) {
        statusVorn_ = VornReturnCode::VORN_RC_ERR;
    } else {
        readSecondaryVornReturnName();
    }
    // Runs the second half of what sx2r began. It needs the primary identity, so an exchange
    // without one passes over it.
    if (aokPosponedExtObject_ && actIdRecord_) {
        extObjects_->verifyLocalFactorWithInit2(*actIdRecord_, *this);
    }
    clearExObjectTemporaryFlags();
}

VornCoreEngine::Request VornCoreEngine::sxw(const KELMARresponse& previous) {
    if (!actSecIdRecord_) {
        unsupported();
    }
    auto request = authMethod4_->sxw(*actSecIdRecord_, previous);
    // The secondary connection has an authentication id of its own. The primary one would point
    // the wait message to the wrong run.
    request->setAuthId(R5.doR5Authid(vornCore_->getAuthId2()));
    return request;
}

void VornCoreEngine::sxwr(const KELMARresponse& response) {
    if (!response.getSxwr() || !actSecIdRecord_) {
        unsupported();
    }
    cleanActionParameters();
    inputAuthVector_ = AuthVectors();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    authMethod4_->sxwrCheck(*actSecIdRecord_, response);
    // Follows the same rule as sx3r: a failed check ends in an error status, and the return name
    // in the message is not read.
    if (authMethod4_->secondaryCheckFailed()) {
        statusVorn_ = VornReturnCode::VORN_RC_ERR;
    } else {
        readSecondaryVornReturnName();
    }
}

void VornCoreEngine::readSecondaryVornReturnName() {
    // The first record that carries the name decides. Without one the core keeps the name it had.
    for (const auto& record : allActionInputRecords_) {
        if (record && record->isActionParameter(VornObjectParameter::VOMP_SECONDARY_VORN_RETURN_NAME)) {
            vornCore_->setSecondaryVornReturnName(
                record->getCharActionParameter(VornObjectParameter::VOMP_SECONDARY_VORN_RETURN_NAME));
            return;
        }
    }
}


}  // namespace vorn
