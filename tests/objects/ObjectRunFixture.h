/*
 * Lets object code run against a make-believe network and records what it did. A ScriptedRun owns
 * its ScriptedEngine, which holds the input, output, status and identities the objects work on.
 * When an object opens a secondary exchange, the nested run logs a NestedCall in the shared
 * ObjectWorld, takes the next NestedScript for the URL and loads its answer into its own engine.
 * ObjectRunFixture installs the global object handlers and run factory before it makes the run,
 * because an engine takes its object set from those handlers when it is built. WorldMark snapshots
 * taken before and after a call show whether a refused request left any trace.
 */
#pragma once

// A scripted protocol run for the extension objects: a run and an engine
// implementing the core's ports, a table of the other servers that nested
// runs reach (by URL: the records they answer, a status, or the
// secondary-communication failure), a recording workflow and a scripted
// local-factor manager that logs every call. Each run, nested ones included,
// gets a fresh object set, as the engine makes one per run.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/records/VornCoreActionRecord.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/protocol/VornCoreAuthVectorResult.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/records/Serializer.h"
#include "PeerMeetingRoom.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/SleepInterrupt.h"
#include "RecordingWorkflow.h"
#include "ScriptedLocalFactors.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/NetworkOperationException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn::test {

// Short names the object tests use.
namespace shorthand {
using ObjType = EOPTypeName;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
inline const EOPTypeName MGMT{EOPTypeName::EOP_TYPE_0_VORN_MGMT};
// Addresses of the servers of a test.
inline constexpr const char* kA = "https://a.example/VUX/services/R3";
inline constexpr const char* kB = "https://b.example/VUX/services/R3";
inline constexpr const char* kHome = "https://home.example/VUX/services/R3";
}  // namespace shorthand

// Takes plain text that is present; the optional texts of a Param go through
// VornCoreChars::fromUtf8 directly instead.
inline CharArray chars(std::string_view text) { return VornCoreChars::fromUtf8(text); }
// An absent value reads as "(none)", so log lines and NestedCall::spid stay printable. The literal
// text "(none)" would look the same.
inline std::string text(const OptChars& value) { return VornCoreChars::toUtf8(value).value_or("(none)"); }

// One parameter of a scripted action record: name, value, secondary value.
struct Param {
    VornObjectParameter name;
    std::optional<std::string> value = std::nullopt;
    std::optional<std::string> secondary = std::nullopt;
    // Independent of the two texts: action() passes all three values on for each parameter,
    // present or not.
    OptBytes bytes = std::nullopt;
};

// An action record of object type `type` and method `method` with the parameters in order.
inline std::shared_ptr<VornCoreActionRecord> action(EOPTypeName type, VornObjectMethod method,
                                                    std::initializer_list<Param> parameters = {}) {
    auto record = std::make_shared<VornCoreActionRecord>();
    // The two UNKNOWN values mean "leave unset": the setter is skipped, so the record carries no
    // type or method at all. A record with an explicit unknown type therefore cannot be built
    // here.
    if (type != EOPTypeName::EOP_TYPE_UNKNOWN) {
        record->setObjectType(type);
    }
    if (method != VornObjectMethod::VOM_UNKNOWN) {
        record->setAction(method);
    }
    for (const Param& p : parameters) {
        auto parameter = std::make_shared<VornCoreActionParameter>();
        parameter->setParameterName(p.name);
        parameter->setCharParameterValue(VornCoreChars::fromUtf8(p.value));
        parameter->setCharParameterSecondaryValue(VornCoreChars::fromUtf8(p.secondary));
        parameter->setByteParameterValue(p.bytes);
        record->addParameter(std::move(parameter));
    }
    return record;
}

// Stores an object of the type, named when a name is given, in the identity.
inline void addObject(VornCoreIdRecord& identity, EOPTypeName type, std::optional<std::string_view> name = std::nullopt) {
    auto record = std::make_shared<VornCoreExtObjectRecord>();
    // Without a name the setter is not called, so the object is stored nameless. Nothing here
    // looks for an existing object of that name, so two calls with the same name add two objects.
    if (name) {
        record->setObjectName(chars(*name));
    }
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    profile->setExtObjectType(type);
    identity.addExtObjectRecord(std::move(record), std::move(profile));
}

// A request that names no single object: how many stored objects share its
// name, its method and the run status it gets.
struct UnfoundObjectRow {
    const char* name;
    // Goes with a request that matches no single object: 0 copies for a name that is missing, 2 or
    // more for one that is ambiguous.
    int copies;
    VornObjectMethod method;
    VornReturnCode status;
};

// A record of parameters only (no type, no method).
inline std::shared_ptr<VornCoreActionRecord> params(std::initializer_list<Param> parameters) {
    // Both UNKNOWN values make action() skip its type and method setters.
    return action(EOPTypeName::EOP_TYPE_UNKNOWN, VornObjectMethod::VOM_UNKNOWN, parameters);
}

// The names of a record's parameters in order, as wire strings.
inline std::vector<std::string> names(const VornCoreActionRecord& record) {
    std::vector<std::string> out;
    for (const auto& p : record.getParameters()) {
        // A name without a wire value becomes "?" and is not dropped, so positions in the result
        // match positions in the record.
        out.emplace_back(p->getParameterName().getValue().value_or("?"));
    }
    return out;
}

