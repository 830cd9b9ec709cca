#include "objects/VornCoreExObject0LocalLink.h"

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
#include "core/VornCoreRunPort.h"
#include "core/VornCoreSecurityProfile.h"
#include "core/VornCoreWaitControlRecord.h"
#include "core/VornCoreAuthVectorResult.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/Base64.h"
#include "foundation/NumberFormatException.h"
#include "objects/VornCoreExObject0.h"
#include "objects/VornCoreLocalLinkRules.h"
#include "platform/SleepInterrupt.h"
#include "platform/Sleeper.h"
#include "platform/ThreadSleeper.h"
#include "protocol/messages/LocalRequestType.h"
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

constexpr std::int32_t NOT_CREATED = VornCoreMath::EXT_STATIC;

[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

bool isSecondaryCommunicationError(const Exception& error) {
    return error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR);
}

// A copy of a link value that is wiped when it goes out of scope.
class Exposed {
public:
    explicit Exposed(OptBytes bytes) : bytes_(std::move(bytes)) {}
    ~Exposed() {
        if (bytes_) {
            SecureBytes::wipe(*bytes_);
        }
    }
    Exposed(const Exposed&) = delete;
    Exposed& operator=(const Exposed&) = delete;
    const OptBytes& get() const { return bytes_; }

private:
    OptBytes bytes_;
};

std::optional<SecureBytes> secure(OptBytes bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    return SecureBytes(std::move(*bytes));
}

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

std::shared_ptr<VornCoreActionRecord> inputOf(VornCoreEnginePort& engine) {
    auto record = engine.getActionInputRecord();
    return record ? record : std::make_shared<VornCoreActionRecord>();
}

bool hasParameters(const VornCoreActionRecord& record) { return !record.isClearEmpty(); }

// The peer status of an answer: UNKNOWN without a status parameter.
RC statusOf(const VornCoreActionRecord& record) {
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

bool isPrimaryDirection(P action) {
    return isOneOf(action, {P::VOMP_PRIMARY_REPLICA, P::VOMP_PRIMARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY});
}

bool isSecondaryDirection(P action) {
    return isOneOf(action, {P::VOMP_SECONDARY_REPLICA, P::VOMP_SECONDARY_VERIFICATION, P::VOMP_SECONDARY_RECOVERY});
}

std::int32_t findMgmt(const VornCoreIdRecord& record, M method) {
    return VornCoreMath::findExtObject(std::nullopt, E::EOP_TYPE_0_VORN_MGMT, method, &record);
}

// The identity's management-object record, added with its profile when the identity has none yet.
std::int32_t findOrCreate(VornCoreIdRecord& record, M method) {
    std::int32_t index = findMgmt(record, method);
    if (index == NOT_CREATED) {
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        record.addExObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::move(profile));
        index = findMgmt(record, method);
    }
    return index;
}

bool isPosition(std::int32_t index, const VornCoreIdRecord& record) {
    return index >= 0 && index <= record.getLastExtObjectIndex();
}

std::shared_ptr<VornCoreExtObjectProfile> profileAt(const VornCoreIdRecord* record, std::int32_t index) {
    return record && isPosition(index, *record) ? record->getExtObjectProfile(index) : nullptr;
}

std::shared_ptr<VornCoreExtObjectRecord> objectAt(const VornCoreIdRecord& record, std::int32_t index) {
    return isPosition(index, record) ? record.getExtObjectRecord(index) : nullptr;
}

std::shared_ptr<VornCoreIdRecord> shared(VornCoreIdRecord& record) { return record.shared_from_this(); }

VornCoreRunEngine& runEngine(VornCoreEnginePort& engine) { return engine.getVornCore().getEngine(); }

VornCoreIOEnv& io(VornCoreEnginePort& engine) { return engine.getVornCore().getIO(); }

std::shared_ptr<Sleeper> sleeper() {
    static const auto thread = std::make_shared<ThreadSleeper>();
    auto installed = VornCoreMath::sleeper.get();
    return installed ? installed : thread;
}

