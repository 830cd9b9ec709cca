/*
 * Answers the requests made to an identity's management object: creating it, applying settings,
 * verifying, initialising and recovering local factors, linking identities and passing server maps
 * on. Work arrives as action records on an engine port, and the answer leaves on the same port as
 * output records, a status or a waiting request. A step that needs another server runs in a nested
 * core, whose engine is read once the exchange returns. Many operations come in halves: the first
 * reads the request and postpones, the second acts, and members such as usePf_, useCf_ and
 * linkedIdRecord_ carry the decision across, so one object must serve both.
 */
#include "objects/VornCoreExObject0.h"

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

#include "core/VornCoreAuthVector.h"
#include "core/VornCoreConstants.h"
#include "core/VornCoreDecimal.h"
#include "core/VornCoreEnginePort.h"
#include "core/VornCoreEnv.h"
#include "core/VornCoreEventRecord.h"
#include "core/VornCoreIdRecord.h"
#include "core/VornCoreInput.h"
#include "core/VornCoreLocalFactorPort.h"
#include "core/VornCoreLocalServer.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreMemory.h"
#include "core/VornCoreR5Convertor.h"
#include "core/VornCoreRunEngine.h"
#include "core/VornCoreRunPort.h"
#include "core/VornCoreWaitControlRecord.h"
#include "foundation/Base64.h"
#include "foundation/NumberFormatException.h"
#include "foundation/SecureBytes.h"
#include "objects/VornCoreExObjectMethods.h"
#include "objects/VornCoreExObjectSet.h"
#include "protocol/messages/KELMARresponse.h"
#include "transport/ServerUrl.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/NetworkOperationException.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

namespace {

using E = EOPTypeName;
using M = VornObjectMethod;
using P = VornObjectParameter;
using RC = VornReturnCode;
using Records = VornCoreExObject0::ActionRecords;

// The shared exit for requests that cannot be carried out. Being noreturn, it lets readNumber and
// identityLink's switch end a branch without making up a value.
[[noreturn]] void unsupported() { throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)); }

// The error is told by its message and not by its class, so a throw that merely carries this text
// counts as well. getHomeVornMap relies on that when the home server's answer holds no map.
bool isSecondaryCommunicationError(const Exception& error) {
    return error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR);
}

// A position of the identity's extension-object lists; the lookup's other
// answers (none, may be created, two matches) never index them.
bool isPosition(std::int32_t index, const VornCoreIdRecord& record) {
    // The last index is itself a position: with a last index of 2, the values 0, 1 and 2 pass
    // while -1 and 3 do not.
    return index >= 0 && index <= record.getLastExtObjectIndex();
}

// For steps that have no meaning without a management object. It gives the index back unchanged so
// that it can wrap an argument; doUpdate tests isPosition instead because it may go on without
// one.
std::int32_t requirePosition(std::int32_t index, const VornCoreIdRecord& record) {
    if (!isPosition(index, record)) {
        unsupported();
    }
    return index;
}

// No object name is given, so the object is found by its type and the method alone. The answer is
// either a position or a marker such as EXT_STATIC, which findOrCreate acts on.
std::int32_t findMgmt(const VornCoreIdRecord& record, M method) {
    return VornCoreMath::findExtObject(std::nullopt, E::EOP_TYPE_0_VORN_MGMT, method, &record);
}

// Record and profile are added in one call, because one index is later used for both
// getExtObjectRecord and getExtObjectProfile. The type goes on the profile, which is where list
// reads it back.
void addMgmtObject(VornCoreIdRecord& record) {
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    profile->setExtObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    record.addExObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), std::move(profile));
}

// Finds the identity's management-object record, creating it when the
// identity may get one.
std::int32_t findOrCreate(VornCoreIdRecord& record, M method) {
    // EXT_STATIC is the one answer that leads to a creation, and the second lookup then yields the
    // new position. Any other answer that is no position is returned as it is, so callers still
    // check it with isPosition, requirePosition or through updateLf.
    std::int32_t index = findMgmt(record, method);
    if (index == VornCoreMath::EXT_STATIC) {
        addMgmtObject(record);
        index = findMgmt(record, method);
    }
    return index;
}

// Numbers of a request that are not decimal are malformed requests.
template <class Read>
auto readNumber(Read read) {
    // The read comes in as a callable so that the parsing happens inside the try. Only a number
    // format error is translated; whatever else the read throws passes through unchanged.
    try {
        return read();
    } catch (const NumberFormatException&) {
        unsupported();
    }
}

// Throws on text that is no number, so a call whose result is dropped serves as a check.
// checkRecoveryRequest and verifyLocalFactorWithInit1 use it that way.
std::int32_t intOf(const VornCoreActionRecord& record, P name) {
    return readNumber([&] { return record.getIntegerActionParameter(name); });
}

// A list that is not there reads as empty. Callers that must tell absent from empty, such as
// setLfSupport, ask isActionParameter first.
std::vector<std::int32_t> intListOf(const VornCoreActionRecord& record, P name) {
    return readNumber([&] { return record.getIntListActionSecondaryParameters(name).value_or(std::vector<std::int32_t>{}); });
}

std::int64_t vuxTimeOf(const VornCoreActionRecord& record) {
    return readNumber([&] { return record.getVuxTimeStamp(); });
}

std::int64_t vornTimeOf(const VornCoreActionRecord& record) {
    return readNumber([&] { return record.getVornTimeStamp(); });
}

// Wipes a copy of a chain value or secret when the operation ends, however it ends.
struct WipeOnExit {
    // Holds a reference, so what is wiped is the caller's variable as it stands when the scope
    // ends, even if it was filled after the guard was made. The guard has to be declared after the
    // variable, so that it is destroyed first.
    OptBytes& bytes;
    ~WipeOnExit() {
        if (bytes) {
            SecureBytes::wipe(*bytes);
        }
    }
};

// The status a parameter carries; a text that is no status is malformed.
VornReturnCode statusOf(const VornCoreActionRecord& record, P name) {
    // VORN_RC_UNKNOWN is also the starting value of the status variables in these methods.
    // Refusing it here keeps an unreadable status from passing for no answer at all.
    const VornReturnCode status = record.getExObjectStatus(name);
    if (status == VornReturnCode::VORN_RC_UNKNOWN) {
        unsupported();
    }
    return status;
}

// The waiting message of a request; a missing or unknown one is malformed.
WaitMessage waitingCommandOf(const VornCoreActionRecord& record) {
    // Also called for its throw alone, where a request must be proved well formed before a factor
    // or an object is touched.
    const WaitMessage command = record.getActionWaitingCommand();
    if (command == WaitMessage::WAIT_MESSAGE_UNKNOWN) {
        unsupported();
    }
    return command;
}

VornCoreRunEngine& runEngine(VornCoreEnginePort& engine) { return engine.getVornCore().getEngine(); }

// The way from a core to its port: after an exchange the nested core's records, status and
// identities are all read through this.
VornCoreEnginePort& enginePort(VornCoreRunPort& core) { return VornCoreEnginePort::of(core.getEngine()); }

// Gives the management object that belongs to another engine, so that identityLink can set its
// factor flags and identityLinkFactors can read its status and its time lock.
VornCoreExObject0& managementOf(VornCoreEnginePort& engine) {
    return VornCoreExObjectSet::of(engine.getExtObjects()).management();
}

// The result refers into the optional that was passed, so a caller that keeps the reference needs
// an optional that lives as long. askHomeServer holds the URL in a local of its own for that.
const std::string& requireUrl(const std::optional<std::string>& url) {
    if (!url) {
        unsupported();
    }
    return *url;
}

// Works only on a record that a shared_ptr already owns; for a record on the stack
// shared_from_this throws bad_weak_ptr.
std::shared_ptr<VornCoreIdRecord> shared(VornCoreIdRecord& record) { return record.shared_from_this(); }

std::optional<std::string> text(const OptChars& chars) { return VornCoreChars::toUtf8(chars); }

OptChars chars(const std::optional<std::string>& value) { return VornCoreChars::fromUtf8(value); }

std::shared_ptr<VornCoreActionParameter> copyOf(const VornCoreActionParameter& parameter) {
    return std::make_shared<VornCoreActionParameter>(parameter);
}

// Appends copies of the record's parameters of the named kinds, in their order.
void copyParameters(const VornCoreActionRecord& from, VornCoreActionRecord& to, std::initializer_list<P> names) {
    // The outer loop runs over the parameters, so a kind that occurs three times is copied three
    // times, and the break keeps a name listed twice from copying a parameter twice. Nothing in
    // the target is replaced: calls for several received records add up in one reply.
    for (const auto& parameter : from.getParameters()) {
        for (const P name : names) {
            if (parameter->getParameterName() == name) {
                to.addParameter(copyOf(*parameter));
                break;
            }
        }
    }
}

// Sets only the type and the method; the parameters are the caller's to add.
std::shared_ptr<VornCoreActionRecord> mgmtRequest(M method) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    record->setAction(method);
    return record;
}

// The way down into a nested run, done before its exchange. The way back is the caller's: it adds
// the nested engine's getSecSpid to its own once the exchange has returned.
void copySxSpids(VornCoreEnginePort& from, VornCoreEnginePort& to) {
    for (const auto& spid : from.getSxSpid()) {
        to.addSxSpid(spid);
    }
}

// A nested exchange: (creation mode, communication flag, server-map flag).
VornReturnCode exchange(VornCoreRunPort& core, VornCoreRunEngine* calling, const std::string& url,
                        const OptChars& spid, const Records& records, std::int32_t mode, bool communication,
                        bool serverMap) {
    // The records go by address, and callers pass lists built in the call itself, so the list
    // lives only until the call returns. On the mode, identityLink passes 0 for a server where the
    // user holds an identity and 2 for one where there is none yet, and askHomeServer passes 1.
    return core.secondaryVuxCommunication(calling, url, spid, &records, mode, communication, serverMap);
}

}  // namespace

// The link is given a reference to this object and is owned by it, so the two live together. It is
// passed as a plain pointer to the factor updates.
VornCoreExObject0::VornCoreExObject0() : localLink_(std::make_unique<VornCoreExObject0LocalLink>(*this)) {}

// Defined here because the unique_ptr can delete the link only where the link's type is complete.
VornCoreExObject0::~VornCoreExObject0() = default;

bool VornCoreExObject0::isMethodSupported(VornObjectMethod method) { return VornCoreExObjectMethods::management(method); }

// Takes ownership, since the engine's setSecondaryVornCore gets only a pointer. The reference
// stays good when the vector grows, because the owning pointers move and the cores do not.
VornCoreRunPort& VornCoreExObject0::keep(std::unique_ptr<VornCoreRunPort> core) {
    keptCores_.push_back(std::move(core));
    return *keptCores_.back();
}

// The shared step after findOrCreate: an index that is no position throws here, before the factor
// port is reached. Later uses of the same index, as in enableLocalInput, rely on that check.
void VornCoreExObject0::updateLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index) {
    const auto record = idRecord.getExtObjectRecord(requirePosition(index, idRecord));
    engine.getLocalFactorMain().updateLfWithLink(shared(idRecord), runEngine(engine), record,
                                                 engine.getAllActionInputRecords(), localLink_.get());
}

// Marks the method as postponed and, when wait is true, also puts up a waiting request. Command
// and delay are read before the engine is changed, so a malformed request throws with nothing
// postponed.
void VornCoreExObject0::postpone(VornCoreEnginePort& engine, VornObjectMethod method, bool wait) {
    const auto input = engine.getActionInputRecord();
    WaitMessage command = WaitMessage::WAIT_MESSAGE_UNKNOWN;
    std::int32_t delay = 0;
    if (wait) {
        command = waitingCommandOf(*input);
        delay = intOf(*input, P::VO_PAR_WAITING_DELAY);
    }
    engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), method);
    if (!wait) {
        return;
    }
    auto record = std::make_shared<VornCoreWaitControlRecord>();
    record->setCommand(command);
    record->setDelay(delay);
    // Stays raised until a finishing step lowers it: finishCommunication, finishSmsProofing or
    // identityLinkEnd. identityLinkFactors lowers it too when it calls off an initialisation.
    record->setWaitingRequest(true);
    record->setPersonalObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    record->setPersonalObjectMethod(method);
    engine.setWaitingControl(std::move(record));
}

// Picks one of three ways. An empty request gets the ordinary verification; with verifyNow the
// initialisation is postponed without a wait and the verification follows at once; otherwise the
// initialisation is postponed together with a waiting request, for which the request must carry a
// command and a delay.
void VornCoreExObject0::initFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool verifyNow) {
    if (engine.getActionInputRecord()->isClearEmpty()) {
        verifyLocalFactor1(idRecord, engine, M::VOM_VERIFY_LF);
    } else {
        postpone(engine, M::VOM_INIT, false);
        if (verifyNow) {
            verifyLocalFactor1(idRecord, engine, M::VOM_INIT);
        } else {
            postpone(engine, M::VOM_INIT, true);
        }
    }
    engine.getActionOutputRecord().setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

// ------------------------------------------------------------------ initialisation

void VornCoreExObject0::initMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    // The object has to exist before the factor update, which takes its record. updateLf also
    // throws when the identity can have no such object, so setLfSupport is reached only with a
    // valid position.
    const std::int32_t index = findOrCreate(idRecord, M::VOM_INIT);
    updateLf(idRecord, engine, index);
    const auto input = engine.getActionInputRecord();
    // The flags are only raised here, never lowered, so a factor asked for in an earlier step
    // stays asked for. Once one is up, the settings of the request are applied too.
    if (!input->isClearEmpty()) {
        if (input->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR)) {
            usePf_ = true;
        }
        if (input->isActionParameter(P::VOMP_USE_COMFORT_FACTOR)) {
            useCf_ = true;
        }
    }
    if (usePf_ || useCf_) {
        setLfSupport(idRecord, engine);
    }
}

void VornCoreExObject0::asyncInitMgmtObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                            VornCoreRunPort* secondaryCore) {
    // The secondary run's records are applied to the identity first and the engine's own request
    // after them. Where both carry the same setting and a factor is asked for, the engine's own
    // value is therefore the one that stays.
    if (secondaryCore != nullptr) {
        VornCoreEnginePort& secondary = enginePort(*secondaryCore);
        doUpdate(idRecord, secondary, secondary.getAllActionInputRecords(), localLink_.get());
        engine.getLocalFactorMain().doUpdateSyncVuxLfReference(secondary);
    }
    initMgmtObject(idRecord, engine);
    engine.getLocalFactorMain().doUpdateSyncVuxLfReference(engine);
}

