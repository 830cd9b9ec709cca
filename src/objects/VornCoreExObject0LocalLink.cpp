/*
 * Runs a local link between two parties as a state machine: each answer is read from the engine's
 * input record, the reply goes into its output record, and state_ picks the step that reads the
 * next answer. The side that opens the link is called step by step and returns between answers,
 * while the side that joins with a received secret runs its own loops over a nested core. Both
 * sides derive the same room id and digests from linkSecret_ and prove them through the
 * anti-attack items before factors are verified across the link. action_ holds the direction and
 * selects the branch inside the later steps, and linkStatus_ carries a redirection or the outcome
 * of the joining side back to the caller. Steps that begin with require() throw when they are
 * called in another state, so the order of calls is checked at run time.
 */
#include "objects/VornCoreExObject0LocalLink.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "core/VornCoreActionRecord.h"
#include "core/VornCoreDecimal.h"
#include "core/VornCoreEnginePort.h"
#include "core/VornCoreExtObjectProfile.h"
#include "core/VornCoreExtObjectRecord.h"
#include "core/VornCoreIdRecord.h"
#include "core/VornCoreInput.h"
#include "core/VornCoreIOEnv.h"
#include "core/VornCoreLocalFactorPort.h"
#include "core/VornCoreLocalServer.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreMemory.h"
#include "core/VornCoreR5Convertor.h"
#include "core/VornCoreRunEngine.h"
#include "core/VornCoreRunPort.h"
#include "core/VornCoreSecurityProfile.h"
#include "core/VornCoreWaitControlRecord.h"
#include "core/VornCoreAuthVectorResult.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/Base64.h"
#include "foundation/NumberFormatException.h"
#include "objects/VornCoreExObject0.h"
#include "objects/VornCoreExObjectSet.h"
#include "objects/VornCoreLocalLinkRules.h"
#include "platform/Clock.h"
#include "platform/SleepInterrupt.h"
#include "platform/Sleeper.h"
#include "platform/ThreadSleeper.h"
#include "protocol/messages/LocalRequestType.h"
#include "transport/ServerUrl.h"
#include "vocabulary/AsciiCase.h"
#include "vocabulary/AuthVectorType.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/EOPTypeName.h"
#include "vocabulary/HomeVuxMode.h"
#include "vocabulary/LCParamName.h"
#include "vocabulary/UnsupportedOperationException.h"
#include "vocabulary/VornCoreMessageCode.h"
#include "vocabulary/WaitMessage.h"

namespace vorn {

namespace {

using E = EOPTypeName;
using M = VornObjectMethod;
using P = VornObjectParameter;
using RC = VornReturnCode;
using S = VornObjectInternalStatus;
using Rules = VornCoreLocalLinkRules;
using Msg = VornCoreMessageCode;

// The result of findMgmt that means the identity has no object for a method. findOrCreate adds one
// when it sees this value, while the verification steps skip their factor work.
constexpr std::int32_t NOT_CREATED = VornCoreMath::EXT_STATIC;

// The single exit for refused input and for states that must not occur. Being noreturn, it lets
// requireText dereference after the check and lets a switch end in it without a return value. The
// message is the same for each refusal, so a caller cannot tell from it which check failed.
[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

// Told apart by message and not by type: updateOtherLocalReplica throws the same exception class
// that unsupported() does, and just the text separates a failed call to another server from a
// refused input. Changing the thrown text there would turn an SCE status into an exception that
// leaves the step.
bool isSecondaryCommunicationError(const Exception& error) {
    return error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR);
}

// A copy of a link value that is wiped when it goes out of scope.
class Exposed {
public:
    // Takes the bytes by value and moves them in, so the wipe at the end reaches the very buffer
    // the caller handed over, while the SecureBytes field it was copied from stays as it is.
    explicit Exposed(OptBytes bytes) : bytes_(std::move(bytes)) {}
    // The wipe also runs when a step throws, which unsupported() does often. This is why callers
    // open small blocks around an Exposed: the plain bytes then go as soon as the one call that
    // needs them has returned.
    ~Exposed() {
        if (bytes_) {
            SecureBytes::wipe(*bytes_);
        }
    }
    // Not copyable, so that one object stands for one plain buffer and no further copy of a secret
    // arises by passing it around.
    Exposed(const Exposed&) = delete;
    Exposed& operator=(const Exposed&) = delete;
    // The reference points into this object, so it must not be kept past it. Callers therefore
    // give the Exposed a name and use get() within the same block.
    const OptBytes& get() const { return bytes_; }

private:
    OptBytes bytes_;
};

// Moves the buffer on rather than copying it, and keeps an absent value absent instead of making
// it an empty one. Later tests such as the one on linkSecret_ rely on that difference.
std::optional<SecureBytes> secure(OptBytes bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    return SecureBytes(std::move(*bytes));
}

// Runs the given read and turns a malformed number into the common refusal, so a bad number in a
// message fails in the same way as a missing setting. Exceptions of other types pass through
// unchanged.
template <class Read>
auto readNumber(Read read) {
    try {
        return read();
    } catch (const NumberFormatException&) {
        unsupported();
    }
}

std::int32_t intOf(const VornCoreActionRecord& record, P name) {
    return readNumber([&] { return record.getIntegerActionParameter(name); });
}

// Gives an empty record where the engine has none, so that callers can dereference the result
// without a null test. Such a record answers no to a parameter test and reads as having no
// parameters.
std::shared_ptr<VornCoreActionRecord> inputOf(VornCoreEnginePort& engine) {
    auto record = engine.getActionInputRecord();
    return record ? record : std::make_shared<VornCoreActionRecord>();
}

bool hasParameters(const VornCoreActionRecord& record) { return !record.isClearEmpty(); }

// The peer status of an answer: UNKNOWN without a status parameter.
RC statusOf(const VornCoreActionRecord& record) {
    // Tested first, so that getExObjectStatus is asked just for a parameter that is there.
    if (!record.isActionParameter(P::VOMP_R_STATUS)) {
        return RC::VORN_RC_UNKNOWN;
    }
    return record.getExObjectStatus(P::VOMP_R_STATUS);
}

bool isOneOf(RC code, std::initializer_list<RC::Id> codes) {
    for (const auto c : codes) {
        if (code == c) {
            return true;
        }
    }
    return false;
}

bool isOneOf(P value, std::initializer_list<P::Id> values) {
    for (const auto v : values) {
        if (value == v) {
            return true;
        }
    }
    return false;
}

// Covers three directions. The two HOME_IMPLICIT values belong neither here nor to
// isSecondaryDirection, though isReplicaValue accepts them. With action_ at
// VOMP_HOME_IMPLICIT_PRIMARY_REPLICA the wait switch therefore sees both primary and secondary as
// false.
bool isPrimaryDirection(P action) {
    return isOneOf(action, {P::VOMP_PRIMARY_REPLICA, P::VOMP_PRIMARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY});
}

bool isSecondaryDirection(P action) {
    return isOneOf(action, {P::VOMP_SECONDARY_REPLICA, P::VOMP_SECONDARY_VERIFICATION, P::VOMP_SECONDARY_RECOVERY});
}

// The object type is fixed, so the method alone tells the link's objects apart. The result may be
// NOT_CREATED and has to be compared before it is used as a real position.
std::int32_t findMgmt(const VornCoreIdRecord& record, M method) {
    return VornCoreMath::findExtObject(std::nullopt, E::EOP_TYPE_0_VORN_MGMT, method, &record);
}

// The identity's management-object record, added with its profile when the identity has none yet.
std::int32_t findOrCreate(VornCoreIdRecord& record, M method) {
    // The added pair is a blank object record and a profile that carries just the type. The
    // position is looked up again after the adding instead of being assumed to be the last one.
    std::int32_t index = findMgmt(record, method);
    if (index == NOT_CREATED) {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        record.addExObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::move(profile));
        index = findMgmt(record, method);
    }
    return index;
}

// Both ends are included: with a last index of 2 the positions 0, 1 and 2 pass, and with a last
// index below 0 none does.
bool isPosition(std::int32_t index, const VornCoreIdRecord& record) {
    return index >= 0 && index <= record.getLastExtObjectIndex();
}

// A null record or a position out of range gives null and no exception. takeLockSettings and
// takeAlgorithmSettings accept that null and then do nothing, so callers pass the result on
// untested.
std::shared_ptr<VornCoreExtObjectProfile> profileAt(const VornCoreIdRecord* record, std::int32_t index) {
    return record && isPosition(index, *record) ? record->getExtObjectProfile(index) : nullptr;
}

// As with profileAt, a position out of range gives null, and the callers hand that null to
// updateLfWithLink as it is.
std::shared_ptr<VornCoreExtObjectRecord> objectAt(const VornCoreIdRecord& record, std::int32_t index) {
    return isPosition(index, record) ? record.getExtObjectRecord(index) : nullptr;
}

// Needs a record that a shared_ptr already owns; for one created on the stack shared_from_this
// would throw std::bad_weak_ptr.
std::shared_ptr<VornCoreIdRecord> shared(VornCoreIdRecord& record) { return record.shared_from_this(); }

VornCoreRunEngine& runEngine(VornCoreEnginePort& engine) { return engine.getVornCore().getEngine(); }

VornCoreIOEnv& io(VornCoreEnginePort& engine) { return engine.getVornCore().getIO(); }

// The installed sleeper is asked for on each call, so a replacement takes effect at the next
// pause. The thread sleeper is built once and serves whenever none is installed.
std::shared_ptr<Sleeper> sleeper() {
    static const auto thread = std::make_shared<ThreadSleeper>();
    auto installed = VornCoreMath::sleeper.get();
    return installed ? installed : thread;
}

// The lock and buffer settings of a request, each only when present.
void takeLockSettings(const VornCoreActionRecord& input, VornCoreExtObjectProfile* profile) {
    // Without a profile the settings are dropped silently, since there is no object to keep them
    // and the link can go on without them.
    if (profile == nullptr) {
        return;
    }
    if (input.isActionParameter(P::VO_PROF_LF_LOCK_DELAY)) {
        profile->setLfLockDelay(intOf(input, P::VO_PROF_LF_LOCK_DELAY));
    }
    if (input.isActionParameter(P::VO_PROF_LF_LOCK_BUNDLE_COUNT)) {
        profile->setLfLockBundleCount(intOf(input, P::VO_PROF_LF_LOCK_BUNDLE_COUNT));
    }
    if (input.isActionParameter(P::VO_PROF_LF_BUFFER_TIME)) {
        profile->setLfBufferTime(intOf(input, P::VO_PROF_LF_BUFFER_TIME));
    }
    if (input.isActionParameter(P::VO_PROF_LF_BUFFER_REFRESH_ENABLED)) {
        profile->setLocalFactorBufferRefreshEnabled(input.getBooleanActionParameter(P::VO_PROF_LF_BUFFER_REFRESH_ENABLED));
    }
}

// The initial factor's reference ids, the reference status.
void takeReferenceSettings(const VornCoreActionRecord& input, VornCoreEnginePort& engine) {
    // One parameter carries two things: its text names the factor the ids belong to, and its
    // secondary values are the ids. A missing list counts as an empty one and is still handed
    // over, so it replaces what was set before. An item that is neither of the two factors is
    // passed over.
    if (input.isActionParameter(P::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        const AuthVectorType item = AuthVectorType::create(input.getStringActionParameter(P::VOMP_SYNC_LF_INIT_REFERENCE_ID));
        const auto ids = readNumber([&] {
            return input.getIntListActionSecondaryParameters(P::VOMP_SYNC_LF_INIT_REFERENCE_ID)
                .value_or(std::vector<std::int32_t>{});
        });
        if (item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
            engine.getLocalFactorMain().setInitPersonalFactorReferenceId(ids);
        } else if (item == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
            engine.getLocalFactorMain().setInitComfortFactorReferenceId(ids);
        }
    }
    // Unlike the other settings this one is written on each call: a message without the status
    // puts UNKNOWN in place of an earlier value.
    engine.setLfReferenceStatus(input.isActionParameter(P::VO_PROF_LF_STATUS)
                                    ? input.getExObjectStatus(P::VO_PROF_LF_STATUS)
                                    : RC(RC::VORN_RC_UNKNOWN));
}

// The local-factor algorithm settings, each only when present.
void takeAlgorithmSettings(const VornCoreActionRecord& input, VornCoreExtObjectProfile* profile) {
    if (profile == nullptr) {
        return;
    }
    if (input.isActionParameter(P::VOMP_SYNC_LF_HMAC_ALGORITHM)) {
        profile->setLocalFactorHmacAlgorithm(input.getStringActionParameter(P::VOMP_SYNC_LF_HMAC_ALGORITHM));
    }
    if (input.isActionParameter(P::VOMP_SYNC_LF_LOCAL_FACTOR_CODING)) {
        profile->setLocalFactorCoding(input.getStringActionParameter(P::VOMP_SYNC_LF_LOCAL_FACTOR_CODING));
    }
    if (input.isActionParameter(P::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM)) {
        profile->setLocalFactorEncryptionAlgorithm(input.getStringActionParameter(P::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM));
    }
    if (input.isActionParameter(P::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH)) {
        profile->setLocalFactorEncryptionKeyLength(intOf(input, P::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH));
    }
}

// The replica direction a message names: the secondary one wins over the primary one.
void takeReplicaDirection(const VornCoreActionRecord& input, P& action) {
    // The order of the two tests makes the rule, so they must not be swapped. A message that names
    // neither leaves action as it was, which keeps a direction chosen by an earlier step.
    if (input.isActionParameter(P::VOMP_PRIMARY_REPLICA)) {
        action = P::VOMP_PRIMARY_REPLICA;
    }
    if (input.isActionParameter(P::VOMP_SECONDARY_REPLICA)) {
        action = P::VOMP_SECONDARY_REPLICA;
    }
}

// Returns a reference into the caller's optional. When that optional is a temporary the reference
// ends with the full expression, so the callers copy it into a string or a field in the same
// statement.
const std::string& requireText(const std::optional<std::string>& text) {
    if (!text) {
        unsupported();
    }
    return *text;
}

// A missing name and a name outside the accepted list fail alike, so no default digest is ever put
// in. requireHmac does the same for the HMAC name.
const std::string& requireDigest(const std::optional<std::string>& name) {
    if (!name || !Rules::isAcceptedDigest(*name)) {
        unsupported();
    }
    return *name;
}

const std::string& requireHmac(const std::optional<std::string>& name) {
    if (!name || !Rules::isAcceptedHmac(*name)) {
        unsupported();
    }
    return *name;
}

// A new wait record of the link's method, from a request.
std::shared_ptr<VornCoreWaitControlRecord> newWait(const VornCoreActionRecord& input) {
    auto wait = std::make_shared<VornCoreWaitControlRecord>();
    wait->setCommand(input.getActionWaitingCommand());
    // Without the parameter the delay becomes the smallest int. The later pauses test for a delay
    // of at least 1, so this value reads as no pause at all and cannot be taken for a real zero
    // sent by the server.
    wait->setDelay(input.isActionParameter(P::VO_PAR_WAITING_DELAY) ? intOf(input, P::VO_PAR_WAITING_DELAY)
                                                                     : std::numeric_limits<std::int32_t>::min());
    // Waiting is on from the start. The paths on which the user cancels, and finish(), have to
    // switch it off explicitly, or the caller would keep asking for wait steps.
    wait->setWaitingRequest(true);
    wait->setPersonalObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    wait->setPersonalObjectMethod(M::VOM_VORN_LOCAL_LINK);
    return wait;
}

// Fills in the object type and the status for the other side but sets no action, and does not
// touch the run's own status. Callers that want both to agree call setStatusVorn as well.
void report(VornCoreEnginePort& engine, RC code) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    output.addStatusParameter(P::VOMP_R_STATUS, code);
}

}  // namespace

// The round limit is a field filled from the rules, and pollReplicaHome reads the field and not
// the rule.
VornCoreExObject0LocalLink::VornCoreExObject0LocalLink(VornCoreExObject0& owner)
    : owner_(owner), maxWaitRounds_(Rules::MAX_WAIT_ROUNDS) {}

VornCoreExObject0LocalLink::~VornCoreExObject0LocalLink() = default;

// The result is a plain copy that nothing wipes by itself, so each use in this class wraps it in
// an Exposed. A new caller has to do the same.
OptBytes VornCoreExObject0LocalLink::copy(const std::optional<SecureBytes>& value) {
    if (!value) {
        return std::nullopt;
    }
    return Bytes(value->view().begin(), value->view().end());
}

// Takes over the caller's buffer and replaces the earlier secret; an absent value clears it.
// valueK_ and valuePK_ are not touched, so they match the new secret again after the next
// deriveDigests.
void VornCoreExObject0LocalLink::setLinkSecret(OptBytes secret) { linkSecret_ = secure(std::move(secret)); }

// Derived afresh from linkSecret_ on each call and not stored, so it follows a change of the
// secret at once. Before a secret is set the result is absent and no exception is raised.
OptBytes VornCoreExObject0LocalLink::getLinkSecondarySecret(std::string_view macAlgorithm,
                                                            std::string_view coding) const {
    if (!linkSecret_) {
        return std::nullopt;
    }
    const Exposed secret(copy(linkSecret_));
    return VornCoreMath::getLinkSecondarySecret(secret.get(), macAlgorithm, coding);
}

// The guard at the head of the steps. It runs before a step changes anything that the state
// decides, so an answer that arrives out of order is refused instead of being read as if it
// belonged to this step.
void VornCoreExObject0LocalLink::require(State required) const {
    if (state_ != required) {
        unsupported();
    }
}

// ---------------------------------------------------------------- dispatch

void VornCoreExObject0LocalLink::firstStep(VornObjectMethod method, VornCoreIdRecord& record,
                                           VornCoreEnginePort& engine) {
    // Each branch sets OIS_INIT before anything else, which also restarts an object that had
    // finished. The false passed to primaryLocalLink1 means a link with a new secret; the moved
    // link comes in from changedSecondaryLocalLink with true.
    switch (method) {
        case M::VOM_CREATE_MEETING_ROOM_BY_STORY:
            return createMeetingRoomByStory1(record, engine);
        case M::VOM_ENTER_MEETING_ROOM_BY_STORY:
            return enterMeetingRoomByStory1(record, engine);
        case M::VOM_VORN_LOCAL_LINK:
            return primaryLocalLink1(record, engine, false);
        default:
            unsupported();
    }
}

void VornCoreExObject0LocalLink::secondStep(VornObjectMethod method, VornCoreIdRecord& record,
                                            VornCoreEnginePort& engine) {
    // The steps chosen here demand OIS_INIT, so firstStep has to come before. The same three steps
    // are also reached from primaryLocalLinkWait while the state is still OIS_INIT, and so each
    // accepts whichever path arrives first.
    switch (method) {
        case M::VOM_CREATE_MEETING_ROOM_BY_STORY:
            return createMeetingRoomByStory2(engine);
        case M::VOM_ENTER_MEETING_ROOM_BY_STORY:
            return enterMeetingRoomByStory2(engine);
        case M::VOM_VORN_LOCAL_LINK:
            return primaryLocalLink2(record, engine, false);
        default:
            unsupported();
    }
}

void VornCoreExObject0LocalLink::waitStep(VornObjectMethod, VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                          const KELMARresponse&) {
    // The method and the response are not used: the wait step is picked by state_, and by the
    // engine's own method while the link is still at OIS_INIT.
    primaryLocalLinkWait(record, engine, false);
}


void VornCoreExObject0LocalLink::displayMeetingRoomUserMessage(VornCoreEnginePort& engine) {
    // The secondary side shows the icon and shows nothing until one has arrived. The primary side
    // shows the story, which is the link secret itself, so its plain copy lives just for the call.
    // For other directions nothing is shown.
    if (action_ == P::VOMP_SECONDARY_REPLICA) {
        if (confirmationIcon_) {
            io(engine).confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        }
    } else if (action_ == P::VOMP_PRIMARY_REPLICA) {
        const Exposed story(copy(linkSecret_));
        io(engine).confirmReplica(Msg::START_SECONDARY_VORN, std::nullopt, engine.getIndex(), story.get());
    }
}

// ---------------------------------------------------------------- outcomes

void VornCoreExObject0LocalLink::setWaiting(VornCoreEnginePort& engine, bool waiting) {
    // Without a wait record this does nothing, so outcomes may be set before the record has been
    // installed or where none is used.
    if (const auto wait = engine.getWaitingControl()) {
        wait->setWaitingRequest(waiting);
    }
}

// Ends the link at once: waiting goes off, the run gets the code and nothing is written for the
// other side. It suits codes that the other side sent itself; end() is the way to close with a
// message.
void VornCoreExObject0LocalLink::finish(VornCoreEnginePort& engine, VornReturnCode code) {
    setWaiting(engine, false);
    engine.setStatusVorn(code);
    state_ = S::OIS_FINISHED;
}

// Ends the link with a last message: the code is reported, waiting stays on for one more round,
// and OIS_DO_FINISH makes that round run primaryLocalLinkEnd, which switches waiting off. With
// finish() instead, the other side would not be told.
void VornCoreExObject0LocalLink::end(VornCoreEnginePort& engine, VornReturnCode code) {
    engine.setStatusVorn(code);
    report(engine, code);
    setWaiting(engine, true);
    state_ = S::OIS_DO_FINISH;
}

// The delay is turned into milliseconds by a rule that takes the versions of both connections. A
// missing wait record, or a result of zero or less, means no pause.
void VornCoreExObject0LocalLink::pauseForWaitDelay(VornCoreEnginePort& engine) {
    const auto wait = engine.getWaitingControl();
    if (!wait) {
        return;
    }
    VornCoreRunPort& run = engine.getVornCore();
    const std::int64_t millis =
        Rules::stepDelayMillis(wait->getDelay(), run.getOutVersion(), run.getSecondaryOutVersion());
    if (millis <= 0) {
        return;
    }
    sleepWoken(engine, millis);
}

void VornCoreExObject0LocalLink::homePollPause(VornCoreEnginePort& engine) {
    // The second pause is started just when the first was woken early, because && stops at the
    // first false. One wake-up thus costs a fresh full pause, and two in a row set interrupted_
    // and go on at once.
    if (sleepWoken(engine, Rules::HOME_POLL_PAUSE_MILLIS) && sleepWoken(engine, Rules::HOME_POLL_PAUSE_MILLIS)) {
        // Interrupted twice: go on at once; the interrupt stays raised for the run's owner.
        interrupted_ = true;
    }
}

// ---------------------------------------------------------------- the meeting room by story

void VornCoreExObject0LocalLink::takeRoomSettings(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                  std::int32_t position) {
    // The profile may be null. The lock and algorithm settings are then left out, while the
    // reference settings and the direction, which are kept elsewhere, are still taken.
    const auto input = inputOf(engine);
    auto profile = profileAt(&idRecord, position);
    takeLockSettings(*input, profile.get());
    takeReferenceSettings(*input, engine);
    takeAlgorithmSettings(*input, profile.get());
    takeReplicaDirection(*input, action_);
}