// How one server answers the nested runs sent to it; built with the chained
// setters, e.g. NestedScript().returns(VUX_RC_UU).answers({...}).
struct NestedScript {
    using Records = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    // The server cannot be reached: the nested run raises the secondary-communication failure.
    static NestedScript failing() {
        // The other fields keep their defaults and have no effect: secondaryVuxCommunication()
        // throws as soon as it sees the flag, after it has logged the call.
        NestedScript script;
        script.unreachable = true;
        return script;
    }
    // The code is put into the nested engine before the onExchange hook runs. The exchange itself
    // returns only OK or VUX_RC_UU and turns other codes into VORN_RC_ERR: with
    // returns(VORN_RC_KO) the caller gets VORN_RC_ERR, while the nested engine still reports
    // VORN_RC_KO.
    NestedScript& returns(VornReturnCode code) {
        status = code;
        return *this;
    }
    // The script keeps these records and hands out duplicates at each exchange, so object code
    // that alters an answer does not alter what the next exchange receives.
    NestedScript& answers(Records records) {
        answer = std::move(records);
        return *this;
    }
    // The answer of the wait step that follows (fix code).
    NestedScript& waitAnswers(Records records) {
        // Used only when no rounds are set. This simpler form replaces the input and leaves the
        // run's status and output as they were.
        waitAnswer = std::move(records);
        return *this;
    }
    // The answers of the wait steps that follow, one per wait step (the last
    // one stays); as a real run, each wait step clears what it sent and sets
    // the status "OK". `onWait` runs after each, with its number from 0.
    NestedScript& waitRounds(std::vector<Records> rounds) {
        // With rounds {A, B} the wait steps receive A, B, B and so on. An empty list counts as no
        // rounds, and waitAnswer is used. The member needs this-> because the parameter has the
        // same name.
        this->rounds = std::move(rounds);
        return *this;
    }
    // Takes effect only together with waitRounds(); the plain waitAnswers() path does not call it.
    // Writing "class ScriptedRun" in the parameter introduces the name in the enclosing namespace,
    // as the class is defined further down.
    NestedScript& onWait(std::function<void(class ScriptedRun&, std::int32_t)> call) {
        afterWait = std::move(call);
        return *this;
    }
    // The server's provider; by default the one the run asked for.
    NestedScript& provider(std::string_view spid) {
        // Replaces the requested provider when the nested run looks up or makes its identity. The
        // logged NestedCall and the SX list still show the one that was asked for.
        this->spid = VornCoreChars::fromUtf8(spid);
        return *this;
    }
    // Runs inside the exchange, on the nested run (e.g. the secondary objects' steps).
    NestedScript& onExchange(std::function<void(class ScriptedRun&)> call) {
        // The hook runs after the answer, identity and status are in place and while the run still
        // reports secondary communication. A status it sets replaces the scripted one, because the
        // result is read after it.
        during = std::move(call);
        return *this;
    }

    VornReturnCode status{VornReturnCode::VORN_RC_OK};
    bool unreachable = false;
    Records answer;
    Records waitAnswer;
    OptChars spid;
    // With creation mode 2 the server makes the identity: it joins the store.
    bool createsIdentity = true;
    std::function<void(class ScriptedRun&)> during;
    std::vector<Records> rounds;
    std::function<void(class ScriptedRun&, std::int32_t)> afterWait;
};

// One exchange a nested run made.
struct NestedCall {
    std::string url;
    std::string spid;
    // Duplicates taken at the moment of the call, so later changes to the caller's records do not
    // show here. It also holds empty records, which the engine's output list drops.
    std::vector<VornCoreActionRecord> sent;
    // Stays -1 for a wait step, which fills in only the URL, the sent records and the wait flag.
    std::int32_t mode = -1;
    bool communication = false;
    bool serverMap = false;
    // Whether the caller passed its own engine. If so, that engine received the SX provider;
    // otherwise the nested run's engine did.
    bool calling = false;
    bool wait = false;
};

// What all runs of one test share: the store, the workflow, the servers and
// the local-factor state.
struct ObjectWorld {
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<RecordingWorkflow> workflow = std::make_shared<RecordingWorkflow>();
    // Must stay below store and workflow: members are initialised in declaration order, and this
    // one is built from those two.
    VornCoreEnv env{store, workflow};
    // Each engine copies the index when it is made, while ScriptedRun::getIndex() reads it here.
    // Change it before the run is made, or call fresh() afterwards, so that run and engine agree.
    std::int32_t index = 0;
    // Copied into each run as it is made, so a change here reaches nested runs made later but not
    // the run that already exists. For that one, set the field of the run itself.
    std::int32_t outVersion = 10;
    std::int32_t secondaryOutVersion = 0;
    // Scripts by server URL, used in turn; the last one stays.
    std::map<std::string, std::deque<NestedScript>> servers;
    std::vector<NestedCall> calls;
    // Counts runs made through newVornCore() or the installed factory. The fixture's own run is
    // built directly and does not count, and fresh() leaves the number as it is.
    std::int32_t runsMade = 0;
    LocalFactorScript factors;
    std::vector<std::string> factorLog;
    // The end of the user's display, as every run of the world signalled it.
    std::vector<VornReturnCode> finalSignals;

    // Scripts for one URL are used in order and the last one is kept: with A and B queued, three
    // calls give A, B, B. An unknown URL gives no script, which the exchange treats like an
    // unreachable server. The result is a copy, but its answer records are still shared with the
    // queue.
    std::optional<NestedScript> next(const std::string& url) {
        auto it = servers.find(url);
        if (it == servers.end() || it->second.empty()) {
            return std::nullopt;
        }
        NestedScript script = it->second.front();
        if (it->second.size() > 1) {
            it->second.pop_front();
        }
        return script;
    }
    // Leaves out the wait steps and keeps the order of the calls, so a test can index exchanges
    // without counting the waits between them.
    std::vector<NestedCall> exchanges() const {
        std::vector<NestedCall> out;
        for (const auto& call : calls) {
            if (!call.wait) {
                out.push_back(call);
            }
        }
        return out;
    }
};

// Lets the engine keep a pointer back to its run. Engine members that need the run's definition
// are written below that class.
class ScriptedRun;

// The engine of a scripted run: the run's state as the objects read and change it.
class ScriptedEngine : public VornCoreRunEngine, public VornCoreEnginePort {
public:
    using Records = std::vector<std::shared_ptr<VornCoreActionRecord>>;
    using Pair = std::pair<EOPTypeName, VornObjectMethod>;

    ScriptedEngine(ScriptedRun& core, ObjectWorld& world);

