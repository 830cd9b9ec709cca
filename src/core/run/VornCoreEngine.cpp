// VornCoreEngine: the run's state, the user's screening of an action, the run's messages and final signals.
#include "core/run/VornCoreEngine.h"

#include "core/VornCoreChars.h"
#include "core/run/VornCoreEngineInternal.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "crypto/ProtocolLabels.h"
#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/client/ReplicaType.h"
#include "vocabulary/client/VornInputType.h"

namespace vorn {

using namespace engine_detail;

namespace {

// Copies just the characters, so a label turns into bytes with no closing zero, and an empty text
// into an empty array.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The engine of every run.
class EngineFactory : public VornCoreRunEngine::Factory {
public:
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
    // The protocol is handed this engine while extObjects_ and localFactorMain_ are still null, so
    // its constructor must not reach for either. The fields of the initializer list, such as the
    // records, are ready by now.
    authProtocol_ = std::make_unique<VornCoreAuthProtocol>(*this);
    extObjects_ = VornCoreExtObjectHandlers::get()->newObjectPort();
    localFactorMain_ =
        VornCoreLocalFactorPort::create(core, core.getMemory().findLFUser(index), index, core.getVornCoreEnv());
}

namespace {

// The input vectors carry the launch text's binding key and values made of
// it: the ones no one else holds are wiped as they go.
void wipeValues(VornCoreEngine::AuthVectors& vectors) {
    // A use count of 1 means this list is the last holder, so the value is wiped. With a count of
    // 2 someone else may still read it, and just this list's reference is dropped. Null entries
    // and vectors without a value are passed over.
    for (const auto& vector : vectors) {
        if (vector && vector.use_count() == 1 && vector->getAuthValue()) {
            SecureBytes::wipe(*vector->getAuthValue());
        }
    }
    // Has to come after the loop: once the list lets go of a vector, its bytes can no longer be
    // reached for wiping.
    vectors.clear();
}

}  // namespace

// Freeing memory does not clear it, so the key and the input values are overwritten here, before
// the members themselves are destroyed.
VornCoreEngine::~VornCoreEngine() {
    if (primarySessionKey_) {
        SecureBytes::wipe(*primarySessionKey_);
    }
    wipeValues(inputAuthVector_);
}

// Puts the factory into the shared ref, through which engines are then made; the factory has no
// state, so one const object serves every run.
void VornCoreEngine::install() { VornCoreRunEngine::ref.set(std::make_shared<const EngineFactory>()); }

// The bytes are built on the first call and live until the program ends, so the returned reference
// may be kept.
const Bytes& VornCoreEngine::hwCheckLabel() {
    static const Bytes label = bytesOf(ProtocolLabels::HW_CHECK_IV_SECRET);
    return label;
}

const Bytes& VornCoreEngine::offLineLabel() {
    static const Bytes label = bytesOf(ProtocolLabels::OFF_LINE_IV_SECRET);
    return label;
}

VornCoreMemory& VornCoreEngine::getCoreMemory() { return vornCore_->getMemory(); }

std::int32_t VornCoreEngine::outVersion() const { return vornCore_->getOutVersion(); }

VornReturnCode VornCoreEngine::getStatusVorn() const { return statusVorn_.value_or(VornReturnCode::VORN_RC_UNKNOWN); }

// Counts as consent given beforehand: 1 is the one answer isRefused accepts, so its next call
// passes without a dialog, unless the store is in standby mode.
void VornCoreEngine::setAsked() {
    asked_ = true;
    askedResult_ = 1;
}

// Forgets the answer, so that the next isRefused puts the question to the user again.
void VornCoreEngine::resetAsked() {
    asked_ = false;
    askedResult_ = 0;
}

// The old key is wiped first, as assigning over it could leave its bytes behind in freed memory.
// The argument must not be this engine's own field, which would be wiped before it is copied. An
// empty argument just removes the key.
void VornCoreEngine::setPrimarySessionKey(const OptBytes& key) {
    if (primarySessionKey_) {
        SecureBytes::wipe(*primarySessionKey_);
    }
    primarySessionKey_ = key;
}

void VornCoreEngine::addReferenceAuthVector(std::shared_ptr<VornCoreAuthVector> v) {
    if (v) {
        referenceAuthVector_.push_back(std::move(v));
    }
}

// No list leaves the earlier results in place, while an empty list replaces them with nothing.
void VornCoreEngine::setAuthVectorResult(std::optional<std::vector<std::shared_ptr<VornCoreAuthVectorResult>>> list) {
    if (list) {
        authVectorResult_ = std::move(*list);
    }
}

// Returns the first entry of the type when several match, and null when none does, so callers have
// to test the result.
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

void VornCoreEngine::cleanInputAuthVector() { wipeValues(inputAuthVector_); }

// The caller gets the listed record itself, so what it writes goes out with the list. The
// reference holds only while the record does: clearing or replacing the list may end it.
VornCoreActionRecord& VornCoreEngine::getActionOutputRecord() {
    if (allActionOutputRecords_.empty()) {
        allActionOutputRecords_.push_back(std::make_shared<VornCoreActionRecord>());
    }
    return *allActionOutputRecords_.front();
}

void VornCoreEngine::setActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) {
    allActionOutputRecords_.clear();
    allActionOutputRecords_.push_back(std::move(record));
}

// Null records and those that report themselves clear-empty are dropped, so the list grows only by
// records with something to send.
void VornCoreEngine::addActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) {
    if (record && !record->isClearEmpty()) {
        allActionOutputRecords_.push_back(std::move(record));
    }
}