// Ends a wait when the response reports success. A response without the expected part is
// malformed, while one with another status changes nothing, so the waiting request stays up for a
// later response.
void VornCoreExObject0::finishCommunication(VornCoreEnginePort& engine, const KELMARresponse& response) {
    if (!response.getXuwr()) {
        unsupported();
    }
    const RC status = VornCoreR5Convertor::ref.doVornStatusSP(response.getXuwr()->getStatusSp());
    if (status != RC::VORN_RC_OK) {
        return;
    }
    // A success without a waiting request to end does not fit the protocol and is refused before
    // the status is set.
    const auto wait = engine.getWaitingControl();
    if (!wait) {
        unsupported();
    }
    wait->setWaitingRequest(false);
    engine.setStatusVorn(RC::VORN_RC_OK);
}

// ------------------------------------------------------------------ local-factor verification

void VornCoreExObject0::verifyLocalFactor1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                           VornObjectMethod method) {
    // First half of a verification: it finds out which factors are asked for and postpones the
    // method, and verifyLocalFactor2 does the checking later. It ends earlier for the
    // personal-factor step, for an empty request, and for a message that the user refuses or that
    // comes with no factor.
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    const auto input = engine.getActionInputRecord();
    // The personal-factor step verifies with init, which can come back here;
    // the nested call then goes on with the ordinary verification instead of
    // taking the step again without end.
    const auto personalFactorStep = [&] {
        // Without a personal factor there is nothing to initialise from, and the reply carries
        // VORN_RC_ALF instead.
        if (lf.hasPersonalFactor()) {
            inPersonalFactorStep_ = true;
            try {
                verifyLocalFactorWithInit1(idRecord, engine, false);
            } catch (...) {
                // Lowered on a throw as well. Left up, the flag would make every later call on
                // this object pass over the step.
                inPersonalFactorStep_ = false;
                throw;
            }
            inPersonalFactorStep_ = false;
            // The verification has become an initialisation, so the engine is told to go on under
            // that method. It is set only after the nested call has returned without an error.
            engine.setoMethod(M::VOM_INIT);
        } else {
            engine.getActionOutputRecord().addStatusParameter(P::VO_PROF_LF_STATUS, RC::VORN_RC_ALF);
        }
    };
    // Up to out version 7 the buffered factor is dropped first, and a direct initialisation must
    // ask for the personal factor. An empty request falls back on the flag left by an earlier
    // step; with that down too, the request is refused.
    if (core.getOutVersion() <= 7) {
        lf.cleanLocalFactorBufferMultiuse();
        if (core.wasDirectInit() && !inPersonalFactorStep_) {
            if (!input->isClearEmpty()) {
                usePf_ = input->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR);
            }
            if (!usePf_) {
                unsupported();
            }
            personalFactorStep();
            return;
        }
    }
    bool finishInit = false;
    // An empty request leaves usePf_ as it was, while any other request sets it anew, also to
    // false.
    if (!input->isClearEmpty()) {
        usePf_ = input->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR);
        finishInit = input->isActionParameter(P::VOMP_FINISH_PERSONAL_FACTOR_INIT);
    }
    // Taken once per request. The nested call comes back here with inPersonalFactorStep_ up, fails
    // this test although both parameters are still in the request, and goes on to the object
    // lookup below.
    if (usePf_ && finishInit && !inPersonalFactorStep_) {
        personalFactorStep();
        return;
    }
    const std::int32_t index = findOrCreate(idRecord, M::VOM_VERIFY_LF);
    updateLf(idRecord, engine, index);
    // Tested only after updateLf, so the factors are brought up to date even when there is nothing
    // to verify and the answer is VORN_RC_NTD.
    if (input->isClearEmpty()) {
        engine.setStatusVorn(RC::VORN_RC_NTD);
        return;
    }
    // Up to here only the engine's current record was looked at. Now the flags are built anew from
    // all input records: if the first asks for the personal factor and the second for the comfort
    // factor, both end up true.
    usePf_ = false;
    useCf_ = false;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        if (record->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR)) {
            usePf_ = true;
        }
        if (record->isActionParameter(P::VOMP_USE_COMFORT_FACTOR)) {
            useCf_ = true;
        }
        // linkMessageConfirmed_ is raised by identityLink once the user has agreed to the message
        // there, so the same message is not put to the user a second time.
        if (record->isActionParameter(P::VOMP_VORN_MESSAGE) && !linkMessageConfirmed_) {
            const std::string message = record->getStringActionParameter(P::VOMP_VORN_MESSAGE).value_or("");
            VornCoreActionRecord& reply = engine.getActionOutputRecord();
            if (!core.getIO().confirmGenericTransaction(engine.getSpid(), message)) {
                // The refusal travels as a parameter of the reply, while the run's own status is
                // OK because the request itself was dealt with. With both flags cleared, a later
                // second half verifies nothing.
                reply.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_NAU);
                engine.setStatusVorn(RC::VORN_RC_OK);
                usePf_ = false;
                useCf_ = false;
                return;
            }
            reply.addStatusParameter(P::VOMP_R_STATUS, RC::VORN_RC_AU);
            // The user's yes is the whole answer when no factor has been asked for; otherwise the
            // loop goes on and the verification is postponed below.
            if (!usePf_ && !useCf_) {
                engine.setStatusVorn(RC::VORN_RC_OK);
                return;
            }
        }
    }
    // Here the request needs a readable waiting command and delay, since postpone reads them when
    // told to wait.
    if (usePf_ || useCf_) {
        postpone(engine, method, true);
    }
}

// Second half: checks the factors the first half flagged. Both checks write the same variable, so
// when both factors are asked for, the comfort factor's status is the one reported. With neither
// flag up the status stays unknown and the reply gets no factor status.
void VornCoreExObject0::verifyLocalFactor2(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    requirePosition(findMgmt(idRecord, M::VOM_VERIFY_LF), idRecord);
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    RC status = RC::VORN_RC_UNKNOWN;
    if (usePf_) {
        status = lf.verifyLocalFactor(idRecord, engine, P::VOMP_USE_PERSONAL_FACTOR, false, false);
        engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_VERIFY_LF);
    }
    if (useCf_) {
        status = lf.verifyLocalFactor(idRecord, engine, P::VOMP_USE_COMFORT_FACTOR, false, false);
        engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_VERIFY_LF);
    }
    if (status != RC::VORN_RC_UNKNOWN) {
        engine.getActionOutputRecord().addStatusParameter(P::VO_PROF_LF_STATUS, status);
    }
}

// Acts on the server's verdict about a factor verified before. The verdict's status and item are
// read by the position of its parameter in the whole list, so i counts every parameter and not
// only the status ones.
void VornCoreExObject0::finishVerifyLocalFactor(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                VornCoreIdRecord* linked, const KELMARresponse* response,
                                                VornObjectParameter action) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const auto input = engine.getActionInputRecord();
    const auto& parameters = input->getParameters();
    // Only the first verdict of the record counts.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i]->getParameterName() != P::VO_PROF_LF_STATUS) {
            continue;
        }
        const auto position = static_cast<std::int32_t>(i);
        const RC status = input->getLfStatus(position);
        const AuthVectorType item = input->getLfIndex(position);
        // In an identity link one factor stands for two identities, so a success is noted for the
        // linked one as well. Both the flag and the record are needed, as the record may be null.
        const bool forLinked = linkFactorRequested_ && linked != nullptr;
        if (status == RC::VORN_RC_OK) {
            // The item must match a factor that was asked for. A verdict on any other item
            // confirms nothing, even when its status is OK.
            if (usePf_ && item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
                lf.confirmPersonalFactorSuccess(idRecord, engine,
                                                lf.getLocalFactorIndexByAuthVector(item, idRecord.getSpid()), action);
                engine.confirmOffLineAuthReference(idRecord);
                if (forLinked) {
                    const VornLocalFactorIndex factor = lf.getLocalFactorIndexByAuthVector(item, linked->getSpid());
                    // The linked identity may have no such factor, and then there is nothing to
                    // confirm for it.
                    if (factor.isFound()) {
                        lf.confirmPersonalFactorSuccess(*linked, engine, factor, action);
                        engine.confirmOffLineAuthReference(*linked);
                    }
                }
            }
            if (useCf_ && item == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
                lf.confirmComfortFactorSuccess(idRecord, engine, action);
                if (forLinked && lf.getLocalFactorIndexByAuthVector(item, linked->getSpid()).isFound()) {
                    lf.confirmComfortFactorSuccess(*linked, engine, action);
                }
            }
        } else if (usePf_ && !linkFactorRequested_) {
            // Any status other than OK counts as a failure of the off-line reference, but only
            // outside a link and only when the personal factor was asked for.
            engine.confirmOffLineAuthReferenceFailure(idRecord);
        }
        break;
    }
    // Runs whether or not a verdict was found, so a comfort factor being added is brought to its
    // end in either case.
    lf.finishAddTheComfortFactor(idRecord, engine);
    if (linkFactorRequested_ && linked != nullptr) {
        lf.finishAddTheComfortFactor(*linked, engine);
    }
    // Callers within an identity link pass null, because they end the waiting themselves;
    // finishInitLf passes the response.
    if (response != nullptr) {
        finishCommunication(engine, *response);
    }
}

void VornCoreExObject0::verifyLocalFactorWithInit1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                   bool cleanBuffer) {
    VornCoreRunPort& core = engine.getVornCore();
    const auto input = engine.getActionInputRecord();
    // Version 8 on either side is enough: out version 7 with a secondary out version 8 verifies
    // now, while 7 and 7 postpones and waits.
    const bool verifyNow = core.getOutVersion() >= 8 || core.getSecondaryOutVersion() >= 8;
    // A malformed request fails before the object is created or anything is postponed.
    if (!input->isClearEmpty() && !verifyNow) {
        waitingCommandOf(*input);
        intOf(*input, P::VO_PAR_WAITING_DELAY);
    }
    // identityLink asks for the cleaning. The personal-factor step does not, so that the nested
    // call leaves the buffer as verifyLocalFactor1 has prepared it.
    if (cleanBuffer) {
        engine.getLocalFactorMain().cleanLocalFactorBufferMultiuse();
    }
    // Must come before initFactors: it makes the object, takes over the settings and raises the
    // factor flags that the later second half reads.
    initMgmtObject(idRecord, engine);
    initFactors(idRecord, engine, verifyNow);
}

// Second half of an initialisation. A central replica that already has the replicated factor
// verifies that factor; otherwise the factors asked for are created. With both kinds asked for,
// the replica branch handles the personal factor only, since it returns after it.
void VornCoreExObject0::verifyLocalFactorWithInit2(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const std::int32_t index = findMgmt(idRecord, M::VOM_INIT);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    const auto report = [&](RC status) {
        if (status != RC::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(P::VO_PROF_LF_STATUS, status);
        }
    };
    // centralReplica_ comes from evalSyncVornMaps, so that method has to run on this object before
    // this one for the replica branch to be taken.
    if (centralReplica_ && lf.isReplicaFactor(shared(idRecord))) {
        if (usePf_) {
            const RC status = lf.verifyLocalFactor(idRecord, engine, P::VOMP_USE_PERSONAL_FACTOR, false, false);
            pfInitStatus_ = status;
            engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_INIT);
            report(status);
            return;
        }
        if (useCf_) {
            RC status = lf.verifyLocalFactor(idRecord, engine, P::VOMP_USE_COMFORT_FACTOR, false, false);
            // VORN_RC_ALF from the comfort factor is answered by trying the personal factor in its
            // place, and the factor port is told of the substitution. The status reported is then
            // the personal factor's, and pfInitStatus_ keeps it for finishInitLf.
            if (status == RC::VORN_RC_ALF) {
                status = lf.verifyLocalFactor(idRecord, engine, P::VOMP_USE_PERSONAL_FACTOR, false, false);
                lf.setPersonalFactorSubstitutesComfortFactor(true);
                pfInitStatus_ = status;
            }
            engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_INIT);
            report(status);
            return;
        }
    }
    // The position is checked inside the lambda, so an identity without a management object is
    // refused only if a factor is really to be created. The status goes into the reply on failure
    // too, which is how the caller learns why the work stopped.
    const auto create = [&](VornObjectParameter kind, AuthVectorType item, bool personal) {
        const VornLocalFactorIndex factor =
            lf.createLocalFactor(idRecord, engine, requirePosition(index, idRecord), kind, item, P::VOMP_NONE);
        if (personal) {
            pfInitStatus_ = factor.getStatus();
        }
        reply.addStatusParameter(P::VO_PROF_LF_STATUS, factor.getStatus());
        return factor.getStatus() == RC::VORN_RC_OK;
    };
    // A personal factor that cannot be created ends the step, and the comfort factor is then not
    // tried.
    if (usePf_ && !create(P::VOMP_USE_PERSONAL_FACTOR, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, true)) {
        reply.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        return;
    }
    if (useCf_ && !create(P::VOMP_USE_COMFORT_FACTOR, AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, false)) {
        reply.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        return;
    }
    reply.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

void VornCoreExObject0::finishInitLf(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                     const KELMARresponse& response) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // The home factor is created only if all three hold: the revocation was started on this side
    // by recoverLocalFactorWithInit1, the personal factor came through its initialisation, and
    // there is a replica server.
    if (lf.isPrimaryLfRevocation() && pfInitStatus_ == RC::VORN_RC_OK && lf.getReplicaVuxSpid()) {
        lf.createLocalFactorHome(idRecord, engine, AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
    }
    // Both branches come to finishCommunication exactly once: finishVerifyLocalFactor calls it
    // itself because it is given the response.
    if (autoVerifyLocalFactorInit_) {
        finishVerifyLocalFactor(idRecord, engine, linkedIdRecord_.get(), &response, P::VOMP_NONE);
    } else {
        finishCommunication(engine, response);
    }
}

// ------------------------------------------------------------------ synchronisation and update