void VornCoreExObject0LocalLink::deriveRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool entering) {
    // All three settings are read and checked before the output is touched, so a refused message
    // leaves no half-filled answer with a room id in it.
    const auto input = inputOf(engine);
    const std::string hmac = requireHmac(input->getStringActionParameter(P::VO_PAR_STORY_KEYBOARD_HMAC));
    const std::string coding = requireText(input->getStringActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME));
    const std::string digest = requireDigest(input->getStringActionParameter(P::VO_PROF_HASH_ALGORITHM));
    Bytes roomId;
    {
        // The block ends the life of the plain story as soon as the room id is made from it.
        const Exposed story(copy(linkSecret_));
        roomId = VornCoreMath::getMeetingRoomId(story.get(), hmac, coding);
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    // The id travels as Base64 text, while the local factor port gets the raw bytes of the same
    // id.
    output.addActionParameter(P::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
    engine.getLocalFactorMain().setMeetingRoomId(roomId);
    addReplicaVuxList(engine, idRecord);
    // Stored before deriveDigests runs, because that method takes the digest name from the field
    // and would otherwise work with the name of an earlier link, or refuse for want of one.
    hashAlgorithm_ = digest;
    deriveDigests(engine);
    const std::int32_t outVersion = engine.getVornCore().getOutVersion();
    // The two sides prove different links of one chain. The entering side sends valueK openly and
    // proves valuePK, from which valueK is derived in one further step; the creating side sends
    // neither value and proves valueK. Swapping the branches would prove the wrong item on each
    // side.
    if (entering) {
        const Exposed valueK(copy(valueK_));
        engine.getActionOutputRecord().addActionParameter(P::VOMP_VSP_VALUE_K, valueK.get());
        const Exposed valuePK(copy(valuePK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valuePK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK,
                                          outVersion);
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valuePK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, outVersion);
    } else {
        const Exposed valueK(copy(valueK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valueK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                          outVersion);
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valueK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, outVersion);
    }
}

void VornCoreExObject0LocalLink::deriveDigests(VornCoreEnginePort&) {
    // Builds a chain from the secret: valuePK is the digest of the secret and valueK the digest of
    // valuePK. primaryLocalLinkWait1 takes one step more and expects the digest of valueK as the
    // successor sent by the other side. All the steps use the same digest name, so both sides must
    // have been given the same one.
    const std::string digest = requireDigest(hashAlgorithm_);
    const Exposed secret(copy(linkSecret_));
    OptBytes pk = VornCoreMath::getValueK(secret.get(), digest);
    if (!pk) {
        unsupported();
    }
    // Computed while pk still holds its bytes: the next line moves them away, and a digest taken
    // afterwards would no longer be that of valuePK.
    OptBytes k = VornCoreMath::getValueK(pk, digest);
    valuePK_ = secure(std::move(pk));
    if (!k) {
        unsupported();
    }
    valueK_ = secure(std::move(k));
}

// Opens a room whose secret is a story chosen by the user: settings first, then the two replica
// checks, then the story, and the room id from it at the end. The replica checks come before the
// story, so the user is not asked for one when the link cannot go on.
void VornCoreExObject0LocalLink::createMeetingRoomByStory1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    state_ = S::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, M::VOM_CREATE_MEETING_ROOM_BY_STORY);
    const auto input = inputOf(engine);
    // A missing status counts as consent; a status other than OK stops the step before the
    // direction or any setting has been changed.
    if (hasParameters(*input) && input->isActionParameter(P::VOMP_R_STATUS) &&
        input->getExObjectStatus(P::VOMP_R_STATUS) != RC::VORN_RC_OK) {
        unsupported();
    }
    // Set before the settings are taken, because takeRoomSettings may replace it with the
    // direction named in the message. The other way round, the message would have no effect.
    action_ = P::VOMP_PRIMARY_REPLICA;
    if (hasParameters(*input)) {
        takeRoomSettings(idRecord, engine, position);
    }
    io(engine).setRecallConfirmReplica(false);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, position),
                                                 engine.getAllActionInputRecords(), this);
    // Built here but installed further down, after the replica checks. A link refused by those
    // checks therefore leaves the engine's earlier waiting control in place.
    auto wait = newWait(*input);
    const OptChars spid = engine.getSpid();
    // Both checks may call another server through updateOtherLocalReplica. A failed call becomes
    // the status SCE and a normal return, while a refusal raised on the way is thrown on.
    try {
        if (isReplicaImpossible(spid, engine)) {
            engine.setStatusVorn(RC::VORN_RC_GRR);
            return;
        }
        if (isBlockingLocalReplica(spid, engine)) {
            engine.setStatusVorn(RC::VORN_RC_LRD);
            return;
        }
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        engine.setStatusVorn(RC::VORN_RC_SCE);
        return;
    }
    wait->setDisplayRequest(true);
    engine.setWaitingControl(wait);
    const auto keyboard = input->getStoryKeyboard();
    if (!keyboard) {
        unsupported();
    }
    OptBytes story = io(engine).createFamiliarizationStory(intOf(*input, P::VO_PAR_STORY_KEYBOARD_SIZE_X),
                                                           intOf(*input, P::VO_PAR_STORY_KEYBOARD_SIZE_Y), keyboard);
    if (!story) {
        // A cancelled story ends the waiting and the room's message, as the replica checks do.
        wait->setWaitingRequest(false);
        wait->setDisplayRequest(false);
        engine.setStatusVorn(RC::VORN_RC_NAU);
        return;
    }
    // The story itself becomes the link secret. Whoever enters the same story under the same
    // algorithm names arrives at the same room id and digests, and that is how the two sides meet.
    linkSecret_ = secure(std::move(story));
    deriveRoom(idRecord, engine, false);
    engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_CREATE_MEETING_ROOM_BY_STORY);
}

// The counterpart of createMeetingRoomByStory1 for the side that joins. It starts from the
// secondary direction and sets secondaryVorn_, which automaticDirection uses to tell the sides
// apart. It makes neither the status test nor the replica checks, and it asks for the known story
// instead of a new one.
void VornCoreExObject0LocalLink::enterMeetingRoomByStory1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    state_ = S::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, M::VOM_ENTER_MEETING_ROOM_BY_STORY);
    const auto input = inputOf(engine);
    action_ = P::VOMP_SECONDARY_REPLICA;
    secondaryVorn_ = true;
    if (hasParameters(*input)) {
        takeRoomSettings(idRecord, engine, position);
    }
    io(engine).setRecallConfirmReplica(false);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, position),
                                                 engine.getAllActionInputRecords(), this);
    auto wait = newWait(*input);
    wait->setDisplayRequest(true);
    engine.setWaitingControl(wait);
    const auto keyboard = input->getStoryKeyboard();
    if (!keyboard) {
        unsupported();
    }
    // The plain story is moved into SecureBytes below, once it is known that the user did not
    // cancel.
    OptBytes story = io(engine).getFamiliarizationStory(intOf(*input, P::VO_PAR_STORY_KEYBOARD_SIZE_X),
                                                        intOf(*input, P::VO_PAR_STORY_KEYBOARD_SIZE_Y), keyboard);
    if (!story) {
        // A cancelled story ends the waiting and the room's message, as the replica checks do.
        wait->setWaitingRequest(false);
        wait->setDisplayRequest(false);
        engine.setStatusVorn(RC::VORN_RC_NAU);
        return;
    }
    linkSecret_ = secure(std::move(story));
    deriveRoom(idRecord, engine, true);
    engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_ENTER_MEETING_ROOM_BY_STORY);
}

// Takes the icon when the answer has one and then waits for the other side. The status in this
// answer is not looked at here; primaryLocalLinkWait1 reads the status and the proof in the next
// round.
void VornCoreExObject0LocalLink::createMeetingRoomByStory2(VornCoreEnginePort& engine) {
    require(S::OIS_INIT);
    const auto input = inputOf(engine);
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    state_ = S::OIS_WAIT_FOR_SECONDARY_VORN_START;
}

void VornCoreExObject0LocalLink::enterMeetingRoomByStory2(VornCoreEnginePort& engine) {
    require(S::OIS_INIT);
    // Runs before the status is read, so an unknown direction value in any of the records is
    // refused even when the status would have ended the link anyway.
    automaticDirection(engine);
    const auto input = inputOf(engine);
    if (input->isActionParameter(P::VOMP_R_STATUS)) {
        const RC status = input->getExObjectStatus(P::VOMP_R_STATUS);
        // Closes as finish() does and in addition ends the local communication, since the room
        // will not be used.
        if (status != RC::VORN_RC_OK) {
            setWaiting(engine, false);
            engine.setStatusVorn(status);
            state_ = S::OIS_FINISHED;
            io(engine).finishLocalCommunication();
            return;
        }
    }
    takeReplicaDirection(*input, action_);
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    // Tests the message and not action_, so the backward secret exchange is added just when this
    // answer itself names the secondary replica.
    if (input->isActionParameter(P::VOMP_SECONDARY_REPLICA)) {
        engine.getLocalFactorMain().doBackwardVornSharedSecretSync(engine.getActionOutputRecord(), *this,
                                                                   engine.getSpid());
    }
    // The next state also depends on the message alone. With VOMP_PRIMARY_REPLICA present this
    // side goes on to the confirmation; a message without it leads to waiting for the objects,
    // even if action_ was set to the primary replica earlier.
    state_ = input->isActionParameter(P::VOMP_PRIMARY_REPLICA) ? S::OIS_CONFIRM_MEETING_ROOM
                                                                : S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
}

// ---------------------------------------------------------------- replica direction and home server

bool VornCoreExObject0LocalLink::isReplicaImpossible(const OptChars& spid, VornCoreEnginePort& engine) {
    // Just the two explicit replica directions can be impossible; for verification, recovery and
    // the implicit home directions the method answers no without asking anything.
    if (action_ != P::VOMP_PRIMARY_REPLICA && action_ != P::VOMP_SECONDARY_REPLICA) {
        return false;
    }
    const auto input = inputOf(engine);
    // A redirection that names the new home changes the home before the tests below, since
    // isMyHomeVux and isHomeVux answer for the home that is set at that moment.
    if (input->isActionParameter(P::VOMP_R_STATUS) &&
        input->getExObjectStatus(P::VOMP_R_STATUS) == RC::VORN_RC_RHM &&
        input->isActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
        changeMyHomeVux(engine);
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // Where a home exists, or this server is the home, another replica is no obstacle here; the
    // case of the own home is judged by isBlockingLocalReplica afterwards.
    if (lf.isMyHomeVux(VornCoreChars::toUtf8(spid)) || lf.isHomeVux()) {
        return false;
    }
    // The recorded replica may be out of date, so its server is asked and the question is put
    // again. The second answer counts: false when updateOtherLocalReplica has dropped the old
    // replica, true when it is still held. otherReplicaUpdated_ keeps isBlockingLocalReplica from
    // making the same call once more.
    if (lf.isOtherReplicaVuxSpid(spid)) {
        updateOtherLocalReplica(spid, engine);
        otherReplicaUpdated_ = true;
        return lf.isOtherReplicaVuxSpid(spid);
    }
    return false;
}

bool VornCoreExObject0LocalLink::isBlockingLocalReplica(const OptChars& spid, VornCoreEnginePort& engine) {
    // Looks at four directions, the two implicit home ones included, where isReplicaImpossible
    // looks at two. It blocks when the server is the user's own home and another replica remains
    // recorded after the update, and so it is meant to be called after isReplicaImpossible.
    if (!isOneOf(action_, {P::VOMP_PRIMARY_REPLICA, P::VOMP_SECONDARY_REPLICA, P::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA,
                           P::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA})) {
        return false;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (!lf.isMyHomeVux(VornCoreChars::toUtf8(spid))) {
        return false;
    }
    if (lf.isOtherReplicaVuxSpid(spid)) {
        if (!otherReplicaUpdated_) {
            updateOtherLocalReplica(spid, engine);
        }
        return lf.isOtherReplicaVuxSpid(spid);
    }
    return false;
}

// Asks the server of the recorded replica, in a nested run, how many replicas its map still lists,
// and forgets the local replica when the count shows that there is no second one.
void VornCoreExObject0LocalLink::updateOtherLocalReplica(const OptChars& spid, VornCoreEnginePort& engine) {
    VornCoreRunPort& run = engine.getVornCore();
    // When neither connection is above the version the map needs, nothing is asked and nothing
    // changes. The caller's second test then gives the same answer as its first, and the other
    // replica stands.
    if (run.getOutVersion() <= Rules::REPLICA_MAP_ABOVE_VERSION &&
        run.getSecondaryOutVersion() <= Rules::REPLICA_MAP_ABOVE_VERSION) {
        return;
    }
    std::unique_ptr<VornCoreRunPort> nested = run.newVornCore();
    auto request = std::make_shared<VornCoreActionRecord>();
    request->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    request->setAction(M::VOM_SYNCHRONIZE_GET_VORN_MAP);
    request->addActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, spid, OptChars(CharArray{}));
    const VornCoreRunPort::ActionRecords records{request};
    VornCoreEnginePort& nestedEngine = VornCoreEnginePort::of(nested->getEngine());
    // The nested run starts with the identifiers gathered so far, and the one it obtains is added
    // to this run after the call, so both work with the same set.
    for (const auto& sx : engine.getSxSpid()) {
        nestedEngine.addSxSpid(sx);
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const OptChars replica = lf.getReplicaVuxSpid();
    const auto record = engine.getCoreMemory().findRecord(replica, engine.getIndex());
    // Without a stored identity or an address there is no server left to ask, so the replica is
    // forgotten and the link is not held up by it.
    if (!record || !record->getVuxUrl()) {
        lf.resetLocalReplica();
        return;
    }
    const VornReturnCode result = nested->secondaryVuxCommunication(&nested->getEngine(), *record->getVuxUrl(), replica,
                                                                    &records, 1, true, false);
    // Thrown with the text that isSecondaryCommunicationError looks for. The callers turn it into
    // SCE; without the text it would pass through them as a refusal.
    if (result == RC::VORN_RC_ERR) {
        throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    engine.addSxSpid(nestedEngine.getSecSpid());
    const auto answer = nestedEngine.getActionInputRecord();
    if (!answer || !answer->isActionParameter(P::VOMP_SYNC_VORN_MAP_REPLICA_COUNT)) {
        unsupported();
    }
    // A count of 1 means that just one copy is left and no replica pair exists, so the record is
    // reset; with 2 or more it stays and the callers report the replica as in the way.
    if (intOf(*answer, P::VOMP_SYNC_VORN_MAP_REPLICA_COUNT) <= 1) {
        lf.resetLocalReplica();
    }
}

void VornCoreExObject0LocalLink::addReplicaVuxList(VornCoreEnginePort& engine, VornCoreIdRecord& idRecord) {
    // Kept in a field and not just read here: replicaEnd goes through the same list after a failed
    // link to put the home flags back to what they were now.
    replicaVuxRecords_ = engine.getCoreMemory().findSpids(engine.getIndex());
    VornCoreRunPort& run = engine.getVornCore();
    const std::int32_t out = run.getOutVersion();
    const std::int32_t secondary = run.getSecondaryOutVersion();
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    // One of the two connections at the needed version is enough. The identity's own server is
    // left out, so the other side receives just the further servers.
    if ((out >= Rules::SERVER_LIST_FROM_VERSION || secondary >= Rules::SERVER_LIST_FROM_VERSION) && replicaVuxRecords_) {
        for (const auto& server : *replicaVuxRecords_) {
            if (server.getSpid() != idRecord.getSpid()) {
                output.addActionParameter(P::VOMP_SYNC_VORN_REPLICA_VUX_ID, server.getSpid());
            }
        }
    }
    // The home parameters, the former home and the note about a missing secret are all withheld
    // when both connections are below the version. noSharedSecretSent_ then stays as it was too.
    if (out < Rules::HOME_LIST_FROM_VERSION && secondary < Rules::HOME_LIST_FROM_VERSION) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // Used by both branches below so that the three parameters go out together: the home alone,
    // the home with its address as the second value, and the page address.
    const auto homeParameters = [&](const OptChars& home, const std::optional<std::string>& r3,
                                    const std::optional<std::string>& gui) {
        output.addActionParameter(P::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, home);
        output.addActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID, home, VornCoreChars::fromUtf8(r3));
        output.addActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL, VornCoreChars::fromUtf8(gui));
    };
    const auto& profile = idRecord.getSecurityProfile();
    // A home already known to the local factor port wins; the identity's security profile is asked
    // just when there is none and its mode is not HOME_VUX_MODE_NONE. In both cases the home is
    // sent before initHomeVuxParams runs.
    if (lf.isHomeVux()) {
        homeParameters(lf.getMyHomeVuxSpid(), lf.getMyHomeVuxR3Url(), lf.getMyHomeVuxGuiUrl());
        lf.initHomeVuxParams();
    } else if (profile && profile->getHomeVuxMode() && *profile->getHomeVuxMode() != HomeVuxMode::HOME_VUX_MODE_NONE) {
        homeParameters(VornCoreChars::fromUtf8(profile->getHomeVuxSpid()), profile->getHomeVuxR3Url(),
                       profile->getHomeVuxGuiUrl());
        lf.initHomeVuxParams(idRecord);
    }
    // Filled by changeMyHomeVux, so the former home is named just after a change during this link.
    if (oldHomeVuxSpid_) {
        output.addActionParameter(P::VOMP_SYNC_OLD_HOME_VUX_SPID, oldHomeVuxSpid_);
    }
    // The flag records that this side entered the link without a secret of its own. If the link
    // fails, replicaEnd uses it to decide whether a secret taken over in the meantime has to be
    // cleared again.
    if (lf.isCurrentVornSharedSecretEmpty()) {
        noSharedSecretSent_ = true;
        output.addActionParameter(P::VOMP_SYNC_NO_REPLICA);
    }
}

void VornCoreExObject0LocalLink::automaticDirection(VornCoreEnginePort& engine) {
    // Goes through all records without stopping, so the last one that names a direction decides.
    // With secondaryVorn_ true, a primary replica gives targetVornRf_ true and a secondary replica
    // gives false; on the other side the results are reversed, so the two sides settle on opposite
    // values. None, recovery and verification leave the value alone, and an unknown direction is
    // refused.
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record || !record->isActionParameter(P::VOMP_AUTOMATIC_REPLICA_DIRECTION)) {
            continue;
        }
        const P direction = P::create(record->getStringActionParameter(P::VOMP_AUTOMATIC_REPLICA_DIRECTION));
        if (direction == P::VOMP_PRIMARY_REPLICA) {
            targetVornRf_ = secondaryVorn_;
        } else if (direction == P::VOMP_SECONDARY_REPLICA) {
            targetVornRf_ = !secondaryVorn_;
        } else if (!isOneOf(direction, {P::VOMP_NONE, P::VOMP_PRIMARY_RECOVERY, P::VOMP_SECONDARY_RECOVERY,
                                        P::VOMP_PRIMARY_VERIFICATION, P::VOMP_SECONDARY_VERIFICATION})) {
            unsupported();
        }
    }
}

void VornCoreExObject0LocalLink::changeMyHomeVux(VornCoreEnginePort& engine) {
    const auto input = inputOf(engine);
    const OptChars spid = input->getCharActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
    const std::optional<std::string> r3Url = input->getStringSecondaryActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
    const std::optional<std::string> guiUrl = input->getStringActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // Read before the change, because afterwards the port would name the new home. It is stored in
    // the field after the change has returned, so an exception on the way leaves no former home to
    // be announced.
    const OptChars former = lf.getMyHomeVuxSpid();
    const auto record = engine.getCoreMemory().findRecord(spid, engine.getIndex());
    // The manager refuses a home that is none of the user's identities; the former home then stays.
    lf.changeMyHomeVux(record.get(), spid, r3Url, guiUrl);
    oldHomeVuxSpid_ = former;
}

// ---------------------------------------------------------------- the primary start

Bytes VornCoreExObject0LocalLink::newSecretAndRoom(VornCoreEnginePort& engine) {
    // Tested again here because this method is also reached from primaryLocalLink2, when the
    // server asks for another room. An absent size is held as the smallest int.
    if (!Rules::isAcceptedLocalKeySize(localKeySize_)) {
        unsupported();
    }
    // The names are checked before random bytes are drawn, so a refusal leaves the earlier secret
    // and digests untouched.
    const std::string name = requireHmac(nameAlgorithm_);
    const std::string coding = requireText(signatureCodingName_);
    VornCoreSecurityProfile profile;
    profile.setRandomStringLength(localKeySize_);
    Bytes fresh = VornCoreMath::getNewRs(profile);
    // A result of another length is wiped and refused, since the other side accepts a secret by
    // its size as well.
    if (fresh.size() != static_cast<std::size_t>(localKeySize_)) {
        SecureBytes::wipe(fresh);
        unsupported();
    }
    linkSecret_ = SecureBytes(std::move(fresh));
    // Must follow the new secret: valueK_ and valuePK_ would otherwise still belong to the old
    // one, and the proof would not fit the room id returned below.
    deriveDigests(engine);
    const Exposed secret(copy(linkSecret_));
    return VornCoreMath::getMeetingRoomId(secret.get(), name, coding);
}

// Starts a link whose secret is made here, or, with movedLink, carries on at another server with
// the secret already held. It ends with the room id, the proof of valueK and the server list in
// the output; the answer to that is read by primaryLocalLink2.
void VornCoreExObject0LocalLink::primaryLocalLink1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool movedLink) {
    state_ = S::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, M::VOM_VORN_LOCAL_LINK);
    const auto input = inputOf(engine);
    VornCoreRunPort& run = engine.getVornCore();
    if (hasParameters(*input) && input->isActionParameter(P::VOMP_R_STATUS)) {
        // A start that carries a status is refused unless this connection has reached the one
        // version or the secondary connection is above the other.
        if (run.getOutVersion() < Rules::START_STATUS_FROM_VERSION &&
            run.getSecondaryOutVersion() <= Rules::START_STATUS_SECONDARY_ABOVE_VERSION) {
            unsupported();
        }
        const RC status = input->getExObjectStatus(P::VOMP_R_STATUS);
        // The codes listed here do not stop the start. Any other status is refused, and that
        // includes OK, which createMeetingRoomByStory1 demands when a status is present.
        if (!isOneOf(status, {RC::VORN_RC_IDP, RC::VORN_RC_REP, RC::VORN_RC_URM, RC::VORN_RC_UTR, RC::VORN_RC_PIR,
                              RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE, RC::VORN_RC_REV})) {
            unsupported();
        }
    }
    if (hasParameters(*input)) {
        const auto active = engine.getActIdRecord();
        takeLockSettings(*input, profileAt(active.get(), position).get());
        takeReferenceSettings(*input, engine);
        takeAlgorithmSettings(*input, profileAt(&idRecord, position).get());
        // There is no break, so the order of the list is the rule: of several directions in one
        // message the last in the list wins. A message with the primary replica and the secondary
        // verification gives the secondary verification. If none is present, action_ keeps its
        // value.
        for (const P::Id direction :
             {P::VOMP_PRIMARY_REPLICA, P::VOMP_SECONDARY_REPLICA, P::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA,
              P::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA, P::VOMP_PRIMARY_RECOVERY, P::VOMP_SECONDARY_RECOVERY,
              P::VOMP_PRIMARY_VERIFICATION, P::VOMP_SECONDARY_VERIFICATION}) {
            if (input->isActionParameter(direction)) {
                action_ = direction;
            }
        }
        if (input->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR)) {
            engine.getLocalFactorMain().setForcedReplicaLf(true);
        }
    }
    const OptChars spid = engine.getSpid();
    // As in createMeetingRoomByStory1, a failed call to another server ends the step with SCE,
    // here before a wait record is installed or a secret is made.
    try {
        if (isReplicaImpossible(spid, engine)) {
            engine.setStatusVorn(RC::VORN_RC_GRR);
            return;
        }
        if (isBlockingLocalReplica(spid, engine)) {
            engine.setStatusVorn(RC::VORN_RC_LRD);
            return;
        }
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        engine.setStatusVorn(RC::VORN_RC_SCE);
        return;
    }
    // Reset for each start, so that the choice of an earlier link does not remain. 0 leads
    // primaryLocalLink2 to the local communication and 1 to the asynchronous request; the name is
    // compared without regard to case, and an unknown name counts as 0.
    connection_ = 0;
    if (hasParameters(*input) && input->isActionParameter(P::VOMP_CONNECTION)) {
        const auto text = input->getStringActionParameter(P::VOMP_CONNECTION);
        if (text && AsciiCase::equalsIgnoreCase(*text, Rules::USB_CONNECTION)) {
            connection_ = 1;
        }
    }
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, position),
                                                 engine.getAllActionInputRecords(), this);
    engine.setWaitingControl(newWait(*input));
    hashAlgorithm_ = input->getStringActionParameter(P::VO_PROF_HASH_ALGORITHM);
    // The settings are checked before a secret is made or anything is sent.
    requireDigest(hashAlgorithm_);
    if (!movedLink) {
        // A new link needs the size in the message: without it the smallest int is put to the size
        // rule and refused. A moved link skips this, because its secret exists already and
        // primaryLocalLink2 is not expected to choose another length for it.
        localKeySize_ = input->isActionParameter(P::VO_PROF_LOCAL_KEY_SIZE) ? intOf(*input, P::VO_PROF_LOCAL_KEY_SIZE)
                                                                            : std::numeric_limits<std::int32_t>::min();
        if (!Rules::isAcceptedLocalKeySize(localKeySize_)) {
            unsupported();
        }
    }
    nameAlgorithm_ = requireHmac(input->getStringActionParameter(P::VO_PROF_NAME_ALGORITHM));
    signatureCodingName_ = requireText(input->getStringActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME));
    Bytes roomId;
    // The moved link keeps the secret but derives the digests and the room id again, since the new
    // server may have named other algorithms in this message. Without a secret there is nothing to
    // move and the start is refused.
    if (movedLink) {
        if (!linkSecret_) {
            unsupported();
        }
        deriveDigests(engine);
        const Exposed secret(copy(linkSecret_));
        roomId = VornCoreMath::getMeetingRoomId(secret.get(), *nameAlgorithm_, *signatureCodingName_);
    } else {
        roomId = newSecretAndRoom(engine);
    }
    {
        // This side proves valueK, the other side valuePK. primaryLocalLinkWait1 later asks for
        // the verdict on this same item, so the item type has to match there.
        const Exposed valueK(copy(valueK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valueK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                          run.getOutVersion());
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valueK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, run.getOutVersion());
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    output.addActionParameter(P::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
    engine.getLocalFactorMain().setMeetingRoomId(roomId);
    addReplicaVuxList(engine, idRecord);
    // For the secondary replica the backward secret exchange already goes out with the first
    // message; primaryLocalLinkSharedSecret then passes this direction on without settling a
    // secret.
    if (action_ == P::VOMP_SECONDARY_REPLICA) {
        engine.getLocalFactorMain().doBackwardVornSharedSecretSync(engine.getActionOutputRecord(), *this, spid);
    }
    engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_VORN_LOCAL_LINK);
}

