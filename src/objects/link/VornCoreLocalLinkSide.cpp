// VornCoreLocalLinkSide: construction, dispatch, outcomes, and the steps and pauses both sides share.
#include "objects/link/VornCoreLocalLinkSide.h"

#include <algorithm>

#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/log/Log.h"
#include "objects/link/VornCoreLocalLinkSideInternal.h"
#include "platform/run/Clock.h"
#include "platform/run/Sleeper.h"
#include "platform/run/SleepInterrupt.h"
#include "platform/run/ThreadSleeper.h"

namespace vorn {

using namespace local_link_detail;

namespace {

// The installed sleeper is looked up for each pause, so a newly installed one serves from the next
// pause on. Without one, a single thread sleeper is shared by all links.
std::shared_ptr<Sleeper> sleeper() {
    static const auto thread = std::make_shared<ThreadSleeper>();
    auto installed = VornCoreMath::sleeper.get();
    return installed ? installed : thread;
}

// Forwards one wake-up to another for the life of a pause.
class Forward {
public:
    // Without a source this object does nothing, so a caller need not test for a missing
    // interrupt. Both interrupts must outlive it, because the destructor uses them again.
    Forward(SleepInterrupt* from, SleepInterrupt& to) : from_(from), to_(to) {
        if (from_ != nullptr) {
            from_->forwardTo(to_);
        }
    }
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

}  // namespace

VornCoreLocalLinkSide::VornCoreLocalLinkSide(VornCoreMgmtObject& owner)
    : owner_(owner), maxWaitRounds_(Rules::MAX_WAIT_ROUNDS) {}

VornCoreLocalLinkSide::~VornCoreLocalLinkSide() = default;

// The result is an ordinary buffer outside the wiped one. The callers below therefore hand it
// straight to an Exposed and keep no other copy.
OptBytes VornCoreLocalLinkSide::copy(const std::optional<SecureBytes>& value) {
    if (!value) {
        return std::nullopt;
    }
    return Bytes(value->view().begin(), value->view().end());
}

// The digests stay those of the earlier secret until deriveDigests runs again, so a step that
// needs them has to derive them after this call.
void VornCoreLocalLinkSide::setLinkSecret(OptBytes secret) { linkSecret_ = secure(std::move(secret)); }

OptBytes VornCoreLocalLinkSide::getLinkSecondarySecret(std::string_view macAlgorithm,
                                                            std::string_view coding) const {
    if (!linkSecret_) {
        return std::nullopt;
    }
    const Exposed secret(copy(linkSecret_));
    return VornCoreMath::getLinkSecondarySecret(secret.get(), macAlgorithm, coding);
}

void VornCoreLocalLinkSide::require(State required) const {
    if (state_ != required) {
        unsupported();
    }
}

// ---------------------------------------------------------------- dispatch

void VornCoreLocalLinkSide::firstStep(VornObjectMethod method, VornCoreIdRecord& record,
                                           VornCoreEnginePort& engine) {
    // Each method started here has its counterpart in secondStep, so a new link method needs a
    // case in both. The false given to the primary link says that this is not a moved link.
    switch (method) {
        case ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY:
            return createStoryRoom(record, engine);
        case ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY:
            return enterStoryRoom(record, engine);
        case ObjMethod::VOM_VORN_LOCAL_LINK:
            return openPrimaryLink(record, engine, false);
        default:
            unsupported();
    }
}

void VornCoreLocalLinkSide::secondStep(VornObjectMethod method, VornCoreIdRecord& record,
                                            VornCoreEnginePort& engine) {
    switch (method) {
        case ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY:
            return takeCreateRoomAnswer(engine);
        case ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY:
            return takeEnterRoomAnswer(engine);
        case ObjMethod::VOM_VORN_LOCAL_LINK:
            return handSecretToSecondary(record, engine, false);
        default:
            unsupported();
    }
}

void VornCoreLocalLinkSide::waitStep(VornObjectMethod, VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                          const KELMARresponse&) {
    // Neither the method nor the response chooses the step: all wait answers take the primary
    // side's path, again as a link that was not moved.
    primaryLocalLinkWait(record, engine, false);
}


void VornCoreLocalLinkSide::displayMeetingRoomUserMessage(VornCoreEnginePort& engine) {
    // The secondary side is shown a confirmation only when there is an icon to compare. An action
    // that is neither of the two replica directions shows nothing.
    if (action_ == ObjParam::VOMP_SECONDARY_REPLICA) {
        if (confirmationIcon_) {
            io(engine).confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        }
    } else if (action_ == ObjParam::VOMP_PRIMARY_REPLICA) {
        // In a room made by story the link secret is the story itself, shown here so that the user
        // can carry it to the other device.
        const Exposed story(copy(linkSecret_));
        io(engine).confirmReplica(Msg::START_SECONDARY_VORN, std::nullopt, engine.getIndex(), story.get());
    }
}

// ---------------------------------------------------------------- outcomes

void VornCoreLocalLinkSide::setWaiting(VornCoreEnginePort& engine, bool waiting) {
    if (const auto wait = engine.getWaitingControl()) {
        wait->setWaitingRequest(waiting);
    }
}

// Nothing is reported on this path, in contrast to end, which reports its code and keeps the
// waiting request set for a further exchange.
void VornCoreLocalLinkSide::finish(VornCoreEnginePort& engine, VornReturnCode code) {
    setWaiting(engine, false);
    engine.setStatusVorn(code);
    state_ = ObjStatus::OIS_FINISHED;
}

void VornCoreLocalLinkSide::end(VornCoreEnginePort& engine, VornReturnCode code) {
    engine.setStatusVorn(code);
    report(engine, code);
    setWaiting(engine, true);
    state_ = ObjStatus::OIS_DO_FINISH;
}

// This pause neither counts a round nor checks the link's budget; that is linkPause's part. A
// wake-up only shortens it, and the step goes on as if the time had passed.
void VornCoreLocalLinkSide::pauseForWaitDelay(VornCoreEnginePort& engine) {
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

void VornCoreLocalLinkSide::homePollPause(VornCoreEnginePort& engine) {
    // The second pause runs only if the first was woken, so one interruption does not shorten the
    // wait before a poll: woken after 300 ms, the link pauses up to 1000 ms more. An undisturbed
    // first pause ends the wait at once.
    if (sleepWoken(engine, Rules::HOME_POLL_PAUSE_MILLIS) && sleepWoken(engine, Rules::HOME_POLL_PAUSE_MILLIS)) {
        // Interrupted twice: go on at once; the interrupt stays raised for the run's owner.
        interrupted_ = true;
    }
}

void VornCoreLocalLinkSide::deriveDigests(VornCoreEnginePort&) {
    const std::string digest = requireDigest(hashAlgorithm_);
    const Exposed secret(copy(linkSecret_));
    // The two digests form a chain: valuePK is derived from the secret and valueK from valuePK
    // with the same algorithm. Whoever holds valuePK can thus compute valueK, but valueK does not
    // give valuePK back.
    OptBytes pk = VornCoreMath::getValueK(secret.get(), digest);
    if (!pk) {
        unsupported();
    }
    // Computed before pk is moved away below. The move in turn comes before the check of k, so
    // that pk is in a wiped buffer even when the second derivation gives nothing.
    OptBytes k = VornCoreMath::getValueK(pk, digest);
    valuePK_ = secure(std::move(pk));
    if (!k) {
        unsupported();
    }
    valueK_ = secure(std::move(k));
}

void VornCoreLocalLinkSide::redirect(VornCoreEnginePort& engine) {
    const auto input = inputOf(engine);
    if (!input->isActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
        // A redirection that names no home cannot be followed.
        return finish(engine, RetCode::VORN_RC_ERR);
    }
    engine.setStatusVorn(RetCode::VORN_RC_RHM);
    replicaHomeVuxUrl_ = input->getStringSecondaryActionParameter(ObjParam::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
    takeReplicaDirection(*input, action_);
    changeMyHomeVux(engine);
    // Set last, so RHM is the link status that stands after the change of home, whatever the calls
    // above left in it.
    linkStatus_ = RetCode::VORN_RC_RHM;
}

void VornCoreLocalLinkSide::showEnd(VornCoreEnginePort& engine) {
    io(engine).confirmReplica(Msg::FINISH_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
}

// Can be called in every round: the preparation display comes once per link, while the report and
// the state are renewed each time.
void VornCoreLocalLinkSide::showPreparation(VornCoreEnginePort& engine, bool working) {
    if (working) {
        io(engine).startDisplayActivity(engine.getVornCore().getGuiControl());
        io(engine).displayUidWait();
    }
    if (!prepareConfirmationShown_) {
        io(engine).confirmReplica(Msg::PREPARE_CONFIRMATION, confirmationIcon_, engine.getIndex(), std::nullopt);
        // Set only after the display call has returned, so a call that throws leaves the display
        // to be shown in a later round.
        prepareConfirmationShown_ = true;
    }
    report(engine, RetCode::VUX_RC_MRR);
    state_ = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
}

bool VornCoreLocalLinkSide::otherEntersCode(VornCoreEnginePort& engine) {
    return engine.getLfReferenceStatus() == RetCode::VORN_RC_OK &&
           !engine.getLocalFactorMain().isAvailablePersonalFactor();
}

void VornCoreLocalLinkSide::showOtherCodeWait(VornCoreEnginePort& engine, bool waiting) {
    // The flag starts as false, so a first call with false shows nothing; the display hears only
    // of real changes.
    if (waiting == otherCodeShown_) {
        return;
    }
    otherCodeShown_ = waiting;
    // The line tells statuses and yes or no, never a code or a secret; additions must keep to
    // that.
    Log::d("VornCoreLocalLinkSide", std::string("the code is entered on the other device: ") + (waiting ? "yes" : "no") +
                                        ", reference " + engine.getLfReferenceStatus().toString() + ", own code " +
                                        (engine.getLocalFactorMain().isAvailablePersonalFactor() ? "yes" : "no") +
                                        ", the other's own " + (useSecondaryPersonalFactor_ ? "yes" : "no"));
    io(engine).displayOtherCodeWait(waiting);
}

// A caller passes false for a check that is not due yet. A flag that is true is not asked for
// again, so a later negative answer cannot take back progress already made.
void VornCoreLocalLinkSide::refreshRfProgress(VornCoreEnginePort& engine, bool ack, bool sync) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (ack && !rfAckDone_) {
        rfAckDone_ = lf.checkRfAck(engine);
    }
    if (sync && !rfSyncDone_) {
        rfSyncDone_ = lf.checkRfSync(engine);
    }
}

bool VornCoreLocalLinkSide::sendReplicaFactorRecords(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto records = engine.getLocalFactorMain().doPrepareSynchronizeRf(
        {}, idRecord.getSpid(), engine, ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF, targetVornRf_);
    for (const auto& record : records) {
        engine.addActionOutputRecord(record);
    }
    return !records.empty();
}

// The link passes itself along so that the factor code can read the action, the side and the
// secondary secret from it while it applies the records.
void VornCoreLocalLinkSide::applyFactorRecords(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                    VornObjectMethod method) {
    const std::int32_t index = findMgmt(idRecord, method);
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), objectAt(idRecord, index),
                                                 engine.getAllActionInputRecords(), this);
}

// The good counterpart of end: it also confirms the factor's verification, so it belongs only
// where that verification has succeeded. The waiting request stays set, since the OK still has to
// travel.
void VornCoreLocalLinkSide::closeWithOk(VornCoreEnginePort& engine) {
    engine.getLocalFactorMain().confirmLfVerificationSuccess();
    setWaiting(engine, true);
    report(engine, RetCode::VORN_RC_OK);
    engine.setStatusVorn(RetCode::VORN_RC_OK);
    state_ = ObjStatus::OIS_DO_FINISH;
}

// Only fills the output record; the link's state, the waiting request and the engine's status stay
// as they are and are the caller's to set.
void VornCoreLocalLinkSide::askForReplicaFactor(VornCoreEnginePort& engine) {
    VornCoreActionRecord& output = engine.getActionOutputRecord();
    output.setObjectType(EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT));
    output.setAction(ObjMethod::VOM_VORN_LOCAL_LINK);
    output.addStatusParameter(ObjParam::VOMP_R_STATUS, RetCode::VUX_RC_RFC);
}

// A direct call marks the management object that owns this link, any other call the one belonging
// to the engine passed in, which can be a different object.
void VornCoreLocalLinkSide::markLfSyncConfirmed(VornCoreEnginePort& engine, bool direct) {
    (direct ? owner_ : managementOf(engine)).setLfSyncIsConfirmed();
}

// Waits on whichever interrupts exist. With neither the run's nor the recall's, the sleep cannot
// be cut short and the answer is false.
bool VornCoreLocalLinkSide::sleepWoken(VornCoreEnginePort& engine, std::int64_t millis) {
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
    // The sleeper takes one interrupt, so both sources are forwarded into this one. It must be
    // declared before the two forwards: they are destroyed first and detach while it still exists.
    SleepInterrupt woken;
    const Forward fromRun(run, woken);
    const Forward fromRecall(recall, woken);
    return sleep->sleepInterruptibly(millis, woken);
}

void VornCoreLocalLinkSide::checkBudget(VornCoreEnginePort& engine) {
    ++loopRounds_;
    // loopStart_ has to be set when a loop begins; left at its initial 0, the elapsed time would
    // be the clock's whole reading and the deadline would count as passed.
    const std::int64_t elapsed = Clock::get()->nowMillis() - loopStart_;
    // Both limits are inclusive: with the defaults, round 600 at exactly 600'000 ms still goes on,
    // and round 601 stops the link. This test comes first, so a spent budget is told as MET even
    // if the user recalled the link too.
    if (loopRounds_ > Rules::getLinkRoundCap() || elapsed > Rules::getLinkDeadlineMillis()) {
        throw LinkStopped{RetCode::VUX_RC_MET};
    }
    const SleepInterrupt* run = engine.getVornCore().getSleepInterrupt();
    // A raised run interrupt ends the link without asking the display about a recall. Both give
    // NAU, the code otherSideEnd reads as a cancellation by the other device.
    if ((run != nullptr && run->isRaised()) ||
        io(engine).confirmReplica(Msg::RECALL_LOCAL_LINK, std::nullopt, engine.getIndex(), std::nullopt)) {
        throw LinkStopped{RetCode::VORN_RC_NAU};
    }
}

std::int64_t VornCoreLocalLinkSide::linkPauseMillis(VornCoreEnginePort& engine, bool millis) {
    const auto wait = engine.getWaitingControl();
    const std::int32_t delay = wait ? wait->getDelay() : 0;
    if (delay < 1) {
        return 0;
    }
    // Only the secondary version counts here, not the out version as in stepDelayMillis. A delay
    // of 5 is 5000 ms at version 6 and 5 ms at version 7 or when the caller asks for milliseconds.
    const bool inMillis = millis || engine.getVornCore().getSecondaryOutVersion() >= 7;
    // Widened before the multiplication: 3'000'000 seconds are 3'000'000'000 ms, more than 32
    // signed bits hold.
    const std::int64_t pause = inMillis ? std::int64_t{delay} : std::int64_t{delay} * 1000;
    return std::min(pause, Rules::getLinkPauseCapMillis());
}

void VornCoreLocalLinkSide::linkPause(VornCoreEnginePort& engine, bool millis) {
    // A cap set to zero or below gives a pause that is not positive, and the sleep is then
    // skipped.
    if (const std::int64_t pause = linkPauseMillis(engine, millis); pause > 0) {
        sleepWoken(engine, pause);
    }
    // Checked even when there was no pause, so a server that names no delay cannot keep the loop
    // running past its round cap. A wake-up needs no handling above, because its cause is looked
    // for here. LinkStopped leaves through this call, so the loops that pause here must expect it.
    checkBudget(engine);
}

}  // namespace vorn
