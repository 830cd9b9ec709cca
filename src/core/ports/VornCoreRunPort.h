#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornSender.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/parts/LocalRequestType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreIdRecord;
class VornCoreMemory;
class VornCoreRunEngine;
class SleepInterrupt;

// What the protocol engine, the extension objects and the local-factor code
// need of the run that drives them: its context and values, sending one
// request, waiting within the run's bounds and nested runs with the user's
// other servers. The run driver implements it.
class VornCoreRunPort {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    virtual ~VornCoreRunPort() = default;

    // --- context
    virtual std::int32_t getIndex() const = 0;
    virtual VornCoreMemory& getMemory() = 0;
    virtual VornCoreStoreEnv& getStore() = 0;
    virtual VornCoreIOEnv& getIO() = 0;
    virtual const VornCoreEnv& getVornCoreEnv() const = 0;
    virtual const std::shared_ptr<VornSender>& getR5Sender() const = 0;
    virtual VornCoreRunEngine& getEngine() = 0;

    // --- the run's values
    // The negotiated version index of the run's server and of a secondary one.
    virtual std::int32_t getOutVersion() const = 0;
    virtual std::int32_t getSecondaryOutVersion() const = 0;
    virtual const OptBytes& getAuthId() const = 0;
    virtual const OptBytes& getAuthId2() const = 0;
    virtual VornInputType getInputType() const = 0;
    virtual const std::optional<std::string>& getGuiControl() const = 0;
    virtual const std::optional<std::string>& getVuxUrl() const = 0;
    virtual const OptBytes& getBindingKey() const = 0;
    virtual const OptBytes& getTlsBindingCert() const = 0;
    virtual const OptBytes& getTlsR3BindingCert() const = 0;
    virtual const OptChars& getVornReturnName() const = 0;
    virtual bool wasDirectInit() const = 0;
    virtual bool isSecondaryVuxCommunication() const = 0;

    virtual void setAuthKey(const OptBytes& key) = 0;
    virtual void setVornReturnName(const OptChars& name) = 0;
    virtual void setEnforcedHomeVux(bool flag) = 0;
    virtual const OptBytes& getSecAuthKey() const = 0;
    virtual void setSecAuthKey(const OptBytes& key) = 0;
    virtual const OptChars& getSecondaryVornReturnName() const = 0;
    virtual void setSecondaryVornReturnName(const OptChars& name) = 0;
    virtual void setUpdatedLfSpid(const OptChars& spId) = 0;
    virtual const OptChars& getUpdatedLfSync() const = 0;
    virtual const OptChars& getRevokeOrigineVux() const = 0;
    virtual void setRevokeOrigineVux(const OptChars& spId) = 0;
    // Notes a provider reached through a secondary server by this run.
    virtual void addSxSpid(const OptChars& spId) = 0;

    // --- sending
    // Sets the run's authId on the request, when the run has one.
    virtual void stamp(KELMARrequest& request) const = 0;
    // One request to the run's server, or to `url`; raises
    // NetworkOperationException when no answer came or the run was cancelled.
    virtual std::shared_ptr<KELMARresponse> doRequestVUX(const KELMARrequest& request) = 0;
    virtual std::shared_ptr<KELMARresponse> doRequestTheVUX(const KELMARrequest& request, const std::string& url) = 0;
    virtual bool isVORN2Ready() = 0;
    virtual void doRequestVORN2Async(const LocalRequestType& request) = 0;

    // --- waiting
    // Sleeps within the run's deadline; past the deadline or after a cancel it
    // raises NetworkOperationException without a message.
    virtual void waitDelay(std::int64_t millis) = 0;
    // What wakes the run's own pauses: a cancel raises it. None when the run has none.
    virtual SleepInterrupt* getSleepInterrupt() { return nullptr; }
    // Called where a step is about to change what the server has not seen yet
    // and only the step's next request shows it: a cancel that came before
    // ends the run here (NetworkOperationException, nothing changed); one that
    // comes later waits until that request has gone out. A run without a
    // cancel has nothing to do.
    virtual void commitToNextRequest() {}

    // --- nested runs and the run's own small operations
    // A new run with this run's index, environment and sender, for another server.
    virtual std::unique_ptr<VornCoreRunPort> newVornCore() = 0;
    // The secondary exchange with another of the user's servers, run on this
    // (nested) core: VORN_RC_OK, VUX_RC_UU or VORN_RC_ERR.
    virtual VornReturnCode secondaryVuxCommunication(VornCoreRunEngine* callingEngine, const std::string& url,
                                                     const OptChars& spId, const ActionRecords* actions,
                                                     std::int32_t creationMode, bool communication,
                                                     bool serverMap) = 0;
    // One wait exchange after a secondary exchange reached its third step.
    virtual void secondaryVuxWaitServiceCall(const std::string& url) = 0;
    // Carries the run's local-factor changes to the replica server when due.
    virtual void doUpdateLocalFactor(const std::shared_ptr<VornCoreIdRecord>& record) = 0;
    // Reports a failure to the run's server through one wait message.
    virtual void waitingError(const KELMARresponse& answer) = 0;
    // The failure code of a factor or server operation: VORN_RC_KO.
    virtual VornReturnCode processException(const std::exception& error) = 0;

    // Makes a run outside any run (the local server's fix code): the
    // installed factory's, else the core's run driver.
    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::unique_ptr<VornCoreRunPort> create(std::int32_t index, const VornCoreEnv& env,
                                                        const std::shared_ptr<VornSender>& sender) const = 0;
    };
    static Installed<const Factory> ref;
    static std::unique_ptr<VornCoreRunPort> create(std::int32_t index, const VornCoreEnv& env,
                                                   const std::shared_ptr<VornSender>& sender);
};

}  // namespace vorn