void VornCoreExObject0LocalLink::primaryLocalLink2(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool movedLink) {
    require(S::OIS_INIT);
    const auto input = inputOf(engine);
    // A message without parameters or without a status gives UNKNOWN, which is treated below just
    // like OK.
    const RC status = hasParameters(*input) ? statusOf(*input) : RC(RC::VORN_RC_UNKNOWN);
    VornCoreRunPort& run = engine.getVornCore();
    // On this status the room is made anew: a fresh secret, digests, room id and proof, answered
    // with the same code. state_ stays at OIS_INIT, so the next answer comes back to this method
    // and may ask for yet another room.
    if (status == RC::VUX_RC_DMR) {
        const Bytes roomId = newSecretAndRoom(engine);
        // The reference to the old valueK is removed before a new one is prepared, because the
        // secret it was made from has just been replaced.
        engine.removeLocalLinkAntiAttackReference(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, run.getOutVersion());
        {
            const Exposed valueK(copy(valueK_));
            engine.prepareLocalLinkAntiAttack(&idRecord, valueK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                              run.getOutVersion());
            engine.prepareLocalLinkAntiAttackReference(&idRecord, valueK.get(),
                                                       AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K,
                                                       run.getOutVersion());
        }
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        output.addActionParameter(P::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VUX_RC_DMR);
        engine.getLocalFactorMain().setMeetingRoomId(roomId);
        addReplicaVuxList(engine, idRecord);
        return;
    }
    // Any other code becomes the run's status and ends the step. The state is not moved on, so no
    // local connection is opened for it.
    if (status != RC::VORN_RC_UNKNOWN && status != RC::VORN_RC_OK) {
        engine.setStatusVorn(status);
        return;
    }
    // Packs the secret for the other device as one parameter. It is called from the branch that is
    // about to use it, so a link without a ready connection does not encode the secret at all;
    // without a secret the parameter is made from an absent value.
    const auto localRequest = [&]() {
        const Exposed secret(copy(linkSecret_));
        return VornCoreR5Convertor::ref.doR5LocalParameter(LCParamName::LC_LOCAL_LINK_SECRET,
                                                             secret.get() ? std::optional<std::string>(Base64::encode(*secret.get()))
                                                                          : std::nullopt);
    };
    // The code carries the interface version, the link index, the server address and the secret.
    // The device that reads it takes the address and the secret out again in secondaryLocalLinkQr.
    if (connection_ == 0) {
        VornCoreInput code;
        code.setVersion(VornCoreR5Convertor::ref.doR5R2IntefaceVersion());
        code.setLocalIndex(std::string(VornCoreLocalServer::LOCAL_LINK_INDEX));
        code.setVuxUrl(run.getVuxUrl());
        if (const auto parameter = localRequest()) {
            code.addLocalParameters(*parameter);
        }
        io(engine).setRecallConfirmReplica(false);
        // After a move the other side holds the secret already, so no code is offered a second
        // time; just the state goes on.
        if (!movedLink) {
            io(engine).startLocalCommunication(code);
        }
        state_ = S::OIS_WAIT_FOR_SECONDARY_VORN_START;
    } else if (connection_ == 1) {
        if (run.isVORN2Ready()) {
            io(engine).setRecallConfirmReplica(false);
            LocalRequestType request;
            request.setVersion(VornCoreR5Convertor::ref.doR5R2IntefaceVersion());
            request.setLocalIndex(std::string(VornCoreLocalServer::LOCAL_LINK_INDEX));
            request.setVuxUrl(run.getVuxUrl());
            if (const auto parameter = localRequest()) {
                request.addLocalParameters(std::make_shared<LocalParameterType>(*parameter));
            }
            run.doRequestVORN2Async(request);
            state_ = S::OIS_WAIT_FOR_SECONDARY_VORN_START;
        } else {
            // No local connection to a second installation here.
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_SPE);
        }
    }
}

// ---------------------------------------------------------------- the wait cycles

void VornCoreExObject0LocalLink::primaryLocalLinkWait(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                      bool movedLink) {
    VornCoreRunPort& run = engine.getVornCore();
    // When both connections are below the version there is no wait cycle at all, and the call
    // returns without looking at the state.
    if (run.getOutVersion() < Rules::WAIT_CYCLE_FROM_VERSION &&
        run.getSecondaryOutVersion() < Rules::WAIT_CYCLE_FROM_VERSION) {
        return;
    }
    if (run.getOutVersion() > Rules::SYNC_MAPS_ABOVE_VERSION ||
        run.getSecondaryOutVersion() > Rules::SYNC_MAPS_ABOVE_VERSION) {
        owner_.syncVornMaps(engine);
    }
    automaticDirection(engine);
    // Both flags are taken before the step runs and describe the direction at entry. A step may
    // change action_, which is why the checks after primaryLocalLink3 ask again instead of using
    // these values.
    const bool primary = isPrimaryDirection(action_);
    const bool secondary = isSecondaryDirection(action_);
    switch (state_) {
        case S::OIS_INIT:
            // The second step can arrive by way of the wait cycle. The engine's method, not
            // state_, tells the three kinds of link apart here, which is why
            // changedSecondaryLocalLink sets that method before it calls this one.
            switch (engine.getoMethod()) {
                case M::VOM_CREATE_MEETING_ROOM_BY_STORY:
                    createMeetingRoomByStory2(engine);
                    break;
                case M::VOM_ENTER_MEETING_ROOM_BY_STORY:
                    enterMeetingRoomByStory2(engine);
                    break;
                case M::VOM_VORN_LOCAL_LINK:
                    primaryLocalLink2(idRecord, engine, movedLink);
                    break;
                default:
                    unsupported();
            }
            break;
        case S::OIS_WAIT_FOR_SECONDARY_VORN_START:
            primaryLocalLinkWait1(engine, movedLink);
            break;
        case S::OIS_DO_SHARED_SECRET_SYNC:
            primaryLocalLinkSharedSecret(engine);
            // Once the secrets are settled, the confirmation step reads the same answer within the
            // same call, so a message that carries both the secret and the direction costs no
            // extra round.
            if (state_ == S::OIS_CONFIRM_MEETING_ROOM) {
                primaryLocalLink3(idRecord, engine);
                owner_.writeVuxMap(idRecord, engine);
                // Tested after the step, since the step is what reads the direction from the
                // message. A link still at this state without one of the six directions is
                // refused.
                if (state_ == S::OIS_CONFIRM_MEETING_ROOM && !isPrimaryDirection(action_) &&
                    !isSecondaryDirection(action_)) {
                    unsupported();
                }
            }
            break;
        case S::OIS_CONFIRM_MEETING_ROOM:
            primaryLocalLink3(idRecord, engine);
            owner_.writeVuxMap(idRecord, engine);
            if (state_ == S::OIS_CONFIRM_MEETING_ROOM && !isPrimaryDirection(action_) &&
                !isSecondaryDirection(action_)) {
                unsupported();
            }
            break;
        case S::OIS_DO_MEETING_ROOM_COMFIRMATION:
            // In this state the primary side acts while the secondary side has nothing to do; a
            // link without either direction is refused. In the following states the pattern
            // changes: the side that must not be there is refused and a link with neither
            // direction passes by.
            if (primary) {
                primaryLocalLinkWait2Prim(idRecord, engine);
            } else if (!secondary) {
                unsupported();
            }
            break;
        case S::OIS_MEETING_ROOM_COMFIRMED:
            if (primary) {
                primaryLocalLinkWait3Prim(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case S::OIS_VERIFY_LOCAL_FACTOR:
            if (primary) {
                primaryLocalLinkWait4Prim(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT:
            if (primary) {
                // Set before the step, and just for the explicit replica; the recovery and
                // verification directions go through the same step without it.
                if (action_ == P::VOMP_PRIMARY_REPLICA) {
                    engine.setReplicaRfSync(true);
                }
                primaryLocalLinkWait5Prim(idRecord, engine);
            } else if (secondary) {
                unsupported();
            }
            break;
        case S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION:
            if (primary) {
                unsupported();
            } else if (secondary) {
                if (action_ == P::VOMP_SECONDARY_REPLICA) {
                    engine.setReplicaRfSync(true);
                }
                primaryLocalLinkWait6Sec(idRecord, engine);
            }
            break;
        case S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK:
            if (primary) {
                unsupported();
            } else if (secondary) {
                primaryLocalLinkWait7Sec(engine);
            }
            break;
        case S::OIS_DO_FINISH:
            // The home is settled while the link still counts as open; the next call moves the
            // state to OIS_FINISHED.
            owner_.setReplicaHomeVux(idRecord, engine);
            primaryLocalLinkEnd(engine);
            break;
        default:
            unsupported();
    }
    // redirect() can be reached from several of the steps above and leaves this mark. Handling it
    // here, after the switch, lets the link at the new home run within the same call whichever
    // step met the redirection.
    if (linkStatus_ == RC::VORN_RC_RHM) {
        pollReplicaHome(engine);
    }
}

bool VornCoreExObject0LocalLink::secondaryRound(const std::string& url, bool createCore, bool vornCommunication,
                                                VornCoreEnginePort& engine) {
    // A round function set on the object takes the place of the real call. Otherwise the nested
    // link gets this run's index, environment and sender, and this engine as the caller whose
    // identifiers it takes over.
    if (secondaryRound_) {
        return secondaryRound_(*this, url, createCore, vornCommunication, engine);
    }
    VornCoreRunPort& run = engine.getVornCore();
    return secondaryLocalLink(url, run.getIndex(), run.getVornCoreEnv(), run.getR5Sender(), createCore,
                              vornCommunication, &engine);
}

void VornCoreExObject0LocalLink::pollReplicaHome(VornCoreEnginePort& engine) {
    // Follows a redirection: this side joins the link at the new home through secondaryLocalLink
    // and turns the result into its own outcome. Without an address from redirect() the step is
    // refused before any pause.
    const std::string url = requireText(replicaHomeVuxUrl_);
    homePollPause(engine);
    // The first round creates the nested core; the later ones pass false and use it again.
    secondaryRound(url, true, true, engine);
    // Reads linkStatus_ each time it is called, and each round resets that field first, so the
    // answer belongs to the latest round.
    const auto waitingRoom = [&] { return isOneOf(linkStatus_, {RC::VUX_RC_UMR, RC::VUX_RC_CMR}); };
    if (waitingRoom()) {
        std::int32_t count = 0;
        // With maxWaitRounds_ at 3 there is the first round above and at most three more here,
        // each after a pause. Any status other than the two room codes ends the polling early.
        do {
            homePollPause(engine);
            secondaryRound(url, false, true, engine);
            ++count;
        } while (waitingRoom() && count < maxWaitRounds_);
        // Only a room still not entered at the last poll has timed out.
        if (count >= maxWaitRounds_ && waitingRoom()) {
            linkStatus_ = RC::VUX_RC_MET;
        }
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    // COR and RLI are successes of the link but not of a run, so both become OK, for the run as
    // well as for the message.
    if (isOneOf(linkStatus_, {RC::VORN_RC_COR, RC::VORN_RC_RLI})) {
        engine.setStatusVorn(RC::VORN_RC_OK);
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_OK);
    } else {
        const RC outcome = homeOutcome();
        engine.setStatusVorn(outcome);
        output.addStatusParameter(P::VOMP_R_STATUS, outcome);
    }
    // Waiting stays on so that the outcome in the output is still sent; the next round runs the
    // end step.
    setWaiting(engine, true);
    state_ = S::OIS_DO_FINISH;
}

// Asked in this order: the link's own status, then the nested run's status if it names a failure,
// then ERR. When the nested run failed with SCE before linkStatus_ was set, the result is SCE;
// when it stands at OK, the result is ERR.
VornReturnCode VornCoreExObject0LocalLink::homeOutcome() const {
    if (linkStatus_ != RC::VORN_RC_UNKNOWN) {
        return linkStatus_;
    }
    // The home link ended without an outcome of its own (its opening, the proof or the replica
    // refused): a failure, which an unknown status would turn into an "OK" of the run.
    const RC secondary =
        secondaryCore_ ? VornCoreEnginePort::of(secondaryCore_->getEngine()).getStatusVorn() : RC{RC::VORN_RC_UNKNOWN};
    return isOneOf(secondary, {RC::VORN_RC_OK, RC::VORN_RC_UNKNOWN}) ? RC{RC::VORN_RC_ERR} : secondary;
}

void VornCoreExObject0LocalLink::primaryLocalLinkWait1(VornCoreEnginePort& engine, bool movedLink) {
    require(S::OIS_WAIT_FOR_SECONDARY_VORN_START);
    // Done before the pause and before the answer is judged, so the home data are taken even from
    // a message that then ends the link.
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    pauseForWaitDelay(engine);
    const auto input = inputOf(engine);
    RC status{RC::VORN_RC_UNKNOWN};
    if (hasParameters(*input)) {
        if (input->isActionParameter(P::VOMP_R_STATUS)) {
            status = input->getExObjectStatus(P::VOMP_R_STATUS);
            // Any status shows that the other side has answered, so the code need not be offered
            // longer. A moved link has opened no local communication and so closes none.
            if (!movedLink) {
                io(engine).finishLocalCommunication();
            }
        }
        if (isOneOf(status, {RC::VORN_RC_OK, RC::VUX_RC_MRC})) {
            // The other side proved the link secret: its successor value, when
            // sent, must be the digest of valueK, and the server must have
            // accepted the anti-attack item; a party without the secret gets nothing.
            if (input->isActionParameter(P::VOMP_VSP_SUCCESSOR_K)) {
                const Exposed valueK(copy(valueK_));
                const Exposed expected(VornCoreMath::getValueK(valueK.get(), requireDigest(hashAlgorithm_)));
                if (!VornCryptoServices::isMacEqual(input->getByteActionParameter(P::VOMP_VSP_SUCCESSOR_K),
                                                    expected.get())) {
                    return end(engine, RC::VORN_RC_ICF);
                }
            }
            // The verdict is looked up under the item this side prepared at the start. A missing
            // one and a failed one end the link with different codes, ADM and MAD, and both are
            // reported to the other side.
            const auto verdict = engine.getAuthVectorResultItem(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K);
            if (!verdict) {
                return end(engine, RC::VUX_RC_ADM);
            }
            if (!verdict->isSuccess()) {
                return end(engine, RC::VUX_RC_MAD);
            }
            if (!valuePK_) {
                unsupported();
            }
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            {
                // valuePK goes into the output just here, after the successor and the verdict have
                // passed. Sending it earlier would give away the value that valueK is derived from
                // before the other side has shown anything.
                const Exposed valuePK(copy(valuePK_));
                output.addActionParameter(P::VOMP_VSP_VALUE_PK, valuePK.get());
            }
            output.addStatusParameter(P::VOMP_R_STATUS, status);
            output.setAction(M::VOM_VORN_LOCAL_LINK);
            // The next answer is read by primaryLocalLinkSharedSecret. Waiting is set on again so
            // that there is a next answer.
            state_ = S::OIS_DO_SHARED_SECRET_SYNC;
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_OK);
            return;
        }
    }
    // Ends the link quietly: unlike the codes below, this one is not written into the run's
    // status.
    if (status == RC::VORN_RC_NAP) {
        setWaiting(engine, false);
        state_ = S::OIS_FINISHED;
        return;
    }
    if (isOneOf(status, {RC::VUX_RC_MET, RC::VUX_RC_MCT, RC::VORN_RC_DR, RC::VUX_RC_MAD, RC::VORN_RC_OPV,
                         RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE, RC::VORN_RC_URM})) {
        return finish(engine, status);
    }
    // No deciding status has come, so the user may recall the link. If it is not recalled, nothing
    // is changed and the next cycle lands in this same step; if it is, NAU is reported, kept in
    // syncStatus_, and one more round closes the link.
    if (io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
        setWaiting(engine, true);
        engine.setStatusVorn(RC::VORN_RC_NAU);
        report(engine, RC::VORN_RC_NAU);
        syncStatus_ = RC::VORN_RC_NAU;
        state_ = S::OIS_DO_FINISH;
    }
}

void VornCoreExObject0LocalLink::primaryLocalLinkSharedSecret(VornCoreEnginePort& engine) {
    require(S::OIS_DO_SHARED_SECRET_SYNC);
    const auto input = inputOf(engine);
    const RC status = statusOf(*input);
    if (status == RC::VORN_RC_RHM) {
        return redirect(engine);
    }
    if (status != RC::VORN_RC_UNKNOWN && status != RC::VORN_RC_OK) {
        io(engine).confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        return finish(engine, status);
    }
    // These directions settle no secret at this point and go straight to the confirmation. What
    // remains below is chiefly the primary replica.
    if (isOneOf(action_, {P::VOMP_PRIMARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY, P::VOMP_SECONDARY_REPLICA,
                          P::VOMP_SECONDARY_VERIFICATION, P::VOMP_SECONDARY_RECOVERY})) {
        state_ = S::OIS_CONFIRM_MEETING_ROOM;
        setWaiting(engine, true);
        engine.setStatusVorn(RC::VORN_RC_OK);
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // The other side has no secret. If this side has none either, one is made now; in both cases
    // the exchange is marked and the link goes on, since there is nothing to compare.
    if (input->isActionParameter(P::VO_PAR_VORN_NO_SECRET)) {
        if (lf.isCurrentVornSharedSecretEmpty()) {
            lf.initVornEncryption();
        }
        lf.setReplicaSharedSecretSync(true);
        state_ = S::OIS_CONFIRM_MEETING_ROOM;
    }
    if (input->isActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY)) {
        lf.verifyVornVersion(engine.getAllActionInputRecords());
        for (const auto& record : engine.getAllActionInputRecords()) {
            // Records without a secret carry nothing to settle.
            if (!record || !record->isActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY)) {
                continue;
            }
            // Each record with a key is decrypted with the help of this link and wiped at the end
            // of its pass. A missing or malformed id, or a failed decryption, is refused.
            const Exposed peer(lf.doVornPrimaryDecryption(record->getByteActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY),
                                                          *this));
            const auto idText = record->getStringActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_ID);
            const std::int64_t peerId = readNumber([&] { return VornCoreDecimal::parseLong(requireText(idText)); });
            if (!peer.get()) {
                unsupported();
            }
            // An empty side adopts the secret and its id together. Otherwise the value and the id
            // must both agree, or the link ends with URM. With two records and no own secret the
            // first is adopted and the second is then compared with it.
            if (lf.isCurrentVornSharedSecretEmpty()) {
                lf.setCurrentVornSharedSecret(peer.get());
                lf.setCurrentVornSharedSecretId(peerId);
            } else {
                const Exposed own(lf.getCurrentVornSharedSecret());
                if (!VornCryptoServices::isMacEqual(peer.get(), own.get()) ||
                    peerId != lf.getCurrentVornSharedSecretId()) {
                    return end(engine, RC::VORN_RC_URM);
                }
            }
        }
        state_ = S::OIS_CONFIRM_MEETING_ROOM;
    }
    // Also reached when the answer held neither parameter. The state is then still
    // OIS_DO_SHARED_SECRET_SYNC, and the same step reads the next answer.
    setWaiting(engine, true);
    engine.setStatusVorn(RC::VORN_RC_OK);
}

// ---------------------------------------------------------------- the later steps

