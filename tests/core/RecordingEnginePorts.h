/*
 * Stands in for the two partners an engine talks to, the run's extension objects and its
 * local-factor manager, and writes their calls into one shared log. A test creates the log, opens
 * ObjectPortScope and LocalFactorScope with it and then starts its run. The scopes install
 * factories in global references, and the ports those factories make append to that log, so a test
 * can check the order of calls across both kinds of port. Answers come from hooks and from a
 * prepared Answers value, and the references are cleared when the scopes end.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/VornCoreActionRecord.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreExtObjectPort.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"

namespace vorn::test {

// The calls the engine made on the run's objects and local-factor manager, as
// "name" or "name:detail" in call order.
using CallLog = std::shared_ptr<std::vector<std::string>>;

// No method changes the record or the engine by itself; such an effect has to come from a hook the
// test sets. An unset hook is an empty std::function, which is tested before the call because
// calling it would throw std::bad_function_call.
class RecordingObjectPort : public VornCoreExtObjectPort {
public:
    explicit RecordingObjectPort(CallLog log) : log_(std::move(log)) {}

    // Called at the start of every object update: lets a test act as an object
    // method that postpones its second half.
    std::function<void(VornCoreRunEngine&)> onUpdate;

    std::shared_ptr<VornCoreActionRecord> getHomeVornMap(const OptChars&, const std::optional<std::string>&,
                                                         VornCoreIdRecord&, VornCoreRunEngine&) override {
        log_->push_back("getHomeVornMap");
        return nullptr;
    }
    void writeVuxMap(VornCoreIdRecord&, VornCoreRunEngine&) override { log_->push_back("writeVuxMap"); }
    void asyncInitMgmtObject(VornCoreIdRecord&, VornCoreRunEngine&, VornCoreRunPort*) override {
        log_->push_back("asyncInitMgmtObject");
    }
    void setHomeVux(VornCoreIdRecord&, VornCoreRunEngine&) override { log_->push_back("setHomeVux"); }
    void syncVornMaps(VornCoreRunEngine&) override { log_->push_back("syncVornMaps"); }
    void setLfSupport(VornCoreIdRecord&, VornCoreRunEngine&) override { log_->push_back("setLfSupport"); }
    void setOffLineSupport(VornCoreIdRecord&, VornCoreRunEngine&) override { log_->push_back("setOffLineSupport"); }
    // The entry is written before onUpdate runs, so whatever the hook triggers in the engine is
    // logged after it. This is the one place that calls onUpdate; doUpdate and doSynchronize just
    // log.
    void applyReceivedRevocation(VornCoreIdRecord&, VornCoreRunEngine& engine, bool primary) override {
        log_->push_back(std::string("applyReceivedRevocation:") + (primary ? "primary" : "secondary"));
        if (onUpdate) {
            onUpdate(engine);
        }
    }
    // The entry carries the type's name and the number of records, not their contents: two records
    // for a type named T give "doUpdate:T:2", and an empty list ends in ":0".
    void doUpdate(EOPTypeName type, VornCoreIdRecord&, VornCoreRunEngine&, const ActionRecords& records,
                  VornCoreLocalLink*) override {
        log_->push_back("doUpdate:" + std::string(type.name()) + ":" + std::to_string(records.size()));
    }
    void doSynchronize(EOPTypeName type, VornCoreIdRecord&, VornCoreRunEngine&, std::int32_t index) override {
        log_->push_back("doSynchronize:" + std::string(type.name()) + ":" + std::to_string(index));
    }
    void verifyOrCreateLfOnAck(VornCoreIdRecord&, VornCoreRunEngine&) override {
        log_->push_back("verifyOrCreateLfOnAck");
    }
    void verifyLfOnAck(VornCoreIdRecord&, VornCoreRunEngine&) override { log_->push_back("verifyLfOnAck"); }
    void identityLinkEnd(VornCoreIdRecord&, VornCoreRunEngine&, const KELMARresponse&) override {
        log_->push_back("identityLinkEnd");
    }
    void takeCreateRoomAnswer(VornCoreRunEngine&) override { log_->push_back("takeCreateRoomAnswer"); }
    void takeEnterRoomAnswer(VornCoreRunEngine&) override { log_->push_back("takeEnterRoomAnswer"); }
    void handSecretToSecondary(VornCoreIdRecord&, VornCoreRunEngine&, bool) override {
        log_->push_back("handSecretToSecondary");
    }
    void createTemplateInitFactors(VornCoreIdRecord&, VornCoreRunEngine&) override { log_->push_back("createTemplateInitFactors"); }
    // The objects' steps of an extended use and of its wait answers; a test
    // acts as the object method through the hooks.
    std::function<void(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&)> onXu2;
    std::function<void(EOPTypeName, VornObjectMethod, VornCoreIdRecord&, VornCoreRunEngine&, const KELMARresponse&)>
        onXuwr;
    // Logs type and method first and then runs the hook, so calls the hook causes on this log come
    // later. A hook that throws passes its exception to the engine with the entry already written.
    void xu2(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine) override {
        log_->push_back("xu2:" + std::string(type.name()) + ":" + std::string(method.name()));
        if (onXu2) {
            onXu2(type, method, record, engine);
        }
    }
    void xuwr(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record, VornCoreRunEngine& engine,
              const KELMARresponse& response) override {
        log_->push_back("xuwr:" + std::string(type.name()) + ":" + std::string(method.name()));
        if (onXuwr) {
            onXuwr(type, method, record, engine, response);
        }
    }

private:
    // Shared ownership: copying the pointer copies no entries, and the log lives on after the
    // port, so a test can read it when the run is gone.
    CallLog log_;
};

// Runs made while it lives get recording objects; `configure` shapes each.
class ObjectPortScope {
public:
    using Supported = std::function<bool(EOPTypeName, VornObjectMethod)>;
    // Both callbacks may be left out. Without configure each port keeps its empty hooks; without
    // supported no object method counts as supported.
    explicit ObjectPortScope(CallLog log, std::function<void(RecordingObjectPort&)> configure = nullptr,
                             Supported supported = nullptr) {
        VornCoreExtObjectHandlers::ref.set(
            std::make_shared<const Handlers>(std::move(log), std::move(configure), std::move(supported)));
    }
    // Clears the global reference and does not bring back an earlier one, so scopes of this kind
    // must not overlap: the end of the inner one would leave the outer one without its handlers.
    ~ObjectPortScope() { VornCoreExtObjectHandlers::ref.set(nullptr); }

private:
    class Handlers : public VornCoreExtObjectHandlers {
    public:
        Handlers(CallLog log, std::function<void(RecordingObjectPort&)> configure, Supported supported)
            : log_(std::move(log)), configure_(std::move(configure)), supported_(std::move(supported)) {}
        bool isMethodSupported(EOPTypeName type, VornObjectMethod method) const override {
            return supported_ && supported_(type, method);
        }
        bool verifySecurityProfile(EOPTypeName, const VornCoreExtObjectProfile&) const override { return true; }
        // Each call makes a fresh port with its own hooks but the common log. The configure
        // function runs before the port is handed over, so the hooks are in place for the engine's
        // first call.
        std::unique_ptr<VornCoreExtObjectPort> newObjectPort() const override {
            auto port = std::make_unique<RecordingObjectPort>(log_);
            if (configure_) {
                configure_(*port);
            }
            return port;
        }

    private:
        CallLog log_;
        std::function<void(RecordingObjectPort&)> configure_;
        Supported supported_;
    };
};

// A local-factor manager with chosen answers that logs what the engine asked of it.
class RecordingLocalFactorPort : public VornCoreLocalFactorPort {
public:
    // The defaults describe a manager with nothing stored: the home flags are false, the optionals
    // are empty and the shared secret counts as empty.
    struct Answers {
        bool homeVux = false;
        bool myHomeVux = false;
        std::optional<ReplicaReference> replica;
        OptChars homeSpid;
        std::optional<std::string> homeUrl;
        OptChars replicaSpid;
        bool sharedSecretEmpty = true;
    };

    // Keeps a reference to the run's port and its own copy of the answers, so the run has to
    // outlive this object, and changing the caller's Answers later has no effect.
    RecordingLocalFactorPort(VornCoreRunPort& core, CallLog log, Answers answers)
        : core_(core), log_(std::move(log)), answers_(std::move(answers)) {}

    // The flag picks the suffix: true gives "removeMyReplicaFactor:temporary", false gives
    // "removeMyReplicaFactor:final".
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool temporary) override {
        log_->push_back(std::string("removeMyReplicaFactor:") + (temporary ? "temporary" : "final"));
    }
    // Returns the run's own memory by reference, so changes the engine makes through this port
    // reach the run itself.
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }
    bool isHomeVux() override { return answers_.homeVux; }
    bool isMyHomeVux(const std::optional<std::string>&) override { return answers_.myHomeVux; }
    void setNewMyHomeVuxGuiUrl(const std::optional<std::string>&) override { log_->push_back("setNewMyHomeVuxGuiUrl"); }
    void resetMyHomeVux() override { log_->push_back("resetMyHomeVux"); }
    void resetVornSharedSecret() override { log_->push_back("resetVornSharedSecret"); }
    std::optional<ReplicaReference> getReplicaReference(const OptChars&) override { return answers_.replica; }
    void prepareLfVerification(VornCoreRunEngine&, AuthVectorType type, const OptBytes&, std::int32_t index) override {
        log_->push_back("prepareLfVerification:" + std::string(type.name()) + ":" + std::to_string(index));
    }
    void doRfReferenceChange(VornCoreIdRecord&, VornCoreRunEngine&) override { log_->push_back("doRfReferenceChange"); }
    void confirmRfChangeSuccess(VornCoreIdRecord&, VornCoreRunEngine&) override {
        log_->push_back("confirmRfChangeSuccess");
    }
    void createReplicaFactor(VornCoreIdRecord&, VornCoreRunEngine&, bool reinit) override {
        log_->push_back(std::string("createReplicaFactor:") + (reinit ? "reinit" : "init"));
    }
    void removeServiceProvider(VornCoreIdRecord&) override { log_->push_back("removeServiceProvider"); }
    void prepareSyncLfData(VornCoreRunEngine&, VornCoreLocalLink*) override { log_->push_back("prepareSyncLfData"); }
    OptChars getMyHomeVuxSpid() override { return answers_.homeSpid; }
    std::optional<std::string> getMyHomeVuxR3Url() override { return answers_.homeUrl; }
    OptChars getReplicaVuxSpid() override { return answers_.replicaSpid; }
    bool isCurrentVornSharedSecretEmpty() override { return answers_.sharedSecretEmpty; }
    void clearCurrentVornSharedSecretArchive() override { log_->push_back("clearCurrentVornSharedSecretArchive"); }
    void removeRF(const OptChars&) override { log_->push_back("removeRF"); }
    void setCurrentDummyVornSharedSecret() override { log_->push_back("setCurrentDummyVornSharedSecret"); }
    void updateLf(const std::shared_ptr<VornCoreIdRecord>&, VornCoreRunEngine&,
                  const std::shared_ptr<VornCoreExtObjectRecord>&, const ActionRecords& records) override {
        log_->push_back("updateLf:" + std::to_string(records.size()));
    }
    void resetLocalReplica() override { log_->push_back("resetLocalReplica"); }
    void clearReplicaVuxSpid() override { log_->push_back("clearReplicaVuxSpid"); }
    std::int32_t syncStore() override {
        log_->push_back("syncStore");
        return 1;
    }
    void removeTheVuxLfs(const OptChars&) override { log_->push_back("removeTheVuxLfs"); }
    // Presence decides the entry, not length: an empty but present secret is logged without
    // ":none". The bytes are left out of the log.
    void setCurrentVornSharedSecret(const OptBytes& secret) override {
        log_->push_back(secret ? "setCurrentVornSharedSecret" : "setCurrentVornSharedSecret:none");
    }
    void setCurrentVornSharedSecretId(std::int64_t) override { log_->push_back("setCurrentVornSharedSecretId"); }
    // No shared secret, personal factor or confirmation to hand on.
    bool isVornEncryption() override { return false; }
    bool isPersonalFactorOnlyAt(const OptChars&) override { return false; }
    std::shared_ptr<VornCoreActionRecord> getLfConfirmation() override { return nullptr; }
    // Builds one entry from the flag and the ids in list order: true with "a" and "b" gives
    // "doRecoverPersonalFactor:others:a:b", and false with an empty list gives
    // "doRecoverPersonalFactor:these". An id that contains a colon cannot be told from two ids.
    void doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spIds) override {
        std::string entry = std::string("doRecoverPersonalFactor:") + (others ? "others" : "these");
        for (const auto& spid : spIds) {
            entry += ":" + VornCoreChars::toUtf8(spid);
        }
        log_->push_back(entry);
    }

private:
    VornCoreRunPort& core_;
    CallLog log_;
    Answers answers_;
    VornCoreLocalSecurityProfile profile_;
};

// The local-factor counterpart of ObjectPortScope: open it before the run asks for its manager,
// and give it the same log to see both sides in one sequence.
class LocalFactorScope {
public:
    LocalFactorScope(CallLog log, RecordingLocalFactorPort::Answers answers = {}) {
        VornCoreLocalFactorPort::ref.set(std::make_shared<const Factory>(std::move(log), std::move(answers)));
    }
    // Resets the reference to null, so a run started afterwards finds no recording factory, and a
    // second scope must not be open at the same time.
    ~LocalFactorScope() { VornCoreLocalFactorPort::ref.set(nullptr); }

private:
    class Factory : public VornCoreLocalFactorPort::Factory {
    public:
        Factory(CallLog log, RecordingLocalFactorPort::Answers answers)
            : log_(std::move(log)), answers_(std::move(answers)) {}
        // The factory is const and may serve several runs, so it copies the log pointer and the
        // answers instead of moving them. The two numbers and the environment have no influence on
        // the result.
        std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                        const VornCoreEnv&) const override {
            return std::make_unique<RecordingLocalFactorPort>(core, log_, answers_);
        }

    private:
        CallLog log_;
        RecordingLocalFactorPort::Answers answers_;
    };
};

}  // namespace vorn::test
