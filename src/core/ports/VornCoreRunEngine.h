#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreExtObjectPort;
class VornCoreIdRecord;
class VornCoreLocalFactorPort;
class VornCoreRunPort;
class VornCoreWaitControlRecord;

// The protocol engine as its run driver sees it: the run's state and one
// handler for every server part. A handler checks the part it is named after
// and returns the request that answers it; a failed check raises. Handlers
// that may have nothing to send return null.
class VornCoreRunEngine {
public:
    using Request = std::shared_ptr<KELMARrequest>;
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    virtual ~VornCoreRunEngine() = default;

    // --- state
    // VORN_RC_UNKNOWN while none is set.
    virtual VornReturnCode getStatusVorn() const = 0;
    virtual void setStatusVorn(VornReturnCode code) = 0;
    // Reports the run's end to the user for that status.
    virtual void setFinalGuiSignals(VornReturnCode code) = 0;
    // What the run's end tells where its status has no message of its own
    // (the run driver's account: the server refused the change, a text of the
    // server's was not UTF-8). An engine without screens ignores it.
    virtual void setFailureMessage(VornCoreMessageCode /*code*/) {}
    virtual void setEnforcedDelete(bool flag) = 0;
    virtual void resetAsked() = 0;
    virtual void setAsked() = 0;
    // Marks a secondary exchange.
    virtual void setVornCommunication(bool flag) = 0;
    virtual OptChars getSpid() const = 0;
    virtual OptChars getSpidLf() const = 0;
    virtual std::int32_t getIndex() const = 0;
    virtual std::shared_ptr<VornCoreIdRecord> getActIdRecord() const = 0;
    virtual std::shared_ptr<VornCoreIdRecord> getActSecIdRecord() const = 0;
    // The extension-object type of the current action.
    virtual EOPTypeName getoType() const = 0;
    virtual std::shared_ptr<VornCoreWaitControlRecord> getWaitingControl() const = 0;
    virtual void setWaitingControl(std::shared_ptr<VornCoreWaitControlRecord> record) = 0;
    virtual void cleanActionParameters() = 0;
    virtual void addActionOutputRecord(std::shared_ptr<VornCoreActionRecord> record) = 0;
    virtual ActionRecords getAllActionOutputRecords() const = 0;
    virtual ActionRecords getAllActionInputRecords() const = 0;
    virtual void cleanInputAuthVector() = 0;
    // Providers reached through secondary servers in this run.
    virtual std::vector<CharArray> getSxSpid() const = 0;
    virtual void addSxSpid(const OptChars& spId) = 0;
    // A core that the management object registered, or none.
    virtual VornCoreRunPort* getSecondaryVornCore() const = 0;
    // The web address of the user's home server, as the local factors know it.
    virtual std::optional<std::string> getHomeVuxGuiUrl() = 0;
    // The run's local-factor manager and extension objects.
    virtual VornCoreLocalFactorPort& getLocalFactorMain() = 0;
    virtual VornCoreExtObjectPort& getExtObjects() = 0;

    // --- identity operations
    virtual Request ii1(const KELMARresponse& answer, bool first, bool second) = 0;
    virtual Request ii2(const KELMARresponse& answer, bool serverMap) = 0;
    virtual Request ii3(const KELMARresponse& answer, bool serverMap) = 0;  // null: no reply due
    virtual Request ri1(const KELMARresponse& answer) = 0;
    virtual Request ri2(const KELMARresponse& answer) = 0;
    virtual void ri3(const KELMARresponse& answer) = 0;
    virtual Request iu1(const KELMARresponse& answer) = 0;
    virtual Request iu2(const KELMARresponse& answer) = 0;
    virtual Request ic1(const KELMARresponse& answer) = 0;
    virtual Request ic2(const KELMARresponse& answer) = 0;
    virtual Request ic3(const KELMARresponse& answer) = 0;
    virtual Request rc1(const KELMARresponse& answer) = 0;
    virtual Request ie1(const KELMARresponse& answer) = 0;
    virtual Request ie2(const KELMARresponse& answer) = 0;
    virtual void aok(const KELMARresponse& answer) = 0;

    // --- extended use and its wait
    virtual Request xu1(const KELMARresponse& answer) = 0;
    virtual Request xu2(const KELMARresponse& answer, bool binding) = 0;
    virtual Request xuw(const KELMARresponse& answer) = 0;
    virtual Request xuwr(const KELMARresponse& answer) = 0;  // null: go on waiting

    // --- secondary exchange
    virtual Request sx1r(const KELMARresponse& answer) = 0;
    virtual Request sx2r(const KELMARresponse& answer, bool newProvider) = 0;
    virtual void sx3r(const KELMARresponse& answer) = 0;
    virtual Request sxw(const KELMARresponse& answer) = 0;
    virtual void sxwr(const KELMARresponse& answer) = 0;

    // Makes the engine of each run. The protocol engine installs its factory
    // at start-up; without one, making a run raises the unsupported-feature error.
    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::unique_ptr<VornCoreRunEngine> create(VornCoreRunPort& core, std::int32_t index) const = 0;
    };
    static Installed<const Factory> ref;
    static std::unique_ptr<VornCoreRunEngine> create(VornCoreRunPort& core, std::int32_t index);
};

}  // namespace vorn