void VornCoreExObject0::doSynchronize(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index) {
    // Turns the object's settings into one record that says which object they belong to;
    // MgmtSettings reads the same parameters back on the receiving path. The signature coding is
    // left out when the profile has none, while the other four are sent each time.
    const auto profile = idRecord.getExtObjectProfile(requirePosition(index, idRecord));
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName(E::IDO_TYPE_XOBJECT_PARAMS));
    record->setAction(M::EOM_SYNCHRONIZE_XOBJECT);
    record->setSyncObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    if (profile->getSignatureCodingName()) {
        record->addActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME, *profile->getSignatureCodingName());
    }
    record->addActionParameter(P::VO_PROF_LF_LOCK_DELAY, profile->getLfLockDelay());
    record->addActionParameter(P::VO_PROF_LF_LOCK_BUNDLE_COUNT, profile->getLfLockBundleCount());
    record->addActionParameter(P::VO_PROF_LF_BUFFER_TIME, profile->getLfBufferTime());
    record->addActionParameter(P::VO_PROF_LF_BUFFER_REFRESH_ENABLED, profile->isLocalFactorBufferRefreshEnabled());
    engine.addActionOutputRecord(std::move(record));
    // Added after the settings record, so the factor links follow the settings they go with.
    engine.getLocalFactorMain().prepareSyncLfLink(idRecord, engine, index);
}

namespace {

// The management settings that a parameter record carries, read whole
// before any of them is applied.
struct MgmtSettings {
    // The texts are optional twice over: the outer one says whether the record carried the
    // parameter, the inner one whether it had a value. A parameter carried without a value thus
    // clears the setting, and one that was not carried leaves it alone.
    std::optional<std::optional<std::string>> signatureCoding;
    std::optional<std::int32_t> lockDelay;
    std::optional<std::int32_t> lockBundleCount;
    std::optional<std::int32_t> bufferTime;
    std::optional<bool> bufferRefresh;
    std::optional<std::optional<std::string>> hmac;
    std::optional<std::optional<std::string>> coding;
    std::optional<std::optional<std::string>> encryption;
    std::optional<std::int32_t> keyLength;

    // Reads every value before returning, so one bad number throws while the profile is still
    // untouched.
    static MgmtSettings of(const VornCoreActionRecord& record) {
        MgmtSettings s;
        const auto textOf = [&](P name, std::optional<std::optional<std::string>>& field) {
            if (record.isActionParameter(name)) {
                field = record.getStringActionParameter(name);
            }
        };
        const auto numberOf = [&](P name, std::optional<std::int32_t>& field) {
            if (record.isActionParameter(name)) {
                field = intOf(record, name);
            }
        };
        textOf(P::VO_PROF_SIGNATURE_CODING_NAME, s.signatureCoding);
        numberOf(P::VO_PROF_LF_LOCK_DELAY, s.lockDelay);
        numberOf(P::VO_PROF_LF_LOCK_BUNDLE_COUNT, s.lockBundleCount);
        numberOf(P::VO_PROF_LF_BUFFER_TIME, s.bufferTime);
        if (record.isActionParameter(P::VO_PROF_LF_BUFFER_REFRESH_ENABLED)) {
            s.bufferRefresh = record.getBooleanActionParameter(P::VO_PROF_LF_BUFFER_REFRESH_ENABLED);
        }
        textOf(P::VOMP_SYNC_LF_HMAC_ALGORITHM, s.hmac);
        textOf(P::VOMP_SYNC_LF_LOCAL_FACTOR_CODING, s.coding);
        textOf(P::VOMP_SYNC_LF_ENCRYPTION_ALGORITHM, s.encryption);
        numberOf(P::VOMP_SYNC_LF_ENCRYPTION_KEY_LENGTH, s.keyLength);
        return s;
    }

    // Changes only what the record carried: from a record with nothing but a lock delay, the
    // bundle count, buffer times and algorithms of the profile stay as they were.
    void applyTo(VornCoreExtObjectProfile& profile) const {
        if (signatureCoding) profile.setSignatureCodingName(*signatureCoding);
        if (lockDelay) profile.setLfLockDelay(*lockDelay);
        if (lockBundleCount) profile.setLfLockBundleCount(*lockBundleCount);
        if (bufferTime) profile.setLfBufferTime(*bufferTime);
        if (bufferRefresh) profile.setLocalFactorBufferRefreshEnabled(*bufferRefresh);
        if (hmac) profile.setLocalFactorHmacAlgorithm(*hmac);
        if (coding) profile.setLocalFactorCoding(*coding);
        if (encryption) profile.setLocalFactorEncryptionAlgorithm(*encryption);
        if (keyLength) profile.setLocalFactorEncryptionKeyLength(*keyLength);
    }
};

}  // namespace

void VornCoreExObject0::doUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const ActionRecords& records,
                                 VornCoreLocalLink* localLink) {
    // The object is looked up and, if need be, created before the test for records, so even an
    // update with no records can leave the identity with a management object.
    const std::int32_t index = findOrCreate(idRecord, M::VOM_INIT);
    if (records.empty()) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // The version check covers all records and comes before any of them is applied.
    lf.verifyVornVersion(records);
    // Without a management object (the identity holds other objects) the
    // settings and the factor records have no target and are passed over.
    const bool hasObject = isPosition(index, idRecord);
    for (const auto& record : records) {
        if (!record) {
            continue;
        }
        // Not tied to hasObject: the shared secret belongs to the factor port and not to the
        // identity's object, so it is refreshed even when the identity has no management object.
        if (record->getObjectType() == E::EOP_TYPE_0_VORN_MGMT &&
            record->getAction() == M::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH) {
            doVornSecretUpdate(idRecord, engine, *record);
        }
        // The settings come from the record being applied.
        if (record->getObjectType() == E::IDO_TYPE_XOBJECT_PARAMS && hasObject) {
            MgmtSettings::of(*record).applyTo(*idRecord.getExtObjectProfile(index));
        }
    }
    // An enforced delete ends the update here: the factors are not touched, and the identity is
    // not noted as the one whose factors were updated.
    if (engine.isEnforcedDelete()) {
        return;
    }
    if (hasObject) {
        lf.updateLfWithLink(shared(idRecord), runEngine(engine), idRecord.getExtObjectRecord(index), records,
                            localLink);
    }
    engine.getVornCore().setUpdatedLfSpid(idRecord.getSpid());
}

// Moves the shared secret on to its successor, which is a digest over the current secret, the
// value received and a fixed label, so the new secret itself is not in the record. The event store
// makes it repeatable: a record met before changes nothing and is only confirmed again.
void VornCoreExObject0::doVornSecretUpdate(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine,
                                           const VornCoreActionRecord& record) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreMemory& memory = engine.getCoreMemory();
    const OptChars eventId = record.getCharActionParameter(P::VOMP_SYNC_EVENT_ID);
    const std::int64_t vuxTime = vuxTimeOf(record);
    const auto newIdText = record.getStringSecondaryActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_VALUE);
    const auto hashName = record.getStringActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_HASH_NAME);
    // Everything the update needs is checked before any state changes, including that the value
    // can also be read as bytes, since its bytes are hashed below.
    if (!eventId || !newIdText || !hashName || !record.getByteActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_VALUE)) {
        unsupported();
    }
    const std::int64_t newSecretId = readNumber([&] { return VornCoreDecimal::parseLong(*newIdText); });
    const auto event = memory.findEvent(eventId, engine.getIndex(), VornCoreEventType::VORN_EVENT_TYPE_VORN_REFRESH_SYNC);
    // An event with the same id but another time stamp counts as new and goes through the full
    // update.
    if (!event || event->getTimeStamp() != vuxTime) {
        // A refresh must be newer than the secret in use: with a current id of 100, the stamp 100
        // is refused and 101 is accepted.
        if (vuxTime <= lf.getCurrentVornSharedSecretId()) {
            unsupported();
        }
        if (!lf.isCurrentVornSharedSecretEmpty()) {
            OptBytes current = lf.getCurrentVornSharedSecret();
            OptBytes refresh = record.getByteActionParameter(P::VO_PAR_VORN_SECRET_REFRESH_VALUE);
            const std::string_view label = VornCoreConstants::SHARED_SECRET_UPDATE_LABEL;
            // The order of the three parts decides the digest, so both sides have to join them in
            // the same way. Changing it would give a secret that no longer matches the peer's.
            Bytes data = VornCoreMath::concatOf(current, refresh, Bytes(label.begin(), label.end()));
            OptBytes next;
            try {
                next = VornCoreMath::getHash(data, *hashName);
            } catch (const std::exception&) {
                // A digest name the crypto layer does not know is a malformed record.
                next.reset();
            }
            // The joined data holds the current secret in plain, so it is wiped before the digest
            // is even tested; that way the failing path leaves no copy of it behind.
            SecureBytes::wipe(data);
            if (refresh) {
                SecureBytes::wipe(*refresh);
            }
            if (!next) {
                SecureBytes::wipe(*current);
                unsupported();
            }
            // Stored only after the digest has worked. A record that failed is not remembered, so
            // it can be sent and tried again.
            memory.addEvent(std::make_shared<VornCoreEventRecord>(
                eventId, vuxTime, VornCoreEventType::VORN_EVENT_TYPE_VORN_REFRESH_SYNC, engine.getIndex()));
            // The old secret is archived under its own id, so this must come before the two
            // setters; after them, getCurrentVornSharedSecretId would already give the new id.
            lf.addCurrentVornSharedSecretArchive(current, lf.getCurrentVornSharedSecretId());
            lf.setCurrentVornSharedSecret(next);
            lf.setCurrentVornSharedSecretId(newSecretId);
            SecureBytes::wipe(*current);
            SecureBytes::wipe(*next);
        } else {
            // With no current secret there is nothing to derive a successor from. The event is
            // still stored, so that a repeat is recognised.
            memory.addEvent(std::make_shared<VornCoreEventRecord>(
                eventId, vuxTime, VornCoreEventType::VORN_EVENT_TYPE_VORN_REFRESH_SYNC, engine.getIndex()));
        }
    }
    // Sent for a repeated record as well, so a sender that missed the first confirmation gets
    // another.
    auto confirmation = mgmtRequest(M::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH);
    confirmation->addSyncConfirmation(eventId, vuxTime);
    engine.addActionOutputRecord(std::move(confirmation));
}

// Sends the same action to each server in turn over one nested core. Modes other than 0 and 2 are
// refused before the core is made, and only mode 0 sets the communication flag.
void VornCoreExObject0::doSynchronizeVornAction(VornCoreEnginePort& engine, const VornCoreActionRecord& action,
                                                const Servers& servers, std::int32_t initMode) {
    if (servers.empty()) {
        return;
    }
    if (initMode != 0 && initMode != 2) {
        unsupported();
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    auto nested = engine.getVornCore().newVornCore();
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    nestedEngine.setPrimaryVornCore(&engine.getVornCore());
    if (engine.isAsked()) {
        nestedEngine.setAsked();
    }
    for (const auto& server : servers) {
        // A server without a URL cannot be reached.
        if (!server.getVuxUrl()) {
            continue;
        }
        try {
            // Each server gets its own duplicate, so whatever an exchange does to its record
            // cannot show up in the next server's request.
            const Records list{std::make_shared<VornCoreActionRecord>(action.duplicate())};
            exchange(*nested, nullptr, *server.getVuxUrl(), server.getSpid(), list, initMode, initMode == 0, false);
            if (action.getAction() == M::VOM_SYNCHRONIZE_MY_REVOCATION &&
                nestedEngine.getStatusVorn() == RC::VUX_RC_UU) {
                const auto record = lf.findRecord(server.getSpid());
                // A server that answers a revocation with VUX_RC_UU no longer knows the user, so
                // the identity held there is deleted, first from the display and then from the
                // store. An identity with a replica factor is kept.
                if (record && !lf.isReplicaFactor(record)) {
                    engine.getVornCore().getIO().deleteDisplaySP(server.getSpid(), engine.getVornCore().getIndex());
                    record->deleteIdRecord(lf);
                }
            }
        } catch (const Exception& error) {
            // A server that cannot be reached is passed over and the next one is tried. Any other
            // error ends the loop, and the servers after it get nothing.
            if (!isSecondaryCommunicationError(error)) {
                throw;
            }
        }
    }
}

// ------------------------------------------------------------------ read, list, local input, settings

void VornCoreExObject0::read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const std::int32_t index = findOrCreate(idRecord, M::VOM_READ);
    // The lookup still gives EXT_STATIC only if no object came about, and the answer is then that
    // there is nothing to do. Other answers that are no position are refused by updateLf.
    if (index == VornCoreMath::EXT_STATIC) {
        engine.setStatusVorn(RC::VORN_RC_NTD);
        return;
    }
    updateLf(idRecord, engine, index);
    const auto record = idRecord.getExtObjectRecord(index);
    const auto profile = idRecord.getExtObjectProfile(index);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    if (record->getObjectName()) {
        reply.setObjectName(record->getObjectName());
    }
    reply.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    // The rights have no count, so the loop ends at the first index without an id. Id and method
    // are read with the same i and belong together.
    for (std::int32_t i = 0;; ++i) {
        const OptChars spid = profile->getSpidOfObjectExecuteRight(i);
        if (!spid) {
            break;
        }
        reply.addObjectAccessRight(spid, profile->getMethodOfObjectExecuteRight(i));
    }
}

void VornCoreExObject0::list(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    // Any management object will do for the update; the loop below then covers all extension
    // objects of the identity, whatever their type.
    const std::int32_t index = findOrCreate(idRecord, M::VOM_LIST);
    updateLf(idRecord, engine, index);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    for (std::int32_t i = 0; i <= idRecord.getLastExtObjectIndex(); ++i) {
        const auto profile = idRecord.getExtObjectProfile(i);
        // A position without a profile counts as a type that is unknown, so it is not listed by
        // its type name below.
        const EOPTypeName type = profile ? profile->getExtObjectType().value_or(EOPTypeName(E::EOP_TYPE_UNKNOWN))
                                         : EOPTypeName(E::EOP_TYPE_UNKNOWN);
        // Objects of a static type are listed by the name of the type, the others by the name
        // stored in their record. A record that is null gives an empty name, so each position
        // still has its entry in the list.
        if (VornCoreMath::isStaticType(type)) {
            reply.addActionParameter(P::VO_PAR_OBJECT_NAME, std::string(type.getValue().value_or("")));
        } else {
            const auto record = idRecord.getExtObjectRecord(i);
            const OptChars name = record ? record->getObjectName() : OptChars();
            reply.addActionParameter(P::VO_PAR_OBJECT_NAME, name);
        }
    }
}