// The lock and buffer settings of a request, each only when present.
void takeLockSettings(const VornCoreActionRecord& input, VornCoreExtObjectProfile* profile) {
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
    if (input.isActionParameter(P::VOMP_PRIMARY_REPLICA)) {
        action = P::VOMP_PRIMARY_REPLICA;
    }
    if (input.isActionParameter(P::VOMP_SECONDARY_REPLICA)) {
        action = P::VOMP_SECONDARY_REPLICA;
    }
}

const std::string& requireText(const std::optional<std::string>& text) {
    if (!text) {
        unsupported();
    }
    return *text;
}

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
    wait->setDelay(input.isActionParameter(P::VO_PAR_WAITING_DELAY) ? intOf(input, P::VO_PAR_WAITING_DELAY)
                                                                     : std::numeric_limits<std::int32_t>::min());
    wait->setWaitingRequest(true);
    wait->setPersonalObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    wait->setPersonalObjectMethod(M::VOM_VORN_LOCAL_LINK);
    return wait;
}

void report(VornCoreEnginePort& engine, RC code) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    output.addStatusParameter(P::VOMP_R_STATUS, code);
}

}  // namespace

VornCoreExObject0LocalLink::VornCoreExObject0LocalLink(VornCoreExObject0& owner)
    : owner_(owner), maxWaitRounds_(Rules::MAX_WAIT_ROUNDS) {}

VornCoreExObject0LocalLink::~VornCoreExObject0LocalLink() = default;

OptBytes VornCoreExObject0LocalLink::copy(const std::optional<SecureBytes>& value) {
    if (!value) {
        return std::nullopt;
    }
    return Bytes(value->view().begin(), value->view().end());
}

void VornCoreExObject0LocalLink::setLinkSecret(OptBytes secret) { linkSecret_ = secure(std::move(secret)); }

OptBytes VornCoreExObject0LocalLink::getLinkSecondarySecret(std::string_view macAlgorithm,
                                                            std::string_view coding) const {
    if (!linkSecret_) {
        return std::nullopt;
    }
    const Exposed secret(copy(linkSecret_));
    return VornCoreMath::getLinkSecondarySecret(secret.get(), macAlgorithm, coding);
}

void VornCoreExObject0LocalLink::require(State required) const {
    if (state_ != required) {
        unsupported();
    }
}

// ---------------------------------------------------------------- dispatch

void VornCoreExObject0LocalLink::firstStep(VornObjectMethod method, VornCoreIdRecord& record,
                                           VornCoreEnginePort& engine) {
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
    primaryLocalLinkWait(record, engine, false);
}

bool VornCoreExObject0LocalLink::secondaryLocalLinkQr(const VornCoreInput&, std::int32_t, const VornCoreEnv&,
                                                      const std::shared_ptr<VornSender>&) {
    unsupported();
}

void VornCoreExObject0LocalLink::displayMeetingRoomUserMessage(VornCoreEnginePort& engine) {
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
    if (const auto wait = engine.getWaitingControl()) {
        wait->setWaitingRequest(waiting);
    }
}

void VornCoreExObject0LocalLink::finish(VornCoreEnginePort& engine, VornReturnCode code) {
    setWaiting(engine, false);
    engine.setStatusVorn(code);
    state_ = S::OIS_FINISHED;
}

void VornCoreExObject0LocalLink::end(VornCoreEnginePort& engine, VornReturnCode code) {
    engine.setStatusVorn(code);
    report(engine, code);
    setWaiting(engine, true);
    state_ = S::OIS_DO_FINISH;
}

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
    if (SleepInterrupt* interrupt = run.getSleepInterrupt()) {
        sleeper()->sleepInterruptibly(millis, *interrupt);
    } else {
        sleeper()->sleepMillis(millis);
    }
}

void VornCoreExObject0LocalLink::homePollPause(VornCoreEnginePort& engine) {
    SleepInterrupt* interrupt = engine.getVornCore().getSleepInterrupt();
    const auto sleep = sleeper();
    if (interrupt == nullptr) {
        sleep->sleepMillis(Rules::HOME_POLL_PAUSE_MILLIS);
        return;
    }
    if (sleep->sleepInterruptibly(Rules::HOME_POLL_PAUSE_MILLIS, *interrupt) &&
        sleep->sleepInterruptibly(Rules::HOME_POLL_PAUSE_MILLIS, *interrupt)) {
        // Interrupted twice: go on at once; the interrupt stays raised for the run's owner.
        interrupted_ = true;
    }
}

