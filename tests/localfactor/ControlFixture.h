/*
 * Runs the real local factor control and utilities against servers whose answers come from a
 * script. A test fills the script, takes a manager from the fixture and starts an operation; the
 * manager's nested runs then go through a real engine, with only the exchange itself replaced. In
 * a verification the communication call comes first and keeps the spid, and the wait call then
 * answers for that spid. The fixture and its nested runs share one script, so what a run recorded
 * can still be read after that run is gone.
 */
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "LocalFactorFixture.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/protocol/VornCoreAuthVector.h"
#include "core/VornCoreMath.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn::test {

// What the user's servers answer in nested runs, and what they were sent.
struct ServerScript {
    // Verdict per spid; a spid not listed cannot be reached.
    std::map<std::string, VornReturnCode> verdicts;
    // One verification as the server saw it, copied from the engine's output record during the
    // wait call. An absent item or value is stored as empty.
    struct Asked {
        std::string spid;
        std::string item;
        Bytes value;
    };
    std::vector<Asked> asked;
    // Counts nested runs when they are created, so a run whose server then turns out to be
    // unreachable is included.
    std::int32_t runs = 0;
    // Comfort-factor requests: servers that cannot be reached for them, the
    // reference id the others give, and what was asked (spid and method).
    std::set<std::string> comfortUnreachable;
    std::int32_t comfortReferenceId = 12;
    std::vector<std::pair<std::string, std::string>> comfortRequests;
    // The home server's answer to a personal-factor init: its records, or
    // the error it raises (a network error or another one); what was asked.
    std::vector<std::shared_ptr<VornCoreActionRecord>> homeAnswer;
    // Expected to throw. If it returns normally, the exchange carries on and delivers homeAnswer.
    std::function<void()> homeFailure;
    std::vector<std::string> homeRequests;
    // The scripted servers share this key. It differs from the 0x5A bytes that ControlTest sets on
    // the outer run's engine.
    static Bytes sessionKey() { return Bytes(32, 0x33); }
};

// A nested run against one of the user's servers: the exchange is scripted,
// the engine is real.
class ServerRun : public FactorRun {
public:
    // The store and the user are those of the outer run, so what a nested run changes there is
    // visible outside. The index stays at FactorRun's default of 0.
    ServerRun(std::shared_ptr<VornCoreInMemoryStore> store, std::shared_ptr<FactorIO> io,
              std::shared_ptr<ServerScript> script)
        : FactorRun(std::move(store), std::move(io)), script_(std::move(script)) {}

    // Picks the answer from the first action: comfort reference requests, then a personal factor
    // init, then everything else, which is treated as a verification. Only that last case consults
    // verdicts, so a server missing there can still answer the first two.
    VornReturnCode secondaryVuxCommunication(VornCoreRunEngine*, const std::string&, const OptChars& spId,
                                             const ActionRecords* actions, std::int32_t, bool, bool) override {
        // Kept for secondaryVuxWaitServiceCall, which reads the server's name from here.
        spid_ = VornCoreChars::toUtf8(spId).value_or("");
        if (actions != nullptr && !actions->empty()) {
            const VornObjectMethod method = actions->front()->getAction();
            if (method == VornObjectMethod::VOM_CREATE_COMFORT_FACTOR_REFERENCE ||
                method == VornObjectMethod::VOM_REMOVE_COMFORT_FACTOR_REFERENCE) {
                // Noted before the reachability check, so a request to an unreachable server
                // appears in the list too.
                script_->comfortRequests.emplace_back(spid_, std::string(method.getValue().value_or("")));
                if (script_->comfortUnreachable.contains(spid_)) {
                    throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
                }
                engine().setPrimarySessionKey(ServerScript::sessionKey());
                auto answer = std::make_shared<VornCoreActionRecord>();
                // The id travels as decimal text: the default 12 is sent as "12".
                answer->addActionParameter(VornObjectParameter::VOMP_SYNC_LF_INIT_CF_REFERENCE_ID,
                                           chars("VPO/ComfortFactor"),
                                           chars(std::to_string(script_->comfortReferenceId)));
                engine().setActionInputRecord(answer);
                engine().setStatusVorn(VornReturnCode::VORN_RC_OK);
                return VornReturnCode::VORN_RC_OK;
            }
        }
        if (actions != nullptr && !actions->empty() &&
            actions->front()->getAction() == VornObjectMethod::VOM_EXECUTE_PERSONAL_FACTOR_INIT) {
            script_->homeRequests.push_back(spid_);
            if (script_->homeFailure) {
                script_->homeFailure();
            }
            engine().setPrimarySessionKey(ServerScript::sessionKey());
            engine().setAllActionInputRecords(script_->homeAnswer);
            // The identity comes from the store shared with the outer run, so a test that needs
            // one adds it there beforehand.
            engine().setActSecIdRecord(getMemory().findRecord(spId, getIndex()));
            engine().setStatusVorn(VornReturnCode::VORN_RC_OK);
            return VornReturnCode::VORN_RC_OK;
        }
        if (!script_->verdicts.contains(spid_)) {
            throw UnsupportedOperationException(std::string(CoreErrors::SECONDARY_COMMUNICATION_ERROR));
        }
        // This says only that the exchange worked. The server's verdict follows in the wait call,
        // so a refusing server also gets past this point with OK.
        engine().setStatusVorn(VornReturnCode::VORN_RC_OK);
        return VornReturnCode::VORN_RC_OK;
    }
    // Plays the server's side of a verification: reads the request the engine has prepared,
    // records it, then puts the scripted verdict in the engine's input record as VOMP_R_STATUS.
    void secondaryVuxWaitServiceCall(const std::string&) override {
        const VornCoreActionRecord& request = engine().getActionOutputRecord();
        ServerScript::Asked asked;
        asked.spid = spid_;
        asked.item = request.getStringActionParameter(VornObjectParameter::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM).value_or("");
        asked.value = request.getByteActionSecondaryParameter(VornObjectParameter::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM)
                          .value_or(Bytes{});
        script_->asked.push_back(asked);
        auto answer = std::make_shared<VornCoreActionRecord>();
        // at() throws for a spid without a verdict; the verification path of
        // secondaryVuxCommunication has already turned such servers away.
        answer->addStatusParameter(VornObjectParameter::VOMP_R_STATUS, script_->verdicts.at(spid_));
        engine().setActionInputRecord(answer);
    }

private:
    std::shared_ptr<ServerScript> script_;
    std::string spid_;
};