    // --- what tests set and read
    void setInput(Records records) { input_ = std::move(records); }
    // Kept apart from the main input. An exchange fills both lists with the same record pointers,
    // so a change made to a record through one list shows in the other.
    void setSecondaryInput(Records records) { secInput_ = std::move(records); }
    void setSecSpid(OptChars spid) { secSpid_ = std::move(spid); }
    void setActIdRecord(std::shared_ptr<VornCoreIdRecord> record) { actIdRecord_ = std::move(record); }
    void setActSecIdRecord(std::shared_ptr<VornCoreIdRecord> record) { actSecIdRecord_ = std::move(record); }
    void setExtObjectIndex(std::int32_t index) { extObjectIndex_ = index; }
    void setEnforcedDeleteFlag(bool flag) { enforcedDelete_ = flag; }
    // Shows the list as it is, without the side effect of getActionOutputRecord(), which adds a
    // record when there is none.
    const Records& outputs() const { return output_; }
    const std::vector<Pair>& postponed() const { return postponed_; }
    const std::vector<std::shared_ptr<VornCoreAuthVector>>& inputVectors() const { return inputVectors_; }
    const std::vector<VornReturnCode>& finalSignals() const { return finalSignals_; }
    std::vector<std::string> offLineConfirmations;
    bool replicaDelete = false;
    bool replicaIdentityLinkInit = false;
    bool myRevocation = false;
    // Starts true, unlike the flags beside it, so only a call that passes false leaves a visible
    // change.
    bool secondaryUpdate = true;
    OptBytes valueK;
    OptBytes valuePK;
    // Not owned: whoever sets it must keep that run alive while it is used.
    VornCoreRunPort* primaryCore = nullptr;
    // Empties what belongs to one exchange. Status, identities, input vectors, SX providers and
    // postponed methods stay, since they belong to the whole run.
    void clearExchange() {
        input_.clear();
        secInput_.clear();
        output_.clear();
    }