// ---------------------------------------------------------------- the meeting room by story

void VornCoreExObject0LocalLink::takeRoomSettings(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                  std::int32_t position) {
    const auto input = inputOf(engine);
    auto profile = profileAt(&idRecord, position);
    takeLockSettings(*input, profile.get());
    takeReferenceSettings(*input, engine);
    takeAlgorithmSettings(*input, profile.get());
    takeReplicaDirection(*input, action_);
}

void VornCoreExObject0LocalLink::deriveRoom(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool entering) {
    const auto input = inputOf(engine);
    const std::string hmac = requireHmac(input->getStringActionParameter(P::VO_PAR_STORY_KEYBOARD_HMAC));
    const std::string coding = requireText(input->getStringActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME));
    const std::string digest = requireDigest(input->getStringActionParameter(P::VO_PROF_HASH_ALGORITHM));
    Bytes roomId;
    {
        const Exposed story(copy(linkSecret_));
        roomId = VornCoreMath::getMeetingRoomId(story.get(), hmac, coding);
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    output.addActionParameter(P::VOMP_MEETING_ROOM_ID, Base64::encode(roomId));
    engine.getLocalFactorMain().setMeetingRoomId(roomId);
    addReplicaVuxList(engine, idRecord);
    hashAlgorithm_ = digest;
    deriveDigests(engine);
    const std::int32_t outVersion = engine.getVornCore().getOutVersion();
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
    const std::string digest = requireDigest(hashAlgorithm_);
    const Exposed secret(copy(linkSecret_));
    OptBytes pk = VornCoreMath::getValueK(secret.get(), digest);
    if (!pk) {
        unsupported();
    }
    OptBytes k = VornCoreMath::getValueK(pk, digest);
    valuePK_ = secure(std::move(pk));
    if (!k) {
        unsupported();
    }
    valueK_ = secure(std::move(k));
}

void VornCoreExObject0LocalLink::createMeetingRoomByStory1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    state_ = S::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, M::VOM_CREATE_MEETING_ROOM_BY_STORY);
    const auto input = inputOf(engine);
    if (hasParameters(*input) && input->isActionParameter(P::VOMP_R_STATUS) &&
        input->getExObjectStatus(P::VOMP_R_STATUS) != RC::VORN_RC_OK) {
        unsupported();
    }
    action_ = P::VOMP_PRIMARY_REPLICA;
    if (hasParameters(*input)) {
        takeRoomSettings(idRecord, engine, position);
    }
    io(engine).setRecallConfirmReplica(false);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, position),
                                                 engine.getAllActionInputRecords(), this);
    auto wait = newWait(*input);
    const OptChars spid = engine.getSpid();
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
    linkSecret_ = secure(std::move(story));
    deriveRoom(idRecord, engine, false);
    engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_CREATE_MEETING_ROOM_BY_STORY);
}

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
    automaticDirection(engine);
    const auto input = inputOf(engine);
    if (input->isActionParameter(P::VOMP_R_STATUS)) {
        const RC status = input->getExObjectStatus(P::VOMP_R_STATUS);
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
    if (input->isActionParameter(P::VOMP_SECONDARY_REPLICA)) {
        engine.getLocalFactorMain().doBackwardVornSharedSecretSync(engine.getActionOutputRecord(), *this,
                                                                   engine.getSpid());
    }
    state_ = input->isActionParameter(P::VOMP_PRIMARY_REPLICA) ? S::OIS_CONFIRM_MEETING_ROOM
                                                                : S::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
}

// ---------------------------------------------------------------- replica direction and home server