// A null first entry counts as no record at all. Changes made to the fresh record are lost, since
// the next call makes another one.
std::shared_ptr<VornCoreActionRecord> VornCoreEngine::getActionInputRecord() const {
    if (allActionInputRecords_.empty() || !allActionInputRecords_.front()) {
        return std::make_shared<VornCoreActionRecord>();
    }
    return allActionInputRecords_.front();
}

// Replaces the whole list, however many records had been received. A null argument leaves one null
// entry, which getActionInputRecord then reads as missing.
void VornCoreEngine::setActionInputRecord(std::shared_ptr<VornCoreActionRecord> record) {
    allActionInputRecords_.clear();
    allActionInputRecords_.push_back(std::move(record));
}

// Empties the plain and the encrypted lists of both directions together, so that none is left
// describing an earlier action. allSecActionInputRecords_ is not touched.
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

// No value gives no result, before the variant is even looked at. Otherwise the value is worked on
// under the profile of actSecIdRecord_, which must not be null here.
OptBytes VornCoreEngine::getSecondaryLF(const OptBytes& value) {
    if (!value) {
        return std::nullopt;
    }
    requireVariant(apType_);
    return authProtocol_->getSecondaryLF(value, profileOf(*actSecIdRecord_));
}

std::optional<std::string> VornCoreEngine::spidText() const { return VornCoreChars::toUtf8(spid_); }

// ------------------------------------------------------------------ screening, messages, final signals