namespace {

// Four directions, the implicit home ones included: the test for sending replica factor records
// and for the work of replicaEnd. isReplicaLink below is narrower and guards the exchange of the
// objects themselves.
bool isReplicaValue(P action) {
    return isOneOf(action, {P::VOMP_PRIMARY_REPLICA, P::VOMP_SECONDARY_REPLICA, P::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA,
                            P::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA});
}

bool isReplicaLink(P action) { return isOneOf(action, {P::VOMP_PRIMARY_REPLICA, P::VOMP_SECONDARY_REPLICA}); }

// Includes the two recovery directions, which go through the same factor checks as a verification.
bool isVerificationLink(P action) {
    return isOneOf(action, {P::VOMP_PRIMARY_VERIFICATION, P::VOMP_SECONDARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY,
                            P::VOMP_SECONDARY_RECOVERY});
}

// The management object of the given engine. It is used where a step runs on a nested engine,
// since owner_ would then be the object of a different run.
VornCoreExObject0& managementOf(VornCoreEnginePort& engine) {
    return VornCoreExObjectSet::of(engine.getExtObjects()).management();
}

// Goes beside the link status and not in its place: the link status may say just BLR while this
// one names the exact result of the factor.
void addLfStatus(VornCoreEnginePort& engine, RC code) {
    engine.getActionOutputRecord().addStatusParameter(P::VO_PROF_LF_STATUS, code);
}

void addStatus(VornCoreEnginePort& engine, RC code) {
    engine.getActionOutputRecord().addStatusParameter(P::VOMP_R_STATUS, code);
}

void markMgmt(VornCoreEnginePort& engine) {
    engine.getActionOutputRecord().setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

}  // namespace

void VornCoreExObject0LocalLink::redirect(VornCoreEnginePort& engine) {
    const auto input = inputOf(engine);
    // finish() moves the state on, and linkStatus_ is left alone, so no polling starts for a home
    // that was not named.
    if (!input->isActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
        // A redirection that names no home cannot be followed.
        return finish(engine, RC::VORN_RC_ERR);
    }
    engine.setStatusVorn(RC::VORN_RC_RHM);
    // The address is the second value of the same parameter whose first value identifies the home.
    replicaHomeVuxUrl_ = input->getStringSecondaryActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
    takeReplicaDirection(*input, action_);
    changeMyHomeVux(engine);
    // The mark that makes primaryLocalLinkWait call pollReplicaHome once the current step has
    // returned.
    linkStatus_ = RC::VORN_RC_RHM;
}

void VornCoreExObject0LocalLink::showEnd(VornCoreEnginePort& engine) {
    io(engine).confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
}

void VornCoreExObject0LocalLink::showPreparation(VornCoreEnginePort& engine, bool working) {
    // The activity and the wait display are for callers that have not started them already, such
    // as the verification branches; the replica branch starts them itself and passes false.
    if (working) {
        io(engine).startDisplayActivity(engine.getVornCore().getGuiControl());
        io(engine).displayUidWait();
    }
    // The message appears once per link, although several steps can come here. The report and the
    // state below are set each time.
    if (!prepareConfirmationShown_) {
        io(engine).confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        prepareConfirmationShown_ = true;
    }
    report(engine, RC::VUX_RC_MRR);
    state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
}

void VornCoreExObject0LocalLink::refreshRfProgress(VornCoreEnginePort& engine, bool ack, bool sync) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // A flag that is true is not asked for again, so a later message without the acknowledgement
    // cannot take it back. The arguments choose which of the two is looked at, as some steps must
    // not expect one of them yet.
    if (ack && !rfAckDone_) {
        rfAckDone_ = lf.checkRfAck(engine);
    }
    if (sync && !rfSyncDone_) {
        rfSyncDone_ = lf.checkRfSync(engine);
    }
}

bool VornCoreExObject0LocalLink::sendReplicaFactorRecords(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    // The records are added beside the main output record and do not replace it. The result tells
    // whether there were any; several callers move to OIS_WAIT_FOR_REPLICA_FACTOR_ACK just in that
    // case, as without records no acknowledgement would come.
    const auto records = engine.getLocalFactorMain().doPrepareSynchronizeRf(
        {}, idRecord.getSpid(), engine, M::VOM_SYNCHRONIZE_REPLICA_RF, targetVornRf_);
    for (const auto& record : records) {
        engine.addActionOutputRecord(record);
    }
    return !records.empty();
}

void VornCoreExObject0LocalLink::applyFactorRecords(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                    VornObjectMethod method) {
    // The object may be missing, and objectAt then passes null on. The factor data in the input
    // records are applied all the same.
    const std::int32_t index = findMgmt(idRecord, method);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
}

// Closes with a success the other side still has to hear: waiting stays on for the round that
// carries the OK, and OIS_DO_FINISH ends the link in the round after it.
void VornCoreExObject0LocalLink::closeWithOk(VornCoreEnginePort& engine) {
    engine.getLocalFactorMain().confirmLfVerificationSuccess();
    setWaiting(engine, true);
    report(engine, RC::VORN_RC_OK);
    engine.setStatusVorn(RC::VORN_RC_OK);
    state_ = S::OIS_DO_FINISH;
}

// Leaves the state and the run's status alone, so the same step reads the next answer and can ask
// again until the acknowledgement and the synchronization are both there.
void VornCoreExObject0LocalLink::askForReplicaFactor(VornCoreEnginePort& engine) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    output.setAction(M::VOM_VORN_LOCAL_LINK);
    output.addStatusParameter(P::VOMP_R_STATUS, RC::VUX_RC_RFC);
}

// The flag has to be set on the object whose flag secondaryLfVerification1 asks for: the owner
// when the step runs on the link's own engine, otherwise the management object of the given
// engine.
void VornCoreExObject0LocalLink::markLfSyncConfirmed(VornCoreEnginePort& engine, bool direct) {
    (direct ? owner_ : managementOf(engine)).setLfSyncIsComfirmed();
}

void VornCoreExObject0LocalLink::primaryLocalLink3(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_CONFIRM_MEETING_ROOM);
    const auto input = engine.getActionInputRecord();
    // An empty answer is not an error. The state stays, and with waiting on the same step runs
    // again in the next round.
    if (!input || input->isClearEmpty()) {
        setWaiting(engine, true);
        engine.setStatusVorn(RC::VORN_RC_OK);
        return;
    }
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    const auto has = [&](P::Id name) { return input->isActionParameter(name); };
    // A failed factor operation: reported with OIS_DO_FINISH, the run goes on to the end step.
    const auto failWith = [&](RC code) {
        report(engine, code);
        addLfStatus(engine, code);
        setWaiting(engine, true);
        engine.setStatusVorn(RC::VORN_RC_OK);
        state_ = S::OIS_DO_FINISH;
    };
    // An empty result means that the link may go on. That covers a good verification, an UNKNOWN
    // result, and an identity without an object for the verification; any other code is handed to
    // failWith.
    const auto verifyPersonalFactor = [&]() -> std::optional<RC> {
        const std::int32_t index = findMgmt(idRecord, M::VOM_VERIFY_LF);
        if (index == NOT_CREATED) {
            return std::nullopt;
        }
        const RC result = engine.getLocalFactorMain().verifyLocalFactor(idRecord, engine, P::VOMP_USE_PERSONAL_FACTOR,
                                                                         false, false);
        if (result != RC::VORN_RC_UNKNOWN && result != RC::VORN_RC_OK) {
            return result;
        }
        return std::nullopt;
    };
    if (has(P::VOMP_SECONDARY_REPLICA)) {
        action_ = P::VOMP_SECONDARY_REPLICA;
        io(engine).startDisplayActivity(engine.getVornCore().getGuiControl());
        io(engine).displayUidWait();
        // The icon has to be shown for confirmation, so without one the step returns and keeps
        // OIS_CONFIRM_MEETING_ROOM; a later answer may bring it. A redirection is still followed,
        // as it needs no icon.
        if (!confirmationIcon_) {
            if (has(P::VOMP_R_STATUS) && input->getExObjectStatus(P::VOMP_R_STATUS) == RC::VORN_RC_RHM) {
                redirect(engine);
            }
            return;
        }
        showPreparation(engine, false);
    }
    if (has(P::VOMP_PRIMARY_REPLICA)) {
        action_ = P::VOMP_PRIMARY_REPLICA;
        state_ = S::OIS_DO_MEETING_ROOM_COMFIRMATION;
    }
    if (has(P::VOMP_SECONDARY_VERIFICATION)) {
        action_ = P::VOMP_SECONDARY_VERIFICATION;
    }
    // Tests action_ and not the message, so the branch also runs in a later round whose message
    // does not repeat the direction, for instance when the icon arrives after the first answer.
    if (action_ == P::VOMP_SECONDARY_VERIFICATION) {
        if (has(P::VOMP_USE_PRIMARY_PERSONAL_FACTOR)) {
            usePrimaryPersonalFactor_ = true;
            owner_.setUsePf(true);
            if (const auto failed = verifyPersonalFactor()) {
                return failWith(*failed);
            }
        }
        // The primary personal factor does not exist yet and is created here instead of being
        // verified. If that fails, the status is reported, and the link ends with the next round
        // although the run itself keeps OK.
        if (has(P::VOMP_INIT_PRIMARY_PERSONAL_FACTOR)) {
            initPrimaryPersonalFactor_ = true;
            owner_.setUsePf(true);
            const std::int32_t index = findMgmt(idRecord, M::VOM_VERIFY_LF);
            if (index != NOT_CREATED) {
                const auto created = engine.getLocalFactorMain().createLocalFactor(
                    idRecord, engine, index, P::VOMP_USE_PERSONAL_FACTOR,
                    AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, action_);
                if (created.getStatus() != RC::VORN_RC_OK) {
                    report(engine, created.getStatus());
                    setWaiting(engine, true);
                    engine.setStatusVorn(RC::VORN_RC_OK);
                    state_ = S::OIS_DO_FINISH;
                    return;
                }
            }
        }
        if (has(P::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
            useSecondaryPersonalFactor_ = true;
        }
        // Waits for the icon as the replica branch does, but sets waiting and the run's status,
        // because it leaves before the common end of the method.
        if (!confirmationIcon_) {
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_OK);
            return;
        }
        showPreparation(engine, true);
    }
    if (has(P::VOMP_PRIMARY_VERIFICATION)) {
        action_ = P::VOMP_PRIMARY_VERIFICATION;
    }
    if (action_ == P::VOMP_PRIMARY_VERIFICATION) {
        state_ = S::OIS_DO_MEETING_ROOM_COMFIRMATION;
        if (has(P::VOMP_USE_PRIMARY_PERSONAL_FACTOR)) {
            usePrimaryPersonalFactor_ = true;
            owner_.setUsePf(true);
        }
        if (has(P::VOMP_INIT_SECONDARY_PERSONAL_FACTOR)) {
            initSecondaryPersonalFactor_ = true;
        }
    }
    if (has(P::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
        useSecondaryPersonalFactor_ = true;
    }
    // A recovery implies the primary personal factor, so the flag is set without its own
    // parameter. primaryLfVerification1 reads that flag to decide whether to verify.
    if (has(P::VOMP_PRIMARY_RECOVERY)) {
        action_ = P::VOMP_PRIMARY_RECOVERY;
        usePrimaryPersonalFactor_ = true;
        state_ = S::OIS_DO_MEETING_ROOM_COMFIRMATION;
    }
    if (has(P::VOMP_SECONDARY_RECOVERY)) {
        action_ = P::VOMP_SECONDARY_RECOVERY;
        if (const auto failed = verifyPersonalFactor()) {
            return failWith(*failed);
        }
        showPreparation(engine, true);
    }
    if (has(P::VOMP_R_STATUS)) {
        const RC peer = statusOf(*input);
        // For a replica link these codes, failures among them, finish the confirmation stage and
        // move each side to its next state. The other directions keep the state that was set
        // further up.
        if (isOneOf(peer, {RC::VUX_RC_MRR, RC::VORN_RC_NAU, RC::VORN_RC_ALF, RC::VORN_RC_LLF, RC::VORN_RC_DGR,
                           RC::VORN_RC_URM, RC::VORN_RC_RHE, RC::VORN_RC_DR})) {
            if (action_ == P::VOMP_PRIMARY_REPLICA) {
                state_ = S::OIS_DO_MEETING_ROOM_COMFIRMATION;
            } else if (action_ == P::VOMP_SECONDARY_REPLICA) {
                state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
            }
        } else if (peer == RC::VORN_RC_RHM) {
            return redirect(engine);
        } else if (peer == RC::VORN_RC_NTD) {
            addStatus(engine, RC::VORN_RC_WFC);
        }
    }
    setWaiting(engine, true);
    engine.setStatusVorn(RC::VORN_RC_OK);
}

void VornCoreExObject0LocalLink::primaryLocalLinkEnd(VornCoreEnginePort& engine) {
    // The counterpart of end() and closeWithOk(): the last message has gone out by now, so waiting
    // can go off without changing the run's status.
    require(S::OIS_DO_FINISH);
    setWaiting(engine, false);
    state_ = S::OIS_FINISHED;
}

// ---------------------------------------------------------------- verification across the link

void VornCoreExObject0LocalLink::primaryLfVerification1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                        bool direct) {
    // Verifies the local factor for the link once the user has confirmed. direct is true when the
    // link's own engine runs the step and false for the nested engine, which sets no waiting here.
    // A refusal by the user is reported as NAU and leaves the state as it was.
    if (!io(engine).confirmReplica(Msg::CONFIRM_REPLICA, confirmationIcon_, engine.getIndex(), std::nullopt)) {
        report(engine, RC::VORN_RC_NAU);
        if (direct) {
            setWaiting(engine, true);
        }
        return;
    }
    // The default for outcomes that set no state of their own. After LLF, DSV or FLS the link
    // stays here, and primaryLocalLinkWait3Prim reads the next answer.
    state_ = S::OIS_MEETING_ROOM_COMFIRMED;
    markMgmt(engine);
    RC outcome{RC::VORN_RC_UNKNOWN};
    const bool replica = isReplicaLink(action_);
    if (replica) {
        replicaInitMgmtObject(idRecord, engine);
        outcome = engine.getLocalFactorMain().verifyReplicaLocalFactor1(idRecord, engine, true, action_);
    } else if (isVerificationLink(action_)) {
        // Each side checks its own personal factor: the direct side the primary one, the nested
        // side the secondary one. If neither applies, nothing has to be verified here and the
        // outcome is OK.
        if ((usePrimaryPersonalFactor_ && direct) || (useSecondaryPersonalFactor_ && !direct)) {
            // Without an object for the verification the outcome stays UNKNOWN and is refused by
            // the switch, so a demanded factor is not skipped unnoticed.
            if (findMgmt(idRecord, M::VOM_VERIFY_LF) != NOT_CREATED) {
                const RC factor = engine.getLocalFactorMain().verifyLocalFactor(idRecord, engine,
                                                                                 P::VOMP_USE_PERSONAL_FACTOR, false,
                                                                                 false);
                owner_.setUsePf(true);
                // DLV stands when the verification returned UNKNOWN; a definite result replaces it
                // and is also sent as the factor's status.
                outcome = RC::VORN_RC_DLV;
                if (factor != RC::VORN_RC_UNKNOWN) {
                    outcome = factor;
                    addLfStatus(engine, factor);
                }
            }
        } else {
            outcome = RC::VORN_RC_OK;
        }
    }
    const auto waitIfDirect = [&] {
        if (direct) {
            setWaiting(engine, true);
        }
    };
    switch (outcome) {
        case RC::VORN_RC_DLV:
            engine.setStatusVorn(RC::VORN_RC_DLV);
            addStatus(engine, RC::VORN_RC_DLV);
            waitIfDirect();
            // The verification is not complete yet: the next answer goes to
            // primaryLocalLinkWait4Prim or, on the nested side, to primaryLfVerification2.
            state_ = S::OIS_VERIFY_LOCAL_FACTOR;
            return;
        case RC::VORN_RC_LLF:
            // For a replica the other side learns that the link is blocked, with the exact reason
            // in the factor status. For a verification the factor's code is the result itself.
            addStatus(engine, replica ? RC(RC::VORN_RC_BLR) : RC(RC::VORN_RC_LLF));
            addLfStatus(engine, RC::VORN_RC_LLF);
            return;
        case RC::VORN_RC_ULF:
            addStatus(engine, RC::VORN_RC_AU);
            waitIfDirect();
            engine.doSynchronizeAllObjects(idRecord, this);
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return;
        case RC::VORN_RC_NAU:
            if (isVerificationLink(action_)) {
                addStatus(engine, RC::VORN_RC_NAU);
                engine.setStatusVorn(RC::VORN_RC_OK);
            } else {
                engine.setStatusVorn(RC::VORN_RC_NAU);
                report(engine, RC::VORN_RC_NAU);
                waitIfDirect();
            }
            return;
        case RC::VORN_RC_KO:
            addStatus(engine, replica ? RC(RC::VORN_RC_BLR) : RC(RC::VORN_RC_KO));
            addLfStatus(engine, RC::VORN_RC_KO);
            engine.setStatusVorn(RC::VORN_RC_BLR);
            state_ = S::OIS_DO_FINISH;
            return;
        case RC::VORN_RC_DSV:
            addStatus(engine, replica ? RC(RC::VORN_RC_DSV) : RC(RC::VORN_RC_KO));
            addLfStatus(engine, RC::VORN_RC_DSV);
            return;
        case RC::VORN_RC_RLI:
            addStatus(engine, RC::VORN_RC_RLI);
            engine.doSynchronizeAllObjects(idRecord, this);
            return;
        case RC::VORN_RC_ALF:
            // This outcome is accepted just below version 8. From there on it is refused instead
            // of being answered.
            if (engine.getVornCore().getOutVersion() >= 8) {
                unsupported();
            }
            markMgmt(engine);
            if (direct) {
                addStatus(engine, RC::VORN_RC_DLV);
                setWaiting(engine, true);
            } else {
                addStatus(engine, RC::VORN_RC_ALF);
                engine.setStatusVorn(RC::VORN_RC_OK);
            }
            return;
        case RC::VORN_RC_FLS:
            addStatus(engine, replica ? RC(RC::VORN_RC_FLS) : RC(RC::VORN_RC_KO));
            addLfStatus(engine, RC::VORN_RC_FLS);
            return;
        case RC::VORN_RC_OK:
            // Marked first, so that a later verification round finds the factor confirmed. The
            // objects are synchronized for the explicit replica alone, and the state is set after
            // that call.
            markLfSyncConfirmed(engine, direct);
            addStatus(engine, RC::VORN_RC_COR);
            waitIfDirect();
            if (replica) {
                engine.doSynchronizeAllObjects(idRecord, this);
            }
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return;
        default:
            unsupported();
    }
}

void VornCoreExObject0LocalLink::primaryLfVerification2(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                        bool direct) {
    markMgmt(engine);
    // Completes a verification that began with DLV. On failure no state is set here: both callers
    // set OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT themselves after this call, so the answer to
    // BLR is read in that state.
    const RC outcome = engine.getLocalFactorMain().verifyReplicaLocalFactor2(idRecord, engine, action_);
    if (outcome == RC::VORN_RC_OK) {
        markLfSyncConfirmed(engine, direct);
        addStatus(engine, RC::VORN_RC_COR);
        addLfStatus(engine, RC::VORN_RC_OK);
        if (direct) {
            setWaiting(engine, true);
        }
        if (isReplicaLink(action_)) {
            engine.doSynchronizeAllObjects(idRecord, this);
        }
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
        return;
    }
    if (outcome == RC::VORN_RC_ALF) {
        if (engine.getVornCore().getOutVersion() >= 8) {
            unsupported();
        }
        addStatus(engine, RC::VORN_RC_BLR);
        engine.setStatusVorn(RC::VORN_RC_ALF);
    } else {
        addStatus(engine, RC::VORN_RC_BLR);
        addLfStatus(engine, outcome);
        engine.setStatusVorn(RC::VORN_RC_BLR);
    }
    if (direct) {
        setWaiting(engine, true);
    }
}

std::vector<std::string> VornCoreExObject0LocalLink::getReplicaLfList(VornCoreEnginePort& engine) const {
    // Collects the ids of the factors that came with the object records, so that recallReplica can
    // withdraw them if the link fails. Repeated ids are kept here, while getSecReplicaLfList drops
    // them.
    std::vector<std::string> ids;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->getAction() == M::EOM_SYNCHRONIZE_XOBJECT && record->isActionParameter(P::VOMP_VERIFY_LF_ID)) {
            ids.push_back(record->getStringActionParameter(P::VOMP_VERIFY_LF_ID).value_or(std::string()));
        }
    }
    return ids;
}

void VornCoreExObject0LocalLink::replicaInitMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    // Asked before findOrCreate, since afterwards the object exists in either case. It matters
    // just for an empty answer: an existing object keeps its settings, but a new one would be left
    // without any and is refused.
    const bool created = findMgmt(idRecord, M::VOM_INIT) == NOT_CREATED;
    const std::int32_t index = findOrCreate(idRecord, M::VOM_INIT);
    const auto input = inputOf(engine);
    if (input->isClearEmpty()) {
        if (created) {
            unsupported();
        }
        return;
    }
    auto profile = profileAt(&idRecord, index);
    takeLockSettings(*input, profile.get());
    takeAlgorithmSettings(*input, profile.get());
}

void VornCoreExObject0LocalLink::refreshOffLineSupport(VornCoreIdRecord& idRecord) {
    std::shared_ptr<VornCoreExtObjectProfile> source;
    // Reads the profiles saved for a rollback, because the callers have deleted the identity's
    // current records just before. There is no break, so the last saved management profile is the
    // source.
    if (const auto& saved = idRecord.getRollBackExtProf()) {
        for (const auto& profile : *saved) {
            if (profile && profile->getExtObjectType() == E::EOP_TYPE_0_VORN_MGMT) {
                source = profile;
            }
        }
    }
    // Without a saved profile the settings could not be kept, so the replica stops here instead of
    // going on with an object that lacks them.
    if (!source) {
        unsupported();
    }
    const auto target = profileAt(&idRecord, findOrCreate(idRecord, M::VOM_INIT));
    if (!target) {
        unsupported();
    }
    // Copied field by field, so that the other settings of the target are not overwritten with
    // those of the saved profile. A new off-line setting has to be added to this list, or it would
    // be lost with each replica.
    target->setOffLineOTPdigitsNumber(source->getOffLineOTPdigitsNumber());
    target->setOffLineOTPtruncationOffset(source->getOffLineOTPtruncationOffset());
    target->setOffLineOTPtimeStepLength(source->getOffLineOTPtimeStepLength());
    target->setOffLineOTPaddChecksum(source->isOffLineOTPaddChecksum());
    target->setOffLineChallengeOtpEnabled(source->isOffLineChallengeOtpEnabled());
    target->setOffLineGuiOtpEnabled(source->isOffLineGuiOtpEnabled());
    target->setOffLineReferenceHmacAlgorithmName(source->getOffLineReferenceHmacAlgorithmName());
    target->setOffLineReferenceCodingName(source->getOffLineReferenceCodingName());
    target->setOffLineOTPcharNumber(source->getOffLineOTPcharNumber());
    target->setOffLineHardwareCheckOTPdigitsNumber(source->getOffLineHardwareCheckOTPdigitsNumber());
    target->setOffLineHardwareCheckOTPtruncationOffset(source->getOffLineHardwareCheckOTPtruncationOffset());
    target->setOffLineHardwareCheckOTPaddChecksum(source->isOffLineHardwareCheckOTPaddChecksum());
    target->setOffLineHardwareCheckOTPcharNumber(source->getOffLineHardwareCheckOTPcharNumber());
    target->setOffLineLocalEncryptionAlgorithm(source->getOffLineLocalEncryptionAlgorithm());
    target->setOffLineLocalEncryptionKeyLength(source->getOffLineLocalEncryptionKeyLength());
    target->setOffLineTransactionTemplate(source->getOffLineTransactionTemplate());
}

// ---------------------------------------------------------------- wait steps of the primary directions

void VornCoreExObject0LocalLink::primaryLocalLinkWait2Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_DO_MEETING_ROOM_COMFIRMATION);
    const auto input = inputOf(engine);
    // The icon may arrive or change with this answer, and primaryLfVerification1 shows it to the
    // user right below, so it is taken first.
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    const RC peer = statusOf(*input);
    switch (peer) {
        case RC::VORN_RC_DR:
        case RC::VORN_RC_ERR:
            showEnd(engine);
            return finish(engine, peer);
        case RC::VORN_RC_NAU:
        case RC::VORN_RC_RHE:
            return finish(engine, peer);
        case RC::VORN_RC_RHM:
            return redirect(engine);
        default:
            primaryLfVerification1(idRecord, engine, true);
            // Records go along when the verification went through or is still open, and not after
            // DLV, whose state is OIS_VERIFY_LOCAL_FACTOR; primaryLocalLinkWait4Prim sends them in
            // that case.
            if ((state_ == S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT || state_ == S::OIS_MEETING_ROOM_COMFIRMED) &&
                isReplicaValue(action_)) {
                sendReplicaFactorRecords(idRecord, engine);
            }
    }
}