bool VornCoreExObject0LocalLink::isReplicaImpossible(const OptChars& spid, VornCoreEnginePort& engine) {
    if (action_ != P::VOMP_PRIMARY_REPLICA && action_ != P::VOMP_SECONDARY_REPLICA) {
        return false;
    }
    const auto input = inputOf(engine);
    if (input->isActionParameter(P::VOMP_R_STATUS) &&
        input->getExObjectStatus(P::VOMP_R_STATUS) == RC::VORN_RC_RHM &&
        input->isActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
        changeMyHomeVux(engine);
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (lf.isMyHomeVux(VornCoreChars::toUtf8(spid)) || lf.isHomeVux()) {
        return false;
    }
    if (lf.isOtherReplicaVuxSpid(spid)) {
        updateOtherLocalReplica(spid, engine);
        otherReplicaUpdated_ = true;
        return lf.isOtherReplicaVuxSpid(spid);
    }
    return false;
}

bool VornCoreExObject0LocalLink::isBlockingLocalReplica(const OptChars& spid, VornCoreEnginePort& engine) {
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

void VornCoreExObject0LocalLink::updateOtherLocalReplica(const OptChars& spid, VornCoreEnginePort& engine) {
    VornCoreRunPort& run = engine.getVornCore();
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
    for (const auto& sx : engine.getSxSpid()) {
        nestedEngine.addSxSpid(sx);
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const OptChars replica = lf.getReplicaVuxSpid();
    const auto record = engine.getCoreMemory().findRecord(replica, engine.getIndex());
    if (!record || !record->getVuxUrl()) {
        lf.resetLocalReplica();
        return;
    }
    const VornReturnCode result = nested->secondaryVuxCommunication(&nested->getEngine(), *record->getVuxUrl(), replica,
                                                                    &records, 1, true, false);
    if (result == RC::VORN_RC_ERR) {
        throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    engine.addSxSpid(nestedEngine.getSecSpid());
    const auto answer = nestedEngine.getActionInputRecord();
    if (!answer || !answer->isActionParameter(P::VOMP_SYNC_VORN_MAP_REPLICA_COUNT)) {
        unsupported();
    }
    if (intOf(*answer, P::VOMP_SYNC_VORN_MAP_REPLICA_COUNT) <= 1) {
        lf.resetLocalReplica();
    }
}

void VornCoreExObject0LocalLink::addReplicaVuxList(VornCoreEnginePort& engine, VornCoreIdRecord& idRecord) {
    replicaVuxRecords_ = engine.getCoreMemory().findSpids(engine.getIndex());
    VornCoreRunPort& run = engine.getVornCore();
    const std::int32_t out = run.getOutVersion();
    const std::int32_t secondary = run.getSecondaryOutVersion();
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    if ((out >= Rules::SERVER_LIST_FROM_VERSION || secondary >= Rules::SERVER_LIST_FROM_VERSION) && replicaVuxRecords_) {
        for (const auto& server : *replicaVuxRecords_) {
            if (server.getSpid() != idRecord.getSpid()) {
                output.addActionParameter(P::VOMP_SYNC_VORN_REPLICA_VUX_ID, server.getSpid());
            }
        }
    }
    if (out < Rules::HOME_LIST_FROM_VERSION && secondary < Rules::HOME_LIST_FROM_VERSION) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const auto homeParameters = [&](const OptChars& home, const std::optional<std::string>& r3,
                                    const std::optional<std::string>& gui) {
        output.addActionParameter(P::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, home);
        output.addActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID, home, VornCoreChars::fromUtf8(r3));
        output.addActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL, VornCoreChars::fromUtf8(gui));
    };
    const auto& profile = idRecord.getSecurityProfile();
    if (lf.isHomeVux()) {
        homeParameters(lf.getMyHomeVuxSpid(), lf.getMyHomeVuxR3Url(), lf.getMyHomeVuxGuiUrl());
        lf.initHomeVuxParams();
    } else if (profile && profile->getHomeVuxMode() && *profile->getHomeVuxMode() != HomeVuxMode::HOME_VUX_MODE_NONE) {
        homeParameters(VornCoreChars::fromUtf8(profile->getHomeVuxSpid()), profile->getHomeVuxR3Url(),
                       profile->getHomeVuxGuiUrl());
        lf.initHomeVuxParams(idRecord);
    }
    if (oldHomeVuxSpid_) {
        output.addActionParameter(P::VOMP_SYNC_OLD_HOME_VUX_SPID, oldHomeVuxSpid_);
    }
    if (lf.isCurrentVornSharedSecretEmpty()) {
        noSharedSecretSent_ = true;
        output.addActionParameter(P::VOMP_SYNC_NO_REPLICA);
    }
}

void VornCoreExObject0LocalLink::automaticDirection(VornCoreEnginePort& engine) {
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
    const OptChars former = lf.getMyHomeVuxSpid();
    const auto record = engine.getCoreMemory().findRecord(spid, engine.getIndex());
    // The manager refuses a home that is none of the user's identities; the former home then stays.
    lf.changeMyHomeVux(record.get(), spid, r3Url, guiUrl);
    oldHomeVuxSpid_ = former;
}

// ---------------------------------------------------------------- the primary start

Bytes VornCoreExObject0LocalLink::newSecretAndRoom(VornCoreEnginePort& engine) {
    if (!Rules::isAcceptedLocalKeySize(localKeySize_)) {
        unsupported();
    }
    const std::string name = requireHmac(nameAlgorithm_);
    const std::string coding = requireText(signatureCodingName_);
    VornCoreSecurityProfile profile;
    profile.setRandomStringLength(localKeySize_);
    Bytes fresh = VornCoreMath::getNewRs(profile);
    if (fresh.size() != static_cast<std::size_t>(localKeySize_)) {
        SecureBytes::wipe(fresh);
        unsupported();
    }
    linkSecret_ = SecureBytes(std::move(fresh));
    deriveDigests(engine);
    const Exposed secret(copy(linkSecret_));
    return VornCoreMath::getMeetingRoomId(secret.get(), name, coding);
}

void VornCoreExObject0LocalLink::primaryLocalLink1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool movedLink) {
    state_ = S::OIS_INIT;
    const std::int32_t position = findOrCreate(idRecord, M::VOM_VORN_LOCAL_LINK);
    const auto input = inputOf(engine);
    VornCoreRunPort& run = engine.getVornCore();
    if (hasParameters(*input) && input->isActionParameter(P::VOMP_R_STATUS)) {
        if (run.getOutVersion() < Rules::START_STATUS_FROM_VERSION &&
            run.getSecondaryOutVersion() <= Rules::START_STATUS_SECONDARY_ABOVE_VERSION) {
            unsupported();
        }
        const RC status = input->getExObjectStatus(P::VOMP_R_STATUS);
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
        localKeySize_ = input->isActionParameter(P::VO_PROF_LOCAL_KEY_SIZE) ? intOf(*input, P::VO_PROF_LOCAL_KEY_SIZE)
                                                                            : std::numeric_limits<std::int32_t>::min();
        if (!Rules::isAcceptedLocalKeySize(localKeySize_)) {
            unsupported();
        }
    }
    nameAlgorithm_ = requireHmac(input->getStringActionParameter(P::VO_PROF_NAME_ALGORITHM));
    signatureCodingName_ = requireText(input->getStringActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME));
    Bytes roomId;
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
    if (action_ == P::VOMP_SECONDARY_REPLICA) {
        engine.getLocalFactorMain().doBackwardVornSharedSecretSync(engine.getActionOutputRecord(), *this, spid);
    }
    engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_VORN_LOCAL_LINK);
}