    // --- both facets
    VornReturnCode getStatusVorn() const override { return status_.value_or(VornReturnCode::VORN_RC_UNKNOWN); }
    void setStatusVorn(VornReturnCode code) override { status_ = code; }
    // Written twice on purpose: a nested run's own list goes away with the run, while the world's
    // list still shows its signal after it is destroyed.
    void setFinalGuiSignals(VornReturnCode code) override {
        finalSignals_.push_back(code);
        world_->finalSignals.push_back(code);
    }
    void setAsked() override { asked_ = true; }
    OptChars getSpid() const override { return spid_; }
    std::int32_t getIndex() const override { return index_; }
    std::shared_ptr<VornCoreIdRecord> getActIdRecord() const override { return actIdRecord_; }
    std::shared_ptr<VornCoreIdRecord> getActSecIdRecord() const override { return actSecIdRecord_; }
    EOPTypeName getoType() const override { return oType_; }
    std::shared_ptr<VornCoreWaitControlRecord> getWaitingControl() const override { return wait_; }
    void setWaitingControl(std::shared_ptr<VornCoreWaitControlRecord> record) override { wait_ = std::move(record); }
    void addActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) override {
        // Null and empty records are dropped here. setActionOutputRecord() has no such filter and
        // stores what it is given.
        if (record && !record->isClearEmpty()) {
            output_.push_back(std::move(record));
        }
    }
    Records getAllActionInputRecords() const override { return input_; }
    void cleanInputAuthVector() override { inputVectors_.clear(); }
    std::vector<CharArray> getSxSpid() const override { return sxSpid_; }
    // An absent provider is ignored. Repeats are kept, so the list shows how often a provider was
    // contacted.
    void addSxSpid(const OptChars& spid) override {
        if (spid) {
            sxSpid_.push_back(*spid);
        }
    }
    VornCoreRunPort* getSecondaryVornCore() const override { return secondaryCore_; }
    VornCoreLocalFactorPort& getLocalFactorMain() override { return *localFactors_; }
    VornCoreExtObjectPort& getExtObjects() override { return *objects_; }

    // --- the engine services of the objects
    VornCoreMemory& getCoreMemory() override;
    VornCoreRunPort& getVornCore() const override;
    void setSpid(const OptChars& spid) override { spid_ = spid; }
    const OptChars& getSecSpid() const override { return secSpid_; }
    std::int32_t getExtObjectIndex() const override { return extObjectIndex_; }
    VornObjectMethod getoMethod() const override { return oMethod_; }
    void setoMethod(VornObjectMethod method) override { oMethod_ = method; }
    void setoType(EOPTypeName type) override { oType_ = type; }
    bool isAsked() const override { return asked_; }
    bool isEnforcedDelete() const override { return enforcedDelete_; }
    void setSecondaryVornCore(VornCoreRunPort* core) override { secondaryCore_ = core; }
    void setPrimaryVornCore(VornCoreRunPort* core) override { primaryCore = core; }
    void setReplicaIdentityLinkInit(bool flag) override { replicaIdentityLinkInit = flag; }
    void setReplicaDelete(bool flag) override { replicaDelete = flag; }
    void setMyRevocation(bool flag) override { myRevocation = flag; }
    void setSecondaryUpdate(bool flag) override { secondaryUpdate = flag; }
    void setValueK(const OptBytes& value) override { valueK = value; }
    void setValuePK(const OptBytes& value) override { valuePK = value; }
    // With no input, or a null first record, the caller gets a fresh empty record that is not put
    // into the list. Changes made to that one are lost.
    std::shared_ptr<VornCoreActionRecord> getActionInputRecord() const override {
        return input_.empty() || !input_.front() ? std::make_shared<VornCoreActionRecord>() : input_.front();
    }
    void addActionInputRecord(std::shared_ptr<VornCoreActionRecord> record) override {
        input_.push_back(std::move(record));
    }
    // Replaces the whole input list, whereas addActionInputRecord() appends to it.
    void setActionInputRecord(std::shared_ptr<VornCoreActionRecord> record) override {
        input_.clear();
        input_.push_back(std::move(record));
    }
    const Records& getAllSecActionInputRecords() const override { return secInput_; }
    // Creates the reply record on first use, so even a plain read can leave an empty record in the
    // list; mark() skips those. The reference refers to the first record and must not be used
    // after the output has been cleared or replaced, unless something else still holds that
    // record.
    VornCoreActionRecord& getActionOutputRecord() override {
        if (output_.empty()) {
            output_.push_back(std::make_shared<VornCoreActionRecord>());
        }
        return *output_.front();
    }
    void setActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) override {
        output_.clear();
        output_.push_back(std::move(record));
    }
    void cleanOutputActionRecord() override { output_.clear(); }
    void addInputAuthVector(std::shared_ptr<VornCoreAuthVector> entry) override {
        inputVectors_.push_back(std::move(entry));
    }
    // Acts as an ordered set: a pair already present is not added again and keeps its first
    // position. Postponing A, B, A leaves A, B.
    void setAokPostponedExtObject(EOPTypeName type, VornObjectMethod method) override {
        for (const auto& pair : postponed_) {
            if (pair.first == type && pair.second == method) {
                return;
            }
        }
        postponed_.emplace_back(type, method);
    }
    void resetAokPostponedExtObject(EOPTypeName type, VornObjectMethod method) override {
        // Both type and method must match, so other methods postponed for the same type remain.
        // Removing a pair that is not there changes nothing.
        std::erase_if(postponed_, [&](const Pair& p) { return p.first == type && p.second == method; });
    }
    // --- the local link's anti-attack items, one line each: "out VPO/LocalLinkK <hex> 10",
    // "ref ...", "remove VPO/LocalLinkK 10".
    std::vector<std::string> antiAttack;
    // The server's verdicts by item name; absent items have none.
    std::map<std::string, bool> verdicts;
    VornReturnCode lfReferenceStatus{VornReturnCode::VORN_RC_UNKNOWN};
    bool replicaRfSync = false;
    // Writes two digits per byte, high half first: 0xA1 gives 10 and 1, so "a1". Present but empty
    // bytes give an empty string, while absent bytes give "(none)", so log lines keep the two
    // apart.
    static std::string hex(const OptBytes& bytes) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (const auto b : bytes.value_or(Bytes{})) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return bytes ? out : "(none)";
    }
    // Only logs the request; no value is computed or stored in the identity. The identity argument
    // is ignored, so the line does not tell which identity was meant.
    void prepareLocalLinkAntiAttack(const VornCoreIdRecord*, const OptBytes& value, AuthVectorType type,
                                    std::int32_t version) override {
        antiAttack.push_back("out " + std::string(type.getValue().value_or("?")) + " " + hex(value) + " " +
                             std::to_string(version));
    }
    void prepareLocalLinkAntiAttackReference(const VornCoreIdRecord*, const OptBytes& value, AuthVectorType type,
                                             std::int32_t version) override {
        antiAttack.push_back("ref " + std::string(type.getValue().value_or("?")) + " " + hex(value) + " " +
                             std::to_string(version));
    }
    void removeLocalLinkAntiAttackReference(AuthVectorType type, std::int32_t version) override {
        antiAttack.push_back("remove " + std::string(type.getValue().value_or("?")) + " " + std::to_string(version));
    }
    // Three outcomes: no entry in the table gives null, true gives a success and false a failure.
    // Objects can thus be tested for "the server said nothing" apart from "the server refused".
    // Each call builds a new result, so changing one does not affect the table.
    std::shared_ptr<VornCoreAuthVectorResult> getAuthVectorResultItem(AuthVectorType type) const override {
        const auto it = verdicts.find(std::string(type.getValue().value_or("?")));
        if (it == verdicts.end()) {
            return nullptr;
        }
        auto result = std::make_shared<VornCoreAuthVectorResult>();
        result->setIndex(type);
        if (it->second) {
            result->setSuccess();
        } else {
            result->setFailure();
        }
        return result;
    }
    void setLfReferenceStatus(VornReturnCode code) override { lfReferenceStatus = code; }
    VornReturnCode getLfReferenceStatus() const override { return lfReferenceStatus; }
    // The objects' updates and synchronisations the link asked for: "update sp", "synchronize sp".
    std::vector<std::string> objectCalls;
    void doUpdateAllObjects(VornCoreIdRecord& record, VornCoreLocalLink*, bool, bool) override {
        objectCalls.push_back("update " + text(record.getSpid()));
        // With a status set, the update also reports it in the first output record, making that
        // record if needed. Without one, the call leaves just its log line.
        if (objectUpdateStatus) {
            getActionOutputRecord().addStatusParameter(VornObjectParameter::VOMP_SYNC_LF_STATUS, *objectUpdateStatus);
        }
    }
    // The local-factor status the objects' update reports in the output, when set.
    std::optional<VornReturnCode> objectUpdateStatus;
    void doSynchronizeAllObjects(VornCoreIdRecord& record, VornCoreLocalLink*) override {
        objectCalls.push_back("synchronize " + text(record.getSpid()));
    }
    void setReplicaRfSync(bool flag) override { replicaRfSync = flag; }

    // Logs into the same list as the failure variant, so a test sees the order in which
    // confirmations and failures came.
    void confirmOffLineAuthReference(VornCoreIdRecord& record) override {
        offLineConfirmations.push_back("confirm " + text(record.getSpid()));
    }
    void confirmOffLineAuthReferenceFailure(VornCoreIdRecord& record) override {
        offLineConfirmations.push_back("failure " + text(record.getSpid()));
    }

    // --- the run engine's own steps: not part of an object test
    void setEnforcedDelete(bool flag) override { enforcedDelete_ = flag; }
    void resetAsked() override { asked_ = false; }
    void setVornCommunication(bool) override {}
    OptChars getSpidLf() const override { return spid_; }
    void cleanActionParameters() override { clearExchange(); }
    Records getAllActionOutputRecords() const override { return output_; }
    std::optional<std::string> getHomeVuxGuiUrl() override { return std::nullopt; }
    // From here to sxwr() the protocol steps hand over to unsupported() and build no message. That
    // call must not return, since no return value follows it in the steps that promise a Request.
    Request ii1(const KELMARresponse&, bool, bool) override { unsupported(); }
    Request ii2(const KELMARresponse&, bool) override { unsupported(); }
    Request ii3(const KELMARresponse&, bool) override { unsupported(); }
    Request ri1(const KELMARresponse&) override { unsupported(); }
    Request ri2(const KELMARresponse&) override { unsupported(); }
    void ri3(const KELMARresponse&) override { unsupported(); }
    Request iu1(const KELMARresponse&) override { unsupported(); }
    Request iu2(const KELMARresponse&) override { unsupported(); }
    Request ic1(const KELMARresponse&) override { unsupported(); }
    Request ic2(const KELMARresponse&) override { unsupported(); }
    Request ic3(const KELMARresponse&) override { unsupported(); }
    Request rc1(const KELMARresponse&) override { unsupported(); }
    Request ie1(const KELMARresponse&) override { unsupported(); }
    Request ie2(const KELMARresponse&) override { unsupported(); }
    void aok(const KELMARresponse&) override { unsupported(); }
    Request xu1(const KELMARresponse&) override { unsupported(); }
    Request xu2(const KELMARresponse&, bool) override { unsupported(); }
    Request xuw(const KELMARresponse&) override { unsupported(); }
    Request xuwr(const KELMARresponse&) override { unsupported(); }
    Request sx1r(const KELMARresponse&) override { unsupported(); }
    Request sx2r(const KELMARresponse&, bool) override { unsupported(); }
    void sx3r(const KELMARresponse&) override { unsupported(); }
    Request sxw(const KELMARresponse&) override { unsupported(); }
    void sxwr(const KELMARresponse&) override { unsupported(); }