void VornCoreExObject0LocalLink::primaryLocalLinkWait3Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_MEETING_ROOM_COMFIRMED);
    // A default that lasts when the case below sets no action of its own: report() fills in just
    // the type and the status.
    engine.getActionOutputRecord().setAction(M::VOM_DUMMY);
    applyFactorRecords(idRecord, engine, M::VOM_VERIFY_LF);
    const RC peer = statusOf(*inputOf(engine));
    // From the points that call this, the replica factor must have been acknowledged by the other
    // side already. If it has not, the step is refused instead of waiting.
    const auto requireAck = [&] {
        refreshRfProgress(engine, true, false);
        if (!rfAckDone_) {
            unsupported();
        }
    };
    // The two cases in which the primary personal factor is the one being checked. A DLV answer is
    // expected in these alone.
    const bool verifiesPrimaryFactor = (action_ == P::VOMP_PRIMARY_VERIFICATION && usePrimaryPersonalFactor_) ||
                                       action_ == P::VOMP_PRIMARY_RECOVERY;
    switch (peer) {
        // The other side asks for the confirmation again, so the user is asked and the factor
        // verified once more.
        case RC::VUX_RC_MRC:
            primaryLfVerification1(idRecord, engine, true);
            if (state_ == S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT) {
                requireAck();
                if (isReplicaValue(action_)) {
                    sendReplicaFactorRecords(idRecord, engine);
                }
            }
            return;
        case RC::VORN_RC_DLV:
            if (!verifiesPrimaryFactor) {
                unsupported();
            }
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
            return;
        case RC::VORN_RC_COR: {
            engine.getLocalFactorMain().confirmLfVerificationSuccess();
            setWaiting(engine, false);
            engine.setStatusVorn(RC::VORN_RC_OK);
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            requireAck();
            const auto records = engine.getLocalFactorMain().doPrepareSynchronizeRf(
                {}, idRecord.getSpid(), engine, M::VOM_SYNCHRONIZE_REPLICA_RF, targetVornRf_);
            // With records to send, the link reports OK and keeps waiting on for the round that
            // carries them. Without any, waiting stays off as set above, and the state remains at
            // the result step.
            if (!records.empty()) {
                setWaiting(engine, true);
                report(engine, RC::VORN_RC_OK);
                state_ = S::OIS_DO_FINISH;
                for (const auto& record : records) {
                    engine.addActionOutputRecord(record);
                }
            }
            return;
        }
        // Both codes mean to the run that the verification failed, so they become one KO; the
        // codes in the next group are passed on as they are.
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_ULF:
            return finish(engine, RC::VORN_RC_KO);
        case RC::VORN_RC_LLF:
        case RC::VORN_RC_URM:
        case RC::VORN_RC_GRR:
        case RC::VORN_RC_DGR:
        case RC::VORN_RC_RHE:
        case RC::VORN_RC_NAU:
            return finish(engine, peer);
        case RC::VORN_RC_WFC:
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
            return;
        // Having nothing yet is a fair answer just while this side is itself waiting or still at
        // OK. In any other status the exchange is out of step and is refused.
        case RC::VORN_RC_NTD:
            if (engine.getStatusVorn() != RC::VORN_RC_WFC && engine.getStatusVorn() != RC::VORN_RC_OK) {
                unsupported();
            }
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            return;
        default:
            return;
    }
}

void VornCoreExObject0LocalLink::primaryLocalLinkWait4Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_VERIFY_LOCAL_FACTOR);
    const RC peer = statusOf(*inputOf(engine));
    // The personal factor of a primary verification or a recovery is finished by the owner; other
    // cases go through primaryLfVerification2. Both lead to the same state, which is set
    // afterwards and so replaces what the verification left.
    if (peer == RC::VORN_RC_DLV) {
        if ((action_ == P::VOMP_PRIMARY_VERIFICATION && usePrimaryPersonalFactor_) ||
            action_ == P::VOMP_PRIMARY_RECOVERY) {
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
        } else {
            primaryLfVerification2(idRecord, engine, true);
            setWaiting(engine, true);
        }
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
        sendReplicaFactorRecords(idRecord, engine);
        return;
    }
    // All the listed failures become KO for the run. An answer that is neither DLV nor in this
    // list changes nothing, and the step waits for the next one.
    if (isOneOf(peer, {RC::VORN_RC_BLR, RC::VORN_RC_DR, RC::VORN_RC_URM, RC::VORN_RC_LLF, RC::VORN_RC_ULF,
                       RC::VORN_RC_NAU, RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE})) {
        finish(engine, RC::VORN_RC_KO);
    }
}

void VornCoreExObject0LocalLink::primaryLocalLinkWait5Prim(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    require(S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    pauseForWaitDelay(engine);
    // Looked at before the status, so an acknowledgement that arrives together with the result
    // already counts in the switch below.
    refreshRfProgress(engine, true, true);
    const std::int32_t index = findMgmt(idRecord, M::VOM_VERIFY_LF);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
    const RC peer = statusOf(*inputOf(engine));
    // A replica is finished just when its factor has been acknowledged and synchronized in both
    // directions. Until then the other side is asked with RFC, and the state stays.
    const auto replicaResult = [&] {
        if (rfAckDone_ && rfSyncDone_) {
            closeWithOk(engine);
        } else {
            askForReplicaFactor(engine);
        }
    };
    switch (peer) {
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_ULF:
            return finish(engine, RC::VORN_RC_KO);
        case RC::VORN_RC_LLF:
            return finish(engine, RC::VORN_RC_LLF);
        case RC::VORN_RC_AU:
            // In these cases the factor checked on the other side was the last thing to be done,
            // so its consent closes the link with OK. A replica goes on waiting for the objects.
            if ((action_ == P::VOMP_PRIMARY_VERIFICATION && (useSecondaryPersonalFactor_ || initSecondaryPersonalFactor_)) ||
                action_ == P::VOMP_PRIMARY_RECOVERY) {
                return finish(engine, RC::VORN_RC_OK);
            }
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_AU);
            return;
        case RC::VORN_RC_ERR:
            showEnd(engine);
            return finish(engine, RC::VORN_RC_ERR);
        case RC::VORN_RC_COR:
            if (isReplicaLink(action_)) {
                engine.doUpdateAllObjects(idRecord, this, false, true);
            }
            // A verification or recovery has no replica factor to wait for and closes at once. For
            // a replica the result is remembered, as the factor may take further rounds.
            if (!isReplicaValue(action_)) {
                return closeWithOk(engine);
            }
            replicaResultReceived_ = true;
            return replicaResult();
        case RC::VORN_RC_WFC:
        case RC::VORN_RC_UNKNOWN:
            // After COR has been seen, a later WFC or an answer without a status no longer means
            // waiting for the result but for the factor. For example COR comes first without the
            // acknowledgement, then WFC with it, and the second round closes the link.
            if (replicaResultReceived_) {
                return replicaResult();
            }
            report(engine, RC::VORN_RC_WFC);
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_WFC);
            return;
        // The other side reports that the personal factor has to be created. On success its data
        // are prepared and announced with FLS, and the state stays for the answer; on failure BLR
        // is reported and the link ends.
        case RC::VORN_RC_DSV: {
            initPrimaryPersonalFactor_ = true;
            if (index == NOT_CREATED) {
                return;
            }
            const auto created = engine.getLocalFactorMain().createLocalFactor(
                idRecord, engine, index, P::VOMP_USE_PERSONAL_FACTOR, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR,
                action_);
            if (created.getStatus() == RC::VORN_RC_OK) {
                addLfStatus(engine, created.getStatus());
                engine.getLocalFactorMain().prepareSyncLfData(runEngine(engine), this);
                report(engine, RC::VORN_RC_FLS);
                setWaiting(engine, true);
                engine.setStatusVorn(RC::VORN_RC_FLS);
            } else {
                addStatus(engine, RC::VORN_RC_BLR);
                engine.setStatusVorn(RC::VORN_RC_BLR);
                addLfStatus(engine, created.getStatus());
                setWaiting(engine, true);
                state_ = S::OIS_DO_FINISH;
            }
            return;
        }
        case RC::VORN_RC_RHM:
            return redirect(engine);
        // The other side asks for the replica factor. OK goes out once both flags are set, and
        // otherwise the same question goes back, so the two sides keep exchanging it until both
        // have finished.
        case RC::VUX_RC_RFC:
            refreshRfProgress(engine, true, true);
            if (rfAckDone_ && rfSyncDone_) {
                state_ = S::OIS_DO_FINISH;
                engine.setStatusVorn(RC::VORN_RC_OK);
                VornCoreActionRecord& output = engine.getActionOutputRecord();
                output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
                output.setAction(M::VOM_VORN_LOCAL_LINK);
                output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_OK);
            } else {
                askForReplicaFactor(engine);
            }
            return;
        case RC::VORN_RC_DR:
        case RC::VORN_RC_URM:
        case RC::VORN_RC_NAU:
        case RC::VORN_RC_GRR:
        case RC::VORN_RC_DGR:
        case RC::VORN_RC_RHE:
        case RC::VORN_RC_NAP:
        case RC::VUX_RC_MET:
        case RC::VUX_RC_MCT:
        case RC::VORN_RC_KO:
        case RC::VORN_RC_UTR:
            return finish(engine, peer);
        default:
            unsupported();
    }
}

// ---------------------------------------------------------------- wait steps of the secondary directions

void VornCoreExObject0LocalLink::breakReplica(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, VornReturnCode code,
                                              std::optional<VornReturnCode> lfStatus) {
    // The received objects are undone before the failure is written, so the break is announced
    // with the identity already back at its earlier records.
    idRecord.rollBackAllExtObjectRecords();
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    // The other side looks for this parameter in all its input records in secondaryCycles. It ends
    // the rounds there even when the status in the same answer would have let them go on.
    output.addActionParameter(P::VOMP_BREAK_REPLICA);
    output.addStatusParameter(P::VOMP_R_STATUS, code);
    if (lfStatus) {
        output.addStatusParameter(P::VO_PROF_LF_STATUS, *lfStatus);
    }
    engine.setStatusVorn(code);
    state_ = S::OIS_DO_FINISH;
}

void VornCoreExObject0LocalLink::replicaUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    // Waits for an acknowledgement just when records really went out; otherwise the state set
    // elsewhere stands.
    const auto sendRecords = [&] {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
        }
    };
    const VornCoreActionRecord& output = engine.getActionOutputRecord();
    // The status is read from this side's own output and not from the input. SLS is treated below
    // as if nothing had been reported.
    const bool lfReported = output.isActionParameter(P::VOMP_SYNC_LF_STATUS);
    const RC lf = lfReported ? output.getExObjectStatus(P::VOMP_SYNC_LF_STATUS) : RC(RC::VORN_RC_UNKNOWN);
    if (action_ == P::VOMP_SECONDARY_REPLICA) {
        // The order matters: the deletion removes the current objects, and refreshOffLineSupport
        // then puts the off-line settings back from the saved profile. Run first, its work would
        // be deleted again.
        idRecord.deleteAllExtObjectRecords(engine);
        refreshOffLineSupport(idRecord);
        showEnd(engine);
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        if (lfReported && lf != RC::VORN_RC_SLS) {
            syncStatus_ = lf;
            switch (lf) {
                case RC::VORN_RC_URM:
                case RC::VORN_RC_GRR:
                case RC::VORN_RC_RHE:
                    breakReplica(idRecord, engine, lf, std::nullopt);
                    break;
                case RC::VORN_RC_LLF:
                case RC::VORN_RC_ULF:
                case RC::VORN_RC_NAU:
                    breakReplica(idRecord, engine, lf, lf);
                    break;
                // To the other side a failed factor is a blocked link, with KO as the factor's own
                // status.
                case RC::VORN_RC_KO:
                    breakReplica(idRecord, engine, RC::VORN_RC_BLR, lf);
                    break;
                // The factors are to go in the other direction: just the management objects are
                // rolled back, the confirmation mark is cleared, and the verification runs again
                // with the ids received, so that they can be recalled if it fails.
                case RC::VORN_RC_BLS: {
                    backwardLfSync_ = true;
                    owner_.resetLfSyncIsComfirmed();
                    idRecord.rollBackMgmtExtObjectRecords();
                    replicaLfIds_ = getReplicaLfList(engine);
                    secondaryLfVerification1(idRecord, engine, true, std::nullopt, *replicaLfIds_);
                    syncStatus_ = engine.getStatusVorn();
                    break;
                }
                default:
                    unsupported();
            }
            // After breakReplica the received objects must not be applied, since the identity has
            // just been rolled back. The BLS path goes on and takes them.
            if (state_ != S::OIS_DO_FINISH) {
                engine.doUpdateAllObjects(idRecord, this, false, true);
            }
            setWaiting(engine, true);
            return;
        }
        // The objects are replaced: received ones applied, the replica factor's records sent with "COR".
        engine.doUpdateAllObjects(idRecord, this, false, true);
    }
    sendRecords();
    setWaiting(engine, true);
    addStatus(engine, RC::VORN_RC_COR);
    engine.setStatusVorn(RC::VORN_RC_COR);
    syncStatus_ = RC::VORN_RC_COR;
}

void VornCoreExObject0LocalLink::primaryLocalLinkWait6Sec(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    engine.getActionOutputRecord().setAction(M::VOM_DUMMY);
    const std::int32_t index = findMgmt(idRecord, M::VOM_VORN_LOCAL_LINK);
    const auto input = inputOf(engine);
    // Two statuses come with this answer: this one about the link and VOMP_R_SECONDARY_STATUS
    // about the other party's result. The first is judged at once, the second in the switch below.
    const RC peer = statusOf(*input);
    require(S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    refreshRfProgress(engine, false, true);
    if (peer == RC::VORN_RC_RHM) {
        return redirect(engine);
    }
    if (peer == RC::VORN_RC_NAP) {
        setWaiting(engine, false);
        state_ = S::OIS_FINISHED;
        return;
    }
    if (isOneOf(peer, {RC::VUX_RC_MET, RC::VUX_RC_MCT, RC::VORN_RC_DR, RC::VUX_RC_MAD, RC::VORN_RC_OPV,
                       RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE, RC::VORN_RC_URM, RC::VORN_RC_EOP,
                       RC::VORN_RC_BLR})) {
        return finish(engine, peer);
    }
    // Nothing has come from the other side yet, so the user is shown the preparation message, once
    // for the whole link.
    if (peer == RC::VORN_RC_NTD && !prepareConfirmationShown_) {
        io(engine).confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        prepareConfirmationShown_ = true;
    }
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
    pauseForWaitDelay(engine);
    // The other party has no result yet. WFC goes out and the state stays; the factor data of this
    // answer have been applied above all the same.
    if (!input->isActionParameter(P::VOMP_R_SECONDARY_STATUS)) {
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        output.setAction(M::VOM_VORN_LOCAL_LINK);
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_WFC);
        return;
    }
    if (usePrimaryPersonalFactor_ || owner_.isAutoVerifyLocalFactorInit()) {
        owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
    }
    const RC secondary = input->getExObjectStatus(P::VOMP_R_SECONDARY_STATUS);
    const auto sendRecords = [&] {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
        }
    };
    const std::vector<std::string> noIds;
    switch (secondary) {
        // Continues a verification that an AU or COR round began; the ids collected there are used
        // again so that a failure can withdraw those factors.
        case RC::VORN_RC_DLV:
            secondaryLfVerification2(idRecord, engine, true, std::nullopt, replicaLfIds_.value_or(noIds));
            syncStatus_ = engine.getStatusVorn();
            if (syncStatus_ == RC::VORN_RC_COR) {
                sendRecords();
            }
            return;
        // The other party has refused the replica, so the factors it delivered are recalled before
        // the link is closed. Without an earlier id list just the replica factor is recalled.
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_URM:
        case RC::VORN_RC_LLF:
        case RC::VORN_RC_ULF:
            showEnd(engine);
            recallReplica(engine, replicaLfIds_.value_or(noIds));
            setWaiting(engine, false);
            engine.setStatusVorn(secondary);
            state_ = S::OIS_FINISHED;
            return;
        case RC::VORN_RC_NAU:
            showEnd(engine);
            return finish(engine, RC::VORN_RC_NAU);
        case RC::VORN_RC_AU:
            // The secondary personal factor has been accepted by the other side and this side has
            // nothing left to check. For a replica the factor is verified here as well, below.
            if ((action_ == P::VOMP_SECONDARY_VERIFICATION && useSecondaryPersonalFactor_) ||
                action_ == P::VOMP_SECONDARY_RECOVERY) {
                setWaiting(engine, false);
                engine.setStatusVorn(RC::VORN_RC_OK);
                syncStatus_ = RC::VORN_RC_OK;
                sendRecords();
                return;
            }
            replicaLfIds_ = getReplicaLfList(engine);
            secondaryLfVerification1(idRecord, engine, true, std::nullopt, *replicaLfIds_);
            syncStatus_ = engine.getStatusVorn();
            if (isOneOf(syncStatus_, {RC::VORN_RC_OK, RC::VORN_RC_COR})) {
                sendRecords();
            }
            return;
        case RC::VORN_RC_COR:
        case RC::VORN_RC_RLI:
            return replicaUpdate(idRecord, engine);
        case RC::VUX_RC_MET:
        case RC::VUX_RC_MCT:
            showEnd(engine);
            return finish(engine, secondary);
        // The other side just waits, so the outcome kept in syncStatus_ decides: COR becomes OK,
        // OK leaves the run's status as it is, and any other value is the failure to be reported.
        // The home is set just after a good outcome.
        case RC::VORN_RC_WFC:
            setWaiting(engine, false);
            if (syncStatus_ == RC::VORN_RC_COR) {
                engine.setStatusVorn(RC::VORN_RC_OK);
            } else if (syncStatus_ != RC::VORN_RC_OK) {
                engine.setStatusVorn(syncStatus_);
            }
            if (engine.getStatusVorn() == RC::VORN_RC_OK) {
                owner_.setReplicaHomeVux(idRecord, engine);
            }
            sendRecords();
            return;
        case RC::VORN_RC_ALF:
            if (engine.getVornCore().getOutVersion() >= 8) {
                unsupported();
            }
            showEnd(engine);
            setWaiting(engine, false);
            // The result follows the link status of the same answer: AU counts as a success and
            // anything else as KO.
            engine.setStatusVorn(peer == RC::VORN_RC_AU ? RC(RC::VORN_RC_OK) : RC(RC::VORN_RC_KO));
            sendRecords();
            return;
        case RC::VORN_RC_EOP:
            showEnd(engine);
            return finish(engine, RC::VORN_RC_KO);
        case RC::VORN_RC_FLS: {
            // FLS announces factor data. If a record of that type is present, the objects are
            // applied once and the link can close; if not, FLS is sent back and the state is kept,
            // so that the data can come with a later answer.
            for (const auto& record : engine.getAllActionInputRecords()) {
                if (record && record->getObjectType() == E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
                    engine.doUpdateAllObjects(idRecord, this, false, true);
                    setWaiting(engine, false);
                    engine.setStatusVorn(RC::VORN_RC_OK);
                    refreshRfProgress(engine, false, true);
                    sendRecords();
                    return;
                }
            }
            setWaiting(engine, true);
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_FLS);
            output.setAction(M::VOM_VORN_LOCAL_LINK);
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            syncStatus_ = RC::VORN_RC_FLS;
            return;
        }
        // An unexpected status is not refused. The user may recall the link; otherwise the step
        // waits for another answer in the same state.
        default: {
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            output.setAction(M::VOM_VORN_LOCAL_LINK);
            if (io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
                setWaiting(engine, true);
                engine.setStatusVorn(RC::VORN_RC_NAU);
                report(engine, RC::VORN_RC_NAU);
                syncStatus_ = RC::VORN_RC_NAU;
            } else {
                setWaiting(engine, true);
                engine.setStatusVorn(RC::VORN_RC_OK);
            }
            return;
        }
    }
}

void VornCoreExObject0LocalLink::primaryLocalLinkWait7Sec(VornCoreEnginePort& engine) {
    require(S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    // Just the two room codes end this wait. Any other status is passed over, because the
    // acknowledgement is found in the records and not in the status.
    const RC peer = statusOf(*inputOf(engine));
    if (peer == RC::VUX_RC_MET || peer == RC::VUX_RC_MCT) {
        return finish(engine, peer);
    }
    refreshRfProgress(engine, true, true);
    if (rfAckDone_ && rfSyncDone_) {
        state_ = S::OIS_DO_FINISH;
        engine.setStatusVorn(RC::VORN_RC_OK);
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        output.setAction(M::VOM_VORN_LOCAL_LINK);
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_OK);
    } else {
        askForReplicaFactor(engine);
    }
}

// ---------------------------------------------------------------- the secondary side

namespace {

// The link's own loops stop on these: past the link's deadline or round cap
// ("MET"), or recalled by the user ("NAU").
struct LinkStopped {
    // The struct has no std::exception base, so the handlers for std::exception around the server
    // calls let it pass. It is caught by name in secondaryLocalLink and changedSecondaryLocalLink,
    // which tell the other side.
    RC code;
};

VornCoreEnginePort& engineOf(VornCoreRunPort& core) { return VornCoreEnginePort::of(core.getEngine()); }

// Returns a reference although the pointer here is local, so the record must stay held elsewhere,
// as the engine's active record, for as long as the reference is used.
VornCoreIdRecord& secondaryIdentity(VornCoreEnginePort& engine) {
    const auto record = engine.getActSecIdRecord();
    if (!record) {
        unsupported();
    }
    return *record;
}

// The peer status of an answer, when it names one; otherwise `current`.
RC readPeerStatus(VornCoreEnginePort& engine, RC current) {
    // Differs from statusOf in what a missing status means: the value passed in is kept, so an
    // earlier answer can stay in force.
    const auto input = inputOf(engine);
    return input->isActionParameter(P::VOMP_R_STATUS) ? input->getExObjectStatus(P::VOMP_R_STATUS) : current;
}

// A status answer in the output record: status, link action, object type.
void answerStatus(VornCoreEnginePort& engine, RC code) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.addStatusParameter(P::VOMP_R_STATUS, code);
    output.setAction(M::VOM_VORN_LOCAL_LINK);
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

// The same marking as answerStatus without a status, for messages whose status has been or will be
// set elsewhere.
void linkAction(VornCoreEnginePort& engine) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setAction(M::VOM_VORN_LOCAL_LINK);
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

bool anyPresent(const VornCoreActionRecord& input, std::initializer_list<P::Id> names) {
    for (const auto name : names) {
        if (input.isActionParameter(name)) {
            return true;
        }
    }
    return false;
}

// The secondary copy of a run's server identifier.
void takeSecSpid(VornCoreEnginePort& engine) { engine.setSpid(engine.getSecSpid()); }

// Forwards one wake-up to another for the life of a pause.
class Forward {
public:
    Forward(SleepInterrupt* from, SleepInterrupt& to) : from_(from), to_(to) {
        // The source may be null, as a run need not have an interrupt; the object then does
        // nothing at either end.
        if (from_ != nullptr) {
            from_->forwardTo(to_);
        }
    }
    // Ends the forwarding before the target goes out of scope. Otherwise the source would keep a
    // wake-up that no longer exists.
    ~Forward() {
        if (from_ != nullptr) {
            from_->stopForwarding(to_);
        }
    }
    Forward(const Forward&) = delete;
    Forward& operator=(const Forward&) = delete;

private:
    SleepInterrupt* from_;
    SleepInterrupt& to_;
};

bool isSecondaryError(const std::exception& error) {
    const auto* e = dynamic_cast<const Exception*>(&error);
    return e != nullptr && isSecondaryCommunicationError(*e);
}

}  // namespace

