#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../core/CoreTestSupport.h"
#include "../platform/TempDirectory.h"
#include "../core/RecordingIOEnv.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreVuxIdRecord.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/factors/VornLocalFactorTimeLock.h"
#include "crypto/random/RandomProvider.h"
#include "crypto/random/SecureRandomSpi.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"
#include "localfactor/manager/VornLocalFactorWorkers.h"
#include "platform/storage/DirectoryStorage.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn::test {

// ManagerTest starts its clock here, so a test can write expected times as T0 plus an offset.
constexpr std::int64_t T0 = 1'600'000'000'000;

// Random numbers from a fixed seed, so that a test draws the same sequence
// every time (splitmix64).
class SeededRandom : public RandomProvider {
public:
    explicit SeededRandom(std::uint64_t seed) : RandomProvider("Seeded", 1.0, "test"), state_(std::make_shared<State>()) {
        state_->value = seed;
    }
    // Whatever algorithm is asked for, the new generator continues the provider's one shared
    // sequence instead of starting again from the seed. Results therefore depend on the order of
    // draws across all generators.
    std::unique_ptr<SecureRandomSpi> newSecureRandom(std::string_view) const override {
        return std::make_unique<Spi>(state_);
    }

private:
    struct State {
        std::mutex mutex;
        std::uint64_t value = 0;
    };
    class Spi : public SecureRandomSpi {
    public:
        explicit Spi(std::shared_ptr<State> state) : state_(std::move(state)) {}
        // Ignored, so code that reseeds its generator cannot disturb the fixed sequence.
        void engineSetSeed(const OptBytes&) override {}
        void engineNextBytes(std::span<std::uint8_t> output) override {
            // Held for the whole request, so two threads cannot interleave their steps within one
            // output.
            std::lock_guard lock(state_->mutex);
            // Each step of the state yields up to eight bytes and the unused rest is dropped. A
            // request for 12 bytes takes two steps and uses four bytes of the second; two requests
            // for 4 bytes also take two steps, whereas one request for 8 takes one. Splitting or
            // merging draws thus changes the values that follow.
            for (std::size_t i = 0; i < output.size(); i += 8) {
                std::uint64_t z = (state_->value += 0x9E3779B97F4A7C15ull);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                z ^= z >> 31;
                for (std::size_t k = 0; k < 8 && i + k < output.size(); ++k) {
                    // Lowest byte first, by shifting, so the output does not depend on the byte
                    // order of the machine.
                    output[i + k] = static_cast<std::uint8_t>(z >> (8 * k));
                }
            }
        }
        // Leaves the state alone, so asking for a seed does not shift later draws.
        Bytes engineGenerateSeed(std::int32_t count) override { return Bytes(static_cast<std::size_t>(count), 0); }

    private:
        std::shared_ptr<State> state_;
    };
    std::shared_ptr<State> state_;
};

// Makes the seeded source the provider for the whole process while the object lives. The
// destructor sets the provider to null and does not bring back an earlier one, so use one scope at
// a time.
class SeededRandomScope {
public:
    explicit SeededRandomScope(std::uint64_t seed) {
        VornCryptoServices::setRandomProvider(std::make_shared<SeededRandom>(seed));
    }
    ~SeededRandomScope() { VornCryptoServices::setRandomProvider(nullptr); }
};

// A storage disc over a fresh private directory.
struct DiscDirectory {
    // The order of these members matters: the storage is built from the directory and the disc
    // from the storage. Destruction runs the other way, so the directory goes last.
    TempDirectory dir;
    std::shared_ptr<DirectoryStorage> storage = std::make_shared<DirectoryStorage>(dir.sub("store"));
    std::shared_ptr<VornStoreDisc> disc =
        std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(), storage);

    // Asks the storage directly, not through the disc, so a test sees what was really written.
    bool has(const std::string& name) const { return storage->exists(name); }
};

// --- scripted neighbours of the manager