private:
    // Not owned. The run owns this engine, so the pointer is good for as long as the run stays at
    // its address.
    ScriptedRun* core_;
    ObjectWorld* world_;
    std::int32_t index_;
    std::unique_ptr<VornCoreLocalFactorPort> localFactors_;
    std::unique_ptr<VornCoreExtObjectPort> objects_;
    std::optional<VornReturnCode> status_;
    OptChars spid_;
    OptChars secSpid_;
    std::shared_ptr<VornCoreIdRecord> actIdRecord_;
    std::shared_ptr<VornCoreIdRecord> actSecIdRecord_;
    std::int32_t extObjectIndex_ = 0;
    VornObjectMethod oMethod_{VornObjectMethod::VOM_UNKNOWN};
    EOPTypeName oType_{EOPTypeName::EOP_TYPE_UNKNOWN};
    bool asked_ = false;
    bool enforcedDelete_ = false;
    std::shared_ptr<VornCoreWaitControlRecord> wait_;
    Records input_;
    Records secInput_;
    Records output_;
    std::vector<Pair> postponed_;
    std::vector<std::shared_ptr<VornCoreAuthVector>> inputVectors_;
    std::vector<CharArray> sxSpid_;
    // Not owned either, and null until an object registers its nested run. The object that made
    // the nested run decides how long it lives.
    VornCoreRunPort* secondaryCore_ = nullptr;
    std::vector<VornReturnCode> finalSignals_;
};

// A run over the world: its values are set by the test; nested runs are
// scripted runs of the same world, and their exchanges follow the servers' table.
class ScriptedRun : public VornCoreRunPort {
public:
    explicit ScriptedRun(ObjectWorld& world)
        : outVersion(world.outVersion), secondaryOutVersion(world.secondaryOutVersion), world_(world),
          memory_(*world.store) {
        // Made in the body, when memory_ and the other members already exist. engine_ is still
        // null until make_unique returns, so neither the engine's constructor nor anything it
        // builds may call engine() on this run.
        engine_ = std::make_unique<ScriptedEngine>(*this, world);
    }

    ScriptedEngine& engine() { return *engine_; }

    // --- values the test sets
    std::int32_t outVersion;
    std::int32_t secondaryOutVersion;
    // The three default keys share no byte, so a logged value shows its source: "a1a2a3" is
    // authId, "b1b2" is authId2 and "c1c2c3c4" is secAuthKey.
    OptBytes authId = Bytes{0xA1, 0xA2, 0xA3};
    OptBytes authId2 = Bytes{0xB1, 0xB2};
    OptBytes secAuthKey = Bytes{0xC1, 0xC2, 0xC3, 0xC4};
    std::optional<std::string> guiControl;
    // An exchange overwrites this with the URL it reached and does not put it back, so afterwards
    // a nested run reports the server it talked to.
    std::optional<std::string> vuxUrl = std::string("https://source.example/VUX/services/R3");
    bool directInit = false;
    // True while an exchange is being answered, including the onExchange hook, and set back to
    // false before the exchange returns.
    bool secondary = false;
    OptChars updatedLfSpid;
    std::int32_t localFactorUpdates = 0;

    // --- VornCoreRunPort
    std::int32_t getIndex() const override { return world_.index; }
    VornCoreMemory& getMemory() override { return memory_; }
    VornCoreStoreEnv& getStore() override { return *world_.store; }
    VornCoreIOEnv& getIO() override { return *world_.workflow; }
    const VornCoreEnv& getVornCoreEnv() const override { return world_.env; }
    const std::shared_ptr<VornSender>& getR5Sender() const override { return sender_; }
    VornCoreRunEngine& getEngine() override { return *engine_; }
    std::int32_t getOutVersion() const override { return outVersion; }
    std::int32_t getSecondaryOutVersion() const override { return secondaryOutVersion; }
    const OptBytes& getAuthId() const override { return authId; }
    const OptBytes& getAuthId2() const override { return authId2; }
    VornInputType getInputType() const override { return VornInputType::VORN_INP_TYPE_UNKNOWN; }
    const std::optional<std::string>& getGuiControl() const override { return guiControl; }
    const std::optional<std::string>& getVuxUrl() const override { return vuxUrl; }
    const OptBytes& getBindingKey() const override { return none_; }
    const OptBytes& getTlsBindingCert() const override { return none_; }
    const OptBytes& getTlsR3BindingCert() const override { return none_; }
    const OptChars& getVornReturnName() const override { return noName_; }
    bool wasDirectInit() const override { return directInit; }
    bool isSecondaryVuxCommunication() const override { return secondary; }
    void setAuthKey(const OptBytes&) override {}
    // The name is discarded: the matching getter refers to noName_, which nothing writes, so it
    // reads as absent even after a call here.
    void setVornReturnName(const OptChars&) override {}
    void setEnforcedHomeVux(bool) override {}
    const OptBytes& getSecAuthKey() const override { return secAuthKey; }
    void setSecAuthKey(const OptBytes& key) override { secAuthKey = key; }
    const OptChars& getSecondaryVornReturnName() const override { return noName_; }
    void setSecondaryVornReturnName(const OptChars&) override {}
    void setUpdatedLfSpid(const OptChars& spId) override { updatedLfSpid = spId; }
    const OptChars& getUpdatedLfSync() const override { return noName_; }
    const OptChars& getRevokeOrigineVux() const override { return noName_; }
    void setRevokeOrigineVux(const OptChars&) override {}
    void addSxSpid(const OptChars& spId) override { engine_->addSxSpid(spId); }
    void stamp(KELMARrequest&) const override {}
    // Direct requests fail like a broken network. The scripted way to another server is
    // secondaryVuxCommunication().
    std::shared_ptr<KELMARresponse> doRequestVUX(const KELMARrequest&) override { throw NetworkOperationException(); }
    std::shared_ptr<KELMARresponse> doRequestTheVUX(const KELMARrequest&, const std::string&) override {
        throw NetworkOperationException();
    }
    bool isVORN2Ready() override { return false; }
    void doRequestVORN2Async(const LocalRequestType&) override {}
    // Returns at once, so loops that wait between attempts run through without real delay.
    void waitDelay(std::int64_t) override {}
    SleepInterrupt* getSleepInterrupt() override { return &interrupt; }
    // The run's wake-up; a test raises it as a cancel would.
    SleepInterrupt interrupt;
    // The nested run shares the world, so its exchanges land in the same call list and store.
    // Values changed on this run, such as outVersion or authId, are not passed on; the new run
    // starts from the world's versions and the defaults.
    std::unique_ptr<VornCoreRunPort> newVornCore() override {
        ++world_.runsMade;
        return std::make_unique<ScriptedRun>(world_);
    }