namespace {

// The local input a request asks for, read whole before anything is stored.
struct LocalInputRequest {
    // As in MgmtSettings, the outer optional says that the parameter was there, so that one
    // without a value clears the setting.
    std::optional<std::optional<std::string>> signatureCoding;
    VornObjectMethod method{VornObjectMethod::VOM_UNKNOWN};
    OptChars localIndex;

    static LocalInputRequest of(const VornCoreActionRecord& input) {
        if (input.isClearEmpty()) {
            unsupported();
        }
        LocalInputRequest request;
        if (input.isActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME)) {
            request.signatureCoding = input.getStringActionParameter(P::VO_PROF_SIGNATURE_CODING_NAME);
        }
        if (input.isActionParameter(P::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME)) {
            request.method = VornCoreR5Convertor::ref.doVornExMethod(
                input.getStringActionParameter(P::VOMP_LOCAL_INPUT_METOD_INTERNAL_NAME));
        }
        if (input.isActionParameter(P::VOMP_LOCAL_INPUT_INDEX_NAME)) {
            request.localIndex = input.getCharActionParameter(P::VOMP_LOCAL_INPUT_INDEX_NAME);
        }
        // The method starts as VOM_UNKNOWN, so this one test catches both a request that names no
        // method and a name that the convertor does not know.
        if (request.method == M::VOM_UNKNOWN || !request.localIndex) {
            unsupported();
        }
        return request;
    }
};

}  // namespace

// The right is kept in two places that must agree: in the object's profile, and in the local
// server's map, which leads from the local index to this identity. disableLocalInput takes it out
// of both.
void VornCoreExObject0::enableLocalInput(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const LocalInputRequest request = LocalInputRequest::of(*engine.getActionInputRecord());
    const std::int32_t index = findOrCreate(idRecord, M::VOM_ENABLE_LOCAL_INPUT);
    // Throws when the index is no position, which is why the profile can be fetched and used below
    // without a test of its own.
    updateLf(idRecord, engine, index);
    const auto profile = idRecord.getExtObjectProfile(index);
    if (request.signatureCoding) {
        profile->setSignatureCodingName(*request.signatureCoding);
    }
    profile->setObjectLocalExecuteRight(request.localIndex, request.method);
    VornCoreLocalServer::addMapIndex(request.localIndex, request.method, engine.getExObjectIndex(), shared(idRecord));
    engine.getActionOutputRecord().setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

// Reads the request with the same rules as enabling, so index and method must both be given. It
// may also create the object or change the signature coding before it takes the right away.
void VornCoreExObject0::disableLocalInput(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const LocalInputRequest request = LocalInputRequest::of(*engine.getActionInputRecord());
    const std::int32_t index = findOrCreate(idRecord, M::VOM_DISABLE_LOCAL_INPUT);
    updateLf(idRecord, engine, index);
    const auto profile = idRecord.getExtObjectProfile(index);
    if (request.signatureCoding) {
        profile->setSignatureCodingName(*request.signatureCoding);
    }
    profile->deleteObjectLocalExecuteRight(request.localIndex, request.method);
    VornCoreLocalServer::removeMapIndex(request.localIndex, request.method, idRecord);
    engine.getActionOutputRecord().setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
}

void VornCoreExObject0::setLfSupport(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    // The object is made even when the request is empty; only the settings need a request.
    const std::int32_t index = requirePosition(findOrCreate(idRecord, M::VOM_INIT), idRecord);
    const auto input = engine.getActionInputRecord();
    if (input->isClearEmpty()) {
        return;
    }
    // The settings and both id lists are parsed before the first one is applied, so a bad id
    // cannot leave half of the settings changed.
    const MgmtSettings settings = MgmtSettings::of(*input);
    std::optional<std::vector<std::int32_t>> personalIds;
    std::optional<std::vector<std::int32_t>> comfortIds;
    if (input->isActionParameter(P::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        personalIds = intListOf(*input, P::VOMP_SYNC_LF_INIT_REFERENCE_ID);
    }
    if (input->isActionParameter(P::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID)) {
        comfortIds = intListOf(*input, P::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID);
    }
    settings.applyTo(*idRecord.getExtObjectProfile(index));
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (personalIds) {
        lf.setInitPersonalFactorReferenceId(*personalIds);
    }
    if (comfortIds) {
        lf.setInitComfortFactorReferenceId(*comfortIds);
    }
}

void VornCoreExObject0::setOffLineSupport(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    // For partners up to out version 5 the off-line settings are passed over without an error and
    // without creating an object.
    if (engine.getVornCore().getOutVersion() <= 5) {
        return;
    }
    const std::int32_t index = requirePosition(findOrCreate(idRecord, M::VOM_INIT), idRecord);
    const auto input = engine.getActionInputRecord();
    using Profile = VornCoreExtObjectProfile;
    using Text = std::optional<std::string>;
    // Every value is read first, then all are applied.
    std::vector<std::function<void(Profile&)>> changes;
    // Pairs a parameter with the setter for its value. The parsing, which may throw, happens now;
    // setter and value are captured by copy because the change runs only after every other value
    // has been read.
    const auto number = [&](P name, void (Profile::*set)(std::int32_t)) {
        if (input->isActionParameter(name)) {
            const std::int32_t value = intOf(*input, name);
            changes.emplace_back([set, value](Profile& p) { (p.*set)(value); });
        }
    };
    const auto flag = [&](P name, void (Profile::*set)(bool)) {
        if (input->isActionParameter(name)) {
            const bool value = input->getBooleanActionParameter(name);
            changes.emplace_back([set, value](Profile& p) { (p.*set)(value); });
        }
    };
    const auto textValue = [&](P name, void (Profile::*set)(Text)) {
        if (input->isActionParameter(name)) {
            const Text value = input->getStringActionParameter(name);
            changes.emplace_back([set, value](Profile& p) { (p.*set)(value); });
        }
    };
    number(P::VO_PROF_OTP_DIGIT_NUMBER, &Profile::setOffLineOTPdigitsNumber);
    number(P::VO_PROF_OTP_TRUNCATION_OFFSET, &Profile::setOffLineOTPtruncationOffset);
    number(P::VO_PROF_OTP_TIME_STEP_LENGTH, &Profile::setOffLineOTPtimeStepLength);
    flag(P::VO_PROF_OTP_ADD_CHECKSUM, &Profile::setOffLineOTPaddChecksum);
    flag(P::VO_PROF_OTP_CHALLENGE_ENABLED, &Profile::setOffLineChallengeOtpEnabled);
    flag(P::VO_PROF_OTP_GUI_ENABLED, &Profile::setOffLineGuiOtpEnabled);
    textValue(P::VO_PROF_OTP_REFERENCE_HMAC_ALGORITHM_NAME, &Profile::setOffLineReferenceHmacAlgorithmName);
    textValue(P::VO_PROF_OTP_REFERENCE_CODING_NAME, &Profile::setOffLineReferenceCodingName);
    textValue(P::VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_NAME, &Profile::setOffLineLocalEncryptionAlgorithm);
    number(P::VO_PROF_OFFLINE_ENCRYPTION_ALGORITHM_KEY_LENGTH, &Profile::setOffLineLocalEncryptionKeyLength);
    // Login name and number belong to the identity and not to the object's profile, so they are
    // held apart and set after the profile changes. The outer optional again tells a cleared value
    // from one that was not sent.
    std::optional<Text> loginName;
    std::optional<Text> loginNumber;
    if (input->isActionParameter(P::VO_PAR_OFFLINE_LOGIN_NAME)) {
        loginName = input->getStringActionParameter(P::VO_PAR_OFFLINE_LOGIN_NAME);
    }
    if (input->isActionParameter(P::VO_PAR_OFFLINE_LOGIN_NUMBER)) {
        loginNumber = input->getStringActionParameter(P::VO_PAR_OFFLINE_LOGIN_NUMBER);
    }
    number(P::VO_PROF_OTP_CHAR_NUMBER, &Profile::setOffLineOTPcharNumber);
    number(P::VO_PROF_HC_OTP_DIGIT_NUMBER, &Profile::setOffLineHardwareCheckOTPdigitsNumber);
    number(P::VO_PROF_HC_OTP_TRUNCATION_OFFSET, &Profile::setOffLineHardwareCheckOTPtruncationOffset);
    flag(P::VO_PROF_HC_OTP_ADD_CHECKSUM, &Profile::setOffLineHardwareCheckOTPaddChecksum);
    number(P::VO_PROF_HC_OTP_CHAR_NUMBER, &Profile::setOffLineHardwareCheckOTPcharNumber);
    textValue(P::VO_PROF_OFFLINE_TRANSACTION_TEMPLATE, &Profile::setOffLineTransactionTemplate);
    // Reading is over at this point and no further parameter can fail to parse; from here on the
    // profile and then the identity are changed.
    Profile& profile = *idRecord.getExtObjectProfile(index);
    for (const auto& change : changes) {
        change(profile);
    }
    if (loginName) {
        idRecord.setOffLineLoginName(*loginName);
    }
    if (loginNumber) {
        idRecord.setOffLineLoginNumber(*loginNumber);
    }
}

std::shared_ptr<VornCoreOffLineLoginData> VornCoreExObject0::legacyOtpLoginGuiOutput(VornCoreIdRecord* idRecord,
                                                                                     VornCoreEnginePort& /*engine*/,
                                                                                     const VornCoreResult& result) {
    // No identity means no off-line output, and the caller gets null. An identity without a
    // management object or a result without a key is an error instead.
    if (idRecord == nullptr) {
        return nullptr;
    }
    // The profile is the one of the identity that was looked up.
    const std::int32_t index = requirePosition(findMgmt(*idRecord, M::VOM_VERIFY_LF), *idRecord);
    const auto profile = idRecord->getExtObjectProfile(index);
    if (!result.getAuthKey()) {
        unsupported();
    }
    auto data = std::make_shared<VornCoreOffLineLoginData>();
    data->setSpid(idRecord->getSpid());
    data->setUserName(idRecord->getOffLineLoginName());
    data->setUserNumber(idRecord->getOffLineLoginNumber());
    // The one-time values are derived from the run's key under the profile's settings. Only pass
    // number and password are taken over from it, as the identity fields were filled in above.
    const VornCoreOffLineLoginData otp = VornCoreMath::convertToOTP(*result.getAuthKey(), *profile);
    data->setPassNumber(otp.getPassNumber());
    data->setPassword(otp.getPassword());
    // Without an off-line login name the login word is the password alone.
    data->setLoginWord(idRecord->getOffLineLoginName().value_or("") + otp.getPassword().value_or(""));
    return data;
}

// ------------------------------------------------------------------ recovery and SMS proofing

namespace {

void initialReferenceIds(const VornCoreActionRecord& input, VornCoreLocalFactorPort& lf) {
    if (!input.isActionParameter(P::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        return;
    }
    // The parameter is read in two ways: its first value as text names the kind of factor, its
    // secondary values are the ids. Ids of any other kind than the personal factor are left aside.
    const auto item = AuthVectorType::create(input.getStringActionParameter(P::VOMP_SYNC_LF_INIT_REFERENCE_ID));
    if (item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
        lf.setInitPersonalFactorReferenceId(intListOf(input, P::VOMP_SYNC_LF_INIT_REFERENCE_ID));
    }
}

// The request of a recovery, checked before the factor is revoked.
void checkRecoveryRequest(const VornCoreActionRecord& input, bool waits) {
    // Parsed only to make it throw here if it is malformed; initialReferenceIds reads the list
    // again later, after the factor has been revoked.
    if (input.isActionParameter(P::VOMP_SYNC_LF_INIT_REFERENCE_ID)) {
        intListOf(input, P::VOMP_SYNC_LF_INIT_REFERENCE_ID);
    }
    // Command and delay are tested only if the recovery is going to wait for them, so a partner
    // that verifies at once may leave them out.
    if (!input.isClearEmpty() && waits) {
        waitingCommandOf(input);
        intOf(input, P::VO_PAR_WAITING_DELAY);
    }
}

}  // namespace

// Revokes the personal factor on this side and starts its new initialisation. Everything in the
// request that could fail is checked before the first flag is set, because the revocation is not
// taken back if a later step throws.
void VornCoreExObject0::recoverLocalFactorWithInit1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                    bool cleanBuffer) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const auto input = engine.getActionInputRecord();
    const bool verifyNow = engine.getVornCore().getOutVersion() >= 8;
    if (!idRecord.getSpid()) {
        unsupported();
    }
    checkRecoveryRequest(*input, !verifyNow);
    lf.setLfRevocation(true);
    lf.setLfRevocationTimeStamp();
    // Marks this side as the one that started the revocation. finishInitLf tests it before it
    // creates the home factor.
    lf.setPrimaryLfRevocation(true);
    lf.doRecoverPersonalFactor(true, {*idRecord.getSpid()});
    if (cleanBuffer) {
        lf.cleanLocalFactorBufferMultiuse();
    }
    // The ids have to be in place before initFactors, which may go straight on to the
    // verification.
    initialReferenceIds(*input, lf);
    initFactors(idRecord, engine, verifyNow);
}

// Follows a revocation made elsewhere. With primary set, it first fetches the revoked factor's
// records from the server that holds them; then it looks through all records for the revocation
// and, unless a newer reference exists, drops the local factor data and starts a new
// initialisation.
void VornCoreExObject0::recoverLocalFactorWithInit2(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                    bool primary) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    ActionRecords all = engine.getAllActionInputRecords();
    const std::int32_t index = findMgmt(idRecord, M::VOM_INIT);
    const auto mgmt = isPosition(index, idRecord) ? idRecord.getExtObjectRecord(index) : nullptr;
    if (primary && !all.empty()) {
        // Walks over a copy, because the body appends to the list and that may invalidate the
        // iterators.
        for (const auto& record : ActionRecords(all)) {
            if (!record || record->getSyncObjectType() != E::EOP_TYPE_0_VORN_MGMT ||
                record->getAction() != M::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION ||
                !lf.isFirstPfSync(*record, mgmt)) {
                continue;
            }
            const OptChars remote = record->getCharActionParameter(P::VOMP_REMOTE_VUX);
            const auto holder = engine.getVornCore().getMemory().findRecord(remote, engine.getIndex());
            // The records are fetched only from a server where the user holds an identity, and at
            // the URL stored with it. The request itself supplies just the id.
            if (!holder) {
                unsupported();
            }
            auto nested = engine.getVornCore().newVornCore();
            VornCoreEnginePort& nestedEngine = enginePort(*nested);
            nestedEngine.setSecondaryUpdate(false);
            exchange(*nested, &runEngine(engine), requireUrl(holder->getVuxUrl()), remote, {}, 0, false, true);
            for (const auto& received : nestedEngine.getAllSecActionInputRecords()) {
                if (received && !received->isClearEmpty()) {
                    // Put in both places: the engine needs them for factor updates that read all
                    // its input records, and the local list is what the loop below goes through.
                    engine.addActionInputRecord(received);
                    all.push_back(received);
                }
            }
            // Only the first matching revocation leads to a fetch.
            break;
        }
    }
    for (const auto& record : all) {
        if (!record || record->getObjectType() != E::IDO_TYPE_LOCAL_FACTOR_SYNCHRO ||
            record->getAction() != M::VOM_SYNCHRONIZE_REVOKED_LF) {
            continue;
        }
        if (!lf.isFirstPfSync(*record, mgmt)) {
            continue;
        }
        const std::int64_t revoked = vornTimeOf(*record);
        for (const std::int64_t reference : lf.getNewReferenceTimeStamps()) {
            // One reference as new as the revocation or newer settles the matter for the whole
            // method. With a revocation at 500 and references at 400 and 600, the first comparison
            // goes on and the second returns.
            if (revoked <= reference) {
                return;  // a reference newer than the revocation exists
            }
        }
        // Once a revocation is under way, further records are passed over, so the data is dropped
        // and the initialisation started at most once per call.
        if (lf.isLfRevocation()) {
            continue;
        }
        const auto secondary = engine.getActSecIdRecord();
        if (!secondary) {
            unsupported();
        }
        const auto input = engine.getActionInputRecord();
        const bool verifyNow =
            engine.getVornCore().getOutVersion() >= 8 || engine.getVornCore().getSecondaryOutVersion() >= 8;
        // Comes before the data is removed, for the same reason as in recoverLocalFactorWithInit1:
        // the removal cannot be undone by a throw.
        checkRecoveryRequest(*input, !verifyNow);
        lf.setLfRevocation(true);
        // Counts down, so that taking one record out cannot shift the indices still to be visited.
        for (std::int32_t n = lf.getCurrentLfRecordCount() - 1; n >= 0; --n) {
            lf.removeLocalFactorData(n);
        }
        lf.setLfRecoveryTimeStamp(revoked);
        const VornLocalFactorIndex factor =
            lf.getLocalFactorIndexByMethod(P::VOMP_USE_PERSONAL_FACTOR, secondary->getSpid());
        if (factor.isFound()) {
            lf.setLocalFactorBufferMultiuse(factor.getLocalFactorIndex());
        }
        initialReferenceIds(*input, lf);
        initFactors(idRecord, engine, verifyNow);
    }
}