// Sleeps for the given time and tells whether the sleep was cut short. Both the run and the user's
// recall can wake it when they are present; with neither it is a plain sleep that reports false.
bool VornCoreExObject0LocalLink::sleepWoken(VornCoreEnginePort& engine, std::int64_t millis) {
    SleepInterrupt* run = engine.getVornCore().getSleepInterrupt();
    SleepInterrupt* recall = io(engine).getRecallInterrupt();
    const auto sleep = sleeper();
    if (recall == nullptr) {
        if (run == nullptr) {
            sleep->sleepMillis(millis);
            return false;
        }
        return sleep->sleepInterruptibly(millis, *run);
    }
    // One sleep can listen to one interrupt, so both sources are forwarded to a local one. It is
    // declared before the two Forward objects and so destroyed after them, when nothing points to
    // it any more.
    SleepInterrupt woken;
    const Forward fromRun(run, woken);
    const Forward fromRecall(recall, woken);
    return sleep->sleepInterruptibly(millis, woken);
}

// Counts one round and stops the link by throwing LinkStopped. With a cap of N the first N calls
// pass and the next one stops, and the time limit is likewise passed just when it is exceeded.
// loopStart_ and loopRounds_ have to be reset by the method that starts the loop.
void VornCoreExObject0LocalLink::checkBudget(VornCoreEnginePort& engine) {
    ++loopRounds_;
    const std::int64_t elapsed = Clock::get()->nowMillis() - loopStart_;
    if (loopRounds_ > Rules::getLinkRoundCap() || elapsed > Rules::getLinkDeadlineMillis()) {
        throw LinkStopped{RC::VUX_RC_MET};
    }
    // Tested after the time and round limits, so a link that is both late and recalled ends with
    // MET. A raised run interrupt counts as a recall without the user being asked.
    const SleepInterrupt* run = engine.getVornCore().getSleepInterrupt();
    if ((run != nullptr && run->isRaised()) ||
        io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
        throw LinkStopped{RC::VORN_RC_NAU};
    }
}

void VornCoreExObject0LocalLink::linkPause(VornCoreEnginePort& engine, bool millis) {
    const auto wait = engine.getWaitingControl();
    const std::int32_t delay = wait ? wait->getDelay() : 0;
    if (delay >= 1) {
        // The unit of the delay depends on the peer: milliseconds from version 7 on or when the
        // caller says so, and seconds before. A delay of 5 thus gives 5 or 5000 milliseconds, and
        // both are held to the cap. The widening to 64 bits comes before the multiplication, so a
        // large delay does not overflow.
        const bool inMillis = millis || engine.getVornCore().getSecondaryOutVersion() >= 7;
        std::int64_t pause = inMillis ? std::int64_t{delay} : std::int64_t{delay} * 1000;
        pause = std::min(pause, Rules::getLinkPauseCapMillis());
        sleepWoken(engine, pause);
    }
    // Checked even when there was no pause, so a server that sends no delay cannot keep the loop
    // running without a limit.
    checkBudget(engine);
}

OptChars VornCoreExObject0LocalLink::getLocalLinkSecondaryVornReturnName() const {
    // Absent until the joining side has created its nested core.
    return secondaryCore_ ? secondaryCore_->getSecondaryVornReturnName() : OptChars();
}

bool VornCoreExObject0LocalLink::secondaryLocalLinkQr(const VornCoreInput& input, std::int32_t index,
                                                      const VornCoreEnv& env,
                                                      const std::shared_ptr<VornSender>& sender) {
    // A code that cannot be a link ends here, before anything is sent.
    const auto& url = input.getVuxUrl();
    if (!url || !ServerUrl::isAcceptable(*url)) {
        unsupported();
    }
    const auto parameters = input.getLocalParameters();
    const std::optional<std::string> text = VornCoreMath::getLocalLinkSecretText(parameters.get());
    OptBytes secret;
    if (text) {
        // Text that cannot be decoded is treated like a missing secret and meets the same refusal
        // below, instead of letting the decoder's own exception out.
        try {
            secret = Base64::decode(*text);
        } catch (const std::exception&) {
            secret.reset();
        }
    }
    // The decoded length must be one that newSecretAndRoom could have produced. A secret of
    // another length is wiped before the refusal.
    if (!secret || !Rules::isAcceptedLocalKeySize(static_cast<std::int32_t>(secret->size()))) {
        if (secret) {
            SecureBytes::wipe(*secret);
        }
        unsupported();
    }
    linkSecret_ = secure(std::move(secret));
    bool result = secondaryLocalLink(*url, index, env, sender, true, false, nullptr);
    // The first server has redirected the link. This side then changes its role and carries on at
    // the new home with the same secret.
    if (linkStatus_ == RC::VORN_RC_RHM) {
        result = changedSecondaryLocalLink(replicaHomeVuxUrl_.value_or(std::string()), index, env, sender);
    }
    // Runs once at the very end, after a possible move, and just when an identity is active in the
    // nested run; a failed opening may leave none.
    if (secondaryCore_) {
        VornCoreEnginePort& engine = engineOf(*secondaryCore_);
        if (const auto record = engine.getActSecIdRecord()) {
            engine.getLocalFactorMain().finalLfUpdate(record);
        }
    }
    return result;
}

bool VornCoreExObject0LocalLink::secondaryLocalLink(const std::string& vuxUrl, std::int32_t index,
                                                    const VornCoreEnv& env,
                                                    const std::shared_ptr<VornSender>& sender, bool createCore,
                                                    bool vornCommunication, VornCoreEnginePort* callerEngine) {
    // Cleared on each call, so pollReplicaHome does not take the room code of an earlier round for
    // the result of this one.
    linkStatus_ = RC::VORN_RC_UNKNOWN;
    secondaryVorn_ = true;
    // A first call creates the core, and later polls use it again unless a new one is asked for.
    // Without a caller's engine the core is built from the index, the environment and the sender.
    if (createCore || !secondaryCore_) {
        // A nested run of the caller's run shares its cancel and deadline.
        secondaryCore_ = callerEngine != nullptr ? callerEngine->getVornCore().newVornCore()
                                                 : VornCoreRunPort::create(index, env, sender);
    }
    VornCoreRunPort& core = *secondaryCore_;
    VornCoreEnginePort& engine = engineOf(core);
    if (callerEngine != nullptr) {
        for (const auto& spid : callerEngine->getSxSpid()) {
            engine.addSxSpid(spid);
        }
    }
    const VornCoreRunPort::ActionRecords records{[] {
        auto record = std::make_shared<VornCoreActionRecord>();
        record->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        record->setAction(M::VOM_VORN_LOCAL_LINK);
        return record;
    }()};
    // An unreachable server is a result and not an exception. linkStatus_ stays UNKNOWN, so
    // homeOutcome later finds SCE in the nested run's status.
    try {
        core.secondaryVuxCommunication(&core.getEngine(), vuxUrl, OptChars(CharArray{}), &records, 1,
                                       vornCommunication, true);
    } catch (const std::exception& error) {
        if (!isSecondaryError(error)) {
            throw;
        }
        engine.setStatusVorn(RC::VORN_RC_SCE);
        showEnd(engine);
        engine.setFinalGuiSignals(engine.getStatusVorn());
        return true;
    }
    engine.addSxSpid(engine.getSecSpid());
    env.getIO().showDisplay(engine.getSecSpid(), core.getGuiControl(), engine.getIndex());
    if (engine.getStatusVorn() != RC::VORN_RC_OK) {
        showEnd(engine);
        engine.setFinalGuiSignals(engine.getStatusVorn());
        return true;
    }
    // The time and the rounds are counted from here, so the opening call above does not use up the
    // link's limit.
    loopStart_ = Clock::get()->nowMillis();
    loopRounds_ = 0;
    try {
        return secondaryAfterOpening(core, vuxUrl, index, env);
    } catch (const LinkStopped& stop) {
        // Out of time or recalled: the other side is told, and the link ends as a failure does.
        recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        output.addStatusParameter(P::VOMP_R_STATUS, stop.code);
        output.setAction(M::VOM_VORN_LOCAL_LINK_END);
        state_ = S::OIS_FINISHED;
        // The failure first, so that the replica's end undoes rather than confirms.
        engine.setStatusVorn(stop.code);
        // replicaEnd reads the run's status to choose between confirming and undoing, which is why
        // the code is set on the line before and set once more after the last server call.
        replicaEnd(engine.getSecSpid(), engine);
        core.secondaryVuxWaitServiceCall(vuxUrl);
        showEnd(engine);
        takeSecSpid(engine);
        engine.setStatusVorn(stop.code);
        engine.setFinalGuiSignals(stop.code);
        linkStatus_ = stop.code;
        return true;
    }
}

// Joins the link after the opening: it derives the same values from the secret, sends the proof,
// and judges the answer before any direction is followed. The result is false just for a
// redirection the caller has to follow; every other end gives true.
bool VornCoreExObject0LocalLink::secondaryAfterOpening(VornCoreRunPort& core, const std::string& url,
                                                       std::int32_t index, const VornCoreEnv& env) {
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    state_ = S::OIS_INIT;
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    const std::int32_t objectIndex = findOrCreate(idRecord, M::VOM_VORN_LOCAL_LINK);
    auto input = inputOf(engine);
    auto profile = profileAt(&idRecord, objectIndex);
    takeLockSettings(*input, profile.get());
    takeReferenceSettings(*input, engine);
    takeAlgorithmSettings(*input, profile.get());
    lf.updateLfWithLink(shared(idRecord), core.getEngine(), objectAt(idRecord, objectIndex),
                        engine.getAllActionInputRecords(), this);

    // The proof: the room id and valueK in the record, valuePK in the vectors.
    hashAlgorithm_ = requireDigest(input->getStringActionParameter(P::VO_PROF_HASH_ALGORITHM));
    // Prepared here from the opening message, because input is replaced by the answer to the proof
    // further down. It is installed after all the checks, just before the cycles need its delay.
    auto wait = std::make_shared<VornCoreWaitControlRecord>();
    wait->setDelay(input->isActionParameter(P::VO_PAR_WAITING_DELAY) ? intOf(*input, P::VO_PAR_WAITING_DELAY)
                                                                     : std::numeric_limits<std::int32_t>::min());
    deriveDigests(engine);
    const std::string nameAlgorithm = requireHmac(input->getStringActionParameter(P::VO_PROF_NAME_ALGORITHM));
    const std::string coding = requireText(input->getStringActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME));
    Bytes roomId;
    {
        const Exposed secret(copy(linkSecret_));
        roomId = VornCoreMath::getMeetingRoomId(secret.get(), nameAlgorithm, coding);
    }
    lf.setMeetingRoomId(roomId);
    auto proof = std::make_shared<VornCoreActionRecord>();
    proof->setAction(M::VOM_VORN_LOCAL_LINK);
    proof->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    proof->addActionParameter(P::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
    {
        const Exposed valueK(copy(valueK_));
        proof->addActionParameter(P::VOMP_VSP_VALUE_K, valueK.get());
    }
    // The new record must be in place first: addReplicaVuxList adds to the engine's current
    // output, and its entries would otherwise land in the record that has just been replaced.
    engine.setActionOutputRecord(proof);
    addReplicaVuxList(engine, idRecord);
    {
        const std::int32_t peer = core.getSecondaryOutVersion();
        const Exposed valuePK(copy(valuePK_));
        engine.prepareLocalLinkAntiAttack(&idRecord, valuePK.get(), AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK,
                                          peer);
        engine.prepareLocalLinkAntiAttackReference(&idRecord, valuePK.get(),
                                                   AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, peer);
    }
    core.secondaryVuxWaitServiceCall(url);
    automaticDirection(engine);

    // The answer to the proof.
    RC status{RC::VORN_RC_UNKNOWN};
    input = inputOf(engine);
    if (hasParameters(*input)) {
        if (input->isActionParameter(P::VOMP_R_STATUS)) {
            status = input->getExObjectStatus(P::VOMP_R_STATUS);
        }
        if (status != RC::VORN_RC_OK) {
            if (status == RC::VORN_RC_RHM) {
                if (!input->isActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
                    // A redirection that names no home cannot be followed.
                    if (core.wasDirectInit()) {
                        withdrawIdentity(core, index);
                    }
                    showEnd(engine);
                    engine.setStatusVorn(RC::VORN_RC_ERR);
                    linkStatus_ = RC::VORN_RC_ERR;
                    engine.setFinalGuiSignals(RC::VORN_RC_ERR);
                    return true;
                }
                linkStatus_ = RC::VORN_RC_RHM;
                replicaHomeVuxUrl_ = input->getStringSecondaryActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
                takeReplicaDirection(*input, action_);
                changeMyHomeVux(engine);
                if (core.wasDirectInit()) {
                    withdrawIdentity(core, index);
                    changeMyHomeVux(engine);
                }
                // The only false of this method. secondaryLocalLinkQr answers it with the moved
                // link, and pollReplicaHome sees the same mark in linkStatus_.
                return false;
            }
            if (core.wasDirectInit()) {
                withdrawIdentity(core, index);
            }
            showEnd(engine);
            engine.setStatusVorn(status);
            // NAU is left out of linkStatus_ and stands in the run's status alone, where
            // homeOutcome finds it as the nested run's result.
            if (status != RC::VORN_RC_NAU) {
                linkStatus_ = status;
            }
            engine.setFinalGuiSignals(RC::VORN_RC_ERR);
            return true;
        }
    }
    // No verdict, or a failed one: the server did not accept the proof.
    const auto verdict = engine.getAuthVectorResultItem(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK);
    if (!verdict) {
        return secondaryClose(core, url, RC::VUX_RC_ADM, RC::VORN_RC_ERR);
    }
    if (!verdict->isSuccess()) {
        return secondaryClose(core, url, RC::VUX_RC_MAD, RC::VORN_RC_ERR);
    }
    takeLockSettings(*input, profileAt(&idRecord, objectIndex).get());
    if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
        confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
    }
    lf.setReplicaHomeVuxParams(engine);
    env.getIO().setRecallConfirmReplica(false);
    takeReplicaDirection(*input, action_);
    if (input->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR)) {
        lf.setForcedReplicaLf(true);
    }
    // Run after the direction has been taken from the message, since both checks answer no for
    // anything but a replica. Each refusal names its code for the other side and separately the
    // signal for the user.
    try {
        if (isReplicaImpossible(engine.getSecSpid(), engine)) {
            return secondaryClose(core, url, RC::VORN_RC_GRR, RC::VORN_RC_ERR);
        }
        if (isBlockingLocalReplica(engine.getSecSpid(), engine)) {
            return secondaryClose(core, url, RC::VORN_RC_LRD, RC::VORN_RC_LRD);
        }
    } catch (const std::exception& error) {
        if (!isSecondaryError(error)) {
            throw;
        }
        return secondaryClose(core, url, RC::VORN_RC_SCE, RC::VORN_RC_SCE);
    }
    if (input->isActionParameter(P::VOMP_PRIMARY_VERIFICATION)) {
        action_ = P::VOMP_PRIMARY_VERIFICATION;
        if (input->isActionParameter(P::VOMP_INIT_SECONDARY_PERSONAL_FACTOR)) {
            initSecondaryPersonalFactor_ = true;
            owner_.setUsePf(true);
        }
        if (input->isActionParameter(P::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
            owner_.setUsePf(true);
        }
    }
    if (input->isActionParameter(P::VOMP_SECONDARY_VERIFICATION)) {
        action_ = P::VOMP_SECONDARY_VERIFICATION;
        if (input->isActionParameter(P::VOMP_INIT_PRIMARY_PERSONAL_FACTOR)) {
            initPrimaryPersonalFactor_ = true;
        }
        if (input->isActionParameter(P::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
            owner_.setUsePf(true);
        }
    }
    if (input->isActionParameter(P::VOMP_PRIMARY_RECOVERY)) {
        action_ = P::VOMP_PRIMARY_RECOVERY;
    }
    if (input->isActionParameter(P::VOMP_SECONDARY_RECOVERY)) {
        action_ = P::VOMP_SECONDARY_RECOVERY;
    }
    // Creating a factor takes precedence over using it: when the message asks for both, just the
    // init flag is set, and the later steps do not try to verify a factor that is only being made.
    // The secondary factor follows the same rule below.
    if (!initPrimaryPersonalFactor_ && input->isActionParameter(P::VOMP_USE_PRIMARY_PERSONAL_FACTOR)) {
        usePrimaryPersonalFactor_ = true;
    }
    if (!initSecondaryPersonalFactor_ && input->isActionParameter(P::VOMP_USE_SECONDARY_PERSONAL_FACTOR)) {
        useSecondaryPersonalFactor_ = true;
    }
    engine.setWaitingControl(wait);
    // Taken from this answer now, because secondaryCycles replaces its input in each round and
    // could no longer tell.
    const bool serverMap = anyPresent(*input, {P::VOMP_PRIMARY_REPLICA, P::VOMP_SECONDARY_REPLICA});
    return secondaryCycles(core, url, index, env, status, serverMap);
}

// Takes back an identity made for this link. The display entry goes first, while the record can
// still give its identifier, and the way of deletion depends on whether the replica factor is new.
void VornCoreExObject0LocalLink::withdrawIdentity(VornCoreRunPort& core, std::int32_t index) {
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    core.getIO().deleteDisplaySP(idRecord.getSpid(), index);
    if (lf.isNewRf()) {
        idRecord.deleteTmpIdRecord(lf);
    } else {
        idRecord.deleteTmpIdRecordOnly(lf);
    }
}

// Closes the link with a last message. code goes to the other side and into the run, signal to the
// user's display, and the two may differ. linkStatus_ is not set, so homeOutcome takes the code
// from the run's status.
bool VornCoreExObject0LocalLink::secondaryClose(VornCoreRunPort& core, const std::string& url, VornReturnCode code,
                                                VornReturnCode signal) {
    VornCoreEnginePort& engine = engineOf(core);
    engine.setStatusVorn(code);
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    output.addStatusParameter(P::VOMP_R_STATUS, code);
    output.setAction(M::VOM_VORN_LOCAL_LINK_END);
    core.secondaryVuxWaitServiceCall(url);
    showEnd(engine);
    // The wait step's answer set the run's status: the failure is set again,
    // so the run never reports a refused proof as a success.
    engine.setStatusVorn(code);
    engine.setFinalGuiSignals(signal);
    return true;
}

// Runs the joining side's rounds. The first part serves the primary directions and the second the
// secondary ones, and the second may follow the first when the last answer names such a direction.
// Both end in secondaryEnd with the last deciding status, apart from a freshly created identity,
// which closes by itself.
bool VornCoreExObject0LocalLink::secondaryCycles(VornCoreRunPort& core, const std::string& url, std::int32_t index,
                                                 const VornCoreEnv& env, VornReturnCode status, bool serverMap) {
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    VornCoreIOEnv& flow = env.getIO();
    const std::int32_t peer = core.getSecondaryOutVersion();
    auto input = inputOf(engine);
    if (!hasParameters(*input)) {
        return secondaryEnd(core, url, status);
    }
    if (anyPresent(*input, {P::VOMP_PRIMARY_REPLICA, P::VOMP_PRIMARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY})) {
        flow.startDisplayActivity(core.getGuiControl());
        flow.displayUidWait();
        if (!prepareConfirmationShown_) {
            flow.confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, index, std::nullopt);
            prepareConfirmationShown_ = true;
        }
        if (input->isActionParameter(P::VOMP_PRIMARY_REPLICA)) {
            engine.setReplicaRfSync(true);
        }
        const bool sendSecret = input->isActionParameter(P::VOMP_PRIMARY_REPLICA);
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        bool loop = true;
        // The secret goes with the first cycle of a primary replica. After that it is sent again
        // just when the latest answer names the primary replica once more.
        bool withSecret = sendSecret;
        while (loop) {
            // May leave the loop by throwing when the time is up or the link is recalled;
            // secondaryLocalLink then tells the other side.
            linkPause(engine, false);
            auto cycle = std::make_shared<VornCoreActionRecord>();
            cycle->setAction(M::VOM_VORN_LOCAL_LINK);
            cycle->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            if (withSecret) {
                lf.doBackwardVornSharedSecretSync(*cycle, *this, idRecord.getSpid());
            }
            engine.addActionOutputRecord(cycle);
            // The server map is sent once per link. The flag is cleared here so that the second
            // part below does not send it again.
            if (serverMap) {
                serverMap = false;
                owner_.writeVuxMap(idRecord, engine);
            }
            core.secondaryVuxWaitServiceCall(url);
            input = inputOf(engine);
            status = hasParameters(*input) ? input->getExObjectStatus(P::VOMP_R_STATUS) : RC(RC::VORN_RC_UNKNOWN);
            withSecret = input->isActionParameter(P::VOMP_PRIMARY_REPLICA);
            automaticDirection(engine);
            bool broken = false;
            RC breakStatus{RC::VORN_RC_UNKNOWN};
            // A break may stand in any of the records and not just in the first, so all are
            // searched. The last one with a status names the reason.
            for (const auto& record : engine.getAllActionInputRecords()) {
                if (record && record->isActionParameter(P::VOMP_BREAK_REPLICA)) {
                    broken = true;
                    if (record->isActionParameter(P::VOMP_R_STATUS)) {
                        breakStatus = record->getExObjectStatus(P::VOMP_R_STATUS);
                    }
                }
            }
            if (broken || status == RC::VORN_RC_ERR) {
                // Any break from the other side ends the rounds and withdraws what the link delivered.
                recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
                loop = false;
                state_ = S::OIS_FINISHED;
                // The reason replaces just an OK, because a failure already named by the answer
                // itself is more exact. Without this an answer of OK beside a break would end as a
                // success.
                if (broken && breakStatus != RC::VORN_RC_UNKNOWN && status == RC::VORN_RC_OK) {
                    status = breakStatus;
                }
            } else if (state_ == S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION) {
                loop = secondaryLocalLinkPrim1(core, status, url, env);
            } else if (state_ == S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK) {
                loop = secondaryLocalLinkPrim2(core, status);
            } else {
                unsupported();
            }
            if (peer >= 6) {
                owner_.syncVornMaps(engine);
            }
        }
        // The steps may have recorded a failure in the run while the last answer still said OK.
        // The failure wins, so secondaryEnd takes its failing branch.
        if (isOneOf(engine.getStatusVorn(), {RC::VORN_RC_BLR, RC::VORN_RC_URM, RC::VORN_RC_LLF, RC::VORN_RC_ULF,
                                              RC::VORN_RC_NAU, RC::VORN_RC_KO, RC::VORN_RC_GRR, RC::VORN_RC_DGR,
                                              RC::VORN_RC_RHE, RC::VUX_RC_MCT})) {
            status = engine.getStatusVorn();
        }
    }
    input = inputOf(engine);
    if (anyPresent(*input, {P::VOMP_SECONDARY_REPLICA, P::VOMP_SECONDARY_VERIFICATION, P::VOMP_SECONDARY_RECOVERY})) {
        // Normally an identity that this link has just created cannot be the source of a secondary
        // direction. Two cases are let through: a peer from version 10 on with a replica of the
        // home, and one from version 6 on when a secondary replica runs at the user's own home.
        const bool skipDirectInit =
            (peer >= 10 && lf.isHomeVuxReplica()) ||
            (peer >= 6 && action_ == P::VOMP_SECONDARY_REPLICA &&
             lf.isMyHomeVux(VornCoreChars::toUtf8(idRecord.getSpid())));
        if (!skipDirectInit && core.wasDirectInit()) {
            showEnd(engine);
            // The new identity is deleted and the other side told with EOP. Just an answer of OK
            // makes this a success; a missing or any other status ends as ERR.
            idRecord.deleteIdRecord(lf);
            engine.setStatusVorn(RC::VORN_RC_EOP);
            VornCoreActionRecord& output = engine.getActionOutputRecord();
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_EOP);
            output.setAction(M::VOM_VORN_LOCAL_LINK_END);
            core.secondaryVuxWaitServiceCall(url);
            automaticDirection(engine);
            const RC answer = readPeerStatus(engine, RC::VORN_RC_UNKNOWN);
            const RC final = answer == RC::VORN_RC_OK ? RC(RC::VORN_RC_OK) : RC(RC::VORN_RC_ERR);
            engine.setStatusVorn(final);
            showEnd(engine);
            engine.setFinalGuiSignals(final);
            return true;
        }
        if (serverMap) {
            serverMap = false;
            owner_.writeVuxMap(idRecord, engine);
        }
        flow.startDisplayActivity(core.getGuiControl());
        flow.displayUidWait();
        if (input->isActionParameter(P::VOMP_SECONDARY_REPLICA)) {
            engine.setReplicaRfSync(true);
        }
        state_ = S::OIS_DO_MEETING_ROOM_COMFIRMATION;
        bool loop = true;
        // Repeats while the step returns true without moving the state, which happens as long as
        // no confirmation icon has come. A false ends the link, and the run's status becomes the
        // result.
        do {
            loop = secondaryLocalLink1Sec(core, url, env);
        } while (loop && state_ == S::OIS_DO_MEETING_ROOM_COMFIRMATION);
        if (!loop) {
            status = engine.getStatusVorn();
        }
        while (loop) {
            // Here the delay is taken as milliseconds whatever the peer's version is, unlike in
            // the first part.
            linkPause(engine, true);
            core.secondaryVuxWaitServiceCall(url);
            automaticDirection(engine);
            engine.getActionOutputRecord().setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            engine.doUpdateAllObjects(idRecord, this, false, true);
            if (peer >= 6) {
                owner_.syncVornMaps(engine);
            }
            // The state decides the round: the result step runs until it reaches OIS_DO_FINISH,
            // and the following round then closes the link. Any other state is refused.
            if (state_ == S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT) {
                loop = secondaryLocalLink2Sec(core);
                status = engine.getStatusVorn();
            } else if (state_ == S::OIS_DO_FINISH) {
                secondaryLocalLinkEnd(core);
                loop = false;
                status = engine.getStatusVorn();
            } else {
                unsupported();
            }
        }
    }
    return secondaryEnd(core, url, status);
}