    // Runs on the nested run, not on the calling one. It logs the call, finds the script, picks or
    // makes the identity, loads the answer and status, and then lets the hook act. The caller
    // reads the outcome from the returned status and from this run's engine.
    VornReturnCode secondaryVuxCommunication(VornCoreRunEngine* callingEngine, const std::string& url,
                                             const OptChars& spId, const ActionRecords* actions,
                                             std::int32_t creationMode, bool communication,
                                             bool serverMap) override {
        engine_->setAsked();
        NestedCall call;
        call.url = url;
        call.spid = text(spId);
        call.mode = creationMode;
        call.communication = communication;
        call.serverMap = serverMap;
        call.calling = callingEngine != nullptr;
        // Clears the lists before the new records are copied in. For that reason actions must not
        // point at this engine's own lists, which would be empty by the time they are read.
        engine_->clearExchange();
        if (actions) {
            for (const auto& record : *actions) {
                // Two separate duplicates are made, one for the log and one for the engine, so
                // objects that change the output do not change the log.
                call.sent.push_back(record->duplicate());
                engine_->addActionOutputRecord(std::make_shared<VornCoreActionRecord>(record->duplicate()));
            }
        }
        // Logged before the script is looked up, so an attempt to reach a failing server still
        // appears in the list.
        world_.calls.push_back(call);
        // The SX provider is noted before the server can fail, so a provider that could not be
        // reached is listed as well.
        if (callingEngine) {
            callingEngine->addSxSpid(spId);
        } else {
            addSxSpid(spId);
        }
        const auto script = world_.next(url);
        // A URL without a script fails in the same way as one marked unreachable, so a test must
        // register each server it expects to answer. At this point the request is in the output,
        // but status, URL and secondary identity are still unchanged.
        if (!script || script->unreachable) {
            throw NetworkOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
        }
        secondary = true;
        vuxUrl = url;
        const OptChars provider = script->spid ? script->spid : spId;
        engine_->setSecSpid(provider);
        auto identity = memory_.findRecord(provider, world_.index);
        // Mode 2 is the one that lets the server create an identity, and only when the store has
        // none for this provider and slot. The new record joins the store, so later runs find it.
        if (!identity && creationMode == 2 && script->createsIdentity) {
            identity = VornCoreIdRecord::newIdRecord();
            identity->setSpid(provider);
            identity->setIndex(world_.index);
            identity->setVuxUrl(url);
            identity->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
            memory_.addRecord(identity);
        }
        // Still without an identity, the objects get a temporary one with just provider and URL.
        // It is not added to the store, so looking up an unknown provider leaves the store as it
        // was.
        if (!identity) {
            identity = VornCoreIdRecord::newIdRecord();
            identity->setSpid(provider);
            identity->setVuxUrl(url);
        }
        engine_->setActSecIdRecord(identity);
        ActionRecords answer;
        // Duplicated because the script may serve again: the last one in the queue answers all
        // further calls to its URL.
        for (const auto& record : script->answer) {
            answer.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
        engine_->setInput(answer);
        engine_->setSecondaryInput(answer);
        engine_->setStatusVorn(script->status);
        // Prepares the wait steps that may follow. Each exchange replaces the rounds, hook and
        // counter, so nothing is left over from an earlier one.
        waitAnswer_ = script->waitAnswer;
        rounds_.assign(script->rounds.begin(), script->rounds.end());
        afterWait_ = script->afterWait;
        waitCount_ = 0;
        if (script->during) {
            script->during(*this);
        }
        secondary = false;
        // Read again after the hook, which may have changed it. If the script says OK and the hook
        // sets VORN_RC_KO, the caller gets VORN_RC_ERR.
        const VornReturnCode status = engine_->getStatusVorn();
        return status == VornReturnCode::VORN_RC_OK || status == VornReturnCode::VUX_RC_UU
                   ? status
                   : VornReturnCode(VornReturnCode::VORN_RC_ERR);
    }
    // Looks up no script: it uses what the last exchange on this run prepared, and the URL is only
    // logged. What counts as sent is the engine's output at this moment.
    void secondaryVuxWaitServiceCall(const std::string& url) override {
        NestedCall call;
        call.url = url;
        call.wait = true;
        for (const auto& record : engine_->outputs()) {
            call.sent.push_back(record->duplicate());
        }
        world_.calls.push_back(call);
        if (!rounds_.empty()) {
            // A copy, because the front may be popped before the records are used.
            const ActionRecords round = rounds_.front();
            // The last round is never removed, so a caller that polls longer than scripted keeps
            // getting the final answer.
            if (rounds_.size() > 1) {
                rounds_.pop_front();
            }
            ActionRecords answer;
            for (const auto& record : round) {
                answer.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
            }
            // Clears the output as well, so a record sent in this step is not sent again in the
            // next. The secondary input is left empty, since only the main input is filled
            // afterwards.
            engine_->clearExchange();
            engine_->setInput(answer);
            engine_->setStatusVorn(VornReturnCode::VORN_RC_OK);
            if (afterWait_) {
                // Runs before the counter goes up, so the first wait step passes 0. A status set
                // here stays in force, because the OK was set before it.
                afterWait_(*this, waitCount_);
            }
            ++waitCount_;
            return;
        }
        ActionRecords answer;
        for (const auto& record : waitAnswer_) {
            answer.push_back(std::make_shared<VornCoreActionRecord>(record->duplicate()));
        }
        engine_->setInput(answer);
    }
    void doUpdateLocalFactor(const std::shared_ptr<VornCoreIdRecord>&) override { ++localFactorUpdates; }
    void waitingError(const KELMARresponse&) override {}
    VornReturnCode processException(const std::exception&) override { return VornReturnCode::VORN_RC_KO; }

private:
    ObjectWorld& world_;
    // Works on the world's store, so runs of one world see each other's records. The world must
    // outlive its runs.
    VornCoreMemory memory_;
    std::shared_ptr<VornSender> sender_;
    std::unique_ptr<ScriptedEngine> engine_;
    std::vector<std::shared_ptr<VornCoreActionRecord>> waitAnswer_;
    std::deque<std::vector<std::shared_ptr<VornCoreActionRecord>>> rounds_;
    std::function<void(ScriptedRun&, std::int32_t)> afterWait_;
    std::int32_t waitCount_ = 0;
    // The getters return const references and need an object that outlives the call. These two
    // stay empty and stand for "no value".
    OptBytes none_;
    OptChars noName_;
};

// Takes the object port from the handlers installed at this moment, so the object set must be
// installed before any run is made. The local-factor manager gets the world's script and log,
// which lets calls from nested runs appear in one log.
inline ScriptedEngine::ScriptedEngine(ScriptedRun& core, ObjectWorld& world)
    : core_(&core), world_(&world), index_(world.index),
      localFactors_(std::make_unique<ScriptedLocalFactors>(core, world.factors, world.factorLog)),
      objects_(VornCoreExtObjectHandlers::get()->newObjectPort()) {}

inline VornCoreMemory& ScriptedEngine::getCoreMemory() { return core_->getMemory(); }

// What a run has sent and stored so far, to see that a refusal changed none of it.
struct WorldMark {
    std::size_t calls = 0;
    std::int32_t runs = 0;
    // One list of lines for each output record that is not empty, so a failed comparison shows
    // which parameter appeared.
    std::vector<std::vector<std::string>> replies;
    std::size_t postponed = 0;
    std::vector<std::string> antiAttack;
    std::vector<std::string> objectCalls;
    std::vector<std::string> factorCalls;
    std::vector<std::string> stored;
    std::int32_t saves = 0;