void VornCoreExObject0::doSmsProofing1(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    if (!input->isClearEmpty() && input->isActionParameter(P::VOMP_SMS_RECEIVER_PHONE_NUMBER)) {
        // Kept in a member because the number arrives with this request, while the message is sent
        // later by doSmsProofing2.
        smsReceiverPhoneNumber_ = input->getStringActionParameter(P::VOMP_SMS_RECEIVER_PHONE_NUMBER);
    }
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(AuthVectorType::AUTH_VECTOR_ITEM_SMS_BINDING);
    // Joins the run's id with the two public keys, which binds the proof to this run and to this
    // identity. The result comes back to doSmsProofing2 as its authentication vector.
    vector->setAuthValue(VornCoreMath::concatOf(engine.getVornCore().getAuthId(), idRecord.getUidEnPublicKey(),
                                                idRecord.getSpEnPublicKey()));
    engine.addInputAuthVector(std::move(vector));
}

void VornCoreExObject0::doSmsProofing2(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine,
                                       const VornCoreAuthVector* result) {
    VornCoreRunPort& core = engine.getVornCore();
    if (result == nullptr || !result->getAuthValue() || !core.getAuthId()) {
        unsupported();
    }
    const auto input = engine.getActionInputRecord();
    // Read before sending, so a malformed delay is found while no message has gone out yet.
    const std::int32_t delay = intOf(*input, P::VO_PAR_WAITING_DELAY);
    // The character # is not in the Base64 alphabet, so the receiver can split the two parts
    // without doubt.
    const std::string text = Base64::encode(*core.getAuthId()) + "#" + Base64::encode(*result->getAuthValue());
    const RC status = core.getIO().sendSms(smsReceiverPhoneNumber_, text, core.getIndex());
    // With no message on its way there is nothing to wait for: the sender's status becomes the
    // run's and no waiting request is put up.
    if (status != RC::VORN_RC_OK) {
        engine.setStatusVorn(status);
        return;
    }
    auto wait = std::make_shared<VornCoreWaitControlRecord>();
    wait->setCommand(WaitMessage::WAIT_MESSAGE_XW);
    wait->setDelay(delay);
    wait->setWaitingRequest(true);
    wait->setPersonalObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    wait->setPersonalObjectMethod(M::VOM_SMS_PROOFING);
    engine.setWaitingControl(std::move(wait));
}

void VornCoreExObject0::finishSmsProofing(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    // Until the server reports the message as received, the waiting request stays up and the call
    // changes nothing.
    if (input->isClearEmpty() || !input->isActionParameter(P::VOMP_SMS_RECEIVED)) {
        return;
    }
    const auto wait = engine.getWaitingControl();
    if (!wait) {
        unsupported();
    }
    wait->setWaitingRequest(false);
}

// ------------------------------------------------------------------ server removal and fix code

void VornCoreExObject0::doOneVuxRemove(VornCoreEnginePort& engine, const VornCoreIdRecord& removed,
                                       std::int64_t timeStamp, const OptChars& eventId, bool replica) {
    // Removes the user at one server and remembers it as an event, so that a report that comes in
    // again causes no second request. The request goes to the server being removed and names that
    // server's own id and URL.
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto event = memory.findEvent(eventId, engine.getIndex(), VornCoreEventType::VORN_EVENT_TYPE_VUX_DELETE);
    // Id, time stamp and server must all agree; a later removal under the same id is carried out
    // again.
    if (event && event->getTimeStamp() == timeStamp && event->getSpid() == removed.getSpid()) {
        return;  // the removal was made before
    }
    const std::string& url = requireUrl(removed.getVuxUrl());
    auto request = mgmtRequest(replica ? M::VOM_EXECUTE_VUX_REPLICA_REMOVE : M::VOM_EXECUTE_VUX_REMOVE);
    request->addActionParameter(P::VOMP_SYNC_REMOVED_VUX_ID, removed.getSpid(), chars(removed.getVuxUrl()));
    auto nested = engine.getVornCore().newVornCore();
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    if (replica) {
        nestedEngine.setReplicaDelete(true);
    }
    // Links the nested run to this one and hands the asked state down, so that it goes on from
    // what has been settled here.
    nestedEngine.setPrimaryVornCore(&engine.getVornCore());
    if (engine.isAsked()) {
        nestedEngine.setAsked();
    }
    engine.setMyRevocation(true);
    const RC status = exchange(*nested, nullptr, url, removed.getSpid(), {request}, 0, true, false);
    // The event is kept only once the server has done the removal (or no
    // longer knows the user), so a failed removal is tried again when it is
    // reported again.
    if (status != RC::VORN_RC_OK && status != RC::VUX_RC_UU) {
        return;
    }
    auto done = std::make_shared<VornCoreEventRecord>(eventId, timeStamp, VornCoreEventType::VORN_EVENT_TYPE_VUX_DELETE,
                                                      engine.getIndex());
    done->setSpid(removed.getSpid());
    memory.addEvent(std::move(done));
    // The factors for this server go only after the removal has been confirmed and stored; a
    // failed attempt leaves them in place for the next one.
    engine.getLocalFactorMain().removeTheVuxLfs(removed.getSpid());
}

bool VornCoreExObject0::isVuxRemove(VornCoreEnginePort& engine) const {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->isActionParameter(P::VOMP_SYNC_REMOVED_VUX_ID)) {
            return true;
        }
    }
    return false;
}

std::optional<VornCoreResult> VornCoreExObject0::fixCodeQr(const VornCoreInput& input, std::int32_t index,
                                                           const VornCoreEnv& env,
                                                           const std::shared_ptr<VornSender>& sender) {
    return fixCode(input.getVuxUrl(), index, env, sender, input);
}

// Runs in two exchanges over one core of its own. The first introduces the user and finds out
// which server answers, the second sends the caller's local parameters and waits for the result.
// An empty optional means the first one failed; a result without an action means the second did
// not lead to a return address.
std::optional<VornCoreResult> VornCoreExObject0::fixCode(const std::optional<std::string>& url, std::int32_t index,
                                                         const VornCoreEnv& env,
                                                         const std::shared_ptr<VornSender>& sender,
                                                         const VornCoreInput& input) {
    const std::string& target = requireUrl(url);
    auto core = VornCoreRunPort::create(index, env, sender);
    VornCoreEnginePort& e = enginePort(*core);
    try {
        // The server's id is not known yet, so an empty one is passed and the real one is read
        // from getSecSpid afterwards.
        exchange(*core, &core->getEngine(), target, CharArray(), {mgmtRequest(M::VOM_VORN_FIX_CODE)}, 0, false, true);
        e.addSxSpid(e.getSecSpid());
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        // A lost connection is turned into a status, so that it leaves through the same exit below
        // as a refusal by the server.
        e.setStatusVorn(RC::VORN_RC_NTE);
    }
    if (e.getStatusVorn() != RC::VORN_RC_OK) {
        e.setSpid(e.getSecSpid());
        e.setFinalGuiSignals(e.getStatusVorn());
        return std::nullopt;
    }
    env.getIO().showDisplay(e.getSecSpid(), core->getGuiControl(), e.getIndex());
    const auto server = e.getActSecIdRecord();
    if (!server) {
        unsupported();
    }
    // The factor update needs a management object at the identity that answered, which may be one
    // the first exchange has just brought in.
    const std::int32_t mgmt = requirePosition(findOrCreate(*server, M::VOM_VORN_LOCAL_LINK), *server);
    e.getLocalFactorMain().updateLfWithLink(server, core->getEngine(), server->getExtObjectRecord(mgmt),
                                            e.getAllActionInputRecords(), localLink_.get());
    auto second = mgmtRequest(M::VOM_VORN_FIX_CODE);
    if (const auto parameters = input.getLocalParameters()) {
        for (const auto& parameter : *parameters) {
            second->addActionParameter(P::VO_PAR_LOCAL_PARAMETER,
                                       VornCoreR5Convertor::ref.doVornLocalParameterName(&parameter),
                                       VornCoreR5Convertor::ref.doVornLocalParameterValue(&parameter));
        }
    }
    // Takes the place of the first request as the engine's output, and must be set before the
    // service call that sends it.
    e.setActionOutputRecord(std::move(second));
    core->secondaryVuxWaitServiceCall(target);
    // Stays unknown if the answer carries no status, and that is treated as an error at the end.
    RC status = RC::VORN_RC_UNKNOWN;
    const auto answer = e.getActionInputRecord();
    if (!answer->isClearEmpty() && answer->isActionParameter(P::VOMP_R_STATUS)) {
        status = statusOf(*answer, P::VOMP_R_STATUS);
    }
    VornCoreResult result;
    if (status == RC::VORN_RC_OK && answer->isActionParameter(P::VOMP_R_RETURN_URI)) {
        // The parameters come without a count, and the first index without a name ends the list. A
        // pair the convertor cannot turn into a local parameter is left out and the rest still
        // counts.
        for (std::int32_t i = 0;; ++i) {
            const OptChars name = answer->getCharActionParameter(P::VO_PAR_LOCAL_PARAMETER, i);
            if (!name) {
                break;
            }
            const auto local = VornCoreR5Convertor::ref.doR5LocalParameter(
                name, answer->getCharSecondaryActionParameter(P::VO_PAR_LOCAL_PARAMETER, i));
            if (local) {
                result.addLocalParameters(*local);
            }
        }
        result.setVornReturnName(answer->getStringActionParameter(P::VOMP_R_RETURN_URI));
        result.setVersion(VornCoreR5Convertor::ref.doR5LocalIntefaceVersion());
        result.setAuthId(core->getAuthId2());
        result.setAuthKey(core->getSecAuthKey());
        result.setVornFinalAction(VornFinalActionType(VornFinalActionType::OPEN_URL));
    } else {
        result.setVornFinalAction(VornFinalActionType(VornFinalActionType::NOTHING_TO_DO));
    }
    e.setSpid(e.getSecSpid());
    // Having nothing to do counts as success for the user: the run's status and the closing signal
    // are both OK, though the result then carries no address to open.
    if (status == RC::VORN_RC_OK || status == RC::VORN_RC_NTD) {
        e.setStatusVorn(RC::VORN_RC_OK);
        e.setFinalGuiSignals(RC::VORN_RC_OK);
    } else {
        e.setFinalGuiSignals(RC::VORN_RC_ERR);
    }
    return result;
}

// ------------------------------------------------------------------ server maps and home server

void VornCoreExObject0::writeVuxMap(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    const auto servers = engine.getCoreMemory().findSpids(engine.getIndex());
    auto record = std::make_shared<VornCoreActionRecord>();
    if (servers) {
        for (const auto& server : *servers) {
            // The server being written to is left out of its own list, and so is a server without
            // an id or a URL.
            if (server.getSpid() && server.getVuxUrl() && !VornCoreMath::isSpidEqual(server.getSpid(), idRecord.getSpid())) {
                record->addActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, server.getSpid(),
                                           chars(server.getVuxUrl()));
            }
        }
    }
    // With no other server to name, no record is sent at all.
    if (record->isClearEmpty()) {
        return;
    }
    record->setAction(M::VOM_SYNCHRONIZE_VUX_LIST);
    record->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    engine.addActionOutputRecord(std::move(record));
}