std::optional<VornCoreMessageCode> VornCoreEngine::convertVornMessage(std::optional<VornReturnCode> code) {
    using RetCode = VornReturnCode;
    using MsgCode = VornCoreMessageCode;
    // The one case with an empty result: the run has no status yet, and the caller picks its own
    // default.
    if (!code) {
        return std::nullopt;
    }
    switch (code->id()) {
        case RetCode::VORN_RC_OK: return MsgCode::OK;
        case RetCode::VORN_RC_USP: return MsgCode::UNKNOWN_SERVICE_PROVIDER;
        case RetCode::VORN_RC_NAU: return MsgCode::NOT_ACCPTED_BY_USER;
        case RetCode::VORN_RC_UI: return MsgCode::UNVALID_ID;
        case RetCode::VUX_RC_LI: return MsgCode::LOCKED_ID;
        case RetCode::VUX_RC_PTO: return MsgCode::PROCESS_TIMEOUT;
        case RetCode::VORN_RC_NTE: return MsgCode::NETWORK_ERROR;
        case RetCode::VORN_RC_SUV:
        case RetCode::VORN_RC_SPE: return MsgCode::SECONDARY_VORN_ERROR;
        case RetCode::VORN_RC_DR: return MsgCode::DUPLICATE_REPLICA;
        case RetCode::VORN_RC_EOP:
        case RetCode::VORN_RC_URM: return MsgCode::UNSUPPORTED_REPLICA_MODE;
        case RetCode::VORN_RC_RHE: return MsgCode::REPLICA_HOMEVUX_ERROR;
        case RetCode::VORN_RC_GRR: return MsgCode::GLOBAL_REPLICA_REQUIRED;
        case RetCode::VORN_RC_DGR: return MsgCode::DUPLICIT_IDENTITY_GLOBAL_REPLICA_REQUIRED;
        case RetCode::VORN_RC_UTR: return MsgCode::UNTRUSTED_REPLICA;
        case RetCode::VORN_RC_REV: return MsgCode::REPLICA_VERIFICATION;
        case RetCode::VUX_RC_MET: return MsgCode::MEETING_ROOM_ENTER_TIMEOUT;
        case RetCode::VUX_RC_MCT: return MsgCode::MEETING_ROOM_CONFIRM_TIMEOUT;
        case RetCode::VORN_RC_USSP: return MsgCode::UNKNOWN_SECONDARY_SERVICE_PROVIDER;
        case RetCode::VORN_RC_SCE: return MsgCode::SECONDARY_COMMUNICATION_ERROR;
        case RetCode::VUX_RC_UMR: return MsgCode::UNKNOWN_MEETING_ROOM;
        case RetCode::VUX_RC_CMR: return MsgCode::CLOSED_MEETING_ROOM;
        case RetCode::VUX_RC_DMR: return MsgCode::DUPLICIT_MEETING_ROOM;
        case RetCode::VUX_RC_CTO: return MsgCode::COMMUNICATION_TIME_OUT;
        case RetCode::VORN_RC_DI: return MsgCode::DUPLICIT_IDENTITY;
        case RetCode::VUX_RC_UU: return MsgCode::UNKNOWN_USER;
        case RetCode::VORN_RC_MI: return MsgCode::MISSING_IDENTITY;
        // Codes without a case of their own end here. VORN_RC_UNKNOWN is one of them, so an
        // unknown status reads as a general error.
        default: return MsgCode::KO;
    }
}

VornCoreMessageCode VornCoreEngine::getVornMessage() const {
    // A failure the run knows more of says so, in place of the general
    // error or of a refusal (one a link's other side made).
    const VornCoreMessageCode message = convertVornMessage(statusVorn_).value_or(VornCoreMessageCode::KO);
    // With VORN_RC_NTE the message is NETWORK_ERROR and failureMessage_ is ignored. With no
    // status, or with VORN_RC_NAU, the failure message wins if one was set; otherwise KO or
    // NOT_ACCPTED_BY_USER stands.
    const bool general = message == VornCoreMessageCode::KO || message == VornCoreMessageCode::NOT_ACCPTED_BY_USER;
    return general && failureMessage_ ? *failureMessage_ : message;
}