    // Compares all fields at once. The fixture's checks compare them one by one instead, so that a
    // failure names the part that changed.
    bool operator==(const WorldMark&) const = default;
};

// Where two written forms of the store part: the first record that differs, around its first difference.
inline std::string storeChange(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    if (before.size() != after.size()) {
        return std::to_string(before.size()) + " records, then " + std::to_string(after.size());
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& a = before[i];
        const std::string& b = after[i];
        if (a != b) {
            std::size_t at = 0;
            // Stops at the end of the shorter text, so when one record is the beginning of the
            // other, the difference is placed where the shorter one ends.
            while (at < a.size() && at < b.size() && a[at] == b[at]) {
                ++at;
            }
            // Starts up to 40 characters before the difference: at 50 the excerpt begins at 10, at
            // 12 it begins at 0. The start never lies beyond either text, so substr() cannot
            // throw.
            const std::size_t from = at > 40 ? at - 40 : 0;
            return "record " + std::to_string(i) + ": ..." + a.substr(from, 120) + " became ..." + b.substr(from, 120);
        }
    }
    return "";
}

// Every record of the store in its written form.
inline std::vector<std::string> storedForm(VornCoreStoreEnv& store) {
    std::vector<std::string> out;
    const auto add = [&out](const char* kind, const Mapable& record) {
        // A record that cannot be serialised becomes a line with its error text. The snapshot
        // still covers the other records, and the number of lines still matches the number of
        // records.
        try {
            out.push_back(std::string(kind) + " " + Serializer::serialize(record));
        } catch (const std::exception& error) {
            out.push_back(std::string(kind) + " (not writable: " + error.what() + ")");
        }
    };
    // Records are listed in the store's own order, so a changed order counts as a change of the
    // store.
    for (const auto& record : store.getMemory()) {
        add("identity", *record);
    }
    for (const auto& record : store.getLf()) {
        add("factor", *record);
    }
    for (const auto& record : store.getEvent()) {
        add("event", *record);
    }
    for (const auto& record : store.getBrowserControl()) {
        add("control", *record);
    }
    return out;
}
inline VornCoreRunPort& ScriptedEngine::getVornCore() const { return *core_; }

// Expects the core's unsupported-feature error from the call.
template <class Call>
void expectUnsupported(Call&& call) {
    try {
        call();
        // Does not end the test by default, so callers go on to check what the call left behind.
        // An exception of another type is not caught here and reaches the test.
        ADD_FAILURE() << "no error";
    } catch (const UnsupportedOperationException& error) {
        EXPECT_TRUE(error.hasMessage(CoreErrors::UNSUPPORTED_FEATURE)) << error.what();
    }
}

// The base of object tests: installs the object set and a run factory over the
// world, makes the run under test and restores what it replaced.
class ObjectRunFixture : public ::testing::Test {
protected:
    ObjectRunFixture() {
        // Saved before install() replaces them, so the destructor can put back what was there and
        // tests that run later are not affected.
        previousHandlers_ = VornCoreExtObjectHandlers::ref.get();
        previousRuns_ = VornCoreRunPort::ref.get();
        VornCoreExtObjectSet::install();
        VornCoreRunPort::ref.set(std::make_shared<const Runs>(world));
        // Comes last: the engine inside takes its object port from the handlers installed above.
        run = std::make_unique<ScriptedRun>(world);
    }
    ~ObjectRunFixture() override {
        // The run goes first, while the handlers its objects came from are still installed. The
        // factory also holds a reference to world, so it must be out of the global slot before
        // world is destroyed.
        run.reset();
        VornCoreExtObjectHandlers::ref.set(previousHandlers_);
        VornCoreRunPort::ref.set(previousRuns_);
    }

    // A new run over an empty store, for the next row of a table.
    void fresh() {
        // References taken earlier from engine(), objects() or reply() are invalid after this.
        // Some of the world stays, such as the factors script, runsMade, the index and the
        // versions, so a table row that changes those affects the rows after it.
        run.reset();
        world.store->getMemory().clear();
        world.store->getEvent().clear();
        world.store->getBrowserControl().clear();
        world.workflow->browserControls.clear();
        world.workflow->withdrawnControls.clear();
        world.calls.clear();
        world.servers.clear();
        world.factorLog.clear();
        world.workflow->dialogs.clear();
        world.workflow->sms.clear();
        world.workflow->replicaDialogs.clear();
        world.workflow->codes.clear();
        world.workflow->recallSettings.clear();
        world.workflow->localCommunicationsFinished = 0;
        world.workflow->storyQuestions = 0;
        world.workflow->otherCodeWaits.clear();
        world.finalSignals.clear();
        run = std::make_unique<ScriptedRun>(world);
    }