// Gathers from all input records the map parameters meant for one server. The records for other
// servers are passed over, so a caller sends each server only what belongs to it.
VornCoreActionRecord VornCoreExObject0::readVornMap(VornCoreEnginePort& engine, const OptChars& targetSpid) const {
    VornCoreActionRecord map;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        map.setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        map.setAction(M::VOM_SYNCHRONIZE_UPDATE_VORN_MAP);
        if (record->isActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID) &&
            record->getCharActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID) == targetSpid) {
            copyParameters(*record, map,
                           {P::VOMP_SYNC_VORN_MAP_VORN_ID, P::VOMP_SYNC_VORN_MAP_REPLICA_VID,
                            P::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, P::VOMP_SYNC_VORN_MAP_SIGNATURE});
            map.addActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, targetSpid);
        }
    }
    return map;
}

void VornCoreExObject0::syncVornMaps(VornCoreEnginePort& engine) {
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (!record || record->getAction() != M::VOM_SYNCHRONIZE_UPDATE_VORN_MAP ||
            !record->isActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID)) {
            continue;
        }
        // The try sits inside the loop: a server that cannot be reached costs only its own map,
        // and the remaining maps are still sent.
        try {
            const OptChars target = record->getCharActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID);
            // A map goes only to a server the user holds an identity at, and
            // to that identity's own URL: never to a URL the server names.
            const auto identity = engine.getCoreMemory().findRecord(target, engine.getIndex());
            if (!identity || identity->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON ||
                !identity->getVuxUrl()) {
                continue;
            }
            const VornCoreActionRecord map = readVornMap(engine, target);
            if (map.isClearEmpty()) {
                continue;
            }
            // A fresh core for each map, so that no state from one server's exchange carries over
            // into the next.
            auto nested = engine.getVornCore().newVornCore();
            exchange(*nested, &runEngine(engine), *identity->getVuxUrl(), target,
                     {std::make_shared<VornCoreActionRecord>(map)}, 0, true, false);
        } catch (const Exception& error) {
            if (!isSecondaryCommunicationError(error)) {
                throw;
            }
        }
    }
}

namespace {

// Adds the chain request of the run's request to `request`: the secret's id
// and the digest of K; K goes to `valueK`. False when the request carries no chain.
bool addChainRequest(const VornCoreActionRecord& input, VornCoreActionRecord& request, OptBytes& valueK,
                     std::optional<std::string>& algorithm) {
    // Without a secret id there is no chain, and K and the algorithm stay as the caller set them
    // up.
    if (!input.isActionParameter(P::VOMP_VSA_SECRET_ID)) {
        return false;
    }
    algorithm = input.getStringActionParameter(P::VOMP_VSA_HASH_ALGORITHM);
    if (!algorithm) {
        unsupported();
    }
    valueK = input.getByteActionParameter(P::VOMP_VSA_VALUE_K);
    request.addActionParameter(P::VOMP_VSA_SECRET_ID, input.getCharActionParameter(P::VOMP_VSA_SECRET_ID));
    // What is sent is the digest of K and not K. K itself stays with the caller, which needs it to
    // check the predecessor value in the answer.
    request.addActionParameter(P::VOMP_VSA_SUCCESSOR_K, VornCoreMath::getValueK(valueK, *algorithm));
    return true;
}

// One exchange with the user's home server (creation mode 1, the run's
// secondary servers handed on) carrying `request`, with the run's chain
// request added when `chain` is asked for; the nested run is returned for its
// answer, and the home server's provider joins the run's secondary servers.
std::unique_ptr<VornCoreRunPort> askHomeServer(VornCoreEnginePort& engine,
                                               const std::shared_ptr<VornCoreActionRecord>& request, OptBytes* valueK,
                                               std::optional<std::string>* algorithm) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    const std::optional<std::string> homeUrl = lf.getMyHomeVuxR3Url();
    const std::string& url = requireUrl(homeUrl);
    // Passing null for valueK leaves the chain out, as readReplicaRemoteVuxList does. A caller
    // that passes valueK must pass algorithm too, because it is dereferenced along with it.
    const bool chain = valueK != nullptr && addChainRequest(*engine.getActionInputRecord(), *request, *valueK, *algorithm);
    auto nested = engine.getVornCore().newVornCore();
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    if (chain) {
        nestedEngine.setValueK(*valueK);
    }
    copySxSpids(engine, nestedEngine);
    exchange(*nested, &nested->getEngine(), url, lf.getMyHomeVuxSpid(), {request}, 1, false, true);
    // Done only after the exchange, when the nested engine knows which server has answered.
    engine.addSxSpid(nestedEngine.getSecSpid());
    return nested;
}

}  // namespace

VornReturnCode VornCoreExObject0::cleanupHomeVornMap(const OptChars& targetSpid,
                                                     const std::optional<std::string>& targetUrl,
                                                     VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    // Nothing is asked when there is no home server, or when the target is the home server itself.
    if (!lf.isHomeVux() || lf.isMyHomeVux(text(targetSpid))) {
        return RC::VORN_RC_NTD;
    }
    auto request = mgmtRequest(M::VOM_SYNCHRONIZE_CLEANUP_VORN_MAP);
    request->addActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, targetSpid, chars(targetUrl));
    OptBytes valueK;
    const WipeOnExit wipeK{valueK};
    std::optional<std::string> algorithm;
    const auto nested = askHomeServer(engine, request, &valueK, &algorithm);
    const RC status = enginePort(*nested).getStatusVorn();
    // This status stops the whole run, so it is set on the engine as well as returned. The other
    // answers only go back to the caller.
    if (status == RC::VORN_RC_UI) {
        engine.setStatusVorn(status);
        return status;
    }
    // Nothing left to clean at the home server is as good as cleaned. The method's own VORN_RC_NTD
    // above means something else, namely that no request was made.
    if (status == RC::VORN_RC_OK || status == RC::VORN_RC_NTD) {
        return RC::VORN_RC_OK;
    }
    return status;  // UU and every other refusal are the home server's answer
}

// Asks the home server for the ids and URLs it keeps for the given servers. An empty optional
// means there is no home server or it did not confirm with OK; an empty list means it confirmed
// but had nothing to give.
std::optional<std::vector<std::shared_ptr<VornCoreActionParameter>>> VornCoreExObject0::readReplicaRemoteVuxList(
    const OptChars& /*spid*/, VornCoreEnginePort& engine,
    const std::vector<std::shared_ptr<VornCoreActionParameter>>& remoteVuxParameters) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (!lf.isHomeVux()) {
        return std::nullopt;
    }
    auto request = mgmtRequest(M::VOM_SYNCHRONIZE_REMOTE_VUX_LIST);
    for (const auto& parameter : remoteVuxParameters) {
        request->addActionParameter(P::VOMP_REMOTE_VUX, parameter->getCharParameterValue());
    }
    auto nested = askHomeServer(engine, request, nullptr, nullptr);
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    std::vector<std::shared_ptr<VornCoreActionParameter>> result;
    RC status = RC::VORN_RC_UNKNOWN;
    for (const auto& record : nestedEngine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        for (const auto& parameter : record->getParameters(P::VOMP_REPLICA_REMOTE_VUX)) {
            result.push_back(parameter);
        }
        // The list counts only with an explicit OK. If several records carry a status, the last
        // one decides.
        if (record->isActionParameter(P::VOMP_R_STATUS)) {
            status = statusOf(*record, P::VOMP_R_STATUS);
        }
    }
    if (status != RC::VORN_RC_OK) {
        return std::nullopt;
    }
    return result;
}

// From version 10 on, on either side, the factor port settles the home server. Before that, a
// server becomes it only if the request names that very server and none is set yet, so an existing
// choice is not overwritten.
void VornCoreExObject0::setHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    if (core.getOutVersion() >= 10 || core.getSecondaryOutVersion() >= 10) {
        lf.settleMyHomeVux(idRecord, engine);
        return;
    }
    const auto input = engine.getActionInputRecord();
    if (input->isActionParameter(P::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID) &&
        VornCoreMath::isSpidEqual(input->getCharActionParameter(P::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID),
                                  idRecord.getSpid()) &&
        !lf.isHomeVux()) {
        lf.setMyHomeVux(idRecord.getSpid(), idRecord.getVuxUrl());
    }
}

void VornCoreExObject0::setReplicaHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    if (core.getOutVersion() >= 10 || core.getSecondaryOutVersion() >= 10) {
        // In the newer protocol the replica's home server is taken over only from a run that went
        // well.
        if (engine.getStatusVorn() == RC::VORN_RC_OK) {
            lf.setReplicaHomeVux(idRecord, engine);
        }
        return;
    }
    if (lf.isHomeVuxReplica()) {
        lf.setMyHomeVux(idRecord.getSpid(), idRecord.getVuxUrl());
    }
}

void VornCoreExObject0::evalSyncVornMaps(VornCoreEnginePort& engine) {
    const ActionRecords all = engine.getAllActionInputRecords();
    if (all.empty()) {
        return;
    }
    RC status = RC::VORN_RC_UNKNOWN;
    const auto first = engine.getActionInputRecord();
    // The status is always the first record's, whichever record carries one.
    for (const auto& record : all) {
        if (record && record->isActionParameter(P::VOMP_R_STATUS) && first->isActionParameter(P::VOMP_R_STATUS)) {
            status = statusOf(*first, P::VOMP_R_STATUS);
        }
    }
    // Raised here and lowered nowhere in these methods. It makes verifyLocalFactorWithInit2 verify
    // the replicated factor where it would otherwise create a new one.
    if (status == RC::VORN_RC_REP) {
        centralReplica_ = true;
    }
}

// ------------------------------------------------------------------ identity links

std::optional<VornCoreExObject0::Servers> VornCoreExObject0::getRemoteVuxList(VornCoreIdRecord& idRecord,
                                                                            VornCoreEnginePort& engine) {
    // Works out which servers the request offers for a link. An empty list and an empty optional
    // differ: the list is empty when nothing usable was named, while the optional is empty when
    // the home server could not be reached, with that status already set.
    Servers result;
    const auto input = engine.getActionInputRecord();
    if (input->isClearEmpty() || !input->isActionParameter(P::VOMP_REMOTE_VUX)) {
        return result;
    }
    // Lets identityLink tell a request that named servers, none of them usable, from a request
    // that named none.
    remoteVuxListReceived_ = true;
    const auto remote = input->getParameters(P::VOMP_REMOTE_VUX);
    std::optional<std::vector<std::shared_ptr<VornCoreActionParameter>>> replica;
    // The home server sends its replica list in the same request. For any other server the list
    // has to be fetched from the home server.
    if (engine.getLocalFactorMain().isMyHomeVux(text(idRecord.getSpid()))) {
        replica = input->getParameters(P::VOMP_REPLICA_REMOTE_VUX);
    } else {
        try {
            replica = readReplicaRemoteVuxList(idRecord.getSpid(), engine, remote);
        } catch (const Exception& error) {
            if (isSecondaryCommunicationError(error)) {
                engine.setStatusVorn(RC::VORN_RC_SCE);
                return std::nullopt;
            }
            // Whatever else goes wrong in the nested request is reported as unsupported, with no
            // message, so details of the inner failure do not travel on.
            throw UnsupportedOperationException(std::nullopt);
        } catch (const std::exception&) {
            throw UnsupportedOperationException(std::nullopt);
        }
    }
    for (const auto& parameter : remote) {
        const OptChars spid = parameter->getCharParameterValue();
        // With servers A, B and C named, an identity held at A and only B in the replica list, the
        // result is A without a URL, B with the listed URL, and no C. A needs no URL here because
        // identityLink takes the one of the identity.
        if (engine.getCoreMemory().findRecord(spid, engine.getIndex())) {
            VornCoreVuxIdRecord entry;
            entry.setSpid(spid);
            result.push_back(std::move(entry));
        } else if (replica) {
            for (const auto& candidate : *replica) {
                if (VornCoreMath::isSpidEqual(candidate->getCharParameterValue(), spid)) {
                    VornCoreVuxIdRecord entry;
                    entry.setSpid(candidate->getCharParameterValue());
                    entry.setVuxUrl(text(candidate->getCharParameterSecondaryValue()));
                    result.push_back(std::move(entry));
                }
            }
        }
    }
    return result;
}

void VornCoreExObject0::checkLinkTimeLock(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                          VornObjectParameter kind, VornLocalFactorIndex& found) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornLocalFactorIndex factor = lf.getLocalFactorIndexByMethod(kind, idRecord.getSpid());
    // The factor may be known only for the linked identity, which then serves for the lock as
    // well.
    if (!factor.isFound() && linkedIdRecord_) {
        factor = lf.getLocalFactorIndexByMethod(kind, linkedIdRecord_->getSpid());
    }
    // Written before the test, so the caller also learns that nothing was found. When identityLink
    // checks both kinds, the comfort factor's answer is the one that remains.
    found = factor;
    if (!factor.isFound()) {
        return;
    }
    const std::int32_t index = factor.getLocalFactorIndex();
    const OptChars linkedSpid = linkedIdRecord_ ? linkedIdRecord_->getSpid() : OptChars();
    // For a primary or secondary verification only this identity's lock counts. For any other link
    // action the lock is looked up for both identities together.
    const VornObjectParameter linkAction = localLink_->getAction();
    const bool locked = linkAction == P::VOMP_PRIMARY_VERIFICATION || linkAction == P::VOMP_SECONDARY_VERIFICATION
                            ? lf.isLfLocked(idRecord, index, false)
                            : lf.isLfLockedDual(idRecord.getSpid(), linkedSpid, index);
    if (!locked) {
        return;
    }
    const bool personal = kind == P::VOMP_USE_PERSONAL_FACTOR;
    lf.displayLfIsLocked(idRecord.getSpid(), personal ? linkedSpid : OptChars(), index);
    // If the factor does not say which item it is, the item follows from the kind asked for, since
    // setLfIsLocked needs a definite one.
    const AuthVectorType item = factor.getAuthVectorItem() != AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN
                                    ? factor.getAuthVectorItem()
                                    : (personal ? AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR)
                                                : AuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR));
    lf.setLfIsLocked(idRecord, engine, item, lf.getReferenceId(index, idRecord.getSpid(), true));
    // Makes identityLink stop before the link request is sent, and is also read by
    // identityLinkFactors.
    lfTimeLockActive_ = true;
}