void VornCoreExObject0LocalLink::primaryLocalLink2(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool movedLink) {
    require(S::OIS_INIT);
    const auto input = inputOf(engine);
    const RC status = hasParameters(*input) ? statusOf(*input) : RC(RC::VORN_RC_UNKNOWN);
    VornCoreRunPort& run = engine.getVornCore();
    if (status == RC::VUX_RC_DMR) {
        const Bytes roomId = newSecretAndRoom(engine);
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
    if (status != RC::VORN_RC_UNKNOWN && status != RC::VORN_RC_OK) {
        engine.setStatusVorn(status);
        return;
    }
    const auto localRequest = [&]() {
        const Exposed secret(copy(linkSecret_));
        return VornCoreR5Convertor::ref.doR5LocalParameter(LCParamName::LC_LOCAL_LINK_SECRET,
                                                             secret.get() ? std::optional<std::string>(Base64::encode(*secret.get()))
                                                                          : std::nullopt);
    };
    if (connection_ == 0) {
        VornCoreInput code;
        code.setVersion(VornCoreR5Convertor::ref.doR5R2IntefaceVersion());
        code.setLocalIndex(std::string(VornCoreLocalServer::LOCAL_LINK_INDEX));
        code.setVuxUrl(run.getVuxUrl());
        if (const auto parameter = localRequest()) {
            code.addLocalParameters(*parameter);
        }
        io(engine).setRecallConfirmReplica(false);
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
    if (run.getOutVersion() < Rules::WAIT_CYCLE_FROM_VERSION &&
        run.getSecondaryOutVersion() < Rules::WAIT_CYCLE_FROM_VERSION) {
        return;
    }
    if (run.getOutVersion() > Rules::SYNC_MAPS_ABOVE_VERSION ||
        run.getSecondaryOutVersion() > Rules::SYNC_MAPS_ABOVE_VERSION) {
        owner_.syncVornMaps(engine);
    }
    automaticDirection(engine);
    const bool primary = isPrimaryDirection(action_);
    const bool secondary = isSecondaryDirection(action_);
    switch (state_) {
        case S::OIS_INIT:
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
            if (state_ == S::OIS_CONFIRM_MEETING_ROOM) {
                primaryLocalLink3(idRecord, engine);
                owner_.writeVuxMap(idRecord, engine);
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
            owner_.setReplicaHomeVux(idRecord, engine);
            primaryLocalLinkEnd(engine);
            break;
        default:
            unsupported();
    }
    if (linkStatus_ == RC::VORN_RC_RHM) {
        pollReplicaHome(engine);
    }
}

bool VornCoreExObject0LocalLink::secondaryLocalLink(const std::string& url, bool createCore, bool vornCommunication,
                                                    VornCoreEnginePort& engine) {
    if (!secondaryRound_) {
        unsupported();
    }
    return secondaryRound_(*this, url, createCore, vornCommunication, engine);
}

void VornCoreExObject0LocalLink::pollReplicaHome(VornCoreEnginePort& engine) {
    const std::string url = requireText(replicaHomeVuxUrl_);
    homePollPause(engine);
    secondaryLocalLink(url, true, true, engine);
    const auto waitingRoom = [&] { return isOneOf(linkStatus_, {RC::VUX_RC_UMR, RC::VUX_RC_CMR}); };
    if (waitingRoom()) {
        std::int32_t count = 0;
        do {
            homePollPause(engine);
            secondaryLocalLink(url, false, true, engine);
            ++count;
        } while (waitingRoom() && count < maxWaitRounds_);
        // Only a room still not entered at the last poll has timed out.
        if (count >= maxWaitRounds_ && waitingRoom()) {
            linkStatus_ = RC::VUX_RC_MET;
        }
    }
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    if (isOneOf(linkStatus_, {RC::VORN_RC_COR, RC::VORN_RC_RLI})) {
        engine.setStatusVorn(RC::VORN_RC_OK);
        output.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_OK);
    } else {
        engine.setStatusVorn(linkStatus_);
        output.addStatusParameter(P::VOMP_R_STATUS, linkStatus_);
    }
    setWaiting(engine, true);
    state_ = S::OIS_DO_FINISH;
}

void VornCoreExObject0LocalLink::primaryLocalLinkWait1(VornCoreEnginePort& engine, bool movedLink) {
    require(S::OIS_WAIT_FOR_SECONDARY_VORN_START);
    engine.getLocalFactorMain().setReplicaHomeVuxParams(engine);
    pauseForWaitDelay(engine);
    const auto input = inputOf(engine);
    RC status{RC::VORN_RC_UNKNOWN};
    if (hasParameters(*input)) {
        if (input->isActionParameter(P::VOMP_R_STATUS)) {
            status = input->getExObjectStatus(P::VOMP_R_STATUS);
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
                const Exposed valuePK(copy(valuePK_));
                output.addActionParameter(P::VOMP_VSP_VALUE_PK, valuePK.get());
            }
            output.addStatusParameter(P::VOMP_R_STATUS, status);
            output.setAction(M::VOM_VORN_LOCAL_LINK);
            state_ = S::OIS_DO_SHARED_SECRET_SYNC;
            setWaiting(engine, true);
            engine.setStatusVorn(RC::VORN_RC_OK);
            return;
        }
    }
    if (status == RC::VORN_RC_NAP) {
        setWaiting(engine, false);
        state_ = S::OIS_FINISHED;
        return;
    }
    if (isOneOf(status, {RC::VUX_RC_MET, RC::VUX_RC_MCT, RC::VORN_RC_DR, RC::VUX_RC_MAD, RC::VORN_RC_OPV,
                         RC::VORN_RC_GRR, RC::VORN_RC_DGR, RC::VORN_RC_RHE, RC::VORN_RC_URM})) {
        return finish(engine, status);
    }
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
        if (!input->isActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
            // A redirection that names no home cannot be followed.
            return finish(engine, RC::VORN_RC_ERR);
        }
        engine.setStatusVorn(RC::VORN_RC_RHM);
        replicaHomeVuxUrl_ = input->getStringSecondaryActionParameter(P::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
        takeReplicaDirection(*input, action_);
        changeMyHomeVux(engine);
        linkStatus_ = RC::VORN_RC_RHM;
        return;
    }
    if (status != RC::VORN_RC_UNKNOWN && status != RC::VORN_RC_OK) {
        io(engine).confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        return finish(engine, status);
    }
    if (isOneOf(action_, {P::VOMP_PRIMARY_VERIFICATION, P::VOMP_PRIMARY_RECOVERY, P::VOMP_SECONDARY_REPLICA,
                          P::VOMP_SECONDARY_VERIFICATION, P::VOMP_SECONDARY_RECOVERY})) {
        state_ = S::OIS_CONFIRM_MEETING_ROOM;
        setWaiting(engine, true);
        engine.setStatusVorn(RC::VORN_RC_OK);
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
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
            const Exposed peer(lf.doVornPrimaryDecryption(record->getByteActionParameter(P::VOMP_SYNC_LF_INTERNAL_KEY),
                                                          *this));
            const auto idText = record->getStringActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_ID);
            const std::int64_t peerId = readNumber([&] { return VornCoreDecimal::parseLong(requireText(idText)); });
            if (!peer.get()) {
                unsupported();
            }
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
    setWaiting(engine, true);
    engine.setStatusVorn(RC::VORN_RC_OK);
}

// ---------------------------------------------------------------- the later steps

void VornCoreExObject0LocalLink::primaryLocalLink3(VornCoreIdRecord&, VornCoreEnginePort&) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLocalLinkEnd(VornCoreEnginePort& engine) {
    require(S::OIS_DO_FINISH);
    setWaiting(engine, false);
    state_ = S::OIS_FINISHED;
}
void VornCoreExObject0LocalLink::primaryLocalLinkWait2Prim(VornCoreIdRecord&, VornCoreEnginePort&) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLocalLinkWait3Prim(VornCoreIdRecord&, VornCoreEnginePort&) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLocalLinkWait4Prim(VornCoreIdRecord&, VornCoreEnginePort&) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLocalLinkWait5Prim(VornCoreIdRecord&, VornCoreEnginePort&) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLocalLinkWait6Sec(VornCoreIdRecord&, VornCoreEnginePort&) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLocalLinkWait7Sec(VornCoreEnginePort&) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLfVerification1(VornCoreIdRecord&, VornCoreEnginePort&, bool) { unsupported(); }
void VornCoreExObject0LocalLink::primaryLfVerification2(VornCoreIdRecord&, VornCoreEnginePort&, bool) { unsupported(); }
std::vector<std::string> VornCoreExObject0LocalLink::getReplicaLfList(VornCoreEnginePort& engine) const {
    std::vector<std::string> ids;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->getAction() == M::EOM_SYNCHRONIZE_XOBJECT && record->isActionParameter(P::VOMP_VERIFY_LF_ID)) {
            ids.push_back(record->getStringActionParameter(P::VOMP_VERIFY_LF_ID).value_or(std::string()));
        }
    }
    return ids;
}

}  // namespace vorn