    ScriptedEngine& engine() { return run->engine(); }
    VornCoreExtObjectSet& objects() { return VornCoreExtObjectSet::of(engine().getExtObjects()); }
    VornCoreMgmtObject& mgmt() { return objects().management(); }
    RecordingWorkflow& workflow() { return *world.workflow; }
    LocalFactorScript& factors() { return world.factors; }
    const std::vector<std::string>& factorLog() const { return world.factorLog; }

    // An identity of the slot at a server, stored in the store.
    std::shared_ptr<VornCoreIdRecord> identity(std::string_view spid, std::optional<std::string> url,
                                               IdRecordStatusType status = IdRecordStatusType::ID_RECORD_STATUS_ON) {
        // Added straight to the store's list without a check for an existing identity of the same
        // provider, which lets a test set up duplicates. The returned record is the stored one, so
        // changing it changes the store.
        auto record = VornCoreIdRecord::newIdRecord();
        record->setSpid(chars(spid));
        record->setVuxUrl(std::move(url));
        record->setIndex(world.index);
        record->setIdStatus(status);
        world.store->getMemory().push_back(record);
        return record;
    }
    // The run's own identity: stored, and the engine's current identity.
    std::shared_ptr<VornCoreIdRecord> runIdentity(std::string_view spid = "sp.source") {
        // The URL is copied from the run now, so set run->vuxUrl beforehand if the test needs
        // another. The engine's provider is set from the same record, which keeps the two in
        // agreement.
        auto record = identity(spid, run->vuxUrl);
        engine().setActIdRecord(record);
        engine().setSpid(record->getSpid());
        return record;
    }
    // Replaces the earlier input and does not add to it.
    void request(std::vector<std::shared_ptr<VornCoreActionRecord>> records) { engine().setInput(std::move(records)); }
    // Appends to the queue of that URL: two calls for kB script its first and second exchange, and
    // the second script then stays.
    void server(const std::string& url, NestedScript script) { world.servers[url].push_back(std::move(script)); }
    // The run's reply record (the engine's first output record).
    VornCoreActionRecord& reply() { return engine().getActionOutputRecord(); }
    // Needs the whole line to match exactly, and does not tell how often it was logged.
    bool logged(const std::string& line) const {
        for (const auto& entry : world.factorLog) {
            if (entry == line) {
                return true;
            }
        }
        return false;
    }

    WorldMark mark() {
        WorldMark m;
        m.calls = world.calls.size();
        m.runs = world.runsMade;
        for (const auto& record : engine().outputs()) {
            // Skips records without content, so an earlier call of reply(), which may create one,
            // does not look like something the tested code sent.
            if (!record->isClearEmpty()) {
                m.replies.push_back(PeerMeetingRoom::lines(*record));
            }
        }
        m.postponed = engine().postponed().size();
        m.antiAttack = engine().antiAttack;
        m.objectCalls = engine().objectCalls;
        for (const std::string& line : world.factorLog) {
            // The manager's check of received records' versions changes nothing.
            if (!line.starts_with("verifyVornVersion ")) {
                m.factorCalls.push_back(line);
            }
        }
        m.stored = storedForm(*world.store);
        m.saves = world.store->getSyncCount();
        return m;
    }
    // Expects the core's unsupported-feature error from the call, and that
    // the call sent nothing before it: no nested exchange or run, no reply
    // parameter, no anti-copy value.
    template <class Call>
    void expectRefusedBeforeSending(Call&& call) {
        // Taken before the call, so what the test set up earlier, including earlier exchanges,
        // does not count against it.
        const WorldMark before = mark();
        expectUnsupported(std::forward<Call>(call));
        expectNothingSentSince(before);
    }
    // The same, and the call stored nothing either: the store's records as
    // they were, no save, no object update, nothing put off to the
    // acknowledgement, no change asked of the local-factor manager.
    template <class Call>
    void expectRefusedBeforeAnything(Call&& call) {
        const WorldMark before = mark();
        expectUnsupported(std::forward<Call>(call));
        expectNothingSentSince(before);
        const WorldMark after = mark();
        EXPECT_EQ(after.postponed, before.postponed) << "put off to the acknowledgement";
        EXPECT_EQ(after.objectCalls, before.objectCalls) << "object updates";
        EXPECT_EQ(after.factorCalls, before.factorCalls) << "local-factor changes";
        // Compared inside EXPECT_TRUE so that a failure prints the short excerpt from
        // storeChange() and not both complete stores.
        EXPECT_TRUE(after.stored == before.stored) << "the store's records: " << storeChange(before.stored, after.stored);
        EXPECT_EQ(after.saves, before.saves) << "saves of the store";
    }
    void expectNothingSentSince(const WorldMark& before) {
        const WorldMark after = mark();
        EXPECT_EQ(after.calls, before.calls) << "nested exchanges";
        EXPECT_EQ(after.runs, before.runs) << "nested runs";
        EXPECT_EQ(after.replies, before.replies) << "the reply";
        EXPECT_EQ(after.antiAttack, before.antiAttack) << "anti-copy values";
    }

    // Declared before run, so it is destroyed after it: runs hold references into the world.
    ObjectWorld world;
    std::unique_ptr<ScriptedRun> run;

private:
    // Serves object code that makes its run through the global factory and not through
    // newVornCore(). The index, environment and sender it is given are ignored in favour of the
    // world's, so such runs also stay on the scripted servers.
    class Runs : public VornCoreRunPort::Factory {
    public:
        explicit Runs(ObjectWorld& world) : world_(world) {}
        std::unique_ptr<VornCoreRunPort> create(std::int32_t, const VornCoreEnv&,
                                                const std::shared_ptr<VornSender>&) const override {
            ++world_.runsMade;
            return std::make_unique<ScriptedRun>(world_);
        }

    private:
        ObjectWorld& world_;
    };

    std::shared_ptr<const VornCoreExtObjectHandlers> previousHandlers_;
    std::shared_ptr<const VornCoreRunPort::Factory> previousRuns_;
};

}  // namespace vorn::test