// Links the user's identity at this server with one at another server. It settles the target
// server and the user's consent first, then time locks and addresses, and only then sends the
// request in a secondary core that is kept for the factor step. Each refusal is a status on the
// engine followed by a return.
void VornCoreExObject0::identityLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    VornObjectMethod carried(M::VOM_UNKNOWN);
    switch (engine.getoMethod()) {
        case M::VOM_IDENTITY_LINK:
        case M::VOM_IDENTITY_LINK_WITH_INIT:
            // The variants with initialisation travel as the plain method. The initialisation is a
            // matter of this side and is decided further down from the action of the request.
            carried = M::VOM_IDENTITY_LINK;
            break;
        case M::VOM_ONE_TIME_LINK:
        case M::VOM_ONE_TIME_LINK_WITH_INIT:
            carried = M::VOM_ONE_TIME_LINK;
            break;
        case M::VOM_DELETE_IDENTITY_LINK:
            carried = M::VOM_DELETE_IDENTITY_LINK;
            break;
        default:
            unsupported();
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreRunPort& core = engine.getVornCore();
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto remote = getRemoteVuxList(idRecord, engine);
    std::string message;
    std::optional<std::string> messageData;
    lf.cleanLocalFactorBufferMultiuse();
    const auto input = engine.getActionInputRecord();
    if (input->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR)) {
        usePf_ = true;
    }
    if (input->isActionParameter(P::VOMP_USE_COMFORT_FACTOR)) {
        useCf_ = true;
    }
    if (!remote || remote->empty()) {
        // VORN_RC_USSP says that servers were named but none can be used, VORN_RC_NTD that none
        // was named. If the home server could not be reached, this also takes the place of the
        // status set by getRemoteVuxList.
        engine.setStatusVorn(remoteVuxListReceived_ ? RC::VORN_RC_USSP : RC::VORN_RC_NTD);
        return;
    }
    VornCoreVuxIdRecord target;
    if (input->isActionParameter(P::VOMP_VORN_MESSAGE)) {
        message = input->getStringActionParameter(P::VOMP_VORN_MESSAGE).value_or("");
        if (input->isActionParameter(P::VOMP_VORN_MESSAGE_DATA)) {
            messageData = input->getStringActionParameter(P::VOMP_VORN_MESSAGE_DATA);
        }
        // One candidate needs only a yes or no. With several, the user's choice also picks the
        // target, and no choice counts as a refusal.
        if (remote->size() == 1) {
            if (!core.getIO().confirmGenericTransaction(idRecord.getSpid(), message)) {
                engine.setStatusVorn(RC::VORN_RC_NAU);
                return;
            }
            target = remote->front();
        } else {
            std::vector<std::string> choices;
            for (const auto& candidate : *remote) {
                choices.push_back(text(candidate.getSpid()).value_or(""));
            }
            const auto chosen = core.getIO().confirmGenericTransactionWithSelection(idRecord.getSpid(), message, choices);
            if (!chosen) {
                engine.setStatusVorn(RC::VORN_RC_NAU);
                return;
            }
            // The choice comes back as text, so it is turned into an id again and the URL is found
            // by comparing ids. It stays empty for an identity already held.
            target.setSpid(chars(chosen));
            for (const auto& candidate : *remote) {
                if (VornCoreMath::isSpidEqual(candidate.getSpid(), target.getSpid())) {
                    target.setVuxUrl(candidate.getVuxUrl());
                }
            }
        }
        linkMessageConfirmed_ = true;
    } else if (remote->size() == 1) {
        target = remote->front();
    } else {
        // Several candidates without a message give nothing to ask the user with, and the target
        // is not guessed.
        engine.setStatusVorn(RC::VORN_RC_NTD);
        return;
    }
    linkedIdRecord_ = memory.findRecord(target.getSpid(), engine.getIndex());
    std::int32_t index = findMgmt(idRecord, M::VOM_VERIFY_LF);
    if (index == VornCoreMath::EXT_STATIC) {
        addMgmtObject(idRecord);
        index = findMgmt(idRecord, M::VOM_INIT);
    }
    // From here on finishVerifyLocalFactor notes a success for both identities and no longer
    // counts a failure against the off-line reference.
    if (usePf_ || useCf_) {
        linkFactorRequested_ = true;
    }
    if (linkedIdRecord_ && linkedIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        engine.setStatusVorn(RC::VORN_RC_USSP);
        return;
    }
    // The server to link with: the user's own identity there at its own URL,
    // or a server named in the request whose URL is an acceptable server
    // address. Anything else is not linked and nothing is sent.
    const std::optional<std::string> url = linkedIdRecord_ ? linkedIdRecord_->getVuxUrl() : target.getVuxUrl();
    if (!url || (!linkedIdRecord_ && !ServerUrl::isAcceptable(*url))) {
        engine.setStatusVorn(RC::VORN_RC_USSP);
        return;
    }
    VornLocalFactorIndex examined;
    if (usePf_) {
        checkLinkTimeLock(idRecord, engine, P::VOMP_USE_PERSONAL_FACTOR, examined);
    }
    if (useCf_) {
        checkLinkTimeLock(idRecord, engine, P::VOMP_USE_COMFORT_FACTOR, examined);
    }
    if (lfTimeLockActive_) {
        VornCoreActionRecord& reply = engine.getActionOutputRecord();
        // Both statuses are set, because the factor is locked for this identity and for the linked
        // one, and the secondary is not asked.
        reply.addStatusParameter(P::VO_PROF_LF_STATUS, RC::VORN_RC_LLF);
        reply.addStatusParameter(P::VOMP_R_SECONDARY_LF_STATUS, RC::VORN_RC_LLF);
        return;
    }
    core.doUpdateLocalFactor(shared(idRecord));
    updateLf(idRecord, engine, index);
    const M requested = input->getAction();
    // An initialisation is started only if the request asks for one and this identity has no
    // usable factor yet; a factor that already has a record for the identity is simply verified.
    // With ilinkInitLF_ up, verifyIdentityLinkLocalFactor does nothing until the flag is lowered.
    if (!input->isClearEmpty() &&
        (input->isActionParameter(P::VOMP_USE_PERSONAL_FACTOR) || input->isActionParameter(P::VOMP_USE_COMFORT_FACTOR)) &&
        (requested == M::VOM_IDENTITY_LINK_WITH_INIT || requested == M::VOM_ONE_TIME_LINK_WITH_INIT) &&
        (!examined.isFound() ||
         !lf.hasSpRecord(examined, idRecord.getSpid(), AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR))) {
        verifyLocalFactorWithInit1(idRecord, engine, true);
        ilinkInitLF_ = true;
    }
    auto secondary = core.newVornCore();
    VornCoreEnginePort& secondaryEngine = enginePort(*secondary);
    auto request = mgmtRequest(carried);
    request->addActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, idRecord.getSpid());
    if (messageData) {
        request->addActionParameter(P::VOMP_SYNC_LINKED_ID_MESSAGE_DATA, *messageData);
    } else {
        request->addActionParameter(P::VOMP_SYNC_LINKED_ID_MESSAGE, message);
    }
    secondaryEngine.setoType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    secondaryEngine.setoMethod(carried);
    // The other core has a management object of its own, which does not see this one's flags. They
    // must be set before the exchange, during which they are used.
    managementOf(secondaryEngine).setUseFactors(usePf_, useCf_);
    copySxSpids(engine, secondaryEngine);
    try {
        if (linkedIdRecord_) {
            exchange(*secondary, &secondary->getEngine(), *url, linkedIdRecord_->getSpid(), {request}, 0, false, true);
        } else {
            exchange(*secondary, &secondary->getEngine(), *url, target.getSpid(), {request}, 2, false, true);
        }
    } catch (const Exception& error) {
        if (!isSecondaryCommunicationError(error)) {
            throw;
        }
        engine.setStatusVorn(RC::VORN_RC_SCE);
        return;
    }
    engine.addSxSpid(secondaryEngine.getSecSpid());
    if (secondaryEngine.getStatusVorn() != RC::VORN_RC_OK) {
        engine.setStatusVorn(secondaryEngine.getStatusVorn());
        return;
    }
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    for (const auto& received : secondaryEngine.getAllActionInputRecords()) {
        if (received && received->getAction() == M::VOM_SYNCHRONIZE_UPDATE_VORN_MAP) {
            reply.setAction(M::VOM_SYNCHRONIZE_UPDATE_VORN_MAP);
            copyParameters(*received, reply,
                           {P::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, P::VOMP_SYNC_VORN_MAP_IL_VID,
                            P::VOMP_SYNC_USER_REFERENCE_ID, P::VOMP_SYNC_USER_ONE_TIME_ID,
                            P::VOMP_SYNC_VORN_MAP_SIGNATURE});
        }
    }
    // From here this object owns the core. secondaryEngine stays usable, as only the owning
    // pointer has moved, and the engine can hold the core beyond this call.
    VornCoreRunPort& kept = keep(std::move(secondary));
    engine.setSecondaryVornCore(&kept);
    // For a server that was new, the exchange must have left an identity in the store. Without one
    // there is nothing to link with and nothing to report back.
    if (!linkedIdRecord_) {
        linkedIdRecord_ = memory.findRecord(target.getSpid(), engine.getIndex());
        if (!linkedIdRecord_) {
            unsupported();
        }
    }
    reply.addActionParameter(P::VOMP_REMOTE_VUX, linkedIdRecord_->getSpid(), chars(linkedIdRecord_->getVuxUrl()));
    if (!usePf_ && !useCf_) {
        return;
    }
    identityLinkFactors(idRecord, engine, kept);
}

void VornCoreExObject0::identityLinkFactors(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                            VornCoreRunPort& secondary) {
    VornCoreEnginePort& secondaryEngine = enginePort(secondary);
    VornCoreExObject0& secondaryObject = managementOf(secondaryEngine);
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    // A lock on either side stops the factor step. The secondary's status is reported if it has
    // one, otherwise VORN_RC_LLF for this side.
    if (lfTimeLockActive_ || secondaryObject.isLfTimeLockActive()) {
        secondaryLfStatus_ = secondaryObject.getSecondaryLfStatus();
        if (secondaryLfStatus_ != RC::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(P::VOMP_R_SECONDARY_LF_STATUS, secondaryLfStatus_);
        } else {
            reply.addStatusParameter(P::VO_PROF_LF_STATUS, RC::VORN_RC_LLF);
        }
    } else {
        const auto target = secondaryEngine.getActSecIdRecord();
        if (!target) {
            unsupported();
        }
        // Here the roles are turned round: the other server's identity is the main one and this
        // identity the linked one. It is called on this object, so this object's factor flags
        // apply.
        finishVerifyLocalFactor(*target, secondaryEngine, &idRecord, nullptr, P::VOMP_NONE);
        secondaryLfStatus_ = secondaryObject.getSecondaryLfStatus();
        // The status of the secondary's own object comes first; the status in its last answer is
        // used only if the object has none.
        if (secondaryLfStatus_ != RC::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(P::VOMP_R_SECONDARY_LF_STATUS, secondaryLfStatus_);
        } else {
            const auto answer = secondaryEngine.getActionInputRecord();
            if (answer->isActionParameter(P::VO_PROF_LF_STATUS)) {
                secondaryLfStatus_ = statusOf(*answer, P::VO_PROF_LF_STATUS);
                reply.addStatusParameter(P::VOMP_R_SECONDARY_LF_STATUS, secondaryLfStatus_);
            }
        }
        // With OK or VORN_RC_ALF the factor is verified here as well, and with VORN_RC_KO too
        // unless an initialisation is pending. While ilinkInitLF_ is up the call returns at once,
        // so after OK the postponed initialisation goes ahead.
        if (secondaryLfStatus_ == RC::VORN_RC_OK || secondaryLfStatus_ == RC::VORN_RC_ALF) {
            verifyIdentityLinkLocalFactor(engine, false);
        } else if (ilinkInitLF_) {
            // The flag must go down before the call below, which would otherwise return without a
            // reply. The postponed initialisation and its wait are called off, because the other
            // side did not accept the factor.
            ilinkInitLF_ = false;
            engine.resetAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_INIT);
            if (const auto wait = engine.getWaitingControl()) {
                wait->setWaitingRequest(false);
            }
            verifyIdentityLinkLocalFactor(engine, true);
        } else if (secondaryLfStatus_ == RC::VORN_RC_KO) {
            verifyIdentityLinkLocalFactor(engine, false);
        } else {
            verifyIdentityLinkLocalFactor(engine, true);
        }
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreLocalFactorPort& secondaryLf = secondaryEngine.getLocalFactorMain();
    // Done on every path, so this run also knows of a substitution and of time locks that came
    // about in the secondary.
    lf.copyPersonalFactorSubstitutesComfortFactor(secondaryLf.isPersonalFactorSubstitutesComfortFactor());
    lf.mergeTimeLock(secondaryLf);
}

// The secondary's side of a link, run for the identity its own exchange has found. Without verify
// it only brings the factors up to date; with it, it checks those flagged by setUseFactors and
// keeps the status for getSecondaryLfStatus.
void VornCoreExObject0::secondaryLink(VornCoreEnginePort& engine, bool verify) {
    const auto identity = engine.getActSecIdRecord();
    if (!identity) {
        unsupported();
    }
    const std::int32_t index = findOrCreate(*identity, M::VOM_INIT);
    updateLf(*identity, engine, index);
    if (!verify) {
        return;
    }
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    lf.cleanLocalFactorBufferMultiuse();
    // Cleared first, so that a status from an earlier link cannot be read as the result of this
    // one.
    secondaryLfStatus_ = RC::VORN_RC_UNKNOWN;
    if (usePf_) {
        secondaryLfStatus_ = lf.verifyLocalFactor(*identity, engine, P::VOMP_USE_PERSONAL_FACTOR, true, false);
        const VornLocalFactorIndex factor = lf.getLocalFactorIndexByMethod(P::VOMP_USE_PERSONAL_FACTOR,
                                                                          identity->getSpid());
        if (factor.isFound()) {
            lf.setLocalFactorBufferMultiuse(factor.getLocalFactorIndex());
        }
        reply.addActionParameter(P::VOMP_USE_PERSONAL_FACTOR);
    }
    if (useCf_) {
        secondaryLfStatus_ = lf.verifyLocalFactor(*identity, engine, P::VOMP_USE_COMFORT_FACTOR, true, false);
        // If the personal factor stood in for the comfort factor, it is the personal one that was
        // used, so its index is the one to mark. NONE means there is no factor to mark.
        const std::int32_t marked = lf.isPersonalFactorSubstitutesComfortFactor() ? lf.getPersonalFactorIndex()
                                                                                   : lf.getComfortFactorIndex();
        if (marked != VornLocalFactorIndex::NONE) {
            lf.setLocalFactorBufferMultiuse(marked);
        }
        reply.addActionParameter(P::VOMP_USE_COMFORT_FACTOR);
    }
}