// Returns true when the action must not go on, and then leaves VORN_RC_NAU as the status and a
// finished reply in refuseRequest_. On false, neither has been changed.
bool VornCoreEngine::isRefused(AOType type) {
    using AoType = AOType;
    std::int32_t answer = asked_ ? askedResult_ : 0;
    // Standby mode refuses without a dialog and overrides even an earlier consent. asked_ stays as
    // it was, so the question can still be put once standby ends.
    const bool standby = vornCore_->getStore().isStandbyMode();
    if (!standby && !asked_) {
        switch (type.id()) {
            case AoType::AO_INIT:
            case AoType::AO_OPEN:
            case AoType::AO_CHANGE:
            case AoType::AO_DELETE:
            case AoType::AO_RECHANGE:
                answer = vornCore_->getIO().verifyAction(type, VornObjectMethod::VOM_UNKNOWN, spid_, index_);
                break;
            // The only type for which the object method is passed to the user's dialog, so
            // setoMethod has to come before this call.
            case AoType::AO_XUSE:
                answer = vornCore_->getIO().verifyAction(type, oMethod_, spid_, index_);
                break;
            case AoType::AO_REINIT:
                // The re-init removes this server from the factors (ri3): the code goes with it
                // where no other server holds it.
                vornCore_->getIO().displayReinitWarning(localFactorMain_ &&
                                                        localFactorMain_->isPersonalFactorOnlyAt(spid_));
                answer = vornCore_->getIO().verifyAction(type, VornObjectMethod::VOM_UNKNOWN, spid_, index_);
                break;
            default:
                unsupported();
        }
        // The answer is stored without its type: a later call reuses it, for whatever action,
        // until resetAsked.
        asked_ = true;
        askedResult_ = answer;
    }
    if (!standby && answer == 1) {
        return false;
    }
    statusVorn_ = VornReturnCode::VORN_RC_NAU;
    const std::string status = R5.doR5StatusVORN(*statusVorn_);
    // The input type is sent from out version 7 on; at version 6 the value stays empty and the
    // lambda below leaves that field unset.
    const std::optional<std::string> input = outVersion() >= 7
                                                 ? R5.doR5VornInputType(vornCore_->getInputType())
                                                 : std::optional<std::string>();
    // Each action answers in a message part of its own class, so the part and the matching setter
    // of KELMARrequest come in as arguments. A new request is made each time, so nothing of an
    // earlier refusal is sent along.
    auto refusing = [&](auto part, auto set) {
        part->setStatusVorn(status);
        if (input) {
            part->setVornInputType(input);
        }
        refuseRequest_ = std::make_shared<KELMARrequest>();
        (refuseRequest_.get()->*set)(std::move(part));
    };
    switch (type.id()) {
        case AoType::AO_INIT: refusing(std::make_shared<Ii1RType>(), &KELMARrequest::setIi1R); break;
        case AoType::AO_OPEN: refusing(std::make_shared<Iu1RType>(), &KELMARrequest::setIu1R); break;
        case AoType::AO_CHANGE: refusing(std::make_shared<Ic1RType>(), &KELMARrequest::setIc1R); break;
        case AoType::AO_DELETE: refusing(std::make_shared<Ie1RType>(), &KELMARrequest::setIe1R); break;
        case AoType::AO_RECHANGE: refusing(std::make_shared<Rc1RType>(), &KELMARrequest::setRc1R); break;
        case AoType::AO_XUSE: refusing(std::make_shared<Xu1RType>(), &KELMARrequest::setXu1R); break;
        case AoType::AO_REINIT: refusing(std::make_shared<Ri1RType>(), &KELMARrequest::setRi1R); break;
        // Reached by an unlisted type when the first switch was skipped, that is in standby mode
        // or with an answer already stored.
        default: unsupported();
    }
    return true;
}

// Needs encryption and a place other than the home one; after that, either the local secondary
// replica type or a personal factor for spid_ is enough.
bool VornCoreEngine::isReplicaDuplicity() {
    VornCoreLocalFactorPort& lf = *localFactorMain_;
    return lf.isVornEncryption() && !lf.isHomeVux() &&
           (lf.getReplicaType() == ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN || lf.isPersonalFactor(spid_));
}

// The argument only decides whether the orange mark is looked up. The message comes from
// statusVorn_ through getVornMessage, so the status has to be set before this call.
void VornCoreEngine::setFinalGuiSignals(VornReturnCode status) {
    const OptChars spid = spid_ ? spid_ : secSpid_;
    bool orange = false;
    if (status == VornReturnCode::VORN_RC_OK) {
        const VornCoreIdRecord* record = nullptr;
        // The constructor makes idBuffer_ without an identity, so it counts only once it has a
        // spid. Next comes actIdRecord_, if set, and last actSecIdRecord_.
        if (idBuffer_ && idBuffer_->getSpid()) {
            record = idBuffer_.get();
        } else if (actIdRecord_) {
            record = actIdRecord_.get();
        } else {
            record = actSecIdRecord_.get();
        }
        // A record without a security profile gives no orange mark, and neither does any status
        // but VORN_RC_OK.
        orange = record != nullptr && record->getSecurityProfile() &&
                 VornCoreMath::isUidOrange(*record->getSecurityProfile());
    }
    // A run started from the internal browser gets no finish signal from here.
    if (vornCore_->getInputType() != VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER) {
        vornCore_->getIO().finishAuthentication(getVornMessage(), orange, spid, vornCore_->getGuiControl(), index_);
    }
}

}  // namespace vorn