// The real control and utilities; the opened value goes to the server as it
// is (the engine's secondary form of it belongs to the protocol engine).
class PlainUtils : public VornLocalFactorUtils {
public:
    using VornLocalFactorUtils::VornLocalFactorUtils;

protected:
    OptBytes secondaryValue(VornCoreRunEngine&, const OptBytes& opened) override { return opened; }
};

// Mixes real and scripted workers: the utilities do their own work and open nested runs, while
// synchronisation only records its broadcasts in the WorkerScript.
class ControlWorkers : public VornLocalFactorWorkers {
public:
    explicit ControlWorkers(std::shared_ptr<WorkerScript> script) : script_(std::move(script)) {}
    std::unique_ptr<VornLocalFactorUtils> newUtils(VornLocalFactorMain& main) const override {
        return std::make_unique<PlainUtils>(main);
    }
    std::unique_ptr<VornLocalFactorSynchronization> newSynchronization(VornLocalFactorMain& main) const override {
        return std::make_unique<ScriptedSynchro>(main, script_);
    }

private:
    std::shared_ptr<WorkerScript> script_;
};

class ControlTest : public ManagerTest {
public:
    static constexpr const char* PF_ID = "pf-0001";

    // Calling run() here creates the run before the test body fills the store. The run works on
    // the same store object, so later additions still reach it.
    ControlTest() {
        run().nested = [this] {
            ++servers->runs;
            // Reads the fixture's members at the time of each call, so the nested run gets the
            // current script.
            return std::make_unique<ServerRun>(store, io, servers);
        };
        run().engine().setPrimarySessionKey(Bytes(32, 0x5A));
    }

    // Passes ControlWorkers to this manager directly; the ScriptedWorkers installed by ManagerTest
    // stay in place. Adding the factors first guarantees that a user record exists for
    // findLFUser(0).
    std::unique_ptr<VornLocalFactorMain> controlManager() {
        VornCoreMemory memory(*store);
        return std::make_unique<VornLocalFactorMain>(run(), memory.findLFUser(0), 0, run().getVornCoreEnv(),
                                                     ControlWorkers(workers));
    }

    static Bytes digest(const std::string& code) {
        return *VornCoreMath::getLocalFactorSecret(Bytes(code.begin(), code.end()), "SHA-256");
    }
    // The reference of an init secret under a code, as the factor with that id keeps it.
    static Bytes reference(const Bytes& init, const std::string& code, const std::string& lfId) {
        return *VornCoreMath::getLocalEncryptMessage(init, digest(code), "HmacSHA256", "AES/CBC/NoPadding", 128,
                                                     "UTF-8", Bytes(lfId.begin(), lfId.end()));
    }
    // Inverse of reference(): the code and factor id must be the ones used there, since both enter
    // the computation.
    static Bytes open(const Bytes& reference, const std::string& code, const std::string& lfId) {
        return *VornCoreMath::getLocalDecryptMessage(reference, digest(code), "HmacSHA256", "AES/CBC/NoPadding", 128,
                                                     "UTF-8", Bytes(lfId.begin(), lfId.end()));
    }
    // The default technology matches the factor made by personalAt, so code("1234") is a fitting
    // answer for it.
    static std::shared_ptr<VornLocalFactorExchange> code(const std::string& text,
                                                         LocalFactorTechnology technology =
                                                             LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
        return FactorIO::entered(Bytes(text.begin(), text.end()), technology);
    }

    // The personal factor with a reference of `init` under "1234" at each server, reference id 7.
    std::shared_ptr<VornLocalFactorBaseRecord> personalAt(const std::vector<std::string>& spids) {
        auto factor = addFactor(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, PF_ID);
        for (const auto& spid : spids) {
            // The same init is protected under the same code and factor id at each server, so one
            // entry of "1234" fits them all.
            addProvider(*factor, spid, reference(init, "1234", PF_ID))->setReferenceId(7);
        }
        return factor;
    }

    // The factor vectors handed to the engine (the off-line reference's are the engine's own).
    std::vector<std::shared_ptr<VornCoreAuthVector>> vectors() {
        // Keeps the engine's order, so a test can compare by position.
        std::vector<std::shared_ptr<VornCoreAuthVector>> factors;
        for (const auto& vector : run().engine().getInputAuthVector()) {
            if (vector->getType() == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR ||
                vector->getType() == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
                factors.push_back(vector);
            }
        }
        return factors;
    }
    // Looks at the outer run's output record; what nested runs sent is found in the ServerScript.
    bool hasOutput(VornObjectParameter name) { return run().engine().getActionOutputRecord().isActionParameter(name); }

    // Sixteen bytes, exactly one AES block, as CBC without padding needs whole blocks.
    Bytes init = Bytes{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
    std::shared_ptr<ServerScript> servers = std::make_shared<ServerScript>();
};

}  // namespace vorn::test