// This side's factor step of a link. With skip the reply says there is nothing to do; otherwise
// the factors are verified, the closing step is postponed, and a success is passed on to the
// secondary. The marks on the buffered factors are taken off in both cases.
void VornCoreExObject0::verifyIdentityLinkLocalFactor(VornCoreEnginePort& engine, bool skip) {
    if (ilinkInitLF_) {
        return;
    }
    const auto identity = engine.getActIdRecord();
    if (!identity) {
        unsupported();
    }
    requirePosition(findMgmt(*identity, M::VOM_VERIFY_LF), *identity);
    VornCoreRunPort* secondary = engine.getSecondaryVornCore();
    if (secondary == nullptr) {
        unsupported();
    }
    VornCoreEnginePort& secondaryEngine = enginePort(*secondary);
    const auto secondaryIdentity = secondaryEngine.getActSecIdRecord();
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    VornCoreActionRecord& reply = engine.getActionOutputRecord();
    if (skip) {
        reply.addStatusParameter(P::VO_PROF_LF_STATUS, RC::VORN_RC_NTD);
    } else {
        RC status = RC::VORN_RC_UNKNOWN;
        if (usePf_) {
            status = lf.verifyLocalFactor(*identity, engine, P::VOMP_USE_PERSONAL_FACTOR, true, false);
        }
        if (useCf_) {
            status = lf.verifyLocalFactor(*identity, engine, P::VOMP_USE_COMFORT_FACTOR, true, false);
        }
        if (status != RC::VORN_RC_UNKNOWN) {
            reply.addStatusParameter(P::VO_PROF_LF_STATUS, status);
        }
        engine.setoType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        // Type and method are changed so that the run goes on with the end of the link, which is
        // postponed under the same name and carried out by identityLinkEnd.
        engine.setoMethod(M::VOM_VORN_IDENTITY_LINK_END);
        engine.setAokPosponedExtObject(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT), M::VOM_VORN_IDENTITY_LINK_END);
        // A secondary that reported OK gets its factor confirmed now that this side has done its
        // own check. With any other status nothing is confirmed there.
        if (secondaryLfStatus_ == RC::VORN_RC_OK && secondaryIdentity) {
            VornCoreLocalFactorPort& secondaryLf = secondaryEngine.getLocalFactorMain();
            if (usePf_) {
                secondaryLf.confirmPersonalFactorSuccess(
                    *secondaryIdentity, secondaryEngine,
                    secondaryLf.getLocalFactorIndexByMethod(P::VOMP_USE_PERSONAL_FACTOR, secondaryIdentity->getSpid()),
                    P::VOMP_NONE);
            }
            if (useCf_) {
                secondaryLf.confirmComfortFactorSuccess(*secondaryIdentity, secondaryEngine, P::VOMP_NONE);
            }
        }
    }
    // Looks in the same order as checkLinkTimeLock, this identity first and then the other one, so
    // that it reaches the factor that was used. It tells whether a factor was found.
    const auto release = [&](VornObjectParameter kind) {
        VornLocalFactorIndex factor = lf.getLocalFactorIndexByMethod(kind, identity->getSpid());
        if (!factor.isFound() && secondaryIdentity) {
            factor = lf.getLocalFactorIndexByMethod(kind, secondaryIdentity->getSpid());
        }
        if (factor.isFound()) {
            lf.resetLocalFactorBufferMultiuse(factor.getLocalFactorIndex());
        }
        return factor.isFound();
    };
    if (usePf_) {
        release(P::VOMP_USE_PERSONAL_FACTOR);
    }
    if (useCf_ && release(P::VOMP_USE_COMFORT_FACTOR)) {
        lf.resetLocalFactorBufferMultiuse(lf.getComfortFactorIndex());
    }
}

void VornCoreExObject0::identityLinkEnd(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                        const KELMARresponse& response) {
    // No response is passed on, so finishCommunication does not run here. Whether the link is
    // complete is decided below, by the part of the response that an identity link carries.
    finishVerifyLocalFactor(idRecord, engine, linkedIdRecord_.get(), nullptr, P::VOMP_NONE);
    if (response.getAok()) {
        if (const auto wait = engine.getWaitingControl()) {
            wait->setWaitingRequest(false);
        }
        engine.setStatusVorn(RC::VORN_RC_OK);
    }
}

// Links a replica with each server the request lists, all over one secondary core. False means
// that the link was not made: either a secondary exchange is already under way, or a server
// failed, in which case the status is on the engine and the servers after it are not asked.
bool VornCoreExObject0::replicaIdentityLink(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool clean) {
    VornCoreRunPort& core = engine.getVornCore();
    if (core.isSecondaryVuxCommunication()) {
        return false;
    }
    if (VornCoreRunPort* registered = engine.getSecondaryVornCore();
        registered != nullptr && registered->isSecondaryVuxCommunication()) {
        return false;
    }
    if (clean) {
        engine.cleanInputAuthVector();
        engine.cleanOutputActionRecord();
    }
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto input = engine.getActionInputRecord();
    Servers servers;
    if (!input->isClearEmpty() && input->isActionParameter(P::VOMP_REPLICA_REMOTE_VUX)) {
        const auto listed = input->getParameters(P::VOMP_REPLICA_REMOTE_VUX);
        for (const auto& parameter : listed) {
            const OptChars spid = parameter->getCharParameterValue();
            // An identity already held brings its own URL, so the entry carries the id alone. The
            // other servers take their URL from the list.
            if (memory.findRecord(spid, engine.getIndex())) {
                VornCoreVuxIdRecord entry;
                entry.setSpid(spid);
                servers.push_back(std::move(entry));
                continue;
            }
            for (const auto& candidate : listed) {
                if (VornCoreMath::isSpidEqual(candidate->getCharParameterValue(), spid)) {
                    VornCoreVuxIdRecord entry;
                    entry.setSpid(candidate->getCharParameterValue());
                    entry.setVuxUrl(text(candidate->getCharParameterSecondaryValue()));
                    servers.push_back(std::move(entry));
                }
            }
        }
    }
    if (servers.empty()) {
        unsupported();
    }
    auto secondary = core.newVornCore();
    VornCoreEnginePort& secondaryEngine = enginePort(*secondary);
    auto request = mgmtRequest(M::VOM_REPLICA_IDENTITY_LINK);
    request->addActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, idRecord.getSpid());
    secondaryEngine.setoType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
    secondaryEngine.setoMethod(M::VOM_REPLICA_IDENTITY_LINK);
    for (const auto& entry : servers) {
        // Set anew for each server, so after the loop the member stands for the last one.
        linkedIdRecord_ = memory.findRecord(entry.getSpid(), engine.getIndex());
        copySxSpids(engine, secondaryEngine);
        // Each server gets its own request list: a home map fetched for one
        // server is never sent to another.
        Records list{std::make_shared<VornCoreActionRecord>(request->duplicate())};
        try {
            if (!linkedIdRecord_) {
                const auto map = getHomeVornMap(entry.getSpid(), entry.getVuxUrl(), idRecord, engine);
                // getHomeVornMap returns null both when no map is needed and when the home server
                // refused. Only the engine's status tells the two apart, so it has to be tested
                // before the map.
                if (engine.getStatusVorn() != RC::VORN_RC_OK) {
                    return false;
                }
                if (map) {
                    list.push_back(map);
                }
                // A server that is new to the user must offer an acceptable address; otherwise the
                // link ends here and the request is not sent to it.
                if (!entry.getVuxUrl() || !ServerUrl::isAcceptable(*entry.getVuxUrl())) {
                    engine.setStatusVorn(RC::VORN_RC_USSP);
                    return false;
                }
                secondaryEngine.setReplicaIdentityLinkInit(true);
                exchange(*secondary, &secondary->getEngine(), *entry.getVuxUrl(), entry.getSpid(), list, 2, false,
                         true);
            } else {
                if (!linkedIdRecord_->getVuxUrl()) {
                    engine.setStatusVorn(RC::VORN_RC_USSP);
                    return false;
                }
                exchange(*secondary, &secondary->getEngine(), *linkedIdRecord_->getVuxUrl(),
                         linkedIdRecord_->getSpid(), list, 0, false, true);
            }
        } catch (const Exception& error) {
            if (!isSecondaryCommunicationError(error)) {
                throw;
            }
            engine.setStatusVorn(RC::VORN_RC_SCE);
            return false;
        }
        engine.addSxSpid(secondaryEngine.getSecSpid());
        if (secondaryEngine.getStatusVorn() != RC::VORN_RC_OK) {
            engine.setStatusVorn(secondaryEngine.getStatusVorn());
            return false;
        }
        // One reply record per server, so the map parameters of different servers do not mix.
        auto reply = std::make_shared<VornCoreActionRecord>();
        for (const auto& received : secondaryEngine.getAllActionInputRecords()) {
            if (received && received->getAction() == M::VOM_SYNCHRONIZE_UPDATE_VORN_MAP) {
                reply->setAction(M::VOM_SYNCHRONIZE_UPDATE_VORN_MAP);
                copyParameters(*received, *reply,
                               {P::VOMP_SYNC_VORN_MAP_REFERENCE_VUX_SPID, P::VOMP_SYNC_VORN_MAP_IL_VID,
                                P::VOMP_SYNC_USER_REFERENCE_ID, P::VOMP_SYNC_VORN_MAP_SIGNATURE});
            }
        }
        engine.addActionOutputRecord(std::move(reply));
    }
    // Reached only when every server has answered OK. On the earlier exits the secondary is
    // released with the call, and the engine is not pointed at it.
    engine.setSecondaryVornCore(&keep(std::move(secondary)));
    return true;
}

// Fetches from the home server the map that lets a new server link the replica. Null means there
// is no map to send, and the engine's status says whether that is a refusal. A map that carries
// VOMP_R_STATUS hands on a refusal in place of a usable map.
std::shared_ptr<VornCoreActionRecord> VornCoreExObject0::getHomeVornMap(const OptChars& spid,
                                                                        const std::optional<std::string>& vuxUrl,
                                                                        VornCoreIdRecord& /*idRecord*/,
                                                                        VornCoreEnginePort& engine) {
    VornCoreLocalFactorPort& lf = engine.getLocalFactorMain();
    if (!lf.isHomeVux() || lf.isMyHomeVux(text(spid))) {
        return nullptr;
    }
    const OptChars homeSpid = lf.getMyHomeVuxSpid();
    auto request = mgmtRequest(M::VOM_SYNCHRONIZE_GET_VORN_MAP);
    request->addActionParameter(P::VOMP_SYNC_VORN_MAP_TARGET_VUX_ID, spid, chars(vuxUrl));
    OptBytes valueK;
    const WipeOnExit wipeK{valueK};
    std::optional<std::string> algorithm;
    auto nested = askHomeServer(engine, request, &valueK, &algorithm);
    VornCoreEnginePort& nestedEngine = enginePort(*nested);
    const RC status = nestedEngine.getStatusVorn();
    // A home server that does not know the user has no map for it. The link goes on without one,
    // and the engine's status is left as it was.
    if (status == RC::VUX_RC_UU) {
        return nullptr;
    }
    if (status == RC::VORN_RC_UI || status == RC::VUX_RC_LI) {
        engine.setStatusVorn(status);
        return nullptr;
    }
    auto map = std::make_shared<VornCoreActionRecord>();
    const auto refuse = [&](RC code) {
        map->setObjectType(EOPTypeName(E::EOP_TYPE_0_VORN_MGMT));
        map->addStatusParameter(P::VOMP_R_STATUS, code);
        return map;
    };
    bool found = false;
    OptBytes valuePK;
    const WipeOnExit wipePK{valuePK};
    // All records are read before anything is decided on the predecessor value, as map, value and
    // status may come in different records. A status other than OK ends the search at once.
    for (const auto& record : nestedEngine.getAllActionInputRecords()) {
        if (!record) {
            continue;
        }
        if (record->isActionParameter(P::VOMP_SYNC_VORN_MAP_VORN_ID)) {
            copyParameters(*record, *map,
                           {P::VOMP_SYNC_VORN_MAP_VORN_ID, P::VOMP_SYNC_VORN_MAP_REPLICA_VID,
                            P::VOMP_SYNC_VORN_MAP_SIGNATURE});
            found = true;
        }
        if (record->isActionParameter(P::VOMP_VSA_VALUE_PK)) {
            valuePK = record->getByteActionParameter(P::VOMP_VSA_VALUE_PK);
        }
        if (record->isActionParameter(P::VOMP_R_STATUS)) {
            const RC refused = statusOf(*record, P::VOMP_R_STATUS);
            if (refused != RC::VORN_RC_OK) {
                return refuse(refused);
            }
        }
    }
    if (!found) {
        // Carries the message of a lost connection on purpose of the check in replicaIdentityLink,
        // which turns it into VORN_RC_SCE and does not pass it on as an error.
        throw NetworkOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
    }
    map->addActionParameter(P::VOMP_SYNC_VORN_MAP_HOME_VUX_SPID, homeSpid);
    if (valuePK) {
        // A predecessor value that cannot be checked (no chain was asked for) fails the check.
        if (!algorithm || !VornCoreMath::isHashEqual(VornCoreMath::getValueK(valuePK, *algorithm), valueK)) {
            return refuse(RC::VORN_RC_ICF);
        }
        // The value is handed to the engine only after its digest has matched the K of this run,
        // which shows that it comes directly before K in the chain.
        engine.setValuePK(valuePK);
    }
    // The nested core would end with this call, so it is kept before the engine is given its
    // pointer.
    engine.setSecondaryVornCore(&keep(std::move(nested)));
    return map;
}

}  // namespace vorn