// What the management object does when a server is removed.
struct ObjectScript {
    // REFUSED raises as a broken exchange does; ANSWERED is the server's own refusal (`refusal`).
    enum class Removal { REMOVED, UNREACHABLE, REFUSED, ANSWERED };
    Removal removal = Removal::REMOVED;
    VornReturnCode refusal = VornReturnCode::VORN_RC_ERR;
    // Returned by cleanupHomeVornMap, unless homeUnreachable makes that call throw first.
    VornReturnCode homeCleanup = VornReturnCode::VORN_RC_NTD;
    bool homeUnreachable = false;
    // Removals and home cleanups in the order they came, as text. Removing "sp1" at T0 with an
    // event id gives "remove sp1 at 1600000000000 with event", and a cleanup gives "clean home map
    // of sp1".
    std::vector<std::string> calls;
    // Synchronisation actions sent to servers: the method and the spids.
    std::vector<std::pair<std::string, std::vector<std::string>>> revocations;
    // What else a removal does (the test drops the identity from its store).
    std::function<void(const OptChars&)> onRemoved;
};

// Holds nothing but the script, because newObjectPort makes a fresh object for each request.
class ScriptedObjects : public VornCoreExtObjectPort {
public:
    explicit ScriptedObjects(std::shared_ptr<ObjectScript> script) : script_(std::move(script)) {}
    VornReturnCode doOneVuxRemove(VornCoreRunEngine&, const VornCoreIdRecord& record, std::int64_t time,
                                  const OptChars& eventId, bool) override {
        // Noted before the outcome is chosen, so attempts that throw or are refused are recorded
        // as well.
        script_->calls.push_back("remove " + VornCoreChars::toUtf8(record.getSpid()).value_or("") + " at " +
                                 std::to_string(time) + (eventId ? " with event" : ""));
        switch (script_->removal) {
            case ObjectScript::Removal::REMOVED:
                // Only a successful removal runs this hook; in the other outcomes the test's store
                // keeps the identity.
                if (script_->onRemoved) {
                    script_->onRemoved(record.getSpid());
                }
                return VornReturnCode::VORN_RC_OK;
            case ObjectScript::Removal::UNREACHABLE:
                throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
            case ObjectScript::Removal::REFUSED:
                // Raises, so control does not run on into the ANSWERED case.
                unsupported();
            case ObjectScript::Removal::ANSWERED:
                return script_->refusal;
        }
        return VornReturnCode::VORN_RC_UNKNOWN;
    }
    // Sends nothing: stores the method's name with the spids in the order given. An empty server
    // list still leaves an entry, with no spids.
    void doSynchronizeVornAction(VornCoreRunEngine&, const VornCoreActionRecord& action,
                                 const std::vector<VornCoreVuxIdRecord>& servers, std::int32_t) override {
        std::vector<std::string> spids;
        for (const auto& server : servers) {
            spids.push_back(VornCoreChars::toUtf8(server.getSpid()).value_or(""));
        }
        script_->revocations.emplace_back(std::string(action.getAction().getValue().value_or("")), spids);
    }
    VornReturnCode cleanupHomeVornMap(const OptChars& spId, const std::optional<std::string>&, VornCoreIdRecord&,
                                      VornCoreRunEngine&) override {
        // Recorded even when the home server is then reported as unreachable.
        script_->calls.push_back("clean home map of " + VornCoreChars::toUtf8(spId).value_or(""));
        if (script_->homeUnreachable) {
            throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
        }
        return script_->homeCleanup;
    }

private:
    std::shared_ptr<ObjectScript> script_;
};