bool VornCoreExObject0LocalLink::secondaryEnd(VornCoreRunPort& core, const std::string& url, VornReturnCode status) {
    VornCoreEnginePort& engine = engineOf(core);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // All five codes are successes at this point. The run gets plain OK, while linkStatus_ keeps
    // the exact code, which pollReplicaHome tests for COR and RLI.
    if (isOneOf(status, {RC::VORN_RC_OK, RC::VORN_RC_AU, RC::VORN_RC_COR, RC::VORN_RC_FLS, RC::VORN_RC_RLI})) {
        engine.setReplicaRfSync(true);
        lf.doPreparedSyncLf(engine);
        showEnd(engine);
        owner_.setReplicaHomeVux(secondaryIdentity(engine), engine);
        // Set before replicaEnd, which would otherwise undo the replica, and set again after it so
        // that the final status does not depend on what those steps leave.
        engine.setStatusVorn(RC::VORN_RC_OK);
        replicaEnd(engine.getSecSpid(), engine);
        takeSecSpid(engine);
        engine.setStatusVorn(RC::VORN_RC_OK);
        engine.setFinalGuiSignals(RC::VORN_RC_OK);
        linkStatus_ = status;
        return true;
    }
    // The failure is in place before replicaEnd, so that it clears what the link brought and
    // confirms nothing. The code is put back once more after the last server call.
    engine.setStatusVorn(status);
    replicaEnd(engine.getSecSpid(), engine);
    const auto wait = engine.getWaitingControl();
    const std::int32_t delay = wait ? wait->getDelay() : 0;
    // A last short pause before the closing message. No limit is checked here, because the link is
    // over and a stop could not be handled any more.
    if (delay >= 1) {
        sleepWoken(engine, std::min<std::int64_t>(delay, Rules::getLinkPauseCapMillis()));
    }
    core.secondaryVuxWaitServiceCall(url);
    showEnd(engine);
    takeSecSpid(engine);
    engine.setStatusVorn(status);
    engine.setFinalGuiSignals(status);
    linkStatus_ = status;
    return true;
}

// ---------------------------------------------------------------- the moved link and the recalls

bool VornCoreExObject0LocalLink::changedSecondaryLocalLink(const std::string& vuxUrl, std::int32_t index,
                                                           const VornCoreEnv& env,
                                                           const std::shared_ptr<VornSender>& sender) {
    // Clears the redirection mark. Left at RHM, the first primaryLocalLinkWait below would start
    // polling for a home although this method has already moved there.
    linkStatus_ = RC::VORN_RC_OK;
    // The roles change with the move: this side now opens the link at the new home.
    // automaticDirection reads the flag and gives the opposite answer from here on.
    secondaryVorn_ = false;
    if (!ServerUrl::isAcceptable(vuxUrl)) {
        unsupported();
    }
    if (!secondaryCore_) {
        secondaryCore_ = VornCoreRunPort::create(index, env, sender);
    }
    VornCoreRunPort& core = *secondaryCore_;
    VornCoreEnginePort& engine = engineOf(core);
    auto moved = std::make_shared<VornCoreActionRecord>();
    moved->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    moved->setAction(M::VOM_VORN_MOVED_LOCAL_LINK);
    // Tells the new server the direction that was settled before the move, since its first message
    // has no other source for it.
    moved->addActionParameter(action_);
    const VornCoreRunPort::ActionRecords records{moved};
    try {
        core.secondaryVuxCommunication(&core.getEngine(), vuxUrl, OptChars(CharArray{}), &records, 1, false, true);
    } catch (const std::exception& error) {
        if (!isSecondaryError(error)) {
            throw;
        }
        engine.setStatusVorn(RC::VORN_RC_SCE);
        showEnd(engine);
        engine.setFinalGuiSignals(engine.getStatusVorn());
        return true;
    }
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    // Called with movedLink, so the secret already held is used again and no new code is offered.
    // The step also installs the wait record that the loop below depends on; without one the loop
    // ends at once.
    primaryLocalLink1(idRecord, engine, true);
    loopStart_ = Clock::get()->nowMillis();
    loopRounds_ = 0;
    while (true) {
        const auto wait = engine.getWaitingControl();
        // This loop takes the part of the outside caller of the wait steps: it goes on while they
        // ask for waiting. replicaEnd then confirms or undoes according to the run's status.
        if (!wait || !wait->isWaitingRequest()) {
            replicaEnd(idRecord.getSpid(), engine);
            return true;
        }
        // The limits are checked at the head of each round. A stop is handled here, because this
        // loop runs outside the handler in secondaryLocalLink.
        try {
            checkBudget(engine);
        } catch (const LinkStopped& stop) {
            recallSecReplica(core, replicaLfIds_.value_or(std::vector<std::string>{}));
            engine.getActionOutputRecord().addStatusParameter(P::VOMP_R_STATUS, stop.code);
            engine.setStatusVorn(stop.code);
            replicaEnd(idRecord.getSpid(), engine);
            core.secondaryVuxWaitServiceCall(vuxUrl);
            showEnd(engine);
            engine.setFinalGuiSignals(stop.code);
            linkStatus_ = stop.code;
            return true;
        }
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        // An output that carries the factor acknowledgement must keep its own action, so the
        // action of the moved link goes into a second record beside it. Any other output is simply
        // relabelled.
        if (output.getAction() == M::VOM_SYNCHRONIZE_RF_ACK) {
            auto beside = std::make_shared<VornCoreActionRecord>();
            beside->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            beside->setAction(M::VOM_VORN_MOVED_LOCAL_LINK);
            engine.addActionOutputRecord(beside);
        } else {
            output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
            output.setAction(M::VOM_VORN_MOVED_LOCAL_LINK);
        }
        core.secondaryVuxWaitServiceCall(vuxUrl);
        automaticDirection(engine);
        // primaryLocalLinkWait picks the second step by this method while the link is at OIS_INIT,
        // so it has to be set before the call.
        engine.setoMethod(M::VOM_VORN_LOCAL_LINK);
        primaryLocalLinkWait(idRecord, engine, true);
        // The listed codes, failures among them, let the loop go round again, and it ends there
        // once waiting is off. Any other status leaves at once with false, after the last output
        // has been sent.
        if (!isOneOf(engine.getStatusVorn(),
                     {RC::VORN_RC_OK, RC::VORN_RC_AU, RC::VORN_RC_NAU, RC::VUX_RC_MET, RC::VUX_RC_MCT, RC::VORN_RC_KO,
                      RC::VORN_RC_BLR, RC::VORN_RC_COR, RC::VORN_RC_ULF, RC::VORN_RC_LLF, RC::VORN_RC_DLV,
                      RC::VORN_RC_WFC, RC::VORN_RC_URM, RC::VORN_RC_ICF, RC::VUX_RC_ADM, RC::VUX_RC_MAD,
                      RC::VORN_RC_UTR, RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_FLS, RC::VORN_RC_DSV,
                      RC::VORN_RC_RHE, RC::VORN_RC_ERR})) {
            core.secondaryVuxWaitServiceCall(vuxUrl);
            return false;
        }
    }
}

void VornCoreExObject0LocalLink::recallReplica(VornCoreEnginePort& engine, const std::vector<std::string>& lfIds) {
    // Withdraws the factors named by the link and then the replica factor itself. With an empty
    // list just the latter is recalled, so callers may pass one when no ids have been collected
    // yet.
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    for (const auto& id : lfIds) {
        lf.recallLocalFactor(id);
    }
    lf.recallReplicaFactor();
}

void VornCoreExObject0LocalLink::recallSecReplica(VornCoreRunPort& secondaryCore,
                                                  const std::vector<std::string>& lfIds) {
    recallReplica(engineOf(secondaryCore), lfIds);
}

// ---------------------------------------------------------------- the secondary-side role

bool VornCoreExObject0LocalLink::secondaryLocalLinkSharedSecret(VornCoreRunPort& secondaryCore) {
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const RC peer = readPeerStatus(engine, RC::VORN_RC_UNKNOWN);
    // These four let the exchange go on, KO included. Any other status becomes the run's status
    // and ends the caller's loop.
    if (!isOneOf(peer, {RC::VORN_RC_UNKNOWN, RC::VORN_RC_OK, RC::VUX_RC_MRR, RC::VORN_RC_KO})) {
        engine.setStatusVorn(peer);
        return false;
    }
    if (!engine.getAllActionInputRecords().empty()) {
        lf.verifyVornVersion(engine.getAllActionInputRecords());
    }
    for (std::size_t i = 0; i < engine.getAllActionInputRecords().size(); ++i) {
        const auto record = engine.getAllActionInputRecords()[i];
        if (!record) {
            continue;
        }
        if (record->isActionParameter(P::VO_PAR_VORN_NO_SECRET)) {
            if (lf.isCurrentVornSharedSecretEmpty()) {
                lf.initVornEncryption();
            }
            lf.setReplicaSharedSecretSync(true);
        }
        if (record->isActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY)) {
            const Exposed secret(lf.doVornPrimaryDecryption(record->getByteActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY),
                                                             *this));
            const std::optional<std::string> idText =
                record->getStringActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_ID);
            // A missing id is held as the smallest 64-bit number and compared like any other,
            // whereas primaryLocalLinkSharedSecret refuses it. A malformed id is refused here too.
            std::int64_t id = std::numeric_limits<std::int64_t>::min();
            if (idText) {
                try {
                    id = VornCoreDecimal::parseLong(*idText);
                } catch (const std::exception&) {
                    unsupported();
                }
            }
            // The same rule as on the opening side: an empty side adopts the secret with its id,
            // otherwise both must agree. If either value is absent they count as different, and
            // the link ends with URM and the end action.
            if (lf.isCurrentVornSharedSecretEmpty()) {
                lf.setCurrentVornSharedSecret(secret.get());
                lf.setCurrentVornSharedSecretId(id);
            } else {
                const Exposed current(lf.getCurrentVornSharedSecret());
                const bool same = secret.get() && current.get() &&
                                  VornCryptoServices::isMacEqual(*secret.get(), *current.get());
                if (!same || id != lf.getCurrentVornSharedSecretId()) {
                    VornCoreActionRecord& output = engine.getActionOutputRecord();
                    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
                    output.setAction(M::VOM_VORN_LOCAL_LINK_END);
                    output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_URM);
                    setWaiting(engine, true);
                    engine.setStatusVorn(RC::VORN_RC_URM);
                    state_ = S::OIS_DO_FINISH;
                    return false;
                }
            }
        }
    }
    return true;
}

bool VornCoreExObject0LocalLink::secondaryLocalLink1Sec(VornCoreRunPort& secondaryCore, const std::string& vuxUrl,
                                                        const VornCoreEnv& env) {
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    RC peer{RC::VORN_RC_UNKNOWN};
    // The codes that finish the polling. Good and bad ones stand together, because the loop just
    // waits for an answer that can be judged; it is sorted out right below.
    const auto done = [&] {
        return isOneOf(peer, {RC::VUX_RC_MRR, RC::VORN_RC_NAU, RC::VORN_RC_ALF, RC::VORN_RC_LLF, RC::VORN_RC_DGR,
                              RC::VORN_RC_URM, RC::VORN_RC_RHE});
    };
    // Polls with MRC until the other user has confirmed. The secrets are settled at the start of
    // each pass, since any answer may bring them, and linkPause keeps the number of passes within
    // the limits.
    do {
        linkPause(engine, false);
        if (!secondaryLocalLinkSharedSecret(secondaryCore)) {
            return false;
        }
        auto poll = std::make_shared<VornCoreActionRecord>();
        poll->setAction(M::VOM_VORN_LOCAL_LINK);
        poll->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        poll->addStatusParameter(P::VOMP_R_STATUS, RC::VUX_RC_MRC);
        engine.addActionOutputRecord(poll);
        secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
        const auto input = inputOf(engine);
        peer = hasParameters(*input) ? input->getExObjectStatus(P::VOMP_R_STATUS) : RC(RC::VORN_RC_UNKNOWN);
        if (input->isActionParameter(P::VOMP_R_CONFIRMATION_ICON)) {
            confirmationIcon_ = input->getByteActionParameter(P::VOMP_R_CONFIRMATION_ICON);
        }
    } while (!done());
    if (isOneOf(peer, {RC::VORN_RC_NAU, RC::VORN_RC_ALF, RC::VORN_RC_LLF})) {
        engine.setStatusVorn(RC::VORN_RC_ERR);
        engine.setFinalGuiSignals(RC::VORN_RC_ERR);
        return false;
    }
    if (isOneOf(peer, {RC::VORN_RC_DGR, RC::VORN_RC_URM})) {
        engine.setStatusVorn(peer);
        engine.setFinalGuiSignals(peer);
        return false;
    }
    // Without an icon the user has nothing to confirm. The result is true with the state
    // unchanged, and that makes the caller run this method again.
    if (!confirmationIcon_) {
        return true;
    }
    // The old answer is replaced by an empty one, so that a status read further down comes from a
    // later exchange and not from the polling.
    engine.setActionInputRecord(std::make_shared<VornCoreActionRecord>());
    peer = RC::VORN_RC_UNKNOWN;
    primaryLfVerification1(idRecord, engine, false);
    const auto finishHere = [&] {
        showEnd(engine);
        takeSecSpid(engine);
    };
    if (state_ == S::OIS_VERIFY_LOCAL_FACTOR) {
        linkAction(engine);
        secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
        // The secondary personal factor is all that was asked for, so the owner finishes it and
        // the link ends here with OK. The false tells the caller to stop its loop and to read the
        // run's status.
        if ((action_ == P::VOMP_SECONDARY_VERIFICATION && useSecondaryPersonalFactor_) ||
            action_ == P::VOMP_SECONDARY_RECOVERY) {
            owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
            finishHere();
            engine.setStatusVorn(RC::VORN_RC_OK);
            engine.setFinalGuiSignals(RC::VORN_RC_OK);
            sendReplicaFactorRecords(idRecord, engine);
            return false;
        }
        primaryLfVerification2(idRecord, engine, false);
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
    }
    engine.getActionOutputRecord().setAction(M::VOM_VORN_LOCAL_LINK);
    sendReplicaFactorRecords(idRecord, engine);
    // Without an exchange since the input was emptied this stays UNKNOWN, and the records go out
    // with the call below. AU means that the other side has consented already, and the call is not
    // needed.
    peer = readPeerStatus(engine, peer);
    if (peer == RC::VORN_RC_AU) {
        return true;
    }
    secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
    peer = readPeerStatus(engine, peer);
    switch (peer) {
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_LLF:
        case RC::VORN_RC_NAU:
        case RC::VORN_RC_KO:
            engine.setStatusVorn(peer);
            break;
        case RC::VORN_RC_COR:
        case RC::VORN_RC_OK:
            // The answer to be sent in the next round is prepared now. With the state moved on and
            // a result of true, the caller leaves its first loop and enters the result loop.
            answerStatus(engine, RC::VORN_RC_WFC);
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT;
            return true;
        case RC::VORN_RC_ALF:
            engine.setStatusVorn(RC::VORN_RC_OK);
            break;
        default:
            unsupported();
    }
    finishHere();
    engine.setFinalGuiSignals(peer);
    (void)env;
    return false;
}

bool VornCoreExObject0LocalLink::secondaryLocalLink2Sec(VornCoreRunPort& secondaryCore) {
    // Reads one result for the joining side of a secondary direction. True asks the caller for
    // another round, and false ends its loop with the status set here.
    require(S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const RC peer = readPeerStatus(engine, RC::VORN_RC_UNKNOWN);
    switch (peer) {
        case RC::VORN_RC_BLR:
            engine.setStatusVorn(RC::VORN_RC_KO);
            return false;
        case RC::VORN_RC_URM:
        case RC::VORN_RC_LLF:
        case RC::VORN_RC_ULF:
        case RC::VORN_RC_NAU:
        case RC::VORN_RC_GRR:
        case RC::VORN_RC_DGR:
        case RC::VORN_RC_RHE:
        case RC::VUX_RC_MET:
        case RC::VUX_RC_MCT:
            engine.setStatusVorn(peer);
            return false;
        // Nothing final yet, a missing status included: WFC is prepared as the next message and
        // the state stays.
        case RC::VORN_RC_AU:
        case RC::VORN_RC_WFC:
        case RC::VORN_RC_UNKNOWN:
            answerStatus(engine, RC::VORN_RC_WFC);
            engine.setStatusVorn(RC::VORN_RC_WFC);
            return true;
        case RC::VORN_RC_COR:
            engine.setStatusVorn(RC::VORN_RC_OK);
            lf.confirmLfVerificationSuccess();
            // The acknowledgement is looked for just while it is missing. When it is found now, OK
            // is prepared for the other side; a replica whose factor is still not acknowledged at
            // this point is refused.
            if (!rfAckDone_ && lf.checkRfAck(engine)) {
                rfAckDone_ = true;
                answerStatus(engine, RC::VORN_RC_OK);
            }
            if (!rfSyncDone_ && lf.checkRfSync(engine)) {
                rfSyncDone_ = true;
            }
            if (!rfAckDone_ && isReplicaLink(action_)) {
                unsupported();
            }
            state_ = S::OIS_DO_FINISH;
            return true;
        case RC::VORN_RC_DSV: {
            initPrimaryPersonalFactor_ = true;
            VornCoreIdRecord& idRecord = secondaryIdentity(engine);
            const std::int32_t objectIndex = findMgmt(idRecord, M::VOM_VERIFY_LF);
            // Without an object for the verification no factor can be created, so nothing is
            // answered and the next round asks again.
            if (objectIndex == NOT_CREATED) {
                return true;
            }
            const VornLocalFactorIndex factor =
                lf.createLocalFactor(idRecord, engine, objectIndex, P::VOMP_USE_PERSONAL_FACTOR,
                                     AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, action_);
            auto output = std::make_shared<VornCoreActionRecord>();
            if (factor.getStatus() == RC::VORN_RC_OK) {
                output->addStatusParameter(P::VO_PROF_LF_STATUS, factor.getStatus());
                // The new record is installed before the factor data are prepared, so that these
                // find it as the engine's output. The output is then fetched from the engine again
                // and not taken from the local pointer.
                engine.setActionOutputRecord(output);
                lf.prepareSyncLfData(secondaryCore.getEngine(), this);
                VornCoreActionRecord& made = engine.getActionOutputRecord();
                made.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
                made.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_FLS);
                made.setAction(M::VOM_VORN_LOCAL_LINK);
            } else {
                output->addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_BLR);
                output->addStatusParameter(P::VO_PROF_LF_STATUS, factor.getStatus());
                output->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
                output->setAction(M::VOM_VORN_LOCAL_LINK);
                engine.setActionOutputRecord(output);
                engine.setStatusVorn(RC::VORN_RC_BLR);
                state_ = S::OIS_DO_FINISH;
            }
            return true;
        }
        case RC::VUX_RC_RFC:
            if (!rfAckDone_ && lf.checkRfAck(engine)) {
                rfAckDone_ = true;
                answerStatus(engine, RC::VORN_RC_OK);
            }
            return true;
        case RC::VORN_RC_OK:
            if (!rfAckDone_ && lf.checkRfAck(engine)) {
                rfAckDone_ = true;
                answerStatus(engine, RC::VORN_RC_OK);
                state_ = S::OIS_DO_FINISH;
            } else {
                answerStatus(engine, RC::VORN_RC_WFC);
            }
            return true;
        default:
            unsupported();
    }
}

bool VornCoreExObject0LocalLink::secondaryLocalLinkEnd(VornCoreRunPort& secondaryCore) {
    require(S::OIS_DO_FINISH);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    const auto input = inputOf(engine);
    // The last answer may still change the result, so its status replaces that of the run. Without
    // one, the status set by the result step stands.
    if (input->isActionParameter(P::VOMP_R_STATUS)) {
        engine.setStatusVorn(input->getExObjectStatus(P::VOMP_R_STATUS));
    }
    setWaiting(engine, false);
    state_ = S::OIS_FINISHED;
    return false;
}

// ---------------------------------------------------------------- the primary-side role

