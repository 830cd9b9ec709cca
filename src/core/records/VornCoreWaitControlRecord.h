#pragma once

#include <cstdint>

#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/WaitMessage.h"

namespace vorn {

// The wait state of one extended use, installed in the engine by the object
// method that has to wait for work outside the exchange.
class VornCoreWaitControlRecord {
public:
    bool isWaitingRequest() const { return waitingRequest_; }
    void setWaitingRequest(bool flag) { waitingRequest_ = flag; }
    bool isDisplayRequest() const { return displayRequest_; }
    void setDisplayRequest(bool flag) { displayRequest_ = flag; }
    WaitMessage getCommand() const { return command_; }
    void setCommand(WaitMessage command) { command_ = command; }
    std::int32_t getDelay() const { return delay_; }
    void setDelay(std::int32_t delay) { delay_ = delay; }
    EOPTypeName getPersonalObjectType() const { return personalObjectType_; }
    void setPersonalObjectType(EOPTypeName type) { personalObjectType_ = type; }
    VornObjectMethod getPersonalObjectMethod() const { return personalObjectMethod_; }
    void setPersonalObjectMethod(VornObjectMethod method) { personalObjectMethod_ = method; }

    // The pause before each wait message in milliseconds: servers from version
    // index 7 give milliseconds, older ones seconds; 0 or less means no pause.
    // Computed in 64 bits, so no server value overflows.
    static std::int64_t delayMillis(std::int32_t delay, std::int32_t outVersion);

private:
    bool waitingRequest_ = false;
    bool displayRequest_ = false;
    WaitMessage command_ = WaitMessage::WAIT_MESSAGE_UNKNOWN;
    std::int32_t delay_ = -1;
    EOPTypeName personalObjectType_ = EOPTypeName::EOP_TYPE_UNKNOWN;
    VornObjectMethod personalObjectMethod_ = VornObjectMethod::VOM_UNKNOWN;
};

inline std::int64_t VornCoreWaitControlRecord::delayMillis(std::int32_t delay, std::int32_t outVersion) {
    if (delay <= 0) {
        return 0;
    }
    return outVersion >= 7 ? static_cast<std::int64_t>(delay) : static_cast<std::int64_t>(delay) * 1000;
}

}  // namespace vorn