class ScriptedHandlers : public VornCoreExtObjectHandlers {
public:
    explicit ScriptedHandlers(std::shared_ptr<ObjectScript> script) : script_(std::move(script)) {}
    // Only the management type is supported, and of its methods only VOM_INIT and VOM_VERIFY_LF. A
    // test that needs the manager to use another method has to extend this condition.
    bool isMethodSupported(EOPTypeName type, VornObjectMethod method) const override {
        return type == EOPTypeName::EOP_TYPE_0_VORN_MGMT &&
               (method == VornObjectMethod::VOM_INIT || method == VornObjectMethod::VOM_VERIFY_LF);
    }
    // Accepts whatever profile it is given, so a test cannot get a refusal on that ground here.
    bool verifySecurityProfile(EOPTypeName, const VornCoreExtObjectProfile&) const override { return true; }
    std::unique_ptr<VornCoreExtObjectPort> newObjectPort() const override {
        return std::make_unique<ScriptedObjects>(script_);
    }

private:
    std::shared_ptr<ObjectScript> script_;
};

// What the workers built elsewhere answer.
struct WorkerScript {
    std::deque<VornReturnCode> verdicts;  // of verifications through another server; then UNKNOWN
    std::vector<std::pair<std::int32_t, Bytes>> verifications;  // factor position, secret sent
    // The result of each broadcast. Unlike verdicts it is not used up, so it holds until the test
    // changes it.
    VornReturnCode broadcast = VornReturnCode::VORN_RC_OK;
    std::vector<std::vector<std::string>> broadcasts;  // servers reached, by spid
    // The actions of all broadcasts in one flat list; broadcasts has one entry per call, so the
    // two do not line up by position.
    std::vector<std::shared_ptr<VornCoreActionRecord>> messages;
    std::int32_t recoveries = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> announced;  // factor and provider positions
};

// The real utilities, with verification through another server replaced by queued verdicts and
// recovery merely counted on its way through.
class ScriptedUtils : public VornLocalFactorUtils {
public:
    ScriptedUtils(VornLocalFactorMain& main, std::shared_ptr<WorkerScript> script)
        : VornLocalFactorUtils(main), script_(std::move(script)) {}
    VornReturnCode secondaryVerifyLocalFactor(SecretView secret, std::int32_t lfIndex, const ActionRecords*,
                                              VornCoreRunEngine*, VornCoreRunEngine*) override {
        // The secret arrives as a view, so its bytes are copied for the test to read later. A null
        // secret is stored as empty bytes and cannot be told from an empty one.
        script_->verifications.emplace_back(lfIndex, secret ? Bytes(secret->begin(), secret->end()) : Bytes{});
        // With one OK in the queue, the first verification returns OK and the second UNKNOWN. The
        // attempt is recorded in both cases.
        if (script_->verdicts.empty()) {
            return VornReturnCode::VORN_RC_UNKNOWN;
        }
        const VornReturnCode verdict = script_->verdicts.front();
        script_->verdicts.pop_front();
        return verdict;
    }
    VornReturnCode doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spIds) override {
        // Counted before the real recovery runs, so a recovery that throws is counted too.
        ++script_->recoveries;
        return VornLocalFactorUtils::doRecoverPersonalFactor(others, spIds);
    }

private:
    std::shared_ptr<WorkerScript> script_;
};

// Keeps the real class but overrides the two calls that would go out to servers, so these leave
// only a record in the script.
class ScriptedSynchro : public VornLocalFactorSynchronization {
public:
    ScriptedSynchro(VornLocalFactorMain& main, std::shared_ptr<WorkerScript> script)
        : VornLocalFactorSynchronization(main), script_(std::move(script)) {}
    VornReturnCode doBroadcastToAll(const Servers& servers, const ActionRecords& actions, bool) override {
        std::vector<std::string> spids;
        for (const auto& server : servers) {
            spids.push_back(VornCoreChars::toUtf8(server->getSpid()).value_or(""));
        }
        // Recorded whatever result is scripted: with a failing broadcast value, the list still
        // shows whom the manager tried to reach.
        script_->broadcasts.push_back(spids);
        script_->messages.insert(script_->messages.end(), actions.begin(), actions.end());
        return script_->broadcast;
    }
    VornReturnCode doSynchronizeNewLf(std::int32_t lfIndex, std::int32_t providerIndex, const VornLocalFactorIndex&,
                                      VornCoreRunEngine&, VornObjectParameter) override {
        // Announcing a new factor always succeeds here; the test checks the two positions instead.
        script_->announced.emplace_back(lfIndex, providerIndex);
        return VornReturnCode::VORN_RC_OK;
    }

private:
    std::shared_ptr<WorkerScript> script_;
};