bool VornCoreExObject0LocalLink::secondaryLocalLinkPrim1(VornCoreRunPort& secondaryCore, VornReturnCode status,
                                                         const std::string& vuxUrl, const VornCoreEnv& env) {
    // Handles one answer for the joining side of a primary direction. True asks secondaryCycles
    // for another round and false ends its loop; failures are kept in the run's status, which that
    // method reads afterwards.
    require(S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    VornCoreIdRecord& idRecord = secondaryIdentity(engine);
    const std::vector<std::string> none;
    const auto recallAll = [&] { recallSecReplica(secondaryCore, replicaLfIds_.value_or(none)); };
    // A failed verification ends the link as that failure: the run's status
    // keeps it past the wait answer, so the end never reports success.
    const auto endAs = [&](RC failure, bool recall) {
        if (recall) {
            recallAll();
        }
        state_ = S::OIS_FINISHED;
        engine.setStatusVorn(failure);
        return false;
    };
    // Replica-factor records: sent with the acknowledgement awaited, when there are any.
    const auto sendRecords = [&](bool whenNone) {
        if (sendReplicaFactorRecords(idRecord, engine)) {
            state_ = S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK;
            return true;
        }
        return whenNone;
    };
    switch (status) {
        case RC::VORN_RC_AU:
        case RC::VORN_RC_COR:
        case RC::VORN_RC_RLI: {
            // Kept in the field, since a later failure, a break from the other side or a stop by
            // the limits recalls the factors from this list.
            replicaLfIds_ = getSecReplicaLfList(secondaryCore);
            const RC r1 = secondaryLfVerification1(idRecord, engine, false, vuxUrl, *replicaLfIds_);
            switch (r1) {
                case RC::VORN_RC_DLV: {
                    // In these cases the owner finishes the personal factor and no replica exists,
                    // so neither a second verification nor an acknowledgement follows.
                    if ((action_ == P::VOMP_PRIMARY_VERIFICATION &&
                         (useSecondaryPersonalFactor_ || initSecondaryPersonalFactor_)) ||
                        action_ == P::VOMP_PRIMARY_RECOVERY) {
                        owner_.finishVerifyLocalFactor(idRecord, engine, nullptr, nullptr, action_);
                        state_ = S::OIS_FINISHED;
                        return false;
                    }
                    const RC r2 = secondaryLfVerification2(idRecord, engine, false, vuxUrl, *replicaLfIds_);
                    // The records are sent before r2 is judged. On a failure endAs sets
                    // OIS_FINISHED and so overrides the wait for an acknowledgement that was just
                    // set.
                    const bool result = sendRecords(false);
                    if (isOneOf(r2, {RC::VORN_RC_BLR, RC::VORN_RC_LLF, RC::VORN_RC_ULF})) {
                        return endAs(r2, true);
                    }
                    if (isOneOf(r2, {RC::VORN_RC_NAU, RC::VORN_RC_KO})) {
                        return endAs(r2, false);
                    }
                    return result;
                }
                case RC::VORN_RC_BLR:
                case RC::VORN_RC_LLF:
                case RC::VORN_RC_ULF:
                    return endAs(r1, true);
                case RC::VORN_RC_NAU:
                case RC::VUX_RC_MCT:
                case RC::VORN_RC_KO:
                    return endAs(r1, false);
                // The loop goes on just when records were sent, because their acknowledgement is
                // then awaited. Without records the link is finished at this point.
                case RC::VORN_RC_COR:
                case RC::VORN_RC_ALF:
                case RC::VORN_RC_OK:
                case RC::VORN_RC_NLF:
                    return sendRecords(false);
                case RC::VORN_RC_FLS:
                    state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
                    return true;
                default:
                    unsupported();
            }
        }
        case RC::VORN_RC_BLR:
        case RC::VORN_RC_URM:
        case RC::VORN_RC_LLF:
        case RC::VORN_RC_NAU:
        case RC::VORN_RC_GRR:
        case RC::VORN_RC_DGR:
        case RC::VORN_RC_RHE:
        case RC::VUX_RC_MCT:
            // The other side has ended the link, so what it delivered is withdrawn before the user
            // sees the end. The run keeps the exact code while the signal is plain ERR.
            recallAll();
            engine.setStatusVorn(status);
            showEnd(engine);
            engine.setFinalGuiSignals(RC::VORN_RC_ERR);
            return false;
        case RC::VORN_RC_DSV:
            state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
            answerStatus(engine, RC::VORN_RC_DSV);
            return true;
        case RC::VORN_RC_FLS: {
            bool found = false;
            for (const auto& record : engine.getAllActionInputRecords()) {
                if (record && record->getObjectType() == E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
                    found = true;
                    break;
                }
            }
            // The announced data are not there yet, so FLS is answered and another round is made
            // in the same state.
            if (!found) {
                state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
                answerStatus(engine, RC::VORN_RC_FLS);
                return true;
            }
            engine.doUpdateAllObjects(idRecord, this, false, true);
            // Set before the records are sent, because sendRecords replaces it with the wait for
            // the acknowledgement when there are any. In the other order the finished state would
            // hide that wait.
            state_ = S::OIS_FINISHED;
            // With records appended their acknowledgement is awaited: another round.
            return sendRecords(false);
        }
        // An answer without a meaning here lets the user recall the link. If it is not recalled,
        // the loop simply goes on in the same state.
        default:
            if (env.getIO().confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
                answerStatus(engine, RC::VORN_RC_NAU);
                secondaryCore.secondaryVuxWaitServiceCall(vuxUrl);
                // A recalled link ends as the recall, never as the round's "OK".
                engine.setStatusVorn(RC::VORN_RC_NAU);
                return false;
            }
            return true;
    }
}

bool VornCoreExObject0LocalLink::secondaryLocalLinkPrim2(VornCoreRunPort& secondaryCore, VornReturnCode status) {
    require(S::OIS_WAIT_FOR_REPLICA_FACTOR_ACK);
    VornCoreEnginePort& engine = engineOf(secondaryCore);
    // Waits for the acknowledgement of the records sent earlier. The failures end the loop and
    // stay in the status that secondaryCycles read from the answer; COR and OK end it just when
    // the acknowledgement has been found, otherwise another round follows. Any other status is
    // refused.
    switch (status) {
        case RC::VORN_RC_NAU:
        case RC::VUX_RC_MCT:
        case RC::VORN_RC_KO:
            state_ = S::OIS_FINISHED;
            return false;
        case RC::VORN_RC_COR:
        case RC::VORN_RC_OK:
            if (rfAckDone_ || engine.getLocalFactorMain().checkRfAck(engine)) {
                rfAckDone_ = true;
                state_ = S::OIS_FINISHED;
                return false;
            }
            return true;
        default:
            unsupported();
    }
}

// ---------------------------------------------------------------- verification across the link, secondary side

std::vector<std::string> VornCoreExObject0LocalLink::getSecReplicaLfList(VornCoreRunPort& secondaryCore) const {
    // Keeps the order of arrival and drops repeated ids, so that each factor is recalled once.
    std::vector<std::string> ids;
    for (const auto& record : engineOf(secondaryCore).getAllActionInputRecords()) {
        if (record && record->getAction() == M::EOM_SYNCHRONIZE_XOBJECT &&
            record->isActionParameter(P::VOMP_VERIFY_LF_ID)) {
            const std::string id = record->getStringActionParameter(P::VOMP_VERIFY_LF_ID).value_or(std::string());
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

namespace {

void addBreak(VornCoreEnginePort& engine) { engine.getActionOutputRecord().addActionParameter(P::VOMP_BREAK_REPLICA); }

}  // namespace

VornReturnCode VornCoreExObject0LocalLink::secondaryLfVerification1(VornCoreIdRecord& idRecord,
                                                                    VornCoreEnginePort& engine, bool direct,
                                                                    const std::optional<std::string>& vuxUrl,
                                                                    const std::vector<std::string>& lfIds) {
    // Verifies the received factor and answers with the result. With direct true the answer is
    // left for the caller's next round; otherwise it is sent from here to vuxUrl and the peer's
    // reply becomes the return value. lfIds are the factors to recall when the verification fails.
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& run = engine.getVornCore();
    // The confirmation mark belongs to the run that does the verification: the owner for the
    // direct case, otherwise the management object of the nested engine.
    VornCoreExObject0& syncFlagOwner = direct ? owner_ : managementOf(engine);
    // The closing; `answer` reads the server's status with or without a presence test.
    const auto closing = [&](bool presenceTest) -> RC {
        if (direct) {
            setWaiting(engine, true);
            return engine.getStatusVorn();
        }
        linkAction(engine);
        // The acknowledgement data are put into the buffer just before the call that sends the
        // output; secondaryLfVerification2 adds from that buffer to its own message.
        lf.setRfAckBuffer(engine);
        run.secondaryVuxWaitServiceCall(vuxUrl.value_or(std::string()));
        const auto input = inputOf(engine);
        if (presenceTest) {
            return statusOf(*input);
        }
        return hasParameters(*input) ? input->getExObjectStatus(P::VOMP_R_STATUS) : RC(RC::VORN_RC_UNKNOWN);
    };
    run.getIO().confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
    state_ = S::OIS_MEETING_ROOM_COMFIRMED;
    const bool replica = isReplicaLink(action_);
    // For a replica the identity's objects are replaced first: deleted, the off-line settings
    // restored, then the received ones applied. That can leave a factor status in the output,
    // which decides whether the verification below still takes place.
    if (replica) {
        idRecord.deleteAllExtObjectRecords(engine);
        refreshOffLineSupport(idRecord);
        engine.getActionOutputRecord().setAction(M::VOM_DUMMY);
        engine.doUpdateAllObjects(idRecord, this, false, true);
        state_ = S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
        VornCoreActionRecord& output = engine.getActionOutputRecord();
        if (output.isActionParameter(P::VOMP_SYNC_LF_STATUS)) {
            const RC sync = output.getExObjectStatus(P::VOMP_SYNC_LF_STATUS);
            // Undoes the replaced objects and announces the break with a code for the link and,
            // when given, one for the factor. The run's status is set just in the direct case; the
            // other case sets it after its closing call.
            const auto broken = [&](RC code, std::optional<RC> lfStatus, RC directStatus) {
                idRecord.rollBackAllExtObjectRecords();
                addBreak(engine);
                addStatus(engine, code);
                if (lfStatus) {
                    addLfStatus(engine, *lfStatus);
                }
                if (direct) {
                    engine.setStatusVorn(directStatus);
                }
            };
            switch (sync) {
                case RC::VORN_RC_URM:
                case RC::VORN_RC_ULF:
                case RC::VORN_RC_NLF:
                    broken(RC::VORN_RC_URM, sync, RC::VORN_RC_URM);
                    break;
                case RC::VORN_RC_LLF:
                    broken(RC::VORN_RC_LLF, sync, RC::VORN_RC_LLF);
                    break;
                case RC::VORN_RC_NAU:
                    broken(RC::VORN_RC_NAU, sync, RC::VORN_RC_NAU);
                    break;
                case RC::VORN_RC_GRR:
                case RC::VORN_RC_DGR:
                case RC::VORN_RC_RHE:
                    broken(sync, std::nullopt, sync);
                    break;
                case RC::VORN_RC_KO:
                    broken(RC::VORN_RC_BLR, sync, RC::VORN_RC_BLR);
                    break;
                // Here the factors are to go from this side to the other. The management objects
                // are rolled back, the mark is cleared, and the method goes on to the verification
                // instead of closing.
                case RC::VORN_RC_BLS:
                    backwardLfSync_ = true;
                    syncFlagOwner.resetLfSyncIsComfirmed();
                    idRecord.rollBackMgmtExtObjectRecords();
                    break;
                case RC::VORN_RC_OK:
                    addStatus(engine, RC::VORN_RC_OK);
                    addLfStatus(engine, RC::VORN_RC_OK);
                    if (direct) {
                        engine.setStatusVorn(RC::VORN_RC_OK);
                    }
                    break;
                case RC::VORN_RC_SLS:
                    break;
                default:
                    unsupported();
            }
            // The status has settled the matter, so no verification follows, except after BLS,
            // which needs one, and after SLS, which counts as no result.
            if (!backwardLfSync_ && sync != RC::VORN_RC_SLS) {
                if (direct) {
                    return closing(false);
                }
                closing(false);
                engine.setStatusVorn(sync);
                return RC::VORN_RC_KO;
            }
        }
    }
    // The factor was confirmed earlier in this link, so it is not verified a second time; COR goes
    // out together with the replica factor records.
    if (syncFlagOwner.isLfSyncComfirmed()) {
        addStatus(engine, RC::VORN_RC_COR);
        sendReplicaFactorRecords(idRecord, engine);
        if (direct) {
            engine.setStatusVorn(RC::VORN_RC_COR);
        }
        return closing(false);
    }
    // A verification may have been made already and its result held by the port. UNKNOWN means
    // that there is none, and it is made now; any other value is answered at the end without
    // asking the user again.
    const RC held = lf.getPrimaryBioLfVerification();
    if (held == RC::VORN_RC_UNKNOWN) {
        RC outcome{RC::VORN_RC_UNKNOWN};
        if (replica) {
            replicaInitMgmtObject(idRecord, engine);
            outcome = lf.verifyReplicaLocalFactor1(idRecord, engine, false, action_);
        } else if (isVerificationLink(action_)) {
            // The secondary personal factor is used or created just on the nested side. In the
            // direct case, or when neither flag is set, there is nothing to check and the outcome
            // is OK.
            if (useSecondaryPersonalFactor_ && !direct) {
                if (findMgmt(idRecord, M::VOM_VERIFY_LF) != NOT_CREATED) {
                    const RC r = lf.verifyLocalFactor(idRecord, engine, P::VOMP_USE_PERSONAL_FACTOR, false, false);
                    outcome = RC::VORN_RC_DLV;
                    if (r != RC::VORN_RC_UNKNOWN) {
                        outcome = r;
                        addLfStatus(engine, r);
                    }
                }
            } else if (initSecondaryPersonalFactor_ && !direct) {
                const std::int32_t objectIndex = findMgmt(idRecord, M::VOM_VERIFY_LF);
                if (objectIndex != NOT_CREATED) {
                    const VornLocalFactorIndex factor =
                        lf.createLocalFactor(idRecord, engine, objectIndex, P::VOMP_USE_PERSONAL_FACTOR,
                                             AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, action_);
                    // A factor just created still has to go through the second verification, so
                    // success is passed on as DLV. A failed creation keeps its own code.
                    outcome = factor.getStatus() == RC::VORN_RC_OK ? RC(RC::VORN_RC_DLV) : factor.getStatus();
                }
            } else {
                outcome = RC::VORN_RC_OK;
            }
        }
        // The code goes to the other side in both cases; the run's status follows just in the
        // direct case, because the nested run takes its result from the reply.
        const auto status = [&](RC code) {
            addStatus(engine, code);
            if (direct) {
                engine.setStatusVorn(code);
            }
        };
        switch (outcome) {
            case RC::VORN_RC_DLV:
            case RC::VORN_RC_LLF:
            case RC::VORN_RC_NAU:
            case RC::VORN_RC_NLF:
                status(outcome);
                break;
            // The factor is not accepted, so the delivered factors are recalled and a break is
            // announced. ULT is reported as ULF as well.
            case RC::VORN_RC_ULF:
            case RC::VORN_RC_ULT:
                recallReplica(engine, lfIds);
                addBreak(engine);
                status(RC::VORN_RC_ULF);
                break;
            case RC::VORN_RC_KO:
                addStatus(engine, replica ? RC(RC::VORN_RC_BLR) : RC(RC::VORN_RC_KO));
                addLfStatus(engine, RC::VORN_RC_KO);
                engine.setStatusVorn(RC::VORN_RC_BLR);
                state_ = S::OIS_DO_FINISH;
                break;
            // The personal factor does not exist on the other side yet. The link action is set so
            // that the reply comes back to this link, and in the direct case waiting is kept on.
            case RC::VORN_RC_DSV:
                linkAction(engine);
                addStatus(engine, RC::VORN_RC_DSV);
                if (direct) {
                    setWaiting(engine, true);
                    if (const auto wait = engine.getWaitingControl()) {
                        wait->setPersonalObjectMethod(M::VOM_VORN_LOCAL_LINK);
                    }
                    engine.setStatusVorn(RC::VORN_RC_DSV);
                }
                break;
            case RC::VORN_RC_RLI:
                addStatus(engine, RC::VORN_RC_RLI);
                addLfStatus(engine, RC::VORN_RC_OK);
                break;
            case RC::VORN_RC_ALF:
                if (run.getOutVersion() >= 8 || run.getSecondaryOutVersion() >= 8) {
                    unsupported();
                }
                status(RC::VORN_RC_ALF);
                break;
            case RC::VORN_RC_OK:
                status(RC::VORN_RC_COR);
                break;
            default:
                unsupported();
        }
        // The factors are sent back just after a verification that succeeded completely. For DLV
        // this is done by secondaryLfVerification2 once the second part has passed.
        if (backwardLfSync_ && outcome == RC::VORN_RC_OK) {
            doBacwardLfSynchronization(idRecord, engine);
        }
        if (outcome == RC::VORN_RC_OK) {
            sendReplicaFactorRecords(idRecord, engine);
        }
        return closing(false);
    }
    // Blocked unless the held result says otherwise: ULF and NAU are passed on, OK becomes COR,
    // and any other value stays BLR. Everything but OK also recalls the factors and announces the
    // break.
    RC code{RC::VORN_RC_BLR};
    if (held == RC::VORN_RC_ULF || held == RC::VORN_RC_NAU) {
        code = held;
    } else if (held == RC::VORN_RC_OK) {
        code = RC::VORN_RC_COR;
    }
    if (held != RC::VORN_RC_OK) {
        recallReplica(engine, lfIds);
        addBreak(engine);
    }
    addStatus(engine, code);
    if (direct) {
        engine.setStatusVorn(code);
    }
    if (backwardLfSync_) {
        doBacwardLfSynchronization(idRecord, engine);
    }
    return closing(true);
}

VornReturnCode VornCoreExObject0LocalLink::secondaryLfVerification2(VornCoreIdRecord& idRecord,
                                                                    VornCoreEnginePort& engine, bool direct,
                                                                    const std::optional<std::string>& vuxUrl,
                                                                    const std::vector<std::string>& lfIds) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // The second half of a verification that ended in DLV. Success answers COR; a failure recalls
    // the factors in lfIds, announces the break and answers ULF or, for any other result, BLR.
    const RC r = lf.verifyReplicaLocalFactor2(idRecord, engine, action_);
    if (r == RC::VORN_RC_OK) {
        addStatus(engine, RC::VORN_RC_COR);
        if (direct) {
            engine.setStatusVorn(RC::VORN_RC_COR);
        }
        // Data go back when the exchange was asked for earlier, or when an explicit replica has
        // brought no factor synchronization of its own.
        if (backwardLfSync_ || (!lf.isLfSync() && isReplicaLink(action_))) {
            doBacwardLfSynchronization(idRecord, engine);
        }
    } else {
        recallReplica(engine, lfIds);
        addBreak(engine);
        const RC code = r == RC::VORN_RC_ULF ? RC(RC::VORN_RC_ULF) : RC(RC::VORN_RC_BLR);
        addStatus(engine, code);
        if (direct) {
            engine.setStatusVorn(code);
        }
    }
    if (direct) {
        setWaiting(engine, true);
        return engine.getStatusVorn();
    }
    // The nested case sends the message itself, and the peer's reply is the result; a reply
    // without a status gives UNKNOWN. The direct case has returned above with the run's status.
    linkAction(engine);
    lf.addFromRfAckBuffer(engine);
    engine.getVornCore().secondaryVuxWaitServiceCall(vuxUrl.value_or(std::string()));
    return statusOf(*inputOf(engine));
}

// ---------------------------------------------------------------- the replica's end

void VornCoreExObject0LocalLink::replicaEnd(const OptChars& spId, VornCoreEnginePort& engine) {
    // Settles or undoes a replica at the end of the link, and does nothing for verification and
    // recovery. The run's status is the switch between the two, so callers must set it before they
    // call.
    if (!isReplicaValue(action_)) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (engine.getStatusVorn() == RC::VORN_RC_OK) {
        // When the home is already the recorded replica, its entry is left as it is and just the
        // factor is confirmed below.
        const bool homeIsReplica = lf.isHomeVux() && lf.getMyHomeVuxSpid() && lf.getReplicaVuxSpid() &&
                                   *lf.getMyHomeVuxSpid() == *lf.getReplicaVuxSpid();
        if (!homeIsReplica) {
            // Three tests in turn, where a later match replaces an earlier one. With the primary
            // replica as the direction, an spId equal to the run's own identifier gives the local
            // primary type, one equal to the secondary identifier gives the local secondary type,
            // and one that is also the home ends as global. Without a match the type stays
            // unknown.
            ReplicaType type = ReplicaType::REPLICA_TYPE_UNKNOWN;
            const OptChars own = engine.getSpid();
            if (own && spId && *own == *spId) {
                type = isOneOf(action_, {P::VOMP_PRIMARY_REPLICA, P::VOMP_HOME_IMPLICIT_PRIMARY_REPLICA})
                           ? ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN
                           : ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN;
            }
            const OptChars& sec = engine.getSecSpid();
            if (sec && spId && *sec == *spId) {
                type = isOneOf(action_, {P::VOMP_SECONDARY_REPLICA, P::VOMP_HOME_IMPLICIT_SECONDARY_REPLICA})
                           ? ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN
                           : ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN;
            }
            const OptChars home = lf.getMyHomeVuxSpid();
            if (lf.isHomeVux() && home && spId && *home == *spId) {
                type = ReplicaType::REPLICA_TYPE_GLOBAL;
            }
            lf.setReplicaVuxSpid(spId, type);
        }
        // The replica is recorded before it is confirmed, and the final records are prepared
        // before doPreparedSyncLf runs.
        lf.confirmReplicaFactor();
        lf.doPrepareFinalRfSynchronization(spId, engine);
        engine.setReplicaRfSync(true);
        lf.doPreparedSyncLf(engine);
        return;
    }
    // The link failed. If this side had a secret before the link, that secret is still its own and
    // nothing is undone.
    if (!noSharedSecretSent_) {
        return;
    }
    // The secret may have been taken over from the other side during the failed link, so it is
    // removed together with its id and the temporary replica factor. Left in place, it would make
    // the next link look as if this side already had a secret.
    lf.setCurrentVornSharedSecret(std::nullopt);
    lf.setCurrentVornSharedSecretId(std::numeric_limits<std::int64_t>::min());
    lf.cleanTmpReplicaFactor();
    // Puts the home flags back to the values noted in addReplicaVuxList. A record that has gone
    // meanwhile is passed over, unless its flag was set, because that state could not be restored.
    if (replicaVuxRecords_) {
        for (const auto& v : *replicaVuxRecords_) {
            const auto r = engine.getVornCore().getMemory().findRecord(v.getSpid(), engine.getIndex());
            if (r) {
                r->setEnforcedHomeVuxInitFlag(v.isEnforcedHomeVuxInitFlag());
            } else if (v.isEnforcedHomeVuxInitFlag()) {
                unsupported();
            }
        }
    }
}

void VornCoreExObject0LocalLink::doBacwardLfSynchronization(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // The parameter tells the other side whether a newly made factor or an existing one is coming,
    // and it is written before the data are prepared.
    engine.getActionOutputRecord().addActionParameter(lf.isSecondaryLfInit()
                                                          ? P::VOMP_SYNC_BACKWARD_NEW_LF_SYNCHRONIZATION
                                                          : P::VOMP_SYNC_BACKWARD_LF_SYNCHRONIZATION);
    lf.prepareSyncLfData(runEngine(engine), this);
    // The object for VOM_INIT is linked first, and the loop below then visits each management
    // object of the identity, with the last index included.
    lf.prepareSyncLfLink(idRecord, engine, findMgmt(idRecord, M::VOM_INIT));
    for (std::int32_t position = 0; position <= idRecord.getLastExtObjectIndex(); ++position) {
        const auto profile = profileAt(&idRecord, position);
        if (profile && profile->getExtObjectType() == E::EOP_TYPE_0_VORN_MGMT) {
            lf.prepareSyncLfLink(idRecord, engine, position);
        }
    }
    if (auto* prepared = lf.getLfSync()) {
        // The factor records waiting in the output are added to the prepared list as duplicates,
        // so later changes to the output do not reach them. Records of the replica factor exchange
        // are left out, as they have actions of their own. Without a prepared list nothing is
        // copied.
        for (const auto& record : runEngine(engine).getAllActionOutputRecords()) {
            if (record && record->getObjectType() == E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO &&
                record->getAction() != M::VOM_SYNCHRONIZE_REPLICA_RF &&
                record->getAction() != M::VOM_SYNCHRONIZE_REPLICA_RF_FINAL) {
                prepared->push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
            }
        }
    }
}

}  // namespace vorn