// Makes a new worker at each call, but hands the same script to all of them, so their records end
// up in one place.
class ScriptedWorkers : public VornLocalFactorWorkers {
public:
    explicit ScriptedWorkers(std::shared_ptr<WorkerScript> script) : script_(std::move(script)) {}
    std::unique_ptr<VornLocalFactorUtils> newUtils(VornLocalFactorMain& main) const override {
        return std::make_unique<ScriptedUtils>(main, script_);
    }
    std::unique_ptr<VornLocalFactorSynchronization> newSynchronization(VornLocalFactorMain& main) const override {
        return std::make_unique<ScriptedSynchro>(main, script_);
    }

private:
    std::shared_ptr<WorkerScript> script_;
};

// The user: enters the scripted factors (each answer once, then none) and
// notes what the run showed.
class FactorIO : public RecordingIOEnv {
public:
    // One queue for every kind of question, whether personal or comfort, existing or new. Answers
    // must be pushed in the order in which the run will ask.
    std::deque<std::shared_ptr<VornLocalFactorExchange>> answers;
    // Also counts questions that found the queue empty, so it can exceed the number of scripted
    // answers.
    std::int32_t questions = 0;
    // Holds the lock objects themselves, not copies, so a later change to a lock shows up here as
    // well.
    std::vector<std::shared_ptr<VornLocalFactorTimeLock>> locksShown;
    std::int32_t lockDisplays = 0;
    std::vector<OptChars> providersDropped;
    std::vector<std::string> boardsDeleted;

    // An entry as a successful input would deliver it: return code OK, the technology and the
    // secret bytes. The other fields keep the defaults of a new exchange.
    static std::shared_ptr<VornLocalFactorExchange> entered(const Bytes& secret,
                                                            LocalFactorTechnology technology =
                                                                LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
        auto exchange = std::make_shared<VornLocalFactorExchange>();
        exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
        exchange->setLocalFactorTechnologyIndex(technology);
        exchange->setLocalFactorSecret(secret);
        return exchange;
    }
    // Carries VORN_RC_NAU and no secret.
    static std::shared_ptr<VornLocalFactorExchange> cancelled() {
        auto exchange = std::make_shared<VornLocalFactorExchange>();
        exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
        return exchange;
    }

    // The single source of answers for the four factor questions below. It ignores which factor is
    // asked for, so a test that cares about this must check it in another way.
    std::shared_ptr<VornLocalFactorExchange> next() {
        ++questions;
        if (answers.empty()) {
            // A question too many gets a cancelled entry, so the run receives an answer instead of
            // waiting.
            return cancelled();
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::shared_ptr<VornLocalFactorExchange> getPersonalFactor(const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                               std::int32_t) override {
        return next();
    }
    std::shared_ptr<VornLocalFactorExchange> getComfortFactor(const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                              const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                              std::int32_t) override {
        return next();
    }
    std::shared_ptr<VornLocalFactorExchange> getNewPersonalFactor(const VornCoreLocalSecurityProfile&,
                                                                  std::int32_t) override {
        return next();
    }
    // The comfort technologies the device offers, and the registrations of new comfort factors.
    std::vector<LocalFactorTechnology> technologies;
    std::vector<std::vector<LocalFactorTechnology>> offered;
    std::vector<LocalFactorTechnology> getAvailableComfortFactorTechnology(std::int32_t) override {
        return technologies;
    }
    std::shared_ptr<VornLocalFactorExchange> getNewComfortFactor(const std::vector<LocalFactorTechnology>& list,
                                                                 const VornCoreLocalSecurityProfile&,
                                                                 std::int32_t) override {
        // The list is kept even if the user then cancels, so a test can check what was offered
        // separately from what was chosen.
        offered.push_back(list);
        return next();
    }
    void displayLockedLF(const std::shared_ptr<VornLocalFactorTimeLock>& lock) override {
        ++lockDisplays;
        locksShown.push_back(lock);
    }
    void deleteDisplaySP(const OptChars& spId, std::int32_t) override { providersDropped.push_back(spId); }
    std::vector<std::vector<std::string>> missingShown;
    std::vector<std::vector<std::string>> problemsShown;
    void displayLfMissingReplica(const std::vector<std::string>& spids) override { missingShown.push_back(spids); }
    void displayLfCommunicationProblem(const std::vector<std::string>& spids) override {
        problemsShown.push_back(spids);
    }
    bool localFactorDeleted(const Text& id) override {
        // A missing id is noted as an empty string.
        boardsDeleted.push_back(id.value_or(""));
        // Without a handler the answer is false; the deletion is noted either way.
        return onDeleted ? onDeleted(id) : false;
    }
    std::function<bool(const Text&)> onDeleted;
};

// A run for the manager: a real engine over an in-memory store, no server.
class FactorRun : public VornCoreRunPort {
public:
    // The members are initialised in their order of declaration, so env_ and memory_ can use
    // store_ and io_, which by then hold the moved pointers. The engine is made last, in the body,
    // because it is given a reference to this run.
    FactorRun(std::shared_ptr<VornCoreInMemoryStore> store, std::shared_ptr<FactorIO> io, std::int32_t index = 0)
        : store_(std::move(store)), io_(std::move(io)), env_(store_, io_), memory_(*store_), index_(index) {
        engine_ = std::make_unique<VornCoreEngine>(*this, index_);
    }

    // These values are read at each call, so a test can change them after the run and its manager
    // exist.
    bool directInit = false;
    std::int32_t outVersion = 10;
    std::int32_t secondaryVersion = 0;
    // Makes the nested runs (none: they are refused).
    std::function<std::unique_ptr<VornCoreRunPort>()> nested;
    VornCoreEngine& engine() { return *engine_; }

    std::int32_t getIndex() const override { return index_; }
    VornCoreMemory& getMemory() override { return memory_; }
    VornCoreStoreEnv& getStore() override { return *store_; }
    VornCoreIOEnv& getIO() override { return *io_; }
    const VornCoreEnv& getVornCoreEnv() const override { return env_; }
    // The sender is a null pointer, as nothing sets it.
    const std::shared_ptr<VornSender>& getR5Sender() const override { return sender_; }
    VornCoreRunEngine& getEngine() override { return *engine_; }
    std::int32_t getOutVersion() const override { return outVersion; }
    std::int32_t getSecondaryOutVersion() const override { return secondaryVersion; }
    // The getters return references, so the empty values they refer to are members and live as
    // long as the run.
    const OptBytes& getAuthId() const override { return none_; }
    const OptBytes& getAuthId2() const override { return none_; }
    VornInputType getInputType() const override { return VornInputType::VORN_INP_TYPE_QR_CODE; }
    const std::optional<std::string>& getGuiControl() const override { return noText_; }
    const std::optional<std::string>& getVuxUrl() const override { return noText_; }
    const OptBytes& getBindingKey() const override { return none_; }
    const OptBytes& getTlsBindingCert() const override { return none_; }
    const OptBytes& getTlsR3BindingCert() const override { return none_; }
    const OptChars& getVornReturnName() const override { return noChars_; }
    bool wasDirectInit() const override { return directInit; }
    // False for nested ServerRun objects too, as they do not override it.
    bool isSecondaryVuxCommunication() const override { return false; }
    // This and the other setters with empty bodies discard their value. After setSecAuthKey, for
    // example, getSecAuthKey still returns nothing.
    void setAuthKey(const OptBytes&) override {}
    void setVornReturnName(const OptChars&) override {}
    void setEnforcedHomeVux(bool) override {}
    const OptBytes& getSecAuthKey() const override { return none_; }
    void setSecAuthKey(const OptBytes&) override {}
    const OptChars& getSecondaryVornReturnName() const override { return noChars_; }
    void setSecondaryVornReturnName(const OptChars&) override {}
    void setUpdatedLfSpid(const OptChars&) override {}
    const OptChars& getUpdatedLfSync() const override { return noChars_; }
    const OptChars& getRevokeOrigineVux() const override { return noChars_; }
    void setRevokeOrigineVux(const OptChars&) override {}
    void addSxSpid(const OptChars&) override {}
    void stamp(KELMARrequest&) const override {}
    // Any direct request to a server raises, so a test that reaches the network by mistake fails
    // visibly instead of going on.
    std::shared_ptr<KELMARresponse> doRequestVUX(const KELMARrequest&) override { unsupported(); }
    std::shared_ptr<KELMARresponse> doRequestTheVUX(const KELMARrequest&, const std::string&) override {
        unsupported();
    }
    bool isVORN2Ready() override { return false; }
    void doRequestVORN2Async(const LocalRequestType&) override {}
    // Returns at once, so waits in the code under test cost no real time.
    void waitDelay(std::int64_t) override {}
    std::unique_ptr<VornCoreRunPort> newVornCore() override {
        // Calling an empty std::function would throw std::bad_function_call; the check makes it
        // the same refusal as the other calls to servers.
        if (!nested) {
            unsupported();
        }
        return nested();
    }
    // Refused in the plain run. A nested run that should reach a server needs a subclass that
    // overrides this and secondaryVuxWaitServiceCall.
    VornReturnCode secondaryVuxCommunication(VornCoreRunEngine*, const std::string&, const OptChars&,
                                             const ActionRecords*, std::int32_t, bool, bool) override {
        unsupported();
    }
    void secondaryVuxWaitServiceCall(const std::string&) override { unsupported(); }
    void doUpdateLocalFactor(const std::shared_ptr<VornCoreIdRecord>&) override {}
    void waitingError(const KELMARresponse&) override {}
    // Every exception becomes VORN_RC_KO, whatever its type, so the code alone does not tell a
    // test what went wrong.
    VornReturnCode processException(const std::exception&) override { return VornReturnCode::VORN_RC_KO; }

private:
    std::shared_ptr<VornCoreInMemoryStore> store_;
    std::shared_ptr<FactorIO> io_;
    VornCoreEnv env_;
    VornCoreMemory memory_;
    std::int32_t index_;
    // Declared after the store, environment and memory, so it is destroyed before them.
    std::unique_ptr<VornCoreEngine> engine_;
    const std::shared_ptr<VornSender> sender_;
    const OptBytes none_;
    const OptChars noChars_;
    const std::optional<std::string> noText_;
};

// A manager over a user's stored factors, with the extension objects, the
// workers and the user scripted.
class ManagerTest : public ::testing::Test {
public:
    // Puts the scripts behind references that the whole process shares. The members are already
    // initialised when this body runs, so the pointers passed on are valid.
    ManagerTest() {
        VornCoreExtObjectHandlers::ref.set(std::make_shared<const ScriptedHandlers>(objects));
        VornLocalFactorMain::install(std::make_shared<const ScriptedWorkers>(workers));
    }
    // Clears the shared references so that the next test does not meet this one's scripts. The
    // members, among them the run and the store, are destroyed only after this.
    ~ManagerTest() override {
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
    }

    // The run, made when first asked for (after the test has set the store up).
    FactorRun& run() {
        // Any use of run() creates it, even just setting an option such as directInit. Later calls
        // return the same run, so managers made by one test share an engine.
        if (!run_) {
            run_ = std::make_unique<FactorRun>(store, io);
        }
        return *run_;
    }
    // Each call gives a new manager over the same run and store, which suits a test that checks
    // what survives from one manager to the next. The manager is given a reference to the run, so
    // it must not outlive the fixture.
    std::unique_ptr<VornLocalFactorMain> newManager() {
        VornCoreMemory memory(*store);
        return std::make_unique<VornLocalFactorMain>(run(), memory.findLFUser(0), 0, run().getVornCoreEnv(),
                                                     ScriptedWorkers(workers));
    }
    VornLocalFactorMemRecord& memoryRecord() {
        // Creates the user's record on first need; later calls find it, so all added factors
        // gather in the first entry of the store.
        if (store->getLf().empty()) {
            store->getLf().push_back(std::make_shared<VornLocalFactorMemRecord>());
        }
        return *store->getLf().front();
    }
    std::shared_ptr<VornLocalFactorBaseRecord> addFactor(LocalFactorTechnology technology,
                                                         const std::string& lfId = "") {
        auto factor = std::make_shared<VornLocalFactorBaseRecord>();
        factor->setLocalFactorTechnologyIndex(technology);
        // An empty argument means that the factor has no id at all, which differs from an id that
        // is an empty string.
        factor->setLfId(lfId.empty() ? std::nullopt : std::optional<std::string>(lfId));
        // The stored factor and the returned one are the same object, so a test can go on changing
        // it after adding it.
        memoryRecord().getLFRecord().push_back(factor);
        return factor;
    }
    static std::shared_ptr<VornLocalFactorProviderRecord> addProvider(VornLocalFactorBaseRecord& factor,
                                                                      const std::string& spid,
                                                                      OptBytes reference = Bytes{1}) {
        auto provider = std::make_shared<VornLocalFactorProviderRecord>();
        provider->setSpid(chars(spid));
        // Built the same way as in addIdentity, so a provider and an identity with the same spid
        // point to the same server.
        provider->setVuxUrl("https://" + spid + "/VUX/services/R3");
        provider->setAuthVectorType(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        // The default is a single byte, enough for a reference to be present. Tests that decrypt
        // it must pass a real one, as ControlTest does.
        provider->setReferenceAuthValue(reference);
        // Each provider gets its own new lock, so locking one leaves the others alone.
        provider->setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
        factor.getSpRecordList().push_back(provider);
        return provider;
    }
    // An identity at that server, with a management object of those lock settings.
    std::shared_ptr<VornCoreIdRecord> addIdentity(const std::string& spid, std::int32_t lockDelay = 0,
                                                  std::int32_t bundleCount = 0) {
        auto record = VornCoreIdRecord::newIdRecord();
        record->setSpid(chars(spid));
        record->setVuxUrl("https://" + spid + "/VUX/services/R3");
        // The same index as the default of FactorRun and the user looked up by newManager.
        record->setIndex(0);
        record->setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
        // The lock settings sit in the profile of the management object, the type that
        // ScriptedHandlers supports. Both default to 0.
        auto profile = std::make_shared<VornCoreExtObjectProfile>();
        profile->setExtObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        profile->setLfLockDelay(lockDelay);
        profile->setLfLockBundleCount(bundleCount);
        record->addExtObjectRecord(std::make_shared<VornCoreExtObjectRecord>(), profile);
        // The VornCoreMemory is a temporary over the shared store; the record goes into that store
        // and outlives it.
        VornCoreMemory(*store).addRecord(record);
        return record;
    }

    // First of the members, so the clock is fixed before the others are built and released after
    // they are gone.
    ClockScope clock{T0};
    std::shared_ptr<ObjectScript> objects = std::make_shared<ObjectScript>();
    std::shared_ptr<WorkerScript> workers = std::make_shared<WorkerScript>();
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<FactorIO> io = std::make_shared<FactorIO>();

private:
    // Last of the members and so the first to be destroyed, while the store, the user and the
    // scripts still exist.
    std::unique_ptr<FactorRun> run_;
};

}  // namespace vorn::test
